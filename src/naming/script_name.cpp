// Script-name sanitising, the generated-register test and the script-wide passes.
#include "core/literals.h"
#include "naming/naming.h"

namespace decompiler {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool allUnderscores(std::string_view s) {
  return s.find_first_not_of('_') == std::string_view::npos;
}

}  // namespace

std::string sanitizeScriptName(std::string_view name) {
  size_t b = 0, e = name.size();
  while (b < e && isSpace(name[b])) ++b;
  while (e > b && isSpace(name[e - 1])) --e;
  std::string_view trimmed = name.substr(b, e - b);
  if (isIdentifier(trimmed)) return allUnderscores(trimmed) ? std::string() : std::string(trimmed);

  std::string out;
  out.reserve(trimmed.size() + 1);
  bool pendingGap = false;
  for (char c : trimmed) {
    if (isIdentChar(static_cast<unsigned char>(c))) {
      if (pendingGap && !out.empty()) out.push_back('_');
      pendingGap = false;
      out.push_back(c);
    } else {
      pendingGap = true;
    }
  }
  if (!out.empty() && out[0] >= '0' && out[0] <= '9') out.insert(out.begin(), '_');
  while (!out.empty() && out.back() == '_') out.pop_back();
  if (out.empty() || allUnderscores(out) || !isIdentifier(out)) return std::string();
  return out;
}

// The semantic renaming and the temporary elimination arrive with the naming subsystem; until then
// both passes keep the lines as they are.
Lines RenameSemanticLocalsForScript(Lines lines, std::string_view, std::string_view) {
  return lines;
}

Lines eliminateTempVars(Lines lines, std::string_view, bool) { return lines; }

Lines renameDebugHints(Lines lines, std::string_view, const std::set<std::string>&,
                       const std::vector<closureDebugHint>&, bool) {
  return lines;
}

}  // namespace decompiler
