// The optimisation level: signals scanned over every prototype, the decision, and the
// de-inlining search and rewrite it starts at level 2.
//
// Level 0 leaves traces level 1 never does (a global read through GETGLOBAL although nothing
// assigns it, a closure built afresh although it captures nothing, a builtin called without a
// fast call); level 1 and up use opcodes level 0 never emits; level 2 copies small local
// functions into their callers, so that instructions carry lines above their function's own.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <unordered_set>
#include <variant>

#include "analysis/analysis.h"
#include "deinline/deinline.h"
#include "deinline/internal.h"

namespace decompiler {

namespace {

// Opcodes that only levels 1 and 2 emit.
constexpr OpSet kLevel1Opcodes{Op::DUPCLOSURE, Op::FASTCALL,       Op::FASTCALL1,
                               Op::FASTCALL2,  Op::FASTCALL2K,     Op::FASTCALL3,
                               Op::FASTPCALL,  Op::FORGPREP_INEXT, Op::FORGPREP_NEXT};

// The jumps, the loop instructions and RETURN: after one, no register is known to hold a builtin.
constexpr OpSet kBuiltinTableResets{
    Op::JUMP,     Op::JUMPBACK,    Op::JUMPIF,      Op::JUMPIFNOT,      Op::JUMPIFEQ,
    Op::JUMPIFLE, Op::JUMPIFLT,    Op::JUMPIFNOTEQ, Op::JUMPIFNOTLE,    Op::JUMPIFNOTLT,
    Op::JUMPX,    Op::JUMPXEQKNIL, Op::JUMPXEQKB,   Op::JUMPXEQKN,      Op::JUMPXEQKS,
    Op::FORNPREP, Op::FORNLOOP,    Op::FORGLOOP,    Op::FORGPREP_INEXT, Op::FORGPREP_NEXT,
    Op::FORGPREP, Op::RETURN};

// Functions that level 1 and up call through a fast call.
const std::unordered_set<std::string_view>& builtinNames() {
  static const std::unordered_set<std::string_view> names = {
      "assert",        "type",          "typeof",        "tostring",      "tonumber",
      "rawget",        "rawset",        "rawequal",      "rawlen",        "getmetatable",
      "setmetatable",  "math.abs",      "math.acos",     "math.asin",     "math.atan",
      "math.atan2",    "math.ceil",     "math.clamp",    "math.cos",      "math.cosh",
      "math.deg",      "math.exp",      "math.floor",    "math.fmod",     "math.frexp",
      "math.ldexp",    "math.log",      "math.log10",    "math.max",      "math.min",
      "math.modf",     "math.pow",      "math.rad",      "math.round",    "math.sign",
      "math.sin",      "math.sinh",     "math.sqrt",     "math.tan",      "math.tanh",
      "bit32.arshift", "bit32.band",    "bit32.bnot",    "bit32.bor",     "bit32.btest",
      "bit32.bxor",    "bit32.countlz", "bit32.countrz", "bit32.extract", "bit32.lrotate",
      "bit32.lshift",  "bit32.replace", "bit32.rrotate", "bit32.rshift",  "string.byte",
      "string.char",   "string.len",    "string.sub",    "table.insert",  "table.unpack",
  };
  return names;
}

bool isEnvName(std::string_view name) { return name == "getfenv" || name == "setfenv"; }

// Fast-call ids of the builtins that give exactly one result. Level 2 compiles a call of one of
// them as a call of one result even where all results are wanted (the last argument of a call,
// a return, the last item of a table constructor); level 1 asks for all of them. The ids are
// those of every compiler that writes a container version this reader accepts.
bool isSingleResultBuiltin(int id) {
  switch (id) {
    case 1:   // assert: all its arguments
    case 14:  // math.frexp: two
    case 20:  // math.modf: two
    case 41:  // string.byte: any number
    case 52:  // table.insert: none
    case 53:  // table.unpack: any number
    case 57:  // select(n, ...): any number
      return false;
    default:
      // math.abs (2) to the byte swap (64); later ids include stores giving nothing.
      return id >= 2 && id <= 64;
  }
}

// Library members that level 2 folds into constants when the library is the builtin one (the
// only case in which level 1 reads them through GETIMPORT).
bool isFoldedLibraryConstant(std::string_view dotted) {
  return dotted == "math.pi" || dotted == "math.huge";
}

// Constants a prototype may have for its GETGLOBAL reads to count: beyond this the compiler
// runs out of import slots, so a plain global read says nothing about the level.
constexpr size_t kImportConstantLimit = 1023;
// Likewise a shared closure needs a constant index below 32768.
constexpr size_t kClosureConstantLimit = 32767;

// Whether the chunk carries type information although the compiler was not asked for it.
// Asked for it, the compiler records a type for every upvalue of every function and for every
// local that is no parameter; otherwise only level 2 records types (of typed functions and of
// typed temporaries, for its own use).
bool hasUnrequestedTypeInfo(const Bytecode& bytecode) {
  // Older type-information versions have no upvalue or local types.
  if (bytecode.TypeVersion < 3) return false;
  bool typed = false, unasked = false;
  for (const Proto& P : bytecode.Protos) {
    uint32_t upvalueTypes = 0, localTypes = 0;
    if (!P.TypeInfo.empty()) {
      typed = true;
      Reader r(P.TypeInfo);
      auto functionBytes = r.Varint();
      auto upvalues = r.Varint();
      auto locals = r.Varint();
      if (!functionBytes.ok() || !upvalues.ok() || !locals.ok()) return false;
      upvalueTypes = *upvalues;
      localTypes = *locals;
    }
    if (P.Upvalues > 0 && upvalueTypes == 0) unasked = true;
    // The debug locals (with debug level 2) list the parameters first, then the other locals.
    if (P.LocVars.size() > static_cast<size_t>(P.Parameters) && localTypes == 0) unasked = true;
  }
  return typed && unasked;
}

// Whether some prototype has a vector constant: the language has no vector literal, so only
// level 2's folding of builtin calls and library members makes one.
bool hasVectorConstant(const Bytecode& bytecode) {
  for (const Proto& P : bytecode.Protos)
    for (const Constant& k : P.Constants)
      if (std::holds_alternative<VectorConstant>(k)) return true;
  return false;
}

// Per pc of a prototype: whether some backward branch spans it (the pc lies in a loop).
std::vector<bool> loopCoverage(const DecodedInstructions& insts, const Proto& proto) {
  const size_t size = proto.Code.size() + 1;
  std::vector<int> delta(size + 1, 0);
  for (const Instruction& ins : insts.list) {
    const int target = insJumpTarget(ins, proto);
    if (target == kNoJumpTarget || target > ins.PC || target < 0) continue;
    ++delta[static_cast<size_t>(target)];
    --delta[static_cast<size_t>(ins.PC) + 1];
  }
  std::vector<bool> out(size, false);
  int open = 0;
  for (size_t pc = 0; pc < size; ++pc) {
    open += delta[pc];
    out[pc] = open > 0;
  }
  return out;
}

// Whether some instruction carries a line strictly inside the body of a function it does not
// belong to. Lines strictly between a function's first line and the last line of its code lie
// inside its text, where only the function itself and the functions nested in it have code;
// anything else on such a line was copied there, which only level 2 does. (The last line itself
// may also hold code after the function's "end", its first line code before "function".)
bool hasForeignLines(const Bytecode& bytecode) {
  const size_t n = bytecode.Protos.size();
  // Past this many functions the pairwise check is skipped (the sign is then missed, never
  // wrongly given).
  constexpr size_t kMaxFunctions = 2000;
  if (n < 2 || n > kMaxFunctions) return false;
  // Each function's lines ascending: its own table when that is in order, else a sorted copy.
  std::vector<std::vector<int>> parents(n), sortedCopies(n);
  auto hasLines = [](const Proto& P) {
    return !P.LineInfo.empty() && P.LineInfo.size() == P.Code.size();
  };
  for (size_t i = 0; i < n; ++i) {
    const Proto& P = bytecode.Protos[i];
    for (int c : P.Children)
      if (c >= 0 && static_cast<size_t>(c) < n)
        parents[static_cast<size_t>(c)].push_back(static_cast<int>(i));
    if (!hasLines(P) || std::is_sorted(P.LineInfo.begin(), P.LineInfo.end())) continue;
    sortedCopies[i] = P.LineInfo;
    std::sort(sortedCopies[i].begin(), sortedCopies[i].end());
  }
  auto linesOf = [&](size_t i) -> std::span<const int> {
    if (!sortedCopies[i].empty()) return sortedCopies[i];
    const Proto& P = bytecode.Protos[i];
    if (!hasLines(P)) return {};
    return P.LineInfo;
  };
  // Whether x is f or nested in f, at any depth and through any of its creators.
  std::vector<int> stamp(n, 0);
  int round = 0;
  std::vector<int> todo;
  auto within = [&](int x, int f) {
    ++round;
    todo.assign(1, x);
    while (!todo.empty()) {
      const int y = todo.back();
      todo.pop_back();
      if (y == f) return true;
      if (stamp[static_cast<size_t>(y)] == round) continue;
      stamp[static_cast<size_t>(y)] = round;
      for (int p : parents[static_cast<size_t>(y)]) todo.push_back(p);
    }
    return false;
  };
  for (size_t f = 0; f < n; ++f) {
    const Proto& F = bytecode.Protos[f];
    const std::span<const int> own = linesOf(f);
    if (static_cast<int>(f) == bytecode.Main || own.empty() || F.LineDefined <= 0) continue;
    const int first = F.LineDefined, last = own.back();
    if (last - first < 2) continue;
    for (size_t x = 0; x < n; ++x) {
      if (x == f) continue;
      const std::span<const int> other = linesOf(x);
      auto it = std::upper_bound(other.begin(), other.end(), first);
      if (it == other.end() || *it >= last) continue;
      if (!within(static_cast<int>(x), static_cast<int>(f))) return true;
    }
  }
  return false;
}

// The register -> builtin name table of one prototype's walk: registers that still hold a
// builtin function.
class builtinRegs {
 public:
  void set(int reg, std::string_view name) {
    if (reg < 0 || reg > 255) return;
    names_[static_cast<size_t>(reg)] = name;
    held_.add(reg);
  }
  void drop(int reg) {
    if (reg < 0 || reg > 255 || !held_.has(reg)) return;
    names_[static_cast<size_t>(reg)] = {};
    held_ = held_.andNot(maskBit(reg));
  }
  void clear() {
    held_.forEach([&](int r) { names_[static_cast<size_t>(r)] = {}; });
    held_ = regMask{};
  }
  bool holds(int reg) const { return held_.has(reg) && !names_[static_cast<size_t>(reg)].empty(); }

