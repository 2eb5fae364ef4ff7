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

void copy_error(detail::Failure &failure, const char *message, ErrorKind kind,
                const char *argument) {
  failure.kind = detail::Failure::kError;
  failure.error_kind = kind;
  std::snprintf(failure.message, sizeof failure.message, "%s", message);
  std::snprintf(failure.argument, sizeof failure.argument, "%s", argument);
}

const char *class_of(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kFile: return "brelmora_error_file";
    case ErrorKind::kSampler: return "brelmora_error_sampler";
    case ErrorKind::kData: return "brelmora_error_data";
    case ErrorKind::kArgument: break;
  }
  return "brelmora_error_argument";
}

// The message without its trailing line ends, as an R string.
SEXP message_string(const char *message) {
  size_t length = std::strlen(message);
  while (length > 0 && message[length - 1] == '\n') --length;
  return Rf_ScalarString(Rf_mkCharLen(message, static_cast<int>(length)));
}

// list(message, call = NULL, argument) with the classes of the kind.
SEXP make_condition(const detail::Failure &failure) {
  SEXP condition = PROTECT(Rf_allocVector(VECSXP, 3));
  SET_VECTOR_ELT(condition, 0, message_string(failure.message));
  SET_VECTOR_ELT(condition, 1, R_NilValue);
  SET_VECTOR_ELT(condition, 2, failure.argument[0] != '\0'
                                   ? Rf_mkString(failure.argument)
                                   : R_NilValue);
  SEXP names = PROTECT(Rf_allocVector(STRSXP, 3));
  SET_STRING_ELT(names, 0, Rf_mkChar("message"));
  SET_STRING_ELT(names, 1, Rf_mkChar("call"));
  SET_STRING_ELT(names, 2, Rf_mkChar("argument"));
  Rf_setAttrib(condition, R_NamesSymbol, names);
  SEXP classes = PROTECT(Rf_allocVector(STRSXP, 4));
  SET_STRING_ELT(classes, 0, Rf_mkChar(class_of(failure.error_kind)));
  SET_STRING_ELT(classes, 1, Rf_mkChar("brelmora_error"));
  SET_STRING_ELT(classes, 2, Rf_mkChar("error"));
  SET_STRING_ELT(classes, 3, Rf_mkChar("condition"));
  Rf_setAttrib(condition, R_ClassSymbol, classes);
  UNPROTECT(3);
  return condition;
}

}  // namespace

void raise_error(ErrorKind kind, const char *argument, const char *format,
                 ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  throw RError(text.data(), kind, argument != nullptr ? argument : "");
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
    copy_error(failure, error.what(), error.kind(), error.argument().c_str());
  } catch (const std::bad_alloc &) {
    copy_error(failure, "brelmora: out of memory", ErrorKind::kData, "");
  } catch (const std::exception &error) {
    copy_error(failure, error.what(), ErrorKind::kData, "");
  } catch (...) {
    copy_error(failure, "brelmora: unexpected internal error", ErrorKind::kData, "");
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
  // stop(condition) from base, so that handlers see the classed condition
  // and no user definition of stop is picked up.
  SEXP condition = PROTECT(make_condition(failure));
  SEXP call = PROTECT(Rf_lang2(Rf_install("stop"), condition));
  Rf_eval(call, R_BaseEnv);
  UNPROTECT(2);
  Rf_error("%s", failure.message);  // not reached: stop does not return
}

}  // namespace detail
}  // namespace brelmora
