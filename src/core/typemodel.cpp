// The type model: annotation text and joining.
#include "core/typemodel.h"

namespace decompiler {

std::string InferredType::Annotation() const {
  std::string base;
  switch (Kind) {
    case TypeKind::Nil:
      return "nil";
    case TypeKind::Boolean:
      base = "boolean";
      break;
    case TypeKind::Number:
      base = "number";
      break;
    case TypeKind::String:
      base = "string";
      break;
    case TypeKind::Table:
      base = "{[any]: any}";
      break;
    case TypeKind::Function:
      base = "(...any) -> ...any";
      break;
    case TypeKind::Thread:
      base = "thread";
      break;
    case TypeKind::Vector:
      base = "vector";
      break;
    case TypeKind::Named:
      base = Name;
      break;
    default:
      return std::string();
  }
  if (base.empty() || !Optional) return base;
  if (Kind == TypeKind::Function) return "(" + base + ")?";
  return base + "?";
}

InferredType InferredType::Join(const InferredType& b) const {
  const InferredType& a = *this;
  if (a.Kind == TypeKind::Unset) return b;
  if (b.Kind == TypeKind::Unset) return a;
  if (a.Kind == TypeKind::Any || b.Kind == TypeKind::Any)
    return InferredType{TypeKind::Any, false, {}};
  if (a.Kind == TypeKind::Nil) {
    if (b.Kind == TypeKind::Nil) return a;
    return InferredType{b.Kind, true, b.Name};
  }
  if (b.Kind == TypeKind::Nil) return InferredType{a.Kind, true, a.Name};
  if (a.Kind == b.Kind && a.Name == b.Name)
    return InferredType{a.Kind, a.Optional || b.Optional, a.Name};
  return InferredType{TypeKind::Any, false, {}};
}

}  // namespace decompiler
