// Register-local renaming: gives locals that still carry a generated register name a readable
// one, per function from the closure debug hints, or over the whole script from their assigned
// expressions and the script name. A register the emitter reused for unrelated values is split
// into separate variables where that is safe.
//
// The walk visits each line once from the top. At a line that declares (or first assigns) a
// register local it finds the variable's scope, may cut the scope at a reassignment that starts a
// different variable, chooses a name and rewrites the declaration and the uses in scope.
#include <re2/re2.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/lazyregex.h"
#include "core/literals.h"
#include "lines/lines.h"
#include "naming/internal.h"
#include "naming/naming.h"

namespace decompiler {

namespace {

struct Hint {
  std::string name;
  bool native = false;
};

class HintQueue {
 public:
  void push(Hint h) { q_.push_back(std::move(h)); }
  Hint take() {
    if (q_.empty()) return {};
    Hint h = std::move(q_.front());
    q_.pop_front();
    return h;
  }
  Hint front() const { return q_.empty() ? Hint{} : q_.front(); }
  Hint at(int k) const {
    return k >= 0 && static_cast<size_t>(k) < q_.size() ? q_[static_cast<size_t>(k)] : Hint{};
  }

 private:
  std::deque<Hint> q_;
};

struct PcallRecord {
  std::string okVar;
  std::string resVar;
  std::string flag;
  int depth = 0;
};

enum class DeclForm { Assign, LocalFunction, Local };

// The declaration being handled at one line of the walk.
struct Decl {
  int line = 0;
  DeclForm form = DeclForm::Local;
  std::string name;
  int indent = 0;
  std::string rhs;
  Hint hint;
  bool hasRhs = false;
  bool funcValue = false;
  bool native = false;
  bool abort = false;
  int scopeEnd = 0;
  int blockEndAtDecl = 0;
  int scanStart = 0;
  std::vector<shadowRange> shadows;
  std::vector<std::string> rhsList;
  int funcCount = 0;
  int firstFuncLine = -1;
  int splitLine = -1;
  bool splitAsLocalFunction = false;
  bool moduleDecl = false;
};

std::string spaces(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

bool usableName(std::string_view name) { return isIdentString(name) && !isLuauKeyword(name); }

// The position of the "(" of the first "function(" in the text, or npos.
size_t funcParenPos(std::string_view text) {
  size_t p = text.find("function(");
  return p == std::string_view::npos ? p : p + 8;
}

// The first use of the word "function" in the text, or npos.
size_t functionWord(std::string_view text) {
  for (size_t p = text.find("function"); p != std::string_view::npos;
       p = text.find("function", p + 1)) {
    bool before = p > 0 && isIdentChar(static_cast<unsigned char>(text[p - 1]));
    bool after = p + 8 < text.size() && isIdentChar(static_cast<unsigned char>(text[p + 8]));
    if (!before && !after) return p;
  }
  return std::string_view::npos;
}

class Renamer {
 public:
  Renamer(IndexedLines& indexed, std::string_view scriptName, const std::set<std::string>& reserved,
          bool perFunction, const std::vector<closureDebugHint>& hints, bool anyDebugName)
      : L_(indexed),
        prefix_(indexed.prefix()),
        reserved_(reserved),
        perFunction_(perFunction),
        anyDebugName_(anyDebugName) {
    const Lines& lines = indexed.lines();
    const std::string_view prefix = prefix_;
    if (!perFunction) {
      scriptIdent_ = sanitizeScriptName(scriptName);
      if (!scriptIdent_.empty())
        std::tie(moduleLine_, moduleReg_) = findModuleReturn(lines, prefix);
    }
    for (const closureDebugHint& h : hints) {
      if (h.reg.empty()) continue;
      if (h.isFunc) {
        funcHints_[h.reg].push({usableName(h.name) ? h.name : std::string(), h.native});
      } else if (usableName(h.name)) {
        valueHints_[h.reg].push({h.name, false});
      }
    }
  }

  // Visits every line. Per function, the bodies of nested functions hold no declaration of this
  // function (they were named when they were finished) and are passed over, so that a nested
  // local never takes a hint meant for a register of this function.
  void run() {
    int nestedEnd = -1;
    for (int i = 0; i < L_.size(); ++i) {
      if (perFunction_ && i < nestedEnd) continue;
      visit(i);
      if (perFunction_ && L_[i].find("function") != std::string::npos &&
          findFuncParamParens(L_[i]).first >= 0)
        nestedEnd = L_.layout().blockEnd(i, L_.layout().indent(i) + 4);
    }
  }

  // Whether the lines used the name before any renaming (or it is a keyword or reserved).
  bool takes(const std::string& name) {
    if (isLuauKeyword(name) || reserved_.count(name) != 0) return true;
    if (snapped_) return usedBefore(name);
    std::unordered_set<std::string> found;
    collectReservedInto(L_.lines(), prefix_, name, found);
    return found.count(name) != 0;
  }
  const std::map<int, int>& nativeMarks() const { return nativeMarks_; }

 private:
  // The names in use are those of the lines at the first allocation: every edit before it only
  // turns a "local function" header into "local r = function", which names the same words. The
  // text is kept then, and read for the few names asked about (a function that names many reads
  // all of its names once): a function's text holds its nested functions, which would otherwise
  // be read again for each enclosing function.
  void snapshot() {
    if (snapped_) return;
    snapped_ = true;
    for (const std::string& line : L_.lines()) {
      snapshot_ += line;
      snapshotEnds_.push_back(snapshot_.size());
    }
  }
  bool usedBefore(const std::string& name) {
    if (allRead_) return taken_.count(name) != 0;
    if (auto it = asked_.find(name); it != asked_.end()) return it->second;
    constexpr size_t kNamesAskedBeforeReadingAll = 4;
    const bool readAll = asked_.size() >= kNamesAskedBeforeReadingAll;
    bool found = false;
    std::vector<std::string_view> names;
    for (size_t k = 0, begin = 0; k < snapshotEnds_.size() && !found; begin = snapshotEnds_[k++]) {
      const std::string_view line =
          std::string_view(snapshot_).substr(begin, snapshotEnds_[k] - begin);
      if (!readAll && line.find(name) == std::string_view::npos) continue;
      names.clear();
      collectReservedOfLine(line, prefix_, names);
      if (readAll) {
        for (std::string_view n : names) taken_.emplace(n);
      } else {
        found = std::find(names.begin(), names.end(), name) != names.end();
      }
    }
    if (readAll) {
      allRead_ = true;
      return taken_.count(name) != 0;
    }
    asked_.emplace(name, found);
    return found;
  }
  HintQueue& funcQ(const std::string& reg) { return funcHints_[reg]; }
  HintQueue& valueQ(const std::string& reg) { return valueHints_[reg]; }
  bool uses(int j, std::string_view name) const { return identInText(L_[j], name); }

  void notePcall(int i, std::string_view trimmed, int indent);
  bool recognise(int i, std::string_view trimmed, int indent, Decl& d);
  void scan(Decl& d);
  // Applies the split rule to the same-depth assignment `name = r` at line j. Returns true when
  // the scan is finished with this line (split, or the same hint continues the variable).
  bool splitRule(Decl& d, int j, const std::string& r, bool& stop);
  bool closureReadsName(int j, std::string_view rhs, std::string_view name, int depth) const;
  bool pureFunctionStatement(int j, std::string_view rhs, int depth) const;
  std::string chooseName(Decl& d, bool& keepFirstFunc, bool& nativeLater);
  std::string allocate(const std::string& cand, int i, const Decl& d);
  void rewrite(Decl& d, const std::string& newName, bool keepFirstFunc, bool nativeLater);
  void markNative(int k, int indent);
  void visit(int i);

  IndexedLines& L_;
  std::string prefix_;
  const std::set<std::string>& reserved_;
  bool perFunction_;
  bool anyDebugName_;
  // The text at the first allocation (see snapshot()), line ends in snapshotEnds_; the names
  // asked about, and all of its names once read whole.
  bool snapped_ = false;
  std::string snapshot_;
  std::vector<size_t> snapshotEnds_;
  std::unordered_map<std::string, bool> asked_;
  bool allRead_ = false;
  std::unordered_set<std::string> taken_;
  std::string scriptIdent_;
  int moduleLine_ = -1;
  std::string moduleReg_;
  std::unordered_map<std::string, HintQueue> funcHints_;
  std::unordered_map<std::string, HintQueue> valueHints_;
  std::optional<PcallRecord> pcall_;
  std::map<int, int> nativeMarks_;
  std::unordered_map<std::string, int> active_;  // given name -> furthest block end
  std::vector<std::string> toks_;
};

void Renamer::notePcall(int i, std::string_view trimmed, int indent) {
  static const LazyRegex kFeature(
      R"re(UserSettings\(\):IsUserFeatureEnabled\("([A-Za-z_][A-Za-z0-9_]*)"\))re");
  if (trimmed.find("= pcall(function()") == std::string_view::npos || i + 2 >= L_.size()) return;
  std::string flag;
  if (!RE2::PartialMatch(L_[i + 1], kFeature, &flag)) return;
  std::string_view left = trimmed.substr(0, trimmed.find('='));
  if (startsWith(left, "local ")) left.remove_prefix(6);
  std::vector<std::string> parts;
  std::string_view rest = trimSpace(left);
  for (size_t start = 0;;) {
    size_t comma = rest.find(',', start);
    parts.emplace_back(trimSpace(rest.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() == 2) pcall_ = PcallRecord{parts[0], parts[1], flag, indent};
}

bool Renamer::recognise(int i, std::string_view trimmed, int indent, Decl& d) {
  // The line without its "@native " attribute, read in place.
  const std::string_view text = withoutNativeAttr(trimmed);
  const bool lineNative = text.size() != trimmed.size();
  d.line = i;
  d.indent = indent;
  if (!startsWith(text, "local ")) {
    // A plain assignment to a register.
    size_t eq = text.find(" = ");
    if (eq == std::string::npos || eq == 0) return false;
    d.name = std::string(text.substr(0, eq));
    if (!isGeneratedReg(d.name, prefix_)) return false;
    d.rhs = std::string(trimSpace(std::string_view(text).substr(eq + 3)));
    if (d.rhs.empty()) return false;
    d.form = DeclForm::Assign;
    if (startsWith(d.rhs, "function(")) {
      d.hint = funcQ(d.name).take();
      if (d.hint.name.empty()) return false;
      if (!canPromoteIndexed(L_, i, indent, d.name, d.rhs, false)) return false;
      d.funcValue = true;
      d.native = d.hint.native || lineNative;
    } else if (d.rhs == "nil") {
      if (!canPromoteIndexed(L_, i, indent, d.name, d.rhs, false)) return false;
    } else {
      HintQueue& q = valueQ(d.name);
      Hint look = q.front();
      bool flagIdiom = !perFunction_ && pcall_ && pcall_->depth == indent &&
                       matchesFlagAnd(d.rhs, pcall_->okVar, pcall_->resVar);
      if (look.name.empty() && !flagIdiom) {
        if (perFunction_ || inferNameFromRHS(d.rhs).empty()) return false;
      }
      if (!canPromoteIndexed(L_, i, indent, d.name, d.rhs, false)) {
        if (!look.name.empty()) q.take();
        return false;
      }
      if (!look.name.empty()) q.take();
      d.hint = look;
    }
    d.hasRhs = true;
    return true;
  }
  if (startsWith(text, "local function ")) {
    std::string_view rest = std::string_view(text).substr(15);
    size_t paren = rest.find('(');
    if (paren == std::string_view::npos || paren == 0) return false;
    d.name = std::string(trimSpace(rest.substr(0, paren)));
    if (!isGeneratedReg(d.name, prefix_)) return false;
    d.hint = funcQ(d.name).take();
    const bool isModule = moduleLine_ >= 0 && indent == 0 && d.name == moduleReg_;
    if (d.hint.name.empty() && !isModule) {
      if (perFunction_ && anyDebugName_ && !d.hint.native && !lineNative) {
        const int bodyEnd = L_.layout().blockEnd(i, indent + 4);
        bool mentioned = false;
        for (int k : L_.mentions(d.name, i + 1, bodyEnd))
          if (uses(k, d.name)) {
            mentioned = true;
            break;
          }
        if (!mentioned) {
          L_.set(i, spaces(indent) + "local " + d.name + " = function" +
                        std::string(rest.substr(paren)));
        }
      }
      return false;
    }
    d.form = DeclForm::LocalFunction;
    d.native = d.hint.native || lineNative;
    return true;
  }
  // A local declaration.
  std::string_view rest = std::string_view(text).substr(6);
  d.form = DeclForm::Local;
  size_t eq = rest.find('=');
  if (eq == std::string_view::npos) {
    if (rest.find(',') != std::string_view::npos) return false;
    d.name = std::string(trimSpace(rest));
    return isGeneratedReg(d.name, prefix_);
  }
  std::string_view left = rest.substr(0, eq);
  if (left.find(',') != std::string_view::npos) return false;
  d.name = std::string(trimSpace(left));
  d.rhs = std::string(trimSpace(rest.substr(eq + 1)));
  d.hasRhs = true;
  if (!isGeneratedReg(d.name, prefix_)) return false;
  if (startsWith(d.rhs, "function(")) {
    d.hint = funcQ(d.name).take();
    if (!d.hint.name.empty()) {
      d.funcValue = true;
      d.native = d.hint.native || lineNative;
    }
  } else {
    d.hint = valueQ(d.name).take();
  }
  return true;
}

// Whether a function literal within the statement at line j (from its right-hand side on) reads
// the name: such a read sees the variable after the assignment, not the value before it.
bool Renamer::closureReadsName(int j, std::string_view rhs, std::string_view name,
                               int depth) const {
  size_t f = functionWord(rhs);
  bool inClosure = f != std::string_view::npos;
  if (inClosure && identInText(rhs.substr(f), name)) return true;
  const int end = statementEnd(L_.lines(), j, depth);
  for (int k = j + 1; k < end; ++k) {
    std::string_view line = L_[k];
    if (!inClosure) {
      f = functionWord(line);
      if (f == std::string_view::npos) continue;
      inClosure = true;
      line = line.substr(f);
    }
    if (identInText(line, name)) return true;
  }
  return false;
}

// The statement at line j is exactly one function literal: its right-hand side is a function
// header (perhaps with a return annotation) and its last line a lone "end" at its depth.
bool Renamer::pureFunctionStatement(int j, std::string_view rhs, int depth) const {
  if (!startsWith(rhs, "function(")) return false;
  int parens = 0;
  size_t close = std::string_view::npos;
  for (size_t k = 8; k < rhs.size(); ++k) {
    if (rhs[k] == '(') {
      ++parens;
    } else if (rhs[k] == ')' && --parens == 0) {
      close = k;
      break;
    }
  }
  if (close == std::string_view::npos) return false;
  std::string_view after = trimSpace(rhs.substr(close + 1));
  if (!after.empty()) {
    if (after[0] != ':') return false;
    std::vector<std::string> t = tokens(after);
    for (const std::string& w : t)
      if (w == "end" || w == "function") return false;
  }
  const int end = statementEnd(L_.lines(), j, depth);
  if (end <= j + 1) return false;
  const std::string& last = L_[end - 1];
  return indentOf(last) == depth && trimSpace(last) == "end";
}

bool Renamer::splitRule(Decl& d, int j, const std::string& r, bool& stop) {
  const std::string previous = d.rhsList.empty() ? std::string() : inferNameFromRHS(d.rhsList[0]);
  const std::string fresh = inferNameFromRHS(r);
  HintQueue& vq = valueQ(d.name);
  const Hint look = vq.front();
  const bool isFunc = startsWith(r, "function(");

  // The same debug name again: the assignment continues this variable.
  if (!isFunc && !look.name.empty() && look.name == d.hint.name) {
    vq.take();
    d.rhsList.push_back(r);
    return true;
  }
  const bool readsSelf = identInText(r, d.name);
  const bool namesDiffer = (!fresh.empty() && fresh != previous) ||
                           (fresh.empty() && !previous.empty() && d.rhsList.size() == 1 &&
                            d.rhsList[0] != "nil" && !readsSelf);
  const bool newInstance = !d.rhsList.empty() && isInstanceNewExpr(r) && !readsSelf;
  const bool wanted = d.form == DeclForm::LocalFunction || namesDiffer || newInstance ||
                      (isFunc && !funcQ(d.name).at(d.funcCount).name.empty());
  const bool candidate = wanted || (!look.name.empty() && !isFunc) ||
                         (r == "nil" && !d.rhsList.empty() && d.rhsList[0] != "nil");
  if (!candidate || !canPromoteIndexed(L_, j, d.indent, d.name, r, namesDiffer)) return false;
  bool asLocalFunction = false;
  if (namesDiffer && closureReadsName(j, r, d.name, d.indent)) {
    // A function value that reads the variable itself must keep seeing the new variable: it is
    // declared as a local function, or the variable is not split.
    if (!pureFunctionStatement(j, r, d.indent)) return false;
    asLocalFunction = true;
  }
  d.splitLine = j;
  d.splitAsLocalFunction = asLocalFunction;
  d.scopeEnd = j;
  stop = true;
  return true;
}

void Renamer::scan(Decl& d) {
  const IndentIndex& layout = L_.layout();
  const std::string& name = d.name;
  for (int j : L_.mentions(name, d.scanStart, d.scopeEnd)) {
    if (j >= d.scopeEnd) break;
    const std::string& line = L_[j];
    if (line.find(name) == std::string::npos) continue;
    std::string_view t = trimSpace(line);
    if (t.empty()) continue;
    const int ind = layout.indent(j);
    if (inShadowRange(d.shadows, j)) continue;
    const bool declares = localDeclaresName(t, name) || localFuncDeclaresName(t, name);
    if (ind == d.indent && declares) {
      size_t eq = t.find('=');
      if (eq != std::string_view::npos && identInText(t.substr(eq + 1), name)) {
        d.abort = true;
      } else {
        d.scopeEnd = j;
      }
      return;
    }
    if (ind > d.indent && declares) {
      size_t eq = t.find('=');
      if (eq != std::string_view::npos && identInText(t.substr(eq + 1), name)) {
        d.abort = true;
        return;
      }
      d.shadows.push_back({j, layout.blockEnd(j, ind)});
      continue;
    }
    if (startsWith(t, "for ")) {
      LoopBinding b = forLoopBinding(t, name, toks_);
      if (b == LoopBinding::BoundAndRead) {
        d.abort = true;
        return;
      }
      if (b == LoopBinding::Bound) {
        d.shadows.push_back({j, layout.blockEnd(j, ind + 4)});
        continue;
      }
    }
    if (t.find("function") != std::string_view::npos) {
      StrippedParams sp = stripParameters(line);
      if (sp.params && sp.params->count(name))
        d.shadows.push_back({j + 1, layout.blockEnd(j, ind + 4)});
    }
    if (startsWith(t, name + " = ")) {
      const std::string r(trimSpace(t.substr(name.size() + 3)));
      if (ind == d.indent && (!d.rhsList.empty() || d.form == DeclForm::LocalFunction)) {
        bool stop = false;
        if (splitRule(d, j, r, stop)) {
          if (stop) return;
          continue;
        }
      }
      if (startsWith(r, "function(")) {
        if (d.firstFuncLine < 0) d.firstFuncLine = j;
        ++d.funcCount;
      }
      d.rhsList.push_back(r);
      continue;
    }
    if (startsWith(t, name + ", ") && t.find(" = ") != std::string_view::npos) d.abort = true;
  }
}

std::string Renamer::chooseName(Decl& d, bool& keepFirstFunc, bool& nativeLater) {
  keepFirstFunc = false;
  nativeLater = false;
  if (!d.hint.name.empty()) return d.hint.name;
  if (d.form == DeclForm::LocalFunction) return d.moduleDecl ? scriptIdent_ : std::string();

  if (!d.hasRhs && !d.rhsList.empty()) {
    bool allFuncOrNil = true, anyFunc = false;
    for (const std::string& r : d.rhsList) {
      bool f = startsWith(r, "function(");
      anyFunc = anyFunc || f;
      allFuncOrNil = allFuncOrNil && (f || r == "nil");
    }
    if (allFuncOrNil && anyFunc) {
      HintQueue& q = funcQ(d.name);
      Hint h = q.front();
      if (!h.name.empty()) {
        q.take();
        const int before = d.funcCount--;
        if (before == 1 && d.firstFuncLine >= 0) {
          const int end = statementEnd(L_.lines(), d.firstFuncLine, d.indent);
          if (end > d.firstFuncLine + 1 && trimSpace(L_[end - 1]) == "end") {
            keepFirstFunc = true;
            nativeLater = h.native;
          }
        }
        return h.name;
      }
    } else {
      HintQueue& q = valueQ(d.name);
      if (!q.front().name.empty()) return q.take().name;
    }
  }

  if (!perFunction_) {
    if (d.hasRhs && d.rhsList.size() == 1 && pcall_ && pcall_->depth == d.indent &&
        matchesFlagAnd(d.rhs, pcall_->okVar, pcall_->resVar))
      return "FFlag" + pcall_->flag;
    if (d.rhsList.size() == 2 && d.rhsList[0] == "nil" &&
        startsWith(d.rhsList[1], "coroutine.create("))
      return "co";
    if (!d.rhsList.empty()) {
      std::string agreed = inferNameFromRHS(d.rhsList[0]);
      for (size_t k = 1; k < d.rhsList.size() && !agreed.empty(); ++k)
        if (inferNameFromRHS(d.rhsList[k]) != agreed) agreed.clear();
      if (!agreed.empty()) return agreed;
    }
    if (!d.moduleDecl && d.rhsList.size() == 1 && d.rhsList[0] == "{}") {
      std::string alias;
      bool agree = true;
      for (int k : L_.mentions(d.name, d.scanStart, d.scopeEnd))
        if (!tableFieldAliasInLine(L_[k], d.name, prefix_, alias)) {
          agree = false;
          break;
        }
      if (agree && !alias.empty()) return alias;
    }
  }
  return d.moduleDecl ? scriptIdent_ : std::string();
}

std::string Renamer::allocate(const std::string& cand, int i, const Decl& d) {
  if (cand.empty() || isLuauKeyword(cand) || !isIdentString(cand) || isGeneratedReg(cand, prefix_))
    return std::string();
  snapshot();
  auto isTaken = [&](const std::string& s) {
    if (takes(s) || isGeneratedReg(s, prefix_)) return true;
    auto it = active_.find(s);
    return it != active_.end() && it->second > i;
  };
  std::string result = cand;
  if (isTaken(result)) {
    const std::string sep = isGeneratedReg(cand + "2", prefix_) ? "_" : "";
    for (int k = 2;; ++k) {
      result = cand + sep + std::to_string(k);
      if (!isTaken(result)) break;
    }
  }
  int& end = active_[result];
  end = std::max(end, d.blockEndAtDecl);
  return result;
}

void Renamer::markNative(int k, int indent) {
  if (k == 0 || trimSpace(L_[k - 1]) != "@native") nativeMarks_[k] = indent;
}

void Renamer::rewrite(Decl& d, const std::string& newName, bool keepFirstFunc, bool nativeLater) {
  const int i = d.line;
  const std::string& line = L_[i];
  // The declaration line.
  if (d.funcValue) {
    size_t p = funcParenPos(line);
    if (p != std::string::npos) {
      L_.set(i, spaces(d.indent) + "local function " + newName + line.substr(p));
      if (d.native) markNative(i, d.indent);
    }
  } else if (d.form != DeclForm::Assign && d.hasRhs) {
    size_t eq = line.find('=');
    L_.set(i, replaceIdentInLine(std::string_view(line).substr(0, eq), d.name, newName) +
                  line.substr(eq));
  } else if (d.form != DeclForm::Assign) {
    L_.set(i, replaceIdentInLine(line, d.name, newName));
    if (d.form == DeclForm::LocalFunction && d.native) markNative(i, d.indent);
  } else if (d.rhs == "nil") {
    L_.set(i, spaces(d.indent) + "local " + newName);
  } else {
    size_t eq = line.find('=');
    L_.set(i, spaces(d.indent) + "local " + newName + " " + line.substr(eq));
  }
  // Every use in scope.
  for (int k : L_.mentions(d.name, d.scanStart, d.scopeEnd)) {
    if (inShadowRange(d.shadows, k) || L_[k].find(d.name) == std::string::npos) continue;
    L_.set(k, replaceIdentInLine(L_[k], d.name, newName));
  }
  // A bare local assigned one function: "function name(...)".
  if (keepFirstFunc && d.firstFuncLine >= 0) {
    const int f = d.firstFuncLine;
    const std::string& fl = L_[f];
    size_t p = funcParenPos(fl);
    if (p != std::string::npos) {
      const int ind = indentOf(fl);
      L_.set(f, spaces(ind) + "function " + newName + fl.substr(p));
      if (nativeLater) markNative(f, ind);
    }
  }
  // The reassignment that starts the next variable becomes its declaration.
  if (d.splitLine >= 0) {
    const int s = d.splitLine;
    const std::string& sl = L_[s];
    size_t eq = sl.find('=');
    if (eq != std::string::npos) {
      std::string left(trimSpace(std::string_view(sl).substr(0, eq)));
      if (d.splitAsLocalFunction) {
        // "r = function(...)" reading itself: "local function r(...)", so that it still does.
        size_t p = funcParenPos(sl);
        if (p != std::string::npos)
          L_.set(s, spaces(d.indent) + "local function " + left + sl.substr(p));
      } else {
        std::string right = replaceIdentInLine(std::string_view(sl).substr(eq), d.name, newName);
        if (trimSpace(right) == "= nil") {
          L_.set(s, spaces(d.indent) + "local " + left);
        } else {
          L_.set(s, spaces(d.indent) + "local " + left + " " + right);
        }
        const int end = statementEnd(L_.lines(), s, d.indent);
        for (int k : L_.mentions(d.name, s + 1, end))
          L_.set(k, replaceIdentInLine(L_[k], d.name, newName));
      }
    }
  }
}

void Renamer::visit(int i) {
  const std::string& raw = L_[i];
  std::string_view trimmed = trimSpace(raw);
  if (trimmed.empty()) return;
  const int indent = indentOf(raw);
  notePcall(i, trimmed, indent);

  Decl d;
  if (!recognise(i, trimmed, indent, d)) return;
  if (!isGeneratedReg(d.name, prefix_)) return;

  // Scope.
  const IndentIndex& layout = L_.layout();
  d.scopeEnd = layout.blockEnd(i, indent);
  d.blockEndAtDecl = d.scopeEnd;
  d.scanStart = d.form == DeclForm::LocalFunction ? i + 1 : statementEnd(L_.lines(), i, indent);
  if (d.form == DeclForm::LocalFunction) {
    StrippedParams sp = stripParameters(L_[i]);
    if (sp.params && sp.params->count(d.name))
      d.shadows.push_back({i + 1, layout.blockEnd(i, indent + 4)});
  }
  if (d.hasRhs) d.rhsList.push_back(d.rhs);
  scan(d);

  d.moduleDecl = i < moduleLine_ && moduleLine_ < d.scopeEnd && indent == 0 && d.name == moduleReg_;
  if (d.abort) return;
  if (!d.moduleDecl && d.hint.name.empty() && d.rhsList.empty()) return;

  bool keepFirstFunc = false, nativeLater = false;
  std::string cand = chooseName(d, keepFirstFunc, nativeLater);
  std::string newName = allocate(cand, i, d);
  if (newName.empty()) return;
  if (!d.hasRhs && d.form != DeclForm::LocalFunction) {
    HintQueue& q = funcQ(d.name);
    for (int k = 0; k < d.funcCount; ++k) q.take();
  }
  if (!keepFirstFunc) d.firstFuncLine = -1;
  rewrite(d, newName, keepFirstFunc, nativeLater);
}

// Writes the "@native " attribute in front of the lines marked (line -> indentation).
void markNativeLines(IndexedLines& lines, const std::map<int, int>& marks) {
  for (const auto& [k, n] : marks) {
    if (k < 0 || k >= lines.size()) continue;
    const std::string& line = lines[k];
    if (line.size() < static_cast<size_t>(n)) continue;
    std::string_view rest = std::string_view(line).substr(static_cast<size_t>(n));
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (startsWith(rest, "@native ")) continue;
    lines.set(k, spaces(n) + "@native " + std::string(rest));
  }
}

void renameIndexed(IndexedLines& lines, std::string_view scriptName,
                   const std::set<std::string>& reserved, bool perFunction,
                   const std::vector<closureDebugHint>& hints, bool anyDebugName) {
  Renamer renamer(lines, scriptName, reserved, perFunction, hints, anyDebugName);
  renamer.run();
  // The class-method conversion needs to know only whether the script used `self` before.
  if (!perFunction && !renamer.takes("self")) convertClassMethods(lines);
  markNativeLines(lines, renamer.nativeMarks());
}

}  // namespace

void renameScriptLocals(IndexedLines& lines, std::string_view scriptName) {
  if (lines.size() == 0) return;
  renameIndexed(lines, scriptName, {}, false, {}, false);
}

Lines renameLocals(Lines lines, std::string_view prefix, std::string_view scriptName,
                   const std::set<std::string>& reserved, bool perFunction,
                   const std::vector<closureDebugHint>& hints, bool anyDebugName) {
  if (lines.empty()) return lines;
  if (perFunction && !anyDebugName) {
    // Per function the hints are the only source of names.
    bool named = false;
    for (const closureDebugHint& h : hints) named = named || (!h.reg.empty() && usableName(h.name));
    if (!named) return lines;
  }
  IndexedLines indexed(lines, prefix);
  renameIndexed(indexed, scriptName, reserved, perFunction, hints, anyDebugName);
  return lines;
}

}  // namespace decompiler
