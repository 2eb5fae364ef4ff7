// The .Call entry of the sampler of genotypes, genotype_run. It hands back
// the list of sampler/chain_results.h, with
// - frequencies: kept x (R * S), source after source;
// - assignment: Np x R, the sums over the recorded sweeps of every pool
//   animal's assignment probabilities (divided by kept: the posterior
//   means);
// - last$q: R x S.
// The status is always 0: every source sample, even one typed nowhere,
// has a proper predictive distribution through the allele prior.
#include <cstddef>
#include <vector>

#include "call_entries.h"
#include "call_results.h"
#include "likelihood/genotype_layout.h"
#include "r_boundary.h"
#include "sampler/chain_results.h"
#include "sampler/genotype_arguments.h"
#include "sampler/genotype_model.h"
#include "sampler/genotype_run.h"
#include "sampler/status.h"

namespace brelmora {
namespace {

ChainResult allocate_result(const GenotypeCall &c) {
  const long long RS = static_cast<long long>(c.R) * c.layout.S;
  ChainResult result = allocate_chain_result(c, RS, "pool_alleles");
  Protected keep(result.list);
  SEXP assignment =
      put(result.list, kAssignmentIndex, allocate_matrix(REALSXP, c.Np, c.R, "pool_alleles"));
  fill(assignment, 0.0);
  result.outputs.assignment = REAL(assignment);
  return result;
}

// q as R x S: source r's frequencies in row r.
void write_state(const GenotypeCall &c, const MixtureState &s, SEXP list) {
  SEXP last = write_last(c, s, list);
  const int R = c.R, S = c.layout.S;
  SEXP q = put(last, 1, allocate_matrix(REALSXP, R, S, "source_counts"));
  double *out = REAL(q);
  for (int r = 0; r < R; ++r)
    for (int a = 0; a < S; ++a)
      out[r + static_cast<std::ptrdiff_t>(a) * R] = s.q[static_cast<std::ptrdiff_t>(r) * S + a];
}

// The pool animals of every pool in the rows' order.
void group_by_pool(const GenotypeCall &c, GenotypeModel &m) {
  m.pool_start.assign(static_cast<size_t>(c.M) + 1, 0);
  for (int i = 0; i < c.Np; ++i) ++m.pool_start[c.pool_of[i]];
  for (int j = 0; j < c.M; ++j) m.pool_start[j + 1] += m.pool_start[j];
  std::vector<int> next(m.pool_start.begin(), m.pool_start.end() - 1);
  m.members.assign(static_cast<size_t>(c.Np), 0);
  for (int i = 0; i < c.Np; ++i) m.members[next[c.pool_of[i] - 1]++] = i;
}

GenotypeModel make_model(const GenotypeCall &c) {
  GenotypeModel m;
  static_cast<ContributionModel &>(m) = contribution_model(c);
  m.layout = c.layout;
  m.animals = code_animals(c.layout, c.pool_alleles, c.Np, "pool_alleles");
  group_by_pool(c, m);
  m.source_counts = c.source_counts;
  m.allele_prior = c.allele_prior;
  m.conditional = c.conditional;
  m.threads = c.threads;
  return m;
}

void run(const GenotypeCall &c, const ChainResult &result) {
  const GenotypeModel model = make_model(c);
  MixtureState state;
  if (!Rf_isNull(c.state)) read_genotype_state(c.state, c, state);
  MixtureSettings settings = chain_settings(c);
  settings.print_every = c.print_every;
  HyperAcceptance acceptance;
  run_genotypes(model, settings, state, result.outputs, acceptance);
  write_acceptance(acceptance, result.acceptance);
  write_state(c, state, result.list);
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_genotype_run(SEXP pool_alleles, SEXP pool_of, SEXP M,
                                      SEXP ploidy, SEXP n_alleles, SEXP source_counts,
                                      SEXP allele_prior, SEXP prior, SEXP settings) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    const SEXP data[] = {pool_alleles, pool_of, M, ploidy, n_alleles, source_counts,
                         allele_prior};
    const GenotypeCall c = read_genotype_arguments(data, prior, settings);
    ChainResult result = allocate_result(c);
    Protected keep(result.list);
    run(c, result);
    write_outcome(result.list, kCompleted, "");
    return result.list;
  });
}
