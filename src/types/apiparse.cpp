// The text form of the Roblox API dump: its line grammar and the parsed classes, members and
// enums. The build's table generator compiles this file on its own, so it needs core's plain
// helpers alone.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/literals.h"
#include "core/text.h"
#include "types/apidump.h"

namespace decompiler {

namespace {

// Type names of the engine's own that no script value has, ascending.
constexpr std::array<std::string_view, 14> kInternalTypes = {
    "BinaryString", "CoordinateFrame", "Instances",
    "NetAssetRef",  "Objects",         "ProtectedString",
    "QDir",         "QFont",           "SecurityCapabilities",
    "SharedString", "SystemAddress",   "Tuple",
    "UniqueId",     "Variant"};
// Binary search works only on a list in ascending byte order, so an entry added out of place stops
// the build here instead of being missed at run time.
static_assert(std::is_sorted(kInternalTypes.begin(), kInternalTypes.end()));

bool isInternalAPIDumpType(std::string_view name) {
  return std::binary_search(kInternalTypes.begin(), kInternalTypes.end(), name);
}

InferredType namedType(std::string_view name, bool optional = false) {
  return InferredType{TypeKind::Named, optional, std::string(name)};
}

// Cuts at the first space: "BasePart [Deprecated]" gives "BasePart". A leading space would give an
// empty view, so callers trim first.
std::string_view cutAtBlank(std::string_view s) {
  size_t sp = s.find(' ');
  return sp == std::string_view::npos ? s : s.substr(0, sp);
}

// ---- Parsing ----------------------------------------------------------------------------------

class DumpParser {
 public:
  DumpParser() {
    dump_.Classes.reserve(1024);
    dump_.Enums.reserve(512);
    fieldOwners_.reserve(4096);
    methodOwners_.reserve(2048);
  }

  // Lines must come in file order, since a tabbed line belongs to the class line last seen. What
  // is kept has to be copied out of the view, because ParseRobloxAPIDump reuses the buffer behind
  // it.
  void line(std::string_view l) {
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.remove_suffix(1);
    if (l.empty()) return;
    if (startsWith(l, "Class ")) return classLine(l.substr(6));
    if (startsWith(l, "Enum ")) {
      std::string_view name = cutAtBlank(trimUnicodeSpace(l.substr(5)));
      if (!name.empty()) dump_.Enums.emplace(name);
      // Without this, the tabbed lines under an enum would be read as members of the class before
      // it.
      current_ = nullptr;
      return;
    }
    // Members are dropped while no class is open. A line with a non-scriptable tag leaves no
    // trace, not even in AllMembers, while a deprecated or hidden one still does.
    if (!current_ || l.front() != '\t' || isNonScriptableAPILine(l)) return;
    memberLine(l);
  }

  RobloxAPIDump finish() && {
    auto store = [](StringMap<std::vector<std::string>>& from,
                    StringMap<std::vector<std::string>>& to) {
      to.reserve(from.size());
      for (auto& [name, owners] : from) {
        std::sort(owners.begin(), owners.end());
        // Only neighbouring duplicates are dropped, hence the sort first: {"Part", "Model",
        // "Part"} becomes {"Model", "Part"}.
        owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
        to.emplace(name, std::move(owners));
      }
    };
    store(fieldOwners_, dump_.fieldOwners);
    store(methodOwners_, dump_.methodOwners);
    return std::move(dump_);
  }

 private:
  void classLine(std::string_view rest) {
    // Cleared first, so that the members under a line without " : " are skipped rather than given
    // to the previous class.
    current_ = nullptr;
    const size_t sep = rest.find(" : ");
    if (sep == std::string_view::npos) return;
    std::string_view name = trimUnicodeSpace(rest.substr(0, sep));
    std::string_view super = cutAtBlank(trimUnicodeSpace(rest.substr(sep + 3)));
    // The root marker becomes an empty name, which lets SuperclassOf tell a root class from an
    // unknown one.
    if (super == "<<<ROOT>>>") super = {};
    RobloxClassInfo info;
    info.Name = std::string(name);
    info.Superclass = std::string(super);
    auto it = dump_.Classes.find(name);
    if (it == dump_.Classes.end()) {
      it = dump_.Classes.emplace(std::string(name), std::move(info)).first;
    } else {
      it->second = std::move(info);
    }
    // Classes gains entries only in this method, and the pointer is taken after the insertion, so
    // none can disturb it while member lines use it.
    current_ = &it->second;
  }

