// The CODA writer's entry for R's .Call, behind msa_write_coda: the layout
// of BUGSoutwrap's files, with the variables' names in the index, the
// digits that read back to the same value, and old files replaced only when
// every new one is written whole. mat is one chain's matrix, or a list of
// the matrices of several chains of the same sizes with one base name each.
// Returns the names of the files written, chain after chain.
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

// The matrices of the chains: mat itself, or the elements of a list.
std::vector<SEXP> chain_matrices(SEXP mat) {
  if (TYPEOF(mat) != VECSXP) {
    expect_type(mat, REALSXP, "mat");
    return {mat};
  }
  std::vector<SEXP> chains;
  for (R_xlen_t k = 0; k < XLENGTH(mat); ++k) {
    SEXP chain = VECTOR_ELT(mat, k);
    expect_type(chain, REALSXP, "mat");
    chains.push_back(chain);
  }
  return chains;
}

// The variables: checked against every chain's matrix, and at least one
// iteration, without which the matrices bound no size and the index alone
// could run to (H + 1) * R lines of variables without a value.
long long checked_variables(const std::vector<SEXP> &chains, int H, int R, int niter) {
  if (chains.empty()) raise_error(ErrorKind::kArgument, "mat", "no chain to write");
  long long nvar = 0;
  for (SEXP chain : chains) nvar = checked_columns(H, R, niter, XLENGTH(chain));
  if (niter < 1)
    raise_error(ErrorKind::kArgument, "niter",
                "niter must be at least 1: CODA files hold draws");
  return nvar;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_write_coda(SEXP mat, SEXP H, SEXP R, SEXP niter,
                                    SEXP base, SEXP names) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    std::vector<SEXP> matrices = chain_matrices(mat);
    int haplotypes = count_scalar(H, "H");
    int rookeries = count_scalar(R, "R");
    int iterations = count_scalar(niter, "niter");
    std::vector<std::string> bases = string_elements(base, "base");
    expect_length(base, static_cast<long long>(matrices.size()), "base");
    long long nvar = checked_variables(matrices, haplotypes, rookeries, iterations);
    std::vector<std::string> copied;
    if (!Rf_isNull(names)) {
      copied = string_elements(names, "names");
      expect_length(names, nvar, "names");
    }
    const std::vector<std::string> *given = Rf_isNull(names) ? nullptr : &copied;
    long long bytes = coda_bytes_at_least(nvar, iterations, given);
    check_room_for(bases[0], bytes * static_cast<long long>(bases.size()), "base",
                   "the CODA files");

    std::vector<CodaChain> chains;
    for (std::size_t k = 0; k < matrices.size(); ++k)
      chains.push_back({real_data(matrices[k]), bases[k]});
    CodaFileSettings settings;
    settings.style.spelling = NonFiniteSpelling::kR;
    settings.style.digits = ValueDigits::kExact;
    settings.style.names = given;
    settings.replacement = Replacement::kWhole;
    settings.file_argument = "base";
    std::vector<CodaFileNames> written = write_coda_chains(chains, nvar, iterations, settings);

    Protected result(allocate_vector(STRSXP, 2 * static_cast<R_xlen_t>(written.size()), "base"));
    SEXP files = result.get();
    for (std::size_t k = 0; k < written.size(); ++k) {
      R_xlen_t at = 2 * static_cast<R_xlen_t>(k);
      const char *index = written[k].index.c_str();
      const char *output = written[k].output.c_str();
      guarded_call([files, at, index, output] {
        SET_STRING_ELT(files, at, Rf_mkChar(index));
        SET_STRING_ELT(files, at + 1, Rf_mkChar(output));
      });
    }
    return files;
  });
}
