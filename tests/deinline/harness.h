// Shared helpers of the de-inlining tests: loading chunks, a plain scan of every caller for
// inlined bodies, and text forms of matches for failure messages.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/literals.h"
#include "deinline/internal.h"

namespace decompiler::deinline_test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline fs::path snippet(const std::string& name) {
  return fs::path(KESTRUNE_FIXTURES_DIR) / "snippets" / "run" / name;
}

inline fs::path testData(const std::string& name) {
  return fs::path(KESTRUNE_SOURCE_DIR) / "tests" / "deinline" / "data" / name;
}

// A parsed chunk with its records.
struct loadedChunk {
  Bytecode bytecode;
  protoInfos records;
  bool roblox = false;

  const Proto& proto(int i) const { return bytecode.Protos.at(static_cast<size_t>(i)); }
  const protoInfo& record(int i) const { return records.at(static_cast<size_t>(i)); }
  // The prototype with this debug name (-1 when none).
  int named(const std::string& name) const {
    for (size_t i = 0; i < bytecode.Protos.size(); ++i)
      if (bytecode.Protos[i].DebugName == name) return static_cast<int>(i);
    return -1;
  }
};

inline std::unique_ptr<loadedChunk> loadChunk(const fs::path& p) {
  auto bc = ParseBytecode(readFile(p));
  if (!bc.ok()) return nullptr;
  auto out = std::make_unique<loadedChunk>();
  out->bytecode = std::move(bc).value();
  out->roblox = p.filename().string().find(".roblox.") != std::string::npos;
  auto records = analyzeForDeinlineWithDecoded(out->bytecode, out->roblox, {});
  if (!records) return nullptr;
  out->records = std::move(*records);
  return out;
}

// Liveness facts of one prototype over its plain decoding.
inline std::shared_ptr<facts> livenessOf(const loadedChunk& c, int index) {
  auto ctx = NewAnalysisContext(c.bytecode, c.roblox);
  auto f = ctx->computeLivenessFacts(index, c.record(index).insts);
  return f.ok() ? f.value() : nullptr;
}

// Whether a prototype could have been copied into its callers: a unique local function that is
// not variadic, always returns nothing or one value, creates no closures, closes no upvalues and
// has line information.
inline bool isCandidateCallee(const loadedChunk& c, int i) {
  const Proto& p = c.proto(i);
  const protoInfo& r = c.record(i);
  return i != c.bytecode.Main && r.uniqueDef && !p.Variadic && !p.Code.empty() &&
         p.LineInfo.size() == p.Code.size() && p.LineDefined > 0 && r.nrets >= 0 && !r.hasClosure &&
         !r.hasCloseUV && r.firstLine > 0;
}

struct scannedMatch {
  inlineMatch match;
  bool safe = false;
};

// Every caller scanned in order: at each position the callees whose first line is the
// position's line are tried; the longest match is kept and the scan goes on after it.
inline std::vector<scannedMatch> scanChunk(const loadedChunk& c, deinlineBudget* budget = nullptr) {
  std::vector<scannedMatch> out;
  const int n = static_cast<int>(c.bytecode.Protos.size());
  for (int caller = 0; caller < n; ++caller) {
    const Proto& cp = c.proto(caller);
    const protoInfo& ci = c.record(caller);
    if (cp.Code.empty() || cp.LineInfo.size() != cp.Code.size()) continue;
    std::shared_ptr<facts> f;
    std::vector<scannedMatch> mine;
    for (int j = 0; j < ci.size();) {
      const int pc = ci.at(j).PC;
      std::optional<scannedMatch> best;
      for (int callee = 0; callee < n; ++callee) {
        if (callee == caller || !isCandidateCallee(c, callee)) continue;
        if (c.record(callee).firstLine != cp.LineInfo[static_cast<size_t>(pc)]) continue;
        if (!calleeAccessible(c.bytecode, c.records, caller, callee, pc)) continue;
        auto m = matchInlinedCall(c.bytecode, c.records, caller, j, callee, budget);
        if (!m) continue;
        if (!f) f = livenessOf(c, caller);
        const bool safe = f && isMatchSafe(c.bytecode, c.records, *f, *m);
        const int span = m->exitPC - m->startPC;
        if (!best || span > best->match.exitPC - best->match.startPC) best = scannedMatch{*m, safe};
      }
      if (best) {
        mine.push_back(*best);
        const int next = ci.pcToIdx(best->match.exitPC);
        if (next < 0) break;
        j = next;
      } else {
        ++j;
      }
    }
    if (!mine.empty() && f) {
      std::vector<inlineMatch> lines;
      for (const auto& s : mine) lines.push_back(s.match);
      resolveInlinedCallLines(c.bytecode, c.records, *f, caller, lines);
      for (size_t i = 0; i < mine.size(); ++i) mine[i].match.callLine = lines[i].callLine;
    }
    out.insert(out.end(), mine.begin(), mine.end());
  }
  return out;
}

