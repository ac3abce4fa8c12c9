// Function finishing: turns the statement lines of one emission attempt into a
// prototype's final lines (the script body for the main prototype, a function
// expression for every other one), with its locals declared, its register
// locals renamed after the debug hints and its header annotated.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "naming/naming.h"
#include "structure/internal.h"
#include "structure/structure.h"
#include "translate/function.h"
#include "types/types.h"

namespace decompiler {

namespace {

bool hasFullLineInfo(const Proto& proto) {
  return !proto.LineInfo.empty() && proto.LineInfo.size() == proto.Code.size();
}

int lineOf(const Proto& proto, int pc) {
  if (pc < 0 || static_cast<size_t>(pc) >= proto.LineInfo.size()) return 0;
  return proto.LineInfo[static_cast<size_t>(pc)];
}

// The prototype's return type, inferred once per request: the request's Emitter keeps it.
InferredType returnTypeOf(const Function& fn) {
  const ExternalTypeDetector* detector = fn.emitter ? fn.emitter->typeDetector : nullptr;
  auto infer = [&] { return inferProtoReturnType(fn.F(), fn.F().summary, fn.proto, detector); };
  auto* em = dynamic_cast<Emitter*>(fn.emitter);
  if (!em) return infer();
  auto it = em->returnTypes.find(fn.index);
  if (it == em->returnTypes.end()) it = em->returnTypes.emplace(fn.index, infer()).first;
  return it->second;
}

// The closing line of a function in exact mode, or 0. Trailing line-gap sentinels and a final
// bare return leave the body (a tag just before that return gives the closing line); otherwise
// the final return instruction (and a CLOSEUPVALS just before it) gives it.
int trimTailAndFindClosingLine(const Function& fn, bool exact, Lines& bodyLines) {
  const Proto& proto = fn.proto;
  const facts& f = fn.F();
  while (!bodyLines.empty() && trimSpace(bodyLines.back()) == kLineGapSentinel)
    bodyLines.pop_back();

  int closing = 0;
  if (!bodyLines.empty() && bodyLines.back() == "return") {
    bodyLines.pop_back();
    if (exact && !bodyLines.empty()) {
      auto [n, ok] = parseExactLineTag(bodyLines.back());
      if (ok) {
        bodyLines.pop_back();
        closing = n;
      }
    }
  }

  if (exact && hasFullLineInfo(proto) && !f.pcOrder.empty()) {
    const int lastPC = f.pcOrder.back();
    const Instruction* ret = f.instructionAt(lastPC);
    if (ret && ret->op == Op::RETURN && ret->B == 1) {
      const Instruction* closer = nullptr;
      if (f.pcOrder.size() >= 2) {
        const Instruction* c = f.instructionAt(f.pcOrder[f.pcOrder.size() - 2]);
        if (c && c->op == Op::CLOSEUPVALS && c->NextPC() == lastPC) closer = c;
      }
      if (closing == 0) {
        const bool use = fn.mode == NamingMode::Dispatch || f.preds[lastPC].empty() ||
                         (closer && f.preds[lastPC].size() == 1 && f.preds[closer->PC].empty());
        if (use) closing = lineOf(proto, lastPC);
      }
      if (closer && (closing > 0 || fn.main))
        closing = std::max(closing, lineOf(proto, closer->PC));
    }
  }
  return closing;
}

// The names the body declares as locals: the helpers, and in normal mode every register local
// that is not boxed.
Result<std::set<std::string>> declarationSet(Function& fn, bool normal) {
  std::set<std::string> declare;
  for (const std::string& purpose : fn.helpers) declare.insert(fn.prefix + "_" + purpose);
  if (normal) {
    for (int r = fn.proto.Parameters; r < fn.proto.StackSize; ++r) {
      if (fn.isBoxed(r)) continue;
      KR_ASSIGN_OR_RETURN(std::string n, fn.name(r));
      declare.insert(std::move(n));
    }
  }
  return declare;
}

// The boxes of captured registers that are written (a register table in table mode).
Status appendBoxes(Function& fn, bool normal, Lines& out) {
  const Proto& proto = fn.proto;
  std::vector<int> boxedList;
  if (fn.boxed)
    for (const auto& entry : *fn.boxed) boxedList.push_back(entry.first);  // ascending keys
  if (fn.mode == NamingMode::Table) {
    out.push_back("local " + fn.prefix + "_registers = {}");
    for (int j = 0; j < proto.Parameters; ++j) {
      const std::string p = fn.parameter(j);
      const std::string slot = fn.prefix + "_registers[" + std::to_string(j) + "]";
      if (fn.isBoxed(j))
        out.push_back(slot + " = {" + p + "}");
      else
        out.push_back(slot + " = " + p);
    }
    for (int r : boxedList)
      if (r >= proto.Parameters)
        out.push_back(fn.prefix + "_registers[" + std::to_string(r) + "] = {}");
  } else if (normal) {
    for (int r : boxedList) {
      KR_ASSIGN_OR_RETURN(std::string n, fn.name(r));
      if (r < proto.Parameters)
        out.push_back(n + " = {" + n + "}");
      else
        out.push_back("local " + n + " = {}");
    }
  }
  return Status::Ok();
}

// Setup, hoisted functions, boxes, then the body with its locals declared.
Result<Lines> assembleBody(Function& fn, bool normal, Lines bodyLines, Lines setupLines,
                           const std::set<std::string>& declare) {
  Lines out = std::move(setupLines);
  for (const std::string& name : fn.hoistedOrder) {
    auto it = fn.hoisted.find(name);
    if (it == fn.hoisted.end()) continue;
    out.insert(out.end(), it->second.begin(), it->second.end());
  }
  KR_TRY(appendBoxes(fn, normal, out));
  Lines declared = DeclareLocals(std::move(bodyLines), declare);
  out.reserve(out.size() + declared.size());
  for (std::string& l : declared) out.push_back(std::move(l));
  return out;
}

// Register locals renamed after the debug hints of the closures they hold; parameters and
// forbidden names are kept.
Lines renameAfterDebugHints(const Function& fn, Lines out) {
  std::set<std::string> reserved = fn.forbiddenNames();
  for (int j = 0; j < fn.proto.Parameters; ++j) {
    std::string p = fn.parameter(j);
    if (!p.empty() && p != "_") reserved.insert(std::move(p));
  }
  bool anyDebugName = false;
  if (fn.emitter)
    for (const Proto& p : fn.emitter->bytecode.Protos)
      if (!p.DebugName.empty()) {
        anyDebugName = true;
        break;
      }
  return renameDebugHints(std::move(out), fn.prefix, reserved, fn.closureHints, anyDebugName);
}

// "function(<parameters>)" with parameter types and, outside exact mode, the return annotation.
// In normal mode a parameter the body never touches and that has no debug name is written "_".
std::string functionHeader(const Function& fn, bool exact, bool normal) {
  const Proto& proto = fn.proto;
  const facts& f = fn.F();
  regMask touched;
  if (normal)
    for (int pc : f.pcOrder) touched |= f.touches[pc];
  std::vector<std::string> types;
  if (proto.ParamTypes) types = *proto.ParamTypes;
  if (!exact && f.paramTypes && !f.paramTypes->empty()) types = *f.paramTypes;
  std::string header = "function(";
  for (int j = 0; j < proto.Parameters; ++j) {
    if (j > 0) header += ", ";
    const bool idle = normal && !touched.has(j) && !fn.isBoxed(j);
    auto dbg = fn.paramHasDebug.find(j);
    const bool hasDebug = dbg != fn.paramHasDebug.end() && dbg->second;
    header += (idle && !hasDebug) ? std::string("_") : fn.parameter(j);
    if (static_cast<size_t>(j) < types.size() && !types[static_cast<size_t>(j)].empty()) {
      header += ": ";
      header += types[static_cast<size_t>(j)];
    }
  }
  if (proto.Variadic) header += proto.Parameters > 0 ? ", ..." : "...";
  header += ")";

  if (!exact && (!types.empty() || (proto.Flags & kProtoNativeFunction) != 0)) {
    std::string text = returnTypeOf(fn).Annotation();
    if (!text.empty()) header += ": " + text;
  }
  return header;
}

}  // namespace

Result<Lines> finish(Function& fn, Lines bodyLines, Lines setupLines) {
  const bool exact = exactMode(fn);
  const bool normal = isNormalMode(fn);

  const int closing = trimTailAndFindClosingLine(fn, exact, bodyLines);
  KR_ASSIGN_OR_RETURN(std::set<std::string> declare, declarationSet(fn, normal));
  KR_ASSIGN_OR_RETURN(
      Lines out, assembleBody(fn, normal, std::move(bodyLines), std::move(setupLines), declare));
  // Bare locals first nil-loaded on one line are grouped.
  if (!exact && !fn.firstLoadNilLine.empty())
    out = groupLoadNilSameLineBareLocals(out, fn.firstLoadNilLine);
  if (!fn.closureHints.empty() && normal) out = renameAfterDebugHints(fn, std::move(out));

  // The main prototype is the script body; every other one a function expression.
  if (fn.main) {
    if (exact && closing > 0) out.push_back(makeExactLineTag(closing));
    return out;
  }
  Lines result;
  result.reserve(out.size() + 3);
  result.push_back(functionHeader(fn, exact, normal));
  indentLinesInto(result, std::move(out));
  if (exact && closing > 0) result.push_back(makeExactLineTag(closing));
  result.emplace_back("end");
  return result;
}

}  // namespace decompiler
