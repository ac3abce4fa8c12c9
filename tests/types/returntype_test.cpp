// Return-type inference: compiler output of typed functions, and hand-built code for the
// detector's method and call answers, typed locals and the preconditions.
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

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const ExternalTypeDetector* roblox() { return LookupExternalTypeDetector("roblox"); }

// The annotation a prototype's header would get ("" for none), with its facts built the way a
// request builds them: parameter types resolved with the same detector.
struct Chunk {
  std::unique_ptr<AnalysisContext> ctx;

  Chunk(Bytecode bc, const ExternalTypeDetector* detector) {
    ctx = NewAnalysisContext(std::move(bc), false);
    ctx->typeDetector = detector;
    ctx->resolveParamTypes = resolveParamTypes;
  }
  std::string returnOf(int index) {
    auto f = ctx->computeFacts(index);
    EXPECT_TRUE(f.ok()) << (f.ok() ? "" : f.error().Message);
    if (!f.ok()) return "(no facts)";
    return inferProtoReturnType(**f, (*f)->summary,
                                ctx->bytecode.Protos[static_cast<size_t>(index)], ctx->typeDetector)
        .Annotation();
  }
};

TEST(ReturnTypes, CompiledFunctions) {
  struct Case {
    const char* function;
    const char* roblox;
    const char* plain;  // without a type system
  };
  const Case cases[] = {
      {"numberOrNil", "number?", "number?"},
      {"numberOrString", "", ""},
      {"concat", "string", "string"},
      {"concatOptional", "", ""},
      // The call's results are all returned: not one value.
      {"players", "", ""},
      {"twoValues", "", ""},
      // A field of an optional value is not asked about.
      {"primary", "", ""},
      {"character", "Model?", ""},
      {"player", "number", ""},
      {"guarded", "string?", ""},
      // The loop variable is any, so the sum is too.
      {"counter", "", ""},
  };
  for (const char* level : {"O2", "O0"}) {
    auto bc = ParseBytecode(readFile(std::string(KESTRUNE_SOURCE_DIR) +
                                     "/tests/types/data/typed_functions." + level + ".luauc"));
    ASSERT_TRUE(bc.ok()) << level;
    std::map<std::string, int> byName;
    for (size_t i = 0; i < bc->Protos.size(); ++i)
      byName[bc->Protos[i].DebugName] = static_cast<int>(i);
    Chunk withRoblox(*bc, roblox()), plain(*bc, nullptr);
    for (const Case& c : cases) {
      ASSERT_TRUE(byName.count(c.function)) << c.function;
      EXPECT_EQ(withRoblox.returnOf(byName[c.function]), c.roblox) << level << " " << c.function;
      EXPECT_EQ(plain.returnOf(byName[c.function]), c.plain) << level << " " << c.function;
    }
    // Level 2 inlined the local helper, so its parameter flows to the return; at level 0 the
    // result of calling a local function is unknown. Level 0 reads math.floor as a global and a
    // field, not as an import, so only level 2 knows its result.
    const bool o2 = std::string(level) == "O2";
    EXPECT_EQ(withRoblox.returnOf(byName["viaLocal"]), o2 ? "number" : "") << level;
    EXPECT_EQ(plain.returnOf(byName["floorOf"]), o2 ? "number" : "") << level;
  }
}

