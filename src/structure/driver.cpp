// The emission driver: turns one prototype into its output lines. It guards
// against recursion, validates the prototype's shape, makes default upvalue
// bindings, caches finished emissions per request and chooses the naming mode
// (Normal, Table after too many register names, Dispatch when the
// control flow cannot be structured).
#include <re2/re2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/literals.h"
#include "lines/lines.h"
#include "structure/dispatch.h"
#include "structure/internal.h"
#include "structure/structure.h"
#include "translate/function.h"
#include "types/types.h"

namespace decompiler {

namespace {

constexpr size_t kMaxActivePrototypes = 40;
constexpr int kMaxSourceParameters = 180;
// A frame above this many registers has its distinct register names counted.
constexpr int kTableCheckFrame = 180;

// Removes a prototype from the active set on every way out.
class activeGuard {
 public:
  activeGuard(std::set<int>& active, int index) : active_(active), index_(index) {
    active_.insert(index_);
  }
  ~activeGuard() { active_.erase(index_); }
  activeGuard(const activeGuard&) = delete;
  activeGuard& operator=(const activeGuard&) = delete;

 private:
  std::set<int>& active_;
  int index_;
};

std::string bindingsText(const std::vector<upvalueBinding>* bindings) {
  std::string out;
  if (!bindings) return out;
  bool first = true;
  for (const upvalueBinding& b : *bindings) {
    if (!first) out.push_back('|');
    first = false;
    out += b.name;
    out.push_back(':');
    out += bindingKindName(b.kind);
    if (b.hasProto) {
      out.push_back('@');
      out += std::to_string(b.protoIdx);
    }
  }
  return out;
}

std::vector<upvalueBinding> defaultBindings(const Proto& proto, const std::string& prefix) {
  std::vector<upvalueBinding> out;
  std::set<std::string> taken;  // debug-derived names only
  const int count = std::max(proto.Upvalues, 0);
  out.reserve(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    upvalueBinding b;
    b.kind = BindingKind::Box;
    const std::string* debug =
        static_cast<size_t>(j) < proto.UpvalueNames.size() ? &proto.UpvalueNames[j] : nullptr;
    if (debug && !debug->empty() && isIdentBytes(*debug) && !isLuauKeyword(*debug)) {
      std::string name = *debug;
      for (int d = 2; taken.count(name); ++d) name = *debug + std::to_string(d);
      taken.insert(name);
      b.name = std::move(name);
    } else {
      b.name = prefix + "_up" + std::to_string(j);
    }
    out.push_back(std::move(b));
  }
  return out;
}

// Counts the distinct generated register names (and capture-copy names) in the text.
size_t distinctRegisterNames(const Lines& lines, const std::string& prefix) {
  const RE2 pattern("\\b" + RE2::QuoteMeta(prefix) + "\\d+(?:_\\d+)?\\b");
  std::string joined;
  size_t total = 0;
  for (const std::string& l : lines) total += l.size() + 1;
  joined.reserve(total);
  for (const std::string& l : lines) {
    joined += l;
    joined.push_back('\n');
  }
  std::set<std::string> seen;
  re2::StringPiece input(joined);
  re2::StringPiece match;
  while (RE2::FindAndConsume(&input, pattern, &match)) seen.insert(std::string(match));
  return seen.size();
}

Result<Lines> dispatchFallback(Emitter& em, int index, bool main, int base,
                               const std::vector<upvalueBinding>* bindings) {
  std::map<int, bool> none;
  KR_ASSIGN_OR_RETURN(std::unique_ptr<Function> fn,
                      newFunction(em, index, main, base, bindings, NamingMode::Dispatch, &none));
  return emitDispatchLoop(*fn);
}

// The text one request may produce: generous for any chunk the compiler makes,
// but bounded in proportion to the chunk, so that nesting which multiplies the
// text (a closure written out in full wherever it is created) cannot exhaust
// memory or time.
constexpr size_t kEmitBudgetFloor = size_t(32) << 20;
constexpr size_t kEmitBudgetPerWord = 1024;

size_t emitBudgetOf(const Bytecode& bc) {
  size_t words = 0;
  for (const Proto& p : bc.Protos) words += p.Code.size() + p.Constants.size();
  return std::max(kEmitBudgetFloor, words * kEmitBudgetPerWord);
}

// Counts an emission's text against the request's budget.
Status chargeEmission(Emitter& em, int index, const Lines& lines) {
  if (em.emitBudget == 0) em.emitBudget = emitBudgetOf(em.bytecode);
  size_t bytes = 0;
  for (const std::string& l : lines) bytes += l.size() + 1;
  em.emittedBytes += bytes;
  if (em.emittedBytes > em.emitBudget)
    return DecompileError(
        formatMessage("Decompiled text exceeds the limit of %d MiB for this chunk at prototype %d",
                      static_cast<int>(em.emitBudget >> 20), index));
  return Status::Ok();
}

}  // namespace

Result<Lines> emitStructuredFunction(Function& fn) {
  KR_ASSIGN_OR_RETURN(regionResult r, region(fn, 0, codeWords(fn), nullptr, 0, true, -1, nullptr));
  return finish(fn, std::move(r.lines), Lines{});
}

Result<Lines> Emitter::emitFunction(int index, bool main, int base,
                                    const std::vector<upvalueBinding>* bindings) {
  KR_ASSIGN_OR_RETURN(std::shared_ptr<Lines> lines, emitOwned(index, main, base, bindings));
  // The main prototype is never cached: its lines are this call's alone.
  if (main) return std::move(*lines);
  return Lines(*lines);
}

Result<std::shared_ptr<const Lines>> Emitter::emitShared(
    int index, bool main, int base, const std::vector<upvalueBinding>* bindings) {
  KR_ASSIGN_OR_RETURN(std::shared_ptr<Lines> lines, emitOwned(index, main, base, bindings));
  return std::shared_ptr<const Lines>(std::move(lines));
}

Result<std::shared_ptr<Lines>> Emitter::emitOwned(int index, bool main, int base,
                                                  const std::vector<upvalueBinding>* bindings) {
  // 1. Recursion guard.
  if (active.count(index) || active.size() >= kMaxActivePrototypes)
    return DecompileError("Recursive or deeply nested prototype graph");
  // 2. Shape of the prototype.
  if (index < 0 || static_cast<size_t>(index) >= bytecode.Protos.size())
    return DecompileError(formatMessage("Invalid closure prototype %d", index));
  const Proto& proto = bytecode.Protos[static_cast<size_t>(index)];
  if (main) {
    if (proto.Upvalues > 0) return DecompileError("Main prototype requires unbound upvalues");
    if (proto.Parameters > 0) return DecompileError("Main prototype has fixed parameters");
  } else if (proto.Parameters > kMaxSourceParameters) {
    return DecompileError("Prototype exceeds conservative source-parameter limit");
  }
  // 3. Bindings of our own when the caller gives none.
  std::vector<upvalueBinding> ownBindings;
  if (!bindings) {
    ownBindings = defaultBindings(proto, prefix);
    bindings = &ownBindings;
  }
  // 4. The emission cache.
  emitterCacheKey key{index, main, base, bindingsText(bindings)};
  if (auto it = cache.find(key); it != cache.end()) {
    KR_TRY(chargeEmission(*this, index, *it->second));
    return it->second;
  }

  // 5. Under way until we return.
  activeGuard guard(active, index);

  // 6. The facts.
  KR_TRY(getFacts(index));

  // 7. Normal first; table for too many names; more boxes for uncovered captures.
  NamingMode mode = NamingMode::Normal;
  std::map<int, bool> boxed;
  Lines result;
  // Every retry boxes at least one more register (at most 256) or switches to
  // mode Table once; the bound only guards against a broken invariant.
  for (int attempt = 0;; ++attempt) {
    if (attempt > 300) return DecompileError("Recursive or deeply nested prototype graph");
    KR_ASSIGN_OR_RETURN(std::unique_ptr<Function> fn,
                        newFunction(*this, index, main, base, bindings, mode, &boxed));
    Result<Lines> emitted = emitStructuredFunction(*fn);
    if (!emitted.ok()) {
      if (!emitted.error().isUnstructured()) return std::move(emitted).error();
      KR_ASSIGN_OR_RETURN(result, dispatchFallback(*this, index, main, base, bindings));
      break;
    }
    Lines lines = std::move(emitted).value();
    if (mode == NamingMode::Normal && fn->proto.StackSize > kTableCheckFrame) {
      size_t limit = static_cast<size_t>(std::min(250 - fn->proto.StackSize, kMaxSourceParameters));
      if (250 - fn->proto.StackSize < 0 || distinctRegisterNames(lines, prefix) > limit) {
        std::map<int, bool> all;
        fn->F().refs.forEach([&](int r) { all[r] = true; });
        boxed = std::move(all);
        mode = NamingMode::Table;
        continue;
      }
    }
    regMask missing = uncovered(*fn);
    if (missing.isZero()) {
      result = std::move(lines);
      break;
    }
    missing.forEach([&](int r) { boxed[r] = true; });
  }

  // 8. Remember the emission. The main prototype is emitted once per request (it can never be a
  // closure of itself), so its text is not kept twice.
  KR_TRY(chargeEmission(*this, index, result));
  auto shared = std::make_shared<Lines>(std::move(result));
  if (!main) {
    cache.emplace(std::move(key), shared);
    // Nothing reads a finished prototype's record again unless it is emitted again with other
    // bindings (its summary and written upvalues are kept): free it while the rest is emitted.
    releaseFacts(index);
  }
  return shared;
}

std::unique_ptr<Emitter> NewEmitter(Bytecode bytecode, bool roblox) {
  auto e = std::make_unique<Emitter>();
  e->prefix = chooseRegisterPrefix(bytecode);
  e->bytecode = std::move(bytecode);
  e->roblox = roblox;
  auto detector = ResolveExternalTypeDetector("");
  e->typeDetector = detector.ok() ? *detector : nullptr;
  e->resolveParamTypes = resolveParamTypes;
  return e;
}

Result<Lines> Emitter::EmitFunction(int index, bool main) {
  KR_ASSIGN_OR_RETURN(Lines lines, emitFunction(index, main, 0, nullptr));
  if (!main) return stripLineGapSentinels(lines);
  return lines;
}

}  // namespace decompiler
