// Hand scanners for the simple line shapes of the naming rules; see shapes.h.
#include "naming/shapes.h"

#include <re2/re2.h>

#include "core/lazyregex.h"

namespace decompiler {

namespace {

constexpr size_t npos = std::string_view::npos;

bool at(std::string_view s, size_t i, std::string_view piece) {
  // The bound keeps substr from throwing when i lies past the end, npos included. A piece that
  // would overrun the text compares unequal, because substr shortens it.
  return i <= s.size() && s.substr(i, piece.size()) == piece;
}

// After `word` at i and at least one \s: where the spaces end, or npos.
size_t wordThenSpaces(std::string_view s, size_t i, std::string_view word) {
  if (!at(s, i, word)) return npos;
  const size_t j = i + word.size();
  const size_t e = patternSpacesEnd(s, j);
  // Requiring e > j stops "functional" from passing as "function". The result may equal s.size()
  // when the text ends in spaces, so callers check it before they read a byte there.
  return e > j ? e : npos;
}

// (?:@native\s+)?(?:local\s+)?function\s+ from the start: where the name may begin, or npos.
// Each optional word is taken when present: without it the next word cannot match there.
size_t funcDeclNameStart(std::string_view t) {
  size_t i = 0;
  // The order is fixed: "@native" is tried before "local", so "local @native function f" finds no
  // "function" after "local" and fails.
  if (size_t e = wordThenSpaces(t, i, "@native"); e != npos) i = e;
  if (size_t e = wordThenSpaces(t, i, "local"); e != npos) i = e;
  return wordThenSpaces(t, i, "function");
}

// The end of the run of bytes that are name bytes or `extra` from i.
size_t runEnd(std::string_view s, size_t i, std::string_view extra) {
  while (i < s.size() && (isIdentChar(s[i]) || extra.find(s[i]) != npos)) ++i;
  return i;
}

// The name that ends at `end` and starts right after one of `before` (a byte class), when that
// name is the whole run of name bytes ending there; npos otherwise.
size_t nameBeginBefore(std::string_view s, size_t end, std::string_view before) {
  size_t b = end;
  while (b > 0 && isIdentChar(s[b - 1])) --b;
  // Testing the start of the run is enough: any later byte of the run has a name byte before it,
  // not one of `before`. A run such as "9b" is refused for its digit. b == end comes first because
  // s[b] may lie past the text.
  if (b == end || !isNameStartByte(s[b]) || b == 0 || before.find(s[b - 1]) == npos) return npos;
  return b;
}

// Where the \s run that ends at `end` begins.
size_t spacesBegin(std::string_view s, size_t end) {
  while (end > 0 && isPatternSpace(s[end - 1])) --end;
  return end;
}

// The name before "\s*=\s*$" at the end of t: where its run of name bytes begins and ends, or
// false when t does not end in "=" and spaces.
bool runBeforeFinalAssign(std::string_view t, size_t& b, size_t& e) {
  // Reads backwards. In "x.count = " the final space is dropped, "=" is found, then the space
  // before it, which leaves e = 7 and b = 2 around "count". The byte before b is left for the
  // caller to judge.
  size_t k = spacesBegin(t, t.size());
  if (k == 0 || t[k - 1] != '=') return false;
  e = spacesBegin(t, k - 1);
  b = e;
  while (b > 0 && isIdentChar(t[b - 1])) --b;
  return b < e && isNameStartByte(t[b]);
}

// The expression itself, for the texts a scanner hands over: one or two captures.
bool regexMatch(const RE2& re, RE2::Anchor anchor, std::string_view t, std::string_view* first,
                std::string_view* second = nullptr) {
  // groups[0] receives the whole match, so captures start at index 1. The views handed back point
  // into t and live no longer than its text.
  re2::StringPiece groups[3];
  const int n = second ? 3 : 2;
  if (!re.Match(re2::StringPiece(t.data(), t.size()), 0, t.size(), anchor, groups, n)) return false;
  std::string_view* out[] = {first, second};
  // A group that took no part in the match has null data and becomes an empty view.
  for (int k = 1; k < n; ++k) {
    *out[k - 1] = groups[k].data() ? std::string_view(groups[k].data(), groups[k].size())
                                   : std::string_view();
  }
  return true;
}

}  // namespace

bool isPlainText(std::string_view s) {
  return !hasHighByte(s) && s.find('\n') == std::string_view::npos;
}

bool matchFuncDecl(std::string_view t, std::string_view& name, std::string_view& params) {
  if (!isPlainText(t)) {
    static const LazyRegex kPattern(
        R"(^(?:@native\s+)?(?:local\s+)?function\s+([A-Za-z_][A-Za-z0-9_.]*)\s*\((.*)\)(?:\s*:\s*.*)?$)");
    return regexMatch(kPattern, RE2::ANCHOR_BOTH, t, &name, &params);
  }
  const size_t b = funcDeclNameStart(t);
  // For "function " the start equals t.size(), so the bound is tested before the byte is read.
  if (b == npos || b >= t.size() || !isNameStartByte(t[b])) return false;
  // Dots are taken like name bytes, so "a..b" is accepted as a name here, as the expression's
  // class accepts it.
  const size_t e = runEnd(t, b, ".");
  const size_t open = patternSpacesEnd(t, e);
  if (open >= t.size() || t[open] != '(') return false;
  // The parameters run to the last ")" that only spaces or ":" and a return type follow.
  for (size_t close = t.size(); close-- > open + 1;) {
    if (t[close] != ')') continue;
    const size_t k = patternSpacesEnd(t, close + 1);
    // Scanning from the end gives the same result as a greedy ".*". "function f(a): number" yields
    // "a", while "function f(a): (number)" ends in ")" and yields "a): (number". Spaces alone
    // after the ")" do not qualify, since the optional tail needs its ":".
    if (close + 1 == t.size() || (k < t.size() && t[k] == ':')) {
      name = t.substr(b, e - b);
      params = t.substr(open + 1, close - open - 1);
      return true;
    }
  }
  return false;
}

namespace {
// Where the name after "\s*=\s*" at i begins, when that name runs to the end of t; npos otherwise.
size_t nameAfterEquals(std::string_view t, size_t i) {
  const size_t eq = patternSpacesEnd(t, i);
  if (eq >= t.size() || t[eq] != '=') return npos;
  const size_t s = patternSpacesEnd(t, eq + 1);
  // The whole remainder must be a name, which also refuses "x == y": after the first "=" the rest
  // is "= y".
  return isIdentString(t.substr(s)) ? s : npos;
}
}  // namespace

bool matchFieldAlias(std::string_view t, std::string_view& target, std::string_view& source) {
  if (t.empty() || !isNameStartByte(t[0])) return false;
  const size_t e = runEnd(t, 0, ".");
  // The run may hold several dots, and the last one splits off the final field. "a.b.c = d" gives
  // target "a.b.c" and source "d"; in "a.b. = d" the part after the last dot is empty, so it
  // fails.
  const size_t dot = t.substr(0, e).rfind('.');
  if (dot == npos || !isIdentString(t.substr(dot + 1, e - dot - 1))) return false;
  const size_t s = nameAfterEquals(t, e);
  if (s == npos) return false;
  target = t.substr(0, e);
  source = t.substr(s);
  return true;
}

bool matchNamedFuncHead(std::string_view t, std::string_view& name) {
  const size_t b = funcDeclNameStart(t);
  if (b == npos || b >= t.size() || !isNameStartByte(t[b])) return false;
  // Nothing after the "(" is read, so no regex fallback is needed for non-ASCII parameters. With
  // ":" allowed in the run, "function A.b:c(" gives "A.b:c".
  const size_t e = runEnd(t, b, ".:");
  const size_t open = patternSpacesEnd(t, e);
  if (open >= t.size() || t[open] != '(') return false;
  name = t.substr(b, e - b);
  return true;
}

bool matchAssignedFuncHead(std::string_view t, std::string_view& name) {
  // name is written just before success, so a failed first try leaves it untouched for the second.
  // "local = function(" fails after "local " because "=" cannot begin a name, then matches from 0
  // with the name "local".
  auto from = [&](size_t b) {
    if (b >= t.size() || !isNameStartByte(t[b])) return false;
    const size_t e = runEnd(t, b, ".");
    const size_t eq = patternSpacesEnd(t, e);
    if (eq >= t.size() || t[eq] != '=') return false;
    const size_t f = patternSpacesEnd(t, eq + 1);
    if (!at(t, f, "function")) return false;
    // 8 is the length of "function". No space is required after it, yet "functional(" still fails
    // because the next byte is then not "(".
    const size_t open = patternSpacesEnd(t, f + 8);
    if (open >= t.size() || t[open] != '(') return false;
    name = t.substr(b, e - b);
    return true;
  };
  // "local" followed by spaces opens the text: the name follows them, or (failing that) is
  // "local" itself.
  if (size_t b = wordThenSpaces(t, 0, "local"); b != npos && from(b)) return true;
  return from(0);
}

bool matchFieldPath(std::string_view t, std::string_view& last) {
  size_t i = 0;
  for (int segments = 1;; ++segments) {
    const size_t e = nameEnd(t, i);
    if (e == npos) return false;
    if (e == t.size()) {
      // A lone name is not a path. For "a.b.c" the third segment reaches the end of the text with
      // i = 4, so last becomes "c".
      if (segments < 2) return false;
      last = t.substr(i);
      return true;
    }
    if (t[e] != '.') return false;
    i = e + 1;
  }
}

bool matchGetService(std::string_view t, std::string_view& service) {
  if (t.size() < 2 || t.substr(t.size() - 2) != "\")") return false;
  const size_t end = t.size() - 2;
  const size_t b = nameBeginBefore(t, end, "\"");
  // 13 is the length of the quoted prefix, and b < 13 is tested first because b - 13 would wrap
  // around. Working from the end lets any text stand before the ":".
  if (b == npos || b < 13 || t.substr(b - 13, 13) != ":GetService(\"") return false;
  service = t.substr(b, end - b);
  return true;
}

bool matchLocalPlayerOr(std::string_view t) {
  const size_t e = nameEnd(t, 0);
  if (e == npos || !at(t, e, ".LocalPlayer")) return false;
  // 12 is the length of ".LocalPlayer". At least one space must follow it, so a longer field name
  // that merely begins this way is refused.
  const size_t o = patternSpacesEnd(t, e + 12);
  return o > e + 12 && wordThenSpaces(t, o, "or") != npos;
}

bool matchFindChild(std::string_view t, std::string_view& child) {
  if (t.empty() || t.back() != ')') return false;
  const size_t close = t.size() - 1;
  // The match holds no ")" but its last: it begins after the one before.
  const size_t prev = t.substr(0, close).rfind(')');
  const size_t from = prev == npos ? 0 : prev + 1;
  // Only bytes after the previous ")" can belong to the match, so a non-ASCII byte earlier in the
  // text does not call for the expression.
  for (size_t k = from; k < close; ++k) {
    if (static_cast<unsigned char>(t[k]) >= 0x80) {
      static const LazyRegex kPattern(
          R"re(:(?:FindFirstChild|WaitForChild|FindFirstChildOfClass|FindFirstChildWhichIsA)\("([A-Za-z_][A-Za-z0-9_]*)"(?:,[^)]*)?\)$)re");
      return regexMatch(kPattern, RE2::UNANCHORED, t, &child);
    }
  }
  static constexpr std::string_view kMethods[] = {":FindFirstChild(\"", ":WaitForChild(\"",
                                                  ":FindFirstChildOfClass(\"",
                                                  ":FindFirstChildWhichIsA(\""};
  // find returns npos when no ":" is left, and npos is greater than close, so the one comparison
  // ends the loop.
  for (size_t k = t.find(':', from); k < close; k = t.find(':', k + 1)) {
    for (std::string_view m : kMethods) {
      // The pieces include the opening (" and so cannot be confused with each other, although one
      // method name begins with another.
      if (!at(t, k, m)) continue;
      const size_t b = k + m.size();
      const size_t e = nameEnd(t, b);
      if (e == npos || e >= close || t[e] != '"') continue;
      // After the closing quote comes the final ")" or a comma. Whatever follows the comma needs
      // no check, since the stretch is already known to hold no other ")". For
      // x:WaitForChild("Gui",5) child is "Gui".
      if (e + 1 == close || t[e + 1] == ',') {
        child = t.substr(b, e - b);
        return true;
      }
    }
  }
  return false;
}

bool matchInstanceNew(std::string_view t, std::string_view& className) {
  if (!at(t, 0, "Instance.new(\"")) return false;
  const size_t e = nameEnd(t, 14);
  // Index 14 is just past the opening quote. With "Part" there, e is 18 and t[19] must be "," or
  // ")", so a literal that is joined to something else is refused.
  if (e == npos || !at(t, e, "\"") || e + 1 >= t.size() || (t[e + 1] != ',' && t[e + 1] != ')'))
    return false;
  className = t.substr(14, e - 14);
  return true;
}

bool matchConnectField(std::string_view t, std::string_view& field) {
  for (size_t k = t.find(":Connect("); k != npos; k = t.find(":Connect(", k + 1)) {
    // A ":Connect(" without a dotted name before it does not end the search. In
    // "sig:Connect(a.Touched:Connect(f" the first call is passed over and the second gives
    // "Touched".
    const size_t b = nameBeginBefore(t, k, ".");
    if (b != npos) {
      field = t.substr(b, k - b);
      return true;
    }
  }
  return false;
}

bool matchClassNew(std::string_view t, std::string_view& className) {
  if (t.empty() || t[0] < 'A' || t[0] > 'Z') return false;
  const size_t e = nameBytesEnd(t, 1);
  // The name must be followed directly by ".new(", so "A.B.new(" fails at ".B": a dotted class
  // path is not accepted.
  if (!at(t, e, ".new(")) return false;
  className = t.substr(0, e);
  return true;
}

bool matchNameAndName(std::string_view t, std::string_view& a, std::string_view& b) {
  const size_t e = nameEnd(t, 0);
  if (e == npos) return false;
  const size_t s = patternSpacesEnd(t, e);
  // A space must separate the first name from "and"; wordThenSpaces then demands another before
  // the second name.
  if (s == e) return false;
  const size_t n = wordThenSpaces(t, s, "and");
  if (n == npos || !isIdentString(t.substr(n))) return false;
  a = t.substr(0, e);
  b = t.substr(n);
  return true;
}

bool findNameAssign(std::string_view t, size_t pos, size_t& begin, size_t& end,
                    std::string_view& key, std::string_view& value) {
  size_t s = pos;
  while (s < t.size()) {
    if (!isNameStartByte(t[s])) {
      ++s;
      continue;
    }
    // Every later start inside this run of name bytes ends where it ends: it fails as this does.
    const size_t e = nameBytesEnd(t, s);
    const size_t eq = patternSpacesEnd(t, e);
    if (eq < t.size() && t[eq] == '=') {
      const size_t v = patternSpacesEnd(t, eq + 1);
      // A name that ends where its run of name bytes ends meets the expression's closing \b
      // without a separate test.
      const size_t ve = nameEnd(t, v);
      if (ve != npos) {
        // In "a = 5, b = c" searched from 0, "a" fails because 5 is no name. The scan then reaches
        // "b" and reports begin 7, end 12, key "b" and value "c".
        begin = s;
        end = ve;
        key = t.substr(s, e - s);
        value = t.substr(v, ve - v);
        return true;
      }
    }
    // e is past s, since t[s] is a name byte, so the loop moves forward. Resuming here rather than
    // after the "=" lets the right side of a failed pair be tried as a key.
    s = e;
  }
  return false;
}

bool matchSignalConnect(std::string_view t, std::string_view& receiver, std::string_view& member) {
  const size_t k = spacesBegin(t, t.size());
  if (k == 0 || t[k - 1] != '(') return false;
  const size_t wordEnd = k - 1;
  size_t w = wordEnd;
  while (w > 0 && isIdentChar(t[w - 1])) --w;
  const std::string_view word = t.substr(w, wordEnd - w);
  // The whole run before "(" is compared, so a longer method name that ends in "Connect" does not
  // pass. w == 0 is tested first to keep t[w - 1] inside the text.
  if (w == 0 || t[w - 1] != ':' ||
      !(word == "Connect" || word == "Once" || word == "ConnectParallel")) {
    return false;
  }
  const size_t colon = w - 1;
  const size_t m = nameBeginBefore(t, colon, ".");
  if (m == npos) return false;
  // nameBeginBefore succeeded, so m is at least 1 and the byte before it is the dot.
  const size_t dot = m - 1;
  // The receiver is the name ending at the dot, from the first byte of its run that may begin one.
  size_t r = dot;
  while (r > 0 && isIdentChar(t[r - 1])) --r;
  while (r < dot && !isNameStartByte(t[r])) ++r;
  // The receiver may be empty. For "f().Touched:Connect(" the byte before the dot is ")", so r
  // stays at dot while member is still "Touched".
  receiver = t.substr(r, dot - r);
  member = t.substr(m, colon - m);
  return true;
}

bool matchDotFieldAssignTail(std::string_view t, std::string_view& field) {
  size_t b = 0, e = 0;
  if (!runBeforeFinalAssign(t, b, e) || b == 0 || t[b - 1] != '.') return false;
  field = t.substr(b, e - b);
  return true;
}

bool matchFieldAssignTail(std::string_view t, std::string_view& field) {
  size_t b = 0, e = 0;
  if (!runBeforeFinalAssign(t, b, e)) return false;
  // b == 0 plays the part of "^". Otherwise the byte before the name must be a space, ",", "{" or
  // ".", so "a:b =" is refused while "local count = " gives "count".
  if (b > 0 && !isPatternSpace(t[b - 1]) && t[b - 1] != ',' && t[b - 1] != '{' && t[b - 1] != '.')
    return false;
  field = t.substr(b, e - b);
  return true;
}

bool matchMemberTail(std::string_view t, std::string_view& member) {
  const size_t b = nameBeginBefore(t, t.size(), ".:");
  if (b == npos) return false;
  member = t.substr(b);
  return true;
}

bool findMethodCall(std::string_view t, size_t pos, std::string_view& name, size_t& end) {
  for (size_t k = t.find(':', pos); k != npos; k = t.find(':', k + 1)) {
    // A colon with no name directly after it is skipped. In "local x: number = y:Get(1)" the space
    // after the first colon rules it out, and the second gives "Get" with end just after its "(",
    // where a caller can resume.
    const size_t e = nameEnd(t, k + 1);
    if (e == npos) continue;
    const size_t open = patternSpacesEnd(t, e);
    if (open < t.size() && t[open] == '(') {
      name = t.substr(k + 1, e - k - 1);
      end = open + 1;
      return true;
    }
  }
  return false;
}

bool matchMemberAssignHead(std::string_view t, std::string_view& member) {
  if (t.empty() || t.back() != '=' || !isNameStartByte(t[0])) return false;
  const size_t e = runEnd(t, 0, ".");
  // The "=" at the end must be the first byte after the spaces. For "a.b ==" the spaces end at the
  // first "=", one byte too early, so a comparison is not taken for an assignment.
  if (patternSpacesEnd(t, e) != t.size() - 1) return false;
  const size_t dot = t.substr(0, e).rfind('.');
  if (dot == npos || !isIdentString(t.substr(dot + 1, e - dot - 1))) return false;
  member = t.substr(dot + 1, e - dot - 1);
  return true;
}

bool matchNameAssignHead(std::string_view t, std::string_view& name) {
  const size_t e = nameEnd(t, 0);
  // t.back() needs a text that is not empty, which holds once nameEnd has found a name at 0.
  if (e == npos || t.back() != '=' || patternSpacesEnd(t, e) != t.size() - 1) return false;
  name = t.substr(0, e);
  return true;
}

bool matchIndexAssign(std::string_view t, std::string_view& table, std::string_view& value) {
  const size_t e = nameEnd(t, 0);
  if (e == npos || !at(t, e, ".__index")) return false;
  // 8 is the length of ".__index". A longer field such as ".__indexed" fails here, because the
  // next byte is neither a space nor "=".
  const size_t v = nameAfterEquals(t, e + 8);
  if (v == npos) return false;
  table = t.substr(0, e);
  value = t.substr(v);
  return true;
}

bool matchFieldFuncDecl(std::string_view t, std::string_view& native, std::string_view& table,
                        std::string_view& method, std::string_view& params) {
  if (!isPlainText(t)) {
    static const LazyRegex kPattern(
        R"re(^(@native\s+)?function\s+([A-Za-z_][A-Za-z0-9_]*)\.([A-Za-z_][A-Za-z0-9_]*)\((.*)\)$)re");
    re2::StringPiece groups[5];
    if (!kPattern->Match(re2::StringPiece(t.data(), t.size()), 0, t.size(), RE2::ANCHOR_BOTH,
                         groups, 5)) {
      return false;
    }
    std::string_view* out[] = {&native, &table, &method, &params};
    // Captures are shifted by one because groups[0] is the whole match. An absent "@native" leaves
    // null data, returned as an empty view.
    for (int k = 0; k < 4; ++k) {
      *out[k] = groups[k + 1].data() ? std::string_view(groups[k + 1].data(), groups[k + 1].size())
                                     : std::string_view();
    }
    return true;
  }
  const size_t n = wordThenSpaces(t, 0, "@native");
  const size_t f = n == npos ? 0 : n;
  const size_t b = wordThenSpaces(t, f, "function");
  // When "function" is missing, the search starts at the end of the text, where no name can begin,
  // so the test below covers both failures.
  const size_t e = nameEnd(t, b == npos ? t.size() : b);
  if (e == npos || !at(t, e, ".")) return false;
  const size_t m = nameEnd(t, e + 1);
  if (m == npos || !at(t, m, "(") || t.back() != ')' || m + 1 >= t.size()) return false;
  // native keeps the spaces after "@native", as the expression's first group does, and is empty
  // when f is 0.
  native = t.substr(0, f);
  table = t.substr(b, e - b);
  method = t.substr(e + 1, m - e - 1);
  // The 2 stands for the "(" at m and the final ")". In "function A.b(x)" m is 12 and the size 15,
  // so one byte, "x", is taken.
  params = t.substr(m + 1, t.size() - m - 2);
  return true;
}

bool isLowerThenDigits(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] >= 'a' && t[i] <= 'z') ++i;
  // i == 0 means no letter came first, and i == t.size() means no digit follows, so "v" and "12"
  // fail where "v12" passes.
  if (i == 0 || i == t.size()) return false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  return i == t.size();
}

