// The Roblox API dump: the embedded gzip data, its line grammar, the parsed classes, members and
// enums, and the queries over them.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/literals.h"
#include "core/text.h"
#include "types/internal.h"

namespace decompiler {

// The gzip bytes compiled in from the data folder at build time.
extern const unsigned char kEmbeddedRobloxAPIDump[];
extern const size_t kEmbeddedRobloxAPIDumpSize;

std::span<const uint8_t> embeddedRobloxAPIDump() {
  return {kEmbeddedRobloxAPIDump, kEmbeddedRobloxAPIDumpSize};
}

namespace {

// Every walk along a superclass chain visits at most this many classes, also when a damaged dump
// makes a chain loop.
constexpr int kMaxChain = 32;

const StringSet& internalAPIDumpTypes() {
  static const StringSet kNames = {"BinaryString", "SharedString",    "NetAssetRef",
                                   "UniqueId",     "ProtectedString", "SystemAddress",
                                   "QDir",         "QFont",           "SecurityCapabilities",
                                   "Objects",      "Instances",       "Tuple",
                                   "Variant",      "CoordinateFrame"};
  return kNames;
}

const StringSet& genericMemberNames() {
  static const StringSet kNames = {
      "Name",     "Parent",  "Value",    "Enabled",  "Visible", "Active",  "Size",       "Position",
      "Color",    "Text",    "Image",    "Data",     "Type",    "Index",   "Count",      "Length",
      "Id",       "Key",     "Source",   "Target",   "Mode",    "State",   "Style",      "Scale",
      "Offset",   "Weight",  "Priority", "Duration", "Volume",  "Pitch",   "Rate",       "Range",
      "Radius",   "Width",   "Height",   "Depth",    "Min",     "Max",     "Start",      "End",
      "Time",     "Speed",   "X",        "Y",        "Z",       "R",       "G",          "B",
      "A",        "Destroy", "Clear",    "Reset",    "Stop",    "Play",    "Pause",      "Resume",
      "Update",   "Run",     "Load",     "Save",     "Open",    "Close",   "Add",        "Remove",
      "Get",      "Set",     "Find",     "Create",   "Delete",  "Connect", "Disconnect", "Fire",
      "Wait",     "Clone",   "Move",     "Step",     "Emit",    "Read",    "Write",      "Init",
      "Callback", "Item",    "Items",    "Children", "Config",  "Options", "Result"};
  return kNames;
}

// Both sets are built at load.
struct BuildAtLoad {
  BuildAtLoad() {
    internalAPIDumpTypes();
    genericMemberNames();
  }
} buildAtLoad;

InferredType namedType(std::string_view name, bool optional = false) {
  return InferredType{TypeKind::Named, optional, std::string(name)};
}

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

  void line(std::string_view l) {
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.remove_suffix(1);
    if (l.empty()) return;
    if (startsWith(l, "Class ")) return classLine(l.substr(6));
    if (startsWith(l, "Enum ")) {
      std::string_view name = cutAtBlank(trimUnicodeSpace(l.substr(5)));
      if (!name.empty()) dump_.Enums.emplace(name);
      current_ = nullptr;
      return;
    }
    if (!current_ || l.front() != '\t' || isNonScriptableAPILine(l)) return;
    memberLine(l);
  }

