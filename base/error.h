// Failures as values: an Error carries one line of text naming the operation that failed and
// why; it is returned up to main, which prints it once. Expected<T> is a value or the Error
// that prevented it. Both must be looked at ([[nodiscard]]); reading the value of a failure
// is a programming error, caught by an assertion in builds without NDEBUG (debug and
// sanitizer builds).
#ifndef CCOMMIT_BASE_ERROR_H_
#define CCOMMIT_BASE_ERROR_H_

#include <cassert>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class [[nodiscard]] Error {
 public:
  Error() = default;  // no failure
  static Error Failure(std::string text) { return Error(std::move(text)); }

  bool failed() const { return failed_; }
  explicit operator bool() const { return failed_; }
  const std::string& text() const { return text_; }

 private:
  explicit Error(std::string text) : failed_(true), text_(std::move(text)) {}
  bool failed_ = false;
  std::string text_;
};

template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Expected(Error error) : error_(std::move(error)) {  // NOLINT(google-explicit-constructor)
    assert(error_.failed() && "an Expected without a value needs a failure");
  }

  bool ok() const { return value_.has_value(); }
  T& value() {
    assert(ok() && "value() of a failure");
    return *value_;
  }
  const T& value() const {
    assert(ok() && "value() of a failure");
    return *value_;
  }
  const Error& error() const {
    assert(!ok() && "error() of a success");
    return error_;
  }

 private:
  std::optional<T> value_;
  Error error_;
};

// The text of a failure caused by running out of memory during operation.
inline std::string OutOfMemoryText(std::string_view operation) {
  return std::string(operation) + ": cannot allocate memory";
}

namespace error_internal {

// Expected<T> for a plain T; Expected<T> itself for an Expected<T>, so that a step that can
// fail in its own ways and also run out of memory gives one failure, not two nested ones.
template <typename T>
struct AsExpected {
  using type = Expected<T>;
};
template <typename T>
struct AsExpected<Expected<T>> {
  using type = Expected<T>;
};

}  // namespace error_internal

// Calls f and gives its result, or the failure "<operation>: cannot allocate memory" when
// memory ran out inside it. Objects f made are destroyed on the way out, so a file it owned
// is removed as on any other failure.
template <typename F>
auto UnlessOutOfMemory(std::string_view operation, F&& f) ->
    typename error_internal::AsExpected<decltype(f())>::type {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return Error::Failure(OutOfMemoryText(operation));
  }
}

#endif  // CCOMMIT_BASE_ERROR_H_
