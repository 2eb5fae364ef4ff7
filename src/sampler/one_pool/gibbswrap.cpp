// The sampler's entry for R's .C: R's column-major H x R matrices become
// rookery rows of stride 100 and R's doubles become floats.
#include "brelmora.h"
#include "r_boundary.h"
#include "sampler/one_pool/r_copies.h"
#include "sampler/one_pool/gibbs.h"

// R's .C passes every argument as a pointer, so scalars are read through one. outprefix[0] is read
// even when to_files is 0, so the vector needs at least one element.
extern "C" int gibbswrap(const int *H, const int *R, const double *priorscale,
                         const int *burnin, const int *total,
                         const int *poolsamp, const int *rooksamp,
                         const int *startfval, const int *thin,
                         const double *dprior, double *outmat,
                         const int *to_files, char **outprefix,
                         const void * /* unused */, const int *print_every,
                         const int *contrun, const double *fval0,
                         const double *rookfreqval0) {
  return brelmora::run_entry([&] {
    brelmora::RCopies copies;
    // The sampler gets the copy of dprior because it overwrites a prior whose first value is
    // negative; the draws, in contrast, go straight into R's outmat. The fixed 1 below is from_R,
    // which makes settle_matrix take outmat instead of allocating a block.
    brelmora::copy_from_r(*H, *R, rooksamp, dprior, fval0, rookfreqval0, copies);
    brelmora::GibbsSettings settings{
        *H,          *R,          static_cast<float>(*priorscale),
        *burnin,     *total,      poolsamp,
        copies.rooksamp, *startfval, *thin,
        copies.dprior, outmat,    *to_files,
        outprefix[0], 1,          *print_every,
        *contrun,    copies.fval0, copies.rookfreqval0};
    return brelmora::run_gibbs_printing(settings);
  });
}
