/*
 * Carries out one Gibbs sweep over origins, contributions and allele frequencies. Pool by pool,
 * animals are assigned to sources and the resulting counts feed that pool's contribution draw;
 * under the full model the origins of all pools then yield allele counts for the frequency draw.
 * GenotypeWork carries the origins, counts and ratios between these steps, and its ratios must
 * match the state's frequencies when a sweep begins.
 */
#include "sampler/genotype_sweep.h"

#include <algorithm>
#include <cstddef>

#include <Rmath.h>

#include "deviates/dirichlet.h"
#include "deviates/multinomial.h"
#include "likelihood/genotype_tables.h"
#include "rng_scope.h"
#include "sampler/contribution_draw.h"

namespace brelmora {
namespace {

// Starts from 1, so the result is at least 1 even for a layout without loci.
int largest_locus(const GenotypeLayout &layout) {
  int largest = 1;
  for (int A : layout.n_alleles) largest = std::max(largest, A);
  return largest;
}

// Draws the origins of pool j's animals and counts them by source.
void assign_pool(const GenotypeModel &m, const MixtureState &s, int j,
                 GenotypeWork &work) {
  const int R = m.R;
  const float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
  double *cumulative = work.cumulative.data();
  // The counts are per pool, so they restart here; origin, indexed by animal, keeps the earlier
  // pools' draws for the allele count.
  std::fill(work.pool_counts.begin(), work.pool_counts.end(), 0);
  for (int k = m.pool_start[j]; k < m.pool_start[j + 1]; ++k) {
    const int i = m.members[k];
    const double *ratio = work.ratios.data() + static_cast<std::ptrdiff_t>(i) * R;
    double total = 0.0;
    for (int r = 0; r < R; ++r) {
      total += static_cast<double>(theta[r]) * ratio[r];
      // The running sums are left unnormalised, the last one being the total. Weights 0.2, 0.5 and
      // 0.1 give 0.2, 0.7 and 0.8.
      cumulative[r] = total;
    }
    const int r = draw_category(cumulative, R);
    work.origin[i] = r;
    ++work.pool_counts[r];
  }
  for (int r = 0; r < R; ++r) work.pool_totals[r] = static_cast<float>(work.pool_counts[r]);
}

// The alleles of the pool animals at their typed loci, by origin.
void count_assigned_alleles(const GenotypeModel &m, GenotypeWork &work) {
  // Must run after every pool has been assigned, because it reads the origin of each animal.
  std::fill(work.assigned.begin(), work.assigned.end(), 0);
  const CodedAnimals &a = m.animals;
  const int S = m.layout.S;
  for (int i = 0; i < a.N; ++i) {
    int64_t *counts = work.assigned.data() + static_cast<std::ptrdiff_t>(work.origin[i]) * S;
    for (long long k = a.start[i]; k < a.start[i + 1]; ++k) {
      const Genotype &g = a.genotypes[a.typed[k]];
      // Allele codes index the whole row of S, not a single locus. A genotype with the same allele
      // twice adds 2 to it, and one with a negative second code adds a single allele.
      ++counts[g.first];
      if (g.second >= 0) ++counts[g.second];
    }
  }
}

void draw_allele_frequencies(const GenotypeModel &m, MixtureState &s, GenotypeWork &work) {
  const GenotypeLayout &layout = m.layout;
  const int S = layout.S;
  for (int r = 0; r < m.R; ++r) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r) * S;
    for (int l = 0; l < layout.L; ++l) {
      const int first = layout.offset[l], A = layout.n_alleles[l];
      for (int a = 0; a < A; ++a) {
        // Source sample and assigned pool alleles share the same row layout, so one index serves
        // both; the sum is taken in 64 bits.
        const int64_t count = m.source_counts[row + first + a] + work.assigned[row + first + a];
        work.shapes[a] = static_cast<double>(count) + m.allele_prior[first + a];
      }
      draw_dirichlet_shares(work.shapes.data(), A, s.q.data() + row + first,
                            work.scratch.data());
    }
  }
}

}  // namespace

// shapes and scratch serve both Dirichlet draws, over R sources and over one locus's alleles,
// hence the larger size: R = 3 with loci of 2 and 5 alleles gives 5. scratch reads shapes.size(),
// so shapes must stay declared before it.
GenotypeWork::GenotypeWork(const GenotypeModel &m)
    : ratios(static_cast<size_t>(m.animals.N) * m.R),
      log_table(m.animals.genotypes.size() * static_cast<size_t>(m.R)),
      log_q(static_cast<size_t>(m.layout.S) * m.R),
      cumulative(static_cast<size_t>(m.R)),
      origin(static_cast<size_t>(m.animals.N)),
      pool_counts(static_cast<size_t>(m.R)),
      pool_totals(static_cast<size_t>(m.R)),
      assigned(static_cast<size_t>(m.layout.S) * m.R),
      shapes(static_cast<size_t>(std::max(m.R, largest_locus(m.layout)))),
      scratch(shapes.size()),
      hyper(m.R) {}

void refresh_likelihood_ratios(const GenotypeModel &m, const MixtureState &s,
                               GenotypeWork &work) {
  if (m.conditional) {
    const PredictiveLogs logs =
        predictive_logs(m.layout, m.source_counts, m.allele_prior, m.R);
    predictive_log_table(m.layout, m.animals.genotypes, logs, work.log_table);
  } else {
    frequency_log_table(m.layout, m.animals.genotypes, s.q.data(), m.R, work.log_q,
                        work.log_table.data());
  }
  animal_likelihood_ratios(m.animals, work.log_table.data(), m.R, m.threads,
                           work.ratios.data());
}

void run_genotype_sweep(const GenotypeModel &m, bool adapt, MixtureState &s,
                        GenotypeWork &work, HyperAcceptance &acceptance) {
  RngScope rng;
  begin_contribution_sweep(m, work.hyper);
  for (int j = 0; j < m.M; ++j) {
    assign_pool(m, s, j, work);
    // Must follow assign_pool for the same j, as pool_totals is overwritten for the next pool.
    draw_pool_contributions(m, j, work.pool_totals.data(), s, work.shapes.data(),
                            work.scratch.data(), work.hyper);
  }
  if (!m.conditional) {
    count_assigned_alleles(m, work);
    draw_allele_frequencies(m, s, work);
    // Without this the recorder and the next sweep would combine new frequencies' state with
    // ratios of the old ones.
    refresh_likelihood_ratios(m, s, work);
  }
  end_contribution_sweep(m, adapt, s, work.hyper, acceptance);
}

}  // namespace brelmora
