#include "likelihood/mixture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "likelihood/mixture_information.h"
#include "r_boundary.h"

namespace brelmora {
namespace {

// Where the fit moves from accelerated EM to Newton steps, at first; each
// round that does not converge tightens it.
const double kFirstSwitch = 1e-4;
// The share of its block that a component at 0 gets back when its
// derivative says it should grow.
const double kReleasedShare = 1e-3;
// What an extrapolation past 0 leaves of a component, as a share of its
// value.
const double kShrink = 1e-3;
// Newton steps in one polish, and rounds of polish and release.
const int kNewtonSteps = 40;
const int kReleaseRounds = 5;
// Beyond this size of the reduced system (many pools of many sources) a
// Newton step costs more than the EM steps it saves; the fit is then
// accelerated EM alone.
const long long kLargestNewtonSystem = 3000;
// Halvings of a step in the line search.
const int kHalvings = 40;
// The Levenberg-Marquardt damping tried after the undamped step, from the
// smallest, by factors of 10.
const double kMinDamping = 1e-4;
const double kMaxDamping = 1e3;
// Of the screened starts, how many are fitted to the end.
const std::size_t kFinalists = 2;


struct Search {
  const MixtureLikelihood &model;
  const std::vector<char> &held;
  std::vector<double> &w;
  double loglik;
  int iterations;
  int maxit;
  // Components let go from 0 once; the Newton steps may still put them
  // back there, but not the rule for small components, which would undo
  // every release of a component whose optimum is small but positive.
  std::vector<char> released;
};

// SQUAREM (Varadhan and Roland's third scheme): two EM steps give the
// extrapolation; a point that is not feasible or that does worse than the
// two EM steps is drawn back towards them, and one more EM step settles it.
void accelerated_em(Search &s, double target) {
  const MixtureLikelihood &model = s.model;
  std::vector<double> w1, w2, w3, r(model.size()), v(model.size()), trial;
  double step_max = 4.0;
  int stalled = 0;
  while (s.iterations < s.maxit) {
    check_user_interrupt();
    ++s.iterations;
    model.em_step(s.w, s.held, w1);
    model.em_step(w1, s.held, w2);
    double l2 = model.loglik(w2);
    double r2 = 0.0, v2 = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) {
      r[i] = w1[i] - s.w[i];
      v[i] = w2[i] - 2.0 * w1[i] + s.w[i];
      r2 += r[i] * r[i];
      v2 += v[i] * v[i];
    }
    double before = s.loglik;
    bool accepted = false;
    double alpha = v2 > 0 ? -std::sqrt(r2 / v2) : -1.0;
    alpha = std::max(alpha, -step_max);
    while (alpha < -1.01) {
      trial.resize(r.size());
      for (std::size_t i = 0; i < r.size(); ++i) {
        trial[i] = s.w[i] - 2.0 * alpha * r[i] + alpha * alpha * v[i];
        // An extrapolation past 0 shrinks the component instead: at 0 no
        // EM step could bring it back.
        if (!s.held[i]) trial[i] = std::fmax(trial[i], kShrink * s.w[i]);
      }
      if (model.project(trial, s.held)) {
        model.em_step(trial, s.held, w3);
        double l3 = model.loglik(w3);
        if (std::isfinite(l3) && l3 >= l2) {
          if (alpha <= -step_max) step_max *= 4.0;
          s.w.swap(w3);
          s.loglik = l3;
          accepted = true;
          break;
        }
      }
      alpha = (alpha - 1.0) / 2.0;
    }
    if (!accepted) {
      s.w.swap(w2);
      s.loglik = l2;
    }
    if (model.stationarity(s.w, s.held) < target) return;
    bool progress = s.loglik - before > 1e-14 * std::fmax(1.0, std::fabs(s.loglik));
    stalled = progress ? 0 : stalled + 1;
    if (stalled >= 3) return;
  }
}

// Components at most eps whose derivative points out of the parameter
// space go to 0, for the Newton steps to leave alone.
void settle_small_components(Search &s, double eps) {
  std::vector<double> g;
  s.model.gradient(s.w, g);
  s.model.for_each_block([&](std::size_t first, std::size_t stride, int count) {
    double mass = 0.0, lambda = 0.0;
    if (!block_multiplier(s.w, s.held, g, first, stride, count, mass, lambda)) return;
    for (int k = 0; k < count; ++k) {
      std::size_t i = first + k * stride;
      if (!s.held[i] && !s.released[i] && s.w[i] > 0 && s.w[i] < eps && g[i] < lambda)
        s.w[i] = 0.0;
    }
  });
  std::vector<double> before = s.w;
  if (!s.model.project(s.w, s.held)) s.w.swap(before);
  s.loglik = s.model.loglik(s.w);
}

// A step along d from the longest one that keeps every component >= 0
// (the components that block it go to 0), halved until the log-likelihood
// grows; false when it does not.
bool line_search(Search &s, const std::vector<double> &d) {
  double alpha = 1.0;
  for (std::size_t i = 0; i < d.size(); ++i)
    if (d[i] < 0 && s.w[i] > 0 && !s.held[i]) alpha = std::fmin(alpha, -s.w[i] / d[i]);
  std::vector<double> trial;
  for (int k = 0; k < kHalvings; ++k, alpha /= 2.0) {
    trial = s.w;
    for (std::size_t i = 0; i < trial.size(); ++i) {
      if (d[i] == 0) continue;
      trial[i] += alpha * d[i];
      if (trial[i] <= 1e-15 * std::fabs(alpha * d[i])) trial[i] = 0.0;
    }
    if (!s.model.project(trial, s.held)) continue;
    double l = s.model.loglik(trial);
    if (std::isfinite(l) && l > s.loglik) {
      s.w.swap(trial);
      s.loglik = l;
      return true;
    }
  }
  return false;
}

// One Levenberg-Marquardt step: the Newton step, or, where the information
// is not positive definite along it, the step with more and more of the
// complete-data information added; damping carries over to the next step.
bool damped_newton_step(Search &s, double &damping) {
  std::vector<double> g, d;
  s.model.gradient(s.w, g);
  for (double mu = damping; mu <= kMaxDamping; mu = mu > 0 ? mu * 10.0 : kMinDamping) {
    MixtureInformation information(s.model, s.w, s.held, mu);
    if (!information.ok()) continue;
    information.newton_direction(g, d);
    double slope = 0.0;
    for (std::size_t i = 0; i < d.size(); ++i)
      if (d[i] != 0) slope += g[i] * d[i];
    if (!(slope > 0)) continue;
    if (line_search(s, d)) {
      damping = mu > kMinDamping ? mu / 10.0 : 0.0;
      return true;
    }
  }
  return false;
}

// The size of the dense system a Newton step solves, at most: every
// contribution and one multiplier per source and per pool.
long long reduced_size(const MixtureLikelihood &model) {
  return static_cast<long long>(model.M()) * model.R() + model.R() + model.M();
}

// Newton steps until the tolerance is reached (true) or they stop helping.
bool newton_polish(Search &s, double tol) {
  if (reduced_size(s.model) > kLargestNewtonSystem) return false;
  double damping = 0.0;
  for (int step = 0; step < kNewtonSteps && s.iterations < s.maxit; ++step) {
    check_user_interrupt();
    double measure = s.model.stationarity(s.w, s.held);
    if (measure < tol) return true;
    std::vector<double> saved = s.w;
    double saved_loglik = s.loglik;
    settle_small_components(s, std::fmin(1e-3, 10.0 * measure));
    if (!std::isfinite(s.loglik)) {
      s.w.swap(saved);
      s.loglik = saved_loglik;
      return false;
    }
    ++s.iterations;
    if (!damped_newton_step(s, damping)) break;
  }
  return s.model.stationarity(s.w, s.held) < tol;
}

// Components at 0 whose derivative says that they should grow get a small
// share of their block back; true when there were any.
bool release_components(Search &s, double tol) {
  std::vector<double> g;
  s.model.gradient(s.w, g);
  bool released = false;
  s.model.for_each_block([&](std::size_t first, std::size_t stride, int count) {
    double mass = 0.0, lambda = 0.0;
    if (!block_multiplier(s.w, s.held, g, first, stride, count, mass, lambda)) return;
    for (int k = 0; k < count; ++k) {
      std::size_t i = first + k * stride;
      if (s.held[i] || s.w[i] > 0 || !(g[i] / lambda - 1.0 > tol)) continue;
      s.w[i] = kReleasedShare * mass;
      s.released[i] = 1;
      released = true;
    }
  });
  if (released) {
    s.model.project(s.w, s.held);
    s.loglik = s.model.loglik(s.w);
  }
  return released;
}

}  // namespace