  RobloxAPIDump finish() && {
    auto store = [](StringMap<std::vector<std::string>>& from,
                    StringMap<std::vector<std::string>>& to) {
      to.reserve(from.size());
      for (auto& [name, owners] : from) {
        std::sort(owners.begin(), owners.end());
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
    current_ = nullptr;
    const size_t sep = rest.find(" : ");
    if (sep == std::string_view::npos) return;
    std::string_view name = trimUnicodeSpace(rest.substr(0, sep));
    std::string_view super = cutAtBlank(trimUnicodeSpace(rest.substr(sep + 3)));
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
      const size_t dot = rest.find('.'), colon = rest.find(": ");
      if (dot == std::string_view::npos || colon == std::string_view::npos || colon < dot) return;
      name = trimUnicodeSpace(rest.substr(dot + 1, colon - dot - 1));
      if (name.empty()) return;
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
    int depth = 0;
    size_t start = 0;
    bool closed = false;
    auto piece = [&](std::string_view p) {
      p = trimUnicodeSpace(p);
      const size_t colon = p.find(':');
      if (p.empty() || colon == std::string_view::npos) return false;
      std::string_view type = trimUnicodeSpace(p.substr(colon + 1));
      if (startsWith(type, "...")) return false;
      names.emplace_back(trimUnicodeSpace(p.substr(0, colon)));
      return true;
    };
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
    for (std::string& n : names)
      if (!isIdentString(n)) n.clear();
    auto it = map.find(member);
    if (it == map.end()) {
      map.emplace(std::string(member), std::move(names));
      return;
    }
    std::vector<std::string>& known = it->second;
    if (names.size() < known.size()) known.resize(names.size());
    for (size_t k = 0; k < known.size(); ++k)
      if (known[k] != names[k]) known[k].clear();
  }

  RobloxAPIDump dump_;
  RobloxClassInfo* current_ = nullptr;
  StringMap<std::vector<std::string>> fieldOwners_;
  StringMap<std::vector<std::string>> methodOwners_;
};

// ---- Gzip -------------------------------------------------------------------------------------

// Inflates one gzip stream (members may follow one another) from a byte span.
class GzipSource {
 public:
  explicit GzipSource(std::span<const uint8_t> in) : in_(in) {
    std::memset(&zs_, 0, sizeof zs_);
    ok_ = inflateInit2(&zs_, 16 + MAX_WBITS) == Z_OK;
    zs_.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(in_.data()));
    zs_.avail_in = static_cast<uInt>(std::min<size_t>(in_.size(), kMaxChunk));
    fed_ = zs_.avail_in;
  }
  ~GzipSource() {
    if (ok_) inflateEnd(&zs_);
  }
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  Result<size_t> read(char* buf, size_t n) {
    if (!ok_) return DecompileError("gzip: cannot start the decompressor");
    if (ended_ || n == 0) return size_t{0};
    zs_.next_out = reinterpret_cast<Bytef*>(buf);
    zs_.avail_out = static_cast<uInt>(std::min<size_t>(n, kMaxChunk));
    const uInt want = zs_.avail_out;
    while (zs_.avail_out == want) {
      if (zs_.avail_in == 0 && fed_ < in_.size()) {
        zs_.avail_in = static_cast<uInt>(std::min<size_t>(in_.size() - fed_, kMaxChunk));
        fed_ += zs_.avail_in;
      }
      const int ret = inflate(&zs_, Z_NO_FLUSH);
      if (ret == Z_STREAM_END) {
        // Another member may follow; anything else after a member is damage.
        if (zs_.avail_in == 0 && fed_ == in_.size()) {
          ended_ = true;
          break;
        }
        if (inflateReset(&zs_) != Z_OK) return DecompileError("gzip: reset failed");
        continue;
      }
      if (ret == Z_BUF_ERROR && zs_.avail_in == 0 && fed_ == in_.size())
        return DecompileError("gzip: unexpected end of data");
      if (ret != Z_OK && ret != Z_BUF_ERROR)
        return DecompileError(std::string("gzip: ") + (zs_.msg ? zs_.msg : "damaged data"));
    }
    return static_cast<size_t>(want - zs_.avail_out);
  }

 private:
  static constexpr size_t kMaxChunk = size_t(1) << 30;
  std::span<const uint8_t> in_;
  z_stream zs_;
  size_t fed_ = 0;
  bool ok_ = false;
  bool ended_ = false;
};

}  // namespace

bool isNonScriptableAPILine(std::string_view line) {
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
  if (t.empty() || t == "any" || t == "unknown" || t == "void" || internalAPIDumpTypes().count(t))
    return none;
  if (t == "int" || t == "float" || t == "int64" || t == "double" || t == "number")
    return {InferredType{TypeKind::Number, optional, {}}, true};
  if (t == "string") return {InferredType{TypeKind::String, optional, {}}, true};
  if (t == "boolean") return {InferredType{TypeKind::Boolean, optional, {}}, true};
  if (t == "Function") return {InferredType{TypeKind::Function, optional, {}}, true};
  if (startsWith(t, "Enum.")) {
    if (isIdentifier(t.substr(5))) return {namedType(t, optional), true};
    return none;
  }
  // Identifiers, "buffer" among them, name a class, datatype or enum.
  if (isIdentifier(t)) return {namedType(t, optional), true};
  return none;
}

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
    if (eof) {
      if (begin < end) parser.line(std::string_view(buf.data() + begin, end - begin));
      break;
    }
    if (begin > 0) {
      std::memmove(buf.data(), buf.data() + begin, end - begin);
      end -= begin;
      begin = 0;
    }
    if (end == buf.size()) buf.resize(std::min(buf.size() * 2, kMaxAPIDumpLine));
    KR_ASSIGN_OR_RETURN(size_t got, source(buf.data() + end, buf.size() - end));
    if (got == 0) eof = true;
    end += got;
  }
  return std::move(parser).finish();
}

