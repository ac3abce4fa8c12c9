// The type model shared by every stage: inferred types, what a function does with a parameter,
// and the interface of a type-annotation system.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace decompiler {

// ---- Type model ---------------------------------------------------------------

enum class TypeKind : uint8_t {
  Unset = 0,
  Nil = 1,
  Boolean = 2,
  Number = 3,
  String = 4,
  Table = 5,
  Function = 6,
  Thread = 7,
  Vector = 8,
  Named = 9,
  Any = 10,
};

struct InferredType {
  TypeKind Kind = TypeKind::Unset;
  bool Optional = false;  // the value may also be nil
  std::string Name;       // the type's name when Kind is Named

  // The Luau annotation text; "" when the type should not be written.
  std::string Annotation() const;
  // The type of a value that may come from either side.
  InferredType Join(const InferredType& other) const;
};

// ---- Parameter evidence ---------------------------------------------------------

// What a function does with one of its parameters.
struct ParamEvidence {
  int ParamIndex = 0;
  bool IsUserdata = false;
  bool Optional = false;
  std::set<std::string> FieldsRead;
  std::set<std::string> FieldsWritten;
  std::set<std::string> MethodsCalled;
  std::set<std::string> TypeofGuards;
  std::set<std::string> IsAGuards;
};

// ---- Type systems -----------------------------------------------------------------

// A named type system. Every operation may be absent; callers test before calling. A registered
// detector is never changed and is shared by all requests and threads.
struct ExternalTypeDetector {
  std::string Name;
  std::function<std::string(const ParamEvidence&)> DetectParamType;
  // (type, known)
  std::function<std::pair<InferredType, bool>(std::string_view name)> InferGlobalType;
  std::function<std::pair<InferredType, bool>(std::string_view callee,
                                              const std::vector<std::string>& stringArgs)>
      InferCallReturn;
  std::function<std::pair<InferredType, bool>(const InferredType& receiver, std::string_view method,
                                              const std::vector<std::string>& stringArgs)>
      InferMethodReturn;
  std::function<std::pair<InferredType, bool>(const InferredType& object, std::string_view field)>
      InferFieldType;
  std::function<bool(std::string_view sub, std::string_view super)> IsSubtype;
};

}  // namespace decompiler
