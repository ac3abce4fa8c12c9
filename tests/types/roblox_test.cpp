// The built-in "roblox" type system: globals, call, method and field results and the subclass
// relation, with the embedded dump and without it, and the registered record.
#include <gtest/gtest.h>

#include "types/internal.h"

namespace decompiler {
namespace {

using K = TypeKind;
using Answer = std::pair<InferredType, bool>;

InferredType T(K k, bool opt = false, std::string name = "") {
  return InferredType{k, opt, std::move(name)};
}
InferredType N(std::string name, bool opt = false) { return T(K::Named, opt, std::move(name)); }
// Pair equality compares both halves, so a query that finds nothing must return a default
// InferredType along with false; a stray type beside the false would fail the comparison.
const Answer kNone{InferredType{}, false};
Answer yes(InferredType t) { return {std::move(t), true}; }

// The answer's text, "-" for no answer, so failures read plainly.
std::string show(const Answer& a) { return a.second ? a.first.Annotation() : "-"; }

// Uses EXPECT because a fatal ASSERT needs a function that returns void. A missing dump is
// recorded as a failure and null is passed on, which the WithDump functions take as the case
// without a dump.
const RobloxAPI* dump() {
  const RobloxAPI* d = DefaultRobloxAPIDump();
  EXPECT_NE(d, nullptr);
  return d;
}

// Lookup goes by exact, case-sensitive name: "game" is known while "Game" is not, and a library
// function such as "math.floor" gets no answer here.
TEST(RobloxMembers, Globals) {
  EXPECT_EQ(InferRobloxGlobalType("game"), yes(N("DataModel")));
  EXPECT_EQ(InferRobloxGlobalType("workspace"), yes(N("Workspace")));
  for (const char* name : {"Game", "script", "", "math.floor"})
    EXPECT_EQ(InferRobloxGlobalType(name), kNone) << name;
}

TEST(RobloxMembers, CallResults) {
  struct Case {
    const char* callee;
    std::vector<std::string> args;
    const char* want;
  };
  // One expected text serves both runs, so these answers must not depend on the dump. Instance.new
  // takes its class from the first string argument and falls back to Instance when that class is
  // unknown or there is no argument, while print gets no answer.
  const Case cases[] = {
      {"Instance.new", {"Part"}, "Part"},
      {"Instance.new", {"NoSuchClass"}, "Instance"},
      {"Instance.new", {}, "Instance"},
      {"Instance.new", {""}, "Instance"},
      {"Vector3.new", {}, "Vector3"},
      {"task.wait", {}, "number"},
      {"print", {"x"}, "-"},
  };
  // The cast gives both list elements one type; with a bare nullptr the type of the braced list
  // could not be deduced.
  for (const RobloxAPI* d : {dump(), static_cast<const RobloxAPI*>(nullptr)})
    for (const Case& c : cases)
      EXPECT_EQ(show(inferRobloxCallReturnWithDump(d, c.callee, c.args)), c.want)
          << c.callee << " dump=" << (d != nullptr);
  EXPECT_EQ(show(InferRobloxCallReturn("Instance.new", {"Model"})), "Model");
}

TEST(RobloxMembers, MethodResults) {
  struct Case {
    InferredType receiver;
    const char* method;
    std::vector<std::string> args;
    // The two columns differ in one row, GetState on Humanoid, which gives the enum type with the
    // dump and no answer without it.
    const char* withDump;
    const char* withoutDump;
  };
  const InferredType any = T(K::Any);
  // Clone keeps the receiver's class but drops its optional flag, and falls back to Instance for
  // Vector3 or an unknown receiver. FindFirstChildOfClass may find nothing, so its answer carries
  // "?", and keeps it when an unknown class name falls back to Instance. Inverse depends on the
  // receiver: CFrame answers, Vector3 does not.
  const Case cases[] = {
      {any, "Connect", {}, "RBXScriptConnection", "RBXScriptConnection"},
      {N("Part"), "Clone", {}, "Part", "Part"},
      {N("Part", true), "Clone", {}, "Part", "Part"},
      {N("Vector3"), "Clone", {}, "Instance", "Instance"},
      {any, "Clone", {}, "Instance", "Instance"},
      {N("DataModel"), "GetService", {"Players"}, "Players", "Players"},
      {N("DataModel"), "GetService", {"NotAService"}, "Instance", "Instance"},
      {N("DataModel"), "GetService", {}, "Instance", "Instance"},
      {N("Model"), "FindFirstChildOfClass", {"Humanoid"}, "Humanoid?", "Humanoid?"},
      {N("Model"), "FindFirstChildOfClass", {"Nope"}, "Instance?", "Instance?"},
      {N("CFrame"), "Inverse", {}, "CFrame", "CFrame"},
      {N("Vector3"), "Inverse", {}, "-", "-"},
      {N("Color3"), "ToHex", {}, "string", "string"},
      {any, "NextUnitVector", {}, "Vector3", "Vector3"},
      {N("Humanoid"), "GetState", {}, "Enum.HumanoidStateType", "-"},
      {any, "GetPlayerFromCharacter", {}, "Player?", "Player?"},
      {any, "GetPivot", {}, "CFrame", "CFrame"},
      {any, "WaitForChild", {}, "Instance", "Instance"},
      {any, "FindFirstChild", {}, "Instance?", "Instance?"},
      {any, "NoSuchMethod", {}, "-", "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(inferRobloxMethodReturnWithDump(dump(), c.receiver, c.method, c.args)),
              c.withDump)
        << c.method << " on " << c.receiver.Annotation();
    EXPECT_EQ(show(inferRobloxMethodReturnWithDump(nullptr, c.receiver, c.method, c.args)),
              c.withoutDump)
        << c.method << " on " << c.receiver.Annotation() << " (no dump)";
  }
}

TEST(RobloxMembers, Subtypes) {
  struct Case {
    const char* sub;
    const char* super;
    bool withDump;
    bool withoutDump;
  };
  // The relation is strict, so BasePart is not a subtype of itself. Without the dump a smaller
  // relation answers: it still puts Part under BasePart and Instance, but not under PVInstance.
  const Case cases[] = {
      {"Part", "BasePart", true, true},    {"BasePart", "BasePart", false, false},
      {"Frame", "GuiObject", true, true},  {"Vector3", "Instance", false, false},
      {"Object", "Instance", true, false}, {"Part", "Instance", true, true},
      {"Part", "PVInstance", true, false}, {"", "Instance", false, false},
      {"Model", "BasePart", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isRobloxSubtypeWithDump(dump(), c.sub, c.super), c.withDump)
        << c.sub << " < " << c.super;
    EXPECT_EQ(isRobloxSubtypeWithDump(nullptr, c.sub, c.super), c.withoutDump)
        << c.sub << " < " << c.super << " (no dump)";
  }
  EXPECT_TRUE(IsRobloxSubtype("MeshPart", "BasePart"));
}

TEST(RobloxMembers, FieldTypes) {
  struct Case {
    InferredType object;
    const char* field;
    const char* withDump;
    const char* withoutDump;
  };
  // A field must fit the object's class: Name answers for Folder, yet not for Vector3 or a plain
  // table. Touched is the one row that needs the dump.
  const Case cases[] = {
      {N("Player"), "Character", "Model?", "Model?"},
      {N("Player", true), "Character", "Model?", "Model?"},  // the object's flag is ignored
      {N("MeshPart"), "Anchored", "boolean", "boolean"},
      {N("Folder"), "Name", "string", "string"},
      {N("UDim2"), "X", "UDim", "UDim"},
      {N("RaycastResult"), "Instance", "BasePart", "BasePart"},
      {N("BasePart"), "Touched", "RBXScriptSignal", "-"},
      {N("Vector3"), "Name", "-", "-"},
      {T(K::Table), "Name", "-", "-"},
      {N(""), "Name", "-", "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(inferRobloxFieldTypeWithDump(dump(), c.object, c.field)), c.withDump)
        << c.object.Annotation() << "." << c.field;
    EXPECT_EQ(show(inferRobloxFieldTypeWithDump(nullptr, c.object, c.field)), c.withoutDump)
        << c.object.Annotation() << "." << c.field << " (no dump)";
  }
}

TEST(RobloxMembers, BuiltInDetector) {
  // Registered at load with all six operations, answering through the process-wide dump.
  const ExternalTypeDetector* d = LookupExternalTypeDetector("roblox");
  // Fatal, since the lines below dereference d.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name, "roblox");
  // Fatal as well: the calls below go through these members, and an unset one could not be called.
  ASSERT_TRUE(d->DetectParamType && d->InferGlobalType && d->InferCallReturn &&
              d->InferMethodReturn && d->InferFieldType && d->IsSubtype);
  // A parameter's type is judged by how the parameter is used: a userdata whose Health field is
  // read comes out as Humanoid. The result is a plain class name, not a pair of type and flag.
  ParamEvidence ev;
  ev.IsUserdata = true;
  ev.FieldsRead = {"Health"};
  EXPECT_EQ(d->DetectParamType(ev), "Humanoid");
  EXPECT_EQ(d->InferGlobalType("game"), yes(N("DataModel")));
  EXPECT_EQ(d->InferCallReturn("Instance.new", {"Part"}), yes(N("Part")));
  EXPECT_EQ(d->InferMethodReturn(N("DataModel"), "GetService", {"Players"}), yes(N("Players")));
  EXPECT_EQ(d->InferFieldType(N("Player"), "UserId"), yes(T(K::Number)));
  EXPECT_TRUE(d->IsSubtype("Part", "BasePart"));
}

}  // namespace
}  // namespace decompiler
