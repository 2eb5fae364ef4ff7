// The boundary between the library's C++ code and R's error handling.
//
// R raises errors and user interrupts by a long jump, which would skip the
// destructors of every C++ frame it crosses. Inside the library an error is
// therefore a C++ exception; R's own long jumps are caught where R code is
// called (guarded) and travel as an exception too. Only run_entry, at the
// outermost frame of an exported function, turns them back into R's error
// or resumes R's jump, once every C++ object of the call has been destroyed.
//
// An error reaches R as a condition of class
//   c("brelmora_error_<kind>", "brelmora_error", "error", "condition")
// with the fields message, call (NULL) and argument (the R-level name of the
// argument at fault, or NULL).
#ifndef BRELMORA_R_BOUNDARY_H
#define BRELMORA_R_BOUNDARY_H

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <Rinternals.h>

namespace brelmora {

// What an error is about; the name becomes part of the condition's class.
enum class ErrorKind {
  kArgument,  // an argument of the wrong type, length or value
  kFile,      // a file that cannot be opened or written
  kSampler,   // a deviate's error that ended a sampler run
  kData       // data that cannot be worked with
};

// An error for the R user; its message becomes the condition's message
// (without a trailing line end).
class RError : public std::runtime_error {
 public:
  explicit RError(const std::string &message,
                  ErrorKind kind = ErrorKind::kArgument,
                  std::string argument = std::string())
      : std::runtime_error(message), kind_(kind), argument_(std::move(argument)) {}

  ErrorKind kind() const { return kind_; }
  // Empty when no single argument is at fault.
  const std::string &argument() const { return argument_; }

 private:
  ErrorKind kind_;
  std::string argument_;
};

// R started a long jump (an R error or a user interrupt) inside a guarded
// call; the jump resumes at the entry boundary.
class RUnwind {
 public:
  explicit RUnwind(SEXP token) : token_(token) {}
  SEXP token() const { return token_; }

 private:
  SEXP token_;
};

// Throws RError of the kind with a printf-style message; argument names the
// argument at fault, or is null.
[[noreturn]] void raise_error(ErrorKind kind, const char *argument,
                              const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Calls fn(data), which calls into R and may long-jump, so that a jump comes
// back as RUnwind. fn must not throw and must not itself call guarded.
void guarded(void (*fn)(void *), void *data);

// guarded for a callable: runs fn(), which may long-jump. fn must hold no
// object with a destructor and must not throw.
template <class Fn>
void guarded_call(Fn &&fn) {
  using Callable = std::remove_reference_t<Fn>;
  guarded([](void *data) { (*static_cast<Callable *>(data))(); },
          const_cast<void *>(static_cast<const void *>(&fn)));
}

// Throws RUnwind when the user has asked R to interrupt.
void check_user_interrupt();

// A long jump caught where no exception may be thrown (a destructor) waits
// here until the entry boundary resumes it.
void defer_unwind(SEXP token) noexcept;

namespace detail {

// What went wrong in an entry; trivially destructible, so that R's jump
// out of the entry frame skips nothing.
struct Failure {
  enum Kind { kNone, kError, kUnwind } kind = kNone;
  ErrorKind error_kind = ErrorKind::kArgument;
  SEXP token = nullptr;
  char message[8192] = {0};
  char argument[256] = {0};  // empty: no argument named
};

// Describes the exception being handled; called inside a catch block.
void describe_current_exception(Failure &failure) noexcept;

// Picks up an unwind deferred during the call.
void take_deferred_unwind(Failure &failure) noexcept;

// Signals the classed R error or resumes R's jump; does not return.
[[noreturn]] void report(const Failure &failure);

}  // namespace detail

// Runs the body of an exported entry and returns its result. Failures
// reach R only after the body's objects are gone.
template <class Body>
auto run_entry(Body &&body) -> decltype(body()) {
  using Result = decltype(body());
  detail::Failure failure;
  if constexpr (std::is_void_v<Result>) {
    try {
      body();
    } catch (...) {
      detail::describe_current_exception(failure);
    }
    detail::take_deferred_unwind(failure);
    if (failure.kind != detail::Failure::kNone) detail::report(failure);
  } else {
    static_assert(std::is_trivially_destructible_v<Result>,
                  "entry results must survive R's long jump");
    Result result{};
    try {
      result = body();
    } catch (...) {
      detail::describe_current_exception(failure);
    }
    detail::take_deferred_unwind(failure);
    if (failure.kind != detail::Failure::kNone) detail::report(failure);
    return result;
  }
}

}  // namespace brelmora

#endif
