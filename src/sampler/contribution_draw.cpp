/*
 * Carries each step of the contributions' prior to the overload for the kind held in the
 * ContributionPrior variant. std::visit picks the kind from the prior alone, and state_of and
 * work_of then take the matching alternative out of the separate state and scratch variants. A
 * caller must therefore pass a state and scratch made for the same prior, as start_prior_state,
 * start_prior_work and read_prior_state make them.
 */
#include "sampler/contribution_draw.h"

#include <type_traits>
#include <variant>

namespace brelmora {
namespace {

template <class Prior>
using KindOf = std::decay_t<Prior>;

// The state and the scratch of the kind of `prior`, which the chain holds
// beside it.
template <class Prior>
auto &state_of(const Prior &, PriorState &state) {
  // std::get throws std::bad_variant_access when the state holds another kind's alternative, so a
  // mismatched pair stops here rather than being read as the wrong type.
  return std::get<typename KindOf<Prior>::State>(state);
}
template <class Prior>
const auto &state_of(const Prior &, const PriorState &state) {
  return std::get<typename KindOf<Prior>::State>(state);
}
template <class Prior>
auto &work_of(const Prior &, PriorWork &work) {
  return std::get<typename KindOf<Prior>::Work>(work);
}
template <class Prior>
const auto &work_of(const Prior &, const PriorWork &work) {
  return std::get<typename KindOf<Prior>::Work>(work);
}

}  // namespace

PriorState start_prior_state(const ContributionPrior &p, int R) {
  // The return type is spelled out because each kind's start_state returns its own type, while
  // std::visit needs one common type from all alternatives.
  return std::visit([&](const auto &prior) -> PriorState { return start_state(prior, R); },
                    p);
}

PriorWork start_prior_work(const ContributionPrior &p, int R) {
  return std::visit([&](const auto &prior) -> PriorWork { return start_work(prior, R); }, p);
}

void pool_prior_shapes(const ContributionPrior &p, const PriorState &s, int j, int R,
                       double *shapes) {
  std::visit([&](const auto &prior) { prior_shapes(prior, state_of(prior, s), j, R, shapes); },
             p);
}

void begin_contribution_sweep(const ContributionPrior &p, PriorWork &work) {
  std::visit([&](const auto &prior) { begin_sweep(prior, work_of(prior, work)); }, p);
}

void draw_pool_contributions(const ContributionPrior &p, const PriorState &s, int j, int R,
                             const float *totals, float *theta, double *shapes,
                             double *scratch, PriorWork &work) {
  std::visit([&](const auto &prior) {
    draw_contributions(prior, state_of(prior, s), j, R, totals, theta, shapes, scratch,
                       work_of(prior, work));
  }, p);
}

void end_contribution_sweep(const ContributionPrior &p, int M, int R, bool adapt,
                            PriorState &s, PriorWork &work) {
  // The state is taken mutable here, whereas the pools' draws get it const: within a sweep it
  // changes only after every pool has been drawn under the same values.
  std::visit([&](const auto &prior) {
    end_sweep(prior, M, R, adapt, state_of(prior, s), work_of(prior, work));
  }, p);
}

long long prior_columns(const ContributionPrior &p, int R) {
  return std::visit([&](const auto &prior) { return recorded_columns(prior, R); }, p);
}

void record_prior(const ContributionPrior &p, const PriorState &s, int R, double *out,
                  long long rows) {
  std::visit([&](const auto &prior) { record_draw(prior, state_of(prior, s), R, out, rows); },
             p);
}

SEXP write_prior_state(const ContributionPrior &p, const PriorState &s, int R) {
  // The list comes back unprotected, so the caller must protect it before the next R allocation.
  return std::visit([&](const auto &prior) { return write_state(prior, state_of(prior, s), R); },
                    p);
}

PriorState read_prior_state(const ContributionPrior &p, const NamedList &last, int R) {
  // The kind is taken from p and not from last, so the state returned fits the prior of the
  // current call.
  return std::visit([&](const auto &prior) -> PriorState { return read_state(prior, last, R); },
                    p);
}

SEXP prior_acceptance_rates(const ContributionPrior &p, const PriorWork &work) {
  return std::visit(
      [&](const auto &prior) { return acceptance_rates(prior, work_of(prior, work)); }, p);
}

}  // namespace brelmora