bool matchIndexedElement(std::string_view t, std::string_view& list) {
  if (t.empty() || t.back() != ']') return false;
  for (size_t i = 0;;) {
    const size_t e = nameEnd(t, i);
    if (e == npos || e >= t.size()) return false;
    if (t[e] == '.') {
      i = e + 1;
      continue;
    }
    if (t[e] != '[') return false;
    const std::string_view inside = t.substr(e + 1, t.size() - e - 2);
    // e + 2 >= t.size() refuses empty brackets: in "list[]" e is 4 and the size 6. Nested brackets
    // such as "a[b[1]]" are refused too, since the index may hold neither bracket.
    if (e + 2 >= t.size() || inside.find_first_of("[]") != npos) return false;
    // A byte above 0x7f: the class reads UTF-8 characters.
    for (char c : inside) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        static const LazyRegex kPattern(
            R"(^(?:[A-Za-z_][A-Za-z0-9_]*\.)*([A-Za-z_][A-Za-z0-9_]*)\[[^\[\]]+\]$)");
        return regexMatch(kPattern, RE2::ANCHOR_BOTH, t, &list);
      }
    }
    // i was moved past the last dot, so "a.list[k]" gives "list" without its owner.
    list = t.substr(i, e - i);
    return true;
  }
}

bool matchFieldOrDefault(std::string_view t, std::string_view& field) {
  size_t i = 0, e = 0;
  for (int segments = 1;; ++segments) {
    e = nameEnd(t, i);
    if (e == npos || e >= t.size()) return false;
    if (t[e] != '.') {
      // The first name alone is not enough: "x or 1" reads no field and is refused.
      if (segments < 2) return false;
      break;
    }
    i = e + 1;
  }
  const size_t o = patternSpacesEnd(t, e);
  if (o == e) return false;
  const size_t d = wordThenSpaces(t, o, "or");
  if (d == npos) return false;
  const std::string_view rest = t.substr(d);
  bool ok = rest == "true" || rest == "false" || rest == "{}";
  // The size test keeps a single quote mark from serving as both ends, while an empty string
  // literal still passes with nothing inside.
  if (!ok && rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
    const std::string_view inside = rest.substr(1, rest.size() - 2);
    if (inside.find('"') != npos) return false;
    for (char c : inside) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        static const LazyRegex kPattern(
            R"(^[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*\.([A-Za-z_][A-Za-z0-9_]*)\s+or\s+)"
            R"((?:"[^"]*"|-?[0-9][0-9.]*|true|false|\{\})$)");
        return regexMatch(kPattern, RE2::ANCHOR_BOTH, t, &field);
      }
    }
    ok = true;
  }
  if (!ok) {
    const size_t b = at(rest, 0, "-") ? 1 : 0;
    // Like the expression's [0-9][0-9.]*, this takes any number of dots after the first digit, so
    // "1.2.3" passes and ".5" does not.
    ok = b < rest.size() && rest[b] >= '0' && rest[b] <= '9' &&
         rest.find_first_not_of("0123456789.", b) == npos;
  }
  if (!ok) return false;
  field = t.substr(i, e - i);
  return true;
}

