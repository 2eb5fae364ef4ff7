// The CODA writer's entry for R's .C: the files of BUGSout, but every
// failure is an R error, and R goes on running.
#include "brelmora.h"
#include "r_boundary.h"
#include "support/coda_files.h"

extern "C" void BUGSoutwrap(const double *mat, const int *H, const int *R,
                            const int *niter, char **base, const int *length) {
  brelmora::run_entry([&] {
    brelmora::write_coda_files(mat, *H, *R, *niter, base[0], *length,
                               brelmora::bugsoutwrap_settings());
  });
}
