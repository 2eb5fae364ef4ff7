// The CODA writer's entry for R's .Call, behind msa_write_coda: the layout
// of BUGSoutwrap's files, with the variables' names in the index, the
// digits that read back to the same value, and files replaced only when
// written whole. Returns the names of the two files written.
#include <string>
#include <vector>

#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "r_boundary.h"
#include "support/coda_files.h"
#include "support/disk_room.h"

namespace brelmora {
namespace {

// NULL, or one name per variable (none NA), copied out of R.
std::vector<std::string> variable_names(SEXP names, long long nvar) {
  std::vector<std::string> copied;
  if (Rf_isNull(names)) return copied;
  expect_type(names, STRSXP, "names");
  expect_length(names, nvar, "names");
  for (R_xlen_t v = 0; v < XLENGTH(names); ++v) {
    SEXP name = STRING_ELT(names, v);
    if (name == NA_STRING)
      raise_error(ErrorKind::kArgument, "names", "a variable's name is NA");
    copied.emplace_back(CHAR(name));
  }
  return copied;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_write_coda(SEXP mat, SEXP H, SEXP R, SEXP niter,
                                    SEXP base, SEXP names) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    expect_type(mat, REALSXP, "mat");
    int haplotypes = count_scalar(H, "H");
    int rookeries = count_scalar(R, "R");
    int iterations = count_scalar(niter, "niter");
    const char *name = string_scalar(base, "base");
    long long nvar = checked_columns(haplotypes, rookeries, iterations, XLENGTH(mat));
    // Without iterations the matrix bounds no size, and the index alone
    // could run to (H + 1) * R lines of variables without a value.
    if (iterations < 1)
      raise_error(ErrorKind::kArgument, "niter",
                  "niter must be at least 1: CODA files hold draws");
    std::vector<std::string> copied = variable_names(names, nvar);
    const std::vector<std::string> *given = Rf_isNull(names) ? nullptr : &copied;
    check_room_for(name, coda_bytes_at_least(nvar, iterations, given), "base",
                   "the CODA files");

    CodaFileSettings settings;
    settings.style.spelling = NonFiniteSpelling::kR;
    settings.style.digits = ValueDigits::kExact;
    settings.style.names = given;
    settings.replacement = Replacement::kWhole;
    settings.file_argument = "base";
    Protected result(allocate_vector(STRSXP, 2, "base"));
    CodaFileNames written =
        write_coda_files(real_data(mat), haplotypes, rookeries, iterations,
                         name, XLENGTH(mat), settings);
    SEXP files = result.get();
    const char *index = written.index.c_str();
    const char *output = written.output.c_str();
    guarded_call([files, index, output] {
      SET_STRING_ELT(files, 0, Rf_mkChar(index));
      SET_STRING_ELT(files, 1, Rf_mkChar(output));
    });
    return files;
  });
}
