// Names for register locals from how their scope uses them, and the one-line matchers that
// recognise a single use of a variable.
#include <algorithm>
#include <initializer_list>

#include "core/literals.h"
#include "lines/lines.h"
#include "naming/naming.h"

namespace decompiler {

namespace {

// Guesses names for register locals purely from the text of the emitted lines. The small matchers
// each test one line for one shape of use, such as a method call on the variable, and most of them
// share the left-to-right search in anyOccurrence. inferLocalUsageCandidateIndexed runs over the
// lines of a scope, uses scanOccurrences as a cheap first look, and calls the matchers it needs to
// set flags. After the scan it turns combinations of flags and the initial value into scored
// candidates and returns the best one. Nothing here parses the line, so text inside string
// literals counts like code.
bool isWhitespaceByte(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// The occurrence of `var` at `pos` stands at a word start.
bool atWordStart(std::string_view line, size_t pos) {
  return pos == 0 || !isWordByte(line[pos - 1]);
}

// `word` stands at `pos` and is followed by the end of the line or a byte that is not a word byte.
bool wordEndsAt(std::string_view line, size_t pos, std::string_view word) {
  // substr shortens the piece at the end of the line, so a cut-off word compares unequal. It
  // throws if pos is beyond line.size(), so callers must pass at most the size.
  if (line.substr(pos, word.size()) != word) return false;
  size_t after = pos + word.size();
  return after >= line.size() || !isWordByte(line[after]);
}

// Calls `test(pos)` for every occurrence of `needle` from left to right; stops at the first true.
template <class Test>
bool anyOccurrence(std::string_view line, std::string_view needle, Test&& test) {
  // An empty needle would be found at every position, so it counts as no occurrence.
  if (needle.empty()) return false;
  // The search moves on by one byte, not by the needle's length, so a rejected hit cannot hide an
  // overlapping one.
  for (size_t pos = line.find(needle); pos != std::string_view::npos;
       pos = line.find(needle, pos + 1)) {
    if (test(pos)) return true;
  }
  return false;
}

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

}  // namespace

bool isWordByte(char c) { return isIdentChar(static_cast<unsigned char>(c)); }

// Returns s.size() when only whitespace is left, which is still a valid start for substr; callers
// rely on that and test the bound before they index.
size_t skipASCIIWhitespace(std::string_view s, size_t i) {
  while (i < s.size() && isWhitespaceByte(s[i])) ++i;
  return i;
}

const std::vector<std::string_view>& instanceMethodNames() {
  static const std::vector<std::string_view> kNames = {"IsA",
                                                       "GetAttribute",
                                                       "SetAttribute",
                                                       "QueryDescendants",
                                                       "FindFirstChild",
                                                       "WaitForChild",
                                                       "GetChildren",
                                                       "GetDescendants",
                                                       "Clone"};
  return kNames;
}

const std::vector<std::string_view>& localNodeFieldNames() {
  static const std::vector<std::string_view> kNames = {"TTL", "Index", "Item", "Callback"};
  return kNames;
}

// A rejected hit does not end the search: for "r1" in "r10 = r1" the hit at 0 fails because "0"
// follows, and the one at 6 succeeds.
bool hasWordBoundary(std::string_view line, std::string_view word) {
  return anyOccurrence(line, word, [&](size_t pos) {
    return atWordStart(line, pos) && wordEndsAt(line, pos, word);
  });
}

// Matches callee, "(", var, then ")" or, with allowMore, ",". That closing byte also ends the
// name, so "cancel(r10)" and "cancel(r1.x)" both fail for "r1". Pass needBoundary as false when
// the callee starts with punctuation such as ":", since a receiver name stands right before it.
bool matchCallSingleArg(std::string_view line, std::string_view callee, std::string_view var,
                        bool needBoundary, bool allowMore) {
  if (var.empty()) return false;
  return anyOccurrence(line, callee, [&](size_t pos) {
    if (needBoundary && !atWordStart(line, pos)) return false;
    size_t i = pos + callee.size();
    if (i >= line.size() || line[i] != '(') return false;
    i = skipASCIIWhitespace(line, i + 1);
    if (line.substr(i, var.size()) != var) return false;
    i = skipASCIIWhitespace(line, i + var.size());
    return i < line.size() && (line[i] == ')' || (allowMore && line[i] == ','));
  });
}

bool matchVarColonMethod(std::string_view line, std::string_view var,
                         const std::vector<std::string_view>& methods) {
  return anyOccurrence(line, var, [&](size_t pos) {
    if (!atWordStart(line, pos)) return false;
    size_t i = pos + var.size();
    if (i >= line.size() || line[i] != ':') return false;
    std::string_view rest = line.substr(i + 1);
    for (std::string_view m : methods) {
      // The size test is strict because the byte after the method name is read next. Requiring "("
      // there keeps a longer method name from matching a listed prefix.
      if (rest.size() > m.size() && rest.substr(0, m.size()) == m && rest[m.size()] == '(') {
        return true;
      }
    }
    return false;
  });
}

bool matchVarDotField(std::string_view line, std::string_view var,
                      const std::vector<std::string_view>& fields) {
  return anyOccurrence(line, var, [&](size_t pos) {
    if (!atWordStart(line, pos)) return false;
    size_t i = pos + var.size();
    if (i >= line.size() || line[i] != '.') return false;
    // Fields need only end as whole words, so both reads and writes match, while ".Index" does not
    // match inside ".Indexes".
    for (std::string_view f : fields)
      if (wordEndsAt(line, i + 1, f)) return true;
    return false;
  });
}

// Passes visit the raw text between the brackets, untrimmed. The first "]" ends it, so "r1[r2[3]]"
// yields "r2[3" for "r1".
void forEachVarBracketExpr(std::string_view line, std::string_view var,
                           const std::function<void(std::string_view)>& visit) {
  if (var.empty()) return;
  size_t pos = line.find(var);
  while (pos != std::string_view::npos) {
    size_t next = pos + 1;
    size_t open = pos + var.size();
    if (atWordStart(line, pos) && open < line.size() && line[open] == '[') {
      size_t close = line.find(']', open + 1);
      if (close != std::string_view::npos && close > open + 1) {
        visit(line.substr(open + 1, close - open - 1));
        // Resuming after the bracket skips occurrences of var inside the index just visited.
        next = close + 1;
      } else {
        // Empty or unclosed brackets are not visited; the search goes on right behind the "[".
        next = open + 1;
      }
    }
    pos = line.find(var, next);
  }
}

bool matchTypeofInstance(std::string_view line, std::string_view var) {
  if (var.empty()) return false;
  constexpr std::string_view kTypeof = "typeof(";
  constexpr std::string_view kInstance = "\"Instance\"";
  return anyOccurrence(line, kTypeof, [&](size_t pos) {
    size_t i = skipASCIIWhitespace(line, pos + kTypeof.size());
    if (line.substr(i, var.size()) != var) return false;
    i = skipASCIIWhitespace(line, i + var.size());
    if (i >= line.size() || line[i] != ')') return false;
    i = skipASCIIWhitespace(line, i + 1);
    std::string_view op = line.substr(i, 2);
    // Both comparisons are accepted, since a negated test says as much about the variable as a
    // positive one. Only the order with typeof on the left matches.
    if (op != "==" && op != "~=") return false;
    i = skipASCIIWhitespace(line, i + 2);
    return line.substr(i, kInstance.size()) == kInstance;
  });
}

bool matchIdentBracketVar(std::string_view line, std::string_view var) {
  if (var.empty()) return false;
  return anyOccurrence(line, "[", [&](size_t pos) {
    size_t b = pos;
    while (b > 0 && isWordByte(line[b - 1])) --b;
    // The bracket must directly follow an identifier. In "f()[r1]" no word bytes precede it, so b
    // equals pos, and a run that starts with a digit is no name.
    if (b == pos || (line[b] >= '0' && line[b] <= '9')) return false;
    size_t i = skipASCIIWhitespace(line, pos + 1);
    if (line.substr(i, var.size()) != var) return false;
    i = skipASCIIWhitespace(line, i + var.size());
    // The index must be var alone: "r3[ r1 ]" matches for "r1", "r3[r1 + 1]" does not.
    return i < line.size() && line[i] == ']';
  });
}

bool matchIndexAssignVar(std::string_view line, std::string_view var) {
  if (var.empty()) return false;
  constexpr std::string_view kIndex = ".Index";
  return anyOccurrence(line, kIndex, [&](size_t pos) {
    size_t i = skipASCIIWhitespace(line, pos + kIndex.size());
    // A comparison gets past this test but fails below: in ".Index == r1" the text after the first
    // "=" starts with another "=" and not with var.
    if (i >= line.size() || line[i] != '=') return false;
    i = skipASCIIWhitespace(line, i + 1);
    return wordEndsAt(line, i, var);
  });
}

bool matchTimeAddVar(std::string_view line, std::string_view var) {
  if (var.empty()) return false;
  // No word start is asked for before the clock text, so "clock()" is also found at the end of a
  // longer callee.
  for (std::string_view clock : {"TimeNow()", "os.clock()", "clock()"}) {
    bool found = anyOccurrence(line, clock, [&](size_t pos) {
      size_t i = skipASCIIWhitespace(line, pos + clock.size());
      if (i >= line.size() || line[i] != '+') return false;
      i = skipASCIIWhitespace(line, i + 1);
      return wordEndsAt(line, i, var);
    });
    if (found) return true;
  }
  return false;
}

namespace {

// The text begins with the concatenation of `parts`; `rest` receives what follows them.
bool startsWithParts(std::string_view t, std::initializer_list<std::string_view> parts,
                     std::string_view* rest = nullptr) {
  for (std::string_view p : parts) {
    if (!startsWith(t, p)) return false;
    t.remove_prefix(p.size());
  }
  if (rest) *rest = t;
  return true;
}

// What the occurrences of a variable v in one line show: each flag says that the line contains
// the text named (anywhere, word boundaries aside unless said).
struct VarOccurrences {
  bool word = false;        // v as a whole word
  bool lengthRead = false;  // "#v"
  bool firstRead = false;   // "v[1]"
  bool colon = false;       // "v:"
  bool dot = false;         // "v."
  bool bracket = false;     // "v["
  bool insertInto = false;  // "table.insert(v,"
  bool ipairsOf = false;    // "in ipairs(v)"
};

// Gathers the flags in one pass so that the caller can skip the costlier matchers on lines that
// cannot satisfy them.
VarOccurrences scanOccurrences(std::string_view line, std::string_view v) {
  constexpr std::string_view kInsert = "table.insert(";
  constexpr std::string_view kIpairs = "in ipairs(";
  VarOccurrences o;
  for (size_t pos = line.find(v); pos != std::string_view::npos; pos = line.find(v, pos + 1)) {
    const size_t after = pos + v.size();
    // At the end of the line next is a zero byte, which fits none of the branches below.
    const char next = after < line.size() ? line[after] : '\0';
    const bool start = atWordStart(line, pos);
    if (start && (after >= line.size() || !isWordByte(next))) o.word = true;
    if (pos > 0 && line[pos - 1] == '#') o.lengthRead = true;
    if (next == '[') {
      o.bracket = true;
      if (line.substr(after, 3) == "[1]") o.firstRead = true;
    } else if (next == ':') {
      o.colon = true;
    } else if (next == '.') {
      o.dot = true;
    } else if (next == ',') {
      // The bound on pos comes first because pos - kInsert.size() is unsigned and would wrap for
      // an occurrence near the start of the line.
      if (pos >= kInsert.size() && line.substr(pos - kInsert.size(), kInsert.size()) == kInsert)
        o.insertInto = true;
    } else if (next == ')') {
      if (pos >= kIpairs.size() && line.substr(pos - kIpairs.size(), kIpairs.size()) == kIpairs)
        o.ipairsOf = true;
    }
  }
  return o;
}

}  // namespace

// Scans lines from (inclusive) to (exclusive), clamped to the available lines. rhs is the text of
// the initial value and matters only with hasRHS. lineList, if given and not empty, must be sorted
// ascending and limits the scan to those line numbers; an empty list means a full scan. Without
// evidence the result is a default candidate.
nameCandidate inferLocalUsageCandidateIndexed(const Lines& lines, int from, int to,
                                              std::string_view v, std::string_view rhs, bool hasRHS,
                                              const std::vector<int>* lineList) {
  if (v.empty()) return {};

  bool lengthSeen = false, firstSeen = false, cancelled = false, queried = false;
  bool instanceMethod = false, nodeField = false, connectionStored = false;
  bool disconnected = false, incremented = false, appended = false, delayAssigned = false;
  bool maxAccumulated = false, emptyStringAssigned = false, otherwiseReassigned = false;
  bool heapArithmetic = false, indexedByIndex = false, heapEntryFields = false;
  int keyedCount = 0;
  std::string firstKey;
  bool oneKey = true;

  const int n = static_cast<int>(lines.size());
  to = std::min(to, n);
  from = std::max(from, 0);

  // Returns false when the scan must end with no candidate at all.
  auto visitLine = [&](int l) {
    std::string_view line = lines[static_cast<size_t>(l)];
    const VarOccurrences o = scanOccurrences(line, v);
    // The flags other than word ignore boundaries, so a line that has v only inside longer names
    // must be dropped here before they are used.
    if (!o.word) return true;
    if (o.lengthRead) lengthSeen = true;
    if (o.firstRead) firstSeen = true;
    if (!cancelled && contains(line, "cancel(") &&
        (matchCallSingleArg(line, "task.cancel", v, true, false) ||
         matchCallSingleArg(line, "cancel", v, true, false))) {
      cancelled = true;
    }
    if (!queried && contains(line, ":QueryDescendants(") &&
        matchCallSingleArg(line, ":QueryDescendants", v, false, false)) {
      queried = true;
    }
    if (!instanceMethod && o.colon && matchVarColonMethod(line, v, instanceMethodNames())) {
      instanceMethod = true;
    }
    if (!nodeField && o.dot && matchVarDotField(line, v, localNodeFieldNames())) {
      nodeField = true;
    }
    if (!connectionStored && o.insertInto && contains(line, ":Connect(")) {
      connectionStored = true;
    }
    // Looks for a loop over v whose next line disconnects something. The bound keeps that look
    // ahead inside the scope, and the next line is read even if lineList does not hold it.
    if (!disconnected && o.ipairsOf && l + 1 < to &&
        contains(lines[static_cast<size_t>(l + 1)], ":Disconnect()")) {
      disconnected = true;
    }

    std::string_view t = trimSpace(line);
    std::string_view tail;
    // A line that is exactly "r1 = {r1[1]}" rewraps the variable, so evidence from other lines no
    // longer describes one role and the whole scan is dropped.
    if (startsWithParts(t, {v, " = {", v, "[1]}"}, &tail) && tail.empty()) return false;

    // Taking "r1 = r1 + 1" in this branch keeps it from counting as another reassignment below,
    // which would rule out the counter name.
    if (startsWithParts(t, {v, " += 1"}) || startsWithParts(t, {v, " = ", v, " + 1"})) {
      incremented = true;
    } else if (startsWithParts(t, {v, " ..= "})) {
      appended = true;
    } else if (startsWith(t, v)) {
      // No word end is checked here; the search for "=" does that. For "r1" and the line "r10 = 5"
      // the rest is "0 = 5", whose first byte is not "=". Other compound assignments and "==" drop
      // out the same way.
      std::string_view after = t.substr(v.size());
      size_t i = after.find_first_not_of(" \t");
      if (i != std::string_view::npos && after[i] == '=' &&
          (i + 1 >= after.size() || after[i + 1] != '=')) {
        std::string_view value = trimSpace(after.substr(i + 1));
        if (!value.empty()) {
          if (startsWith(value, "delay(") || startsWith(value, "task.delay(")) {
            delayAssigned = true;
          } else if (startsWithParts(value, {"math.max(", v, ","})) {
            maxAccumulated = true;
          } else if (value == "\"\"") {
            emptyStringAssigned = true;
          } else if (value != "nil") {
            // Assigning nil is not counted, so clearing the variable does not block the counter or
            // maxValue names.
            otherwiseReassigned = true;
          }
        }
      }
    }

    if (o.bracket) {
      forEachVarBracketExpr(line, v, [&](std::string_view raw) {
        std::string_view e = trimSpace(raw);
        if (contains(e, "// 2") || contains(e, "* 2")) heapArithmetic = true;
        // Also catches "[ 1 ]" with inner spaces, which the exact "[1]" test in scanOccurrences
        // misses.
        if (e == "1") firstSeen = true;
        if (e == "index" || endsWith(e, "Index")) indexedByIndex = true;
        // An index such as "r4.UserId" gives the key "UserId". The part after the last dot must be
        // a plain identifier, so "r4.x + 1" is not a key. One differing key clears oneKey for
        // good.
        size_t p = e.rfind('.');
        if (p != std::string_view::npos && p > 0 && p + 1 < e.size() &&
            isIdentString(e.substr(p + 1))) {
          ++keyedCount;
          std::string_view key = e.substr(p + 1);
          if (firstKey.empty()) {
            firstKey = std::string(key);
          } else if (firstKey != key) {
            oneKey = false;
          }
        }
      });
    }
    if (!heapEntryFields && (contains(line, ".Index =") || contains(line, ".TTL"))) {
      heapEntryFields = true;
    }
    return true;
  };

  if (lineList != nullptr && !lineList->empty()) {
    // Jumps to the first listed line at or after from, which is why the list has to be sorted.
    auto it = std::lower_bound(lineList->begin(), lineList->end(), from);
    for (; it != lineList->end() && *it < to; ++it)
      if (*it >= 0 && !visitLine(*it)) return {};
  } else {
    for (int l = from; l < to; ++l)
      if (!visitLine(l)) return {};
  }

  nameCandidate best;
  // Several roles can fit at once; betterThan decides which offer stays, so the order of the
  // checks below is not a ranking in itself.
  auto offer = [&](std::string name, int score, const char* label) {
    nameCandidate c{std::move(name), score, label};
    if (c.betterThan(best)) best = std::move(c);
  };
  if (cancelled || delayAssigned) offer("delayedThread", 90, "task-delay-cancel");
  if (instanceMethod) offer("instance", 90, "instance-method");
  if (connectionStored || disconnected) offer("connections", 90, "connection-list");
  // Only a table that starts empty is judged by its indexing. Length plus first element suggests a
  // sequence, and halving or doubling an index, or entry fields on the same lines, makes it a
  // heap. The map name needs neither sign and a single key field: with only "r1[r4.UserId]" the
  // name is lowerCamel("UserId") plus "Map".
  if (hasRHS && rhs == "{}") {
    if (lengthSeen && firstSeen) {
      offer(heapEntryFields || heapArithmetic ? "heap" : "list", 85, "indexed-table");
    } else if (!lengthSeen && !firstSeen && keyedCount > 0 && oneKey && !firstKey.empty()) {
      offer(lowerCamel(firstKey) + "Map", 85, "keyed-lookup-map");
    } else if (indexedByIndex) {
      offer("list", 80, "index-keyed-list");
    }
  }
  // Any assignment other than the recognised forms or nil, even a reset to 0, sets
  // otherwiseReassigned and blocks this name.
  if (hasRHS && rhs == "0" && incremented && !otherwiseReassigned) {
    offer("counter", 85, "counter-var");
  }
  if (hasRHS && rhs == "0" && maxAccumulated && !otherwiseReassigned) {
    offer("maxValue", 80, "max-accumulator");
  }
  // Without an initial value, a later assignment of the empty string serves as the start. Passing
  // the text to QueryDescendants makes the name more specific and raises the score.
  if (((hasRHS && rhs == "\"\"") || (!hasRHS && emptyStringAssigned)) && appended) {
    offer(queried ? "query" : "text", queried ? 90 : 80, "string-accumulator");
  }
  // With an initial value, the fields count only if that value contains "[", as in a read from a
  // table.
  if (nodeField && (!hasRHS || contains(rhs, "["))) offer("node", 85, "node-fields");
  if (hasRHS && isIdentString(rhs)) {
    std::string lower(rhs);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    if (contains(lower, "count")) {
      std::string saved(rhs);
      // Indexing is valid because the name contains "count" and so is not empty. "hitCount"
      // becomes "savedHitCount"; a name that does not start with a lower-case letter keeps its
      // first byte.
      if (saved[0] >= 'a' && saved[0] <= 'z') saved[0] = static_cast<char>(saved[0] - 32);
      offer("saved" + saved, 80, "saved-counter");
    }
  }
  return best;
}

nameCandidate inferLocalUsageCandidate(const Lines& lines, int from, int to, std::string_view v,
                                       std::string_view rhs, bool hasRHS) {
  // The null list makes the scan visit each line of the range.
  return inferLocalUsageCandidateIndexed(lines, from, to, v, rhs, hasRHS, nullptr);
}

}  // namespace decompiler
