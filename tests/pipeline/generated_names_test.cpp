// How many of the names the decompiler declares are still generated register names: locals,
// local functions, parameters and loop variables in the output of every chunk of the fixture tree
// compiled with line information and function names only (NAME.O?g1.luauc), where the names
// come from the naming and type passes alone. The figure is printed; the test fails when it gets
// worse than the bound below. Set KESTRUNE_NAME_REPORT=1 to list the figure of every chunk.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lines/lines.h"
#include "pipeline/pipeline.h"

namespace decompiler {
namespace {

namespace fs = std::filesystem;

// What declares a name; the corpus figure is also printed per kind, so a change shows where it
// named something.
enum class DeclKind { LocalFunction, Local, LocalList, NumericLoop, GenericLoop, Parameter, Count };

constexpr const char* kDeclKindNames[] = {"local function",        "local (one name)",
                                          "local (several names)", "numeric for",
                                          "generic for",           "parameter"};

struct NameCount {
  int declared = 0;
  int generated = 0;
  int declaredOf[static_cast<int>(DeclKind::Count)] = {};
  int generatedOf[static_cast<int>(DeclKind::Count)] = {};

  void add(const NameCount& o) {
    declared += o.declared;
    generated += o.generated;
    for (int k = 0; k < static_cast<int>(DeclKind::Count); ++k) {
      declaredOf[k] += o.declaredOf[k];
      generatedOf[k] += o.generatedOf[k];
    }
  }
};

bool isRegisterName(std::string_view name) {
  static const RE2 re("_*r[0-9]+");
  return RE2::FullMatch(name, re);
}

void countName(std::string_view name, DeclKind kind, NameCount& c) {
  name = trimSpace(name);
  size_t colon = name.find(':');
  if (colon != std::string_view::npos) name = trimSpace(name.substr(0, colon));
  static const RE2 ident("[A-Za-z_][A-Za-z0-9_]*");
  if (!RE2::FullMatch(name, ident)) return;
  const int k = static_cast<int>(kind);
  ++c.declared;
  ++c.declaredOf[k];
  if (isRegisterName(name)) {
    ++c.generated;
    ++c.generatedOf[k];
  }
}

void countList(std::string_view list, DeclKind kind, NameCount& c) {
  for (const std::string& piece : splitTopLevelParams(list)) countName(piece, kind, c);
}

// The names one output line declares.
void countLine(std::string_view raw, NameCount& c) {
  const std::string masked = maskStringLiterals(raw);
  std::string_view line = trimSpace(masked);
  size_t comment = line.find("--");
  if (comment != std::string_view::npos) line = trimSpace(line.substr(0, comment));
  if (startsWith(line, "@native ")) line = trimSpace(line.substr(8));
  static const RE2 localFunc(R"(^local function ([A-Za-z_][A-Za-z0-9_]*)\s*\()");
  static const RE2 localDecl(R"(^local\s+([^=]+?)\s*(?:=.*)?$)");
  static const RE2 forIn(R"(^for\s+(.+?)\s+in\s)");
  static const RE2 forNum(R"(^for\s+([A-Za-z_][A-Za-z0-9_]*)\s*=)");
  std::string a;
  if (RE2::PartialMatch(line, localFunc, &a)) {
    countName(a, DeclKind::LocalFunction, c);
  } else if (RE2::PartialMatch(line, localDecl, &a)) {
    countList(a, splitTopLevelParams(a).size() > 1 ? DeclKind::LocalList : DeclKind::Local, c);
  } else if (RE2::PartialMatch(line, forIn, &a)) {
    countList(a, DeclKind::GenericLoop, c);
  } else if (RE2::PartialMatch(line, forNum, &a)) {
    countName(a, DeclKind::NumericLoop, c);
  }
  // Parameters of every function header on the line, one-line functions included.
  static const RE2 head(R"(\bfunction\s*(?:[A-Za-z_][A-Za-z0-9_.:]*)?\s*\(([^)]*)\))");
  re2::StringPiece in(line.data(), line.size());
  std::string params;
  while (RE2::FindAndConsume(&in, head, &params)) countList(params, DeclKind::Parameter, c);
}

NameCount countText(std::string_view text) {
  NameCount c;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    countLine(text.substr(start, nl - start), c);
    start = nl + 1;
  }
  return c;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GeneratedNames, CountsDeclarationsOfEveryKind) {
  NameCount c = countText(
      "local r1, count = f()\n"
      "local function r2(r3, name: string, ...)\n"
      "    for r4, v in pairs(r3) do\n"
      "        print(\"local r9 = 1\", function(r5) return r5 end)\n"
      "    end\n"
      "    for i = 1, 3 do end\n"
      "end\n"
      "local t: {[any]: any}? = nil -- local r7\n"
      "@native local function go() end\n"
      "local _r5\n");
  // r1 count | r2 | r3 name | r4 v | r5 | i | t | go | _r5
  EXPECT_EQ(c.declared, 12);
  EXPECT_EQ(c.generated, 6);
  struct {
    DeclKind kind;
    int declared, generated;
  } const kinds[] = {
      {DeclKind::LocalFunction, 2, 1}, {DeclKind::Local, 2, 1},       {DeclKind::LocalList, 2, 1},
      {DeclKind::NumericLoop, 1, 0},   {DeclKind::GenericLoop, 2, 1}, {DeclKind::Parameter, 3, 2},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(kDeclKindNames[static_cast<int>(k.kind)]);
    EXPECT_EQ(c.declaredOf[static_cast<int>(k.kind)], k.declared);
    EXPECT_EQ(c.generatedOf[static_cast<int>(k.kind)], k.generated);
  }
}

// The share of generated names over the corpus must not grow past this bound.
constexpr double kMaxGeneratedShare = 0.34;

TEST(GeneratedNames, CorpusShareAtDebugLevelOne) {
  const fs::path root(KESTRUNE_FIXTURES_DIR);
  if (!fs::exists(root)) GTEST_SKIP() << "no fixtures at " << root;
  static const RE2 wanted(R"(.*\.O[0-2]g1\.luauc)");
  std::vector<fs::path> paths;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file() && RE2::FullMatch(e.path().filename().string(), wanted))
      paths.push_back(e.path());
  }
  std::sort(paths.begin(), paths.end());
  ASSERT_FALSE(paths.empty());
  const bool report = std::getenv("KESTRUNE_NAME_REPORT") != nullptr;
  NameCount total;
  int chunks = 0;
  for (const fs::path& p : paths) {
    auto out = decompileUncachedWithMode(readFile(p), false, "", "roblox", false, false);
    if (!out.ok()) continue;
    NameCount c = countText(*out);
    total.add(c);
    ++chunks;
    if (report) {
      std::printf("%5d %5d  %s\n", c.generated, c.declared, fs::relative(p, root).string().c_str());
    }
  }
  ASSERT_GT(total.declared, 0);
  const double share = static_cast<double>(total.generated) / total.declared;
  std::printf("generated register names: %d of %d declared names (%.1f%%) in %d chunks\n",
              total.generated, total.declared, 100.0 * share, chunks);
  for (int k = 0; k < static_cast<int>(DeclKind::Count); ++k) {
    std::printf("  %-22s %5d generated of %5d\n", kDeclKindNames[k], total.generatedOf[k],
                total.declaredOf[k]);
  }
  EXPECT_LE(share, kMaxGeneratedShare);
}

}  // namespace
}  // namespace decompiler