  void memberLine(std::string_view l) {
    const bool deprecated = l.find("[Deprecated]") != std::string_view::npos;
    const bool hidden = l.find("[Hidden]") != std::string_view::npos;
    const std::string_view body = l.substr(1);
    RobloxClassInfo& cls = *current_;
    std::string_view name;
    bool isField = true;

    // Stores a type unless a deprecated line would replace an earlier declaration.
    auto store = [&](StringMap<InferredType>& map, InferredType t, bool keepEarlier) {
      auto it = map.find(name);
      if (it == map.end()) {
        map.emplace(std::string(name), std::move(t));
      } else if (!keepEarlier) {
        it->second = std::move(t);
      }
    };

    if (startsWith(body, "Property ")) {
      std::string_view rest = body.substr(9);
      // For "BasePart.Size: Vector3" the dot is at 8 and the colon at 13, so the name is the four
      // characters from 9 and the type starts at 15. The class written in the line is not read;
      // current_ decides the owner.
      const size_t dot = rest.find('.'), colon = rest.find(": ");
      if (dot == std::string_view::npos || colon == std::string_view::npos || colon < dot) return;
      name = trimUnicodeSpace(rest.substr(dot + 1, colon - dot - 1));
      if (name.empty()) return;
      // Recorded before the type is parsed, so DeclaresMember is true even for a member whose type
      // gives no answer.
      cls.AllMembers.emplace(name);
      if (auto [t, ok] = parseAPIDumpType(rest.substr(colon + 2)); ok)
        store(cls.Properties, std::move(t), deprecated);
    } else if (startsWith(body, "Event ") || startsWith(body, "Callback ")) {
      const bool event = startsWith(body, "Event ");
      std::string_view rest = body.substr(event ? 6 : 9);
      const size_t dot = rest.find('.'), paren = rest.find('(');
      if (dot == std::string_view::npos || paren == std::string_view::npos || paren < dot) return;
      name = trimUnicodeSpace(rest.substr(dot + 1, paren - dot - 1));
      if (name.empty()) return;
      cls.AllMembers.emplace(name);
      // Events and callbacks share the Properties map, so DeclaredFieldType answers for them too.
      // Their type follows from the kind of line alone, so replacing an earlier entry is the rule
      // here even on a deprecated line.
      store(cls.Properties,
            event ? namedType("RBXScriptSignal") : InferredType{TypeKind::Function, false, {}},
            false);
      if (!deprecated && !hidden) {
        addHandlerParams(event ? dump_.eventParams : dump_.callbackParams, name,
                         rest.substr(paren + 1));
        addHandlerParams(cls.HandlerParams, name, rest.substr(paren + 1));
      }
    } else if (startsWith(body, "Function ")) {
      std::string_view rest = body.substr(9);
      // The first colon splits class from method, as those of the parameters come after the
      // parenthesis. In "Instance:IsA(className: string) -> boolean" it is at 8 and the
      // parenthesis at 12, which leaves "IsA".
      const size_t colon = rest.find(':'), paren = rest.find('(');
      if (colon == std::string_view::npos || paren == std::string_view::npos || paren < colon)
        return;
      name = trimUnicodeSpace(rest.substr(colon + 1, paren - colon - 1));
      if (name.empty()) return;
      cls.AllMembers.emplace(name);
      isField = false;
      if (!deprecated && !hidden)
        addHandlerParams(dump_.methodParams, name, rest.substr(paren + 1));
      const size_t arrow = rest.find(") -> ", paren);
      if (arrow != std::string_view::npos) {
        if (auto [t, ok] = parseAPIDumpType(trimUnicodeSpace(rest.substr(arrow + 5))); ok)
          store(cls.Methods, std::move(t), deprecated);
      }
    } else {
      return;
    }
    // Deprecated and hidden members stay in the class record but never name an owner, so Owners
    // can be empty for a member that DeclaresMember confirms.
    if (deprecated || hidden) return;
    auto& owners = isField ? fieldOwners_ : methodOwners_;
    auto it = owners.find(name);
    if (it == owners.end())
      it = owners.emplace(std::string(name), std::vector<std::string>{}).first;
    it->second.push_back(cls.Name);
  }

