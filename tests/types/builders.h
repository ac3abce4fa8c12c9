// Code words and prototypes built by hand, for shapes the compiler does not produce.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/bytecode.h"
#include "core/opcodes.h"

namespace decompiler::handbuilt {

inline uint32_t ABC(Op op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}
inline uint32_t AD(Op op, int a, int d) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(d & 0xFFFF) << 16);
}
// The aux word of a GETIMPORT of the given string constants.
inline uint32_t importPath(std::initializer_list<uint32_t> ids) {
  uint32_t aux = static_cast<uint32_t>(ids.size()) << 30;
  int shift = 20;
  for (uint32_t id : ids) {
    aux |= id << shift;
    shift -= 10;
  }
  return aux;
}

inline Proto makeProto(std::vector<uint32_t> code, std::vector<Constant> constants,
                       int params = 1) {
  Proto p;
  p.StackSize = 8;
  p.Parameters = params;
  p.Code = std::move(code);
  p.Constants = std::move(constants);
  return p;
}

}  // namespace decompiler::handbuilt
