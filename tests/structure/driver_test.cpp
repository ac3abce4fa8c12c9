// The emission driver, function finishing, the region walk's own rules and the
// child-base computation of closure translation, on hand-built prototypes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/opcodes.h"
#include "structure/structure.h"
#include "translate/function.h"
#include "translate/translate.h"

namespace decompiler {
namespace {

// Packs one instruction word: opcode in the low byte, then a, b and c in one byte each. The masks
// keep an operand from spilling into its neighbour.
uint32_t ABC(Op op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}
// The upper half holds d as a 16-bit two's complement number, so a backward offset of -1 is stored
// as 0xFFFF. Jump offsets count from the following word.
uint32_t AD(Op op, int a, int d) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(d & 0xFFFF) << 16);
}
// The B operand of RETURN is the number of values plus one, so 1 returns nothing and 0 would mean
// an open list.
const uint32_t kReturnNothing = ABC(Op::RETURN, 0, 1, 0);

// Upvalues, Children and Variadic are left for the test to set on the result.
Proto proto(std::vector<uint32_t> code, int stack = 2, int params = 0) {
  Proto p;
  p.StackSize = stack;
  p.Parameters = params;
  p.Code = std::move(code);
  return p;
}

// The prototype at index 0 is the main one, so a test that needs a child function places it at
// index 1 or later.
std::unique_ptr<Emitter> emitterOf(std::vector<Proto> protos) {
  Bytecode bc;
  bc.Protos = std::move(protos);
  bc.Main = 0;
  return NewEmitter(std::move(bc), false);
}

// ---- child base ------------------------------------------------------------------

struct baseCase {
  std::vector<std::string> names;
  // When true, a result found from the names is raised to at least targetReg + base + 1. For "r2"
  // with register 5 and base 10 that is max(3, 16) = 16. When false, the register has no effect:
  // "r2" with register 3 gives 3.
  bool normal;
  int targetReg;
  int base;
  // Zero means no name counted, and then nothing is raised either, even with normal set.
  int want;
};

TEST(ChildBase, LargestGeneratedNumberPlusOne) {
  const std::vector<baseCase> cases = {
      {{}, true, 3, 0, 0},
      {{"x", "count"}, true, 3, 0, 0},
      {{"r2", "x"}, false, 3, 0, 3},
      {{"r2", "r7_12"}, false, 0, 0, 8},                  // leading digits of a copy name
      {{"r2"}, true, 5, 10, 16},                          // raised to A + base + 1
      {{"r40"}, true, 5, 10, 41},                         // already larger
      {{"r_up0_4", "r_shared3"}, true, 1, 0, 0},          // no digit right after the prefix
      {{"r123456789"}, false, 0, 0, 123456790},           // nine digits still count
      {{"r1234567890"}, false, 0, 0, 0},                  // ten digits are ignored
      {{"r99999999999999999999", "r4"}, false, 0, 0, 5},  // twenty digits do not overflow
      {{"r99999999999999999999"}, true, 2, 0, 0},
  };
  for (const baseCase& c : cases) {
    std::vector<upvalueBinding> bindings;
    // The cases differ in the binding names alone; kind and the other fields stay fixed.
    for (const std::string& n : c.names)
      bindings.push_back(upvalueBinding{n, BindingKind::Value, false, 0});
    // A case may have no names, so the label must not index an empty vector.
    EXPECT_EQ(childBase(bindings, "r", c.normal, c.targetReg, c.base), c.want)
        << (c.names.empty() ? std::string("(none)") : c.names[0]);
  }
}

TEST(ChildBase, HugeBaseIsClamped) {
  // The name alone gives 1000000000, which is below 1 << 30 (1073741824). The register and base
  // give 250 + 2000000000 + 1 = 2000000251, which still fits an int but lies above the bound, so
  // the clamp has to act.
  std::vector<upvalueBinding> bindings{upvalueBinding{"r999999999", BindingKind::Value, false, 0}};
  int b = childBase(bindings, "r", true, 250, 2000000000);
  EXPECT_GT(b, 0);
  EXPECT_LE(b, 1 << 30);
}

// ---- driver validation -----------------------------------------------------------

