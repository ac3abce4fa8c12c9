// Marker lines and the exact-line layout: every statement goes on the source line that the
// chunk's line information records for it.
#include <re2/re2.h>

#include <algorithm>
#include <charconv>

#include "core/literals.h"
#include "core/opcodes.h"
#include "core/tables.h"
#include "lines/lines.h"

namespace decompiler {

// The result survives parseExactLineTag only for n > 0; a zero or negative number is written out
// here but is not read back as a tag.
std::string makeExactLineTag(int n) {
  std::string s(kExactLineTagPrefix);
  s += std::to_string(n);
  return s;
}

namespace {

// The trimmed line when it begins with the marker bytes "--" NUL, else empty. Lines of code are
// turned away at their first byte after the indentation, without trimming their end.
std::string_view markerText(std::string_view line) {
  // After the loop, b is the length of the indentation, so an indented marker is recognised like
  // one at column zero.
  size_t b = 0;
  while (b < line.size() && isLineSpace(line[b])) ++b;
  if (line.size() - b < kLineGapSentinel.size() ||
      line.substr(b, kLineGapSentinel.size()) != kLineGapSentinel)
    return {};
  return trimSpace(line.substr(b));
}

}  // namespace

// The digits must fill the rest of the trimmed line: trailing text, a number too large for int,
// and zero or less all give {0, false}. Callers can therefore use 0 for "no tag".
std::pair<int, bool> parseExactLineTag(std::string_view line) {
  std::string_view t = markerText(line);
  if (t.size() <= kExactLineTagPrefix.size() || t.substr(0, 4) != kExactLineTagPrefix) {
    return {0, false};
  }
  std::string_view digits = t.substr(4);
  int n = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || ptr != digits.data() + digits.size() || n <= 0) return {0, false};
  return {n, true};
}

bool isLineSentinel(std::string_view line) {
  // Both markers begin with "--" and a NUL byte, which no line of code holds.
  std::string_view t = markerText(line);
  if (t.empty()) return false;
  // Three bytes are the bare gap marker; otherwise the fourth byte decides. The digits are not
  // checked, so a tag with a malformed number still counts as a marker although parseExactLineTag
  // refuses it.
  return t.size() == 3 || t[3] == kExactLineTagPrefix[3];
}

// Succeeds only when exactly one line is not a marker, and pairs it with the nearest tag above it,
// or 0 without one. Tags 4 and 7, a statement, then tag 9 give tag 7. A second real line returns
// the default result; no real line returns ok = false but still carries the last tag.
SingleRealLine singleRealLine(const Lines& lines) {
  SingleRealLine res;
  int lastTag = 0;
  int found = 0;
  for (const std::string& l : lines) {
    auto [n, isTag] = parseExactLineTag(l);
    if (isTag) {
      if (found == 0) lastTag = n;
      continue;
    }
    if (isLineSentinel(l)) continue;
    if (++found > 1) return SingleRealLine{};
    res.line = l;
    res.tag = lastTag;
  }
  if (found == 0) return SingleRealLine{std::string(), lastTag, false};
  res.ok = true;
  return res;
}

// Without a leading tag the first part is empty and the lines come back unchanged.
std::pair<std::string, Lines> peelLeadingExactTag(Lines lines) {
  if (lines.empty() || !parseExactLineTag(lines.front()).second)
    return {std::string(), std::move(lines)};
  std::string first = std::move(lines.front());
  lines.erase(lines.begin());
  return {std::move(first), std::move(lines)};
}

// Returns 0 when there is no tag, which cannot be mistaken for a target because parsed tags are
// positive.
int minTargetLineInLines(const Lines& lines) {
  int m = 0;
  for (const std::string& l : lines) {
    auto [n, ok] = parseExactLineTag(l);
    if (ok && (m == 0 || n < m)) m = n;
  }
  return m;
}

int maxJustifiedLine(const Bytecode& bytecode) {
  int m = 0;
  for (const Proto& p : bytecode.Protos) {
    m = std::max(m, p.LineDefined);
    for (int l : p.LineInfo) m = std::max(m, l);
  }
  return m;
}

