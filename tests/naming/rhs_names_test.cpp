// Names read off assigned expressions.
#include <gtest/gtest.h>

#include "naming/naming.h"

namespace decompiler {
namespace {

// Services and required modules keep their spelling, while instances start in lower case, with a
// leading run of capitals lowered as a whole: UIListLayout gives uiListLayout. An if expression
// yields a name only when both branches agree. An empty name means the expression says too little,
// as with Vector3.new.
TEST(RhsNames, InferNameFromRHS) {
  struct Case {
    const char* expr;
    const char* name;
  } cases[] = {
      {"game:GetService(\"ReplicatedStorage\")", "ReplicatedStorage"},
      {"Services.getservice(game, \"Players\")", "Players"},
      {"Players.LocalPlayer or Players.PlayerAdded:Wait()", "localPlayer"},
      {"require(script.Parent:WaitForChild(\"Signal\"))", "Signal"},
      {"require(ReplicatedStorage.Modules.Util)", "Util"},
      {"Instance.new(\"UIListLayout\")", "uiListLayout"},
      {"Instance.new(\"Part\", workspace)", "part"},
      {"if a then Instance.new(\"Part\") else Instance.new(\"Part\")", "part"},
      {"if a then Instance.new(\"Part\") else Instance.new(\"Model\")", ""},
      {"character:WaitForChild(\"HumanoidRootPart\", 5)", "humanoidRootPart"},
      {"button.MouseButton1Click:Connect(onClick)", "mouseButton1ClickConn"},
      {"Signal.new()", "signal"},
      {"Vector3.new(0, 1, 0)", ""},
      {"setmetatable({}, Account)", "self"},
      {"game:GetFastFlag(\"Beta\")", "FFlagBeta"},
      {"coroutine.create(f)", "co"},
      {"workspace.CurrentCamera", "currentCamera"},
      {"Enum.KeyCode.E", ""},
      {"a.b", ""},
      {"x", ""},
      {"   ", ""},
      {"GUI.Frame", "frame"},
      {"  workspace:FindFirstChildOfClass(\"Humanoid\")  ", "humanoid"},
      {"model:QueryDescendants(\"BasePart\")", "descendants"},
      {" require(script.Parent.Config) ", "Config"},
      {"GetFastFlag(\"Beta\") .. \"\"", ""},
      {"function() return game:GetService(\"Players\") end", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(inferNameFromRHS(c.expr), c.name) << c.expr;
}

// A register stored under a field may take that field's name, but only when it is the whole value:
// "r6 + 1" gives nothing.
TEST(RhsNames, InferTableFieldAlias) {
  std::vector<std::string> lines = {"local cfg = {", "    settings = r6,", "}"};
  EXPECT_EQ(inferTableFieldAlias(lines, 0, 3, "r6", "r"), "settings");
  std::vector<std::string> two = {"Config.settings = r6", "Cache.store = r6"};
  // Two different keys, settings and store, contradict each other, so neither is used.
  EXPECT_EQ(inferTableFieldAlias(two, 0, 2, "r6", "r"), "");
  std::vector<std::string> generated = {"t = {r7 = r6}", "x = {Data = r6}"};
  // The key r7 looks like a register and is passed over, which leaves Data, lowered to data.
  EXPECT_EQ(inferTableFieldAlias(generated, 0, 2, "r6", "r"), "data");
  std::vector<std::string> partial = {"t = {k = r6 + 1}"};
  EXPECT_EQ(inferTableFieldAlias(partial, 0, 1, "r6", "r"), "");
  // A range starting past the three lines gives no name and must not read beyond them.
  EXPECT_EQ(inferTableFieldAlias(lines, 5, 9, "r6", "r"), "");
}

}  // namespace
}  // namespace decompiler