TEST(ReturnTypes, HandBuilt) {
  const std::vector<Constant> k = {StringConstant{"game"},    StringConstant{"GetService"},
                                   StringConstant{"Players"}, StringConstant{"os"},
                                   StringConstant{"date"},    StringConstant{"*t"},
                                   StringConstant{"%Y"},      StringConstant{"Character"}};
  struct Case {
    const char* name;
    std::vector<uint32_t> code;
    std::vector<std::string> paramTypes;
    std::vector<LocalTypeInfo> locals;
    const char* want;
  };
  const Case cases[] = {
      // return p, p declared Player.
      {"parameter flows to the return", {ABC(Op::RETURN, 0, 2, 0)}, {"Player"}, {}, "Player"},
      // return game:GetService("Players")
      {"method result from the receiver's type and a string argument",
       {AD(Op::GETIMPORT, 2, 0), importPath({0}), ABC(Op::NAMECALL, 1, 2, 0), 1,
        AD(Op::LOADK, 3, 2), ABC(Op::CALL, 1, 3, 2), ABC(Op::RETURN, 1, 2, 0)},
       {"number"},
       {},
       "Players"},
      // The method's argument is not a string constant.
      {"method without a string argument",
       {AD(Op::GETIMPORT, 2, 0), importPath({0}), ABC(Op::NAMECALL, 1, 2, 0), 1,
        ABC(Op::MOVE, 3, 0, 0), ABC(Op::CALL, 1, 3, 2), ABC(Op::RETURN, 1, 2, 0)},
       {"number"},
       {},
       "Instance"},
      // return os.date("*t") gives a table, os.date("%Y") a string.
      {"os.date asking for a table",
       {AD(Op::GETIMPORT, 1, 0), importPath({3, 4}), AD(Op::LOADK, 2, 5), ABC(Op::CALL, 1, 2, 2),
        ABC(Op::RETURN, 1, 2, 0)},
       {"number"},
       {},
       ""},
      {"os.date with a format",
       {AD(Op::GETIMPORT, 1, 0), importPath({3, 4}), AD(Op::LOADK, 2, 6), ABC(Op::CALL, 1, 2, 2),
        ABC(Op::RETURN, 1, 2, 0)},
       {"number"},
       {},
       "string"},
      // local x: Model = <number>; return x
      {"typed local overrides the written type",
       {AD(Op::LOADN, 1, 5), ABC(Op::RETURN, 1, 2, 0)},
       {"number"},
       {{"Model", 1, 0, 2}},
       "Model"},
      {"typed local of another pc does not apply",
       {AD(Op::LOADN, 1, 5), ABC(Op::RETURN, 1, 2, 0)},
       {"number"},
       {{"Model", 1, 1, 2}},
       "number"},
      // The field of a declared class, through the detector.
      {"field of a declared class",
       {ABC(Op::GETTABLEKS, 1, 0, 0), 7, ABC(Op::RETURN, 1, 2, 0)},
       {"Player"},
       {},
       "Model?"},
      // 0 LOADN; 1 JUMP +1; 2 RETURN r1 (never reached); 3 RETURN r0
      {"an unreached single-value return",
       {AD(Op::LOADN, 0, 1), AD(Op::JUMP, 0, 1), ABC(Op::RETURN, 1, 2, 0),
        ABC(Op::RETURN, 0, 2, 0)},
       {"number"},
       {},
       ""},
  };
  for (const Case& c : cases) {
    Proto p = makeProto(c.code, k);
    p.ParamTypes = c.paramTypes;
    p.LocalTypes = c.locals;
    Bytecode bc;
    bc.Protos.push_back(std::move(p));
    Chunk chunk(std::move(bc), roblox());
    EXPECT_EQ(chunk.returnOf(0), c.want) << c.name;
  }
}

TEST(ReturnTypes, Preconditions) {
  Proto p = makeProto({ABC(Op::RETURN, 0, 2, 0)}, {});
  p.ParamTypes = std::vector<std::string>{"number"};
  Bytecode bc;
  bc.Protos.push_back(p);
  auto ctx = NewAnalysisContext(std::move(bc), false);
  auto f = ctx->computeFacts(0);
  ASSERT_TRUE(f.ok());
  const facts& facts = **f;
  ASSERT_TRUE(facts.summary.IsExactSingleReturn());
  EXPECT_EQ(inferProtoReturnType(facts, facts.summary, p, nullptr).Annotation(), "number");

  ProtoSummary several = facts.summary;
  several.MaxReturns = 2;
  EXPECT_EQ(inferProtoReturnType(facts, several, p, nullptr).Kind, TypeKind::Any);
  for (int stack : {0, 257}) {
    Proto q = p;
    q.StackSize = stack;
    EXPECT_EQ(inferProtoReturnType(facts, facts.summary, q, nullptr).Kind, TypeKind::Any) << stack;
  }
  struct facts empty;
  EXPECT_EQ(inferProtoReturnType(empty, facts.summary, p, nullptr).Kind, TypeKind::Any);
}

TEST(ReturnTypes, PackedJoinMatchesTheModel) {
  // The propagation keeps types packed; its answers must be the model's own join.
  using K = TypeKind;
  const InferredType types[] = {
      {K::Nil, false, {}},        {K::Number, false, {}},      {K::Number, true, {}},
      {K::String, false, {}},     {K::Named, false, "Player"}, {K::Named, true, "Player"},
      {K::Named, false, "Model"}, {K::Table, false, {}},       {K::Function, true, {}},
  };
  // A two-way join through a diamond: the join of both arms at the return.
  for (const InferredType& a : types)
    for (const InferredType& b : types) {
      // 0 JUMPIF r0 +2; 1 <load a>; 2 JUMP +1; 3 <load b>; 4 RETURN r1 -- loads via typed locals.
      Proto p = makeProto({AD(Op::JUMPIF, 0, 2), AD(Op::LOADN, 1, 0), AD(Op::JUMP, 0, 1),
                           AD(Op::LOADN, 1, 0), ABC(Op::RETURN, 1, 2, 0)},
                          {});
      p.ParamTypes = std::vector<std::string>{"boolean"};
      p.LocalTypes = {{a.Annotation(), 1, 1, 2}, {b.Annotation(), 1, 3, 4}};
      Bytecode bc;
      bc.Protos.push_back(p);
      Chunk chunk(std::move(bc), nullptr);
      const InferredType wantA = parseAnnotationType(a.Annotation());
      const InferredType wantB = parseAnnotationType(b.Annotation());
      EXPECT_EQ(chunk.returnOf(0), wantB.Join(wantA).Annotation())
          << a.Annotation() << " / " << b.Annotation();
    }
}

}  // namespace
}  // namespace decompiler
