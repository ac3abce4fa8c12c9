// The process-wide result cache and the cached request entry.
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

#include "naming/naming.h"
#include "pipeline/pipeline.h"
#include "types/types.h"

namespace decompiler {

namespace {

constexpr size_t kCacheCapacity = 4096;

// A request as the cache tells requests apart: the options and the chunk's bytes themselves.
// The map keys view the strings of their entry; a lookup views the request's.
struct decompileCacheKey {
  size_t hash = 0;
  bool roblox = false;
  bool exactBytecode = false;
  std::string_view scriptName;
  std::string_view smartTypes;
  std::string_view data;

  bool operator==(const decompileCacheKey& o) const {
    return hash == o.hash && roblox == o.roblox && exactBytecode == o.exactBytecode &&
           scriptName == o.scriptName && smartTypes == o.smartTypes && data == o.data;
  }
};

// One pass over the bytes picks the bucket; a hit is confirmed by comparing them all, so two
// chunks that share a hash never share an entry.
size_t hashOf(const decompileCacheKey& k) {
  size_t h = std::hash<std::string_view>()(k.data);
  h ^= std::hash<std::string_view>()(k.scriptName) * 0x9E3779B97F4A7C15ull;
  h ^= std::hash<std::string_view>()(k.smartTypes) + (k.roblox ? 1 : 0) + (k.exactBytecode ? 2 : 0);
  return h;
}

struct KeyHash {
  size_t operator()(const decompileCacheKey& k) const { return k.hash; }
};

struct decompileCacheEntry {
  bool roblox = false;
  bool exactBytecode = false;
  std::string scriptName;
  std::string smartTypes;
  std::string data;
  std::string source;
  size_t hash = 0;

  decompileCacheKey key() const {
    return decompileCacheKey{hash, roblox, exactBytecode, scriptName, smartTypes, data};
  }
};

class decompileCache {
 public:
  std::optional<std::string> get(const decompileCacheKey& key) {
    std::lock_guard lock(mu_);
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    recency_.splice(recency_.begin(), recency_, it->second);
    return it->second->source;
  }

  void put(const decompileCacheKey& key, const std::string& source) {
    std::lock_guard lock(mu_);
    auto it = map_.find(key);
    if (it != map_.end()) {
      recency_.splice(recency_.begin(), recency_, it->second);
      return;
    }
    while (recency_.size() >= kCacheCapacity) {
      map_.erase(recency_.back().key());
      recency_.pop_back();
    }
    recency_.push_front(
        decompileCacheEntry{key.roblox, key.exactBytecode, std::string(key.scriptName),
                            std::string(key.smartTypes), std::string(key.data), source, key.hash});
    map_.emplace(recency_.front().key(), recency_.begin());
  }

  void clear() {
    std::lock_guard lock(mu_);
    map_.clear();
    recency_.clear();
  }

  size_t size() {
    std::lock_guard lock(mu_);
    return recency_.size();
  }

 private:
  std::mutex mu_;
  std::list<decompileCacheEntry> recency_;  // most recently used first
  // Keys view the strings of the entry they point to: an entry leaves the map before the list.
  std::unordered_map<decompileCacheKey, std::list<decompileCacheEntry>::iterator, KeyHash> map_;
};

decompileCache& cache() {
  static decompileCache* c = new decompileCache();  // lives for the whole process
  return *c;
}

}  // namespace

void ClearCache() { cache().clear(); }

size_t CacheSize() { return cache().size(); }

Result<std::string> DecompileWithOptions(std::string_view data, bool roblox,
                                         std::string_view scriptName, std::string_view smartTypes,
                                         bool exactBytecode, bool skipPrecompute) {
  KR_ASSIGN_OR_RETURN(std::string types, NormalizeSmartTypes(smartTypes));
  const std::string name = sanitizeScriptName(scriptName);
  decompileCacheKey key{0, roblox, exactBytecode, name, types, data};
  key.hash = hashOf(key);

  if (auto hit = cache().get(key)) return std::move(*hit);
  KR_ASSIGN_OR_RETURN(std::string source, decompileUncachedWithMode(data, roblox, name, types,
                                                                    exactBytecode, skipPrecompute));
  cache().put(key, source);
  return source;
}

}  // namespace decompiler