// Expects text without its indentation. Accepts "local a, b", "local a = nil" and "local a = {}".
// Every name must be a plain identifier, so an empty name, as after a trailing comma, fails the
// whole test.
bool isNilOrEmptyTableLocalDecl(std::string_view text) {
  if (text.substr(0, 6) != "local " || text.substr(0, 15) == "local function ") return false;
  if (text.find(';') != std::string_view::npos) return false;
  std::string_view rest = trimSpace(text.substr(6));
  if (rest.empty()) return false;
  std::string_view names = rest;
  size_t eq = rest.find('=');
  if (eq != std::string_view::npos) {
    std::string_view value = trimSpace(rest.substr(eq + 1));
    if (value != "nil" && value != "{}") return false;
    names = rest.substr(0, eq);
  }
  size_t start = 0;
  while (true) {
    size_t comma = names.find(',', start);
    std::string_view name = trimSpace(names.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (name.empty() || !isIdentString(name)) return false;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return true;
}

Lines inlineLocalDoHeaders(const Lines& lines) {
  if (lines.size() < 3) return lines;
  Lines out;
  out.reserve(lines.size());
  const size_t n = lines.size();
  size_t i = 0;
  while (i < n) {
    auto [a, isTag] = parseExactLineTag(lines[i]);
    if (isTag && i + 2 < n) {
      const std::string& decl = lines[i + 1];
      size_t ind = static_cast<size_t>(indentOf(decl));
      std::string_view indent = std::string_view(decl).substr(0, ind);
      if (isNilOrEmptyTableLocalDecl(std::string_view(decl).substr(ind))) {
        size_t doAt = i + 2;
        auto [a2, isTag2] = parseExactLineTag(lines[doAt]);
        // A repeated tag for the same line is stepped over, and the rewrite drops it. A tag with
        // another number stays at doAt and fails the "do" comparison below.
        if (isTag2 && a2 == a) ++doAt;
        // The step above may have moved doAt to n, so the bound is tested again. The line must be
        // exactly the declaration's indentation plus "do".
        if (doAt < n && lines[doAt].size() == ind + 2 &&
            std::string_view(lines[doAt]).substr(0, ind) == indent &&
            std::string_view(lines[doAt]).substr(ind) == "do") {
          bool rewrite = false;
          for (size_t k = doAt + 1; k < n; ++k) {
            std::string_view t = trimSpace(lines[k]);
            if (t.empty() || t == kLineGapSentinel) continue;
            auto [c, isTag3] = parseExactLineTag(lines[k]);
            // Only the first line that is neither blank nor a gap marker decides. From a + 2
            // onwards the "do" has a line of its own and stays there.
            rewrite = isTag3 && c > 0 && c <= a + 1;
            break;  // the closing "end" and any other line give up as well
          }
          if (rewrite) {
            out.push_back(lines[i]);
            out.push_back(decl + "; do");
            i = doAt + 1;
            continue;
          }
        }
      }
    }
    out.push_back(lines[i]);
    ++i;
  }
  return out;
}

// Text appended after a "--" comment would become part of that comment. String literals are masked
// first, so a "--" inside a string does not prevent the join.
bool canJoinSameLine(std::string_view prev, std::string_view line) {
  std::string_view p = trimSpace(prev);
  if (p.empty() || trimSpace(line).empty()) return false;
  return maskStringLiterals(p).find("--") == std::string::npos;
}

// Tells whether the statement goes on after prev, in which case a ";" would break it. Looks at the
// very last byte, so trailing blanks must already be gone, as joinSameLine ensures.
bool isIncompletePrevLine(std::string_view prev) {
  if (prev.empty()) return false;
  static constexpr std::string_view kOpenEnds = "%(*+,-./:<=>[^{";
  if (kOpenEnds.find(prev.back()) != std::string_view::npos) return true;
  static constexpr std::string_view kWords[] = {"then",  "do", "else",   "repeat", "return",
                                                "local", "if", "elseif", "while",  "for",
                                                "until", "in", "and",    "or",     "not"};
  for (std::string_view w : kWords) {
    if (prev == w) return true;
    if (prev.size() > w.size() && prev.substr(prev.size() - w.size()) == w) {
      // The word must stand alone: "x = undo" ends in "do" but is not an open end.
      char before = prev[prev.size() - w.size() - 1];
      if (before == ' ' || before == '\t') return true;
    }
  }
  return false;
}

// True when the last function header found in prev ends exactly at its final ")", so a body
// follows and no ";" may come between. A plain call also ends in ")", hence the pattern search,
// made on masked text so that strings cannot match.
bool isFuncHeaderLine(std::string_view prev) {
  if (prev.empty() || prev.back() != ')') return false;
  std::string masked = maskStringLiterals(prev);
  std::string_view s = masked;
  size_t pos = 0;
  size_t lastEnd = std::string_view::npos;
  re2::StringPiece m;
  const re2::StringPiece text(s.data(), s.size());
  while (pos <= s.size() &&
         funcHeaderPattern().Match(text, pos, s.size(), RE2::UNANCHORED, &m, 1)) {
    size_t end = static_cast<size_t>(m.data() - s.data()) + m.size();
    lastEnd = end;
    // An empty match moves on by one byte, otherwise the loop would never end.
    pos = m.empty() ? end + 1 : end;
  }
  return lastEnd == s.size();
}

std::string joinSameLine(std::string_view prev, std::string_view line) {
  while (!prev.empty() && (prev.back() == ' ' || prev.back() == '\t')) prev.remove_suffix(1);
  line = trimSpace(line);
  std::string_view word;
  re2::StringPiece probe(line.data(), line.size());
  if (RE2::Consume(&probe, firstWordPattern())) {
    // Consume has advanced probe past the match, so the difference in size is the length of the
    // first word.
    word = line.substr(0, line.size() - probe.size());
  } else {
    word = {};
  }
  static constexpr std::string_view kJoinChars = "%)*+,-./:<=>]^}~";
  static constexpr std::string_view kJoinWords[] = {"do",   "or",   "and",   "end",
                                                    "else", "then", "until", "elseif"};
  // True when a space alone separates the two parts. "x = 1" and "y = 2" become "x = 1; y = 2",
  // while "if a then" and "b()" become "if a then b()".
  bool blank = false;
  if (word.size() == 1 && kJoinChars.find(word[0]) != std::string_view::npos) blank = true;
  for (std::string_view w : kJoinWords) blank = blank || word == w;
  // A statement that carries its own leading ";" (one that begins with "(")
  // needs no second one: ";;" does not parse.
  blank = blank || isIncompletePrevLine(prev) || isFuncHeaderLine(prev) ||
          (!prev.empty() && prev.back() == ';') || (!line.empty() && line.front() == ';');
  std::string out(prev);
  out += blank ? " " : "; ";
  out.append(line);
  return out;
}

Result<Lines> alignExactLines(const Lines& lines, int start, int maxLine) {
  int c = std::max(start, 1);
  bool join = false;
  Lines out;
  out.reserve(lines.size());
  for (const std::string& l : lines) {
    auto [n, isTag] = parseExactLineTag(l);
    if (isTag) {
      if (n > c) {
        // Checked before the resize, so a stray large tag ends in an error and not in a huge run
        // of empty lines.
        if (n > maxLine) {
          return DecompileError(formatMessage(
              "exact-line layout: line %d lies beyond the last line %d the chunk can justify", n,
              maxLine));
        }
        out.resize(out.size() + static_cast<size_t>(n - c));
        c = n;
        join = false;
      } else if (n < c && !out.empty()) {
        join = true;
      }
      continue;
    }
    if (trimSpace(l) == kLineGapSentinel) continue;
    if (join && !out.empty() && canJoinSameLine(out.back(), l)) {
      out.back() = joinSameLine(out.back(), l);
    } else {
      // A line that may not be joined gets a line of its own, even though that is later than its
      // tag asked for.
      out.push_back(l);
      ++c;
    }
    join = false;
  }
  return out;
}

// Returns the line of the main chunk's closing RETURN and that of a CLOSEUPVALS directly before
// it, 0 for each one that is absent. Line information that does not match the code, or a failed
// decode, gives {0, 0}.
std::pair<int, int> mainCloseOrEOFLine(const Bytecode& bytecode, bool roblox) {
  if (bytecode.Main < 0 || static_cast<size_t>(bytecode.Main) >= bytecode.Protos.size()) {
    return {0, 0};
  }
  const Proto& p = bytecode.Protos[static_cast<size_t>(bytecode.Main)];
  if (p.Code.empty() || p.LineInfo.size() != p.Code.size()) return {0, 0};
  Result<DecodedInstructions> decoded = decodeInstructions(roblox, p);
  if (!decoded.ok() || decoded->list.empty()) return {0, 0};
  const std::vector<Instruction>& list = decoded->list;
  auto lineAt = [&](int pc) {
    return pc >= 0 && static_cast<size_t>(pc) < p.LineInfo.size()
               ? p.LineInfo[static_cast<size_t>(pc)]
               : 0;
  };
  const Instruction& last = list.back();
  // B holds the number of returned values plus one, so 1 means a return without values. A return
  // with values gives no end line.
  bool bareReturn = last.op == Op::RETURN && last.B == 1;
  int returnLine = bareReturn ? lineAt(last.PC) : 0;
  int closeLine = 0;
  if (list.size() >= 2) {
    const Instruction& before = list[list.size() - 2];
    if (before.op == Op::CLOSEUPVALS && before.NextPC() == last.PC) {
      closeLine = lineAt(before.PC);
      if (bareReturn && returnLine < closeLine) returnLine = closeLine;
    }
  }
  return {returnLine, closeLine};
}

Result<std::string> formatExactOutput(const Bytecode& bytecode, bool roblox, int level,
                                      const Lines& lines) {
  Lines directives;
  if (bytecode.Main >= 0 && static_cast<size_t>(bytecode.Main) < bytecode.Protos.size() &&
      (bytecode.Protos[static_cast<size_t>(bytecode.Main)].Flags & kProtoNativeModule) != 0) {
    directives.emplace_back("--!native");
  }
  if (level == 0) directives.emplace_back("--!optimize 0");
  if (level == 2) directives.emplace_back("--!optimize 2");
  int d = static_cast<int>(directives.size());
  if (d > 0) {
    int m = minTargetLineInLines(lines);
    if (m > 0 && m <= d) {
      directives.clear();
      d = 0;
    }
  }

  // Padding is bounded by what the chunk's own line information can name.
  const int justified = maxJustifiedLine(bytecode);
  // Comparing against the cap minus the margin keeps the addition from overflowing when the
  // recorded line is very large.
  const int maxLine =
      justified >= kExactLineCap - kExactLineMargin ? kExactLineCap : justified + kExactLineMargin;

  // The line on which the text should end, 0 while unknown. A trailing tag sets it and is kept out
  // of the layout, since no statement follows it.
  int e = 0;
  Lines body;
  if (!lines.empty() && parseExactLineTag(lines.back()).second) {
    e = parseExactLineTag(lines.back()).first;
    Lines head(lines.begin(), lines.end() - 1);
    KR_ASSIGN_OR_RETURN(body, alignExactLines(inlineLocalDoHeaders(head), d + 1, maxLine));
  } else {
    KR_ASSIGN_OR_RETURN(body, alignExactLines(inlineLocalDoHeaders(lines), d + 1, maxLine));
  }
  Lines out = std::move(directives);
  out.reserve(out.size() + body.size());
  for (std::string& l : body) out.push_back(std::move(l));
  const int n = static_cast<int>(out.size());

  auto [returnLine, closeLine] = mainCloseOrEOFLine(bytecode, roblox);
  if (e == 0 && returnLine > 0) e = returnLine;
  // A later close line moves a known end down; with no known end it counts only if the text stops
  // short of it.
  if (closeLine > e && (e > 0 || n < closeLine)) e = closeLine;

  auto joined = [&](bool finalFeed) {
    size_t total = 0;
    for (const std::string& l : out) total += l.size() + 1;
    std::string s;
    s.reserve(total);
    for (size_t i = 0; i < out.size(); ++i) {
      if (i > 0) s += '\n';
      s += out[i];
    }
    if (finalFeed) s += '\n';
    return s;
  };
  if (e <= 0) return joined(true);
  // The text already reaches the end line, so a final newline would push the end one line further.
  if (n >= e) return joined(false);
  if (e > maxLine) {
    return DecompileError(formatMessage(
        "exact-line layout: end line %d lies beyond the last line %d the chunk can justify", e,
        maxLine));
  }
  // For e = 1 this gives empty text, where the path below would still add a newline.
  if (n == 0) return std::string(static_cast<size_t>(e - 1), '\n');
  out.resize(static_cast<size_t>(e - 1));
  return joined(true);
}

}  // namespace decompiler
