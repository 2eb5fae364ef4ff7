#include "sampler/mixture_setup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "deviates/dirichlet.h"
#include "sampler/contribution_draw.h"
#include "sampler/source_prior.h"

namespace brelmora {
namespace {

// The floor of drawn proportions, which the fixed frequencies keep too: a
// haplotype that neither a source's sample nor its prior holds (a prior of
// 0, or one that underflows) would otherwise have frequency 0 in every
// source, and a pool individual that carries it a likelihood of 0; with the
// floor its origin follows the contributions alone.
constexpr float kFrequencyFloor = 1e-30f;

int64_t sample_size(const int *row, int H) {
  int64_t size = 0;
  for (int h = 0; h < H; ++h) size += row[h];
  return size;
}

void draw_prior_frequencies(const MixtureModel &m, MixtureState &s,
                            std::vector<double> &shapes,
                            std::vector<double> &scratch) {
  for (int h = 0; h < m.H; ++h) shapes[h] = m.source_prior[h];
  for (int r = 0; r < m.R; ++r)
    draw_dirichlet_shares(shapes.data(), m.H,
                          s.q.data() + static_cast<std::ptrdiff_t>(r) * m.H,
                          scratch.data());
}

void draw_prior_contributions(const ContributionModel &m, MixtureState &s,
                              std::vector<double> &shapes,
                              std::vector<double> &scratch) {
  prior_shapes(m, s, shapes.data());
  for (int j = 0; j < m.M; ++j)
    draw_dirichlet_shares(shapes.data(), m.R,
                          s.theta.data() + static_cast<std::ptrdiff_t>(j) * m.R,
                          scratch.data());
}

// The fixed starts; with one source it has everything.
void set_contributions(const ContributionModel &m, int start, MixtureState &s) {
  const int R = m.R;
  for (int j = 0; j < m.M; ++j) {
    float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
    if (R == 1) {
      theta[0] = 1.0f;
    } else if (start == 0) {
      std::fill(theta, theta + R, static_cast<float>(1.0 / R));
    } else {
      const float others = static_cast<float>(0.05 / (R - 1));
      for (int r = 0; r < R; ++r) theta[r] = r == start - 1 ? 0.95f : others;
    }
  }
}

bool in_some_source_sample(const MixtureModel &m, int h) {
  for (int r = 0; r < m.R; ++r)
    if (m.sources[static_cast<std::ptrdiff_t>(r) * m.H + h] > 0) return true;
  return false;
}

// The default prior gives a haplotype that no source sample holds (one seen
// only in the pools) a weight of 0 in every source. Under the full model
// its frequency then stays at the floor in every source but the one whose
// assigned pool individuals raised it, and their carriers can never move
// to another source. Such a haplotype gets instead, in every source, the
// smallest weight the default prior gives a haplotype that a source sample
// holds, so that every source may explain it a little.
void weigh_unsampled_haplotypes(MixtureModel &m) {
  float smallest = 0.0f;
  std::vector<bool> unsampled(static_cast<size_t>(m.H));
  for (int h = 0; h < m.H; ++h) {
    unsampled[h] = !in_some_source_sample(m, h);
    const float weight = m.source_prior[h];
    if (!unsampled[h] && weight > 0.0f && (smallest == 0.0f || weight < smallest))
      smallest = weight;
  }
  for (int h = 0; h < m.H; ++h)
    if (unsampled[h]) m.source_prior[h] = smallest;
}

}  // namespace

bool check_source_samples(const MixtureModel &m, RunMessages &messages) {
  bool complete = m.H >= 1;
  for (int r = 0; complete && r < m.R; ++r)
    complete = sample_size(m.sources + static_cast<std::ptrdiff_t>(r) * m.H, m.H) > 0;
  if (!complete) messages.report("Can't do Gibbs with all-missing loci ...\n");
  return complete;
}

void build_source_prior(MixtureModel &m, double prior_scale) {
  m.source_prior.assign(static_cast<size_t>(m.H), 0.0f);
  default_source_prior(m.sources, m.H, m.H, m.R, static_cast<float>(prior_scale),
                       m.source_prior.data());
  weigh_unsampled_haplotypes(m);
}

void fix_conditional_frequencies(const MixtureModel &m, MixtureState &s) {
  double prior_total = 0.0;
  for (int h = 0; h < m.H; ++h) prior_total += m.source_prior[h];
  for (int r = 0; r < m.R; ++r) {
    const int *counts = m.sources + static_cast<std::ptrdiff_t>(r) * m.H;
    const double total = static_cast<double>(sample_size(counts, m.H)) + prior_total;
    float *q = s.q.data() + static_cast<std::ptrdiff_t>(r) * m.H;
    for (int h = 0; h < m.H; ++h) {
      q[h] = static_cast<float>((counts[h] + static_cast<double>(m.source_prior[h])) / total);
      if (q[h] < kFrequencyFloor) q[h] = kFrequencyFloor;
    }
  }
}

void start_contributions(const ContributionModel &m, int start, MixtureState &s) {
  s.theta.assign(static_cast<size_t>(m.M) * m.R, 0.0f);
  start_prior(m, s);
  if (start >= 0) {
    set_contributions(m, start, s);
    return;
  }
  std::vector<double> shapes(static_cast<size_t>(m.R)), scratch(shapes.size());
  draw_prior_contributions(m, s, shapes, scratch);
}

void start_fresh(const MixtureModel &m, int start, MixtureState &s) {
  s.q.assign(static_cast<size_t>(m.R) * m.H, 0.0f);
  if (m.conditional) {
    fix_conditional_frequencies(m, s);
  } else {
    std::vector<double> shapes(static_cast<size_t>(m.H)), scratch(shapes.size());
    draw_prior_frequencies(m, s, shapes, scratch);
  }
  start_contributions(m, start, s);
}

}  // namespace brelmora