  // The parameter names of one handler signature ("a: T, b: U) ..."), merged with those of the
  // same member of earlier classes: a position where the names differ keeps "".
  static void addHandlerParams(StringMap<std::vector<std::string>>& map, std::string_view member,
                               std::string_view rest) {
    std::vector<std::string> names;
    // Counts open brackets, so that a comma inside a parameter's own type, as in "f: (x: number,
    // y: number) -> ()", does not split it.
    int depth = 0;
    size_t start = 0;
    bool closed = false;
    auto piece = [&](std::string_view p) {
      p = trimUnicodeSpace(p);
      const size_t colon = p.find(':');
      if (p.empty() || colon == std::string_view::npos) return false;
      std::string_view type = trimUnicodeSpace(p.substr(colon + 1));
      // A variadic tail has no fixed position to name, so it ends the list.
      if (startsWith(type, "...")) return false;
      names.emplace_back(trimUnicodeSpace(p.substr(0, colon)));
      return true;
    };
    // For "a: T, b: U)" the comma at 4 yields "a" and moves start to 5, then the parenthesis at 10
    // yields "b". The text after the closing parenthesis is not scanned.
    for (size_t i = 0; i < rest.size() && !closed; ++i) {
      const char c = rest[i];
      if (c == '(' || c == '{' || c == '[' || c == '<') {
        ++depth;
      } else if ((c == ')' || c == '}' || c == ']' || c == '>') && depth > 0) {
        --depth;
      } else if (c == ')') {
        closed = true;
        piece(rest.substr(start, i - start));
      } else if (c == ',' && depth == 0) {
        if (!piece(rest.substr(start, i - start))) break;
        start = i + 1;
      }
    }
    // An unusable name is emptied, not erased, so the names after it keep their positions.
    for (std::string& n : names)
      if (!isIdentString(n)) n.clear();
    auto it = map.find(member);
    if (it == map.end()) {
      map.emplace(std::string(member), std::move(names));
      return;
    }
    std::vector<std::string>& known = it->second;
    // Shortening first keeps names[k] in range below. Merging {"a", "c", "d"} into {"a", "b"}
    // gives {"a", ""}, and a position once emptied stays empty.
    if (names.size() < known.size()) known.resize(names.size());
    for (size_t k = 0; k < known.size(); ++k)
      if (known[k] != names[k]) known[k].clear();
  }