TEST(EmitFunction, RefusesBadPrototypeShapes) {
  struct shapeCase {
    std::vector<Proto> protos;
    int index;
    bool main;
    std::string want;
  };
  Proto withParam = proto({kReturnNothing}, 2, 1);
  Proto withUpvalueAndParam = withParam;
  // This prototype breaks two rules at once. The expected message shows that upvalues are checked
  // before parameters.
  withUpvalueAndParam.Upvalues = 1;
  // One parameter over the accepted 180, with a stack large enough to hold them all.
  Proto many = proto({kReturnNothing}, 200, 181);
  std::vector<shapeCase> cases = {
      {{withParam}, 0, true, "Main prototype has fixed parameters"},
      {{withUpvalueAndParam}, 0, true, "Main prototype requires unbound upvalues"},
      {{proto({kReturnNothing}), many},
       1,
       false,
       "Prototype exceeds conservative source-parameter limit"},
      {{proto({kReturnNothing})}, 3, false, "Invalid closure prototype 3"},
      {{proto({kReturnNothing})}, -1, false, "Invalid closure prototype -1"},
  };
  // The reference is not const because the prototypes are moved out of the case. The index, flag
  // and message stay usable afterwards.
  for (shapeCase& c : cases) {
    auto em = emitterOf(std::move(c.protos));
    Result<Lines> r = em->emitFunction(c.index, c.main, 0, nullptr);
    ASSERT_FALSE(r.ok()) << c.want;
    EXPECT_EQ(r.error().message(), c.want);
    EXPECT_FALSE(r.error().isUnstructured());
    // A refused call must leave no entry behind in active, since the emitter can be asked for
    // another function afterwards.
    EXPECT_TRUE(em->active.empty());
  }
}

TEST(EmitFunction, AcceptsOneHundredEightyParameters) {
  // The highest accepted count; 181 is refused above.
  auto em = emitterOf({proto({kReturnNothing}), proto({kReturnNothing}, 200, 180)});
  Result<Lines> r = em->emitFunction(1, false, 0, nullptr);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->back(), "end");
}

TEST(EmitFunction, RecursivePrototypeGraphFails) {
  // Prototype 1 creates a closure of itself.
  Proto main = proto({AD(Op::NEWCLOSURE, 0, 0), kReturnNothing});
  // The operand of NEWCLOSURE indexes Children, not the prototype list. Operand 0 therefore leads
  // to prototype 1 here, and from prototype 1 back to itself.
  main.Children = {1};
  Proto self = proto({AD(Op::NEWCLOSURE, 0, 0), kReturnNothing});
  self.Children = {1};
  auto em = emitterOf({main, self});
  Result<Lines> r = em->emitFunction(0, true, 0, nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "Recursive or deeply nested prototype graph");
  EXPECT_TRUE(em->active.empty());
}

TEST(EmitFunction, DeepChainFailsAtFortyActivePrototypes) {
  // Each prototype creates a closure of the next one; 41 nested prototypes.
  std::vector<Proto> protos;
  // Indexes run from 0 to 40 and none repeats, so depth alone causes the failure, although the
  // message is the same as for recursion.
  const int n = 41;
  for (int i = 0; i < n; ++i) {
    Proto p =
        i + 1 < n ? proto({AD(Op::NEWCLOSURE, 0, 0), kReturnNothing}) : proto({kReturnNothing});
    // The last prototype creates no closure, so it gets no child index that would point past the
    // list.
    if (i + 1 < n) p.Children = {static_cast<int>(i + 1)};
    protos.push_back(p);
  }
  auto em = emitterOf(protos);
  Result<Lines> r = em->emitFunction(0, true, 0, nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "Recursive or deeply nested prototype graph");
}

TEST(EmitFunction, CachesFinishedEmissions) {
  auto em = emitterOf({proto({kReturnNothing}), proto({kReturnNothing})});
  Result<Lines> first = em->emitFunction(1, false, 0, nullptr);
  ASSERT_TRUE(first.ok()) << first.error().message();
  EXPECT_EQ(*first, (Lines{"function()", "end"}));
  // One entry after the first call; the second call with the same arguments must return equal
  // text.
  EXPECT_EQ(em->cache.size(), 1u);
  Result<Lines> second = em->emitFunction(1, false, 0, nullptr);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, *first);
  // The main prototype is emitted once per request: its text is not kept.
  Result<Lines> main = em->emitFunction(0, true, 0, nullptr);
  ASSERT_TRUE(main.ok()) << main.error().message();
  // Still the single entry of prototype 1.
  EXPECT_EQ(em->cache.size(), 1u);
}

// ---- finishing ---------------------------------------------------------------------

struct finishFixture {
  std::unique_ptr<Emitter> em;
  std::map<int, bool> boxed;
  // Declared last, so it is destroyed first, while the emitter and the map it was built from still
  // exist.
  std::unique_ptr<Function> fn;
};

// Places the child behind an empty main prototype and builds it as function 1. If that fails, fn
// stays null, so callers assert on it before use. ASSERT macros cannot be used here because they
// need a function returning void.
finishFixture functionFor(Proto child, NamingMode mode = NamingMode::Normal) {
  finishFixture fx;
  fx.em = emitterOf({proto({kReturnNothing}), std::move(child)});
  auto fn = newFunction(*fx.em, 1, false, 0, nullptr, mode, &fx.boxed);
  EXPECT_TRUE(fn.ok());
  if (fn.ok()) fx.fn = std::move(fn).value();
  return fx;
}

TEST(Finish, DropsFinalReturnAndSentinels) {
  auto fx = functionFor(proto({kReturnNothing}));
  ASSERT_TRUE(fx.fn);
  const std::string sentinel("--\0", 3);
  // The return is followed by two sentinels, one of them indented. It must still be recognized as
  // the final statement and dropped along with them.
  Result<Lines> r = finish(*fx.fn, Lines{"return", sentinel, "  " + sentinel}, Lines{});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (Lines{"function()", "end"}));
}

