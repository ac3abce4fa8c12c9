// Scored name candidates and the index of the lines that mention each register name.
#include "core/literals.h"
#include "naming/naming.h"

namespace decompiler {

// A higher score wins. At equal scores only a named candidate beats an unnamed one, so of two
// named candidates with the same score neither is better than the other.
bool nameCandidate::betterThan(const nameCandidate& other) const {
  if (score > other.score) return true;
  return score == other.score && other.name.empty() && !name.empty();
}

RegLineIndex buildRegLineIndex(const Lines& lines, std::string_view prefix) {
  RegLineIndex index;
  index.reserve(64);
  // An empty prefix has no first byte to search for, so the index stays empty.
  if (prefix.empty()) return index;
  const char first = prefix.front();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    const int lineIndex = static_cast<int>(i);
    size_t j = 0;
    while (j < line.size()) {
      j = line.find(first, j);
      if (j == std::string_view::npos) break;
      const bool wordStart = j == 0 || !isIdentChar(static_cast<unsigned char>(line[j - 1]));
      const size_t afterPrefix = j + prefix.size();
      // With prefix "v", "v12" passes, while "nv12" fails the word start and "value" the digit
      // test. Strings and comments are scanned like code.
      if (!wordStart || line.substr(j, prefix.size()) != prefix || afterPrefix >= line.size() ||
          line[afterPrefix] < '0' || line[afterPrefix] > '9') {
        ++j;
        continue;
      }
      size_t k = afterPrefix;
      while (k < line.size() && isIdentChar(static_cast<unsigned char>(line[k]))) ++k;
      std::string_view word = line.substr(j, k - j);
      if (isGeneratedReg(word, prefix)) {
        auto at = index.find(word);
        if (at == index.end()) at = index.emplace(word, std::vector<int>()).first;
        std::vector<int>& list = at->second;
        // Lines are visited in ascending order, so comparing with the last entry keeps a name used
        // twice on one line from being listed twice.
        if (list.empty() || list.back() != lineIndex) list.push_back(lineIndex);
      }
      j = k;
    }
  }
  return index;
}

}  // namespace decompiler
