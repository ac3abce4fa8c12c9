// The embedded Roblox API: the process-wide compiled tables and the walks along the superclass
// chain that every form shares. (The gzip copy of the data file and its loader are in
// apigzip.cpp, outside the library.)
#include <algorithm>
#include <array>

#include "types/internal.h"

namespace decompiler {

namespace {

// Every walk along a superclass chain visits at most this many classes, also when a damaged dump
// makes a chain loop.
constexpr int kMaxChain = 32;

// Member names too common to tell a class by, ascending.
constexpr std::array<std::string_view, 87> kGenericMemberNames = {
    "A",      "Active",   "Add",        "B",        "Callback", "Children", "Clear",   "Clone",
    "Close",  "Color",    "Config",     "Connect",  "Count",    "Create",   "Data",    "Delete",
    "Depth",  "Destroy",  "Disconnect", "Duration", "Emit",     "Enabled",  "End",     "Find",
    "Fire",   "G",        "Get",        "Height",   "Id",       "Image",    "Index",   "Init",
    "Item",   "Items",    "Key",        "Length",   "Load",     "Max",      "Min",     "Mode",
    "Move",   "Name",     "Offset",     "Open",     "Options",  "Parent",   "Pause",   "Pitch",
    "Play",   "Position", "Priority",   "R",        "Radius",   "Range",    "Rate",    "Read",
    "Remove", "Reset",    "Result",     "Resume",   "Run",      "Save",     "Scale",   "Set",
    "Size",   "Source",   "Speed",      "Start",    "State",    "Step",     "Stop",    "Style",
    "Target", "Text",     "Time",       "Type",     "Update",   "Value",    "Visible", "Volume",
    "Wait",   "Weight",   "Width",      "Write",    "X",        "Y",        "Z"};
// isGenericMemberName uses a binary search, which could miss names in an unsorted list; a name
// added out of order stops the build here.
static_assert(std::is_sorted(kGenericMemberNames.begin(), kGenericMemberNames.end()));

}  // namespace

// ---- Walks along the superclass chain ---------------------------------------------------------

bool RobloxAPI::HasMember(std::string_view className, std::string_view member) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain; ++i) {
    // One call both tests that cur exists and fetches the next step, so a chain that names an
    // unknown class ends here without a match.
    auto super = SuperclassOf(cur);
    if (!super) return false;
    if (DeclaresMember(cur, member)) return true;
    // Comes after the member test so that a root class's own members are still checked.
    if (super->empty()) return false;
    cur = *super;
  }
  return false;
}

bool RobloxAPI::IsSubtype(std::string_view sub, std::string_view super) const {
  // An empty super has to be refused here: a root class reports "" as its superclass, which would
  // otherwise match in the loop and make every rooted chain a subtype of "".
  if (sub.empty() || super.empty() || sub == super) return false;
  std::string_view cur = sub;
  for (int i = 0; i < kMaxChain; ++i) {
    auto up = SuperclassOf(cur);
    if (!up) return false;
    if (*up == super) return true;
    if (up->empty()) return false;
    cur = *up;
  }
  return false;
}

// The bool tells a declared type from the default one returned when nothing is found. Each class
// is asked before its superclass, so a redeclaration in a derived class hides the inherited one.
std::pair<InferredType, bool> RobloxAPI::LookupFieldType(std::string_view className,
                                                         std::string_view field) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain; ++i) {
    auto super = SuperclassOf(cur);
    if (!super) break;
    if (auto t = DeclaredFieldType(cur, field)) return {std::move(*t), true};
    if (super->empty()) break;
    cur = *super;
  }
  return {InferredType{}, false};
}

std::pair<InferredType, bool> RobloxAPI::LookupMethodReturn(std::string_view className,
                                                            std::string_view method) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain; ++i) {
    auto super = SuperclassOf(cur);
    if (!super) break;
    if (auto t = DeclaredMethodReturn(cur, method)) return {std::move(*t), true};
    if (super->empty()) break;
    cur = *super;
  }
  return {InferredType{}, false};
}

std::optional<std::vector<std::string>> RobloxAPI::LookupHandlerParams(
    std::string_view className, std::string_view member) const {
  std::string_view cur = className;
  for (int i = 0; i < kMaxChain && !cur.empty(); ++i) {
    auto super = SuperclassOf(cur);
    if (!super) return std::nullopt;
    // A declared but empty parameter list also counts as found and ends the walk, so it hides any
    // list of an ancestor.
    if (auto names = DeclaredHandlerParams(cur, member)) return names;
    cur = *super;
  }
  return std::nullopt;
}

