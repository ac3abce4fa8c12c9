// Parameter types: the function type header's raw tags, declared types, the vector rule and the
// type system's answers, over compiler output; and the same answers from the workers of the
// parallel fact precomputation.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>

#include "analysis/analysis.h"
#include "types/internal.h"

namespace decompiler {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// tests/types/data/typed_functions.luau at one optimisation level.
Bytecode typedFunctions(const char* level) {
  auto bc = ParseBytecode(readFile(std::string(KESTRUNE_SOURCE_DIR) +
                                   "/tests/types/data/typed_functions." + level + ".luauc"));
  EXPECT_TRUE(bc.ok()) << level;
  return bc.ok() ? *bc : Bytecode{};
}

// "none" for no list (or an empty one), else the texts joined with "|".
std::string show(const std::optional<std::vector<std::string>>& types) {
  if (!types || types->empty()) return "none";
  std::string out;
  for (size_t i = 0; i < types->size(); ++i) out += (i ? "|" : "") + (*types)[i];
  return out;
}

TEST(ParamTypes, RawTags) {
  using Bytes = std::vector<uint8_t>;
  struct Case {
    const char* name;
    std::string info;
    int count;
    Bytes want;
  };
  // size varint, upvalue count, local count, then the function type: 5, parameters, tags.
  const Case cases[] = {
      {"three tags", std::string("\x05\x00\x00\x05\x03\x02\x87\x07", 8), 3, {0x02, 0x87, 0x07}},
      {"count below the header's",
       std::string("\x05\x00\x00\x05\x03\x02\x87\x07", 8),
       2,
       {0x02, 0x87}},
      {"header below the count",
       std::string("\x05\x00\x00\x05\x03\x02\x87\x07", 8),
       9,
       {0x02, 0x87, 0x07}},
      {"fewer tag bytes than the header says",
       std::string("\x04\x00\x00\x05\x09\x07\x03", 7),
       9,
       {0x07, 0x03}},
      {"trailing entries are not read",
       std::string("\x03\x01\x00\x05\x01\x07\x99\x99", 8),
       1,
       {0x07}},
      {"empty", "", 3, {}},
      {"count 0", std::string("\x03\x00\x00\x05\x01\x07", 6), 0, {}},
      {"size below 2", std::string("\x01\x00\x00\x05", 4), 1, {}},
      {"not a function type", std::string("\x03\x00\x00\x04\x01\x07", 6), 1, {}},
      {"no parameter entries", std::string("\x02\x00\x00\x05\x00", 5), 1, {}},
      {"truncated function type", std::string("\x09\x00\x00\x05\x01\x07", 6), 1, {}},
      {"truncated counts", std::string("\x03\x00", 2), 1, {}},
      {"bad size varint", std::string("\xff\xff\xff\xff\xff\x00", 6), 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(rawParamTypeTags(c.info, c.count), c.want) << c.name;
}

TEST(ParamTypes, CompiledFunctions) {
  struct Case {
    const char* function;
    const char* roblox;  // with the built-in system
    const char* plain;   // without a type system
  };
  const Case cases[] = {
      // Userdata parameters: vectors by their members, else the type system decides.
      {"planar", "vector", "vector"},
      {"planarOptional", "vector?", "vector?"},
      {"magnitude", "vector", "vector"},
      {"onlyX", "Mouse", "none"},
      {"named", "Mouse", "none"},
      {"dotOnly", "none", "none"},
      {"idle", "none", "none"},
      {"character", "Player", "none"},
      {"primary", "Model?", "none"},
      // Declared types stay; the others are detected from their use.
      {"declared", "number|Humanoid", "number|"},
      {"untyped", "none", "none"},
      {"noParams", "none", "none"},
      {"player", "Player", "none"},
      {"part", "BasePart", "none"},
      {"guarded", "Model", "none"},
  };
  const ExternalTypeDetector* roblox = LookupExternalTypeDetector("roblox");
  ASSERT_NE(roblox, nullptr);
  for (const char* level : {"O2", "O0"}) {
    auto ctx = NewAnalysisContext(typedFunctions(level), false);
    std::map<std::string, int> byName;
    for (size_t i = 0; i < ctx->bytecode.Protos.size(); ++i)
      byName[ctx->bytecode.Protos[i].DebugName] = static_cast<int>(i);
    for (const Case& c : cases) {
      ASSERT_TRUE(byName.count(c.function)) << c.function;
      const int index = byName[c.function];
      auto f = ctx->computeFacts(index);
      ASSERT_TRUE(f.ok()) << c.function;
      const Proto& proto = ctx->bytecode.Protos[static_cast<size_t>(index)];
      EXPECT_EQ(show(resolveParamTypes(**f, roblox, proto)), c.roblox)
          << level << " " << c.function;
      EXPECT_EQ(show(resolveParamTypes(**f, nullptr, proto)), c.plain)
          << level << " " << c.function;
    }
  }
}

TEST(ParamTypes, AnswersOfAnotherTypeSystem) {
  // Whatever a registered system answers, the header gets valid Luau or nothing; the
  // parameter's optional tag adds "?" once. Declared parameters are never asked about.
  auto ctx = NewAnalysisContext(typedFunctions("O2"), false);
  std::map<std::string, int> byName;
  for (size_t i = 0; i < ctx->bytecode.Protos.size(); ++i)
    byName[ctx->bytecode.Protos[i].DebugName] = static_cast<int>(i);
  auto typesOf = [&](const char* function, const std::string& answer, int* asked = nullptr) {
    ExternalTypeDetector d;
    d.DetectParamType = [&](const ParamEvidence&) {
      if (asked) ++*asked;
      return answer;
    };
    const int index = byName.at(function);
    auto f = ctx->computeFacts(index);
    EXPECT_TRUE(f.ok());
    return show(resolveParamTypes(**f, &d, ctx->bytecode.Protos[static_cast<size_t>(index)]));
  };
  struct Case {
    const char* function;  // untyped has two plain parameters, primary one optional userdata
    const char* answer;
    const char* want;
  };
  const Case cases[] = {
      {"untyped", "Enum.Material", "Enum.Material|Enum.Material"},
      {"untyped", "not a type!", "none"},
      {"untyped", "end", "none"},
      {"untyped", "Foo.Bar", "none"},
      {"untyped", "any", "none"},
      {"untyped", "string?", "string?|string?"},
      {"primary", "Model", "Model?"},
      {"primary", "number?", "number?"},
      {"primary", "(...any) -> ...any", "((...any) -> ...any)?"},
      {"primary", "nil", "nil"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(typesOf(c.function, c.answer), c.want) << c.function << " " << c.answer;
  int asked = 0;
  EXPECT_EQ(typesOf("declared", "Foo", &asked), "number|Foo");
  EXPECT_EQ(asked, 1);
}

TEST(ParamTypes, OnFactWorkers) {
  // The chunk has enough prototypes for the precomputation to use worker threads, which run the
  // detector for several prototypes at once; the lists match a serial run.
  Bytecode bc = typedFunctions("O2");
  ASSERT_GE(bc.Protos.size(), 16u);
  const ExternalTypeDetector* roblox = LookupExternalTypeDetector("roblox");
  auto parallel = NewAnalysisContext(bc, false);
  parallel->typeDetector = roblox;
  parallel->resolveParamTypes = resolveParamTypes;
  precomputeFactsWith(*parallel, 8);
  ASSERT_EQ(parallel->factCache.size(), bc.Protos.size());
  auto serial = NewAnalysisContext(bc, false);
  serial->typeDetector = roblox;
  serial->resolveParamTypes = resolveParamTypes;
  int typed = 0;
  for (size_t i = 0; i < bc.Protos.size(); ++i) {
    auto f = serial->computeFacts(static_cast<int>(i));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ((*f)->paramTypes, parallel->factCache.at(static_cast<int>(i))->paramTypes) << i;
    typed += (*f)->paramTypes ? 1 : 0;
  }
  EXPECT_GE(typed, 10);
}

}  // namespace
}  // namespace decompiler