FitOutcome maximise_likelihood(const MixtureLikelihood &model, std::vector<double> &w,
                               const std::vector<char> &held, const FitSettings &settings) {
  Search s{model, held, w, model.loglik(w), 0, settings.maxit,
           std::vector<char>(w.size(), 0)};
  FitOutcome outcome;
  double switch_level = kFirstSwitch;
  bool done = false;
  while (!done && std::isfinite(s.loglik) && s.iterations < s.maxit) {
    accelerated_em(s, std::fmax(switch_level, settings.tol));
    done = model.stationarity(s.w, held) < settings.tol;
    // Newton steps, and again after letting go the components at 0 that
    // should grow, while that helps.
    for (int round = 0; !done && round < kReleaseRounds && s.iterations < s.maxit; ++round) {
      done = newton_polish(s, settings.tol);
      if (!done && !release_components(s, settings.tol)) break;
    }
    switch_level /= 100.0;
  }
  outcome.loglik = s.loglik;
  outcome.stationarity = model.stationarity(s.w, held);
  outcome.iterations = s.iterations;
  outcome.converged = std::isfinite(s.loglik) && outcome.stationarity < settings.tol;
  return outcome;
}

// A seed from every count (FNV-1a over their values).
unsigned counts_seed(const MixtureLikelihood &model) {
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](double value) {
    hash ^= static_cast<std::uint64_t>(value);
    hash *= 1099511628211ull;
  };
  for (int h = 0; h < model.H(); ++h) {
    for (int j = 0; j < model.M(); ++j) mix(model.pool(h, j));
    for (int r = 0; r < model.R(); ++r) mix(model.source(h, r));
  }
  return static_cast<unsigned>(hash ^ (hash >> 32));
}