 private:
  std::array<std::string_view, 256> names_{};
  regMask held_;
};

}  // namespace

std::string_view OptimizeLevel::Directive() const {
  switch (Level) {
    case 0:
      return "--!optimize 0";
    case 1:
      return "--!optimize 1";
    case 2:
      return "--!optimize 2";
    default:
      return {};
  }
}

bool optimizeSignals::isDefiniteO0() const {
  if (levelTwoOnly() || o1Opcodes || envAccess) return false;
  return closureWithoutUpvalues || immutableCaptureClosure || importableGlobalRead ||
         builtinCallWithoutFastcall;
}

std::optional<std::string_view> protoStringConst(const Proto& proto, int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= proto.Constants.size()) return std::nullopt;
  const auto* s = std::get_if<StringConstant>(&proto.Constants[static_cast<size_t>(index)]);
  if (!s) return std::nullopt;
  return std::string_view(s->Value);
}

std::optional<importPath> importGlobalPath(uint32_t aux, const Proto& proto) {
  const uint32_t count = aux >> 30;
  if (count == 0) return std::nullopt;
  importPath out;
  for (uint32_t k = 0; k < count; ++k) {
    const int64_t index = (aux >> (20 - 10 * k)) & 1023;
    auto name = protoStringConst(proto, index);
    if (!name) return std::nullopt;
    if (k == 0) {
      out.first = std::string(*name);
    } else {
      out.dotted.push_back('.');
    }
    out.dotted.append(*name);
  }
  return out;
}

