// Builds small bytecode containers byte by byte for the reader and pipeline tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune_test {

class Bytes {
 public:
  Bytes& byte(int b) {
    s_.push_back(static_cast<char>(b & 0xFF));
    return *this;
  }
  Bytes& varint(uint64_t v) {
    do {
      uint8_t b = v & 0x7F;
      v >>= 7;
      if (v) b |= 0x80;
      s_.push_back(static_cast<char>(b));
    } while (v);
    return *this;
  }
  Bytes& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) byte(static_cast<int>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& raw(const std::string& bytes) {
    s_ += bytes;
    return *this;
  }
  Bytes& str(const std::string& text) {
    varint(text.size());
    return raw(text);
  }
  const std::string& data() const { return s_; }
  size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

// One prototype record: header, empty type info, code, constants (pre-encoded), children and the
// trailing sections.
struct ProtoSpec {
  int stack = 2, params = 0, upvals = 0, variadic = 0, flags = 0;
  std::string typeInfo;
  std::vector<uint32_t> code = {0x00000116};  // RETURN A=0 B=1 (standard encoding)
  std::vector<std::string> constants;         // each: tag byte + payload
  std::vector<uint32_t> children;
  uint32_t lineDefined = 0;
  uint32_t debugName = 0;
  bool withTrailer = true;  // line defined, debug name, no line info, no debug info
};

inline std::string encodeProto(const ProtoSpec& p) {
  Bytes b;
  b.byte(p.stack).byte(p.params).byte(p.upvals).byte(p.variadic).byte(p.flags);
  b.str(p.typeInfo);
  b.varint(p.code.size());
  for (uint32_t w : p.code) b.u32(w);
  b.varint(p.constants.size());
  for (const auto& k : p.constants) b.raw(k);
  b.varint(p.children.size());
  for (uint32_t c : p.children) b.varint(c);
  if (p.withTrailer) b.varint(p.lineDefined).varint(p.debugName).byte(0).byte(0);
  return b.data();
}

struct ChunkSpec {
  int version = 6;
  int typeVersion = 1;
  std::vector<std::string> strings;
  std::vector<ProtoSpec> protos = {ProtoSpec{}};
  uint32_t main = 0;
  std::string trailer;
};

inline std::string encodeChunk(const ChunkSpec& c) {
  Bytes b;
  b.byte(c.version).byte(c.typeVersion);
  b.varint(c.strings.size());
  for (const auto& s : c.strings) b.str(s);
  if (c.typeVersion == 3) b.byte(0);
  b.varint(c.protos.size());
  for (const auto& p : c.protos) {
    std::string rec = encodeProto(p);
    if (c.version >= 12)
      b.str(rec);
    else {
      b.raw(rec);
      if (c.version == 11) b.varint(0);
    }
  }
  b.varint(c.main);
  b.raw(c.trailer);
  return b.data();
}

}  // namespace kestrune_test
