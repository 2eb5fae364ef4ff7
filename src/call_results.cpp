#include "call_results.h"

#include <climits>

#include "r_boundary.h"

namespace brelmora {
namespace {

struct Allocation {
  SEXPTYPE type;
  R_xlen_t length;
  int rows;     // with columns, the extents of a matrix; -1 for a vector
  int columns;
  const char *text;  // for make_string
  SEXP result;
  bool failed;
};

SEXP allocate(void *request) {
  auto *a = static_cast<Allocation *>(request);
  if (a->rows >= 0) return Rf_allocMatrix(a->type, a->rows, a->columns);
  return Rf_allocVector(a->type, a->length);
}

SEXP note_failure(SEXP, void *request) {
  static_cast<Allocation *>(request)->failed = true;
  return R_NilValue;
}

// Results from this many values on are sized by the caller's arguments and
// may not fit in memory. Catching R's error costs a call into R's tryCatch,
// some 20 us; below this size a failure means that R itself has run out of
// memory, and R's own error stands.
constexpr long long kLargeResult = 1 << 20;

// R's error for memory it cannot give is caught here, in R, so that it
// becomes a classed error; an interrupt still travels as R's jump.
void allocate_catching_errors(void *request) {
  auto *a = static_cast<Allocation *>(request);
  if (a->length < kLargeResult)
    a->result = allocate(a);
  else
    a->result = R_tryCatchError(allocate, a, note_failure, a);
}

void make_string_guarded(void *request) {
  auto *a = static_cast<Allocation *>(request);
  a->result = Rf_mkString(a->text);
}

SEXP allocate_or_raise(Allocation &a, const char *argument) {
  guarded(allocate_catching_errors, &a);
  if (a.failed)
    raise_error(ErrorKind::kArgument, argument,
                "the result of %lld values asked for by '%s' cannot be allocated",
                static_cast<long long>(a.length), argument);
  return a.result;
}

struct NamesRequest {
  SEXP x;
  const char *const *names;
  int count;
};

void set_names_unguarded(void *data) {
  auto *r = static_cast<NamesRequest *>(data);
  SEXP names = PROTECT(Rf_allocVector(STRSXP, r->count));
  for (int i = 0; i < r->count; ++i) SET_STRING_ELT(names, i, Rf_mkChar(r->names[i]));
  Rf_setAttrib(r->x, R_NamesSymbol, names);
  UNPROTECT(1);
}

struct DimRequest {
  SEXP x;
  int extents[3];
  int count;
};

void set_dim_unguarded(void *data) {
  auto *r = static_cast<DimRequest *>(data);
  SEXP dim = PROTECT(Rf_allocVector(INTSXP, r->count));
  for (int i = 0; i < r->count; ++i) INTEGER(dim)[i] = r->extents[i];
  Rf_setAttrib(r->x, R_DimSymbol, dim);
  UNPROTECT(1);
}

}  // namespace

SEXP allocate_vector(SEXPTYPE type, long long length, const char *argument) {
  if (length < 0 || length > R_XLEN_T_MAX)
    raise_error(ErrorKind::kArgument, argument,
                "the result of %lld values asked for by '%s' is too long for R",
                length, argument);
  Allocation a{type, static_cast<R_xlen_t>(length), -1, -1, nullptr, nullptr, false};
  return allocate_or_raise(a, argument);
}

SEXP allocate_matrix(SEXPTYPE type, long long rows, long long columns,
                     const char *argument) {
  if (rows < 0 || columns < 0 || rows > INT_MAX || columns > INT_MAX)
    raise_error(ErrorKind::kArgument, argument,
                "a matrix of %lld x %lld values asked for by '%s' is too large for R",
                rows, columns, argument);
  Allocation a{type, static_cast<R_xlen_t>(rows * columns), static_cast<int>(rows),
               static_cast<int>(columns), nullptr, nullptr, false};
  return allocate_or_raise(a, argument);
}

SEXP make_string(const char *text) {
  Allocation a{STRSXP, 1, -1, -1, text, nullptr, false};
  guarded(make_string_guarded, &a);
  return a.result;
}

void set_names(SEXP x, const char *const *names, int count) {
  NamesRequest request{x, names, count};
  guarded(set_names_unguarded, &request);
}

void set_dim(SEXP x, int a, int b, int c) {
  DimRequest request{x, {a, b, c}, c >= 0 ? 3 : 2};
  guarded(set_dim_unguarded, &request);
}

}  // namespace brelmora
