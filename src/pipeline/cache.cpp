// The process-wide result cache and the cached request entry.
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

#include "core/sha256.h"
#include "naming/naming.h"
#include "pipeline/pipeline.h"
#include "types/types.h"

namespace decompiler {

namespace {

constexpr size_t kCacheCapacity = 4096;

struct decompileCacheKey {
  bool roblox = false;
  std::string scriptName;
  std::string smartTypes;
  bool exactBytecode = false;
  uint64_t dataLen = 0;
  Sha256Digest dataHash{};

  bool operator==(const decompileCacheKey&) const = default;
};

struct KeyHash {
  size_t operator()(const decompileCacheKey& k) const {
    uint64_t h;
    std::memcpy(&h, k.dataHash.data(), sizeof h);  // the digest is already uniform
    h ^= std::hash<std::string>()(k.scriptName) * 0x9E3779B97F4A7C15ull;
    h ^= std::hash<std::string>()(k.smartTypes) + (k.roblox ? 1 : 0) + (k.exactBytecode ? 2 : 0);
    return static_cast<size_t>(h);
  }
};

struct decompileCacheEntry {
  decompileCacheKey key;
  std::string source;
};

class decompileCache {
 public:
  std::optional<std::string> get(const decompileCacheKey& key) {
    std::lock_guard lock(mu_);
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    // splice relinks the node without moving it, so the iterator kept in the map stays valid.
    recency_.splice(recency_.begin(), recency_, it->second);
    return it->second->source;
  }

  void put(decompileCacheKey key, const std::string& source) {
    std::lock_guard lock(mu_);
    auto it = map_.find(key);
    // Two threads can miss on the same key and both do the work; the later put only refreshes the
    // entry and keeps the first text.
    if (it != map_.end()) {
      recency_.splice(recency_.begin(), recency_, it->second);
      return;
    }
    while (recency_.size() >= kCacheCapacity) {
      // The map goes first because its erase reads the key that lives in the list node.
      map_.erase(recency_.back().key);
      recency_.pop_back();
    }
    // The list takes a copy of the key, so the move into the map must come after it.
    recency_.push_front(decompileCacheEntry{key, source});
    map_.emplace(std::move(key), recency_.begin());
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
  decompileCacheKey key;
  key.roblox = roblox;
  key.scriptName = sanitizeScriptName(scriptName);
  key.smartTypes = std::move(types);
  key.exactBytecode = exactBytecode;
  key.dataLen = data.size();
  std::optional<Sha256Digest> digest = ComputeSha256(data);
  if (!digest) {
    // Without a digest there is no key: the request is served, just not cached.
    return decompileUncachedWithMode(data, roblox, key.scriptName, key.smartTypes, exactBytecode,
                                     skipPrecompute);
  }
  key.dataHash = *digest;

  if (auto hit = cache().get(key)) return std::move(*hit);
  // No lock is held while this runs, so a slow request does not block others.
  KR_ASSIGN_OR_RETURN(std::string source,
                      decompileUncachedWithMode(data, roblox, key.scriptName, key.smartTypes,
                                                exactBytecode, skipPrecompute));
  cache().put(std::move(key), source);
  return source;
}

}  // namespace decompiler
