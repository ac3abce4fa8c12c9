// Parameter evidence: the walk over real compiler output and over hand-built code for the
// shapes the compiler does not produce.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "analysis/analysis.h"
#include "builders.h"
#include "types/internal.h"

namespace decompiler {
namespace {

using handbuilt::ABC;
using handbuilt::AD;
using handbuilt::importPath;
using handbuilt::makeProto;

// Evidence of every parameter of a one-prototype chunk.
struct Walk {
  std::unique_ptr<AnalysisContext> ctx;
  std::shared_ptr<facts> f;

  explicit Walk(Proto p) {
    Bytecode bc;
    bc.Protos.push_back(std::move(p));
    ctx = NewAnalysisContext(std::move(bc), false);
    auto r = ctx->computeFacts(0);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().Message);
    if (r.ok()) f = *r;
  }
  const Proto& proto() const { return ctx->bytecode.Protos[0]; }
  ParamEvidence of(int param, uint8_t tag = 0) const {
    return collectParamEvidence(f.get(), param, tag, proto());
  }
};

TEST(ParamEvidence, Helpers) {
  Proto p = makeProto({}, {StringConstant{"math"}, StringConstant{"floor"}, NumberConstant{1},
                           StringConstant{"typeof"}});
  EXPECT_EQ(importPathName(importPath({3}), p), "typeof");
  EXPECT_EQ(importPathName(importPath({0, 1}), p), "math.floor");
  EXPECT_EQ(importPathName(importPath({0, 1, 3}), p), "math.floor.typeof");
  EXPECT_EQ(importPathName(0, p), "");                     // no names
  EXPECT_EQ(importPathName(importPath({0, 2}), p), "");    // a number constant
  EXPECT_EQ(importPathName(importPath({0, 900}), p), "");  // past the constants

  EXPECT_EQ(stringConstantAt(p, 1), std::optional<std::string_view>("floor"));
  for (int64_t k : {int64_t{-1}, int64_t{2}, int64_t{4}, int64_t{1} << 40})
    EXPECT_FALSE(stringConstantAt(p, k)) << k;

  Instruction ins;
  ins.Aux = 0xABCD0003;
  for (Op op : {Op::GETUDATAKS, Op::SETUDATAKS, Op::NAMECALLUDATA}) {
    ins.op = op;
    EXPECT_EQ(keyConstIndex(ins), 3);
  }
  ins.op = Op::GETTABLEKS;
  EXPECT_EQ(keyConstIndex(ins), 0xABCD0003);
}

TEST(ParamEvidence, ImmediateReturn) {
  // 0 LOADKX (aux at 1), 2 RETURN, 3 LOADN, 4 JUMP, 5 RETURN, 6 GETIMPORT, 8 RETURN
  Walk w(makeProto({ABC(Op::LOADKX, 1, 0, 0), 0, ABC(Op::RETURN, 1, 2, 0), AD(Op::LOADN, 1, 5),
                    AD(Op::JUMP, 0, 0), ABC(Op::RETURN, 1, 2, 0), AD(Op::GETIMPORT, 1, 1),
                    importPath({0}), ABC(Op::RETURN, 1, 2, 0)},
                   {StringConstant{"error"}, ImportConstant{importPath({0})}}));
  ASSERT_TRUE(w.f);
  const std::map<int, bool> want = {{0, true}, {1, false}, {2, true}, {3, false}, {4, false},
                                    {5, true}, {6, false}, {8, true}, {9, false}, {-1, false}};
  for (auto [pc, ret] : want) EXPECT_EQ(isImmediateReturn(*w.f, pc), ret) << pc;
}

struct Expect {
  EvidenceSet read, written, methods, typeofGuards, isaGuards;
};

void check(const ParamEvidence& ev, const Expect& e, const std::string& where) {
  EXPECT_EQ(ev.FieldsRead, e.read) << where;
  EXPECT_EQ(ev.FieldsWritten, e.written) << where;
  EXPECT_EQ(ev.MethodsCalled, e.methods) << where;
  EXPECT_EQ(ev.TypeofGuards, e.typeofGuards) << where;
  EXPECT_EQ(ev.IsAGuards, e.isaGuards) << where;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compiler output of tests/types/data/param_evidence.luau.
TEST(ParamEvidence, CompiledShapes) {
  struct Case {
    const char* function;
    int param;
    Expect want;
  };
  const Case o2[] = {
      {"typeofGuard", 0, {{"X", "Y"}, {}, {}, {"Vector3"}, {}}},
      // The not-equal form jumps to a constant load followed by RETURN.
      {"typeofGuardEquals", 0, {{"Position"}, {}, {}, {"CFrame"}, {}}},
      {"isaGuard", 0, {{"Position"}, {"Anchored"}, {"IsA"}, {}, {"BasePart"}}},
      {"copyAlias", 0, {{}, {"Name"}, {}, {}, {}}},
      // Overwritten before any use: the walk ends there.
      {"overwritten", 0, {}},
      // A local copy of typeof is not recognised.
      {"localTypeof", 0, {}},
      // The failing path calls error instead of returning.
      {"errorGuard", 0, {{"Position"}, {}, {}, {}, {}}},
      {"isaResultKept", 0, {{}, {}, {"IsA"}, {}, {}}},
      {"isaNotConstant", 0, {{"Name"}, {}, {"IsA"}, {}, {}}},
      {"twoArgTypeof", 0, {}},
      {"secondParam", 0, {{}, {"Used"}, {}, {}, {}}},
      {"secondParam", 1, {{"Value"}, {}, {"Connect"}, {}, {}}},
  };
  const std::string dir = std::string(KESTRUNE_SOURCE_DIR) + "/tests/types/data/";
  for (const char* level : {"O2", "O0"}) {
    auto bc = ParseBytecode(readFile(dir + "param_evidence." + level + ".luauc"));
    ASSERT_TRUE(bc.ok()) << level;
    auto ctx = NewAnalysisContext(*bc, false);
    std::map<std::string, int> byName;
    for (size_t i = 0; i < ctx->bytecode.Protos.size(); ++i)
      byName[ctx->bytecode.Protos[i].DebugName] = static_cast<int>(i);
    for (const Case& c : o2) {
      // At level 0 the comparisons of typeof results are register compares, not guards.
      Expect want = c.want;
      if (std::string(level) == "O0") want.typeofGuards.clear();
      ASSERT_TRUE(byName.count(c.function)) << c.function;
      const int index = byName[c.function];
      auto f = ctx->computeFacts(index);
      ASSERT_TRUE(f.ok()) << c.function;
      ParamEvidence ev = collectParamEvidence(f->get(), c.param, 0,
                                              ctx->bytecode.Protos[static_cast<size_t>(index)]);
      EXPECT_EQ(ev.ParamIndex, c.param);
      check(ev, want, std::string(level) + " " + c.function + " #" + std::to_string(c.param));
    }
  }
}

TEST(ParamEvidence, TagsAndAbsentFacts) {
  Proto p = makeProto({ABC(Op::RETURN, 0, 1, 0)}, {});
  ParamEvidence ev = collectParamEvidence(nullptr, 2, 0x87, p);
  EXPECT_EQ(ev.ParamIndex, 2);
  EXPECT_TRUE(ev.IsUserdata);
  EXPECT_TRUE(ev.Optional);
  check(ev, {}, "no facts");
  ev = collectParamEvidence(nullptr, 0, 0x07, p);
  EXPECT_TRUE(ev.IsUserdata);
  EXPECT_FALSE(ev.Optional);
  ev = collectParamEvidence(nullptr, 0, 0x83, p);
  EXPECT_FALSE(ev.IsUserdata);
  EXPECT_TRUE(ev.Optional);
}

TEST(ParamEvidence, UserdataKeysUseLowBits) {
  // Keys live in the low 16 bits of the aux word; the high bits hold something else.
  const uint32_t high = 0x7FFF0000;
  Walk w(makeProto(
      {ABC(Op::GETUDATAKS, 1, 0, 0), high | 0, ABC(Op::SETUDATAKS, 1, 0, 0), high | 1,
       ABC(Op::NAMECALLUDATA, 2, 0, 0), high | 2, ABC(Op::CALL, 2, 2, 1), ABC(Op::RETURN, 0, 1, 0)},
      {StringConstant{"Health"}, StringConstant{"Name"}, StringConstant{"Destroy"}}));
  check(w.of(0), {{"Health"}, {"Name"}, {"Destroy"}, {}, {}}, "userdata keys");
}

TEST(ParamEvidence, HandBuiltGuards) {
  const std::vector<Constant> k = {StringConstant{"typeof"}, StringConstant{"Vector3"},
                                   StringConstant{"IsA"}, StringConstant{"Model"}};
  struct Case {
    const char* name;
    std::vector<uint32_t> code;
    Expect want;
  };
  const Case cases[] = {
      // GETGLOBAL typeof; MOVE; CALL; JUMPXEQKS with the not-equal flag, whose target returns
      // while the fall-through reads a field.
      {"global typeof, not-equal flag, target returns",
       {ABC(Op::GETGLOBAL, 1, 0, 0), 0, ABC(Op::MOVE, 2, 0, 0), ABC(Op::CALL, 1, 2, 2),
        AD(Op::JUMPXEQKS, 1, 3), 0x80000001u, ABC(Op::GETTABLEKS, 3, 0, 0), 3,
        ABC(Op::RETURN, 0, 1, 0)},
       {{"Model"}, {}, {}, {"Vector3"}, {}}},
      // The same without the flag: the failing path is the fall-through past the aux word.
      {"equal form, fall-through does not return",
       {ABC(Op::GETGLOBAL, 1, 0, 0), 0, ABC(Op::MOVE, 2, 0, 0), ABC(Op::CALL, 1, 2, 2),
        AD(Op::JUMPXEQKS, 1, 3), 1, ABC(Op::GETTABLEKS, 3, 0, 0), 3, ABC(Op::RETURN, 0, 1, 0)},
       {{"Model"}, {}, {}, {}, {}}},
      // The typeof callee register is overwritten between load and call.
      {"callee overwritten",
       {ABC(Op::GETGLOBAL, 1, 0, 0), 0, AD(Op::LOADN, 1, 0), ABC(Op::MOVE, 2, 0, 0),
        ABC(Op::CALL, 1, 2, 2), AD(Op::JUMPXEQKS, 1, 1), 1, ABC(Op::RETURN, 0, 1, 0),
        ABC(Op::RETURN, 0, 1, 0)},
       {}},
      // IsA with its class loaded by LOADKX; JUMPIFNOT whose target returns.
      {"IsA through LOADKX, JUMPIFNOT",
       {ABC(Op::LOADKX, 3, 0, 0), 3, ABC(Op::NAMECALL, 1, 0, 0), 2, ABC(Op::CALL, 1, 3, 2),
        AD(Op::JUMPIFNOT, 1, 1), ABC(Op::RETURN, 0, 1, 0), ABC(Op::RETURN, 0, 1, 0)},
       {{}, {}, {"IsA"}, {}, {"Model"}}},
      // The class register is overwritten after the load: no class, no guard.
      {"IsA class overwritten",
       {ABC(Op::LOADKX, 3, 0, 0), 3, AD(Op::LOADN, 3, 1), ABC(Op::NAMECALL, 1, 0, 0), 2,
        ABC(Op::CALL, 1, 3, 2), AD(Op::JUMPIFNOT, 1, 1), ABC(Op::RETURN, 0, 1, 0),
        ABC(Op::RETURN, 0, 1, 0)},
       {{}, {}, {"IsA"}, {}, {}}},
      // A string copied by MOVE still names the class.
      {"IsA class copied by MOVE",
       {AD(Op::LOADK, 4, 3), ABC(Op::MOVE, 3, 4, 0), ABC(Op::NAMECALL, 1, 0, 0), 2,
        ABC(Op::CALL, 1, 3, 2), AD(Op::JUMPIF, 1, 1), ABC(Op::RETURN, 0, 1, 0),
        ABC(Op::RETURN, 0, 1, 0)},
       {{}, {}, {"IsA"}, {}, {"Model"}}},
  };
  for (const Case& c : cases) {
    Walk w(makeProto(c.code, k));
    ASSERT_TRUE(w.f) << c.name;
    check(w.of(0), c.want, c.name);
  }
}

TEST(ParamEvidence, OutOfRangeOperandsDoNothing) {
  // Constant indices past the table, and a LOADK of a number: no evidence, no failure.
  Walk w(makeProto(
      {ABC(Op::GETTABLEKS, 1, 0, 0), 77, ABC(Op::SETTABLEKS, 1, 0, 0), 0, AD(Op::LOADK, 3, 1),
       ABC(Op::NAMECALL, 1, 0, 0), 0xFFFFFFFFu, ABC(Op::CALL, 1, 3, 2), ABC(Op::RETURN, 0, 1, 0)},
      {NumberConstant{3}, NumberConstant{4}}));
  ASSERT_TRUE(w.f);
  check(w.of(0), {}, "out of range");
}

}  // namespace
}  // namespace decompiler
