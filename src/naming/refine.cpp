// The refinement loop over the whole script, and the indexed line list its passes share.
#include "naming/refine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "naming/refine_internal.h"
#include "naming/refine_results.h"

namespace decompiler {

namespace {

// At most this many rounds of the four passes; each round gives the names found in the round
// before a chance to feed the rules of the next (a renamed parameter, a loop value).
constexpr int kMaxRounds = 4;

}  // namespace

RefineText::RefineText(Lines& lines, std::string_view prefix)
    : lines_(lines),
      prefix_(prefix),
      regs_(buildRegLineIndex(lines, prefix)),
      indexed_(lines, prefix) {}

RefineText::RefineText(Lines& lines, IndexedLines&& indexed)
    : lines_(lines),
      prefix_(indexed.prefix()),
      regs_(buildRegLineIndex(lines, prefix_)),
      indexed_(std::move(indexed)) {
  indexed_.attach(lines);
}

ScopedNameIndex& RefineText::names() const {
  if (!names_) names_.emplace(lines_, prefix_);
  return *names_;
}

const std::vector<int>& RefineText::regLines(std::string_view reg) const {
  static const std::vector<int> kNone;
  auto it = regs_.find(reg);
  return it == regs_.end() ? kNone : it->second;
}

void RefineText::set(int j, std::string text) {
  if (j < 0 || j >= size()) return;
  indexed_.set(j, std::move(text));
  if (names_) names_->update(lines_, j);
}

std::string RefineText::allocName(std::string_view name, int start, int end, int depth) const {
  return allocScopedName(name, lines_, start, end, depth, prefix_, &names());
}

bool RefineText::unclearRebind(int from, int to, std::string_view reg) const {
  const std::vector<int>& list = regLines(reg);
  for (auto it = std::lower_bound(list.begin(), list.end(), from); it != list.end() && *it < to;
       ++it) {
    if (!hasParameter(lines_[static_cast<size_t>(*it)], reg)) continue;
    if (boundFunctionBodyEnd(lines_, *it, reg).kind == BoundBodyEnd::Unclear) return true;
  }
  return false;
}

void RefineText::replace(int from, int to, int depth, std::string_view old,
                         std::string_view replacement) {
  const std::vector<int>* list = isGeneratedReg(old, prefix_) ? &regLines(old) : nullptr;
  replaceInScope(lines_, from, to, depth, old, replacement, names_ ? &*names_ : nullptr, list);
}

void RefineText::replaceScope(int from, int to, int depth, std::string_view old,
                              std::string_view replacement) {
  replace(from, to, depth, old, replacement);
  if (to < from || to >= size() || layout().blank(to) || indent(to) != depth) return;
  // A copy: the line is rewritten below and read again after that.
  const std::string line0(trimSpace(lines_[static_cast<size_t>(to)]));
  std::string_view t = line0;
  if (startsWith(t, old) && startsWith(t.substr(old.size()), " = ")) {
    // A reassignment that ends the scope was found free to become a variable of its own; with the
    // declaration above renamed it must declare one now, or it would assign a global.
    set(to, std::string(static_cast<size_t>(depth), ' ') + "local " + std::string(t));
    return;
  }
  if (!localDeclaresName(t, old)) return;
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return;
  std::string line(static_cast<size_t>(depth), ' ');
  line += t.substr(0, eq + 1);
  line += replaceIdentInLine(t.substr(eq + 1), old, replacement);
  set(to, std::move(line));
  // A value that goes on over more lines (a table, a function) is renamed there too, except where
  // its own locals or parameters hide the name.
  if (hasParameter(t, old)) return;
  replace(to + 1, statementEnd(lines_, to, depth), depth, old, replacement);
}

bool usedInLines(const RefineText& text, const std::vector<int>& list, int from, int to,
                 std::string_view name) {
  for (auto it = std::lower_bound(list.begin(), list.end(), from); it != list.end() && *it < to;
       ++it)
    if (identInText(text[*it], name)) return true;
  return false;
}

namespace {

// The rounds of the passes over the text, edited in place.
void refineRounds(RefineText& text) {
  if (!text.anyRegister()) return;
  const Lines& out = text.lines();
  // Every pass reads nothing but the text and the signatures it is given, and reports whether it
  // changed the text. The text gets a new version at each change; a pass that found nothing to do
  // in some text with some signatures finds nothing again while both stay the same, and is not
  // run.
  enum Pass { Promote, Params, Locals, Results, Loops, Fallback, kPasses };
  int version = 0;
  FuncSignatures signatures;
  int signaturesAt = -1;  // the version the signatures were built from
  // The signatures of the text as it is now (rebuilt only after a change).
  auto currentSignatures = [&]() -> const FuncSignatures& {
    if (signaturesAt != version) {
      signatures = buildFuncSignatures(out);
      signaturesAt = version;
    }
    return signatures;
  };
  std::array<std::pair<int, int>, kPasses> idleAt;  // (text, signatures) versions
  idleAt.fill({-1, -1});
  auto run = [&](Pass pass, bool withSignatures, auto&& body) {
    const std::pair<int, int> at{version, withSignatures ? signaturesAt : 0};
    if (idleAt[pass] == at) return false;
    if (body()) {
      ++version;
      return true;
    }
    idleAt[pass] = at;
    return false;
  };
  // The parameters left over are named from their roles once the evidence is used up (or the
  // rounds are); one more round then lets the names given feed the rules of the rest.
  bool fellBack = false;
  for (int round = 0; round < kMaxRounds + (fellBack ? 1 : 0); ++round) {
    // A round's passes share the signatures of the text it starts with.
    const FuncSignatures& roundSignatures = currentSignatures();
    const bool a = run(Promote, false, [&] { return promoteDeadSemanticAssigns(text); });
    const bool b = run(Params, true, [&] {
      return renameParamsByUsage(text, roundSignatures, ParamPass::Evidence);
    });
    const bool c = run(Locals, true, [&] { return renameLocalsByUsage(text, roundSignatures); });
    const bool e = run(Results, false, [&] { return renameCallResults(text); });
    const bool d = run(Loops, false, [&] { return renameLoopVarsByUsage(text); });
    const bool last = round + 1 >= kMaxRounds + (fellBack ? 1 : 0);
    if ((a || b || c || d || e) && !last) continue;
    if (fellBack) break;
    fellBack = true;
    const FuncSignatures& fallbackSignatures = currentSignatures();
    if (!run(Fallback, true,
             [&] { return renameParamsByUsage(text, fallbackSignatures, ParamPass::Fallback); }))
      break;
  }
}

}  // namespace

Lines refineSemanticNames(Lines lines, std::string_view prefix) {
  if (lines.empty()) return lines;
  Lines out = std::move(lines);
  RefineText text(out, prefix);
  refineRounds(text);
  return out;
}

Lines refineSemanticNames(Lines lines, IndexedLines&& indexed) {
  if (lines.empty()) return lines;
  Lines out = std::move(lines);
  RefineText text(out, std::move(indexed));
  refineRounds(text);
  return out;
}

}  // namespace decompiler
