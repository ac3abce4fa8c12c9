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

// The Luau annotation text of a type ("" for unset and any).
std::string annotationText(const InferredType& t) {
  std::string text;
  switch (t.Kind) {
    case TypeKind::Nil:
      return "nil";
    case TypeKind::Boolean:
      text = "boolean";
      break;
    case TypeKind::Number:
      text = "number";
      break;
    case TypeKind::String:
      text = "string";
      break;
    case TypeKind::Table:
      text = "{[any]: any}";
      break;
    case TypeKind::Function:
      text = "(...any) -> ...any";
      break;
    case TypeKind::Thread:
      text = "thread";
      break;
    case TypeKind::Vector:
      text = "vector";
      break;
    case TypeKind::Named:
      text = t.Name;
      break;
    default:
      return "";
  }
  if (text.empty() || !t.Optional) return text;
  if (t.Kind == TypeKind::Function) return "(" + text + ")?";
  return text + "?";
}

bool isSentinelLine(std::string_view line) {
  size_t b = 0, e = line.size();
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (b < e && space(line[b])) ++b;
  while (e > b && space(line[e - 1])) --e;
  return line.substr(b, e - b) == kLineGapSentinel;
}

bool hasFullLineInfo(const Proto& proto) {
  return !proto.LineInfo.empty() && proto.LineInfo.size() == proto.Code.size();
}

int lineOf(const Proto& proto, int pc) {
  if (pc < 0 || static_cast<size_t>(pc) >= proto.LineInfo.size()) return 0;
  return proto.LineInfo[static_cast<size_t>(pc)];
}

}  // namespace

Result<Lines> finish(Function& fn, Lines bodyLines, Lines setupLines) {
  const Proto& proto = fn.proto;
  facts& f = fn.F();
  const bool exact = exactMode(fn);
  const bool normal = isNormalMode(fn);

  // 1. Trailing line-gap sentinels.
  while (!bodyLines.empty() && isSentinelLine(bodyLines.back())) bodyLines.pop_back();

  // 2. A final bare return goes; in exact mode a tag just before it gives the closing line.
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

  // 3. The closing line from the final instruction.
  if (exact && hasFullLineInfo(proto) && !f.pcOrder.empty()) {
    const int lastPC = f.pcOrder.back();
    const Instruction* ret = f.instructionAt(lastPC);
    if (ret && ret->op == Op::RETURN && ret->B == 1) {
      const Instruction* closer = nullptr;
      if (f.pcOrder.size() >= 2) {
        const Instruction* c = f.instructionAt(f.pcOrder[f.pcOrder.size() - 2]);
        if (c && c->op == Op::CLOSEUPVALS && c->NextPC == lastPC) closer = c;
      }
      if (closing == 0) {
        const bool use = fn.mode == "dispatch" || f.preds[lastPC].empty() ||
                         (closer && f.preds[lastPC].size() == 1 && f.preds[closer->PC].empty());
        if (use) closing = lineOf(proto, lastPC);
      }
      if (closer && (closing > 0 || fn.main))
        closing = std::max(closing, lineOf(proto, closer->PC));
    }
  }

  // 4. The declaration set.
  std::set<std::string> declare;
  for (const std::string& purpose : fn.helpers) declare.insert(fn.prefix + "_" + purpose);
  if (normal) {
    for (int r = proto.Parameters; r < proto.StackSize; ++r) {
      if (fn.isBoxed(r)) continue;
      KR_ASSIGN_OR_RETURN(std::string n, fn.name(r));
      declare.insert(std::move(n));
    }
  }

  // 5. Assembly: setup, hoisted functions, boxes, the body with its locals declared.
  Lines out = std::move(setupLines);
  for (const std::string& name : fn.hoistedOrder) {
    auto it = fn.hoisted.find(name);
    if (it == fn.hoisted.end()) continue;
    out.insert(out.end(), it->second.begin(), it->second.end());
  }
  std::vector<int> boxedList;
  if (fn.boxed)
    for (const auto& entry : *fn.boxed) boxedList.push_back(entry.first);  // ascending keys
  if (fn.mode == "table") {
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
  {
    Lines declared = DeclareLocals(bodyLines, declare);
    out.reserve(out.size() + declared.size());
    for (std::string& l : declared) out.push_back(std::move(l));
  }

  // 6. Bare locals first nil-loaded on one line are grouped.
  if (!exact && !fn.firstLoadNilLine.empty())
    out = groupLoadNilSameLineBareLocals(out, fn.firstLoadNilLine);

  // 7. Register locals renamed after the debug hints.
  if (!fn.closureHints.empty() && normal) {
    std::set<std::string> reserved(fn.forbidden.begin(), fn.forbidden.end());
    for (int j = 0; j < proto.Parameters; ++j) {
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
    out = renameDebugHints(std::move(out), fn.prefix, reserved, fn.closureHints, anyDebugName);
  }

  // 8. The main prototype is the script body.
  if (fn.main) {
    if (exact && closing > 0) out.push_back(makeExactLineTag(closing));
    return out;
  }

  // 9. The header with its parameters.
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

  // 10. The return annotation.
  if (!exact && (!types.empty() || (proto.Flags & 4) != 0)) {
    if (!f.returnTypeInferred) {
      f.summary.ReturnType = inferProtoReturnType(f, f.summary, proto,
                                                  fn.emitter ? fn.emitter->typeDetector : nullptr);
      f.returnTypeInferred = true;
    }
    std::string text = annotationText(f.summary.ReturnType);
    if (!text.empty()) header += ": " + text;
  }

  // 11. The function expression.
  Lines result;
  result.reserve(out.size() + 3);
  result.push_back(std::move(header));
  indentLinesInto(result, out);
  if (exact && closing > 0) result.push_back(makeExactLineTag(closing));
  result.emplace_back("end");
  return result;
}

}  // namespace decompiler
