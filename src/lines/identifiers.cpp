// Identifier and line-text helpers shared by the renaming and typing passes: whole-word renaming
// that leaves strings, comments, member names and parameter lists alone, names in use,
// declaration tests, block ends and class-name-to-local-name conversion.
#include <array>
#include <cstdint>

#include "core/literals.h"
#include "core/text.h"
#include "lines/lines.h"

namespace decompiler {

namespace {

bool identByte(char c) { return isIdentChar(static_cast<unsigned char>(c)); }

// Byte classes of the line lexer, looked up once per byte.
enum : unsigned char { kSpaceByte = 1, kStartByte = 2, kNameByte = 4 };
constexpr std::array<unsigned char, 256> kByteClass = [] {
  std::array<unsigned char, 256> c{};
  for (int b = 0; b < 256; ++b) {
    if (isLineSpace(static_cast<char>(b))) c[static_cast<size_t>(b)] = kSpaceByte;
    const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_';
    if (letter) c[static_cast<size_t>(b)] = kStartByte | kNameByte;
    if (b >= '0' && b <= '9') c[static_cast<size_t>(b)] = kNameByte;
  }
  return c;
}();
inline unsigned char byteClass(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

enum class TokKind { Space, Ident, Punct, String, Literal, Comment };

struct Tok {
  TokKind kind;
  size_t begin;
  size_t end;
};

// Cuts one line into code tokens and the spans that are not code (double-quoted strings, the
// literal text of backtick strings, a trailing comment). Interpolation holes of backtick strings
// are lexed as code again.
class CodeLexer {
 public:
  explicit CodeLexer(std::string_view s) : s_(s) {}

  // Inlined into every walk: most lines are a handful of names, spaces and punctuation.
  [[gnu::always_inline]] inline bool next(Tok& t) {
    const size_t n = s_.size();
    if (i_ >= n) return false;
    size_t b = i_;
    if (!stack_.empty() && !stack_.back().hole) return literalText(t);
    char c = s_[i_];
    const unsigned char k = byteClass(c);
    if (k & kStartByte) {
      ++i_;
      while (i_ < n && (byteClass(s_[i_]) & kNameByte)) ++i_;
      t = {TokKind::Ident, b, i_};
      return true;
    }
    if (k & kSpaceByte) {
      ++i_;
      while (i_ < n && (byteClass(s_[i_]) & kSpaceByte)) ++i_;
      t = {TokKind::Space, b, i_};
      return true;
    }
    if (c == '"') {
      ++i_;
      while (i_ < n && s_[i_] != '"') i_ += s_[i_] == '\\' ? 2 : 1;
      i_ = std::min(i_ + 1, n);
      t = {TokKind::String, b, i_};
      return true;
    }
    if (c == '`') {
      ++i_;
      stack_.push_back({false, 0});
      t = {TokKind::Literal, b, i_};
      return true;
    }
    if (c == '-' && i_ + 1 < n && s_[i_ + 1] == '-') {
      i_ = n;
      t = {TokKind::Comment, b, n};
      return true;
    }
    if (c == '.') {
      while (i_ < n && s_[i_] == '.') ++i_;
      t = {TokKind::Punct, b, i_};
      return true;
    }
    if (!stack_.empty()) {  // inside a hole
      if (c == '{') {
        ++stack_.back().braces;
      } else if (c == '}') {
        if (stack_.back().braces == 0) {
          stack_.pop_back();
        } else {
          --stack_.back().braces;
        }
      }
    }
    ++i_;
    t = {TokKind::Punct, b, i_};
    return true;
  }

 private:
  // Literal text of a backtick string, up to a hole's "{" or the closing backtick.
  bool literalText(Tok& t) {
    const size_t n = s_.size();
    const size_t b = i_;
    while (i_ < n) {
      char c = s_[i_];
      if (c == '\\') {
        i_ = std::min(i_ + 2, n);
      } else if (c == '`') {
        ++i_;
        stack_.pop_back();
        break;
      } else if (c == '{') {
        ++i_;
        stack_.push_back({true, 0});
        break;
      } else {
        ++i_;
      }
    }
    t = {TokKind::Literal, b, i_};
    return true;
  }

  struct Frame {
    bool hole;
    int braces;
  };
  std::string_view s_;
  size_t i_ = 0;
  std::vector<Frame> stack_;
};

bool isExprContextToken(std::string_view t) {
  static constexpr std::string_view kWords[] = {"return", "and",   "or",     "not", "in",
                                                "until",  "while", "elseif", "if"};
  for (std::string_view w : kWords) {
    if (t == w) return true;
  }
  if (t.size() >= 2 && t[0] == '.') return true;  // ".." and "..."
  if (t.size() == 1) {
    static constexpr std::string_view kChars = "=([{,+-*/%^#<>~";
    return kChars.find(t[0]) != std::string_view::npos;
  }
  return false;
}

// The block keywords of a token stream: 'B' for blocks closed by "end" or "until", 'E' for
// if-expressions, which have no "end" (their last "else" closes them). An "if" opens an
// expression where a value is expected: after an operator, "return", "then" or "else" of an
// enclosing if-expression, and the like.
class KeywordBlocks {
 public:
  enum class Step { Other, Function, Closed, Unmatched };

  // A token that is no identifier: an "else" before it no longer matters.
  void punctuation() { prevElseEndedExpr_ = false; }

  // One identifier or keyword, `prevSig` the significant token before it.
  Step word(std::string_view text, std::string_view prevSig) {
    const bool exprCtx =
        !prevSig.empty() && (isExprContextToken(prevSig) ||
                             (prevSig == "then" && !open_.empty() && open_.back() == 'E') ||
                             (prevSig == "else" && prevElseEndedExpr_));
    prevElseEndedExpr_ = false;
    if (text == "function") {
      open_.push_back('B');
      return Step::Function;
    }
    if (text == "do" || text == "repeat") {
      open_.push_back('B');
    } else if (text == "if") {
      open_.push_back(exprCtx ? 'E' : 'B');
    } else if (text == "else") {
      if (!open_.empty() && open_.back() == 'E') {
        open_.pop_back();
        prevElseEndedExpr_ = true;
      }
    } else if (text == "end" || text == "until") {
      while (!open_.empty() && open_.back() == 'E') open_.pop_back();
      if (open_.empty()) return Step::Unmatched;
      open_.pop_back();
      return Step::Closed;
    }
    return Step::Other;
  }

  size_t depth() const { return open_.size(); }

 private:
  std::vector<char> open_;
  bool prevElseEndedExpr_ = false;
};

// Walks the free occurrences of `name` in a line. `copy(text)` receives every piece that is kept;
// `use()` is called for each free occurrence and returns false to stop the walk early.
//
// A free occurrence is an identifier equal to `name` in code text, not after "." or ":", not in a
// function's parameter list, and not inside the body of a one-line function whose parameter list
// binds `name` (block keywords are counted to find that function's "end").
template <class Copy, class Use>
void walkFreeOccurrences(std::string_view s, std::string_view name, Copy&& copy, Use&& use) {
  CodeLexer lex(s);
  Tok t;
  bool member = false;       // the previous significant token was a single "." or ":"
  bool afterFunc = false;    // "function" seen, its parameter list not reached yet
  std::string_view prevSig;  // previous significant token text
  KeywordBlocks blocks;
  std::vector<size_t> shadows;  // block-stack depths of functions whose parameters bind name
  while (lex.next(t)) {
    std::string_view text = s.substr(t.begin, t.end - t.begin);
    switch (t.kind) {
      case TokKind::Space:
        copy(text);
        continue;
      case TokKind::String:
      case TokKind::Literal:
        copy(text);
        member = false;
        afterFunc = false;
        prevSig = "\"";
        continue;
      case TokKind::Comment:
        copy(text);
        return;
      case TokKind::Punct: {
        copy(text);
        if (afterFunc && text == "(") {
          // The parameter list: copied unchanged up to its matching ")".
          size_t listBegin = t.end;
          size_t listEnd = std::string_view::npos;
          int depth = 1;
          while (lex.next(t)) {
            std::string_view inner = s.substr(t.begin, t.end - t.begin);
            if (t.kind == TokKind::Punct && inner == "(") ++depth;
            if (t.kind == TokKind::Punct && inner == ")" && --depth == 0) {
              listEnd = t.begin;
              copy(inner);
              break;
            }
            copy(inner);
          }
          if (listEnd == std::string_view::npos) return;  // unclosed: the rest is copied
          NameSet params;
          extractParamNames(s.substr(listBegin, listEnd - listBegin), params);
          if (params.count(std::string(name)) != 0) shadows.push_back(blocks.depth());
          afterFunc = false;
          member = false;
          prevSig = ")";
          blocks.punctuation();
          continue;
        }
        bool dotOrColon = text == "." || text == ":";
        if (afterFunc && !dotOrColon) afterFunc = false;
        member = dotOrColon;
        prevSig = text;
        blocks.punctuation();
        continue;
      }
      case TokKind::Ident:
        break;
    }
    // An identifier.
    if (member) {
      copy(text);
      member = false;
      prevSig = text;
      continue;
    }
    const KeywordBlocks::Step step = blocks.word(text, prevSig);
    if (step == KeywordBlocks::Step::Function) {
      copy(text);
      afterFunc = true;
    } else {
      if (step == KeywordBlocks::Step::Closed || step == KeywordBlocks::Step::Unmatched) {
        while (!shadows.empty() && shadows.back() > blocks.depth()) shadows.pop_back();
      }
      if (text == name && shadows.empty()) {
        if (!use()) return;
      } else {
        copy(text);
      }
    }
    prevSig = text;
  }
}

bool lineHasSubstring(std::string_view line, std::string_view name) {
  return !name.empty() && line.find(name) != std::string_view::npos;
}

// The names of one line go to add(name).
template <class Add>
void collectReservedLine(std::string_view s, std::string_view registerPrefix,
                         std::string_view requiredPrefix, Add&& add) {
  // Asked only of a first token followed by a single "=": most lines are never trimmed.
  auto indentedListLine = [s] {
    std::string_view trimmed = trimSpace(s);
    return indentOf(s) > 0 && !trimmed.empty() && trimmed.back() == ',';
  };
  CodeLexer lex(s);
  Tok t;
  bool member = false;
  char prevSigChar = 0;  // last byte of the previous significant token, 0 at line start
  bool first = true;     // no significant token yet on this line
  while (lex.next(t)) {
    std::string_view text = s.substr(t.begin, t.end - t.begin);
    if (t.kind == TokKind::Comment) break;
    if (t.kind == TokKind::Space) continue;
    if (t.kind != TokKind::Ident) {
      member = t.kind == TokKind::Punct && (text == "." || text == ":");
      prevSigChar = text.back();
      first = false;
      continue;
    }
    bool skip = member;
    if (!skip && !requiredPrefix.empty() &&
        text.substr(0, requiredPrefix.size()) != requiredPrefix) {
      skip = true;
    }
    if (!skip && isGeneratedReg(text, registerPrefix)) skip = true;
    if (!skip) {
      // A table-constructor key: NAME followed by a single "=".
      size_t j = t.end;
      while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
      bool singleEq = j < s.size() && s[j] == '=' && (j + 1 >= s.size() || s[j + 1] != '=');
      if (singleEq && (prevSigChar == '{' || prevSigChar == ',' || (first && indentedListLine()))) {
        skip = true;
      }
    }
    if (!skip) add(text);
    member = false;
    prevSigChar = text.back();
    first = false;
  }
}

template <class Set>
void collectReservedImpl(const Lines& lines, std::string_view registerPrefix,
                         std::string_view requiredPrefix, Set& out) {
  // Most names come many times ("local", "end", a library table on every term of a long line):
  // a small table of the names inserted last, as views of the unchanged lines, answers most
  // repeats without looking the set up. A name it misses is inserted, which is a no-op when the
  // set has it already.
  std::array<std::string_view, 64> recent{};
  std::string key;
  for (const std::string& line : lines) {
    std::string_view s = line;
    if (!requiredPrefix.empty() && s.find(requiredPrefix) == std::string_view::npos) continue;
    collectReservedLine(s, registerPrefix, requiredPrefix, [&](std::string_view name) {
      std::string_view& slot = recent[(static_cast<unsigned char>(name.front()) * 7u +
                                       static_cast<unsigned char>(name.back()) * 3u + name.size()) &
                                      63u];
      if (slot == name) return;
      slot = name;
      key.assign(name);
      out.insert(key);
    });
  }
}

// Upper-case letters of the scripts class names realistically use: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic. Returns the lower-case letter, or 0 when cp is not upper case.
uint32_t lowerOfUpper(uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 32;
  if (cp >= 0x100 && cp <= 0x17F) {
    // Pairs: upper even / lower odd, except the ranges 0x139-0x148 and 0x179-0x17E (odd upper).
    bool oddUpper = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    if (cp == 0x130 || cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x17F) return 0;
    if (cp == 0x178) return 0xFF;
    if (oddUpper ? (cp % 2 == 1) : (cp % 2 == 0)) return cp + 1;
    return 0;
  }
  if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 32;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
  return 0;
}

}  // namespace

std::string replaceIdentInLine(std::string_view line, std::string_view name,
                               std::string_view replacement) {
  if (!lineHasSubstring(line, name)) return std::string(line);
  std::string out;
  out.reserve(line.size() + replacement.size() * 2);
  walkFreeOccurrences(
      line, name, [&](std::string_view piece) { out.append(piece); },
      [&] {
        out.append(replacement);
        return true;
      });
  return out;
}

bool identInText(std::string_view text, std::string_view name) {
  if (!lineHasSubstring(text, name)) return false;
  bool found = false;
  walkFreeOccurrences(
      text, name, [](std::string_view) {},
      [&] {
        found = true;
        return false;
      });
  return found;
}

void collectReservedInto(const Lines& lines, std::string_view registerPrefix,
                         std::string_view requiredPrefix, std::set<std::string>& out) {
  collectReservedImpl(lines, registerPrefix, requiredPrefix, out);
}

void collectReservedInto(const Lines& lines, std::string_view registerPrefix,
                         std::string_view requiredPrefix, std::unordered_set<std::string>& out) {
  collectReservedImpl(lines, registerPrefix, requiredPrefix, out);
}

void collectReservedOfLine(std::string_view line, std::string_view registerPrefix,
                           std::vector<std::string_view>& out) {
  collectReservedLine(line, registerPrefix, std::string_view(),
                      [&](std::string_view name) { out.push_back(name); });
}

std::pair<std::string, bool> stripNativeAttr(std::string_view line) {
  if (line.substr(0, 8) != "@native ") return {std::string(line), false};
  std::string_view rest = line.substr(8);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  return {std::string(rest), true};
}

std::string_view withoutNativeAttr(std::string_view line) {
  if (line.substr(0, 8) != "@native ") return line;
  line.remove_prefix(8);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

bool localFuncDeclaresName(std::string_view line, std::string_view name) {
  std::string_view s = withoutNativeAttr(line);
  constexpr std::string_view kHead = "local function ";
  return s.size() > kHead.size() + name.size() && s.substr(0, kHead.size()) == kHead &&
         s.substr(kHead.size(), name.size()) == name && s[kHead.size() + name.size()] == '(';
}

bool isFuncDeclHeader(std::string_view line) {
  std::string_view s = withoutNativeAttr(line);
  return s.find("function(") != std::string_view::npos || s.substr(0, 9) == "function " ||
         s.substr(0, 15) == "local function ";
}

bool localDeclaresName(std::string_view line, std::string_view name) {
  std::string_view s = withoutNativeAttr(line);
  if (s.substr(0, 6) != "local " || s.substr(0, 15) == "local function ") return false;
  std::string_view targets = s.substr(6);
  size_t eq = targets.find('=');
  if (eq != std::string_view::npos) targets = targets.substr(0, eq);
  size_t start = 0;
  while (true) {
    size_t comma = targets.find(',', start);
    std::string_view part = trimSpace(targets.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    size_t colon = part.find(':');
    if (colon != std::string_view::npos) part = trimSpace(part.substr(0, colon));
    if (part == name) return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

BoundBodyEnd boundFunctionBodyEnd(const Lines& lines, int header, std::string_view name) {
  const int n = static_cast<int>(lines.size());
  if (header < 0 || header >= n || name.empty()) return {BoundBodyEnd::None, -1, 0};
  KeywordBlocks blocks;
  std::string_view prevSig;
  bool afterFunc = false;
  size_t bound = 0;  // block depth of the outermost function binding name, 0 when none is open
  for (int l = header; l < n; ++l) {
    std::string_view s = lines[static_cast<size_t>(l)];
    if (l > header && s.find("--") == std::string_view::npos &&
        s.find("end") == std::string_view::npos && s.find("until") == std::string_view::npos &&
        s.find("function") == std::string_view::npos && s.find("if") == std::string_view::npos &&
        s.find("do") == std::string_view::npos && s.find("repeat") == std::string_view::npos &&
        s.find("else") == std::string_view::npos) {
      // No block keyword: only the expression context of the next line can change.
      std::string_view t = trimSpace(s);
      if (!t.empty()) {
        size_t w = t.size();
        while (w > 0 && identByte(t[w - 1])) --w;
        prevSig = w == t.size() ? t.substr(t.size() - 1) : t.substr(w);
        blocks.punctuation();
        afterFunc = false;
      }
      continue;
    }
    CodeLexer lex(s);
    Tok t;
    while (lex.next(t)) {
      std::string_view text = s.substr(t.begin, t.end - t.begin);
      if (t.kind == TokKind::Space) continue;
      if (t.kind == TokKind::Comment) break;
      if (t.kind != TokKind::Ident) {
        if (afterFunc && t.kind == TokKind::Punct && text == "(") {
          // The parameter list, on the line of its "(".
          const size_t listBegin = t.end;
          size_t listEnd = std::string_view::npos;
          int depth = 1;
          while (lex.next(t)) {
            std::string_view inner = s.substr(t.begin, t.end - t.begin);
            if (t.kind == TokKind::Punct && inner == "(") ++depth;
            if (t.kind == TokKind::Punct && inner == ")" && --depth == 0) {
              listEnd = t.begin;
              break;
            }
          }
          if (listEnd == std::string_view::npos) return {BoundBodyEnd::Unclear, -1, 0};
          NameSet params;
          extractParamNames(s.substr(listBegin, listEnd - listBegin), params);
          if (bound == 0 && params.count(std::string(name)) != 0) bound = blocks.depth();
          afterFunc = false;
          prevSig = ")";
          blocks.punctuation();
          continue;
        }
        const bool dotOrColon = text == "." || text == ":";
        if (afterFunc && !dotOrColon) afterFunc = false;
        prevSig = t.kind == TokKind::Punct ? text : std::string_view("\"");
        blocks.punctuation();
        continue;
      }
      const KeywordBlocks::Step step = blocks.word(text, prevSig);
      if (step == KeywordBlocks::Step::Function) {
        afterFunc = true;
      } else if (step == KeywordBlocks::Step::Unmatched && l > header) {
        return {BoundBodyEnd::Unclear, -1, 0};  // closes a block opened before the header
      } else if (step == KeywordBlocks::Step::Closed && bound != 0 && blocks.depth() < bound) {
        if (l == header) {
          bound = 0;  // a function of the header line that ends on it
        } else {
          return {BoundBodyEnd::Found, l, t.end};
        }
      }
      prevSig = text;
    }
    if (l == header && bound == 0) return {BoundBodyEnd::None, -1, 0};
  }
  return {BoundBodyEnd::Unclear, -1, 0};
}

int blockEnd(const Lines& lines, int index, int depth) {
  const int n = static_cast<int>(lines.size());
  if (depth <= 0) return n;
  for (int j = std::max(index + 1, 0); j < n; ++j) {
    const std::string& l = lines[static_cast<size_t>(j)];
    int ind = indentOf(l);
    if (ind >= depth) continue;
    std::string_view t = trimSpace(l);
    if (t.empty() || t == kLineGapSentinel) continue;
    if (depth == ind + 4 && t.substr(0, 5) == "until") return j + 1;
    return j;
  }
  return n;
}

std::string lowerCamel(std::string_view text) {
  if (text.empty()) return std::string();
  // The characters with their offsets; a byte that is not a character stands alone.
  std::vector<std::pair<Utf8Char, size_t>> chars;
  chars.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    Utf8Char c = decodeUtf8(text, i);
    chars.emplace_back(c, i);
    i += c.len;
  }
  auto lowered = [&](size_t k) {
    const int32_t cp = chars[k].first.cp;
    return cp < 0 ? 0u : lowerOfUpper(static_cast<uint32_t>(cp));
  };
  size_t upper = 0;
  while (upper < chars.size() && lowered(upper) != 0) ++upper;
  if (upper == 0) return std::string(text);
  size_t lowerCount = upper == chars.size() ? upper : (upper == 1 ? 1 : upper - 1);
  std::string out;
  out.reserve(text.size());
  for (size_t k = 0; k < chars.size(); ++k) {
    if (k < lowerCount)
      appendUtf8(out, lowered(k));
    else
      out.append(text.substr(chars[k].second, chars[k].first.len));
  }
  return out;
}

}  // namespace decompiler
