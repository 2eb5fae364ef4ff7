// The genotypes path of the chain (sampler/chain_run.h): pool animals
// typed at several loci. Its steps:
// - the origins of pool j's animals: one uniform per animal (in the order
//   of the rows), drawn from theta_r times its likelihood ratio under
//   source r, exp(log-likelihood - the animal's largest);
// - the frequencies, under the full model: source by source and locus by
//   locus, the Dirichlet draw from the prior, the source's counts and the
//   alleles of the pool animals assigned to the source;
// - a fresh start under the full model puts the frequencies at their
//   posterior means given the source samples, as the conditional model
//   keeps them, and draws nothing;
// - recorded per sweep: the sums of every pool animal's assignment
//   probabilities, theta_jr times its likelihood ratio under r over their
//   sum, into an Np x R matrix.
// The ratios are computed once per run under the conditional model and
// after every draw of the frequencies under the full model, so that they
// always belong to the state's frequencies; the full model's draws and
// ratios are the step of sampler/genotypes_frequency_step.h.
#ifndef BRELMORA_SAMPLER_GENOTYPES_PATH_H
#define BRELMORA_SAMPLER_GENOTYPES_PATH_H

#include <memory>
#include <vector>

#include "sampler/chain_model.h"
#include "sampler/chain_state.h"
#include "sampler/genotypes_frequency_step.h"
#include "sampler/genotypes_model.h"

namespace brelmora {

class GenotypesPath {
 public:
  // assignment: the Np x R sums, column-major, zeroed.
  GenotypesPath(const GenotypesModel &model, double *assignment);

  const ChainModel &model() const { return model_; }
  void start_frequencies(ChainState &state) { set_posterior_means(state); }
  // (n_ra + alpha_a) / (n_rl + sum of alpha over the locus).
  void set_posterior_means(ChainState &state);
  void prepare(const ChainState &state) { refresh_likelihood_ratios(state); }
  const float *assign_pool(const ChainState &state, int j);
  void draw_frequencies(ChainState &state);
  void add_assignment(const ChainState &state);
  // Adds the sums of the recorded sweeps to the assignment matrix.
  void finish_assignment();

 private:
  void refresh_likelihood_ratios(const ChainState &state);

  const GenotypesModel &model_;
  double *assignment_;
  std::vector<double> ratios_;      // Np rows of R likelihood ratios
  std::vector<double> log_table_;   // conditional: genotypes x R log-probabilities
  std::unique_ptr<GenotypeFrequencyStep> step_;  // full model
  std::vector<double> cumulative_;  // R
  std::vector<int> origin_;         // Np: each animal's source in this sweep
  std::vector<int> pool_counts_;    // R animals of one pool by source
  std::vector<float> pool_totals_;  // the same as the contribution draw reads them
  // The sums animal after animal (Np rows of R), contiguous for the sweeps
  // and turned into the column-major output at the end.
  std::vector<double> sums_;
  std::vector<double> products_;  // R
};

}  // namespace brelmora

#endif
