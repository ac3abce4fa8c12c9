// The per-request emission context.
//
// One Emitter exists per uncached request and owns everything built for it:
// the parsed chunk, decoded-instruction caches, facts records, the emission
// cache. Methods are implemented by the subsystem that owns them:
//   pipeline/  NewEmitter, EmitFunction (script-wide passes)
//   analysis/  computeFacts, getFacts, precomputeFacts, protoSummary, writtenUpvalues, ...
//   structure/ emitFunction, emitStructured
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pipeline/bytecode.h"
#include "pipeline/error.h"
#include "pipeline/opcodes.h"

namespace decompiler {

struct facts;                 // analysis record of one prototype (analysis/facts.h)
struct ProtoSummary;          // call summary of one prototype (analysis/facts.h)
struct RegEffects;            // uses/defs/writes of one instruction (analysis/facts.h)
struct closureCaptureInfo;    // captures of one closure instruction (analysis/facts.h)
class ClosureMap;             // closure pc -> closureCaptureInfo (analysis/facts.h)
struct ExternalTypeDetector;  // a type-annotation system (types/types.h)
struct upvalueBinding;        // how a nested function sees an upvalue (translate/)
class Function;               // per-prototype emission state (translate/)

using Lines = std::vector<std::string>;

// Key of the per-request emission cache.
struct emitterCacheKey {
  int index = 0;
  bool main = false;
  int base = 0;
  std::string bindings;
  bool operator<(const emitterCacheKey& o) const {
    if (index != o.index) return index < o.index;
    if (main != o.main) return main < o.main;
    if (base != o.base) return base < o.base;
    return bindings < o.bindings;
  }
};

class Emitter {
 public:
  Emitter() = default;
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;
  ~Emitter();

  // ---- fields -----------------------------------------------------------
  Bytecode bytecode;
  bool roblox = false;
  std::string scriptName;
  const ExternalTypeDetector* typeDetector = nullptr;  // owned by the registry
  bool exactBytecode = false;
  std::set<int> active;  // prototypes whose emission is under way
  std::unordered_map<int, std::shared_ptr<facts>> factCache;
  // Indexed by prototype; nullopt means "decode again when needed".
  std::vector<std::optional<DecodedInstructions>> decodedInsts;
  bool hasDefiniteO0 = false;
  bool isDefiniteO0 = false;
  std::unordered_map<int, std::set<int>> writtenCache;
  std::unordered_map<int, std::set<std::string>> globalsCache;
  std::map<emitterCacheKey, Lines> cache;
  std::string prefix = "r";
  // Bytes of text that emitFunction has handed out during this request (every
  // nested function counts once per enclosing emission), and the most the
  // request may hand out; 0 until the first emission works it out.
  size_t emittedBytes = 0;
  size_t emitBudget = 0;

  // ---- pipeline/ ----------------------------------------------------------
  // Emits one prototype; for the main prototype also runs the script-wide passes.
  Result<Lines> EmitFunction(int index, bool main);

  // ---- analysis/ ----------------------------------------------------------
  Result<std::shared_ptr<facts>> computeFacts(int index);
  Result<std::shared_ptr<facts>> getFacts(int index);
  void precomputeFacts();
  // (summary, found)
  std::pair<ProtoSummary, bool> protoSummary(int index);
  Result<std::set<int>> writtenUpvalues(int index, const std::set<int>* visiting = nullptr);
  // Reduced record (uses, defs, writes, liveIn, liveOut only) over a caller's
  // instructions; not cached, the instructions are not changed.
  Result<std::shared_ptr<facts>> computeLivenessFacts(int index,
                                                      const DecodedInstructions& instructions);
  // Register effects of one instruction (uses, defs, writes).
  Result<RegEffects> usage(const ClosureMap& closures, const Proto& proto,
                           const Instruction& ins) const;
  // The prototype index a NEWCLOSURE/DUPCLOSURE creates.
  Result<int> childProto(const Proto& proto, const Instruction& ins) const;
  // The child prototype, CAPTURE instructions and the pc after them.
  Result<closureCaptureInfo> captures(const DecodedInstructions& instructions, const Proto& proto,
                                      const Instruction& ins) const;
  // Global names read, assigned or imported by prototype index and its nested closures.
  const std::set<std::string>& protoGlobals(int index);
  void collectProtoGlobals(int index, std::set<std::string>& names, std::set<int>& visited);
  // Operand access. The string_view of stringConstant points into proto.Constants.
  Result<Constant> constant(const Proto& proto, int64_t index) const;
  Result<std::string_view> stringConstant(const Proto& proto, int64_t index) const;
  Result<std::string> globalName(const Proto& proto, int64_t index) const;
  Result<std::string> methodName(const Proto& proto, const Instruction& ins) const;
  Result<std::string> literal(const Proto& proto, int64_t index) const;
  Result<std::string> loadExpression(const Proto& proto, const Instruction& ins) const;
  Result<std::string> fieldSuffix(const Proto& proto, const Instruction& ins) const;
  int jumpTarget(const Proto& proto, const Instruction& ins) const;

  // ---- structure/ ---------------------------------------------------------
  Result<Lines> emitFunction(int index, bool main, int base,
                             const std::vector<upvalueBinding>* bindings);
};

// Builds a fresh emitter for a parsed chunk (chooses the register prefix,
// attaches the default type detector).
std::unique_ptr<Emitter> NewEmitter(Bytecode bytecode, bool roblox);

}  // namespace decompiler
