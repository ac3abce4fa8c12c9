// Hand-built prototypes for the analysis tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/facts.h"
#include "structure/structure.h"

namespace kestrune_test {

using decompiler::Op;

// Each operand is masked to one byte, so -1 is stored as 255, while the opcode is not masked and
// must fit the low byte.
inline uint32_t ABC(Op op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}
// The mask keeps d as 16-bit two's complement, so a backward jump of -3 is stored as 0xFFFD in the
// upper half.
inline uint32_t AD(Op op, int a, int d) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(d & 0xFFFF) << 16);
}
inline uint32_t E(Op op, int e) {
  return static_cast<uint32_t>(op) | (static_cast<uint32_t>(e) << 8);
}

inline decompiler::Proto makeProto(std::vector<uint32_t> code, int stack = 8, int params = 0) {
  decompiler::Proto p;
  p.StackSize = stack;
  p.Parameters = params;
  p.Code = std::move(code);
  return p;
}

// An emitter holding the given prototypes (the first is main).
inline std::unique_ptr<decompiler::Emitter> makeEmitter(std::vector<decompiler::Proto> protos,
                                                        bool roblox = false) {
  auto e = std::make_unique<decompiler::Emitter>();
  e->bytecode.Protos = std::move(protos);
  e->roblox = roblox;
  return e;
}

// Returns a copy because the decoded list dies with this call. pc must start an instruction of
// decodable code, since neither result is tested before it is dereferenced.
inline decompiler::Instruction decodeOne(const decompiler::Proto& p, int pc) {
  auto d = decompiler::decodeInstructions(false, p);
  return *d->find(pc);
}

}  // namespace kestrune_test
