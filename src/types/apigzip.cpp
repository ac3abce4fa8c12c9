// The gzip copy of the Roblox API data file and its loader. The library itself reads the tables
// compiled at build time, so this file and zlib stay out of it: the tests, benchmarks and tools
// that parse the data file at run time link it as a library of its own.
#include <zlib.h>

#include <algorithm>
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

}  // namespace decompiler
