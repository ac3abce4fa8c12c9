// Further names for parameters: from the place the function is written (the handler of a Roblox
// signal or callback, the comparator of table.sort, the operand of a metamethod), from the list
// the body adds them to, and from the kind of value the body treats them as (a function it calls,
// a string it runs string methods on, a list, a table, a number, a connection).
#include "naming/param_rules.h"

#include <re2/re2.h>

#include <algorithm>

#include "core/lazyregex.h"
#include "core/literals.h"
#include "naming/refine.h"
#include "naming/shapes.h"
#include "types/types.h"

namespace decompiler {

namespace {

bool identByte(char c) { return isIdentChar(static_cast<unsigned char>(c)); }

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The text starts with a decimal or hexadecimal number literal (an optional unary minus first).
bool startsWithNumber(std::string_view s) {
  if (!s.empty() && s.front() == '-') s = trimLeft(s.substr(1));
  return !s.empty() && s.front() >= '0' && s.front() <= '9';
}

// The text ends with a number literal that is not the tail of an identifier (r1 is no number).
bool endsWithNumber(std::string_view s) {
  size_t i = s.size();
  while (i > 0 && (identByte(s[i - 1]) || s[i - 1] == '.')) --i;
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

// The binary metamethods whose second operand is the other value of the operation.
bool isBinaryMetamethod(std::string_view name) {
  static constexpr std::string_view kNames[] = {"__eq",  "__lt",  "__le",    "__add",
                                                "__sub", "__mul", "__div",   "__idiv",
                                                "__mod", "__pow", "__concat"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The string methods: a value they are called on with ":" is a string.
bool isStringMethod(std::string_view name) {
  static constexpr std::string_view kNames[] = {"sub",   "lower",   "upper", "find", "gsub",
                                                "match", "gmatch",  "byte",  "rep",  "len",
                                                "split", "reverse", "format"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The table-library functions that take a list first.
bool endsWithListCall(std::string_view before) {
  static constexpr std::string_view kCalls[] = {
      "ipairs(",       "table.insert(", "table.remove(", "table.concat(", "table.sort(",
      "table.unpack(", "unpack(",       "table.find(",   "table.clear(",  "table.move("};
  for (std::string_view c : kCalls) {
    if (!endsWith(before, c)) continue;
    const size_t at = before.size() - c.size();
    if (at == 0 || !(identByte(before[at - 1]) || before[at - 1] == '.')) return true;
  }
  return false;
}

// `before` ends with "<lib>.<name>(" for the given library.
bool endsWithLibraryCall(std::string_view before, std::string_view lib) {
  if (before.empty() || before.back() != '(') return false;
  size_t i = before.size() - 1;
  while (i > 0 && identByte(before[i - 1])) --i;
  if (i == before.size() - 1 || i <= lib.size() || before[i - 1] != '.') return false;
  const size_t at = i - 1 - lib.size();
  return before.substr(at, lib.size()) == lib && (at == 0 || !identByte(before[at - 1])) &&
         (at == 0 || before[at - 1] != '.');
}

// The calls that take a function first: the value is called later.
bool endsWithFunctionTakingCall(std::string_view before) {
  static constexpr std::string_view kCalls[] = {
      "pcall(",      "xpcall(",     "coroutine.wrap(", "task.spawn(",
      "task.defer(", "task.delay(", "spawn(",          "coroutine.create("};
  for (std::string_view c : kCalls) {
    if (!endsWith(before, c)) continue;
    const size_t at = before.size() - c.size();
    if (at == 0 || !(identByte(before[at - 1]) || before[at - 1] == '.')) return true;
  }
  return false;
}

// The call whose argument list holds the byte at pos: the callee text before its "(" and the
// argument position (from 0); false when pos stands in no call's parentheses.
bool enclosingCall(std::string_view line, size_t pos, std::string_view& callee, int& arg,
                   bool& method) {
  int depth = 0, commas = 0;
  for (size_t i = pos; i-- > 0;) {
    const char c = line[i];
    if (c == ')' || c == ']' || c == '}') {
      ++depth;
    } else if (c == '[' || c == '{') {
      if (depth == 0) return false;
      --depth;
    } else if (c == '(') {
      if (depth > 0) {
        --depth;
        continue;
      }
      size_t b = i;
      while (b > 0 && (identByte(line[b - 1]) || line[b - 1] == '.')) --b;
      callee = line.substr(b, i - b);
      arg = commas;
      method = b > 0 && line[b - 1] == ':';
      return !callee.empty();
    } else if (c == ',' && depth == 0) {
      ++commas;
    }
  }
  return false;
}

// Library and constructor calls that take a number at the argument position.
bool numericArgument(std::string_view callee, int arg) {
  if (startsWith(callee, "math.") || startsWith(callee, "bit32.")) return true;
  static constexpr std::string_view kAll[] = {"string.char", "utf8.char",       "Vector3.new",
                                              "Vector2.new", "Color3.fromRGB",  "Color3.new",
                                              "UDim2.new",   "UDim2.fromScale", "UDim2.fromOffset",
                                              "UDim.new",    "task.wait",       "table.create"};
  for (std::string_view c : kAll)
    if (callee == c) return true;
  if (callee == "string.rep") return arg == 1;
  if (callee == "string.byte" || callee == "utf8.offset" || callee == "utf8.codepoint")
    return arg == 1 || arg == 2;
  if (startsWith(callee, "buffer.read") || startsWith(callee, "buffer.write")) return arg == 1;
  if (callee == "string.sub") return arg == 1 || arg == 2;
  if (callee == "task.delay" || callee == "select") return arg == 0;
  return false;
}

// Ordering, equality and additive operators with a number on the other side.
bool numericOperatorAfter(std::string_view after) {
  static constexpr std::string_view kOps[] = {"<=", ">=", "==", "~=", "//", "<",
                                              ">",  "+",  "-",  "%",  "^"};
  for (std::string_view op : kOps) {
    if (!startsWith(after, op)) continue;
    std::string_view rest = trimLeft(after.substr(op.size()));
    if (op == "-" && startsWith(rest, "-")) return false;  // a comment
    return startsWithNumber(rest);
  }
  return false;
}

bool numericOperatorBefore(std::string_view before) {
  static constexpr std::string_view kOps[] = {"<=", ">=", "==", "~=", "//", "<",
                                              ">",  "+",  "-",  "%",  "^"};
  for (std::string_view op : kOps) {
    if (!endsWith(before, op)) continue;
    std::string_view rest = trimRight(before.substr(0, before.size() - op.size()));
    if (op == "-" && endsWith(rest, "-")) return false;
    if (op == "<" || op == ">") {
      // "<=" and ">=" were tried first; a lone "=" before "<" would be no operator.
      if (!rest.empty() && (rest.back() == '=' || rest.back() == '~')) return false;
    }
    return endsWithNumber(rest);
  }
  return false;
}

// The value kinds the body shows; a name is given only when they agree.
struct ValueUse {
  bool called = false, stringUse = false, listUse = false, tableUse = false, numberUse = false;
  bool length = false, indexed = false, field = false, otherMethod = false, connection = false;
  bool bufferUse = false;
  std::string guard;     // the one type name compared with type(v), "?" when there are several
  std::string listName;  // the one list v is added to ("?" when there are several)
  std::string apiName;   // the one Roblox method parameter v is passed to ("?": several or none)
  // Weaker uses, read only when none of the above names the value.
  bool arith = false;        // an operand of arithmetic or of an ordering with another value
  bool concat = false;       // joined into a string with ".."
  bool truth = false;        // tested for truth alone (if v then, not v, v and ...)
  bool boolCompare = false;  // compared with true or false
  bool key = false;          // the key of an index: t[v]
  bool plain = false;        // any other use: returned, passed on, stored, compared, assigned
  bool assigned = false;     // v = ... as a statement
};

void noteGuard(ValueUse& u, std::string_view type) {
  if (u.guard.empty()) {
    u.guard = std::string(type);
  } else if (u.guard != type) {
    u.guard = "?";
  }
}

// `text` ends with the word w (no identifier byte before it).
bool endsWithWord(std::string_view text, std::string_view w) {
  return endsWith(text, w) &&
         (text.size() == w.size() || !identByte(text[text.size() - w.size() - 1]));
}

// `text` starts with the word w (no identifier byte after it).
bool startsWithWord(std::string_view text, std::string_view w) {
  return startsWith(text, w) && (text.size() == w.size() || !identByte(text[w.size()]));
}

// The statement is a condition whose every operand is tested for truth: if/elseif/while/until.
bool conditionLine(std::string_view line) {
  std::string_view t = trimSpace(line);
  return startsWithWord(t, "if") || startsWithWord(t, "elseif") || startsWithWord(t, "while") ||
         startsWithWord(t, "until");
}

// An arithmetic operator ends `before`: a binary or unary one, or a compound assignment whose
// value v is. Concatenation and comments are no arithmetic.
bool arithmeticBefore(std::string_view before) {
  if (before.empty()) return false;
  std::string_view b = before;
  if (b.back() == '=') {
    b.remove_suffix(1);
    if (endsWith(b, "..") || b.empty()) return false;
    const char c = b.back();
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '^';
  }
  const char c = b.back();
  if (c == '-') return !endsWith(b, "--");
  return c == '+' || c == '*' || c == '/' || c == '%' || c == '^';
}

bool arithmeticAfter(std::string_view after) {
  if (after.empty()) return false;
  if (startsWith(after, "--") || startsWith(after, "->")) return false;
  const char c = after.front();
  if (c != '+' && c != '-' && c != '*' && c != '/' && c != '%' && c != '^') return false;
  // v += x: a compound assignment to v adds to it.
  return true;
}

// An ordering with something that is not a number literal (those are read as numbers already).
bool orderingBefore(std::string_view before) {
  if (endsWith(before, "<=") || endsWith(before, ">=")) return true;
  if (before.empty()) return false;
  const char c = before.back();
  return (c == '<' || c == '>') && !endsWith(before, "->");
}

bool orderingAfter(std::string_view after) {
  return (startsWith(after, "<") || startsWith(after, ">")) && !startsWith(after, "<<");
}

// The weaker uses of one occurrence of v; every occurrence no other rule reads counts as plain.
void readWeakUse(std::string_view before, std::string_view after, bool condition, ValueUse& u) {
  if (startsWith(after, "(") || startsWith(after, ":") || startsWith(after, "[") ||
      (startsWith(after, ".") && !startsWith(after, "..")))
    return;                           // called, a method, indexed, a field: read by the value kinds
  if (endsWith(before, "#")) return;  // a length
  bool read = false;
  if (arithmeticBefore(before) || arithmeticAfter(after) || orderingBefore(before) ||
      orderingAfter(after)) {
    u.arith = true;
    read = true;
  }
  if (endsWith(before, "..") || endsWith(before, "..=") || startsWith(after, "..")) {
    u.concat = true;
    read = true;
  }
  if (endsWith(before, "[") && startsWith(after, "]")) {
    u.key = true;
    read = true;
  }
  const bool eq = startsWith(after, "==") || startsWith(after, "~=");
  const bool eqBefore = endsWith(before, "==") || endsWith(before, "~=");
  if (eq || eqBefore) {
    std::string_view other =
        eq ? trimLeft(after.substr(2)) : trimRight(before.substr(0, before.size() - 2));
    auto is = [&](std::string_view w) {
      return eq ? startsWithWord(other, w) : endsWithWord(other, w);
    };
    if (is("true") || is("false")) {
      u.boolCompare = true;
      read = true;
    } else if (is("nil")) {
      read = true;  // an optional value says nothing of its kind
    }
  }
  // Tested for truth: the operand of `not`, the left operand of `and`, or a whole operand of a
  // condition that only joins tests with and/or.
  const bool openTest = endsWithWord(before, "not") || startsWithWord(after, "and") ||
                        ((endsWithWord(before, "if") || endsWithWord(before, "elseif")) &&
                         startsWithWord(after, "then"));  // if-expressions too
  const bool condBefore = endsWithWord(before, "if") || endsWithWord(before, "elseif") ||
                          endsWithWord(before, "while") || endsWithWord(before, "until") ||
                          endsWithWord(before, "and") || endsWithWord(before, "or");
  const bool condAfter = startsWithWord(after, "then") || startsWithWord(after, "do") ||
                         startsWithWord(after, "and") || startsWithWord(after, "or") ||
                         (after.empty() && endsWithWord(before, "until"));
  if (openTest || (condition && condBefore && condAfter)) {
    u.truth = true;
    read = true;
  }
  if (!read) u.plain = true;
  const bool statementStart = before.empty() || endsWithWord(before, "then") ||
                              endsWithWord(before, "do") || endsWithWord(before, "else");
  if (statementStart && startsWith(after, "=") && !startsWith(after, "==")) u.assigned = true;
}

// Reads every use of v in one line (strings masked, comment cut off).
void readUses(std::string_view raw, std::string_view v, ValueUse& u) {
  std::string masked = maskStringLiterals(raw);
  std::string_view line = masked;
  const size_t comment = line.find("--");
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  const bool forHeader = startsWith(trimLeft(line), "for ");
  for (size_t pos = line.find(v); pos != std::string_view::npos; pos = line.find(v, pos + 1)) {
    const size_t end = pos + v.size();
    if (pos > 0 && (identByte(line[pos - 1]) || line[pos - 1] == '.' || line[pos - 1] == ':'))
      continue;
    if (end < line.size() && identByte(line[end])) continue;
    const std::string_view before = trimRight(line.substr(0, pos));
    const std::string_view after = trimLeft(line.substr(end));
    if (startsWith(after, "(")) {
      u.called = true;
    } else if (startsWith(after, ":")) {
      size_t e = 1;
      while (e < after.size() && identByte(after[e])) ++e;
      if (e < after.size() && after[e] == '(' && isStringMethod(after.substr(1, e - 1))) {
        u.stringUse = true;
      } else {
        u.otherMethod = true;
      }
    } else if (startsWith(after, "[")) {
      u.indexed = true;
    } else if (startsWith(after, ".") && !startsWith(after, "..")) {
      u.field = true;
    }
    // #v (not #v.field or #v[k], the length of something v holds).
    if (endsWith(before, "#") && !startsWith(after, ".") && !startsWith(after, "[") &&
        !startsWith(after, ":") && !startsWith(after, "("))
      u.length = true;
    const bool firstArg = startsWith(after, ",") || startsWith(after, ")");
    if (firstArg) {
      if (endsWithListCall(before)) u.listUse = true;
      if ((endsWith(before, "pairs(") && !endsWith(before, "ipairs(")) || endsWith(before, "next("))
        u.tableUse = true;
      if (endsWithLibraryCall(before, "string") || endsWithLibraryCall(before, "utf8"))
        u.stringUse = true;
      if (endsWithLibraryCall(before, "buffer")) u.bufferUse = true;
      if (endsWithFunctionTakingCall(before)) u.called = true;
    }
    std::string_view callee;
    int arg = 0;
    bool method = false;
    if ((startsWith(after, ",") || startsWith(after, ")")) &&
        (endsWith(before, "(") || endsWith(before, ",")) &&
        enclosingCall(line, pos, callee, arg, method)) {
      if (method) {
        // An argument of a Roblox method: the name the API gives that parameter.
        std::vector<std::string> names = RobloxMethodParamNames(callee);
        std::string_view name =
            static_cast<size_t>(arg) < names.size() ? std::string_view(names[arg]) : "";
        if (name.empty()) {
          u.apiName = "?";
        } else if (u.apiName.empty()) {
          u.apiName = std::string(name);
        } else if (u.apiName != name) {
          u.apiName = "?";
        }
      } else if (numericArgument(callee, arg)) {
        u.numberUse = true;
      }
    }
    if ((startsWith(after, "%") || startsWith(after, "^")) && !startsWith(after, "%=")) {
      u.numberUse = true;  // vectors have no remainder or power
    }
    if ((endsWith(before, "%") || endsWith(before, "^")) && before.size() > 1) u.numberUse = true;
    // #v + 1: the length is the number.
    if ((numericOperatorAfter(after) && !endsWith(before, "#")) || numericOperatorBefore(before))
      u.numberUse = true;
    // Compared with a string literal (masked to ""): a string.
    if (((startsWith(after, "==") || startsWith(after, "~=")) &&
         startsWith(trimLeft(after.substr(2)), "\"\"")) ||
        ((endsWith(before, "==") || endsWith(before, "~=")) &&
         endsWith(trimRight(before.substr(0, before.size() - 2)), "\"\"")))
      u.stringUse = true;
    // Compound assignments to v: a counter or a text.
    if (before.empty() || endsWith(before, "then") || endsWith(before, "do") ||
        endsWith(before, "else")) {
      if ((startsWith(after, "+=") || startsWith(after, "-=")) &&
          startsWithNumber(trimLeft(after.substr(2))))
        u.numberUse = true;
      if (startsWith(after, "..=")) u.stringUse = true;
    }
    if (startsWith(after, ":Disconnect(")) u.connection = true;
    // Added to a list: table.insert(list, v) or list[#list + 1] = v.
    std::string_view target;
    if (startsWith(after, ")") && endsWith(before, ",")) {
      const size_t call = before.rfind("table.insert(");
      if (call != std::string_view::npos && before.find(',', call) == before.size() - 1)
        target = trimSpace(before.substr(call + 13, before.size() - 1 - (call + 13)));
    } else if (after.empty() && endsWith(before, "] =")) {
      const size_t hash = before.find("[#");
      if (hash != std::string_view::npos) {
        target = trimSpace(before.substr(0, hash));
        std::string_view inner = before.substr(hash + 2);
        if (!startsWith(inner, target)) target = {};
      }
    }
    if (!target.empty()) {
      size_t k = target.size();
      while (k > 0 && identByte(target[k - 1])) --k;
      std::string_view last = target.substr(k);
      if (u.listName.empty()) {
        u.listName = std::string(last);
      } else if (u.listName != last) {
        u.listName = "?";
      }
    }
    // The limit or step of a numeric for loop.
    if (forHeader && before.find('=') != std::string_view::npos &&
        before.find(" in ") == std::string_view::npos &&
        (endsWith(before, ",") || endsWith(before, "=")) &&
        (startsWith(after, "do") || startsWith(after, ",")))
      u.numberUse = true;
    if ((endsWith(before, "type(") || endsWith(before, "typeof(")) && startsWith(after, ")")) {
      // The compared type name is in a string: read it from the raw line at the same place.
      std::string_view rawRest = raw;
      const size_t at = rawRest.find(std::string(v) + ")");
      if (at != std::string_view::npos) {
        std::string_view r = trimLeft(rawRest.substr(at + v.size() + 1));
        if (startsWith(r, "==") || startsWith(r, "~=")) {
          r = trimLeft(r.substr(2));
          if (startsWith(r, "\"")) {
            const size_t close = r.find('"', 1);
            if (close != std::string_view::npos) noteGuard(u, r.substr(1, close - 1));
          }
        }
      }
    }
    readWeakUse(before, after, conditionLine(line), u);
  }
}

// The name for the kind of value, or "" when the uses disagree or say too little.
std::string_view valueKindName(const ValueUse& u) {
  bool fn = u.called, str = u.stringUse, list = u.listUse, tbl = u.tableUse, num = u.numberUse;
  // A function that asks for the type of its parameter expects more than one kind of value.
  if (!u.guard.empty()) return {};
  if (u.connection) {
    const bool alone = !(fn || str || list || tbl || num || u.indexed || u.length || u.field);
    return alone ? "connection" : "";
  }
  if (list && tbl) tbl = false;  // both ipairs and pairs: still a list
  const int kinds = fn + str + list + tbl + num + u.bufferUse;
  if (kinds > 1) return {};
  if (u.bufferUse) return u.indexed || u.length || u.field || u.otherMethod ? "" : "buf";
  if (fn) return u.indexed || u.length || u.field || u.otherMethod ? "" : "fn";
  if (str) return u.indexed || u.field || u.otherMethod ? "" : "str";
  if (num) return u.indexed || u.length || u.field || u.otherMethod ? "" : "n";
  if (list) return u.field || u.otherMethod ? "" : "list";
  if (tbl) return "tbl";
  if (u.indexed && !u.field && !u.otherMethod) return u.length ? "list" : "tbl";
  return {};
}

// The declared names of a `for` header.
bool forDeclares(std::string_view trimmed, std::string_view v) {
  if (!startsWith(trimmed, "for ")) return false;
  std::string_view rest = trimmed.substr(4);
  size_t stop = rest.find(" in ");
  const size_t eq = rest.find('=');
  if (stop == std::string_view::npos || (eq != std::string_view::npos && eq < stop)) stop = eq;
  if (stop == std::string_view::npos) return false;
  for (std::string_view p : splitTopLevelParams(rest.substr(0, stop)))
    if (trimSpace(p) == v) return true;
  return false;
}

// The Roblox class a receiver's name points to: humanoid -> Humanoid, intValue2 -> IntValue,
// Players -> Players; "" when the name is no class name.
std::string receiverClassName(std::string_view receiver) {
  while (!receiver.empty() &&
         ((receiver.back() >= '0' && receiver.back() <= '9') || receiver.back() == '_'))
    receiver.remove_suffix(1);
  if (receiver.empty()) return {};
  std::string cls(receiver);
  if (cls[0] >= 'a' && cls[0] <= 'z') cls[0] = static_cast<char>(cls[0] - 'a' + 'A');
  return IsRobloxClassName(cls) ? cls : std::string();
}

}  // namespace

std::vector<nameCandidate> inferParamContextNames(std::string_view line, int open, size_t count) {
  std::vector<nameCandidate> out(count);
  if (open < 0 || static_cast<size_t>(open) > line.size()) return out;
  // The "function" keyword of the header and what stands before it and between it and "(".
  const std::string_view head = line.substr(0, static_cast<size_t>(open));
  const size_t kw = head.rfind("function");
  if (kw == std::string_view::npos) return out;
  const std::string_view before = trimRight(head.substr(0, kw));
  const std::string_view fname = trimSpace(head.substr(kw + 8));
  auto set = [&](size_t k, std::string_view name, int score, const char* label) {
    if (k < count && !name.empty() && isIdentString(name) && !isLuauKeyword(name))
      out[k] = nameCandidate{std::string(name), score, label};
  };
  auto handler = [&](std::string_view member, bool callback, std::string_view receiver = {}) {
    std::vector<std::string> names =
        RobloxHandlerParamNames(member, callback, receiverClassName(receiver));
    for (size_t k = 0; k < names.size(); ++k) set(k, names[k], 90, "signal-handler-param");
  };

  static const LazyRegex kSort(R"((?:^|[^A-Za-z0-9_.])table\.sort\(.*,\s*$)");
  re2::StringPiece in(before.data(), before.size());
  static const LazyRegex kTagSignal(
      R"(:GetInstance(?:Added|Removed)Signal\(.*\):(?:Connect|Once|ConnectParallel)\(\s*$)");
  std::string_view member, receiver;
  // Each pattern is tried only where its fixed text occurs (a pattern compiles on first use).
  auto holds = [&](std::string_view s) { return before.find(s) != std::string_view::npos; };
  const bool assigns = holds("=");
  if (holds(":GetInstance") && RE2::PartialMatch(in, kTagSignal)) {
    // CollectionService hands the tagged instance to the handler.
    set(0, "instance", 90, "signal-handler-param");
    return out;
  }
  if ((holds(":Connect") || holds(":Once")) && matchSignalConnect(before, receiver, member)) {
    handler(member, false, receiver);
    return out;
  }
  if (fname.empty() && assigns && matchDotFieldAssignTail(before, member)) {
    handler(member, true);
  } else if (!fname.empty() && before.empty() && matchMemberTail(fname, member)) {
    if (fname.find('.') != std::string_view::npos || fname.find(':') != std::string_view::npos)
      handler(member, true);
  }
  if (count == 2 && holds("table.sort(") && RE2::PartialMatch(in, kSort)) {
    set(0, "a", 85, "sort-comparator");
    set(1, "b", 85, "sort-comparator");
    return out;
  }
  // Metamethods: written as methods (function T:__eq(other)), as functions of the class table
  // (function T.__index(t, key)) or as fields of a metatable constructor (__index = function).
  std::string meta;
  bool method = false;
  if (!fname.empty()) {
    const size_t sep = fname.find_last_of(".:");
    if (sep != std::string_view::npos) {
      meta = std::string(fname.substr(sep + 1));
      method = fname[sep] == ':';
    }
  } else if (assigns && matchFieldAssignTail(before, member)) {
    meta = member;
  }
  if (!startsWith(meta, "__")) return out;
  const size_t self = method ? 0 : 1;  // the position after the table operand
  if (isBinaryMetamethod(meta)) {
    if (method) set(0, "other", 85, "metamethod-operand");
  } else if (meta == "__index") {
    set(self, "key", 85, "metamethod-operand");
  } else if (meta == "__newindex") {
    set(self, "key", 85, "metamethod-operand");
    set(self + 1, "value", 85, "metamethod-operand");
  }
  return out;
}

namespace {

// Reads the uses of v in lines [from, to), skipping nested declarations of the same name.
ValueUse scanUses(const RefineText& text, int from, int to, std::string_view v) {
  const std::vector<int>& list = text.regLines(v);
  ValueUse u;
  int skipUntil = -1;
  for (auto it = std::lower_bound(list.begin(), list.end(), from); it != list.end() && *it < to;
       ++it) {
    const int l = *it;
    if (l < skipUntil) continue;
    const std::string& line = text[l];
    if (!hasWordBoundary(line, v)) continue;
    const std::string_view t = trimSpace(line);
    const int d = text.indent(l);
    // A nested declaration of the same name hides the parameter: its uses say nothing about it.
    if (localDeclaresName(t, v) || localFuncDeclaresName(t, v)) {
      skipUntil = text.blockEnd(l, d);
      continue;
    }
    if (forDeclares(t, v)) {
      skipUntil = text.blockEnd(l, d + 4);
      continue;
    }
    if (hasParameter(line, v)) {
      skipUntil = text.blockEnd(l, d + 4);
      continue;
    }
    readUses(line, v, u);
  }
  return u;
}

}  // namespace

nameCandidate inferParamValueKind(const RefineText& text, int from, int to, std::string_view v) {
  if (v.empty()) return {};
  const ValueUse u = scanUses(text, from, to, v);
  if (!u.listName.empty() && u.listName != "?") {
    std::string one = singular(u.listName);
    if (!one.empty() && !isLuauKeyword(one) && !isGeneratedReg(one, text.prefix()))
      return nameCandidate{std::move(one), 85, "list-element"};
  }
  if (!u.apiName.empty() && u.apiName != "?" && isIdentString(u.apiName) &&
      !isLuauKeyword(u.apiName) && !isGeneratedReg(u.apiName, text.prefix()))
    return nameCandidate{u.apiName, 85, "api-method-param"};
  std::string_view name = valueKindName(u);
  if (name.empty()) return {};
  return nameCandidate{std::string(name), 80, "value-kind"};
}

ParamUse inferParamUse(const RefineText& text, int from, int to, std::string_view v) {
  ParamUse out;
  if (v.empty()) return out;
  const ValueUse u = scanUses(text, from, to, v);
  out.object = (u.field || u.otherMethod) && !u.called && !u.assigned;
  // A function that asks for the type of its parameter takes more than one kind of value.
  if (!u.guard.empty()) {
    out.role = ParamRole::Value;
    return out;
  }
  const bool kindUse = u.called || u.stringUse || u.listUse || u.tableUse || u.length ||
                       u.bufferUse || u.indexed || u.connection;
  if (kindUse) return out;
  if (u.field || u.otherMethod) {
    // Only its fields and methods are used (it may be tested or passed on): an object.
    if (!u.numberUse && !u.arith && !u.concat && !u.key) out.role = ParamRole::Object;
    return out;
  }
  // Joined into text and computed with: a number (vectors and tables cannot be concatenated).
  if (u.numberUse || (u.arith && u.concat)) {
    out.role = u.key ? ParamRole::None : ParamRole::Number;
    return out;
  }
  if (u.arith + u.concat + u.key > 1) return out;
  if (u.arith) {
    out.role = ParamRole::Operand;
  } else if (u.concat) {
    out.role = ParamRole::Text;
  } else if (u.key) {
    out.role = ParamRole::Key;
  } else if ((u.truth || u.boolCompare) && !u.plain) {
    out.role = ParamRole::Flag;
  } else if (u.plain) {
    out.role = ParamRole::Value;
  }
  return out;
}

}  // namespace decompiler
