// The registry of type systems and the smart-types option.
#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "core/text.h"
#include "types/types.h"

namespace decompiler {

namespace {

// Multi-byte UTF-8 white space: U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000. Gives the byte length of the white-space character at s[i], or 0.
size_t unicodeSpaceAt(std::string_view s, size_t i) {
  auto at = [&](size_t k) -> unsigned {
    return i + k < s.size() ? static_cast<uint8_t>(s[i + k]) : 0u;
  };
  unsigned c = at(0);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;
  if (c == 0xE2 && at(1) == 0x80 &&
      (at(2) <= 0x8A || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
    return at(2) >= 0x80 ? 3 : 0;
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
  return 0;
}

// Length of a white-space character that ends at s[end-1], or 0.
size_t unicodeSpaceBefore(std::string_view s, size_t end) {
  for (size_t len = 1; len <= 3 && len <= end; ++len)
    if (unicodeSpaceAt(s, end - len) == len) return len;
  return 0;
}

std::string normalizeName(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e) {
    size_t n = unicodeSpaceAt(s, b);
    if (n == 0) break;
    b += n;
  }
  while (e > b) {
    size_t n = unicodeSpaceBefore(s, e);
    if (n == 0 || e - n < b) break;
    e -= n;
  }
  std::string out(s.substr(b, e - b));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Non-ASCII characters written as escapes: C1 controls, spaces other than U+0020, format and
// private-use characters and the non-characters.
bool isPrintableRune(int32_t cp) {
  if (cp < 0xA0) return false;
  if (cp == 0xA0 || cp == 0xAD || cp == 0x1680 || cp == 0x180E) return false;
  if (cp >= 0x2000 && cp <= 0x200F) return false;
  if (cp >= 0x2028 && cp <= 0x202F) return false;
  if (cp >= 0x205F && cp <= 0x206F) return false;
  if (cp == 0x3000 || cp == 0xFEFF) return false;
  if (cp >= 0xE000 && cp <= 0xF8FF) return false;
  if (cp >= 0xFFF9 && cp <= 0xFFFB) return false;
  if ((cp & 0xFFFE) == 0xFFFE) return false;
  if (cp >= 0xF0000) return false;
  return true;
}

}  // namespace

// A double-quoted literal of a text with special characters escaped.
std::string quoteOptionText(std::string_view s) {
  static const char* kHex = "0123456789abcdef";
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    auto [cp, len] = decodeUtf8(s, i);
    if (cp < 0) {
      unsigned c = static_cast<uint8_t>(s[i]);
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else if (cp < 0x80) {
      char c = static_cast<char>(cp);
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\v':
          out += "\\v";
          break;
        default:
          if (cp < 0x20 || cp == 0x7F) {
            out += "\\x";
            out.push_back(kHex[cp >> 4]);
            out.push_back(kHex[cp & 15]);
          } else {
            out.push_back(c);
          }
      }
    } else if (isPrintableRune(cp)) {
      out.append(s.substr(i, len));
    } else {
      int digits = cp > 0xFFFF ? 8 : 4;
      out += cp > 0xFFFF ? "\\U" : "\\u";
      for (int k = digits - 1; k >= 0; --k) out.push_back(kHex[(cp >> (4 * k)) & 15]);
    }
    i += len;
  }
  out.push_back('"');
  return out;
}

namespace {

struct Registry {
  std::shared_mutex mu;
  std::map<std::string, const ExternalTypeDetector*> byName;
  // Every detector ever registered stays alive, so pointers handed out never dangle.
  std::vector<std::shared_ptr<const ExternalTypeDetector>> keepAlive;

  Registry() {
    auto roblox = NewRobloxTypeDetector();
    byName["roblox"] = roblox.get();
    keepAlive.push_back(std::move(roblox));
  }
};

Registry& registry() {
  static Registry* r = new Registry();  // lives for the whole process
  return *r;
}

// The built-in system is registered when the library is loaded.
[[maybe_unused]] Registry& kRegistryAtLoad = registry();

}  // namespace

void RegisterExternalTypeDetector(std::string_view name,
                                  std::shared_ptr<const ExternalTypeDetector> detector) {
  std::string key = normalizeName(name);
  if (key.empty() || key == "none" || !detector) return;
  Registry& r = registry();
  std::unique_lock lock(r.mu);
  r.byName[key] = detector.get();
  r.keepAlive.push_back(std::move(detector));
}

const ExternalTypeDetector* LookupExternalTypeDetector(std::string_view name) {
  std::string key = normalizeName(name);
  Registry& r = registry();
  std::shared_lock lock(r.mu);
  auto it = r.byName.find(key);
  return it == r.byName.end() ? nullptr : it->second;
}

std::vector<std::string> ValidSmartTypeSystems() {
  std::vector<std::string> names{"none"};
  {
    Registry& r = registry();
    std::shared_lock lock(r.mu);
    for (const auto& [name, d] : r.byName) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Result<std::string> NormalizeSmartTypes(std::string_view value) {
  std::string n = normalizeName(value);
  if (n.empty()) return std::string("roblox");
  if (n == "none") return n;
  if (LookupExternalTypeDetector(n) != nullptr) return n;
  std::string choices;
  for (const std::string& name : ValidSmartTypeSystems()) {
    if (!choices.empty()) choices += ", ";
    choices += "'" + name + "'";
  }
  std::string quoted = quoteOptionText(value);
  return DecompileError(formatMessage("invalid smart types system %s (choose from %s)",
                                      quoted.c_str(), choices.c_str()));
}

Result<const ExternalTypeDetector*> ResolveExternalTypeDetector(std::string_view value) {
  KR_ASSIGN_OR_RETURN(std::string canonical, NormalizeSmartTypes(value));
  if (canonical == "none") return static_cast<const ExternalTypeDetector*>(nullptr);
  if (const ExternalTypeDetector* d = LookupExternalTypeDetector(canonical)) return d;
  std::string quoted = quoteOptionText(canonical);
  return DecompileError(formatMessage("smart types system %s is not registered", quoted.c_str()));
}

}  // namespace decompiler
