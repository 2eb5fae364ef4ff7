/*
 * Drives a run: it sets the starting state, computes the likelihood ratios that belong to it, then
 * alternates sweeps and recording before handing over the assignment sums. The state is updated in
 * place, so with total 0 it keeps its starting values.
 */
#include "sampler/genotype_run.h"

#include <cstddef>

#include "r_boundary.h"
#include "rng_scope.h"
#include "sampler/genotype_recorder.h"
#include "sampler/genotype_sweep.h"
#include "sampler/mixture_setup.h"

namespace brelmora {
namespace {

// The floor of drawn proportions.
constexpr float kFrequencyFloor = 1e-30f;

}  // namespace

void set_posterior_mean_frequencies(const GenotypeModel &m, MixtureState &s) {
  const GenotypeLayout &layout = m.layout;
  const int S = layout.S;
  s.q.assign(static_cast<size_t>(m.R) * S, 0.0f);
  for (int r = 0; r < m.R; ++r) {
    const int *counts = m.source_counts + static_cast<std::ptrdiff_t>(r) * S;
    float *q = s.q.data() + static_cast<std::ptrdiff_t>(r) * S;
    for (int l = 0; l < layout.L; ++l) {
      const int begin = layout.offset[l], end = begin + layout.n_alleles[l];
      double total = 0.0;
      for (int a = begin; a < end; ++a) total += counts[a] + m.allele_prior[a];
      for (int a = begin; a < end; ++a) {
        // With counts 3 and 1 and a prior of 0.5 each, total is 5 and the shares are 0.7 and 0.3.
        q[a] = static_cast<float>((counts[a] + m.allele_prior[a]) / total);
        // Keeps a tiny share from becoming 0 as a float, whose log would be minus infinity. The
        // block is not rescaled afterwards.
        if (q[a] < kFrequencyFloor) q[a] = kFrequencyFloor;
      }
    }
  }
}

void run_genotypes(const GenotypeModel &model, const MixtureSettings &settings,
                   MixtureState &state, const MixtureOutputs &outputs,
                   HyperAcceptance &acceptance) {
  // One fetch of R's generator state at the first draw, one save when the
  // run ends, however it ends.
  RngHold hold;
  // The conditional model recomputes the frequencies even when continuing from an earlier state,
  // since they depend on the data and prior alone.
  if (settings.fresh || model.conditional) set_posterior_mean_frequencies(model, state);
  if (settings.fresh) start_contributions(model, settings.start, state);
  GenotypeWork work(model);
  // The first sweep draws origins from these ratios before it refreshes them.
  refresh_likelihood_ratios(model, state, work);
  GenotypeRecorder recorder(model, settings.burnin, settings.thin, outputs);
  for (int it = 0; it < settings.total; ++it) {
    check_user_interrupt();
    announce_sweep(it, settings.print_every);
    run_genotype_sweep(model, settings.adapt, state, work, acceptance);
    recorder.after_sweep(it, state, work);
  }
  recorder.finish();
}

}  // namespace brelmora