bool matchSetmetatableLiteral(std::string_view t) {
  if (!at(t, 0, "setmetatable(")) return false;
  if (!isPlainText(t)) {
    static const LazyRegex kPattern(
        R"re(^setmetatable\(\s*\{.*\}\s*,\s*[A-Za-z_][A-Za-z0-9_]*\s*\)$)re");
    return RE2::FullMatch(re2::StringPiece(t.data(), t.size()), *kPattern);
  }
  // 13 is the length of "setmetatable(". What stands between the braces is not checked for
  // balance, because the expression has ".*" there.
  const size_t brace = patternSpacesEnd(t, 13);
  if (brace >= t.size() || t[brace] != '{' || t.back() != ')') return false;
  // From the end: spaces, a name, spaces, ",", spaces, "}".
  const size_t nameEndAt = spacesBegin(t, t.size() - 1);
  size_t b = nameEndAt;
  while (b > 0 && isIdentChar(t[b - 1])) --b;
  if (b == nameEndAt || !isNameStartByte(t[b])) return false;
  const size_t comma = spacesBegin(t, b);
  if (comma == 0 || t[comma - 1] != ',') return false;
  const size_t close = spacesBegin(t, comma - 1);
  // The closing brace must lie after the opening one, since the backward scan could otherwise run
  // past it. In "setmetatable({}, mt)" brace is 13 and close 15, so the "}" at 14 is accepted.
  return close > brace + 1 && t[close - 1] == '}';
}

