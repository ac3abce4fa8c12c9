// The type model shared by every stage: inferred types, what a function does with a parameter,
// and the interface of a type-annotation system.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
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

  bool operator==(const InferredType&) const = default;
};

// The type an annotation text denotes ("number?", "(...any) -> ...any", "Enum.Material", "Player");
// any for text it does not recognise. Never gives Unset.
InferredType parseAnnotationType(std::string_view text);

// The member names that mark a value as a Luau vector (X, Magnitude, Dot, ...).
bool isVectorMemberName(std::string_view name);

// ---- Parameter evidence ---------------------------------------------------------

using EvidenceSet = std::set<std::string, std::less<>>;

// What a function does with one of its parameters.
struct ParamEvidence {
  int ParamIndex = 0;         // also the parameter's register
  bool IsUserdata = false;    // the type tag says userdata
  bool Optional = false;      // the type tag says optional
  EvidenceSet FieldsRead;     // constant-key fields read through the parameter
  EvidenceSet FieldsWritten;  // constant-key fields assigned through the parameter
  EvidenceSet MethodsCalled;  // methods called on the parameter
  EvidenceSet TypeofGuards;   // texts typeof(parameter) must equal, else the function returns
  EvidenceSet IsAGuards;      // classes parameter:IsA must accept, else the function returns

  // A field read or written.
  bool HasField(std::string_view name) const;
  bool HasAnyField(std::initializer_list<std::string_view> names) const;
  // How many of the names are fields read or written (a repeated name counts each time).
  int CountFields(std::initializer_list<std::string_view> names) const;
  bool HasMethod(std::string_view name) const;
  bool HasAnyMethod(std::initializer_list<std::string_view> names) const;
  int CountMethods(std::initializer_list<std::string_view> names) const;
  // Every field read or written.
  EvidenceSet AllFields() const;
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
