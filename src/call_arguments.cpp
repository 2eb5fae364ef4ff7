/*
 * Turns R arguments into C++ values in a fixed order: the type is tested first, then the length,
 * and only then are elements fetched. Fetches go through read_elements, which adds a guard for
 * ALTREP vectors, so R's error cannot jump across C++ frames. A failed check leaves through
 * raise_error with the argument's name. The pointers handed out lie in R's own storage and last
 * only as long as the R object; string_elements alone returns copies.
 */
#include "call_arguments.h"

#include <climits>

#include "r_boundary.h"

namespace brelmora {
namespace {

const char *type_name(SEXPTYPE type) {
  switch (type) {
    case INTSXP: return "integer";
    case REALSXP: return "double";
    case STRSXP: return "character";
    default: return Rf_type2char(type);
  }
}

// Runs read(), which reads elements of x. A vector stored by an ALTREP
// class may have to be expanded first, or may run R code to give an
// element, which allocates and so may end in R's error; that happens
// guarded. read holds no object with a destructor and does not throw.
template <class Read>
void read_elements(SEXP x, Read &&read) {
  // An ordinary vector already has its elements in memory, so reading them cannot allocate or fail
  // and needs no guard.
  if (ALTREP(x))
    guarded_call(read);
  else
    read();
}

const void *data_of(SEXP x) {
  const void *data = nullptr;
  read_elements(x, [&] {
    // Every type but INTSXP is taken for a double vector, so callers must have settled the type
    // beforehand.
    data = TYPEOF(x) == INTSXP ? static_cast<const void *>(INTEGER_RO(x))
                               : static_cast<const void *>(REAL_RO(x));
  });
  return data;
}

// The first element of a character vector.
SEXP first_string(SEXP x) {
  SEXP element = NA_STRING;
  read_elements(x, [&] { element = STRING_ELT(x, 0); });
  return element;
}

}  // namespace

void expect_type(SEXP x, SEXPTYPE type, const char *name) {
  // The match is exact, with no coercion: c(1, 2) is REALSXP in R and fails where INTSXP is
  // expected, as "integer, not double".
  if (TYPEOF(x) != static_cast<int>(type))
    raise_error(ErrorKind::kArgument, name, "'%s' must be of type %s, not %s",
                name, type_name(type), type_name(static_cast<SEXPTYPE>(TYPEOF(x))));
}

void expect_length(SEXP x, long long length, const char *name) {
  long long actual = XLENGTH(x);
  if (actual != length)
    raise_error(ErrorKind::kArgument, name, "'%s' must have length %lld, not %lld",
                name, length, actual);
}

int int_length(SEXP x, const char *name) {
  long long length = XLENGTH(x);
  // Tested before the cast, because a long vector of 2147483648 elements would not fit an int.
  if (length > INT_MAX)
    raise_error(ErrorKind::kArgument, name,
                "'%s' has %lld elements, more than the %d the library works with",
                name, length, INT_MAX);
  return static_cast<int>(length);
}

int count_scalar(SEXP x, const char *name) {
  int value = switch_scalar(x, name);
  // Only NA is refused here; zero and negative values pass, so range checks are left to the
  // caller.
  if (value == NA_INTEGER)
    raise_error(ErrorKind::kArgument, name, "'%s' must not be NA", name);
  return value;
}

int switch_scalar(SEXP x, const char *name) {
  expect_type(x, INTSXP, name);
  expect_length(x, 1, name);
  return int_data(x)[0];
}

double real_scalar(SEXP x, const char *name) {
  expect_type(x, REALSXP, name);
  expect_length(x, 1, name);
  return real_data(x)[0];
}

const char *string_scalar(SEXP x, const char *name) {
  expect_type(x, STRSXP, name);
  expect_length(x, 1, name);
  SEXP element = first_string(x);
  // NA_STRING is a single object, so comparing pointers is enough, and the ordinary string "NA"
  // still passes.
  if (element == NA_STRING)
    raise_error(ErrorKind::kArgument, name, "'%s' must not be NA", name);
  return CHAR(element);
}

std::vector<std::string> string_elements(SEXP x, const char *name) {
  expect_type(x, STRSXP, name);
  std::vector<SEXP> elements(static_cast<std::size_t>(XLENGTH(x)));
  // The guarded read gets a bare pointer into storage allocated beforehand; the std::string copies
  // are built after it, since a jump out of the read would skip destructors.
  SEXP *out = elements.data();
  read_elements(x, [&] {
    for (R_xlen_t i = 0; i < XLENGTH(x); ++i) out[i] = STRING_ELT(x, i);
  });
  std::vector<std::string> strings;
  strings.reserve(elements.size());
  for (SEXP element : elements) {
    if (element == NA_STRING)
      raise_error(ErrorKind::kArgument, name, "'%s' must not hold NA", name);
    strings.emplace_back(CHAR(element));
  }
  return strings;
}

bool flag_scalar(SEXP x, const char *name) {
  // Starting from NA lets a wrong type, a wrong length and a true NA all end in the same error
  // below.
  int value = NA_LOGICAL;
  if (TYPEOF(x) == LGLSXP && XLENGTH(x) == 1)
    read_elements(x, [&] { value = LOGICAL_ELT(x, 0); });
  if (value == NA_LOGICAL)
    raise_error(ErrorKind::kArgument, name, "'%s' must be TRUE or FALSE", name);
  return value != 0;
}

const int *int_data(SEXP x) { return static_cast<const int *>(data_of(x)); }

const double *real_data(SEXP x) { return static_cast<const double *>(data_of(x)); }

void expect_no_na(const int *values, long long length, const char *name) {
  for (long long i = 0; i < length; ++i)
    if (values[i] == NA_INTEGER)
      raise_error(ErrorKind::kArgument, name, "'%s' must not hold NA counts", name);
}

void matrix_extents(SEXP x, const char *name, int &rows, int &columns) {
  expect_type(x, INTSXP, name);
  SEXP dim = Rf_getAttrib(x, R_DimSymbol);
  // Without a dim attribute this is R_NilValue, which fails the type test; a three-way array fails
  // the length test.
  if (TYPEOF(dim) != INTSXP || XLENGTH(dim) != 2)
    raise_error(ErrorKind::kArgument, name, "'%s' must be a matrix", name);
  const int *extents = int_data(dim);
  rows = extents[0];
  columns = extents[1];
  // The signs are tested first because -2 x -3 would match a length of 6. The product is 64-bit,
  // as 50000 x 50000 overflows an int.
  if (rows < 0 || columns < 0 ||
      static_cast<long long>(rows) * columns != static_cast<long long>(XLENGTH(x)))
    raise_error(ErrorKind::kArgument, name,
                "'%s' must be a matrix whose extents match its length", name);
}

const int *count_matrix(SEXP x, const char *name, int &rows, int &columns) {
  matrix_extents(x, name, rows, columns);
  const long long length = static_cast<long long>(rows) * columns;
  const int *values = int_data(x);
  // NA goes first: NA_INTEGER is the smallest int and would otherwise be reported as a negative
  // count.
  expect_no_na(values, length, name);
  for (long long i = 0; i < length; ++i)
    if (values[i] < 0)
      raise_error(ErrorKind::kArgument, name, "'%s' must not hold negative counts", name);
  return values;
}

}  // namespace brelmora
