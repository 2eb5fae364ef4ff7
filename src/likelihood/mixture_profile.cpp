#include "likelihood/mixture_profile.h"

#include <cmath>
#include <utility>

#include "likelihood/mixture_information.h"

namespace brelmora {
namespace {

// Where the end of an interval is looked for: to this width of c, or until
// the profile log-likelihood is this close to the cutoff.
const double kWidth = 1e-6;
const double kValueTolerance = 1e-6;
// Every profile fit starts this close to the nearest point fitted before,
// moved towards the inside of the parameter space, so that no component at
// 0 there is stuck there (EM keeps a component at 0).
const double kInsideShare = 1e-6;
const int kRootSteps = 100;
// The least share of the bracket by which a step of the root search moves
// away from either end.
const double kMargin = 1e-3;
// The first step from the estimate towards an edge, in standard errors
// where there is one (the quadratic approximation puts the end at about
// the cutoff's root of them), else as a share of the way to the edge.
const double kStepWithoutScale = 0.1;
// The later steps: past the predicted end by this factor, and growing by
// at least and at most these factors.
const double kOvershoot = 1.1;
const double kLeastGrowth = 1.25;
const double kMostGrowth = 4.0;
// Beyond this size of the reduced system the covariance costs more than
// the search steps it saves.
const long long kLargestScaledSystem = 3000;

// The profile log-likelihood at c, minus the level it is compared with.
// Each fit starts from the fitted point whose c is nearest, so that the
// steps of the root search start next to their solution.
class ProfileCurve {
 public:
  ProfileCurve(const MixtureLikelihood &model, const std::vector<double> &w_hat, double level,
               int j, int r, const FitSettings &settings)
      : model_(model), level_(level), j_(j), r_(r), settings_(settings),
        held_(model.held_by_model()) {
    held_[model.theta_index(j, r)] = 1;
    fitted_.push_back(Fitted{w_hat[target()], w_hat});
  }

  double operator()(double c) {
    std::vector<double> w = starting_point(model_, nullptr);
    const std::vector<double> &warm = nearest(c);
    for (std::size_t i = 0; i < w.size(); ++i)
      if (!held_[i] || i == target()) w[i] = (1.0 - kInsideShare) * warm[i] + kInsideShare * w[i];
    double rest = 1.0 - w[target()];
    for (int s = 0; s < model_.R(); ++s) {
      std::size_t i = model_.theta_index(j_, s);
      if (i == target()) continue;
      w[i] = rest > 0 ? w[i] * (1.0 - c) / rest : (1.0 - c) / (model_.R() - 1);
    }
    w[target()] = c;
    FitOutcome outcome = maximise_likelihood(model_, w, held_, settings_);
    // A likelihood of 0 at c (a pool haplotype that the sources left with
    // a share cannot explain) is a value like any other.
    if (std::isfinite(outcome.loglik)) {
      converged_ = converged_ && outcome.converged;
      fitted_.push_back(Fitted{c, std::move(w)});
    }
    return outcome.loglik - level_;
  }

  bool converged() const { return converged_; }

 private:
  struct Fitted {
    double c;
    std::vector<double> w;
  };

  std::size_t target() const { return model_.theta_index(j_, r_); }

  const std::vector<double> &nearest(double c) const {
    const Fitted *best = &fitted_.front();
    for (const Fitted &f : fitted_)
      if (std::fabs(f.c - c) < std::fabs(best->c - c)) best = &f;
    return best->w;
  }

