// Maximum likelihood for the mixture model: accelerated EM (SQUAREM), then
// Newton steps on the free components, with the components at 0 as an
// active set.
#ifndef BRELMORA_MIXTURE_FIT_H
#define BRELMORA_MIXTURE_FIT_H

#include <vector>

#include "likelihood/mixture_model.h"

namespace brelmora {

struct FitSettings {
  int maxit;   // SQUAREM cycles and Newton steps together
  double tol;  // the stationarity (MixtureLikelihood::stationarity) to reach
};

struct FitOutcome {
  double loglik = 0.0;
  double stationarity = 0.0;
  int iterations = 0;
  bool converged = false;
};

// Maximises the log-likelihood from w, in place, moving only the
// components that are not held. w must be a feasible point (blocks
// summing to 1, components >= 0).
FitOutcome maximise_likelihood(const MixtureLikelihood &model, std::vector<double> &w,
                               const std::vector<char> &held, const FitSettings &settings);

// The full model's likelihood can have several local maxima (a source may
// take over what another explains). This takes the start w and
// extra_starts starts with random contributions (flat Dirichlet, from a
// generator seeded from the counts) by accelerated EM near their maxima,
// fits the best two of them to the end and keeps the better. All
// iterations count against maxit. The outcome is converged only when the
// point kept meets the tolerance and maxit cut no part of that search
// short (a start left unscreened, a finalist unfitted or stopped before its
// tolerance). The conditional model, whose likelihood is concave, is
// maximised from w alone.
FitOutcome maximise_from_starts(const MixtureLikelihood &model, std::vector<double> &w,
                                const std::vector<char> &held, const FitSettings &settings,
                                int extra_starts);

// The default start: equal contributions, or those of start (R x M,
// column-major) when it is not null; the frequencies of the sources'
// samples, with half a count added to every cell under the full model, so
// that the start lies inside the parameter space.
std::vector<double> starting_point(const MixtureLikelihood &model, const double *start);

}  // namespace brelmora

#endif
