// The request's analysis context: construction and the register-name prefix.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/facts.h"

namespace decompiler {

AnalysisContext::~AnalysisContext() = default;

std::unique_ptr<AnalysisContext> NewAnalysisContext(Bytecode bytecode, bool roblox) {
  auto c = std::make_unique<AnalysisContext>();
  c->prefix = chooseRegisterPrefix(bytecode);
  c->bytecode = std::move(bytecode);
  c->roblox = roblox;
  return c;
}

std::string chooseRegisterPrefix(const Bytecode& bytecode) {
  // The prefix is k underscores followed by "r". A string clashes with exactly one k: the number
  // of its leading underscores, when an "r" and then a digit or "_" follow them. Collecting those
  // k once gives the same result as rescanning the strings after every lengthening, in linear time.
  std::vector<bool> clashes;
  for (const Proto& p : bytecode.Protos)
    for (const Constant& k : p.Constants) {
      const auto* sc = std::get_if<StringConstant>(&k);
      if (!sc) continue;
      std::string_view s = sc->Value;
      size_t u = s.find_first_not_of('_');
      if (u == std::string_view::npos || u + 2 > s.size() || s[u] != 'r') continue;
      char next = s[u + 1];
      if (!((next >= '0' && next <= '9') || next == '_')) continue;
      if (clashes.size() <= u) clashes.resize(u + 1, false);
      clashes[u] = true;
    }
  size_t k = 0;
  while (k < clashes.size() && clashes[k]) ++k;
  std::string prefix(k, '_');
  prefix.push_back('r');
  return prefix;
}

}  // namespace decompiler
