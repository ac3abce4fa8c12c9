// The refinement loop over the whole script, and the indexed line list its passes share.
#include "naming/refine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/literals.h"
#include "naming/refine_internal.h"
#include "naming/refine_results.h"

namespace decompiler {

namespace {

// At most this many rounds of the four passes; each round gives the names found in the round
// before a chance to feed the rules of the next (a renamed parameter, a loop value).
constexpr int kMaxRounds = 4;

// The union of the register line lists, ascending, or nothing when no line of them holds a
// register name as a word any more: lines whose registers were all renamed away stay listed.
std::vector<int> allRegisterLines(const Lines& lines, const RegLineIndex& regs) {
  auto holdsWord = [&](int l, std::string_view reg) {
    const std::string& line = lines[static_cast<size_t>(l)];
    for (size_t p = line.find(reg); p != std::string::npos; p = line.find(reg, p + 1)) {
      const size_t e = p + reg.size();
      if ((p == 0 || !isIdentChar(static_cast<unsigned char>(line[p - 1]))) &&
          (e == line.size() || !isIdentChar(static_cast<unsigned char>(line[e]))))
        return true;
    }
    return false;
  };
  bool any = false;
  for (const auto& [reg, list] : regs) {
    for (int l : list)
      if (holdsWord(l, reg)) {
        any = true;
        break;
      }
    if (any) break;
  }
  std::vector<int> out;
  if (!any) return out;
  for (const auto& [reg, list] : regs) out.insert(out.end(), list.begin(), list.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

RefineText::RefineText(Lines& lines, std::string_view prefix)
    : lines_(lines),
      prefix_(prefix),
      indexed_(lines, prefix),
      regAll_(allRegisterLines(lines, indexed_.registerMentions())),
      stamps_(lines.size(), 0) {}

RefineText::RefineText(Lines& lines, IndexedLines&& indexed)
    : lines_(lines),
      prefix_(indexed.prefix()),
      indexed_(std::move(indexed)),
      stamps_(lines.size(), 0) {
  indexed_.attach(lines);
  regAll_ = allRegisterLines(lines, indexed_.registerMentions());
}

ScopedNameIndex& RefineText::names() const {
  if (!names_) names_.emplace(lines_, prefix_, &indexed_.layout());
  return *names_;
}

const std::vector<int>& RefineText::regLines(std::string_view reg) const {
  static const std::vector<int> kNone;
  const RegLineIndex& regs = indexed_.registerMentions();
  auto it = regs.find(reg);
  return it == regs.end() ? kNone : it->second;
}

void RefineText::set(int j, std::string text) {
  if (j < 0 || j >= size()) return;
  touch(j);
  indexed_.set(j, std::move(text));
  if (names_) names_->update(lines_, j);
}

std::string RefineText::allocName(std::string_view name, int start, int end, int depth) const {
  return allocScopedName(name, lines_, start, end, depth, prefix_, &names());
}

void RefineText::touch(int j) {
  edits_.push_back(j);
  stamps_[static_cast<size_t>(j)] = edits_.size();
}

bool RefineText::unchangedSince(int from, int to, uint64_t at) const {
  from = std::max(from, 0);
  to = std::min(to, size());
  // Whichever is shorter: the lines of the range, or the edits made since.
  if (static_cast<uint64_t>(std::max(to - from, 0)) <= edits_.size() - at) {
    for (int l = from; l < to; ++l)
      if (stamps_[static_cast<size_t>(l)] > at) return false;
    return true;
  }
  for (size_t k = at; k < edits_.size(); ++k)
    if (edits_[k] >= from && edits_[k] < to) return false;
  return true;
}

BoundBodyEnd RefineText::bodyEnd(int header, std::string_view name) const {
  std::vector<BodyEnd>& atHeader = bodyEnds_[header];
  auto kept = std::find_if(atHeader.begin(), atHeader.end(),
                           [&](const BodyEnd& e) { return e.name == name; });
  if (kept != atHeader.end() && unchangedSince(header, kept->last + 1, kept->at)) return kept->end;
  const BoundBodyEnd end = boundFunctionBodyEnd(lines_, header, name);
  // The search stops at the line of the "end" it finds, or after the header line when the header
  // binds nothing past it; else it may have read any line up to the last.
  const int last = end.kind == BoundBodyEnd::Found  ? end.line
                   : end.kind == BoundBodyEnd::None ? header
                                                    : size() - 1;
  BodyEnd entry{std::string(name), end, last, editCount()};
  if (kept != atHeader.end()) {
    *kept = std::move(entry);
  } else {
    atHeader.push_back(std::move(entry));
  }
  return end;
}

namespace {

uint64_t evidenceKey(int header, size_t piece) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(header)) << 32) | (piece & 0xffffffffu);
}

}  // namespace

const nameCandidate* RefineText::keptEvidence(const ParamEvidence& key) const {
  auto it = evidence_.find(evidenceKey(key.header, key.piece));
  if (it == evidence_.end()) return nullptr;
  const ParamEvidence& e = it->second;
  const bool same = e.name == key.name && e.annotation == key.annotation &&
                    e.context.name == key.context.name && e.context.score == key.context.score &&
                    e.context.label == key.context.label && e.end == key.end &&
                    e.signatures == signatures_ && unchangedSince(e.header + 1, e.end, e.at);
  return same ? &e.best : nullptr;
}

void RefineText::keepEvidence(ParamEvidence entry) {
  entry.signatures = signatures_;
  entry.at = editCount();
  const uint64_t key = evidenceKey(entry.header, entry.piece);
  evidence_.insert_or_assign(key, std::move(entry));
}

const std::vector<int>* RefineText::outsideBoundBodies(const std::vector<int>& list, int from,
                                                       int to, std::string_view name) {
  // A function whose parameter binds the name hides its body from the replacement, which reads
  // the lines of that body only for the ranges they hide in turn. Such a line is left out when
  // every range it could add ends by the line of the body's "end": its indentation is deeper than
  // that line's (the indentation blocks it could start end there at the latest), and that line
  // does not begin with "until" (which would take it into a block). Nested closures that bind the
  // name again are then not searched for their ends once for each enclosing function.
  kept_.clear();
  bool dropped = false;
  int hiddenUntil = -1, endIndent = 0;
  for (auto it = std::lower_bound(list.begin(), list.end(), from); it != list.end() && *it < to;
       ++it) {
    const int l = *it;
    const std::string& line = lines_[static_cast<size_t>(l)];
    if (l < hiddenUntil && indentOf(line) > endIndent) {
      dropped = true;
      continue;
    }
    kept_.push_back(l);
    if (l < hiddenUntil || line.find(name) == std::string::npos || !hasParameter(line, name))
      continue;
    const std::string_view t = trimSpace(line);
    if (t.empty() || localFuncDeclaresName(t, name) || localDeclaresName(t, name)) continue;
    const BoundBodyEnd e = bodyEnd(l, name);
    if (e.kind != BoundBodyEnd::Found || e.line <= l + 1) continue;
    const std::string& endLine = lines_[static_cast<size_t>(e.line)];
    if (startsWith(trimSpace(endLine), "until")) continue;
    hiddenUntil = e.line;
    endIndent = indentOf(endLine);
  }
  return dropped ? &kept_ : &list;
}

bool RefineText::unclearRebind(int from, int to, std::string_view reg) const {
  const std::vector<int>& list = regLines(reg);
  for (auto it = std::lower_bound(list.begin(), list.end(), from); it != list.end() && *it < to;
       ++it) {
    if (!hasParameter(lines_[static_cast<size_t>(*it)], reg)) continue;
    if (bodyEnd(*it, reg).kind == BoundBodyEnd::Unclear) return true;
  }
  return false;
}

void RefineText::replace(int from, int to, int depth, std::string_view old,
                         std::string_view replacement) {
  const std::vector<int>* list = isGeneratedReg(old, prefix_) ? &regLines(old) : nullptr;
  // The lines the replacement may rewrite are saved first, to count an edit of each one it changes.
  saved_.clear();
  savedAt_.clear();
  const int lo = std::clamp(from, 0, size()), hi = std::clamp(to, lo, size());
  auto save = [&](int l) {
    const std::string& line = lines_[static_cast<size_t>(l)];
    if (line.find(old) == std::string::npos) return;
    savedAt_.push_back({l, saved_.size()});
    saved_ += line;
  };
  if (list != nullptr) {
    for (auto it = std::lower_bound(list->begin(), list->end(), lo); it != list->end() && *it < hi;
         ++it)
      save(*it);
  } else {
    for (int l = lo; l < hi; ++l) save(l);
  }
  replaceInScope(lines_, from, to, depth, old, replacement, names_ ? &*names_ : nullptr,
                 list != nullptr ? outsideBoundBodies(*list, lo, hi, old) : nullptr);
  for (size_t k = 0; k < savedAt_.size(); ++k) {
    const auto [l, at] = savedAt_[k];
    const size_t len = (k + 1 < savedAt_.size() ? savedAt_[k + 1].second : saved_.size()) - at;
    if (std::string_view(saved_).substr(at, len) != lines_[static_cast<size_t>(l)]) touch(l);
  }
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
      FuncSignatures next = buildFuncSignatures(out);
      if (signaturesAt < 0 || next != signatures) {
        signatures = std::move(next);
        text.newSignatures();
      }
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
