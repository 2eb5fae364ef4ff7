#include "likelihood/mixture_profile.h"

#include <cmath>

namespace brelmora {
namespace {

// Where the end of an interval is looked for: to this width of c, or until
// the profile log-likelihood is this close to the cutoff.
const double kWidth = 1e-6;
const double kValueTolerance = 1e-6;
// Every profile fit starts this close to the last one, moved towards the
// inside of the parameter space, so that no component at 0 in the last fit
// is stuck there (EM keeps a component at 0).
const double kInsideShare = 1e-3;
const int kRootSteps = 100;

// The profile log-likelihood at c, minus the level it is compared with,
// warm-started from the last point that gave a finite value.
class ProfileCurve {
 public:
  ProfileCurve(const MixtureLikelihood &model, const std::vector<double> &w_hat, double level,
               int j, int r, const FitSettings &settings)
      : model_(model), warm_(w_hat), level_(level), j_(j), r_(r),
        settings_(settings), held_(model.held_by_model()) {
    held_[model.theta_index(j, r)] = 1;
  }

  double operator()(double c) {
    std::vector<double> w = starting_point(model_, nullptr);
    for (std::size_t i = 0; i < w.size(); ++i)
      if (!held_[i] || i == target()) w[i] = (1.0 - kInsideShare) * warm_[i] + kInsideShare * w[i];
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
      warm_.swap(w);
    }
    return outcome.loglik - level_;
  }

  bool converged() const { return converged_; }

 private:
  std::size_t target() const { return model_.theta_index(j_, r_); }

  const MixtureLikelihood &model_;
  std::vector<double> warm_;
  double level_;
  int j_;
  int r_;
  FitSettings settings_;
  std::vector<char> held_;
  bool converged_ = true;
};

// The root of f between inside (f > 0) and outside (f < 0, possibly
// -infinity): regula falsi with the Illinois rule, bisecting where the
// outside value is not finite.
double find_end(ProfileCurve &f, double inside, double f_inside, double outside,
                double f_outside) {
  int side = 0;
  for (int step = 0; step < kRootSteps; ++step) {
    if (std::fabs(outside - inside) < kWidth) break;
    double c;
    if (std::isfinite(f_outside)) {
      c = inside + (outside - inside) * f_inside / (f_inside - f_outside);
      double margin = 1e-3 * std::fabs(outside - inside);
      if (!(std::fabs(c - inside) > margin && std::fabs(outside - c) > margin))
        c = 0.5 * (inside + outside);
    } else {
      c = 0.5 * (inside + outside);
    }
    double fc = f(c);
    if (std::fabs(fc) < kValueTolerance) return c;
    if (fc > 0) {
      inside = c;
      f_inside = fc;
      if (side == 1) f_outside /= 2.0;
      side = 1;
    } else {
      outside = c;
      f_outside = fc;
      if (side == -1) f_inside /= 2.0;
      side = -1;
    }
  }
  if (!std::isfinite(f_outside)) return outside;
  return inside + (outside - inside) * f_inside / (f_inside - f_outside);
}

}  // namespace

ProfileInterval profile_interval(const MixtureLikelihood &model, const std::vector<double> &w_hat,
                                 double loglik_hat, int j, int r, double cutoff,
                                 const FitSettings &settings) {
  const double level = loglik_hat - cutoff / 2.0;
  const double f_hat = loglik_hat - level;
  double estimate = w_hat[model.theta_index(j, r)];
  ProfileInterval interval{estimate, estimate, true};
  // Each end is looked for from the estimate, where the curve stands at
  // half the cutoff, towards 0 and towards 1.
  auto end = [&](double edge) {
    if (estimate == edge) return edge;
    ProfileCurve curve(model, w_hat, level, j, r, settings);
    double f_edge = curve(edge);
    double found = f_edge >= 0 ? edge : find_end(curve, estimate, f_hat, edge, f_edge);
    interval.converged = interval.converged && curve.converged();
    return found;
  };
  interval.lower = end(0.0);
  interval.upper = end(1.0);
  return interval;
}

}  // namespace brelmora
