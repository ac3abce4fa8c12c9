// The registry of type systems and the smart-types option.
#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "core/text.h"
#include "types/internal.h"

namespace decompiler {

namespace {

// Trimmed of Unicode white space and lower-cased (ASCII letters).
std::string normalizeName(std::string_view s) {
  std::string out(trimUnicodeSpace(s));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Non-ASCII characters written as escapes: C1 controls, spaces other than U+0020, format and
// private-use characters and the non-characters.
bool isPrintableRune(int32_t cp) {
  // The caller handles code points below 0x80 itself, so in practice this bound catches the C1
  // controls, 0x80 to 0x9F.
  if (cp < 0xA0) return false;
  if (cp == 0xA0 || cp == 0xAD || cp == 0x1680 || cp == 0x180E) return false;
  if (cp >= 0x2000 && cp <= 0x200F) return false;
  if (cp >= 0x2028 && cp <= 0x202F) return false;
  if (cp >= 0x205F && cp <= 0x206F) return false;
  if (cp == 0x3000 || cp == 0xFEFF) return false;
  if (cp >= 0xE000 && cp <= 0xF8FF) return false;
  if (cp >= 0xFFF9 && cp <= 0xFFFB) return false;
  // The mask ignores bit 0 and the plane number, so it matches the last two code points of each
  // plane: 0xFFFE and 0x1FFFF both reduce to 0xFFFE.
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
    // A negative code point marks a byte that does not decode. The raw byte is written instead, so
    // 0xFF becomes \xff and the message stays valid text.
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

void TypeDetectorRegistry::Register(std::string_view name,
                                    std::shared_ptr<const ExternalTypeDetector> detector) {
  std::string key = normalizeName(name);
  // Such registrations are dropped silently. "none" is reserved because Normalize and Resolve
  // treat it as "no type system" before they look at the map.
  if (key.empty() || key == "none" || !detector) return;
  std::unique_lock lock(mu_);
  // The map holds plain pointers and keepAlive_ holds the ownership. Registering a name again
  // replaces its map entry but leaves the earlier detector alive, so pointers already handed out
  // by Lookup stay valid as long as the registry does. The pointer must be taken before the next
  // line moves the detector away.
  byName_.insert_or_assign(std::move(key), detector.get());
  keepAlive_.push_back(std::move(detector));
}

const ExternalTypeDetector* TypeDetectorRegistry::Lookup(std::string_view name) const {
  const std::string key = normalizeName(name);
  std::shared_lock lock(mu_);
  auto it = byName_.find(key);
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeDetectorRegistry::ValidSystems() const {
  // Register refuses "none", so adding it by hand cannot produce a duplicate.
  std::vector<std::string> names{"none"};
  {
    std::shared_lock lock(mu_);
    for (const auto& entry : byName_) names.push_back(entry.first);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Turns an option value into its canonical name: empty or blank text gives "roblox", " None "
// gives "none", and other text must match a registered name after trimming and lower-casing.
// Lookup and ValidSystems each take the lock themselves, so none is held here.
Result<std::string> TypeDetectorRegistry::Normalize(std::string_view value) const {
  std::string n = normalizeName(value);
  if (n.empty()) return std::string("roblox");
  if (n == "none") return n;
  if (Lookup(n) != nullptr) return n;
  std::string choices;
  for (const std::string& name : ValidSystems()) {
    if (!choices.empty()) choices += ", ";
    choices += "'" + name + "'";
  }
  // The message quotes the value as it was passed in, not its normalized form.
  const std::string quoted = quoteOptionText(value);
  return DecompileError(formatMessage("invalid smart types system %s (choose from %s)",
                                      quoted.c_str(), choices.c_str()));
}

// Success with a null pointer means that typing is switched off, which callers must tell apart
// from an error.
Result<const ExternalTypeDetector*> TypeDetectorRegistry::Resolve(std::string_view value) const {
  KR_ASSIGN_OR_RETURN(std::string canonical, Normalize(value));
  if (canonical == "none") return static_cast<const ExternalTypeDetector*>(nullptr);
  // Normalize returns "roblox" for an empty value without looking it up, so this lookup can still
  // fail in a registry where that name was not registered.
  if (const ExternalTypeDetector* d = Lookup(canonical)) return d;
  const std::string quoted = quoteOptionText(canonical);
  return DecompileError(formatMessage("smart types system %s is not registered", quoted.c_str()));
}

TypeDetectorRegistry& typeDetectorRegistry() {
  // Lives for the whole process; the built-in system is registered once.
  static TypeDetectorRegistry* r = [] {
    auto* reg = new TypeDetectorRegistry();
    reg->Register("roblox", NewRobloxTypeDetector());
    return reg;
  }();
  return *r;
}

void RegisterExternalTypeDetector(std::string_view name,
                                  std::shared_ptr<const ExternalTypeDetector> detector) {
  typeDetectorRegistry().Register(name, std::move(detector));
}

const ExternalTypeDetector* LookupExternalTypeDetector(std::string_view name) {
  return typeDetectorRegistry().Lookup(name);
}

std::vector<std::string> ValidSmartTypeSystems() { return typeDetectorRegistry().ValidSystems(); }

Result<std::string> NormalizeSmartTypes(std::string_view value) {
  return typeDetectorRegistry().Normalize(value);
}

Result<const ExternalTypeDetector*> ResolveExternalTypeDetector(std::string_view value) {
  return typeDetectorRegistry().Resolve(value);
}

}  // namespace decompiler
