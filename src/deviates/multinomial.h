// Multinomial deviates drawn through R's generator as a sequence of
// conditional binomial draws.
#ifndef BRELMORA_MULTINOMIAL_H
#define BRELMORA_MULTINOMIAL_H

namespace brelmora {

// Spreads n trials over ncat categories with the probabilities p into
// counts. Only the first ncat - 1 probabilities are read; the last category
// takes what is left. With rescale exactly 1, a sum of those probabilities
// slightly above 0.99999999 is scaled down in place in p; otherwise it is
// refused. Throws RError on invalid arguments, naming "n" for the trials
// and "prob", before touching counts or the generator.
void draw_multinomial(int n, double *p, int ncat, int *counts, int rescale);

// The checks of the strict mode alone, in the same order and with the same
// messages; trials_argument names the number of trials in the error.
void check_strict_multinomial(int n, const double *p, int ncat,
                              const char *trials_argument);

// The strict draw for arguments that passed check_strict_multinomial.
void draw_checked_multinomial(int n, const double *p, int ncat, int *counts);

// The same draw from single-precision probabilities, which stay unchanged.
void draw_multinomial(int n, const float *p, int ncat, int *counts,
                      int rescale);

}  // namespace brelmora

#endif
