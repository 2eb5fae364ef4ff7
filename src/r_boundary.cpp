#include "r_boundary.h"

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <R_ext/Utils.h>

namespace brelmora {
namespace {

// One continuation token serves every guarded call; calls never overlap.
SEXP unwind_token() {
  static SEXP token = nullptr;
  if (token == nullptr) {
    token = R_MakeUnwindCont();
    R_PreserveObject(token);
  }
  return token;
}

SEXP deferred_token = nullptr;

struct GuardedCall {
  void (*fn)(void *);
  void *data;
};

SEXP run_guarded_call(void *call) {
  auto *c = static_cast<GuardedCall *>(call);
  c->fn(c->data);
  return R_NilValue;
}

// R has already closed its own context when this runs; jumping back to the
// guarded frame lets the C++ side unwind normally.
void jump_back_on_unwind(void *jump_buffer, Rboolean jump) {
  if (jump) std::longjmp(*static_cast<std::jmp_buf *>(jump_buffer), 1);
}

void call_check_interrupt(void *) { R_CheckUserInterrupt(); }

void copy_message(detail::Failure &failure, const char *text) {
  std::snprintf(failure.message, sizeof failure.message, "%s", text);
}

}  // namespace

void raise_error(const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  throw RError(text.data());
}

void guarded(void (*fn)(void *), void *data) {
  SEXP token = unwind_token();
  // A jump caught earlier and not yet resumed (a destructor calls R while
  // it unwinds) keeps the value it carries in the token, which
  // R_UnwindProtect overwrites; it is put back after a call that returns.
  SEXP held = PROTECT(CAR(token));
  GuardedCall call{fn, data};
  std::jmp_buf jump_buffer;
  if (setjmp(jump_buffer)) {
    UNPROTECT(1);
    throw RUnwind(token);
  }
  R_UnwindProtect(run_guarded_call, &call, jump_back_on_unwind, &jump_buffer,
                  token);
  SETCAR(token, held);
  UNPROTECT(1);
}

void check_user_interrupt() { guarded(call_check_interrupt, nullptr); }

void defer_unwind(SEXP token) noexcept {
  if (deferred_token == nullptr) deferred_token = token;
}

namespace detail {

void describe_current_exception(Failure &failure) noexcept {
  try {
    throw;
  } catch (const RUnwind &unwind) {
    failure.kind = Failure::kUnwind;
    failure.token = unwind.token();
  } catch (const RError &error) {
    failure.kind = Failure::kError;
    copy_message(failure, error.what());
  } catch (const std::bad_alloc &) {
    failure.kind = Failure::kError;
    copy_message(failure, "brelmora: out of memory");
  } catch (const std::exception &error) {
    failure.kind = Failure::kError;
    copy_message(failure, error.what());
  } catch (...) {
    failure.kind = Failure::kError;
    copy_message(failure, "brelmora: unexpected internal error");
  }
}

void take_deferred_unwind(Failure &failure) noexcept {
  if (deferred_token == nullptr) return;
  failure.kind = Failure::kUnwind;
  failure.token = deferred_token;
  deferred_token = nullptr;
}

void report(const Failure &failure) {
  if (failure.kind == Failure::kUnwind) R_ContinueUnwind(failure.token);
  Rf_error("%s", failure.message);
}

}  // namespace detail
}  // namespace brelmora
