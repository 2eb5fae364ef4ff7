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

struct DataRequest {
  SEXP x;
  const void *data;
};

void fetch_data(void *request) {
  auto *r = static_cast<DataRequest *>(request);
  r->data = TYPEOF(r->x) == INTSXP ? static_cast<const void *>(INTEGER_RO(r->x))
                                   : static_cast<const void *>(REAL_RO(r->x));
}

// A vector stored by an ALTREP class may have to be expanded first, which
// allocates and so may end in R's error; that happens guarded.
const void *data_of(SEXP x) {
  DataRequest request{x, nullptr};
  if (ALTREP(x))
    guarded(fetch_data, &request);
  else
    fetch_data(&request);
  return request.data;
}

struct StringRequest {
  SEXP x;
  SEXP element;
};

void fetch_first_string(void *request) {
  auto *r = static_cast<StringRequest *>(request);
  r->element = STRING_ELT(r->x, 0);
}

// The first element of a character vector, guarded like data_of.
SEXP first_string(SEXP x) {
  StringRequest request{x, NA_STRING};
  if (ALTREP(x))
    guarded(fetch_first_string, &request);
  else
    fetch_first_string(&request);
  return request.element;
}

struct StringsRequest {
  SEXP x;
  SEXP *elements;
};

void fetch_strings(void *request) {
  auto *r = static_cast<StringsRequest *>(request);
  for (R_xlen_t i = 0; i < XLENGTH(r->x); ++i) r->elements[i] = STRING_ELT(r->x, i);
}

struct FlagRequest {
  SEXP x;
  int value;
};

void fetch_flag(void *request) {
  auto *r = static_cast<FlagRequest *>(request);
  r->value = LOGICAL_ELT(r->x, 0);
}

}  // namespace

void expect_type(SEXP x, SEXPTYPE type, const char *name) {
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
  if (length > INT_MAX)
    raise_error(ErrorKind::kArgument, name,
                "'%s' has %lld elements, more than the %d the library works with",
                name, length, INT_MAX);
  return static_cast<int>(length);
}

int count_scalar(SEXP x, const char *name) {
  int value = switch_scalar(x, name);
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
  if (element == NA_STRING)
    raise_error(ErrorKind::kArgument, name, "'%s' must not be NA", name);
  return CHAR(element);
}

std::vector<std::string> string_elements(SEXP x, const char *name) {
  expect_type(x, STRSXP, name);
  std::vector<SEXP> elements(static_cast<std::size_t>(XLENGTH(x)));
  StringsRequest request{x, elements.data()};
  if (ALTREP(x))
    guarded(fetch_strings, &request);
  else
    fetch_strings(&request);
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
  if (TYPEOF(x) != LGLSXP || XLENGTH(x) != 1) raise_error(ErrorKind::kArgument, name, "'%s' must be TRUE or FALSE", name);
  // An ALTREP logical may run R code to give its element.
  FlagRequest request{x, NA_LOGICAL};
  if (ALTREP(x))
    guarded(fetch_flag, &request);
  else
    fetch_flag(&request);
  int value = request.value;
  if (value == NA_LOGICAL) raise_error(ErrorKind::kArgument, name, "'%s' must be TRUE or FALSE", name);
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
  if (TYPEOF(dim) != INTSXP || XLENGTH(dim) != 2)
    raise_error(ErrorKind::kArgument, name, "'%s' must be a matrix", name);
  const int *extents = int_data(dim);
  rows = extents[0];
  columns = extents[1];
  if (rows < 0 || columns < 0 ||
      static_cast<long long>(rows) * columns != static_cast<long long>(XLENGTH(x)))
    raise_error(ErrorKind::kArgument, name,
                "'%s' must be a matrix whose extents match its length", name);
}

const int *count_matrix(SEXP x, const char *name, int &rows, int &columns) {
  matrix_extents(x, name, rows, columns);
  const long long length = static_cast<long long>(rows) * columns;
  const int *values = int_data(x);
  expect_no_na(values, length, name);
  for (long long i = 0; i < length; ++i)
    if (values[i] < 0)
      raise_error(ErrorKind::kArgument, name, "'%s' must not hold negative counts", name);
  return values;
}

}  // namespace brelmora