Result<RobloxAPIDump> ParseRobloxAPIDumpText(std::string_view text) {
  size_t pos = 0;
  return ParseRobloxAPIDump([&](char* buf, size_t n) -> Result<size_t> {
    const size_t k = std::min(n, text.size() - pos);
    std::memcpy(buf, text.data() + pos, k);
    pos += k;
    return k;
  });
}

Result<RobloxAPIDump> LoadRobloxAPIDump(std::span<const uint8_t> gzipBytes) {
  if (gzipBytes.empty()) return DecompileError("gzip: no data");
  GzipSource gz(gzipBytes);
  return ParseRobloxAPIDump([&](char* buf, size_t n) { return gz.read(buf, n); });
}

const RobloxAPIDump* LazyRobloxAPIDump::get() {
  std::call_once(once_, [this] {
    auto parsed = LoadRobloxAPIDump(bytes_);
    if (parsed.ok()) dump_ = std::make_unique<const RobloxAPIDump>(std::move(parsed).value());
  });
  return dump_.get();
}

const RobloxAPIDump* DefaultRobloxAPIDump() {
  // Never destroyed: worker threads may still read it while the process exits.
  static LazyRobloxAPIDump* lazy = new LazyRobloxAPIDump(embeddedRobloxAPIDump());
  return lazy->get();
}

// ---- Queries ----------------------------------------------------------------------------------

bool RobloxAPIDump::HasClass(std::string_view name) const { return Classes.count(name) != 0; }

bool RobloxAPIDump::HasMember(std::string_view className, std::string_view member) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain; ++i) {
    auto it = Classes.find(cur);
    if (it == Classes.end()) return false;
    if (it->second.AllMembers.count(member)) return true;
    if (it->second.Superclass.empty()) return false;
    cur = it->second.Superclass;
  }
  return false;
}

bool RobloxAPIDump::IsSubtype(std::string_view sub, std::string_view super) const {
  if (sub.empty() || super.empty() || sub == super) return false;
  std::string_view cur = sub;
  for (int i = 0; i < kMaxChain; ++i) {
    auto it = Classes.find(cur);
    if (it == Classes.end()) return false;
    if (it->second.Superclass == super) return true;
    if (it->second.Superclass.empty()) return false;
    cur = it->second.Superclass;
  }
  return false;
}

namespace {

std::pair<InferredType, bool> lookupAlongChain(const RobloxAPIDump& d, std::string_view className,
                                               std::string_view member,
                                               StringMap<InferredType> RobloxClassInfo::*table) {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain; ++i) {
    auto it = d.Classes.find(cur);
    if (it == d.Classes.end()) break;
    const auto& map = it->second.*table;
    if (auto m = map.find(member); m != map.end()) return {m->second, true};
    if (it->second.Superclass.empty()) break;
    cur = it->second.Superclass;
  }
  return {InferredType{}, false};
}

}  // namespace