bool isPlainDecimal(std::string_view t) {
  const auto digitsEnd = [&](size_t i) {
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i;
  };
  size_t i = at(t, 0, "-") ? 1 : 0;
  if (i >= t.size() || t[i] < '0' || t[i] > '9') return false;
  // A leading zero stands alone: "012" stops at index 1, where "1" is not ".", and fails, while
  // "0.5" goes on to its fraction.
  i = t[i] == '0' ? i + 1 : digitsEnd(i);
  if (i == t.size()) return true;
  if (t[i] != '.') return false;
  const size_t e = digitsEnd(i + 1);
  // At least one digit must follow the dot, so "1." is refused.
  return e > i + 1 && e == t.size();
}

bool matchTimeRead(std::string_view t) {
  if (t.size() < 2 || t.substr(t.size() - 2) != "()") return false;
  const std::string_view head = t.substr(0, t.size() - 2);
  if (head == "os.clock" || head == "os.time" || head == "clock" || head == "tick" ||
      head == "time") {
    return true;
  }
  // 7 is the length of "TimeNow". The bare name and any identifier ending in it pass, but a dotted
  // one such as "a.TimeNow" does not.
  return head.size() >= 7 && head.substr(head.size() - 7) == "TimeNow" && isIdentString(head);
}

bool matchTaskCall(std::string_view t, std::string_view function) {
  const size_t b = at(t, 0, "task.") ? 5 : 0;
  // The "(" must follow directly, so asking for "delay" does not accept "delayed(".
  return at(t, b, function) && at(t, b + function.size(), "(");
}