bool isMainImmutableClosure(const DecodedInstructions& insts, int index, const Proto& child) {
  if (index < 0 || static_cast<size_t>(index) >= insts.size()) return false;
  int p = insts.list[static_cast<size_t>(index)].NextPC();
  for (int i = 0; i < child.Upvalues; ++i) {
    const Instruction* cap = insts.find(p);
    // A capture by reference means the local is assigned somewhere: such a closure is built
    // afresh at every level.
    if (!cap || cap->op != Op::CAPTURE || cap->A != 0) return false;
    p = cap->NextPC();
  }
  return true;
}

optimizeSignalScan scanOptimizeSignals(const Bytecode& bytecode, bool roblox) {
  optimizeSignalScan scan;
  const size_t n = bytecode.Protos.size();
  if (n == 0) return scan;

  // First pass: decode everything and count the closure instructions that create each
  // prototype (a closure in a loop that level 2 unrolled is created more than once).
  std::vector<std::optional<DecodedInstructions>> decoded(n);
  std::vector<int> closureCount(n, 0);
  for (size_t i = 0; i < n; ++i) {
    auto d = decodeInstructions(roblox, bytecode.Protos[i]);
    if (!d.ok()) return optimizeSignalScan{};
    for (const Instruction& ins : d->list)
      if (ins.op == Op::NEWCLOSURE || ins.op == Op::DUPCLOSURE) {
        auto [child, ok] = resolveChildProto(bytecode, bytecode.Protos[i], ins);
        if (!ok) continue;
        ++closureCount[static_cast<size_t>(child)];
        // Level 1 compiles every function expression once: only a copied body (an inlined call
        // or an unrolled loop) gives a function a second closure instruction, in the same
        // function or another one.
        if (closureCount[static_cast<size_t>(child)] > 1) scan.signals.inlinedClosure = true;
      }
    decoded[i] = std::move(d).value();
  }

  optimizeSignals& s = scan.signals;
  s.foreignLines = hasForeignLines(bytecode);
  s.unrequestedTypeInfo = hasUnrequestedTypeInfo(bytecode);
  s.vectorConstant = hasVectorConstant(bytecode);
  std::unordered_set<std::string> readGlobals, assignedGlobals;
  // The global each builtin called without a fast call was read from; it counts only when
  // nothing assigns that global (an assigned one is never fast-called).
  std::unordered_set<std::string> plainBuiltinRoots;
  const auto& builtins = builtinNames();
  builtinRegs table;
  std::array<std::string_view, 256> roots{};
  for (size_t j = 0; j < n; ++j) {
    const Proto& P = bytecode.Protos[j];
    const DecodedInstructions& insts = *decoded[j];
    const bool isMain = static_cast<int>(j) == bytecode.Main;

    if (!isMain && P.LineDefined > 0 && P.LineInfo.size() == P.Code.size() && !s.inlinedLines) {
      for (const Instruction& ins : insts.list) {
        const int L = P.LineInfo[static_cast<size_t>(ins.PC)];
        if (L > 0 && L < P.LineDefined) {
          s.inlinedLines = true;
          break;
        }
      }
    }

    table.clear();
    std::vector<bool> inLoop;  // main only, built on its first closure
    const bool recordReads = P.Constants.size() <= kImportConstantLimit;
    // Past this many constants a closure that could be shared is not (no constant slot left).
    const bool closureSlots = P.Constants.size() < kClosureConstantLimit;
    for (size_t k = 0; k < insts.size(); ++k) {
      const Instruction& I = insts.list[k];
      if (kLevel1Opcodes.has(I.op)) s.o1Opcodes = true;
      switch (I.op) {
        case Op::FASTCALL:
        case Op::FASTCALL1:
        case Op::FASTCALL2:
        case Op::FASTCALL2K:
        case Op::FASTCALL3:
          // The call a fast call stands for lies C words past the fast call's first word
          // (its aux word, if any, counted among them).
          if (!s.multretBuiltinCall && isSingleResultBuiltin(I.A)) {
            const Instruction* call = insts.find(I.PC + 1 + I.C);
            if (call && call->op == Op::CALL && call->C == 0) s.multretBuiltinCall = true;
          }
          break;
        case Op::CALL:
        case Op::CALLFB:
          if (table.holds(I.A) && I.B > 0 && I.C > 0)
            plainBuiltinRoots.emplace(roots[static_cast<size_t>(I.A)]);
          table.clear();
          continue;
        case Op::GETGLOBAL: {
          auto name = protoStringConst(P, I.Aux);
          if (name && isEnvName(*name)) {
            s.envAccess = true;
          } else if (name && recordReads) {
            readGlobals.emplace(*name);
          }
          if (name && builtins.count(*name)) {
            table.set(I.A, *builtins.find(*name));
            roots[static_cast<size_t>(I.A)] = *builtins.find(*name);
          } else {
            table.drop(I.A);
          }
          continue;
        }
        case Op::GETIMPORT: {
          auto path = importGlobalPath(I.Aux, P);
          if (path && isEnvName(path->first)) s.envAccess = true;
          if (path && isFoldedLibraryConstant(path->dotted)) s.libraryConstantImport = true;
          auto it = path ? builtins.find(path->dotted) : builtins.end();
          if (it != builtins.end()) {
            table.set(I.A, *it);
            // The root is a prefix of the builtin's own (static) name.
            roots[static_cast<size_t>(I.A)] = it->substr(0, path->first.size());
          } else {
            table.drop(I.A);
          }
          continue;
        }
        case Op::SETGLOBAL: {
          if (auto name = protoStringConst(P, I.Aux)) {
            assignedGlobals.emplace(*name);
            if (isEnvName(*name)) s.envAccess = true;
          }
          continue;
        }
        case Op::NEWCLOSURE: {
          auto [child, ok] = resolveChildProto(bytecode, P, I);
          if (ok && closureSlots) {
            const Proto& C = bytecode.Protos[static_cast<size_t>(child)];
            if (C.Upvalues == 0) {
              s.closureWithoutUpvalues = true;
            } else if (isMain && !s.immutableCaptureClosure &&
                       closureCount[static_cast<size_t>(child)] == 1) {
              // Only outside loops are the captured locals surely top-level ones, whose
              // closures level 1 shares.
              if (inLoop.empty()) inLoop = loopCoverage(insts, P);
              if (!inLoop[static_cast<size_t>(I.PC)] &&
                  isMainImmutableClosure(insts, static_cast<int>(k), C))
                s.immutableCaptureClosure = true;
            }
          }
          table.drop(I.A);
          continue;
        }
        default:
          break;
      }
      if (kBuiltinTableResets.has(I.op))
        table.clear();
      else if (insWritesReg(I, I.A))
        table.drop(I.A);
    }
  }
  for (const std::string& g : readGlobals)
    if (!assignedGlobals.count(g)) {
      s.importableGlobalRead = true;
      break;
    }
  for (const std::string& g : plainBuiltinRoots)
    if (!assignedGlobals.count(g)) {
      s.builtinCallWithoutFastcall = true;
      break;
    }
  scan.ok = true;
  scan.decoded = std::move(decoded);
  return scan;
}

