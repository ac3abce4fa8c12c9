// Class functions in method syntax: with "Cls.__index = Cls" in the script, a top-level
// "function Cls.m(p, ...)" whose first parameter is the object becomes "function Cls:m(...)" and
// p becomes `self` in its body.
#include <unordered_set>

#include "core/text.h"
#include "lines/lines.h"
#include "naming/internal.h"
#include "naming/naming.h"
#include "naming/shapes.h"

namespace decompiler {

namespace {

// What scanMethodBody tells convertIn: the line ranges where the name p belongs to another
// variable and must stay as it is, whether the conversion has to be given up, and whether p is
// used as an object at all. A header loses its parameter only when abort is false and used is
// true.
struct BodyScan {
  std::vector<shadowRange> shadows;
  bool abort = false;
  bool used = false;
};

// Whether the object `p` of the function at line l can become `self` in the body [l + 1, end).
BodyScan scanMethodBody(const Lines& lines, int l, int end, const std::string& p) {
  BodyScan scan;
  std::vector<std::string> toks;
  for (int k = l + 1; k < end; ++k) {
    const std::string& line = lines[static_cast<size_t>(k)];
    std::string_view t = trimSpace(line);
    if (t.empty()) continue;
    // A body that already mentions self would mix two meanings after the renaming. The test comes
    // before the shadow check, so a mention inside a shadowed range counts too.
    if (identInText(t, "self")) {
      scan.abort = true;
      return scan;
    }
    if (line.find(p) == std::string::npos || inShadowRange(scan.shadows, k)) continue;
    const int j = indentOf(line);
    if (localDeclaresName(t, p) || localFuncDeclaresName(t, p)) {
      // In "local v1 = v1.x" the right side reads the object while the left side declares a new
      // variable. A shadow covers whole lines, so such a line cannot be renamed correctly.
      size_t eq = t.find('=');
      if (eq != std::string_view::npos && t.substr(eq + 1).find(p) != std::string_view::npos) {
        scan.abort = true;
        return scan;
      }
      scan.shadows.push_back({k, blockEnd(lines, k, j)});
      continue;
    }
    if (startsWith(t, "for ")) {
      LoopBinding b = forLoopBinding(t, p, toks);
      // A loop header that both binds p and reads it, such as "for _, v1 in v1 do", has the same
      // conflict within one line.
      if (b == LoopBinding::BoundAndRead) {
        scan.abort = true;
        return scan;
      }
      if (b == LoopBinding::Bound) {
        scan.shadows.push_back({k, blockEnd(lines, k, j + 4)});
        continue;
      }
    }
    if (hasParameter(line, p)) scan.shadows.push_back({k + 1, blockEnd(lines, k, j + 4)});
    // After a line that assigns p, alone or first of several targets, the name may no longer hold
    // the object.
    if (startsWith(t, p + " = ") ||
        (startsWith(t, p + ", ") && t.find(" = ") != std::string_view::npos)) {
      scan.abort = true;
      return scan;
    }
    if (t.find(p + ".") != std::string_view::npos || t.find(p + ":") != std::string_view::npos)
      scan.used = true;
  }
  return scan;
}

// The conversion over `lines`, every edit made by set(line, text).
template <class Set>
void convertIn(const Lines& lines, std::string_view prefix, Set&& set) {
  // The classes are collected over the whole script first, so a function may stand above the
  // __index line of its class. "A.__index = B" does not make A a class here.
  std::unordered_set<std::string> classes;
  for (const std::string& line : lines) {
    if (line.find("__index") == std::string::npos) continue;
    std::string_view a, b;
    if (matchIndexAssign(trimSpace(line), a, b) && a == b) classes.emplace(a);
  }
  if (classes.empty()) return;

  const int n = static_cast<int>(lines.size());
  for (int l = 0; l < n; ++l) {
    const std::string& line = lines[static_cast<size_t>(l)];
    if (line.empty() || line[0] == ' ' || line.find("function") == std::string::npos) continue;
    std::string_view native, cls, method, params;
    if (!matchFieldFuncDecl(trimSpace(line), native, cls, method, params)) continue;
    std::string_view plist = trimSpace(params);
    // The first parameter of "new" is not taken for the object, and an empty parameter list has
    // none to drop.
    if (!classes.count(std::string(cls)) || method == "new" || plist.empty()) continue;

    std::vector<std::string> pieces = splitTopLevelParams(plist);
    std::string_view first = trimSpace(pieces[0]);
    // A type annotation is cut off to get the bare name: "v1: Foo" gives "v1".
    size_t colon = first.find(':');
    if (colon != std::string_view::npos) first = trimSpace(first.substr(0, colon));
    const std::string p(first);
    if (p != "_" && p != "self" && !isGeneratedReg(p, prefix)) continue;

    // The header is put together before line l is replaced, because cls and method are views of
    // text and do not own it. "function Cls.m(v1, v2)" becomes "function Cls:m(v2)".
    std::string header = native.empty() ? "" : "@native ";
    header += concat("function ", cls, ":", method, "(");
    for (size_t k = 1; k < pieces.size(); ++k) {
      if (k > 1) header += ", ";
      header.append(trimSpace(pieces[k]));
    }
    header += ")";

    const int end = blockEnd(lines, l, 4);
    // Neither name needs a body edit: "_" is a placeholder, and "self" is already what the method
    // syntax supplies.
    if (p == "_" || p == "self") {
      set(l, std::move(header));
      continue;
    }
    BodyScan scan = scanMethodBody(lines, l, end, p);
    // Nothing has been edited up to here, so a refused function keeps its header and body
    // consistent.
    if (scan.abort || !scan.used) continue;
    set(l, std::move(header));
    for (int k = l + 1; k < end; ++k) {
      const std::string& body = lines[static_cast<size_t>(k)];
      if (body.find(p) == std::string::npos || inShadowRange(scan.shadows, k)) continue;
      set(k, replaceIdentInLine(body, p, "self"));
    }
  }
}

}  // namespace

Lines convertClassMethods(Lines lines, std::string_view prefix,
                          const std::set<std::string>& reserved) {
  // When "self" is reserved, the script is returned unchanged.
  if (reserved.count("self")) return lines;
  convertIn(lines, prefix,
            [&](int l, std::string text) { lines[static_cast<size_t>(l)] = std::move(text); });
  return lines;
}

void convertClassMethods(IndexedLines& lines) {
  convertIn(lines.lines(), lines.prefix(),
            [&](int l, std::string text) { lines.set(l, std::move(text)); });
}

}  // namespace decompiler
