// Error values shared by every stage of the decompiler.
//
// Errors travel as values, never as exceptions. There are two kinds:
//  - a decompile error: the input cannot be decompiled (fatal for the request);
//  - an unstructured-control-flow error: a shape the structured emitter refuses;
//    the emission driver falls back to the dispatch loop when it sees one, and
//    everywhere else it behaves like a decompile error with the same message.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace decompiler {

enum class ErrorKind { Decompile, UnstructuredControlFlow };

struct Error {
  ErrorKind kind = ErrorKind::Decompile;
  std::string Message;

  const std::string& message() const { return Message; }
  bool isUnstructured() const { return kind == ErrorKind::UnstructuredControlFlow; }
  // The decompile error that an unstructured error unwraps to.
  Error unwrap() const { return Error{ErrorKind::Decompile, Message}; }
};

inline Error DecompileError(std::string message) {
  return Error{ErrorKind::Decompile, std::move(message)};
}
inline Error UnstructuredControlFlowError(std::string message) {
  return Error{ErrorKind::UnstructuredControlFlow, std::move(message)};
}

// printf-style message formatting for error texts.
template <class... Args>
std::string formatMessage(const char* fmt, Args... args) {
  int n = std::snprintf(nullptr, 0, fmt, args...);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, fmt, args...);
  return out;
}

// A value or an error.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(const T& v) : v_(std::in_place_index<0>, v) {}
  Result(T&& v) : v_(std::in_place_index<0>, std::move(v)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }

  const Error& error() const& { return std::get<1>(v_); }
  Error&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

// Success or an error, for operations with no value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error e) : e_(std::move(e)) {}
  static Status Ok() { return Status(); }

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const& { return *e_; }
  Error&& error() && { return std::move(*e_); }

 private:
  std::optional<Error> e_;
};

}  // namespace decompiler

// Propagate an error out of a function returning Result<...> or Status.
#define KR_TRY(expr)                                         \
  do {                                                       \
    auto&& kr_try_status_ = (expr);                          \
    if (!kr_try_status_.ok()) return kr_try_status_.error(); \
  } while (0)

#define KR_CONCAT_INNER(a, b) a##b
#define KR_CONCAT(a, b) KR_CONCAT_INNER(a, b)
// Assign the value of a Result<...> expression or propagate its error.
#define KR_ASSIGN_OR_RETURN(lhs, expr) \
  KR_ASSIGN_OR_RETURN_IMPL(KR_CONCAT(kr_result_, __LINE__), lhs, expr)
#define KR_ASSIGN_OR_RETURN_IMPL(tmp, lhs, expr) \
  auto tmp = (expr);                             \
  if (!tmp.ok()) return std::move(tmp).error();  \
  lhs = std::move(tmp).value()
