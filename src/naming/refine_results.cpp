// Locals that hold the results of a call, named by what the call gives: the status and value of a
// protected call, the conventional results of a few library functions, the names the script's own
// function returns, and the noun of a getter or factory ("getPlayerData()" -> playerData); a single
// value may also be named by the field it reads with a default, the plural list it is an element
// of, or the record key it is stored under.
#include "naming/refine_results.h"

#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "core/lazyregex.h"
#include "core/literals.h"
#include "core/text.h"
#include "naming/refine.h"
#include "naming/refine_internal.h"
#include "naming/shapes.h"

namespace decompiler {

namespace {

constexpr std::string_view kConflict = "\x01";

// A returned expression that can lend its name to the caller's local: a plain identifier that says
// more than one letter, is no generated or numbered name, and is not the implicit self.
bool usableReturnName(std::string_view e, std::string_view prefix) {
  if (e.size() < 2 || !isIdentString(e) || isLuauKeyword(e) || e == "self") return false;
  if (isGeneratedReg(e, prefix) || hasGeneratedPrefix(e, prefix)) return false;
  return !(e.back() >= '0' && e.back() <= '9');
}

// The callee of a call expression "callee(...)" that makes up the whole text, or "" when the text
// is not one call (a method call keeps its colon).
std::string_view wholeCallee(std::string_view expr) {
  size_t k = 0;
  while (k < expr.size()) {
    const char c = expr[k];
    if (isWordByte(c) || c == '.' || c == ':') {
      ++k;
      continue;
    }
    break;
  }
  if (k == 0 || k >= expr.size() || expr[k] != '(' || expr.back() != ')') return {};
  if (findMatchingParen(expr, k) != static_cast<int>(expr.size()) - 1) return {};
  std::string_view callee = expr.substr(0, k);
  if (!isIdentString(callee.substr(0, 1)) || callee.back() == '.' || callee.back() == ':')
    return {};
  return callee;
}

// The last name of a dotted or method callee: "M.get" and "obj:get" give "get".
std::string_view lastSegment(std::string_view callee) {
  const size_t cut = callee.find_last_of(".:");
  return cut == std::string_view::npos ? callee : callee.substr(cut + 1);
}

// Library calls whose results have conventional names, by position.
const std::vector<std::string>* libraryResults(std::string_view callee) {
  static const std::unordered_map<std::string, std::vector<std::string>> kResults = {
      {"pcall", {"ok", "result"}},
      {"xpcall", {"ok", "result"}},
      {"coroutine.resume", {"ok", "value"}},
      {"coroutine.running", {"thread", "isMain"}},
      {"string.find", {"start", "finish"}},
      {"next", {"key", "value"}},
      {"math.modf", {"integer", "fraction"}},
  };
  auto it = kResults.find(std::string(callee));
  return it == kResults.end() ? nullptr : &it->second;
}

// The one value of a library call whose name depends on its arguments, or "".
std::string oneLibraryResult(std::string_view callee, std::string_view call) {
  if (callee == "select") return startsWith(call, "select(\"#\"") ? "count" : "arg";
  if (callee == "coroutine.wrap") return "generator";
  if (callee == "table.remove") return "removed";
  if (callee == "require") {
    // require("./util"), require("@pkg/json"): the module's last path name.
    static const LazyRegex kPath(
        R"re(^require\("(?:[^"]*/)?([A-Za-z_][A-Za-z0-9_]*)(?:\.luau?)?"\)$)re");
    std::string module;
    if (!RE2::FullMatch(re2::StringPiece(call.data(), call.size()), kPath, &module)) return {};
    std::string name = lowerCamel(module);
    return name.size() < 2 || isLuauKeyword(name) ? std::string() : name;
  }
  return {};
}

// "getPlayerData", "makeButton", "LoadAnimation" -> the noun after the verb, lower camel case.
std::string verbNoun(std::string_view name) {
  static const char* const kVerbs[] = {"get",   "Get",   "make",    "Make",    "create", "Create",
                                       "build", "Build", "new",     "New",     "load",   "Load",
                                       "find",  "Find",  "fetch",   "Fetch",   "read",   "Read",
                                       "spawn", "Spawn", "compute", "Compute", "clone",  "Clone"};
  for (const char* verb : kVerbs) {
    const std::string_view v(verb);
    if (name.size() < v.size() + 2 || !startsWith(name, v)) continue;
    const char a = name[v.size()], b = name[v.size() + 1];
    if (!(a >= 'A' && a <= 'Z') || !((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'))) continue;
    std::string noun = lowerCamel(name.substr(v.size()));
    if (noun.size() < 2 || isLuauKeyword(noun) || !isIdentString(noun)) return {};
    return noun;
  }
  return {};
}

// Results named by the method or constructor called: a signal's connection
// ("part.Touched:Connect(f)"), one character of a string ("s:sub(i, i)"), an object of a class
// table reached through a field ("tbl0.Queue.new()" -> queue).
std::string methodResultName(std::string_view callee, std::string_view call) {
  const std::string_view last = lastSegment(callee);
  const bool method = callee.size() > last.size() && callee[callee.size() - last.size() - 1] == ':';
  if (method && (last == "Connect" || last == "ConnectParallel" || last == "Once"))
    return "connection";
  if (last == "sub") {
    const size_t open = callee.size();
    std::vector<std::string> args =
        splitTopLevelParams(call.substr(open + 1, call.size() - open - 2));
    if (callee == "string.sub" && !args.empty())
      args.erase(args.begin());
    else if (!method)
      return {};
    if (args.size() == 2 && !trimSpace(args[0]).empty() &&
        trimSpace(args[0]) == trimSpace(args[1])) {
      return "char";
    }
    return {};
  }
  if (last == "new" && !method && callee.size() > 4) {
    const std::string_view owner = callee.substr(0, callee.size() - 4);
    const size_t dot = owner.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view cls = owner.substr(dot + 1);
    if (cls.size() < 2 || cls[0] < 'A' || cls[0] > 'Z') return {};
    std::string name = lowerCamel(cls);
    if (name.size() < 2 || isLuauKeyword(name) || !isIdentString(name)) return {};
    return name;
  }
  return {};
}

// "obj.name or \"anon\"", "opts.list or {}": the field read with a literal default gives the
// field's name.
std::string fieldOrDefaultName(std::string_view rhs, std::string_view prefix) {
  std::string_view field;
  if (rhs.find("or") == std::string_view::npos || rhs.find('.') == std::string_view::npos ||
      !matchFieldOrDefault(rhs, field))
    return {};
  std::string name = lowerCamel(field);
  if (name.size() < 2 || isLuauKeyword(name) || isGeneratedReg(name, prefix)) return {};
  return name;
}

// The table given a metatable by "local reg = setmetatable(...)" (whole: the call's text) at line
// j, scope [first, end): a proxy when its metatable answers reads or writes with functions, the
// object a constructor ("function X.new(...)") returns, else an object; a class table (its own
// __index) gets nothing.
std::string metatableName(const RefineText& text, int j, int first, int end, std::string_view reg,
                          std::string_view whole) {
  const std::string selfIndex = concat(reg, ".__index = ", reg);
  const std::string ret = concat("return ", reg);
  bool returned = false;
  const std::vector<int>& list = text.regLines(reg);
  for (auto it = std::lower_bound(list.begin(), list.end(), first); it != list.end() && *it < end;
       ++it) {
    std::string_view t = trimSpace(text[*it]);
    // A class table: its own name is not in the text, and any generic one would make the
    // instances its constructor gives read as classes.
    if (t == selfIndex) return {};
    returned = returned || t == ret;
  }
  if (whole.find("__index = function") != std::string_view::npos ||
      whole.find("__newindex = function") != std::string_view::npos) {
    return "proxy";
  }
  // A constructor's object reads as self, unless a function in its scope could take that name
  // for a parameter of its own (a method's implicit self).
  const int opener = text.layout().lastShallower(j, text.indent(j));
  if (returned && opener >= 0 && text.functionLines(first, end).empty()) {
    static const LazyRegex kConstructor(
        R"(^(?:local\s+)?function\s+[A-Za-z_][A-Za-z0-9_.]*\.new\s*\(|^[A-Za-z_][A-Za-z0-9_.]*\.new\s*=\s*function\s*\()");
    std::string_view o = trimSpace(text[opener]);
    if (RE2::PartialMatch(re2::StringPiece(o.data(), o.size()), kConstructor)) return "self";
  }
  return "object";
}

// "self.items[i]", "players[#players]": one element of a list with a plural name is named by the
// singular ("item", "player").
std::string elementName(std::string_view rhs, std::string_view prefix) {
  std::string_view list;
  if (!endsWith(rhs, "]") || !matchIndexedElement(rhs, list)) return {};
  std::string one = singular(list);
  one = lowerCamel(one);
  if (one.size() < 2 || isLuauKeyword(one) || !isIdentString(one) || isGeneratedReg(one, prefix) ||
      hasGeneratedPrefix(one, prefix) || (one.back() >= '0' && one.back() <= '9')) {
    return {};
  }
  return one;
}

// The position of the bare variable v among the targets of the assignment t ("v = ...",
// "v += ...", "a, v = ..."), or -1; count and rhs get the number of targets and the value text.
int assignedPosition(std::string_view t, std::string_view v, size_t* count = nullptr,
                     std::string_view* rhs = nullptr) {
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos || eq == 0) return -1;
  if (eq + 1 < t.size() && t[eq + 1] == '=') return -1;
  std::string_view lhs = t.substr(0, eq);
  if (!lhs.empty() && (lhs.back() == '~' || lhs.back() == '<' || lhs.back() == '>')) return -1;
  // A compound operator belongs to the target.
  while (!lhs.empty() && std::string_view("+-*/%^.").find(lhs.back()) != std::string_view::npos)
    lhs.remove_suffix(1);
  if (startsWith(lhs, "local ")) return -1;
  const std::vector<std::string> pieces = splitTopLevelParams(lhs);
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (trimSpace(pieces[k]) != v) continue;
    if (count != nullptr) *count = pieces.size();
    if (rhs != nullptr) *rhs = trimSpace(t.substr(eq + 1));
    return static_cast<int>(k);
  }
  return -1;
}

// The assignment text (value rhs) is one call of callee, perhaps going on over more lines.
bool callsAgain(std::string_view rhs, std::string_view callee) {
  if (callee.empty()) return false;
  if (wholeCallee(rhs) == callee) return true;
  return wholeCallee(concat(rhs, ")")) == callee;
}

// Every line of the scope that uses v reports an error: it calls warn or error, or it lies in the
// block of an "if not ok then" line (or an "if ok then ... else" branch is not told apart: no).
bool onlyErrorUses(const RefineText& text, int from, int to, std::string_view v,
                   std::string_view ok) {
  const std::vector<int>& list = text.regLines(v);
  const std::string notOk = concat("if not ", ok, " then");
  bool any = false;
  for (auto it = std::lower_bound(list.begin(), list.end(), from); it != list.end() && *it < to;
       ++it) {
    const std::string& line = text[*it];
    if (!identInText(line, v)) continue;
    any = true;
    if (line.find("warn(") != std::string::npos || line.find("error(") != std::string::npos) {
      continue;
    }
    const int opener = text.layout().lastShallower(*it, text.indent(*it));
    if (opener >= from && trimSpace(text[opener]) == notOk) continue;
    return false;
  }
  return any;
}

}  // namespace

ReturnNames buildReturnNames(const RefineText& text) {
  ReturnNames out;
  struct Open {
    int indent;
    std::string key;  // "" for a function literal
  };
  std::vector<Open> open;
  for (int i = 0; i < text.size(); ++i) {
    if (text.layout().blank(i)) continue;
    const int ind = text.indent(i);
    while (!open.empty() && ind <= open.back().indent) open.pop_back();
    std::string_view t = trimSpace(text[i]);
    if (!open.empty() && !open.back().key.empty() && (t == "return" || startsWith(t, "return "))) {
      std::vector<std::string>& names = out[open.back().key];
      const std::vector<std::string> values =
          t.size() > 7 ? splitTopLevelParams(t.substr(7)) : std::vector<std::string>{};
      if (names.size() < values.size()) names.resize(values.size());
      for (size_t k = 0; k < values.size(); ++k) {
        std::string_view e = trimSpace(values[k]);
        // A boolean among several values is the status of the call ("return obj, false").
        if (values.size() >= 2 && (e == "true" || e == "false")) e = "ok";
        if (!usableReturnName(e, text.prefix())) continue;
        if (names[k].empty()) {
          names[k] = std::string(e);
        } else if (names[k] != e) {
          names[k] = std::string(kConflict);
        }
      }
    }
    if (t.find("function") == std::string_view::npos) continue;
    const std::string masked = maskStringLiterals(t);
    if (!hasWordBoundary(masked, "function")) continue;
    std::string_view name;
    if (matchNamedFuncHead(masked, name) || matchAssignedFuncHead(masked, name)) {
      // Functions of one last name ("A.get", "B:get") share an entry: they must agree. A register
      // or numbered name stands for different functions in different places: no entry.
      std::string key(lastSegment(name));
      if (isGeneratedReg(key, text.prefix()) || hasGeneratedPrefix(key, text.prefix()) ||
          key.back() == '_' || (key.back() >= '0' && key.back() <= '9')) {
        key.clear();
      }
      open.push_back({ind, std::move(key)});
    } else {
      open.push_back({ind, ""});
    }
  }
  return out;
}

std::vector<std::string> callResultNames(std::string_view rhs, size_t count,
                                         const ReturnNames& returns) {
  std::vector<std::string> names(count);
  const std::string_view callee = wholeCallee(trimSpace(rhs));
  if (callee.empty()) return names;
  if (const std::vector<std::string>* lib = libraryResults(callee)) {
    for (size_t k = 0; k < count && k < lib->size(); ++k) names[k] = (*lib)[k];
    return names;
  }
  if (count == 1) {
    names[0] = oneLibraryResult(callee, trimSpace(rhs));
    if (!names[0].empty()) return names;
  }
  const std::string_view last = lastSegment(callee);
  auto it = returns.find(std::string(last));
  if (it != returns.end()) {
    for (size_t k = 0; k < count && k < it->second.size(); ++k) {
      if (it->second[k] != kConflict) names[k] = it->second[k];
    }
  }
  if (count == 1 && names[0].empty()) names[0] = verbNoun(last);
  if (count == 1 && names[0].empty()) names[0] = methodResultName(callee, trimSpace(rhs));
  // A constructor of a class table that has no name of its own ("tbl0.new(...)") gives an object.
  if (count == 1 && names[0].empty() && last == "new" && callee.size() > 4 &&
      callee[callee.size() - 4] == '.') {
    const std::string_view owner = callee.substr(0, callee.size() - 4);
    if (isLowerThenDigits(owner)) names[0] = "object";
  }
  return names;
}

bool renameCallResults(RefineText& text) {
  const std::string_view prefix = text.prefix();
  if (prefix.empty()) return false;
  // Read from the text as the pass finds it: built at the first declaration that asks, which
  // comes before the pass's first edit.
  std::optional<ReturnNames> returns;
  bool changed = false;
  for (int j : text.registerLines()) {
    if (text.layout().blank(j)) continue;
    std::string_view t = trimSpace(text[j]);
    if (!startsWith(t, "local ") || startsWith(t, "local function ")) continue;
    std::string_view rest = t.substr(6);
    const size_t eq = rest.find(" = ");
    if (eq == std::string_view::npos) continue;
    std::vector<std::string> targets = splitTopLevelParams(rest.substr(0, eq));
    for (std::string& target : targets) target = std::string(trimSpace(target));
    bool anyReg = false;
    for (const std::string& target : targets) {
      if (!isIdentString(target)) {
        anyReg = false;
        break;
      }
      anyReg = anyReg || isGeneratedReg(target, prefix);
    }
    if (!anyReg) continue;
    const std::string rhs(trimSpace(rest.substr(eq + 3)));
    const int depth = text.indent(j);
    const int first = statementEnd(text.lines(), j, depth);
    const int blockEnd = text.blockEnd(j, depth);
    // A call spread over several lines (a function literal argument) is read whole.
    std::string whole = rhs;
    if (first > j + 1 && wholeCallee(rhs + ")").size() > 0) {
      for (int l = j + 1; l < first && l < text.size(); ++l) {
        whole += '\n';
        whole += trimSpace(text[l]);
      }
    }
    if (!returns) returns = buildReturnNames(text);
    std::vector<std::string> wanted = callResultNames(whole, targets.size(), *returns);
    if (targets.size() == 1 && wanted[0].empty()) wanted[0] = fieldOrDefaultName(rhs, prefix);
    if (targets.size() == 1 && wanted[0].empty()) wanted[0] = elementName(rhs, prefix);
    // The status of a protected call decides how its second value reads.
    const std::string_view callee = wholeCallee(whole);
    if (targets.size() == 1 && wanted[0].empty() && callee == "setmetatable") {
      const std::string& reg = targets[0];
      wanted[0] = metatableName(
          text, j, first, findEffectiveScopeEnd(text, first, blockEnd, depth, reg, ""), reg, whole);
    }
    const bool isProtected = callee == "pcall" || callee == "xpcall";
    std::vector<std::string> names = targets;
    bool renamed = false;
    for (size_t k = 0; k < targets.size(); ++k) {
      const std::string& reg = targets[k];
      if (!isGeneratedReg(reg, prefix)) continue;
      const int end = findEffectiveScopeEnd(text, first, blockEnd, depth, reg, "");
      // A value replaced later in its scope would carry a name it no longer deserves; a zero that
      // is only ever added to is a running total.
      const std::vector<int>& list = text.regLines(reg);
      const std::string add = reg + " += ";
      int assigns = 0, adds = 0;
      for (auto it = std::lower_bound(list.begin(), list.end(), first);
           it != list.end() && *it < end; ++it) {
        std::string_view lt = trimSpace(text[*it]);
        size_t count = 0;
        std::string_view value;
        const int pos = assignedPosition(lt, reg, &count, &value);
        if (pos < 0) continue;
        // The same call again gives a value of the same kind at the same place (the first value
        // of "r5 = pcall(g)" is the status, as in "local r5, r6 = pcall(f)").
        if (pos == static_cast<int>(k) && !wanted[k].empty() && callsAgain(value, callee)) {
          continue;
        }
        ++assigns;
        if (startsWith(lt, add) && trimSpace(lt.substr(add.size())) != "1") ++adds;
      }
      std::string want = wanted[k];
      if (targets.size() == 1 && want.empty() && rhs == "0" && assigns > 0 && adds == assigns) {
        want = "total";
      } else if (assigns > 0) {
        continue;
      }
      // A single value with no name from its call may take the one record key it is stored under.
      if (want.empty() && targets.size() == 1) {
        want = inferRecordFieldAlias(text.lines(), first, end, reg, prefix, &list);
      }
      if (want.empty()) continue;
      if (isProtected && k == 1 && onlyErrorUses(text, first, end, reg, names[0])) want = "err";
      if (text.unclearRebind(first, end, reg)) continue;
      std::string name = text.allocName(want, j, end, depth);
      if (name.empty()) continue;
      names[k] = name;
      text.set(j, concat(std::string(static_cast<size_t>(depth), ' '), "local ", joinNames(names),
                         " = ", rhs));
      text.replaceScope(first, end, depth, reg, name);
      renamed = true;
    }
    changed = changed || renamed;
  }
  return changed;
}

bool renameCallResults(Lines& lines, std::string_view prefix) {
  RefineText text(lines, prefix);
  return renameCallResults(text);
}

std::string joinNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t k = 0; k < names.size(); ++k) {
    if (k > 0) out += ", ";
    out += names[k];
  }
  return out;
}

}  // namespace decompiler
