// A linear harness for the translation: builds small prototypes in code, and
// translates straight-line code pc by pc into one block.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/bytecode.h"
#include "core/opcodes.h"
#include "structure/structure.h"
#include "translate/translate.h"

namespace decompiler::testing {

// Code words in the standard encoding.
inline uint32_t abc(Op op, int a, int b = 0, int c = 0) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16) |
         (uint32_t(c & 0xFF) << 24);
}
inline uint32_t ad(Op op, int a, int d) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 0xFF) << 8) | (uint32_t(d & 0xFFFF) << 16);
}
inline uint32_t importAux(int id0) { return (1u << 30) | (uint32_t(id0) << 20); }

// A one-prototype chunk.
struct ChunkBuilder {
  Proto proto;
  ChunkBuilder() {
    proto.StackSize = 8;
    proto.Variadic = true;
  }
  ChunkBuilder& code(std::vector<uint32_t> words) {
    proto.Code = std::move(words);
    return *this;
  }
  ChunkBuilder& constants(std::vector<Constant> ks) {
    proto.Constants = std::move(ks);
    return *this;
  }
  ChunkBuilder& lines(std::vector<int> ls) {
    proto.LineInfo = std::move(ls);
    return *this;
  }
  Bytecode build() const {
    Bytecode bc;
    bc.Version = 6;
    bc.Protos.push_back(proto);
    bc.Main = 0;
    return bc;
  }
};

struct Translation {
  std::unique_ptr<Emitter> emitter;
  std::map<int, bool> boxed;
  std::unique_ptr<Function> fn;
  std::unique_ptr<block> blk;
  std::vector<upvalueBinding> bindings;
};

inline Result<std::unique_ptr<Translation>> prepare(Bytecode bc, int index = -1,
                                                    bool roblox = false) {
  auto t = std::make_unique<Translation>();
  if (index < 0) index = bc.Main;
  size_t n = bc.Protos.size();
  t->emitter = NewEmitter(std::move(bc), roblox);
  t->emitter->decodedInsts.resize(n);
  const Proto& p = t->emitter->bytecode.Protos[static_cast<size_t>(index)];
  for (int i = 0; i < p.Upvalues; ++i)
    t->bindings.push_back({"up" + std::to_string(i), BindingKind::Value, false, 0});
  KR_ASSIGN_OR_RETURN(t->fn, newFunction(*t->emitter, index, index == t->emitter->bytecode.Main, 0,
                                         &t->bindings, NamingMode::Normal, &t->boxed));
  t->blk = std::make_unique<block>(t->fn.get());
  t->blk->inRegion = true;
  t->blk->regionStart = 0;
  t->blk->regionEnd = static_cast<int>(p.Code.size());
  return t;
}

// Whether the instruction ends a straight-line stretch.
inline bool isControl(const Instruction& ins) {
  std::string_view n = ins.Name();
  return jumpOps.has(ins.op) || n.substr(0, 6) == "JUMPIF" || n.substr(0, 8) == "JUMPXEQK" ||
         forPrepOps.has(ins.op) || ins.op == Op::FORNLOOP || ins.op == Op::FORGLOOP ||
         ins.op == Op::BREAK || closureOps.has(ins.op) || (ins.op == Op::LOADB && ins.C != 0);
}

struct LinearResult {
  std::vector<std::string> lines;
  bool reachedReturn = false;
  int stoppedAt = -1;
};

// Translates from the first pc up to the first control-flow instruction (or
// the whole prototype when it is straight-line), ending at RETURN or flushing.
inline Result<LinearResult> translateLinear(Translation& t) {
  LinearResult out;
  const facts& f = t.fn->F();
  block& b = *t.blk;
  int pc = f.pcOrder.empty() ? 0 : f.pcOrder.front();
  // Each step advances pc, so the walk ends within the code size.
  while (true) {
    const Instruction* ins = f.instructions.find(pc);
    if (!ins) break;
    if (ins->op == Op::RETURN) {
      KR_TRY(returnValues(b, *ins));
      out.reachedReturn = true;
      break;
    }
    if (isControl(*ins)) {
      out.stoppedAt = pc;
      KR_TRY(b.flushAll());
      break;
    }
    KR_ASSIGN_OR_RETURN(int next, translate(b, *ins));
    if (next <= pc) return DecompileError("harness: pc did not advance");
    pc = next;
  }
  out.lines = b.lines;
  return out;
}

// The output lines without marker lines, joined with line feeds.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) {
    if (l.size() >= 3 && l.compare(0, 3, std::string("--\0", 3)) == 0) continue;
    if (!s.empty()) s += '\n';
    s += l;
  }
  return s;
}

inline Result<std::string> translateChunk(Bytecode bc) {
  KR_ASSIGN_OR_RETURN(auto t, prepare(std::move(bc)));
  KR_ASSIGN_OR_RETURN(LinearResult r, translateLinear(*t));
  return joined(r.lines);
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace decompiler::testing
