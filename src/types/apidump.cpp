// The embedded Roblox API: the gzip copy of the data file and its loader, the process-wide
// compiled tables, and the walks along the superclass chain that every form shares.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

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

// Member names too common to tell a class by, ascending.
constexpr std::array<std::string_view, 87> kGenericMemberNames = {
    "A",      "Active",   "Add",        "B",        "Callback", "Children", "Clear",   "Clone",
    "Close",  "Color",    "Config",     "Connect",  "Count",    "Create",   "Data",    "Delete",
    "Depth",  "Destroy",  "Disconnect", "Duration", "Emit",     "Enabled",  "End",     "Find",
    "Fire",   "G",        "Get",        "Height",   "Id",       "Image",    "Index",   "Init",
    "Item",   "Items",    "Key",        "Length",   "Load",     "Max",      "Min",     "Mode",
    "Move",   "Name",     "Offset",     "Open",     "Options",  "Parent",   "Pause",   "Pitch",
    "Play",   "Position", "Priority",   "R",        "Radius",   "Range",    "Rate",    "Read",
    "Remove", "Reset",    "Result",     "Resume",   "Run",      "Save",     "Scale",   "Set",
    "Size",   "Source",   "Speed",      "Start",    "State",    "Step",     "Stop",    "Style",
    "Target", "Text",     "Time",       "Type",     "Update",   "Value",    "Visible", "Volume",
    "Wait",   "Weight",   "Width",      "Write",    "X",        "Y",        "Z"};
static_assert(std::is_sorted(kGenericMemberNames.begin(), kGenericMemberNames.end()));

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

// ---- Walks along the superclass chain ---------------------------------------------------------

bool RobloxAPI::HasMember(std::string_view className, std::string_view member) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain; ++i) {
    auto super = SuperclassOf(cur);
    if (!super) return false;
    if (DeclaresMember(cur, member)) return true;
    if (super->empty()) return false;
    cur = *super;
  }
  return false;
}

bool RobloxAPI::IsSubtype(std::string_view sub, std::string_view super) const {
  if (sub.empty() || super.empty() || sub == super) return false;
  std::string_view cur = sub;
  for (int i = 0; i < kMaxChain; ++i) {
    auto up = SuperclassOf(cur);
    if (!up) return false;
    if (*up == super) return true;
    if (up->empty()) return false;
    cur = *up;
  }
  return false;
}

std::pair<InferredType, bool> RobloxAPI::LookupFieldType(std::string_view className,
                                                         std::string_view field) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain; ++i) {
    auto super = SuperclassOf(cur);
    if (!super) break;
    if (auto t = DeclaredFieldType(cur, field)) return {std::move(*t), true};
    if (super->empty()) break;
    cur = *super;
  }
  return {InferredType{}, false};
}

std::pair<InferredType, bool> RobloxAPI::LookupMethodReturn(std::string_view className,
                                                            std::string_view method) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain; ++i) {
    auto super = SuperclassOf(cur);
    if (!super) break;
    if (auto t = DeclaredMethodReturn(cur, method)) return {std::move(*t), true};
    if (super->empty()) break;
    cur = *super;
  }
  return {InferredType{}, false};
}

std::optional<std::vector<std::string>> RobloxAPI::LookupHandlerParams(
    std::string_view className, std::string_view member) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain && !cur.empty(); ++i) {
    auto super = SuperclassOf(cur);
    if (!super) return std::nullopt;
    if (auto names = DeclaredHandlerParams(cur, member)) return names;
    cur = *super;
  }
  return std::nullopt;
}

std::string RobloxAPI::CommonAncestor(std::string_view a, std::string_view b) const {
  if (a.empty() || b.empty()) return std::string();
  if (a == b) return std::string(a);
  std::vector<std::string_view> chainA;
  std::string_view cur = a;
  for (int i = 0; i < kMaxChain; ++i) {
    chainA.push_back(cur);
    auto super = SuperclassOf(cur);
    if (!super || super->empty()) break;
    cur = *super;
  }
  cur = b;
  for (int i = 0; i < kMaxChain; ++i) {
    if (std::find(chainA.begin(), chainA.end(), cur) != chainA.end()) return std::string(cur);
    auto super = SuperclassOf(cur);
    if (!super || super->empty()) break;
    cur = *super;
  }
  return std::string();
}

std::string RobloxAPI::DetectClassFromEvidence(const ParamEvidence& evidence) const {
  const EvidenceSet fields = evidence.AllFields();
  const EvidenceSet& methods = evidence.MethodsCalled;
  if (fields.empty() && methods.empty()) return std::string();

  std::vector<std::vector<std::string_view>> ownerLists;
  bool distinctive = false;
  for (const std::string& m : methods) {
    std::vector<std::string_view> owners = Owners(true, m);
    if (owners.empty()) continue;
    if (owners.size() == 1 && !isGenericMemberName(m)) distinctive = true;
    ownerLists.push_back(std::move(owners));
  }
  for (const std::string& f : fields) {
    std::vector<std::string_view> owners = Owners(false, f);
    if (owners.empty()) continue;
    if (owners.size() == 1 && !isGenericMemberName(f) && f.size() > 5) distinctive = true;
    ownerLists.push_back(std::move(owners));
  }
  if (ownerLists.empty()) return std::string();
  if (!evidence.IsUserdata && !distinctive && ownerLists.size() < 2) return std::string();

  std::vector<std::string_view> candidates;
  std::unordered_set<std::string_view> considered;
  for (const auto& owners : ownerLists) {
    for (std::string_view cls : owners) {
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

bool isGenericMemberName(std::string_view name) {
  return std::binary_search(kGenericMemberNames.begin(), kGenericMemberNames.end(), name);
}

const RobloxAPI* DefaultRobloxAPIDump() {
  // Tables in read-only data: nothing to build, nothing to destroy.
  static const CompiledRobloxAPI api(embeddedRobloxAPITables());
  return &api;
}

}  // namespace decompiler
