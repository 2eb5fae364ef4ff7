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

// Whether draw_multinomial(n, p, ncat, counts, 1) accepts the probabilities
// and draws proper counts from them: those before the last in [0, 1] (not
// NaN) and their sum below the limit plus the rounding margin.
bool accepted_by_rescaled_draw(const float *p, int ncat);

// The sampler's assignment draw: draw_multinomial(n, p, ncat, counts, 1)
// for float probabilities, widened into scratch (ncat doubles), the same
// numbers whenever that draw succeeds. Nothing is checked: the caller
// passes n >= 0, ncat >= 1 and probabilities in [0, 1] of which those
// before the last sum to less than the limit plus the rounding margin. A
// conditional probability that rounding takes above 1 counts as 1, where
// the checked draw would give NaN.
void draw_assignment(int n, const float *p, int ncat, int *counts,
                     double *scratch);

// A multinomial draw of n trials by one uniform per trial: each trial's
// category by inversion of the cumulative weights, which need not sum to 1
// (ncat >= 1, weights >= 0 with a positive sum). Faster than the draw by
// conditional binomials when n is small next to ncat. cumulative holds
// ncat doubles.
void draw_by_trials(int n, const double *weights, int ncat, int *counts,
                    double *cumulative);

// One trial's category by inversion: cumulative holds the running sums of
// ncat >= 1 weights >= 0 whose sum (the last) is positive. One uniform from
// R's generator, whose state the caller holds open (RngScope).
int draw_category(const double *cumulative, int ncat);

}  // namespace brelmora

#endif