std::pair<InferredType, bool> RobloxAPIDump::LookupFieldType(std::string_view className,
                                                             std::string_view field) const {
  return lookupAlongChain(*this, className, field, &RobloxClassInfo::Properties);
}

const std::vector<std::string>* RobloxAPIDump::LookupHandlerParams(std::string_view className,
                                                                   std::string_view member) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain && !cur.empty(); ++i) {
    auto it = Classes.find(cur);
    if (it == Classes.end()) return nullptr;
    auto m = it->second.HandlerParams.find(member);
    if (m != it->second.HandlerParams.end()) return &m->second;
    cur = it->second.Superclass;
  }
  return nullptr;
}

std::pair<InferredType, bool> RobloxAPIDump::LookupMethodReturn(std::string_view className,
                                                                std::string_view method) const {
  return lookupAlongChain(*this, className, method, &RobloxClassInfo::Methods);
}

std::string RobloxAPIDump::CommonAncestor(std::string_view a, std::string_view b) const {
  if (a.empty() || b.empty()) return std::string();
  if (a == b) return std::string(a);
  std::vector<std::string_view> chainA;
  std::string_view cur = a;
  for (int i = 0; i < kMaxChain; ++i) {
    chainA.push_back(cur);
    auto it = Classes.find(cur);
    if (it == Classes.end() || it->second.Superclass.empty()) break;
    cur = it->second.Superclass;
  }
  cur = b;
  for (int i = 0; i < kMaxChain; ++i) {
    if (std::find(chainA.begin(), chainA.end(), cur) != chainA.end()) return std::string(cur);
    auto it = Classes.find(cur);
    if (it == Classes.end() || it->second.Superclass.empty()) break;
    cur = it->second.Superclass;
  }
  return std::string();
}

std::string RobloxAPIDump::DetectClassFromEvidence(const ParamEvidence& evidence) const {
  const EvidenceSet fields = evidence.AllFields();
  const EvidenceSet& methods = evidence.MethodsCalled;
  if (fields.empty() && methods.empty()) return std::string();

  std::vector<const std::vector<std::string>*> ownerLists;
  bool distinctive = false;
  for (const std::string& m : methods) {
    auto it = methodOwners.find(m);
    if (it == methodOwners.end() || it->second.empty()) continue;
    ownerLists.push_back(&it->second);
    if (it->second.size() == 1 && !isGenericMemberName(m)) distinctive = true;
  }
  for (const std::string& f : fields) {
    auto it = fieldOwners.find(f);
    if (it == fieldOwners.end() || it->second.empty()) continue;
    ownerLists.push_back(&it->second);
    if (it->second.size() == 1 && !isGenericMemberName(f) && f.size() > 5) distinctive = true;
  }
  if (ownerLists.empty()) return std::string();
  if (!evidence.IsUserdata && !distinctive && ownerLists.size() < 2) return std::string();

  std::vector<std::string_view> candidates;
  StringSet considered;
  for (const auto* owners : ownerLists) {
    for (const std::string& cls : *owners) {
      if (cls == "Object" || !considered.insert(cls).second) continue;
      bool all = true;
      for (const std::string& f : fields) all = all && HasMember(cls, f);
      for (const std::string& m : methods) all = all && HasMember(cls, m);
      if (all) candidates.push_back(cls);
    }
  }
  if (candidates.empty()) return std::string();
  std::sort(candidates.begin(), candidates.end());
  if (candidates.size() == 1) return std::string(candidates.front());
  // Several classes have every member: their nearest common ancestor, short of the root.
  std::string result(candidates.front());
  for (size_t i = 1; i < candidates.size(); ++i) {
    result = CommonAncestor(result, candidates[i]);
    if (result.empty() || result == "Object") return std::string();
  }
  // A common ancestor of PVInstance says no more than Instance.
  if (result == "PVInstance") return "Instance";
  return result;
}

bool isGenericMemberName(std::string_view name) { return genericMemberNames().count(name) != 0; }

}  // namespace decompiler
