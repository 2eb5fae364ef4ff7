// Gamma and Dirichlet deviates on the log scale, for shapes so small that
// the gamma deviates themselves underflow to 0 in double precision.
#ifndef BRELMORA_LOG_GAMMA_H
#define BRELMORA_LOG_GAMMA_H

namespace brelmora {

// The logarithm of a Gamma(shape, 1) deviate drawn through R's generator;
// -Inf for a shape of 0. For shape < 1 it uses G(a) = G(a + 1) * U^(1/a),
// U uniform on (0, 1), so that log G = log G(a + 1) + log(U) / a stays
// finite for any positive shape above about 1e-300. The caller holds the
// generator's state open (RngScope).
double draw_log_gamma(double shape);

// The logarithms of one Dirichlet vector of ncat proportions from the
// shapes alpha, in double precision and exact for every positive shape:
// log G_i - log sum_k G_k from the log-scale gamma deviates, one per shape
// in order. Every value is <= 0 and the largest is about 0. Needs every
// shape > 0 (nothing is checked); holds the generator's state open itself.
void draw_log_dirichlet(const double *alpha, int ncat, double *log_out);

}  // namespace brelmora

#endif