inline std::string constantText(const Constant& k) {
  if (std::holds_alternative<NilConstant>(k)) return "nil";
  if (const auto* b = std::get_if<BoolConstant>(&k)) return b->Value ? "true" : "false";
  if (const auto* x = std::get_if<NumberConstant>(&k)) return numberLiteral(x->Value);
  if (const auto* s = std::get_if<StringConstant>(&k)) return "\"" + s->Value + "\"";
  return "?";
}

// "callee@start-exit(args)->dest line L": args are rN or constants.
inline std::string describe(const loadedChunk& c, const inlineMatch& m) {
  std::ostringstream o;
  const std::string& name = c.proto(m.callee).DebugName;
  if (name.empty())
    o << "#" << m.callee;
  else
    o << name;
  o << "@" << m.startPC << "-" << m.exitPC << "(";
  for (size_t i = 0; i < m.paramArgs.size(); ++i) {
    if (i) o << ",";
    const paramArg& a = m.paramArgs[i];
    if (a.isConst)
      o << constantText(*a.constVal);
    else
      o << "r" << a.reg;
  }
  o << ")";
  if (m.nrets == 1) o << "->r" << m.destReg;
  o << " line " << m.callLine;
  return o.str();
}

// ---- Hand-built chunks ------------------------------------------------------------------

inline uint32_t ABC(Op op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}
inline uint32_t AD(Op op, int a, int d) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(d & 0xFFFF) << 16);
}
inline uint32_t E(Op op, int e) {
  return static_cast<uint32_t>(op) | (static_cast<uint32_t>(e) << 8);
}

// A prototype written word by word, each word with its source line.
struct protoBuilder {
  Proto p;
  explicit protoBuilder(int params = 0, int stack = 16, int lineDefined = 1) {
    p.Parameters = params;
    p.StackSize = stack;
    p.LineDefined = lineDefined;
  }
  protoBuilder& at(int line, uint32_t word) {
    p.Code.push_back(word);
    p.LineInfo.push_back(line);
    return *this;
  }
  // An aux word on the line of the word before it.
  protoBuilder& aux(uint32_t word) { return at(p.LineInfo.empty() ? 0 : p.LineInfo.back(), word); }
  protoBuilder& constant(Constant k) {
    p.Constants.push_back(std::move(k));
    return *this;
  }
  protoBuilder& child(int index) {
    p.Children.push_back(index);
    return *this;
  }
};

inline std::unique_ptr<loadedChunk> chunkOf(std::vector<Proto> protos, int main) {
  auto out = std::make_unique<loadedChunk>();
  out->bytecode.Protos = std::move(protos);
  out->bytecode.Main = main;
  auto records = analyzeForDeinlineWithDecoded(out->bytecode, false, {});
  if (!records) return nullptr;
  out->records = std::move(*records);
  return out;
}

// A listing of one prototype (pc, line, fields), for failure messages.
inline std::string listing(const loadedChunk& c, int i) {
  std::ostringstream o;
  const Proto& p = c.proto(i);
  o << "proto " << i << " " << p.DebugName << " params " << p.Parameters << " line "
    << p.LineDefined << " stack " << p.StackSize << "\n";
  for (const Instruction& ins : c.record(i).insts.list) {
    const int line = static_cast<size_t>(ins.PC) < p.LineInfo.size()
                         ? p.LineInfo[static_cast<size_t>(ins.PC)]
                         : -1;
    o << "  " << ins.PC << " [" << line << "] " << ins.Name() << " A" << ins.A << " B" << ins.B
      << " C" << ins.C << " D" << ins.D << " aux" << ins.Aux << "\n";
  }
  return o.str();
}

}  // namespace decompiler::deinline_test