  RobloxAPIDump dump_;
  RobloxClassInfo* current_ = nullptr;
  StringMap<std::vector<std::string>> fieldOwners_;
  StringMap<std::vector<std::string>> methodOwners_;
};

}  // namespace

bool isNonScriptableAPILine(std::string_view line) {
  // One literal is split before "CoreScript" because C is a hex digit and would otherwise be taken
  // into the escape in front of it.
  static constexpr std::string_view kTags[] = {"[NotScriptable]",
                                               "\xF0\x9F\x94\x92RobloxEngine",
                                               "\xF0\x9F\x94\x92RobloxScript",
                                               "\xF0\x9F\x94\x92"
                                               "CoreScript",
                                               "\xF0\x9F\x94\x92LocalUser",
                                               "\xF0\x9F\x9A\xA7InternalTest"};
  for (std::string_view tag : kTags)
    if (line.find(tag) != std::string_view::npos) return true;
  return false;
}

std::pair<InferredType, bool> parseAPIDumpType(std::string_view text) {
  const std::pair<InferredType, bool> none{InferredType{}, false};
  std::string_view t = trimUnicodeSpace(text);
  if (t.empty() || startsWith(t, "()") || startsWith(t, "...any")) return none;
  // Tables are handled before the cut at a blank, which would leave only "{" of "{ string }?".
  // There the brace closes at 9 and the mark at 10 makes the type optional.
  if (startsWith(t, "{ ") || startsWith(t, "{[")) {
    const size_t close = t.find('}');
    if (close == std::string_view::npos) return none;
    const bool optional = close + 1 < t.size() && t[close + 1] == '?';
    return {InferredType{TypeKind::Table, optional, {}}, true};
  }
  t = cutAtBlank(t);
  bool optional = false;
  if (!t.empty() && t.back() == '?') {
    optional = true;
    t.remove_suffix(1);
  }
  // A lone "?" is empty by now. Types that tell a reader nothing count as no answer, the same as
  // text that cannot be parsed.
  if (t.empty() || t == "any" || t == "unknown" || t == "void" || isInternalAPIDumpType(t))
    return none;
  if (t == "int" || t == "float" || t == "int64" || t == "double" || t == "number")
    return {InferredType{TypeKind::Number, optional, {}}, true};
  if (t == "string") return {InferredType{TypeKind::String, optional, {}}, true};
  if (t == "boolean") return {InferredType{TypeKind::Boolean, optional, {}}, true};
  if (t == "Function") return {InferredType{TypeKind::Function, optional, {}}, true};
  if (startsWith(t, "Enum.")) {
    // The prefix stays in the stored name, so the result is "Enum.Material" and not "Material".
    if (isIdentifier(t.substr(5))) return {namedType(t, optional), true};
    return none;
  }
  // Identifiers, "buffer" among them, name a class, datatype or enum.
  if (isIdentifier(t)) return {namedType(t, optional), true};
  return none;
}

// The unread bytes are those from begin up to end. Each round consumes the whole lines, moves the
// rest to the front and asks the source for more.
Result<RobloxAPIDump> ParseRobloxAPIDump(const ByteSource& source) {
  DumpParser parser;
  std::string buf(64 * 1024, '\0');
  size_t begin = 0, end = 0;
  bool eof = false;
  for (;;) {
    // Every complete line in the buffer.
    while (begin < end) {
      const void* nl = std::memchr(buf.data() + begin, '\n', end - begin);
      if (!nl) break;
      const size_t at = static_cast<size_t>(static_cast<const char*>(nl) - buf.data());
      parser.line(std::string_view(buf.data() + begin, at - begin));
      begin = at + 1;
    }
    // A partial line that can no longer end within the limit, line feed included.
    if (end - begin >= kMaxAPIDumpLine) return DecompileError("API dump line too long");
    // The last line may lack a line feed, so what remains at the end of input is parsed as a line
    // of its own.
    if (eof) {
      if (begin < end) parser.line(std::string_view(buf.data() + begin, end - begin));
      break;
    }
    if (begin > 0) {
      std::memmove(buf.data(), buf.data() + begin, end - begin);
      end -= begin;
      begin = 0;
    }
    // The rest is known to be shorter than the limit here, so a full buffer can still grow. That
    // matters because a read of zero bytes would pass for the end of input.
    if (end == buf.size()) buf.resize(std::min(buf.size() * 2, kMaxAPIDumpLine));
    KR_ASSIGN_OR_RETURN(size_t got, source(buf.data() + end, buf.size() - end));
    if (got == 0) eof = true;
    end += got;
  }
  return std::move(parser).finish();
}

Result<RobloxAPIDump> ParseRobloxAPIDumpText(std::string_view text) {
  size_t pos = 0;
  // Once pos reaches the end of the text, k is zero, which is the parser's signal to stop.
  return ParseRobloxAPIDump([&](char* buf, size_t n) -> Result<size_t> {
    const size_t k = std::min(n, text.size() - pos);
    std::memcpy(buf, text.data() + pos, k);
    pos += k;
    return k;
  });
}

// ---- Queries over the parsed text -----------------------------------------------------------

namespace {

std::optional<std::vector<std::string>> findList(const StringMap<std::vector<std::string>>& map,
                                                 std::string_view key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

std::optional<InferredType> findType(const StringMap<InferredType>& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

bool RobloxAPIDump::HasClass(std::string_view name) const { return Classes.count(name) != 0; }

bool RobloxAPIDump::HasEnum(std::string_view name) const { return Enums.count(name) != 0; }

// Gives nullopt for an unknown class and an empty view for a root class. The view points into the
// dump and must not outlive it.
std::optional<std::string_view> RobloxAPIDump::SuperclassOf(std::string_view className) const {
  auto it = Classes.find(className);
  if (it == Classes.end()) return std::nullopt;
  return std::string_view(it->second.Superclass);
}

// Looks at the class's own members only; Superclass is not followed.
bool RobloxAPIDump::DeclaresMember(std::string_view className, std::string_view member) const {
  auto it = Classes.find(className);
  return it != Classes.end() && it->second.AllMembers.count(member) != 0;
}

std::optional<InferredType> RobloxAPIDump::DeclaredFieldType(std::string_view className,
                                                             std::string_view field) const {
  auto it = Classes.find(className);
  if (it == Classes.end()) return std::nullopt;
  return findType(it->second.Properties, field);
}

std::optional<InferredType> RobloxAPIDump::DeclaredMethodReturn(std::string_view className,
                                                                std::string_view method) const {
  auto it = Classes.find(className);
  if (it == Classes.end()) return std::nullopt;
  return findType(it->second.Methods, method);
}

// An empty list means the member is known but has no usable parameter names, while nullopt means
// it is not recorded.
std::optional<std::vector<std::string>> RobloxAPIDump::DeclaredHandlerParams(
    std::string_view className, std::string_view member) const {
  auto it = Classes.find(className);
  if (it == Classes.end()) return std::nullopt;
  return findList(it->second.HandlerParams, member);
}

std::optional<std::vector<std::string>> RobloxAPIDump::ParamNames(APIParamTable table,
                                                                  std::string_view member) const {
  switch (table) {
    case APIParamTable::Event:
      return findList(eventParams, member);
    case APIParamTable::Callback:
      return findList(callbackParams, member);
    case APIParamTable::Method:
      return findList(methodParams, member);
  }
  return std::nullopt;
}

// The names are sorted and distinct, as finish left them, and the views live only as long as the
// dump.
std::vector<std::string_view> RobloxAPIDump::Owners(bool methods, std::string_view member) const {
  const auto& map = methods ? methodOwners : fieldOwners;
  auto it = map.find(member);
  if (it == map.end()) return {};
  return std::vector<std::string_view>(it->second.begin(), it->second.end());
}

}  // namespace decompiler