OptimizeDetection detectOptimizeLevelForDecompileWithDecoded(Bytecode& bytecode, bool roblox,
                                                             DeinlineMode mode) {
  OptimizeDetection out;
  if (mode == DeinlineMode::Off) return out;
  optimizeSignalScan scan = scanOptimizeSignals(bytecode, roblox);
  if (!scan.ok) return out;
  const optimizeSignals& s = scan.signals;
  if (s.isDefiniteO0()) {
    out.Level.Level = 0;
    out.Decoded = std::move(scan.decoded);
    return out;
  }

  deinlineSearch search;
  if (mode == DeinlineMode::Rewrite) {
    search = findDeinlineMatchesWithDecoded(bytecode, roblox, scan.decoded);
  } else if (s.o1Opcodes && !s.envAccess && !s.levelTwoOnly()) {
    // Without the search only the level-1 evidence needs the records.
    search.records = analyzeForDeinlineWithDecoded(bytecode, roblox, scan.decoded);
  }

  if (search.matches.empty()) {
    // The search builds no records for a chunk of one function; its loops still tell.
    if (!s.levelTwoOnly() && s.o1Opcodes && !s.envAccess && !search.records)
      search.records = analyzeForDeinlineWithDecoded(bytecode, roblox, scan.decoded);
    if (s.levelTwoOnly())
      out.Level.Level = 2;
    else if (s.o1Opcodes && !s.envAccess &&
             (s.multretBuiltinCall || s.libraryConstantImport ||
              (search.records && (hasUninlinedInlineCandidate(bytecode, *search.records) ||
                                  hasUnrollableLoop(bytecode, *search.records)))))
      out.Level.Level = 1;
    out.Decoded = std::move(scan.decoded);
    return out;
  }

  // Matches: level 2, whether or not the rewrite goes through. The decodings of rewritten
  // prototypes and of callers with matches are decoded again later.
  out.Level.Level = 2;
  auto rewritten = applyDeinlineMatches(bytecode, *search.records, search.matches, roblox);
  const size_t limit = std::min(bytecode.Protos.size(), scan.decoded.size());
  for (const auto& [caller, list] : search.matches)
    if (caller >= 0 && static_cast<size_t>(caller) < limit)
      scan.decoded[static_cast<size_t>(caller)].reset();
  if (rewritten)
    for (int i : *rewritten)
      if (i >= 0 && static_cast<size_t>(i) < limit) scan.decoded[static_cast<size_t>(i)].reset();
  out.Decoded = std::move(scan.decoded);
  return out;
}

}  // namespace decompiler
