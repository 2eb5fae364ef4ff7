// The CODA writer's entry for R's .Call: the files of BUGSoutwrap, and the
// names of the two files written.
#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "r_boundary.h"
#include "support/coda_files.h"

extern "C" SEXP brelmora_write_coda(SEXP mat, SEXP H, SEXP R, SEXP niter,
                                    SEXP base) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    expect_type(mat, REALSXP, "mat");
    int haplotypes = count_scalar(H, "H");
    int rookeries = count_scalar(R, "R");
    int iterations = count_scalar(niter, "niter");
    const char *name = string_scalar(base, "base");
    const double *values = real_data(mat);
    Protected result(allocate_vector(STRSXP, 2, "base"));
    CodaFileNames written = write_coda_files(values, haplotypes, rookeries,
                                             iterations, name, XLENGTH(mat));
    SEXP names = result.get();
    const char *index = written.index.c_str();
    const char *output = written.output.c_str();
    guarded_call([names, index, output] {
      SET_STRING_ELT(names, 0, Rf_mkChar(index));
      SET_STRING_ELT(names, 1, Rf_mkChar(output));
    });
    return names;
  });
}