  const MixtureLikelihood &model_;
  double level_;
  int j_;
  int r_;
  FitSettings settings_;
  std::vector<char> held_;
  std::vector<Fitted> fitted_;
  bool converged_ = true;
};

// The signed root of the likelihood ratio statistic less that of the
// cutoff: about linear in c near the estimate, where f (the profile less
// its level) is about quadratic, so that interpolating it finds the end in
// few steps. Negative inside the interval, +infinity where f is -infinity.
double signed_root(double f, double cutoff) {
  return std::sqrt(std::fmax(0.0, cutoff - 2.0 * f)) - std::sqrt(cutoff);
}

// The next step from the estimate while bracketing an end, after a step
// that stayed inside: a little past where the signed root, continued along
// the line through the last two points (last_gap apart), reaches the
// cutoff, within [kLeastGrowth, kMostGrowth] times the step; twice the
// step where the line does not rise.
double next_step(double step, double g_before, double g_now, double last_gap) {
  double rise = g_now - g_before;
  if (!(rise > 0) || !std::isfinite(rise)) return 2.0 * step;
  double predicted = step + last_gap * (-g_now) / rise;
  return std::fmin(std::fmax(kOvershoot * predicted, kLeastGrowth * step), kMostGrowth * step);
}

// The root of f between inside (f > 0) and outside (f < 0, possibly
// -infinity): regula falsi on the signed root with the Illinois rule,
// bisecting where the outside value is not finite.
double find_end(ProfileCurve &f, double cutoff, double inside, double f_inside, double outside,
                double f_outside) {
  double g_inside = signed_root(f_inside, cutoff), g_outside = signed_root(f_outside, cutoff);
  int side = 0;
  for (int step = 0; step < kRootSteps; ++step) {
    if (std::fabs(outside - inside) < kWidth) break;
    double c;
    if (std::isfinite(g_outside)) {
      // A point next to one end of the bracket is moved a little inside
      // it, so that the bracket shrinks from both sides.
      double t = g_inside / (g_inside - g_outside);
      if (!(t == t)) t = 0.5;
      c = inside + (outside - inside) * std::fmin(std::fmax(t, kMargin), 1.0 - kMargin);
    } else {
      c = 0.5 * (inside + outside);
    }
    double fc = f(c);
    if (std::fabs(fc) < kValueTolerance) return c;
    double gc = signed_root(fc, cutoff);
    if (fc > 0) {
      inside = c;
      g_inside = gc;
      if (side == 1) g_outside /= 2.0;
      side = 1;
    } else {
      outside = c;
      f_outside = fc;
      g_outside = gc;
      if (side == -1) g_inside /= 2.0;
      side = -1;
    }
  }
  if (!std::isfinite(g_outside)) return outside;
  return inside + (outside - inside) * g_inside / (g_inside - g_outside);
}

}  // namespace

ProfileInterval profile_interval(const MixtureLikelihood &model, const std::vector<double> &w_hat,
                                 double loglik_hat, int j, int r, double cutoff,
                                 const FitSettings &settings, double scale) {
  const double level = loglik_hat - cutoff / 2.0;
  const double f_hat = loglik_hat - level;
  double estimate = w_hat[model.theta_index(j, r)];
  ProfileInterval interval{estimate, estimate, true};
  // The edge (0 or 1) is fitted first, from the estimate: where the
  // profile there is still above the cutoff, the edge is the end (under
  // the full model another source may take over there what the path from
  // the estimate cannot reach). Else the end is bracketed by steps from the
  // estimate, where the curve stands at half the cutoff, towards the edge,
  // until the curve falls below the cutoff.
  auto end = [&](double edge) {
    if (estimate == edge) return edge;
    ProfileCurve curve(model, w_hat, level, j, r, settings);
    const double f_edge = curve(edge);
    double found = edge;
    if (f_edge < 0) {
      const double way = std::fabs(edge - estimate);
      double step = scale > 0 && std::isfinite(scale) ? std::sqrt(cutoff) * scale
                                                       : kStepWithoutScale * way;
      double inside = estimate, f_inside = f_hat;
      for (;;) {
        double c = step < way ? estimate + (edge > estimate ? step : -step) : edge;
        double fc = c == edge ? f_edge : curve(c);
        if (fc < 0) {
          found = find_end(curve, cutoff, inside, f_inside, c, fc);
          break;
        }
        step = next_step(step, signed_root(f_inside, cutoff), signed_root(fc, cutoff),
                         std::fabs(c - inside));
        inside = c;
        f_inside = fc;
      }
    }
    interval.converged = interval.converged && curve.converged();
    return found;
  };
  interval.lower = end(0.0);
  interval.upper = end(1.0);
  return interval;
}

std::vector<double> profile_scales(const MixtureLikelihood &model, const std::vector<double> &w) {
  const std::size_t size = static_cast<std::size_t>(model.M()) * model.R();
  std::vector<double> scales(size, 0.0);
  if (static_cast<long long>(size) + model.R() + model.M() > kLargestScaledSystem) return scales;
  MixtureInformation information(model, w, model.held_by_model());
  if (!information.ok()) return scales;
  std::vector<double> covariance;
  information.contribution_covariance(covariance);
  for (std::size_t i = 0; i < size; ++i) {
    double variance = covariance[i * size + i];
    if (variance > 0 && std::isfinite(variance)) scales[i] = std::sqrt(variance);
  }
  return scales;
}

}  // namespace brelmora
