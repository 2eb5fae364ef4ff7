// The CODA files written for R: the lines of BUGSout, but every failure is
// an R error (thrown as RError), and R goes on running.
#ifndef BRELMORA_SUPPORT_CODA_FILES_H
#define BRELMORA_SUPPORT_CODA_FILES_H

#include <string>

namespace brelmora {

struct CodaFileNames {
  std::string index;   // base + ".ind"
  std::string output;  // base + ".out"
};

// Writes the column-major matrix mat of niter rows and (H + 1) * R columns
// as base.ind and base.out, non-finite values spelled as R prints them.
// The sizes are checked before anything is read or opened: H, R, niter and
// length at least 0 and (H + 1) * R * niter values at most length (errors of
// kind argument naming the size or "mat"). A file that cannot be opened or
// written is an error of kind file; every file opened is closed. A long
// write can be interrupted; the interrupted file is cut short.
CodaFileNames write_coda_files(const double *mat, int H, int R, int niter,
                               const char *base, long long length);

}  // namespace brelmora

#endif
