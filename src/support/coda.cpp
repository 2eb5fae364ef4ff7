// The CODA writer: an index file (base.ind) naming each variable's range of
// lines, and an output file (base.out) of "iteration value" lines, one
// variable after another.
#include <cstdio>
#include <cstdlib>

#include "brelmora.h"
#include "support/coda_lines.h"

namespace {

// A stream that lost data on the way to disk ends the process like one that
// could not be opened, so that a failed write is never taken for a complete
// file.
void close_or_exit(FILE *stream, bool write_failed, const char *base,
                   const char *ext, int exit_status) {
  bool failed = write_failed || std::ferror(stream) != 0;
  if (std::fclose(stream) != 0) failed = true;
  if (failed) {
    std::fprintf(stderr, "Can't write output file %s%s\n\n", base, ext);
    std::exit(exit_status);
  }
}

}  // namespace

extern "C" void BUGSout(const double *mat, int H, int R, int niter,
                        const char *base) {
  // Both files are created (or emptied) before the sizes are looked at.
  FILE *index = tryfile(base, ".ind", 1, 1);
  FILE *output = tryfile(base, ".out", 1, 2);
  // In 64 bits: the variable count and the line numbers must not wrap.
  long long nvar = (static_cast<long long>(H) + 1) * R;
  brelmora::CodaWriteFailures failed = brelmora::write_coda_lines(
      index, output, mat, nvar, niter, brelmora::CodaStyle());

  close_or_exit(index, failed.index, base, ".ind", 1);
  close_or_exit(output, failed.output, base, ".out", 2);
}
