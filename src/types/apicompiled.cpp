// The queries over the compiled Roblox API tables: binary searches over sorted numbers, read in
// place.
#include <algorithm>

#include "types/internal.h"

namespace decompiler {

// Made by the build from the data file.
extern const apitables::Tables kRobloxAPITables;

// Returns the tables by reference, and CompiledRobloxAPI keeps that reference, so the tables must
// outlive it and every string_view it hands out. The queries below share one path: id() turns a
// name into its string number, that number is searched for in a sorted range, and str() turns
// stored numbers back into text.
const apitables::Tables& embeddedRobloxAPITables() { return kRobloxAPITables; }

namespace {

using apitables::kNone;

// The entry of a sorted range whose key is `key`, or nullptr.
template <class Row, class Key>
const Row* findRow(std::span<const Row> rows, uint32_t key, Key keyOf) {
  // Gives the first row whose key is not below the wanted one, so rows must ascend by keyOf.
  auto it = std::lower_bound(rows.begin(), rows.end(), key,
                             [&](const Row& r, uint32_t k) { return keyOf(r) < k; });
  // The end test must come first, because the end iterator cannot be read. The second test rejects
  // a neighbour: with keys 3 and 7, a search for 5 stops at 7.
  if (it == rows.end() || keyOf(*it) != key) return nullptr;
  return &*it;
}

const apitables::NameList* findList(std::span<const apitables::NameList> rows, uint32_t key) {
  return findRow(rows, key, [](const apitables::NameList& r) { return r.key; });
}

const apitables::TypedMember* findMember(std::span<const apitables::TypedMember> rows,
                                         uint32_t key) {
  return findRow(rows, key, [](const apitables::TypedMember& r) { return r.member; });
}

}  // namespace

// The length comes from the next offset, so with offsets 0, 4, 9 string 1 is the five bytes from 4
// to 8. The id must be below the string count; kNone has to be ruled out by the caller.
std::string_view CompiledRobloxAPI::str(uint32_t id) const {
  return std::string_view(t_.text + t_.offsets[id], t_.offsets[id + 1] - t_.offsets[id]);
}

std::optional<uint32_t> CompiledRobloxAPI::id(std::string_view s) const {
  // offsets holds one closing entry more than there are strings, and must never be empty or this
  // subtraction would wrap.
  const size_t count = t_.offsets.size() - 1;
  size_t lo = 0, hi = count;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (str(static_cast<uint32_t>(mid)) < s) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // lo is now the first string not less than s. It equals count when s sorts after every string,
  // and str() must not be called then.
  if (lo < count && str(static_cast<uint32_t>(lo)) == s) return static_cast<uint32_t>(lo);
  return std::nullopt;
}

const apitables::Class* CompiledRobloxAPI::findClass(std::string_view name) const {
  auto n = id(name);
  // A name absent from the string table cannot name a class. One that is present may still be only
  // a member or enum name, so the class rows are searched too.
  if (!n) return nullptr;
  return findRow(t_.classes, *n, [](const apitables::Class& c) { return c.name; });
}

InferredType CompiledRobloxAPI::type(uint32_t index) const {
  const apitables::Type& t = t_.types[index];
  return InferredType{static_cast<TypeKind>(t.kind), t.optional != 0,
                      t.name == kNone ? std::string() : std::string(str(t.name))};
}

std::vector<std::string> CompiledRobloxAPI::list(const apitables::NameList& l) const {
  std::vector<std::string> out;
  out.reserve(l.end - l.begin);
  for (uint32_t i = l.begin; i < l.end; ++i) out.emplace_back(str(t_.items[i]));
  return out;
}

bool CompiledRobloxAPI::HasClass(std::string_view name) const { return findClass(name) != nullptr; }

bool CompiledRobloxAPI::HasEnum(std::string_view name) const {
  auto n = id(name);
  return n && std::binary_search(t_.enums.begin(), t_.enums.end(), *n);
}

std::optional<std::string_view> CompiledRobloxAPI::SuperclassOf(std::string_view className) const {
  const apitables::Class* c = findClass(className);
  if (!c) return std::nullopt;
  // An empty view marks a root class, while nullopt above marks an unknown one; the superclass
  // walks rely on the difference.
  return c->super == kNone ? std::string_view() : str(c->super);
}

bool CompiledRobloxAPI::DeclaresMember(std::string_view className, std::string_view member) const {
  const apitables::Class* c = findClass(className);
  if (!c) return false;
  auto m = id(member);
  if (!m) return false;
  // Only the class's own slice is sorted, since the order starts afresh with each class; searching
  // the whole sequence would miss entries. subspan takes an offset and a count, hence the
  // subtraction.
  auto members = t_.members.subspan(c->membersBegin, c->membersEnd - c->membersBegin);
  return std::binary_search(members.begin(), members.end(), *m);
}

std::optional<InferredType> CompiledRobloxAPI::DeclaredFieldType(std::string_view className,
                                                                 std::string_view field) const {
  const apitables::Class* c = findClass(className);
  if (!c) return std::nullopt;
  auto m = id(field);
  if (!m) return std::nullopt;
  const auto* row =
      findMember(t_.fields.subspan(c->fieldsBegin, c->fieldsEnd - c->fieldsBegin), *m);
  if (!row) return std::nullopt;
  return type(row->type);
}

std::optional<InferredType> CompiledRobloxAPI::DeclaredMethodReturn(std::string_view className,
                                                                    std::string_view method) const {
  const apitables::Class* c = findClass(className);
  if (!c) return std::nullopt;
  auto m = id(method);
  if (!m) return std::nullopt;
  const auto* row =
      findMember(t_.methods.subspan(c->methodsBegin, c->methodsEnd - c->methodsBegin), *m);
  if (!row) return std::nullopt;
  return type(row->type);
}

std::optional<std::vector<std::string>> CompiledRobloxAPI::DeclaredHandlerParams(
    std::string_view className, std::string_view member) const {
  const apitables::Class* c = findClass(className);
  if (!c) return std::nullopt;
  auto m = id(member);
  if (!m) return std::nullopt;
  const auto* row =
      findList(t_.handlers.subspan(c->handlersBegin, c->handlersEnd - c->handlersBegin), *m);
  if (!row) return std::nullopt;
  return list(*row);
}

std::optional<std::vector<std::string>> CompiledRobloxAPI::ParamNames(
    APIParamTable table, std::string_view member) const {
  auto m = id(member);
  if (!m) return std::nullopt;
  // Stays empty if table matches no case, so the lookup then finds nothing.
  std::span<const apitables::NameList> rows;
  switch (table) {
    case APIParamTable::Event:
      rows = t_.eventParams;
      break;
    case APIParamTable::Callback:
      rows = t_.callbackParams;
      break;
    case APIParamTable::Method:
      rows = t_.methodParams;
      break;
  }
  const auto* row = findList(rows, *m);
  if (!row) return std::nullopt;
  return list(*row);
}

std::vector<std::string_view> CompiledRobloxAPI::Owners(bool methods,
                                                        std::string_view member) const {
  auto m = id(member);
  if (!m) return {};
  // Unlike ParamNames, the result holds views into the table text rather than copies, and an
  // unknown member gives an empty vector.
  const auto* row = findList(methods ? t_.methodOwners : t_.fieldOwners, *m);
  if (!row) return {};
  std::vector<std::string_view> out;
  out.reserve(row->end - row->begin);
  for (uint32_t i = row->begin; i < row->end; ++i) out.push_back(str(t_.items[i]));
  return out;
}

std::vector<std::string_view> CompiledRobloxAPI::ClassNames() const {
  std::vector<std::string_view> out;
  out.reserve(t_.classes.size());
  for (const apitables::Class& c : t_.classes) out.push_back(str(c.name));
  return out;
}

}  // namespace decompiler