// Flat Dirichlet contributions for every pool of w.
void random_contributions(const MixtureLikelihood &model, std::mt19937 &generator,
                          std::vector<double> &w) {
  std::exponential_distribution<double> exponential(1.0);
  for (int j = 0; j < model.M(); ++j) {
    double sum = 0.0;
    for (int r = 0; r < model.R(); ++r) sum += w[model.theta_index(j, r)] = exponential(generator);
    for (int r = 0; r < model.R(); ++r) w[model.theta_index(j, r)] /= sum;
  }
}

FitOutcome maximise_from_starts(const MixtureLikelihood &model, std::vector<double> &w,
                                const std::vector<char> &held, const FitSettings &settings,
                                int extra_starts) {
  if (!model.full() || extra_starts < 1) return maximise_likelihood(model, w, held, settings);
  // A generator of its own, seeded from the counts: the same data give the
  // same fit, different data sets (bootstrap replicates) different starts,
  // and R's random numbers are left alone.
  std::mt19937 generator(counts_seed(model));
  // Every start taken by accelerated EM into the neighbourhood of its
  // maximum; the best few are then fitted to the end.
  struct Screened {
    std::vector<double> w;
    double loglik;
  };
  std::vector<Screened> screened;
  int iterations = 0;
  for (int start = 0; start <= extra_starts && iterations < settings.maxit; ++start) {
    std::vector<double> trial = w;
    if (start > 0) random_contributions(model, generator, trial);
    Search s{model, held, trial, model.loglik(trial), iterations, settings.maxit,
             std::vector<char>(trial.size(), 0)};
    accelerated_em(s, kFirstSwitch);
    iterations = s.iterations;
    screened.push_back(Screened{trial, s.loglik});
  }
  std::sort(screened.begin(), screened.end(),
            [](const Screened &a, const Screened &b) { return a.loglik > b.loglik; });
  // Where the screening used every iteration allowed, its best point is
  // the fit.
  w = screened.front().w;
  FitOutcome best;
  best.loglik = screened.front().loglik;
  best.stationarity = model.stationarity(w, held);
  best.converged = std::isfinite(best.loglik) && best.stationarity < settings.tol;
  // The search is complete when every start was screened and every
  // finalist fitted until it met the tolerance or failed on its own; a
  // finalist cut short by maxit might have ended above the one kept.
  bool complete = screened.size() == static_cast<std::size_t>(extra_starts) + 1;
  const std::size_t finalists = std::min(screened.size(), kFinalists);
  std::size_t fitted = 0;
  for (std::size_t k = 0; k < finalists && iterations < settings.maxit; ++k, ++fitted) {
    std::vector<double> trial = screened[k].w;
    const int budget = settings.maxit - iterations;
    FitOutcome outcome =
        maximise_likelihood(model, trial, held, FitSettings{budget, settings.tol});
    iterations += outcome.iterations;
    if (!outcome.converged && outcome.iterations >= budget) complete = false;
    bool better = outcome.converged != best.converged ? outcome.converged
                                                       : outcome.loglik > best.loglik;
    if (k == 0 || better) {
      best = outcome;
      w.swap(trial);
    }
  }
  if (fitted < finalists) complete = false;
  best.converged = best.converged && complete;
  best.iterations = iterations;
  return best;
}

std::vector<double> starting_point(const MixtureLikelihood &model, const double *start) {
  const int H = model.H(), R = model.R(), M = model.M();
  std::vector<double> w(model.size(), 0.0);
  for (int j = 0; j < M; ++j)
    for (int r = 0; r < R; ++r)
      w[model.theta_index(j, r)] =
          start ? start[r + static_cast<std::size_t>(j) * R] : 1.0 / R;
  if (!model.full()) {
    model.sample_frequencies(w);
    return w;
  }
  for (int r = 0; r < R; ++r)
    for (int h = 0; h < H; ++h)
      w[model.freq_index(h, r)] =
          (model.source(h, r) + 0.5) / (model.source_total(r) + 0.5 * H);
  return w;
}

}  // namespace brelmora