TEST(Finish, HeaderParameters) {
  // Parameter 0 is read, parameter 1 is idle, then varargs.
  Proto p = proto({ABC(Op::RETURN, 0, 2, 0)}, 3, 2);
  p.Variadic = true;
  auto fx = functionFor(p);
  ASSERT_TRUE(fx.fn);
  Result<Lines> r = finish(*fx.fn, Lines{"return r0"}, Lines{});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->front(), "function(r0, _, ...)");
  EXPECT_EQ((*r)[1], "    return r0");

  Proto v = proto({kReturnNothing}, 1, 0);
  v.Variadic = true;
  auto fv = functionFor(v);
  ASSERT_TRUE(fv.fn);
  Result<Lines> rv = finish(*fv.fn, Lines{}, Lines{});
  ASSERT_TRUE(rv.ok());
  EXPECT_EQ(rv->front(), "function(...)");
}

TEST(Finish, TableModeBoxes) {
  // Two parameters, the first boxed; boxed registers 5, 3 and 0.
  Proto p = proto({kReturnNothing}, 8, 2);
  // Built by hand rather than with functionFor, because the boxed set must be filled before
  // newFunction receives its address.
  finishFixture fx;
  fx.em = emitterOf({proto({kReturnNothing}), p});
  fx.boxed = {{5, true}, {3, true}, {0, true}};
  auto fn = newFunction(*fx.em, 1, false, 0, nullptr, NamingMode::Table, &fx.boxed);
  ASSERT_TRUE(fn.ok());
  Result<Lines> r = finish(**fn, Lines{}, Lines{});
  ASSERT_TRUE(r.ok());
  // Boxed registers come out in ascending order. Parameter 0 is boxed, so its value is wrapped in
  // a table; parameter 1 is not and is stored directly. Registers 3 and 5 are no parameters and
  // start as empty boxes.
  EXPECT_EQ(*r, (Lines{"function(r0, r1)", "    local r_registers = {}",
                       "    r_registers[0] = {r0}", "    r_registers[1] = r1",
                       "    r_registers[3] = {}", "    r_registers[5] = {}", "end"}));
}

// ---- region walk -------------------------------------------------------------------

TEST(Region, DepthLimitAndEmptyRanges) {
  auto fx = functionFor(proto({kReturnNothing}));
  ASSERT_TRUE(fx.fn);
  // The fifth argument is the nesting depth. The range is empty, yet 40 is refused, so the depth
  // check does not depend on there being code to walk; 39 passes below.
  Result<regionResult> deep = region(*fx.fn, 0, 0, nullptr, 40, true, -1, nullptr);
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().message(), "Control flow is too deeply nested");
  EXPECT_TRUE(deep.error().isUnstructured());

  Result<regionResult> ok = region(*fx.fn, 0, 0, nullptr, 39, true, -1, nullptr);
  ASSERT_TRUE(ok.ok());
  EXPECT_TRUE(ok->lines.empty());
  EXPECT_FALSE(ok->terminated);

  // The join is word 1 but the range runs out at word 0, so falling through would not arrive at
  // the join. The calls above pass -1 and have no join to meet.
  Result<regionResult> past = region(*fx.fn, 0, 0, nullptr, 0, true, 1, nullptr);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().message(), "Branch falls through past its join at word 0");
}

TEST(Region, DeadRangesAndSameExit) {
  // 0: JUMP +1 -> 2; 1: RETURN (dead); 2: RETURN
  auto fx = functionFor(proto({AD(Op::JUMP, 0, 1), kReturnNothing, kReturnNothing}));
  ASSERT_TRUE(fx.fn);
  EXPECT_TRUE(dead(*fx.fn, 1, 2));
  // An empty range counts as dead, even beyond the three words of code.
  EXPECT_TRUE(dead(*fx.fn, 5, 5));
  EXPECT_FALSE(dead(*fx.fn, 2, 3));
  // Word 0 jumps to 0 + 1 + 1 = 2, so following the jump leads to the same return.
  EXPECT_TRUE(sameExit(*fx.fn, 0, 2));
  EXPECT_TRUE(sameExit(*fx.fn, 1, 2));  // both return nothing
  // The walk covers the dead word 1 without failing and ends in the return at word 2, hence
  // terminated.
  Result<regionResult> r = region(*fx.fn, 0, 3, nullptr, 0, true, -1, nullptr);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_TRUE(r->terminated);
}

TEST(Region, IndentKeepsEmptyLines) {
  // Four spaces go in front of whatever indentation a line already has. An empty line stays empty
  // instead of becoming trailing whitespace.
  EXPECT_EQ(indentLines(Lines{"a", "", "  b"}), (Lines{"    a", "", "      b"}));
}

}  // namespace
}  // namespace decompiler
