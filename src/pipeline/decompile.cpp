// One uncached request: parse, decoding check, level detection, emission and output assembly.
#include <utility>

#include "core/text.h"
#include "deinline/deinline.h"
#include "lines/lines.h"
#include "naming/naming.h"
#include "pipeline/pipeline.h"
#include "structure/structure.h"
#include "types/types.h"

namespace decompiler {

std::string DisplayVersion() {
  std::string_view v = kVersion;
  while (!v.empty() && (v.front() == ' ' || (v.front() >= '\t' && v.front() <= '\r')))
    v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || (v.back() >= '\t' && v.back() <= '\r')))
    v.remove_suffix(1);
  if (v.empty()) return "dev";
  if (v.front() == 'v' || v.front() == 'V') return concat("v", v.substr(1));
  if (v.front() >= '0' && v.front() <= '9') return concat("v", v);
  return std::string(v);
}

std::string FormatHeader() {
  return "-- Recovered by kestrune " + DisplayVersion() + "; generated register names.";
}

bool hasAnyLineInfo(const Bytecode& bytecode) {
  for (const Proto& p : bytecode.Protos)
    if (!p.LineInfo.empty()) return true;
  return false;
}

namespace {

thread_local StageClock* tStageClock = nullptr;

void stageDone(std::string_view stage) {
  if (tStageClock) tStageClock->stageDone(stage);
}

// What the script-wide passes need of the request; the emitter itself is gone by then.
struct ScriptPassInput {
  std::string prefix;
  std::string scriptName;
  bool lineInfo = false;
  const ExternalTypeDetector* typeDetector = nullptr;  // owned by the registry
};

// The script-wide passes over the main prototype's lines, in order (normal mode only).
Lines runScriptPasses(const ScriptPassInput& e, Lines lines) {
  lines = RenameSemanticLocalsForScript(std::move(lines), e.prefix, e.scriptName);
  stageDone("rename semantic locals");
  lines = eliminateTempVars(std::move(lines), e.prefix, e.lineInfo);
  stageDone("eliminate temporaries");
  lines = AnnotateSmartLocals(std::move(lines), e.typeDetector);
  stageDone("annotate smart locals");
  lines = RenameTypedRegisters(std::move(lines), e.prefix, e.typeDetector);
  stageDone("rename typed registers");
  lines = FormatWhitespace(std::move(lines));
  stageDone("format whitespace");
  return lines;
}

// The main prototype must decode under the requested encoding. When it does not, but decodes
// cleanly under the other one and ends in RETURN, the caller picked the wrong encoding.
Status checkMainDecodes(const Bytecode& bc, bool roblox) {
  const Proto& main = bc.Protos.at(static_cast<size_t>(bc.Main));
  auto first = decodeInstructions(roblox, main);
  if (first.ok()) return Status::Ok();
  auto other = decodeInstructions(!roblox, main);
  if (other.ok() && !other->empty() && other->list.back().op == Op::RETURN) {
    const char* name = roblox ? "standard" : "roblox";
    return DecompileError(formatMessage(
        "Opcode encoding mismatch; this bytecode decodes as %s. Use --opcode-encoding %s", name,
        name));
  }
  return first.error();
}

}  // namespace

StageClock* SetStageClock(StageClock* clock) { return std::exchange(tStageClock, clock); }

Result<std::string> decompileUncachedWithMode(std::string_view data, bool roblox,
                                              std::string_view scriptName,
                                              std::string_view smartTypes, bool exactBytecode,
                                              bool skipPrecompute, DeinlineMode mode) {
  KR_ASSIGN_OR_RETURN(Bytecode bc, ParseBytecode(data));
  stageDone("parse");
  OptimizeDetection detection = detectOptimizeLevelForDecompileWithDecoded(bc, roblox, mode);
  // Decodings handed over mean every prototype decoded under the requested encoding, the main one
  // included; otherwise the detection changed nothing and the main one is checked on its own.
  if (detection.Decoded.empty()) KR_TRY(checkMainDecodes(bc, roblox));
  const OptimizeLevel level = detection.Level;
  stageDone("decode+level");

  std::unique_ptr<Emitter> e = NewEmitter(std::move(bc), roblox);
  e->scriptName = std::string(scriptName);
  auto detector = ResolveExternalTypeDetector(smartTypes);
  if (detector.ok()) e->typeDetector = *detector;
  e->exactBytecode = exactBytecode;
  if (exactBytecode) e->typeDetector = nullptr;
  e->decodedInsts = std::move(detection.Decoded);
  e->decodedInsts.resize(e->bytecode.Protos.size());
  e->hasDefiniteO0 = true;
  e->isDefiniteO0 = level.Level == 0;
  if (tStageClock) {
    // Failures are left for emission to report, as without a clock.
    for (size_t i = 0; i < e->bytecode.Protos.size(); ++i) (void)e->getFacts(static_cast<int>(i));
  } else if (!skipPrecompute) {
    e->precomputeFacts();
  }
  stageDone("analysis");

  KR_ASSIGN_OR_RETURN(Lines lines, e->EmitFunction(e->bytecode.Main, true));
  stageDone("translate+structure");
  if (exactBytecode) return formatExactOutput(e->bytecode, roblox, level.Level, lines);
  // Nothing asks the analysis or the emission cache again: free them (and the chunk) before the
  // script passes, which hold their own copies of the text.
  const ScriptPassInput input{e->prefix, e->scriptName, hasAnyLineInfo(e->bytecode),
                              e->typeDetector};
  const bool native = (e->bytecode.Protos.at(static_cast<size_t>(e->bytecode.Main)).Flags &
                       kProtoNativeModule) != 0;
  e.reset();
  lines = runScriptPasses(input, std::move(lines));

  std::string out = FormatHeader();
  out.push_back('\n');
  if (native) out += "--!native\n";
  std::string_view directive = level.Directive();
  if (!directive.empty()) {
    out.append(directive);
    out.push_back('\n');
  }
  size_t total = out.size();
  for (const std::string& l : lines) total += l.size() + 1;
  out.reserve(total);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out.push_back('\n');
    out += lines[i];
  }
  out.push_back('\n');
  stageDone("assemble");
  return out;
}

}  // namespace decompiler
