// Opcode families: each group is exactly the opcodes whose names say so.
#include "core/opcodes.h"

#include <gtest/gtest.h>

#include <string_view>

#include "analysis/analysis.h"

namespace decompiler {
namespace {

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
bool named(std::string_view name, std::string_view prefix) { return name.rfind(prefix, 0) == 0; }

TEST(Opcodes, FamiliesMatchTheirNames) {
  for (int i = 0; i < kOpcodeCount; ++i) {
    const Op op = static_cast<Op>(i);
    const std::string_view name = opcodeName(op);
    EXPECT_EQ(isTestOp(op), named(name, "JUMPIF") || named(name, "JUMPXEQK")) << name;
    // FASTPCALL does not begin with FASTCALL, so it is named separately.
    EXPECT_EQ(fastCallOps.has(op), named(name, "FASTCALL") || name == "FASTPCALL") << name;
    EXPECT_EQ(genericForPrepOps.has(op), named(name, "FORGPREP")) << name;
    // FORNPREP prepares the numeric loop, so it belongs here but not among the generic ones.
    EXPECT_EQ(forPrepOps.has(op), named(name, "FORGPREP") || name == "FORNPREP") << name;
  }
}

}  // namespace
}  // namespace decompiler
