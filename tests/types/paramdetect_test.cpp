// Roblox parameter detection: the chain of guard, class, datatype, dump and Instance rules over
// hand-made evidence, with the embedded dump and without it.
#include <gtest/gtest.h>

#include "types/internal.h"

namespace decompiler {
namespace {

// One row's worth of evidence. The tables fill it by position, so the member order is part of
// their meaning: {{}, {}, false, {"Part"}} reaches isa only because three members come before it.
// A new member belongs at the end, where its default lets the shorter rows stand unchanged.
struct Use {
  EvidenceSet fields = {};
  EvidenceSet methods = {};
  // Decides some rows alone: Health by itself gives Humanoid without the dump when this is true,
  // and nothing without the dump when it is false.
  bool userdata = false;
  EvidenceSet isa = {};
  EvidenceSet typeofs = {};
  bool written = false;  // the fields are assigned instead of read
};

// Turns a row into the structure the detector takes. The conditional picks which of the two field
// sets receives the names, so a row describes reads or writes but not a mix of both. ParamIndex
// and Optional keep their defaults, since no row sets them.
ParamEvidence evidence(const Use& u) {
  ParamEvidence ev;
  ev.IsUserdata = u.userdata;
  (u.written ? ev.FieldsWritten : ev.FieldsRead) = u.fields;
  ev.MethodsCalled = u.methods;
  ev.IsAGuards = u.isa;
  ev.TypeofGuards = u.typeofs;
  return ev;
}

// A marker is needed because "" is already a real answer, meaning no type was found. It is
// recognised by its address, not its text, so rows must use this constant and not spell out "=".
constexpr const char* kSame = "=";  // the answer without the dump is the one with it

// Runs each row twice on the same evidence, so a differing answer can come only from the dump.
// Rows with two different answers mark what the dump adds: Name with Parent, untagged, is Instance
// with it and "" without it.
TEST(RobloxParamDetection, Chain) {
  struct Case {
    const char* name;
    Use use;
    const char* withDump;
    const char* withoutDump;
  };
  // Several rows satisfy more than one rule on purpose, to pin the order. UserId with WalkSpeed
  // must give Player, not Humanoid, and R, G, B under a typeof Instance guard must give Instance,
  // although the same fields unguarded give Color3. Moving a rule in the chain can therefore break
  // rows of another group.
  const Case cases[] = {
      {"empty", {}, "", kSame},
      // Guards.
      {"IsA Part wins over members",
       {{"Health", "MaxHealth"}, {"IsA"}, false, {"Part"}},
       "Part",
       kSame},
      {"IsA of an unknown class is ignored", {{}, {}, false, {"NoSuchClass"}}, "", kSame},
      {"IsA Object is a class only in the dump", {{}, {}, false, {"Object"}}, "Object", ""},
      {"two IsA guards are ignored", {{}, {}, false, {"Part", "Model"}}, "", kSame},
      {"typeof Vector3 before any member rule",
       {{"Health", "MaxHealth"}, {}, false, {}, {"Vector3"}},
       "Vector3",
       kSame},
      {"typeof string is ignored", {{}, {}, false, {}, {"string"}}, "", kSame},
      {"typeof Instance alone", {{}, {}, false, {}, {"Instance"}}, "Instance", kSame},
      {"typeof Instance lets class rules run",
       {{"Health", "MaxHealth"}, {}, false, {}, {"Instance"}},
       "Humanoid",
       kSame},
      {"typeof Instance skips datatype rules",
       {{"R", "G", "B"}, {}, false, {}, {"Instance"}},
       "Instance",
       kSame},
      {"two typeof guards are ignored", {{}, {}, false, {}, {"Vector3", "CFrame"}}, "", kSame},
      // Humanoid.
      {"Health alone, userdata", {{"Health"}, {}, true}, "Humanoid", kSame},
      // Untagged, the rule does not hold, but Health names one class of the dump.
      {"Health alone, untagged", {{"Health"}, {}, false}, "Humanoid", ""},
      {"Health with MaxHealth", {{"Health", "MaxHealth"}, {}, false}, "Humanoid", kSame},
      {"TakeDamage", {{}, {"TakeDamage"}}, "Humanoid", kSame},
      // Player.
      {"Name and TeamColor, untagged", {{"Name", "TeamColor"}, {}, false}, "Instance", ""},
      {"Name and Character", {{"Name", "Character"}, {}, false}, "Player", kSame},
      {"TeamColor alone, userdata", {{"TeamColor"}, {}, true}, "Player", kSame},
      {"UserId", {{"UserId"}}, "Player", kSame},
      // Signals and connections.
      {"Connect alone, userdata", {{}, {"Connect"}, true}, "RBXScriptSignal", kSame},
      {"Connect with Wait", {{}, {"Connect", "Wait"}}, "RBXScriptSignal", kSame},
      {"Disconnect alone, userdata", {{}, {"Disconnect"}, true}, "RBXScriptConnection", kSame},
      {"Disconnect with Connected", {{"Connected"}, {"Disconnect"}}, "RBXScriptConnection", kSame},
      // Model and BasePart.
      {"PivotTo, userdata", {{}, {"PivotTo"}, true}, "Model", kSame},
      {"PivotTo with Transparency, userdata",
       {{"Transparency"}, {"PivotTo"}, true},
       "BasePart",
       ""},
      {"Position and Size, userdata", {{"Position", "Size"}, {}, true}, "BasePart", kSame},
      {"CFrame and Size", {{"CFrame", "Size"}, {}, false}, "BasePart", kSame},
      {"Anchored written",
       {{"Anchored", "CanCollide"}, {}, false, {}, {}, true},
       "BasePart",
       kSame},
      // Other fixed classes, in chain order: the first rule that holds wins.
      {"Camera", {{"FieldOfView"}}, "Camera", kSame},
      {"RemoteEvent", {{}, {"FireServer"}}, "RemoteEvent", kSame},
      {"RemoteFunction", {{"OnServerInvoke"}}, "RemoteFunction", kSame},
      {"ProximityPrompt", {{"HoldDuration"}}, "ProximityPrompt", kSame},
      {"Sound by Play and Volume", {{"Volume"}, {"Play"}}, "Sound", kSame},
      {"ParticleEmitter by Emit and Rate", {{"Rate"}, {"Emit"}}, "ParticleEmitter", kSame},
      {"AnimationTrack", {{}, {"AdjustSpeed"}}, "AnimationTrack", kSame},
      {"Animator", {{}, {"LoadAnimation"}}, "Animator", kSame},
      {"Tween by Completed and Play, userdata", {{"Completed"}, {"Play"}, true}, "Tween", kSame},
      {"Tool by Equipped and Unequipped", {{"Equipped", "Unequipped"}}, "Tool", kSame},
      {"GuiObject", {{"AnchorPoint"}}, "GuiObject", kSame},
      {"Player before Humanoid", {{"UserId", "WalkSpeed"}}, "Player", kSame},
      // Datatypes.
      {"CFrame by LookVector", {{"LookVector"}}, "CFrame", kSame},
      {"CFrame by Inverse and Position, userdata",
       {{"Position"}, {"Inverse"}, true},
       "CFrame",
       kSame},
      {"Color3 by R G B", {{"R", "G", "B"}}, "Color3", kSame},
      {"Color3 by two channels, userdata", {{"R", "G"}, {}, true}, "Color3", kSame},
      {"UDim2, userdata", {{"Width", "Height", "X"}, {}, true}, "UDim2", kSame},
      {"UDim, userdata", {{"Scale", "Offset"}, {}, true}, "UDim", kSame},
      {"RaycastResult", {{"Instance", "Position", "Normal"}}, "RaycastResult", kSame},
      {"Random", {{}, {"NextInteger"}}, "Random", kSame},
      // Instance and the dump search.
      {"Name and Parent, userdata", {{"Name", "Parent"}, {}, true}, "Instance", kSame},
      {"Name and Parent, untagged", {{"Name", "Parent"}, {}, false}, "Instance", ""},
      {"an Instance method", {{}, {"FindFirstChild"}}, "Instance", kSame},
      {"ClassName", {{"ClassName"}}, "Instance", kSame},
      {"one distinctive method of one class", {{}, {"GetPlayerFromCharacter"}}, "Players", ""},
      {"unknown members", {{"Foo"}, {"Bar"}}, "", kSame},
  };
  // A null dump has to stop the test here: it is the same argument as the no-dump run, so rows
  // such as the IsA Object one, which expects "Object", would fail without pointing at the cause.
  const RobloxAPI* dump = DefaultRobloxAPIDump();
  ASSERT_NE(dump, nullptr);
  for (const Case& c : cases) {
    const ParamEvidence ev = evidence(c.use);
    // For UserId the marker resolves to "Player" for both runs, while GetPlayerFromCharacter keeps
    // its own "" here against "Players" with the dump.
    const std::string without = c.withoutDump == kSame ? c.withDump : c.withoutDump;
    EXPECT_EQ(detectRobloxParamTypeWithDump(ev, dump), c.withDump) << c.name;
    EXPECT_EQ(detectRobloxParamTypeWithDump(ev, nullptr), without) << c.name << " (no dump)";
  }
  // The detector's operation uses the process-wide dump.
  EXPECT_EQ(DetectRobloxParamType(evidence({{"Health"}, {}, true})), "Humanoid");
}

// Calls the two guard steps directly, so an empty answer shows that the guard itself declined,
// with no later rule to fill it in.
TEST(RobloxParamDetection, Guards) {
  EXPECT_EQ(DetectRobloxFromIsAGuard(evidence({{}, {}, false, {"BasePart"}})), "BasePart");
  // Part derives from BasePart, yet the pair is not narrowed to either class: a second IsA name
  // alone is enough to give no answer.
  EXPECT_EQ(DetectRobloxFromIsAGuard(evidence({{}, {}, false, {"BasePart", "Part"}})), "");
  // This step answers Instance by itself; it is the whole chain that refines it, as with Health
  // and MaxHealth above, which end as Humanoid.
  EXPECT_EQ(DetectRobloxFromTypeofGuard(evidence({{}, {}, false, {}, {"Instance"}})), "Instance");
  EXPECT_EQ(DetectRobloxFromTypeofGuard(evidence({{}, {}, false, {}, {"number"}})), "");
}

}  // namespace
}  // namespace decompiler
