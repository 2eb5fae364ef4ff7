// Gamma deviates on the log scale, for shapes so small that the deviate
// itself underflows to 0 in double precision.
#ifndef BRELMORA_LOG_GAMMA_H
#define BRELMORA_LOG_GAMMA_H

namespace brelmora {

// The logarithm of a Gamma(shape, 1) deviate drawn through R's generator;
// -Inf for a shape of 0. For shape < 1 it uses G(a) = G(a + 1) * U^(1/a),
// U uniform on (0, 1), so that log G = log G(a + 1) + log(U) / a stays
// finite for any positive shape above about 1e-300. The caller holds the
// generator's state open (RngScope).
double draw_log_gamma(double shape);

}  // namespace brelmora

#endif
