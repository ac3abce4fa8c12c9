// The Roblox API: the queries over it, the text form the data file is written in (parsed into a
// RobloxAPIDump), and the compiled tables that the build makes from the data file and embeds (read
// in place by CompiledRobloxAPI, with no work at start-up).
//
// This header needs nothing beyond core's plain headers: the build's table generator compiles the
// text parser on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/typemodel.h"

namespace decompiler {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

// ---- Queries ----------------------------------------------------------------------------------

// The merged parameter-name tables over all classes.
enum class APIParamTable : uint8_t { Event, Callback, Method };

// Read-only queries over a Roblox API; shared by all threads. The declared-by-one-class answers
// are the primitives each form provides; the walks along the superclass chain are common.
class RobloxAPI {
 public:
  virtual ~RobloxAPI() = default;

  virtual bool HasClass(std::string_view name) const = 0;
  virtual bool HasEnum(std::string_view name) const = 0;
  // The superclass the class's declaration names ("" for a root class); nullopt when no class has
  // the name.
  virtual std::optional<std::string_view> SuperclassOf(std::string_view className) const = 0;
  // What the class itself declares (no ancestors).
  virtual bool DeclaresMember(std::string_view className, std::string_view member) const = 0;
  virtual std::optional<InferredType> DeclaredFieldType(std::string_view className,
                                                        std::string_view field) const = 0;
  virtual std::optional<InferredType> DeclaredMethodReturn(std::string_view className,
                                                           std::string_view method) const = 0;
  virtual std::optional<std::vector<std::string>> DeclaredHandlerParams(
      std::string_view className, std::string_view member) const = 0;
  // Event or callback name -> the parameter names its handler receives, one per position; ""
  // where the declaring classes disagree, and the list ends before a variadic parameter.
  // Function name -> its parameter names, merged over the declaring classes in the same way.
  virtual std::optional<std::vector<std::string>> ParamNames(APIParamTable table,
                                                             std::string_view member) const = 0;
  // The classes declaring the member (not deprecated, not hidden), ascending; fields are
  // properties, events and callbacks, methods are functions.
  virtual std::vector<std::string_view> Owners(bool methods, std::string_view member) const = 0;

  // The class or one of its ancestors declares the member.
  bool HasMember(std::string_view className, std::string_view member) const;
  // sub derives from super (directly or through ancestors); false for equal names.
  bool IsSubtype(std::string_view sub, std::string_view super) const;
  // The type of the nearest declaration of the field along the superclass chain.
  std::pair<InferredType, bool> LookupFieldType(std::string_view className,
                                                std::string_view field) const;
  std::pair<InferredType, bool> LookupMethodReturn(std::string_view className,
                                                   std::string_view method) const;
  // The handler parameter names of the member as the class or its nearest ancestor declares it;
  // nullopt when none does.
  std::optional<std::vector<std::string>> LookupHandlerParams(std::string_view className,
                                                              std::string_view member) const;
  // The nearest class that both a and b derive from (or are), or "".
  std::string CommonAncestor(std::string_view a, std::string_view b) const;
  // The class that the members used on a parameter point to, or "".
  std::string DetectClassFromEvidence(const ParamEvidence& evidence) const;
};

// ---- The text form ----------------------------------------------------------------------------

struct RobloxClassInfo {
  std::string Name;
  std::string Superclass;      // "" for a root class
  bool NotScriptable = false;  // never set: non-scriptable members are dropped while parsing
  StringMap<InferredType> Properties;  // properties, events, callbacks declared by the class
  StringMap<InferredType> Methods;     // return types of the functions declared by the class
  StringSet AllMembers;                // every scriptable member declared by the class
  // Events and callbacks declared by the class -> the parameter names their handlers receive.
  StringMap<std::vector<std::string>> HandlerParams;
};

// A dump parsed from its text.
struct RobloxAPIDump final : RobloxAPI {
  StringMap<RobloxClassInfo> Classes;
  StringSet Enums;
  // Member name -> classes declaring it (not deprecated, not hidden), ascending.
  StringMap<std::vector<std::string>> fieldOwners;   // properties, events, callbacks
  StringMap<std::vector<std::string>> methodOwners;  // functions
  StringMap<std::vector<std::string>> eventParams;
  StringMap<std::vector<std::string>> callbackParams;
  StringMap<std::vector<std::string>> methodParams;

