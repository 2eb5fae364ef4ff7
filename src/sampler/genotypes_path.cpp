/*
 * Carries out the genotypes path's part of a sweep around one shared table, ratios_, which holds a
 * row of R likelihood ratios per animal. prepare() fills that table first; assign_pool() then
 * weighs it by a pool's theta to draw origins into origin_, and draw_frequencies() turns those
 * origins into new frequencies and refreshes the table in the same call. add_assignment() reads
 * the table as it stands, so its sums belong to the frequencies current at that moment.
 * finish_assignment() comes last and moves the sums into the caller's matrix.
 */
#include "sampler/genotypes_path.h"

#include <algorithm>
#include <cstddef>

#include "deviates/multinomial.h"
#include "likelihood/genotype_tables.h"
#include "rng_scope.h"
#include "sampler/chain_frequencies.h"

namespace brelmora {
namespace {

// products = theta * ratio and their sum, and then sums += products / sum;
// four values at a time, so that the compiler's vectorisation of
// straight-line code takes them in vector registers.
void add_probabilities(const float *theta, const double *__restrict ratio, int R,
                       double *__restrict products, double *__restrict sums) {
  // Four separate partial sums keep the additions of one group independent of each other; a single
  // running sum would force them into sequence. With R = 6 the first loop takes r = 0 to 3, and
  // the tail adds r = 4 and 5 to partial[0].
  double partial[4] = {0.0, 0.0, 0.0, 0.0};
  int r = 0;
  for (; r + 4 <= R; r += 4)
    for (int k = 0; k < 4; ++k) {
      products[r + k] = static_cast<double>(theta[r + k]) * ratio[r + k];
      partial[k] += products[r + k];
    }
  for (; r < R; ++r) {
    products[r] = static_cast<double>(theta[r]) * ratio[r];
    partial[0] += products[r];
  }
  const double scale = 1.0 / ((partial[0] + partial[1]) + (partial[2] + partial[3]));
  for (r = 0; r + 4 <= R; r += 4)
    for (int k = 0; k < 4; ++k) sums[r + k] += products[r + k] * scale;
  for (; r < R; ++r) sums[r] += products[r] * scale;
}

}  // namespace

// The model is held by reference and the matrix by pointer, so both must outlive this object.
// step_ stays null under the conditional model, which therefore must not reach draw_frequencies().
GenotypesPath::GenotypesPath(const GenotypesModel &m, double *assignment)
    : model_(m),
      assignment_(assignment),
      ratios_(static_cast<size_t>(m.animals.N) * m.R),
      step_(m.conditional ? nullptr : new GenotypeFrequencyStep(m)),
      cumulative_(static_cast<size_t>(m.R)),
      origin_(static_cast<size_t>(m.animals.N)),
      pool_counts_(static_cast<size_t>(m.R)),
      pool_totals_(static_cast<size_t>(m.R)),
      sums_(static_cast<size_t>(m.animals.N) * m.R),
      products_(static_cast<size_t>(m.R)) {}

void GenotypesPath::set_posterior_means(ChainState &s) {
  const GenotypesModel &m = model_;
  const GenotypeLayout &layout = m.layout;
  const int S = layout.S;
  s.q.assign(static_cast<size_t>(m.R) * S, 0.0f);
  for (int r = 0; r < m.R; ++r) {
    const int *counts = m.source_counts + static_cast<std::ptrdiff_t>(r) * S;
    float *q = s.q.data() + static_cast<std::ptrdiff_t>(r) * S;
    for (int l = 0; l < layout.L; ++l) {
      const int begin = layout.offset[l], end = begin + layout.n_alleles[l];
      // The denominator is formed per locus, so each locus sums to 1 by itself: counts 3 and 1
      // with priors 0.5 and 0.5 give a total of 5 and means 0.7 and 0.3.
      double total = 0.0;
      for (int a = begin; a < end; ++a) total += counts[a] + m.allele_prior[a];
      write_posterior_means(counts + begin, m.allele_prior + begin, end - begin, total,
                            q + begin);
    }
  }
}

void GenotypesPath::refresh_likelihood_ratios(const ChainState &s) {
  const GenotypesModel &m = model_;
  if (!m.conditional) {
    step_->refresh(s.q.data(), ratios_.data());
    return;
  }
  // These tables depend on the source counts and the prior alone, not on s, which is why the
  // conditional model needs them only once.
  const PredictiveLogs logs = predictive_logs(m.layout, m.source_counts, m.allele_prior, m.R);
  predictive_log_table(m.layout, m.animals.genotypes, logs, log_table_);
  animal_likelihood_ratios(m.animals, log_table_.data(), m.R, m.threads, ratios_.data());
}

const float *GenotypesPath::assign_pool(const ChainState &s, int j) {
  RngScope rng;  // draw_category needs the generator's state held open
  const GenotypesModel &m = model_;
  const int R = m.R;
  const float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
  double *cumulative = cumulative_.data();
  std::fill(pool_counts_.begin(), pool_counts_.end(), 0);
  for (int k = m.pool_start[j]; k < m.pool_start[j + 1]; ++k) {
    const int i = m.members[k];
    const double *ratio = ratios_.data() + static_cast<std::ptrdiff_t>(i) * R;
    // The running totals stay unnormalised, with the full weight in the last entry. Theta 0.5,
    // 0.3, 0.2 with ratios 1, 0.5, 0 gives 0.5, 0.65, 0.65, so the third source adds no weight.
    double total = 0.0;
    for (int r = 0; r < R; ++r) {
      total += static_cast<double>(theta[r]) * ratio[r];
      cumulative[r] = total;
    }
    const int r = draw_category(cumulative, R);
    // Stored by the animal's row, not its place in the pool, because the frequency step reads
    // origin_ for all N animals. Every pool must be assigned before draw_frequencies() runs.
    origin_[i] = r;
    ++pool_counts_[r];
  }
  for (int r = 0; r < R; ++r) pool_totals_[r] = static_cast<float>(pool_counts_[r]);
  // Points into a member that the next call overwrites, so the counts must be used before another
  // pool is assigned.
  return pool_totals_.data();
}

void GenotypesPath::draw_frequencies(ChainState &s) {
  step_->draw(origin_.data(), s.q.data(), ratios_.data());
}

void GenotypesPath::add_assignment(const ChainState &s) {
  const GenotypesModel &m = model_;
  const int R = m.R;
  double *products = products_.data();
  for (int j = 0; j < m.M; ++j) {
    const float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
    for (int k = m.pool_start[j]; k < m.pool_start[j + 1]; ++k) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(m.members[k]) * R;
      add_probabilities(theta, ratios_.data() + at, R, products, sums_.data() + at);
    }
  }
}

void GenotypesPath::finish_assignment() {
  const int R = model_.R;
  const std::ptrdiff_t N = model_.animals.N;
  // Transposes while adding: with N = 3 and R = 2, animal 1 under source 0 goes from sums_[2] to
  // assignment_[1]. sums_ is not cleared, so a second call would add the same sweeps again.
  for (std::ptrdiff_t i = 0; i < N; ++i)
    for (int r = 0; r < R; ++r) assignment_[i + r * N] += sums_[i * R + r];
}

}  // namespace brelmora
