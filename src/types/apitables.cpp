// Built-in knowledge of the Luau standard library and the Roblox API: result types of library
// functions, constructors and common methods, types of common fields, and sets of class,
// datatype and method names. They answer where the API dump is silent or absent.
#include "core/text.h"
#include "types/internal.h"

namespace decompiler {

namespace {

// Leaves the name empty, since a type of these kinds is told by its kind alone; named below is for
// those that need a name.
InferredType kind(TypeKind k, bool optional = false) { return InferredType{k, optional, {}}; }
InferredType named(std::string_view n, bool optional = false) {
  return InferredType{TypeKind::Named, optional, std::string(n)};
}

// Fills a table with one type for every key.
void addAll(StringMap<InferredType>& table, std::initializer_list<std::string_view> keys,
            const InferredType& t) {
  // emplace keeps an entry that is already there, so a key listed twice in one table holds the
  // type of the first list that names it, and a later list cannot correct it.
  for (std::string_view k : keys) table.emplace(std::string(k), t);
}

// Keys are the full path as a script writes it, "string.sub" or plain "tostring". The table is
// built on the first call, which C++ guarantees happens once even with several threads, and the
// reference stays good for the rest of the program.
const StringMap<InferredType>& coreStdlibReturnTypes() {
  static const StringMap<InferredType> kTable = [] {
    StringMap<InferredType> t;
    // "os.date" is here although it can also return a table. CoreStdlibReturnType looks at the
    // format before it lets this row answer, so a direct lookup in this table would be wrong for
    // that one key.
    addAll(t,
           {"tostring", "type", "typeof", "os.date", "string.char", "string.format", "string.lower",
            "string.pack", "string.rep", "string.reverse", "string.sub", "string.upper",
            "utf8.char", "utf8.nfcnormalize", "utf8.nfdnormalize", "table.concat",
            "coroutine.status", "buffer.tostring"},
           kind(TypeKind::String));
    // These give nil when there is no result, such as text that is no number for tonumber or a
    // value that table.find does not meet, so the number is optional.
    addAll(t, {"tonumber", "utf8.len", "utf8.offset", "table.find"}, kind(TypeKind::Number, true));
    // Each row stands for one result. math.modf and math.frexp return two numbers and have no row,
    // so a lookup for them gives no answer. The vector functions that reduce to a plain number,
    // such as "vector.dot", belong here and not with the vector results below.
    addAll(
        t,
        {"rawlen",        "os.clock",      "os.time",         "os.difftime",   "math.abs",
         "math.acos",     "math.asin",     "math.atan",       "math.atan2",    "math.ceil",
         "math.clamp",    "math.cos",      "math.cosh",       "math.deg",      "math.exp",
         "math.floor",    "math.fmod",     "math.ldexp",      "math.log",      "math.log10",
         "math.max",      "math.min",      "math.noise",      "math.pow",      "math.rad",
         "math.random",   "math.round",    "math.sign",       "math.sin",      "math.sinh",
         "math.sqrt",     "math.tan",      "math.tanh",       "bit32.arshift", "bit32.band",
         "bit32.bnot",    "bit32.bor",     "bit32.bxor",      "bit32.countlz", "bit32.countrz",
         "bit32.extract", "bit32.lrotate", "bit32.lshift",    "bit32.replace", "bit32.rrotate",
         "bit32.rshift",  "string.len",    "string.packsize", "buffer.len",    "vector.magnitude",
         "vector.dot",    "vector.angle"},
        kind(TypeKind::Number));
    addAll(t, {"rawequal", "bit32.btest", "table.isfrozen", "coroutine.isyieldable"},
           kind(TypeKind::Boolean));
    // Only the kind is known: a table type here says nothing about its keys or elements, so
    // string.split gives the same type as table.pack.
    addAll(t, {"string.split", "table.clone", "table.create", "table.freeze", "table.pack"},
           kind(TypeKind::Table));
    addAll(t, {"coroutine.create", "coroutine.running"}, kind(TypeKind::Thread));
    // Buffers have no kind of their own in these tables. The named type matches what
    // parseAPIDumpType gives for "buffer", so both sources describe a buffer the same way.
    addAll(t, {"buffer.create", "buffer.fromstring"}, named("buffer"));
    // Results of the vector library have the Vector kind, whereas "Vector3.new" below gives a
    // named type "Vector3". Code that compares types has to expect both forms.
    addAll(
        t,
        {"vector.create", "vector.normalize", "vector.abs", "vector.floor", "vector.ceil",
         "vector.sign", "vector.clamp", "vector.min", "vector.max", "vector.cross", "vector.lerp"},
        kind(TypeKind::Vector));
    return t;
  }();
  return kTable;
}

// Covers the calls the engine adds to plain Luau, again keyed by full path. It is kept apart from
// coreStdlibReturnTypes, so a path found in one is not looked for in the other by the lookup
// functions below.
const StringMap<InferredType>& robloxCallReturnTypes() {
  static const StringMap<InferredType> kTable = [] {
    StringMap<InferredType> t;
    // The task functions hand back the thread they schedule, which a script can keep in order to
    // cancel it, so their type is Thread and not empty.
    addAll(t, {"task.defer", "task.delay", "task.spawn"}, kind(TypeKind::Thread));
    addAll(t, {"task.wait", "tick", "time", "elapsedTime"}, kind(TypeKind::Number));
    // Constructors give the type they are named after.
    struct Ctor {
      std::string_view path;
      std::string_view type;
    };
    // The type is written out in each row instead of being cut from the path, so a constructor
    // that returns some other type can be added without new code. "Instance.new" gives just
    // "Instance", since the path does not carry the class name passed as an argument.
    static constexpr Ctor kCtors[] = {{"Instance.new", "Instance"},
                                      {"Vector3.new", "Vector3"},
                                      {"Vector2.new", "Vector2"},
                                      {"CFrame.new", "CFrame"},
                                      {"CFrame.Angles", "CFrame"},
                                      {"CFrame.lookAt", "CFrame"},
                                      {"CFrame.fromEulerAnglesXYZ", "CFrame"},
                                      {"CFrame.fromEulerAnglesYXZ", "CFrame"},
                                      {"CFrame.fromMatrix", "CFrame"},
                                      {"Color3.new", "Color3"},
                                      {"Color3.fromRGB", "Color3"},
                                      {"Color3.fromHSV", "Color3"},
                                      {"Color3.fromHex", "Color3"},
                                      {"UDim.new", "UDim"},
                                      {"UDim2.new", "UDim2"},
                                      {"UDim2.fromScale", "UDim2"},
                                      {"UDim2.fromOffset", "UDim2"},
                                      {"Random.new", "Random"},
                                      {"Rect.new", "Rect"},
                                      {"Ray.new", "Ray"},
                                      {"TweenInfo.new", "TweenInfo"},
                                      {"BrickColor.new", "BrickColor"},
                                      {"DateTime.now", "DateTime"},
                                      {"DateTime.fromUnixTimestamp", "DateTime"},
                                      {"Font.new", "Font"},
                                      {"Font.fromName", "Font"},
                                      {"NumberRange.new", "NumberRange"},
                                      {"NumberSequence.new", "NumberSequence"},
                                      {"ColorSequence.new", "ColorSequence"},
                                      {"RaycastParams.new", "RaycastParams"},
                                      {"OverlapParams.new", "OverlapParams"}};
    for (const Ctor& c : kCtors) t.emplace(std::string(c.path), named(c.type));
    return t;
  }();
  return kTable;
}

// Keys are bare method names with no receiver class, so a row holds for any object the method is
// called on. A name that returns different types on different classes does not fit in this table.
// GetAttribute has no row, as its result depends on the value stored in the attribute.
const StringMap<InferredType>& robloxMethodReturnTypes() {
  static const StringMap<InferredType> kTable = [] {
    StringMap<InferredType> t;
    addAll(t, {"IsA", "IsDescendantOf", "IsAncestorOf", "HasTag"}, kind(TypeKind::Boolean));
    addAll(t, {"GetFullName"}, kind(TypeKind::String));
    addAll(t, {"GetChildren", "GetDescendants", "QueryDescendants", "GetTags", "GetAttributes"},
           kind(TypeKind::Table));
    // The search methods give nil when nothing matches, hence optional. The class asked for is an
    // argument, which a table keyed by name cannot see, so the result is the general "Instance".
    addAll(t,
           {"FindFirstChild", "FindFirstChildOfClass", "FindFirstChildWhichIsA",
            "FindFirstAncestor", "FindFirstAncestorOfClass", "FindFirstAncestorWhichIsA"},
           named("Instance", true));
    // Not optional, unlike the searches above, because the call waits for the child to appear.
    addAll(t, {"WaitForChild"}, named("Instance"));
    addAll(t, {"GetServerTimeNow", "NextNumber", "NextInteger"}, kind(TypeKind::Number));
    return t;
  }();
  return kTable;
}

// Maps a class or datatype to its fields, then each field to a type. A row holds only what is
// listed under that very name and nothing is inherited: "Size" is found under "BasePart" but not
// under "Part", which has no row. A caller that holds a derived class has to try its ancestors
// itself.
const StringMap<StringMap<InferredType>>& robloxFieldTypes() {
  static const StringMap<StringMap<InferredType>> kTable = [] {
    StringMap<StringMap<InferredType>> t;
    // Shared values for the types used most; each row receives its own copy, so later rows are not
    // affected by earlier ones.
    const InferredType num = kind(TypeKind::Number), str = kind(TypeKind::String),
                       boolean = kind(TypeKind::Boolean), v3 = named("Vector3"),
                       cf = named("CFrame");
    {
      // Indexing creates the row when it is missing. Each block takes its own reference and
      // finishes with it before the next row is created, so no reference is used after the outer
      // table has grown.
      auto& r = t["Instance"];
      r.emplace("Name", str);
      r.emplace("ClassName", str);
      // Optional because an instance that has not been placed in the tree, or has been destroyed,
      // has a nil Parent.
      r.emplace("Parent", named("Instance", true));
      r.emplace("Archivable", boolean);
    }
    {
      auto& r = t["Player"];
      addAll(r, {"UserId", "AccountAge"}, num);
      r.emplace("DisplayName", str);
      // A player has no character before spawning and no team while neutral, so both fields can be
      // nil.
      r.emplace("Character", named("Model", true));
      r.emplace("Team", named("Team", true));
      r.emplace("TeamColor", named("BrickColor"));
      r.emplace("Neutral", boolean);
      r.emplace("Backpack", named("Backpack"));
      r.emplace("PlayerGui", named("PlayerGui"));
    }
    // Optional because LocalPlayer is nil in code that runs on the server.
    t["Players"].emplace("LocalPlayer", named("Player", true));
    {
      auto& r = t["Humanoid"];
      addAll(r, {"Health", "MaxHealth", "WalkSpeed", "JumpPower", "JumpHeight", "HipHeight"}, num);
      r.emplace("MoveDirection", v3);
      // SeatPart is nil unless the humanoid is sitting, and RootPart is nil when the character has
      // no root, so both are optional.
      addAll(r, {"RootPart", "SeatPart"}, named("BasePart", true));
      addAll(r, {"Sit", "Jump", "PlatformStand", "AutoRotate"}, boolean);
    }
    {
      auto& r = t["BasePart"];
      addAll(
          r,
          {"Position", "Size", "Orientation", "AssemblyLinearVelocity", "AssemblyAngularVelocity"},
          v3);
      // Here a field and its type share a name. The first string is the key that is looked up and
      // the second the resulting type, as "Color" giving "Color3" shows.
      r.emplace("CFrame", cf);
      r.emplace("Color", named("Color3"));
      r.emplace("BrickColor", named("BrickColor"));
      addAll(r, {"Transparency", "Reflectance", "AssemblyMass"}, num);
      addAll(r, {"Anchored", "CanCollide", "CanTouch", "CanQuery", "Massless"}, boolean);
    }
    {
      auto& r = t["Model"];
      r.emplace("PrimaryPart", named("BasePart", true));
      r.emplace("WorldPivot", cf);
    }
    {
      auto& r = t["Camera"];
      addAll(r, {"CFrame", "Focus"}, cf);
      r.emplace("FieldOfView", num);
      r.emplace("ViewportSize", named("Vector2"));
      r.emplace("CameraSubject", named("Instance", true));
    }
    {
      auto& r = t["Sound"];
      r.emplace("SoundId", str);
      addAll(r, {"TimeLength", "TimePosition", "PlaybackSpeed", "Volume"}, num);
      addAll(r, {"IsPlaying", "IsLoaded", "Looped"}, boolean);
    }
    {
      auto& r = t["Workspace"];
      r.emplace("CurrentCamera", named("Camera", true));
      r.emplace("Gravity", num);
    }
    {
      // From here on most rows are for datatypes rather than classes. They live in the same table,
      // so robloxFieldType resolves a chain such as part.CFrame.Position in two steps: "BasePart"
      // with "CFrame" gives "CFrame", and that with "Position" gives "Vector3".
      auto& r = t["CFrame"];
      addAll(r, {"Position", "LookVector", "RightVector", "UpVector"}, v3);
      r.emplace("Rotation", cf);
      addAll(r, {"X", "Y", "Z"}, num);
    }
    {
      auto& r = t["Vector3"];
      addAll(r, {"X", "Y", "Z", "Magnitude"}, num);
      r.emplace("Unit", v3);
    }
    {
      auto& r = t["Vector2"];
      addAll(r, {"X", "Y", "Magnitude"}, num);
      r.emplace("Unit", named("Vector2"));
    }
    addAll(t["Color3"], {"R", "G", "B"}, num);
    addAll(t["UDim"], {"Scale", "Offset"}, num);
    // Width and Height are other names for X and Y, and all four are a UDim, not a number; the
    // numbers are one step further, in its Scale and Offset.
    addAll(t["UDim2"], {"X", "Y", "Width", "Height"}, named("UDim"));
    t["RBXScriptConnection"].emplace("Connected", boolean);
    {
      auto& r = t["RaycastResult"];
      // Not optional, since a raycast that hits nothing returns nil in place of a result, so a
      // result that exists has a part.
      r.emplace("Instance", named("BasePart"));
      addAll(r, {"Position", "Normal"}, v3);
      r.emplace("Distance", num);
    }
    return t;
  }();
  return kTable;
}

// Holds bare names, and not every method an instance has: "Destroy", for one, is not in it. It is
// separate from robloxMethodReturnTypes, so a method added to one table has to be added to the
// other by hand if both should know it.
const StringSet& robloxInstanceMethods() {
  static const StringSet kNames = {"IsA",
                                   "IsDescendantOf",
                                   "IsAncestorOf",
                                   "GetAttribute",
                                   "SetAttribute",
                                   "GetAttributes",
                                   "GetAttributeChangedSignal",
                                   "QueryDescendants",
                                   "GetChildren",
                                   "GetDescendants",
                                   "FindFirstChild",
                                   "FindFirstChildOfClass",
                                   "FindFirstChildWhichIsA",
                                   "FindFirstAncestor",
                                   "FindFirstAncestorOfClass",
                                   "FindFirstAncestorWhichIsA",
                                   "WaitForChild",
                                   "GetFullName",
                                   "GetPropertyChangedSignal",
                                   "AddTag",
                                   "RemoveTag",
                                   "HasTag",
                                   "GetTags",
                                   "Clone"};
  return kNames;
}

// Serves as the fallback of isRobloxClassNameWithDump, and is also asked when a dump is loaded but
// lacks the name. It holds abstract classes such as "GuiObject" next to concrete ones. "Instance"
// is not here but among the datatype names, so without a dump it does not count as a class name.
const StringSet& commonRobloxClassNames() {
  static const StringSet kNames = {"BasePart",
                                   "Part",
                                   "MeshPart",
                                   "UnionOperation",
                                   "WedgePart",
                                   "CornerWedgePart",
                                   "TrussPart",
                                   "SpawnLocation",
                                   "Seat",
                                   "VehicleSeat",
                                   "Model",
                                   "Folder",
                                   "Humanoid",
                                   "Player",
                                   "Players",
                                   "Camera",
                                   "Attachment",
                                   "Bone",
                                   "Constraint",
                                   "WeldConstraint",
                                   "Motor6D",
                                   "Weld",
                                   "AlignPosition",
                                   "AlignOrientation",
                                   "ParticleEmitter",
                                   "Light",
                                   "PointLight",
                                   "SpotLight",
                                   "SurfaceLight",
                                   "Sound",
                                   "SoundGroup",
                                   "Beam",
                                   "Trail",
                                   "Decal",
                                   "Texture",
                                   "SurfaceAppearance",
                                   "BillboardGui",
                                   "SurfaceGui",
                                   "ScreenGui",
                                   "Frame",
                                   "ScrollingFrame",
                                   "TextLabel",
                                   "TextButton",
                                   "TextBox",
                                   "ImageLabel",
                                   "ImageButton",
                                   "ViewportFrame",
                                   "CanvasGroup",
                                   "UIListLayout",
                                   "UIGridLayout",
                                   "UICorner",
                                   "UIStroke",
                                   "UIPadding",
                                   "Script",
                                   "LocalScript",
                                   "ModuleScript",
                                   "RemoteEvent",
                                   "RemoteFunction",
                                   "BindableEvent",
                                   "BindableFunction",
                                   "UnreliableRemoteEvent",
                                   "Highlight",
                                   "Animator",
                                   "Animation",
                                   "AnimationTrack",
                                   "Tool",
                                   "Accessory",
                                   "GuiObject",
                                   "Tween",
                                   "Team",
                                   "Backpack",
                                   "PlayerGui",
                                   "PlayerScripts",
                                   "DataModel",
                                   "ProximityPrompt",
                                   "ClickDetector",
                                   "DragDetector",
                                   "CollectionService",
                                   "RunService",
                                   "TweenService",
                                   "UserInputService",
                                   "ReplicatedStorage",
                                   "ServerStorage",
                                   "ServerScriptService",
                                   "Workspace",
                                   "Lighting",
                                   "Debris",
                                   "SoundService",
                                   "StarterGui",
                                   "StarterPack",
                                   "StarterPlayer",
                                   "Teams",
                                   "HttpService",
                                   "DataStoreService",
                                   "MarketplaceService",
                                   "PhysicsService",
                                   "PathfindingService",
                                   "ContextActionService",
                                   "GuiService",
                                   "TeleportService",
                                   "TextService",
                                   "BadgeService",
                                   "GroupService",
                                   "LocalizationService",
                                   "MemoryStoreService",
                                   "MessagingService",
                                   "PolicyService",
                                   "ProximityPromptService",
                                   "SocialService",
                                   "VoiceChatService",
                                   "ContentProvider",
                                   "AssetService",
                                   "InsertService"};
  return kNames;
}

// Besides value types this holds "Instance", the signal types and the three enum types. Names are
// matched whole, so "Enum" is found while a qualified name such as "Enum.Material" is not.
const StringSet& robloxDatatypeNames() {
  static const StringSet kNames = {"Instance",
                                   "Vector3",
                                   "Vector2",
                                   "Vector3int16",
                                   "Vector2int16",
                                   "CFrame",
                                   "Color3",
                                   "BrickColor",
                                   "UDim",
                                   "UDim2",
                                   "Ray",
                                   "Rect",
                                   "Random",
                                   "TweenInfo",
                                   "DateTime",
                                   "Font",
                                   "NumberRange",
                                   "NumberSequence",
                                   "ColorSequence",
                                   "RaycastParams",
                                   "RaycastResult",
                                   "OverlapParams",
                                   "RBXScriptSignal",
                                   "RBXScriptConnection",
                                   "Enum",
                                   "EnumItem",
                                   "Enums",
                                   "Axes",
                                   "Faces",
                                   "Region3",
                                   "Region3int16",
                                   "PhysicalProperties",
                                   "PathWaypoint",
                                   "NumberSequenceKeypoint",
                                   "ColorSequenceKeypoint",
                                   "CatalogSearchParams",
                                   "DockWidgetPluginGuiInfo",
                                   "FloatCurveKey",
                                   "SharedTable",
                                   "RotationCurveKey",
                                   "Secret"};
  return kNames;
}

// Lists the classes derived from BasePart, without "BasePart" itself, so a caller that wants to
// accept the base class as well must test for it separately.
const StringSet& basePartClasses() {
  static const StringSet kNames = {
      "Part",      "MeshPart",      "UnionOperation", "WedgePart",  "CornerWedgePart",
      "TrussPart", "SpawnLocation", "Seat",           "VehicleSeat"};
  return kNames;
}

// As with the parts, the base class "GuiObject" is left out. A class added here is not added to
// commonRobloxClassNames, which keeps its own list.
const StringSet& guiObjectClasses() {
  static const StringSet kNames = {"Frame",       "ScrollingFrame", "TextLabel",
                                   "TextButton",  "TextBox",        "ImageLabel",
                                   "ImageButton", "ViewportFrame",  "CanvasGroup"};
  return kNames;
}

// The flag is what tells a miss from a hit; the default type that comes with false carries no
// meaning. A hit returns a copy, so callers may change it without touching the shared table.
std::pair<InferredType, bool> lookup(const StringMap<InferredType>& table, std::string_view key) {
  auto it = table.find(key);
  if (it == table.end()) return {InferredType{}, false};
  return {it->second, true};
}

// Whether os.date's format asks for a table ("*t", or "!*t" for UTC).
bool asksForTable(std::string_view format) {
  // Tests the start only, so text after the "t" makes no difference. "!%c" starts with the UTC
  // mark but asks for a string, and gives false.
  return startsWith(format, "*t") || startsWith(format, "!*t");
}

}  // namespace

// The first argument matters for "os.date" alone. With no argument or with "%X" the answer is
// String, and with "*t" there is none. A format held in a variable also gets none, since either
// result is possible then.
std::pair<InferredType, bool> CoreStdlibReturnType(std::string_view path, CallArg first) {
  if (path == "os.date") {
    // The format decides: a string for any format but "*t" and "!*t", which give a table.
    const bool text = first.Kind == CallArgKind::Absent ||
                      (first.Kind == CallArgKind::StringLiteral && !asksForTable(first.Text));
    if (!text) return {InferredType{}, false};
  }
  return lookup(coreStdlibReturnTypes(), path);
}

bool IsRobloxInstanceMethod(std::string_view name) {
  return robloxInstanceMethods().count(name) != 0;
}

// Tries the most exact source first: the receiver's class in the dump, then the member name across
// all classes, and the fixed rows only when there is no dump at all. With a dump loaded, a member
// it lacks gives an empty list even if a row below has it.
std::vector<std::string> RobloxHandlerParamNames(std::string_view member, bool callback,
                                                 std::string_view receiverClass) {
  if (const RobloxAPI* dump = DefaultRobloxAPIDump()) {
    if (!receiverClass.empty()) {
      // A list that is present but empty is an answer too and ends the search, so the table shared
      // by all classes cannot supply names the class itself does not have.
      if (auto names = dump->LookupHandlerParams(receiverClass, member)) return std::move(*names);
    }
    auto names =
        dump->ParamNames(callback ? APIParamTable::Callback : APIParamTable::Event, member);
    // An unknown member and one without parameters both come back as an empty list, so the caller
    // cannot tell them apart.
    return names ? std::move(*names) : std::vector<std::string>{};
  }
  // Without the dump: the handlers scripts connect most.
  struct Row {
    std::string_view member;
    // Part of the key: "OnServerInvoke" is found only when callback is true, and "Touched" only
    // when it is false.
    bool callback;
    std::vector<std::string> names;
  };
  // Where a handler takes further arguments that depend on the script, as OnServerEvent does, the
  // row names just the leading ones. A handler can therefore have more parameters than the list
  // has names.
  static const Row kRows[] = {
      {"PlayerAdded", false, {"player"}},
      {"PlayerRemoving", false, {"player"}},
      {"CharacterAdded", false, {"character"}},
      {"CharacterRemoving", false, {"character"}},
      {"Touched", false, {"otherPart"}},
      {"TouchEnded", false, {"otherPart"}},
      {"ChildAdded", false, {"child"}},
      {"ChildRemoved", false, {"child"}},
      {"DescendantAdded", false, {"descendant"}},
      {"DescendantRemoving", false, {"descendant"}},
      {"Heartbeat", false, {"deltaTime"}},
      {"RenderStepped", false, {"deltaTime"}},
      {"InputBegan", false, {"input", "gameProcessedEvent"}},
      {"InputEnded", false, {"input", "gameProcessedEvent"}},
      {"InputChanged", false, {"input", "gameProcessedEvent"}},
      {"OnServerEvent", false, {"player"}},
      {"Chatted", false, {"message", "recipient"}},
      {"OnServerInvoke", true, {"player"}},
      {"ProcessReceipt", true, {"receiptInfo"}},
  };
  for (const Row& row : kRows)
    if (row.member == member && row.callback == callback) return row.names;
  return {};
}

// The dump is the only source here. Without it the list is empty for each method, as there are no
// built-in rows to fall back on as there are for handlers.
std::vector<std::string> RobloxMethodParamNames(std::string_view method) {
  const RobloxAPI* dump = DefaultRobloxAPIDump();
  if (!dump) return {};
  auto names = dump->ParamNames(APIParamTable::Method, method);
  return names ? std::move(*names) : std::vector<std::string>{};
}

// A null dump is allowed and leaves the built-in list to decide. With a dump, either source is
// enough, so a dump can add class names but never take one away.
bool isRobloxClassNameWithDump(const RobloxAPI* dump, std::string_view name) {
  if (dump && dump->HasClass(name)) return true;
  return commonRobloxClassNames().count(name) != 0;
}

bool IsRobloxClassName(std::string_view name) {
  return isRobloxClassNameWithDump(DefaultRobloxAPIDump(), name);
}

std::pair<InferredType, bool> robloxMethodReturnType(std::string_view method) {
  return lookup(robloxMethodReturnTypes(), method);
}

std::pair<InferredType, bool> robloxCallReturnType(std::string_view path) {
  return lookup(robloxCallReturnTypes(), path);
}

// An unknown class and an unknown field give the same result, a false flag. The class is matched
// exactly, so the caller must pass the name of the row that lists the field.
std::pair<InferredType, bool> robloxFieldType(std::string_view className, std::string_view field) {
  const auto& rows = robloxFieldTypes();
  auto row = rows.find(className);
  if (row == rows.end()) return {InferredType{}, false};
  return lookup(row->second, field);
}

bool isRobloxDatatypeName(std::string_view name) { return robloxDatatypeNames().count(name) != 0; }
bool isBasePartClass(std::string_view name) { return basePartClasses().count(name) != 0; }
bool isGuiObjectClass(std::string_view name) { return guiObjectClasses().count(name) != 0; }

}  // namespace decompiler