  bool HasClass(std::string_view name) const override;
  bool HasEnum(std::string_view name) const override;
  std::optional<std::string_view> SuperclassOf(std::string_view className) const override;
  bool DeclaresMember(std::string_view className, std::string_view member) const override;
  std::optional<InferredType> DeclaredFieldType(std::string_view className,
                                                std::string_view field) const override;
  std::optional<InferredType> DeclaredMethodReturn(std::string_view className,
                                                   std::string_view method) const override;
  std::optional<std::vector<std::string>> DeclaredHandlerParams(
      std::string_view className, std::string_view member) const override;
  std::optional<std::vector<std::string>> ParamNames(APIParamTable table,
                                                     std::string_view member) const override;
  std::vector<std::string_view> Owners(bool methods, std::string_view member) const override;
};

// A source of bytes for the dump parser: fills up to n bytes and gives how many (0 at the end),
// or an error.
using ByteSource = std::function<Result<size_t>(char* buf, size_t n)>;

// The longest line the dump may hold, its line feed included.
inline constexpr size_t kMaxAPIDumpLine = size_t(1) << 20;

// Parses a whole dump text; a complete dump or an error, never a partial dump.
Result<RobloxAPIDump> ParseRobloxAPIDump(const ByteSource& source);
Result<RobloxAPIDump> ParseRobloxAPIDumpText(std::string_view text);
// Decompresses a gzip stream and parses it. Any damage (header, data, trailer, a line that is too
// long) gives an error.
Result<RobloxAPIDump> LoadRobloxAPIDump(std::span<const uint8_t> gzipBytes);

// The data file, gzip-compressed.
std::span<const uint8_t> embeddedRobloxAPIDump();

// A dump that is loaded on first use: concurrent first callers wait for the one load; a failed
// load leaves the dump absent for good.
class LazyRobloxAPIDump {
 public:
  explicit LazyRobloxAPIDump(std::span<const uint8_t> gzipBytes) : bytes_(gzipBytes) {}
  // The dump, or nullptr when it could not be read.
  const RobloxAPIDump* get();

 private:
  std::span<const uint8_t> bytes_;
  std::once_flag once_;
  std::unique_ptr<const RobloxAPIDump> dump_;
};

// True when the line carries a tag that keeps its member out of scripts' reach.
bool isNonScriptableAPILine(std::string_view line);
// The type a dump type text names; false when it names no usable type.
std::pair<InferredType, bool> parseAPIDumpType(std::string_view text);

// ---- The compiled form ------------------------------------------------------------------------

// Tables of plain numbers, made from a parsed dump at build time and read in place. Every string
// is a number: its place in the table of distinct strings, which is sorted, so a name is found by
// binary search and sorted numbers are sorted names. Each sequence below is sorted by its first
// field.
namespace apitables {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Class {
  uint32_t name;
  uint32_t super;  // kNone for a root class
  // Ranges [begin, end) of the class's entries in fields, methods, members and handlers.
  uint32_t fieldsBegin, fieldsEnd;
  uint32_t methodsBegin, methodsEnd;
  uint32_t membersBegin, membersEnd;
  uint32_t handlersBegin, handlersEnd;
};
struct Type {
  uint8_t kind;  // a TypeKind
  uint8_t optional;
  uint32_t name;  // kNone for an empty name
};
struct TypedMember {
  uint32_t member;
  uint32_t type;  // the place in types
};
// A key and a list of strings: the range [begin, end) of items.
struct NameList {
  uint32_t key;
  uint32_t begin, end;
};

struct Tables {
  const char* text;                     // every string, one after the other
  std::span<const uint32_t> offsets;    // string i is text[offsets[i], offsets[i + 1])
  std::span<const Class> classes;       // by name
  std::span<const Type> types;          // every distinct type
  std::span<const TypedMember> fields;  // per class, by member
  std::span<const TypedMember> methods;
  std::span<const uint32_t> members;   // per class, sorted
  std::span<const NameList> handlers;  // per class, by member
  std::span<const uint32_t> items;     // the lists' strings
  std::span<const NameList> eventParams, callbackParams, methodParams;
  std::span<const NameList> fieldOwners, methodOwners;
  std::span<const uint32_t> enums;
};

}  // namespace apitables

// The queries over compiled tables (which are trusted: made by the build).
class CompiledRobloxAPI final : public RobloxAPI {
 public:
  explicit CompiledRobloxAPI(const apitables::Tables& t) : t_(t) {}

  bool HasClass(std::string_view name) const override;
  bool HasEnum(std::string_view name) const override;
  std::optional<std::string_view> SuperclassOf(std::string_view className) const override;
  bool DeclaresMember(std::string_view className, std::string_view member) const override;
  std::optional<InferredType> DeclaredFieldType(std::string_view className,
                                                std::string_view field) const override;
  std::optional<InferredType> DeclaredMethodReturn(std::string_view className,
                                                   std::string_view method) const override;
  std::optional<std::vector<std::string>> DeclaredHandlerParams(
      std::string_view className, std::string_view member) const override;
  std::optional<std::vector<std::string>> ParamNames(APIParamTable table,
                                                     std::string_view member) const override;
  std::vector<std::string_view> Owners(bool methods, std::string_view member) const override;

  // Every class name, ascending.
  std::vector<std::string_view> ClassNames() const;

 private:
  std::string_view str(uint32_t id) const;
  std::optional<uint32_t> id(std::string_view s) const;
  const apitables::Class* findClass(std::string_view name) const;
  InferredType type(uint32_t index) const;
  std::vector<std::string> list(const apitables::NameList& l) const;

  const apitables::Tables& t_;
};

// The tables the build made from the data file.
const apitables::Tables& embeddedRobloxAPITables();

// The process-wide API from the embedded tables; never null.
const RobloxAPI* DefaultRobloxAPIDump();

}  // namespace decompiler
