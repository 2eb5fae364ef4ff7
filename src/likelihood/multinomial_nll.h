// The negative log-likelihood of one multinomial sample, the kernel of every
// likelihood the library computes.
#ifndef BRELMORA_MULTINOMIAL_NLL_H
#define BRELMORA_MULTINOMIAL_NLL_H

namespace brelmora {

// -sum count[i] * ln prob[i] over the n categories, skipping those with a
// zero probability and a zero count; with full, the multinomial coefficient
// terms are added, so that the result is the complete negative log
// probability. With debug, prints one line per category used and a closing
// line through Rprintf. Nothing is validated: impossible data give +Inf,
// negative probabilities NaN.
double multinomial_nll(const double *prob, const int *count, int n, bool full,
                       bool debug);

}  // namespace brelmora

#endif
