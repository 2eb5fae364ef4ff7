// The entry integer_loci: the loci of a table of genotypes whose columns
// both hold integer codes, read and coded at once (support/integer_loci.h)
// into the matrices of codes of the source animals and of the pool
// animals that msa_genotypes() returns.
#include <cstddef>
#include <vector>

#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "r_boundary.h"
#include "support/integer_loci.h"

namespace brelmora {
namespace {

// The entry fills elements 0 to 4 of the result by number, so this order and those numbers must
// change together.
const char *const kResultNames[] = {"source", "pool", "ploidy", "alleles", "ignored"};

// The rows' positions within the source or the pool matrix.
std::vector<int> rows_within(const int *is_source, int n, int &sources, int &pools) {
  std::vector<int> row(static_cast<size_t>(n));
  sources = pools = 0;
  for (int i = 0; i < n; ++i) {
    // NA_INTEGER is neither 0 nor 1, so a missing flag is refused too.
    if (is_source[i] != 0 && is_source[i] != 1)
      raise_error(ErrorKind::kArgument, "is_source", "'is_source' must hold 0 or 1");
    // Each animal takes the next free row of its own matrix, which keeps the input order: flags 1,
    // 0, 1 give rows 0, 0, 1, with two sources and one pool animal.
    row[i] = is_source[i] ? sources++ : pools++;
  }
  return row;
}

// The columns: a list of pairs, each both integer vectors of n calls or
// both NULL (a locus left to the caller).
void check_columns(SEXP columns, int n, int &L) {
  if (TYPEOF(columns) != VECSXP || XLENGTH(columns) % 2 != 0)
    raise_error(ErrorKind::kArgument, "columns",
                "'columns' must be a list of two columns per locus");
  L = static_cast<int>(XLENGTH(columns) / 2);
  for (int l = 0; l < L; ++l) {
    SEXP a = VECTOR_ELT(columns, 2 * l), b = VECTOR_ELT(columns, 2 * l + 1);
    // Only a pair with both columns NULL is skipped; a pair with one NULL goes on to the type
    // checks.
    if (Rf_isNull(a) && Rf_isNull(b)) continue;
    expect_type(a, INTSXP, "columns");
    expect_type(b, INTSXP, "columns");
    // read_integer_locus() reads n values from both columns with no length check of its own.
    expect_length(a, n, "columns");
    expect_length(b, n, "columns");
  }
}

// list(NULL, the names of the 2 L columns).
void check_dimnames(SEXP dimnames, int L) {
  if (TYPEOF(dimnames) != VECSXP || XLENGTH(dimnames) != 2 ||
      !Rf_isNull(VECTOR_ELT(dimnames, 0)))
    raise_error(ErrorKind::kArgument, "dimnames",
                "'dimnames' must be list(NULL, the names of the columns)");
  expect_type(VECTOR_ELT(dimnames, 1), STRSXP, "dimnames");
  expect_length(VECTOR_ELT(dimnames, 1), 2LL * L, "dimnames");
}

// The new vector is returned with no protection taken here, so the caller must store it in a
// protected object before anything else allocates.
SEXP integer_vector(const std::vector<int> &values, int shift, const char *argument) {
  SEXP x = allocate_vector(INTSXP, static_cast<long long>(values.size()), argument);
  int *out = INTEGER(x);
  for (size_t k = 0; k < values.size(); ++k) out[k] = values[k] + shift;
  return x;
}

// Writes a locus's codes (0 for missing) into columns 2l and 2l + 1 of the
// source and pool matrices.
void write_codes(const IntegerLocus &locus, int l, const int *is_source,
                 const std::vector<int> &row, int sources, int pools,
                 int *source, int *pool) {
  // The offsets are computed in ptrdiff_t because columns times rows can exceed an int.
  const std::ptrdiff_t l2 = 2 * static_cast<std::ptrdiff_t>(l);
  for (size_t i = 0; i < row.size(); ++i) {
    // The matrices are stored column by column, so a row's second call lies one column length
    // further on. With 3 sources, locus 1 and row 2, the calls go to offsets 2 * 3 + 2 = 8 and 11.
    int *out = is_source[i] ? source + l2 * sources + row[i] : pool + l2 * pools + row[i];
    std::ptrdiff_t next = is_source[i] ? sources : pools;
    out[0] = locus.first[i] == 0 ? NA_INTEGER : locus.first[i];
    out[next] = locus.second[i] == 0 ? NA_INTEGER : locus.second[i];
  }
}

void fill_na(SEXP x) {
  int *v = INTEGER(x);
  for (R_xlen_t k = 0; k < XLENGTH(x); ++k) v[k] = NA_INTEGER;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_integer_loci(SEXP columns, SEXP ploidy, SEXP is_source,
                                      SEXP dimnames) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    expect_type(is_source, INTSXP, "is_source");
    const int n = int_length(is_source, "is_source");
    int L = 0;
    // This comes first because it sets L, which the checks of ploidy and dimnames compare against.
    check_columns(columns, n, L);
    expect_type(ploidy, INTSXP, "ploidy");
    expect_length(ploidy, L, "ploidy");
    const int *given = int_data(ploidy);
    for (int l = 0; l < L; ++l)
      if (given[l] != NA_INTEGER && given[l] != 1 && given[l] != 2)
        raise_error(ErrorKind::kArgument, "ploidy", "'ploidy' must hold 1, 2 or NA");
    check_dimnames(dimnames, L);
    int sources = 0, pools = 0;
    const int *source_flag = int_data(is_source);
    std::vector<int> row = rows_within(source_flag, n, sources, pools);

    // The list stays protected while its elements are allocated; each element is kept alive by the
    // list once it is stored.
    Protected result(allocate_vector(VECSXP, 5, "columns"));
    SEXP list = result.get();
    SET_VECTOR_ELT(list, 0, allocate_matrix(INTSXP, sources, 2LL * L, "columns"));
    SET_VECTOR_ELT(list, 1, allocate_matrix(INTSXP, pools, 2LL * L, "columns"));
    SET_VECTOR_ELT(list, 2, allocate_vector(INTSXP, L, "ploidy"));
    SET_VECTOR_ELT(list, 3, allocate_vector(VECSXP, L, "columns"));
    SET_VECTOR_ELT(list, 4, allocate_vector(VECSXP, L, "columns"));
    set_names(list, kResultNames, 5);
    SEXP source = VECTOR_ELT(list, 0), pool = VECTOR_ELT(list, 1);
    // Setting an attribute can allocate and raise an R error, so it is done through guarded_call()
    // while the C++ vector row is alive.
    guarded_call([&]() {
      Rf_setAttrib(source, R_DimNamesSymbol, dimnames);
      Rf_setAttrib(pool, R_DimNamesSymbol, dimnames);
    });
    // Loci skipped in the loop below write no codes, so their columns keep these missing values.
    fill_na(source);
    fill_na(pool);
    int *read_ploidy = INTEGER(VECTOR_ELT(list, 2));

    // One object serves all loci, which reuses the storage of its vectors.
    IntegerLocus locus;
    for (int l = 0; l < L; ++l) {
      // The first check comes at locus 63, then at 127, and so on.
      if (l % 64 == 63) check_user_interrupt();
      // Set before either skip below, so a locus left to the caller reports a missing ploidy.
      read_ploidy[l] = NA_INTEGER;
      SEXP a = VECTOR_ELT(columns, 2 * l);
      if (Rf_isNull(a)) continue;
      read_integer_locus(int_data(a), int_data(VECTOR_ELT(columns, 2 * l + 1)), n,
                         given[l] == NA_INTEGER ? 0 : given[l], locus);
      // With ploidy 0 the vectors may still hold the previous locus's alleles and codes, so
      // nothing else in locus may be used.
      if (locus.ploidy == 0) continue;
      read_ploidy[l] = locus.ploidy;
      write_codes(locus, l, source_flag, row, sources, pools, INTEGER(source),
                  INTEGER(pool));
      SET_VECTOR_ELT(VECTOR_ELT(list, 3), l, integer_vector(locus.alleles, 0, "columns"));
      // The shift of 1 turns rows counted from 0 into R's row numbers: row 0 is reported as 1.
      SET_VECTOR_ELT(VECTOR_ELT(list, 4), l, integer_vector(locus.ignored, 1, "columns"));
    }
    return list;
  });
}
