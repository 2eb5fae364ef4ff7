// An embedded R for the native tests: one R for the whole test binary, a
// capture of R's console output, and a way to run a call that may raise an
// R error so that the error comes back to the test.
#ifndef BRELMORA_TEST_EMBEDDED_R_H
#define BRELMORA_TEST_EMBEDDED_R_H

#include <string>

namespace brelmora_test {

// Starts R once; later calls do nothing.
void start_embedded_r();

// Captures what R prints on its console while the object lives.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  std::string text() const;
};

// The outcome of a call that may raise an R error.
struct RCall {
  bool ok;              // the call returned normally
  std::string message;  // R's error message without its final newline
};

namespace detail {
RCall run_at_top_level(void (*fn)(void *), void *data);
}

// Runs fn() inside R_ToplevelExec. fn must hold no objects with
// destructors across the call that may raise the error.
template <class Fn>
RCall run_in_r(Fn &&fn) {
  auto trampoline = [](void *data) { (*static_cast<Fn *>(data))(); };
  return detail::run_at_top_level(trampoline, &fn);
}

// Evaluates R code for its side effects, e.g. set.seed(1).
void eval_r(const std::string &code);

// Evaluates R code and returns its value as one number.
double eval_r_number(const std::string &code);

// Evaluates R code and returns the deparsed value, for exact comparisons.
std::string deparse_r(const std::string &code);

}  // namespace brelmora_test

#endif
