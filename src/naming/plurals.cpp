// The element name of a list called by a plural: the last word of the name made singular.
#include <algorithm>
#include <array>
#include <utility>

#include "core/literals.h"
#include "naming/naming.h"

namespace decompiler {

namespace {

using WordPair = std::pair<std::string_view, std::string_view>;

// Plurals that no suffix rule turns back into their singular.
constexpr std::array<WordPair, 33> kIrregular = {{
    {"children", "child"},  {"people", "person"},   {"men", "man"},         {"women", "woman"},
    {"mice", "mouse"},      {"geese", "goose"},     {"feet", "foot"},       {"teeth", "tooth"},
    {"indices", "index"},   {"vertices", "vertex"}, {"matrices", "matrix"}, {"leaves", "leaf"},
    {"lives", "life"},      {"knives", "knife"},    {"wolves", "wolf"},     {"halves", "half"},
    {"shelves", "shelf"},   {"thieves", "thief"},   {"wives", "wife"},      {"elves", "elf"},
    {"selves", "self"},     {"loaves", "loaf"},     {"calves", "calf"},     {"heroes", "hero"},
    {"potatoes", "potato"}, {"tomatoes", "tomato"}, {"echoes", "echo"},     {"statuses", "status"},
    {"bonuses", "bonus"},   {"buses", "bus"},       {"viruses", "virus"},   {"quizzes", "quiz"},
    {"ids", "id"},
}};

// Words ending in "ies" whose singular ends in "ie".
constexpr std::array<std::string_view, 16> kIeWords = {
    "movies",  "cookies", "zombies", "rookies",  "ties",   "pies",     "lies",     "dies",
    "selfies", "hoodies", "goalies", "calories", "genies", "brownies", "freebies", "newbies"};

// Words ending in "s" that are no plural (or have no singular of their own).
constexpr std::array<std::string_view, 22> kNotPlural = {
    "gas",      "alias",  "atlas",   "canvas", "yes",  "news",    "lens",    "physics",
    "graphics", "always", "its",     "has",    "was",  "does",    "perhaps", "bias",
    "chaos",    "series", "species", "pos",    "this", "analysis"};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string singular(std::string_view plural) {
  if (plural.size() < 3 || !isIdentString(plural)) return {};
  // The last word: after the last underscore or from the last capital letter (playerIds -> Ids).
  size_t start = 0;
  for (size_t k = plural.size(); k-- > 1;) {
    const char c = plural[k];
    if (c == '_') {
      start = k + 1;
      break;
    }
    if (c >= 'A' && c <= 'Z') {
      start = k;
      break;
    }
  }
  std::string_view head = plural.substr(0, start), word = plural.substr(start);
  if (word.size() < 3) return {};
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
  const bool capital = word[0] != lower[0];
  auto join = [&](std::string_view one) {
    std::string out(head);
    const size_t at = out.size();
    out += one;
    if (capital) out[at] = static_cast<char>(out[at] - 'a' + 'A');
    return out;
  };
  for (const WordPair& p : kIrregular)
    if (lower == p.first) return join(p.second);
  if (std::find(kNotPlural.begin(), kNotPlural.end(), lower) != kNotPlural.end()) return {};
  if (lower.back() != 's' || lower.size() < 4) return {};
  auto cut = [&](size_t n, std::string_view add = {}) {
    std::string one = lower.substr(0, lower.size() - n);
    one += add;
    return join(one);
  };
  if (endsWith(lower, "ies")) {
    if (std::find(kIeWords.begin(), kIeWords.end(), lower) != kIeWords.end()) return cut(1);
    return lower.size() > 4 ? cut(3, "y") : std::string();
  }
  if (endsWith(lower, "sses") || endsWith(lower, "xes") || endsWith(lower, "ches") ||
      endsWith(lower, "shes") || endsWith(lower, "zzes")) {
    return cut(2);
  }
  if (endsWith(lower, "ss") || endsWith(lower, "us") || endsWith(lower, "is")) return {};
  return cut(1);
}

}  // namespace decompiler
