#include "sampler/contribution_draw.h"

#include <cstddef>
#include <variant>

#include "sampler/prior_covariates.h"
#include "sampler/prior_hierarchical.h"
#include "sampler/prior_independent.h"

namespace brelmora {

void start_prior(const ContributionModel &m, MixtureState &s) {
  std::visit([&](const auto &prior) { start_prior_state(prior, m.R, s); }, m.prior);
}

void prior_shapes(const ContributionModel &m, const MixtureState &s, double *shapes) {
  std::visit([&](const auto &prior) {
    for (int r = 0; r < m.R; ++r) shapes[r] = start_shape(prior, s, r);
  }, m.prior);
}

void begin_contribution_sweep(const ContributionModel &m, HyperWork &work) {
  std::visit([&](const auto &prior) { begin_sweep(prior, work); }, m.prior);
}

void draw_pool_contributions(const ContributionModel &m, int j, const float *totals,
                             MixtureState &s, double *shapes, double *scratch,
                             HyperWork &work) {
  float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * m.R;
  std::visit([&](const auto &prior) {
    draw_contributions(prior, m.R, j, totals, theta, s, shapes, scratch, work);
  }, m.prior);
}

void end_contribution_sweep(const ContributionModel &m, bool adapt, MixtureState &s,
                            HyperWork &work, HyperAcceptance &acceptance) {
  std::visit([&](const auto &prior) { end_sweep(prior, m, adapt, s, work, acceptance); },
             m.prior);
}

long long prior_columns(const ContributionPrior &p, int R) {
  return std::visit([&](const auto &prior) { return recorded_columns(prior, R); }, p);
}

void record_prior(const ContributionModel &m, const MixtureState &s, double *out,
                  long long rows) {
  std::visit([&](const auto &prior) { record_draw(prior, s, m.R, out, rows); }, m.prior);
}

void write_prior_state(const ContributionPrior &p, const MixtureState &s, int R, SEXP last) {
  std::visit([&](const auto &prior) { write_prior_state(prior, s, R, last); }, p);
}

void read_prior_state(const ContributionPrior &p, const NamedList &last, int R,
                      MixtureState &s) {
  std::visit([&](const auto &prior) { read_prior_state(prior, last, R, s); }, p);
}

}  // namespace brelmora