std::string RobloxAPI::CommonAncestor(std::string_view a, std::string_view b) const {
  if (a.empty() || b.empty()) return std::string();
  // Equal names are returned without checking that such a class exists.
  if (a == b) return std::string(a);
  std::vector<std::string_view> chainA;
  std::string_view cur = a;
  for (int i = 0; i < kMaxChain; ++i) {
    // Added before the lookup, so the chain includes a itself, even when a is unknown.
    chainA.push_back(cur);
    auto super = SuperclassOf(cur);
    if (!super || super->empty()) break;
    cur = *super;
  }
  cur = b;
  for (int i = 0; i < kMaxChain; ++i) {
    // b's chain is climbed from the bottom, so the first hit is the nearest shared class. If a's
    // chain is X, Y, Z and b's is W, Y, Z, then W misses and Y is returned.
    if (std::find(chainA.begin(), chainA.end(), cur) != chainA.end()) return std::string(cur);
    auto super = SuperclassOf(cur);
    if (!super || super->empty()) break;
    cur = *super;
  }
  return std::string();
}

// Works in three stages: collect the declaring classes of each used member, give up if that
// evidence is too thin, then keep the declaring classes that have all the members and reduce them
// to one name.
std::string RobloxAPI::DetectClassFromEvidence(const ParamEvidence& evidence) const {
  const EvidenceSet fields = evidence.AllFields();
  const EvidenceSet& methods = evidence.MethodsCalled;
  if (fields.empty() && methods.empty()) return std::string();

  std::vector<std::vector<std::string_view>> ownerLists;
  bool distinctive = false;
  for (const std::string& m : methods) {
    std::vector<std::string_view> owners = Owners(true, m);
    // A member without listed owners adds no evidence, but it must still pass HasMember below, so
    // one that no class declares rules out every candidate.
    if (owners.empty()) continue;
    if (owners.size() == 1 && !isGenericMemberName(m)) distinctive = true;
    ownerLists.push_back(std::move(owners));
  }
  for (const std::string& f : fields) {
    std::vector<std::string_view> owners = Owners(false, f);
    if (owners.empty()) continue;
    // Fields face a stricter test than methods: a sole owner counts as distinctive only if the
    // name has at least six bytes.
    if (owners.size() == 1 && !isGenericMemberName(f) && f.size() > 5) distinctive = true;
    ownerLists.push_back(std::move(owners));
  }
  if (ownerLists.empty()) return std::string();
  // Without the userdata mark, a single owned member that is not distinctive is too weak. One
  // field with two owners stops here; two such fields go on.
  if (!evidence.IsUserdata && !distinctive && ownerLists.size() < 2) return std::string();

  std::vector<std::string_view> candidates;
  std::unordered_set<std::string_view> considered;
  for (const auto& owners : ownerLists) {
    for (std::string_view cls : owners) {
      // insert reports false for a class already seen, so a class that owns several members is
      // tested once.
      if (cls == "Object" || !considered.insert(cls).second) continue;
      bool all = true;
      // HasMember includes inherited members. If A declares one used member and B, derived from A,
      // declares the other, A fails and B passes. Once all is false, the remaining lookups are
      // skipped.
      for (const std::string& f : fields) all = all && HasMember(cls, f);
      for (const std::string& m : methods) all = all && HasMember(cls, m);
      if (all) candidates.push_back(cls);
    }
  }
  if (candidates.empty()) return std::string();
  // Sorting makes the reduction below start from the same class whatever order the evidence came
  // in.
  std::sort(candidates.begin(), candidates.end());
  if (candidates.size() == 1) return std::string(candidates.front());
  // Several classes have every member: their nearest common ancestor, short of the root.
  std::string result(candidates.front());
  for (size_t i = 1; i < candidates.size(); ++i) {
    result = CommonAncestor(result, candidates[i]);
    // Further steps could only climb higher, so an empty or root result is final.
    if (result.empty() || result == "Object") return std::string();
  }
  // A common ancestor of PVInstance says no more than Instance.
  if (result == "PVInstance") return "Instance";
  // This ancestor need not have the members itself: two sibling classes may each declare them
  // while their shared parent does not.
  return result;
}

// The comparison is exact and case-sensitive, so "Name" is generic and "name" is not.
bool isGenericMemberName(std::string_view name) {
  return std::binary_search(kGenericMemberNames.begin(), kGenericMemberNames.end(), name);
}

const RobloxAPI* DefaultRobloxAPIDump() {
  // Tables in read-only data: nothing to build, nothing to destroy.
  static const CompiledRobloxAPI api(embeddedRobloxAPITables());
  // The language makes the first initialisation of a local static thread-safe, so all callers
  // share this one object and must not delete it.
  return &api;
}

}  // namespace decompiler
