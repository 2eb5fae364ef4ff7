// The .Call entry of the chain's genotypes path, genotype_run. It hands back
// the list of sampler/chain_results.h, with
// - frequencies: kept x (R * S), source after source;
// - assignment: Np x R, the sums over the recorded sweeps of every pool
//   animal's assignment probabilities (divided by kept: the posterior
//   means);
// - last$q: S x R.
// Its only errors are its arguments': every source sample, even one typed
// nowhere, has a proper predictive distribution through the allele prior.
#include <cstddef>
#include <vector>

#include "call_entries.h"
#include "call_results.h"
#include "likelihood/genotype_layout.h"
#include "r_boundary.h"
#include "sampler/chain_last.h"
#include "sampler/chain_results.h"
#include "sampler/chain_run.h"
#include "sampler/contribution_draw.h"
#include "sampler/genotypes_arguments.h"
#include "sampler/genotypes_model.h"
#include "sampler/genotypes_path.h"

namespace brelmora {
namespace {

ChainResult allocate_result(const GenotypesCall &c) {
  const long long RS = static_cast<long long>(c.R) * c.layout.S;
  ChainResult result = allocate_chain_result(c, RS, "pool_alleles");
  Protected keep(result.list);
  SEXP assignment =
      put(result.list, kAssignmentIndex, allocate_matrix(REALSXP, c.Np, c.R, "pool_alleles"));
  fill(assignment, 0.0);
  result.outputs.assignment = REAL(assignment);
  return result;
}

// The pool animals of every pool in the rows' order.
void group_by_pool(const GenotypesCall &c, GenotypesModel &m) {
  m.pool_start.assign(static_cast<size_t>(c.M) + 1, 0);
  for (int i = 0; i < c.Np; ++i) ++m.pool_start[c.pool_of[i]];
  for (int j = 0; j < c.M; ++j) m.pool_start[j + 1] += m.pool_start[j];
  std::vector<int> next(m.pool_start.begin(), m.pool_start.end() - 1);
  m.members.assign(static_cast<size_t>(c.Np), 0);
  for (int i = 0; i < c.Np; ++i) m.members[next[c.pool_of[i] - 1]++] = i;
}

GenotypesModel make_model(const GenotypesCall &c) {
  GenotypesModel m;
  static_cast<ChainModel &>(m) = c;
  m.layout = c.layout;
  m.animals = code_animals(c.layout, c.pool_alleles, c.Np, "pool_alleles");
  group_by_pool(c, m);
  m.source_counts = c.source_counts;
  m.allele_prior = c.allele_prior;
  m.threads = c.threads;
  return m;
}

void run(const GenotypesCall &c, const ChainResult &result) {
  const GenotypesModel model = make_model(c);
  ChainState state;
  if (!Rf_isNull(c.state)) read_genotypes_state(c.state, c, state);
  ChainSettings settings = chain_settings(c);
  settings.print_every = c.print_every;
  PriorWork prior_work = start_prior_work(c.prior, c.R);
  GenotypesPath path(model, result.outputs.assignment);
  run_chain(path, settings, state, result.outputs, prior_work, nullptr);
  put(result.list, kAcceptanceIndex, prior_acceptance_rates(c.prior, prior_work));
  write_last(c, state, c.layout.S, result.list);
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
    const GenotypesCall c = read_genotypes_arguments(data, prior, settings);
    ChainResult result = allocate_result(c);
    Protected keep(result.list);
    run(c, result);
    return result.list;
  });
}