bool matchFactoryCall(std::string_view t, std::string_view& noun) {
  static constexpr std::string_view kVerbs[] = {"Make", "Create", "Build", "New",
                                                "Get",  "Find",   "Load"};
  for (std::string_view verb : kVerbs) {
    if (!at(t, 0, verb)) continue;
    const size_t b = verb.size();
    // Failing at once is sound because none of the verbs begins with another, so no later one
    // could match. The noun needs a capital and then a small letter: "CreateFrame(" gives "Frame",
    // while "GetUI(" is refused.
    if (b + 1 >= t.size() || t[b] < 'A' || t[b] > 'Z' || t[b + 1] < 'a' || t[b + 1] > 'z')
      return false;
    const size_t e = nameBytesEnd(t, b + 2);
    if (!at(t, e, "(")) return false;
    noun = t.substr(b, e - b);
    return true;
  }
  return false;
}

bool matchNameOp(std::string_view t, std::string_view op, std::string_view rhsText,
                 std::string_view& name, std::string_view* rhsName, bool lengthOf) {
  const size_t b = lengthOf ? 1 : 0;
  if (lengthOf && !at(t, 0, "#")) return false;
  const size_t e = nameEnd(t, b);
  if (e == npos) return false;
  const size_t o = patternSpacesEnd(t, e);
  if (!at(t, o, op)) return false;
  const size_t r = patternSpacesEnd(t, o + op.size());
  const std::string_view rhs = t.substr(r);
  // A non-null rhsName selects the name form, and rhsText is then ignored. In both forms the whole
  // remainder is compared, so trailing text or spaces make the match fail.
  if (rhsName != nullptr) {
    if (!isIdentString(rhs)) return false;
    *rhsName = rhs;
  } else if (rhs != rhsText) {
    return false;
  }
  name = t.substr(b, e - b);
  return true;
}

bool matchLengthOf(std::string_view t, std::string_view& name) {
  // The name must begin right after "#", so "# list" is refused.
  if (!at(t, 0, "#") || !isIdentString(t.substr(1))) return false;
  name = t.substr(1);
  return true;
}

}  // namespace decompiler
