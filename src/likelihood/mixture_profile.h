// Profile-likelihood intervals of the contributions: contribution r of
// pool j held at c, the likelihood maximised over everything else (the
// pool's other contributions share 1 - c), and the interval the values of
// c whose profile log-likelihood lies within half the chi-square cutoff of
// the maximum.
#ifndef BRELMORA_MIXTURE_PROFILE_H
#define BRELMORA_MIXTURE_PROFILE_H

#include <vector>

#include "likelihood/mixture_fit.h"
#include "likelihood/mixture_model.h"

namespace brelmora {

struct ProfileInterval {
  double lower;
  double upper;
  bool converged;  // every profile fit behind it reached its tolerance
};

// The interval of contribution r of pool j around the fit w_hat with
// log-likelihood loglik_hat. scale, the contribution's standard error (0
// where there is none), sizes the first step of the search for each end.
ProfileInterval profile_interval(const MixtureLikelihood &model, const std::vector<double> &w_hat,
                                 double loglik_hat, int j, int r, double cutoff,
                                 const FitSettings &settings, double scale = 0.0);

// The standard errors of the contributions at w (M R, in the order of the
// parameter vector): 0 for those on the boundary, and all 0 where the
// information is singular or too large to be worth forming.
std::vector<double> profile_scales(const MixtureLikelihood &model, const std::vector<double> &w);

}  // namespace brelmora

#endif
