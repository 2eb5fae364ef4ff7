#include "sampler/counts_setup.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "deviates/dirichlet.h"
#include "r_boundary.h"
#include "sampler/chain_frequencies.h"
#include "sampler/source_prior.h"

namespace brelmora {
namespace {

int64_t sample_size(const int *row, int H) {
  int64_t size = 0;
  for (int h = 0; h < H; ++h) size += row[h];
  return size;
}

bool in_some_source_sample(const CountsModel &m, int h) {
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
void weigh_unsampled_haplotypes(CountsModel &m) {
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

void check_source_samples(const CountsModel &m) {
  const char *argument = m.H < 1 ? "pools" : nullptr;
  for (int r = 0; argument == nullptr && r < m.R; ++r)
    if (sample_size(m.sources + static_cast<std::ptrdiff_t>(r) * m.H, m.H) == 0)
      argument = "sources";
  if (argument != nullptr)
    raise_error(ErrorKind::kData, argument, "Can't do Gibbs with all-missing loci ...");
}

void build_source_prior(CountsModel &m, double prior_scale) {
  m.source_prior.assign(static_cast<size_t>(m.H), 0.0f);
  default_source_prior(m.sources, m.H, m.H, m.R, static_cast<float>(prior_scale),
                       m.source_prior.data());
  weigh_unsampled_haplotypes(m);
}

void set_source_posterior_means(const CountsModel &m, ChainState &s) {
  s.q.assign(static_cast<size_t>(m.R) * m.H, 0.0f);
  double prior_total = 0.0;
  for (int h = 0; h < m.H; ++h) prior_total += m.source_prior[h];
  for (int r = 0; r < m.R; ++r) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r) * m.H;
    const double total = static_cast<double>(sample_size(m.sources + row, m.H)) + prior_total;
    write_posterior_means(m.sources + row, m.source_prior.data(), m.H, total, s.q.data() + row);
  }
}

void draw_prior_frequencies(const CountsModel &m, ChainState &s, std::vector<double> &shapes,
                            std::vector<double> &scratch) {
  s.q.assign(static_cast<size_t>(m.R) * m.H, 0.0f);
  for (int h = 0; h < m.H; ++h) shapes[h] = m.source_prior[h];
  for (int r = 0; r < m.R; ++r)
    draw_dirichlet_shares(shapes.data(), m.H,
                          s.q.data() + static_cast<std::ptrdiff_t>(r) * m.H, scratch.data());
}

}  // namespace brelmora
