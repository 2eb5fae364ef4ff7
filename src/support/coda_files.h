// The CODA files written for R: the lines of BUGSout, but every failure is
// an R error (thrown as RError), and R goes on running.
#ifndef BRELMORA_SUPPORT_CODA_FILES_H
#define BRELMORA_SUPPORT_CODA_FILES_H

#include <string>
#include <vector>

#include "support/coda_lines.h"
#include "support/output_files.h"

namespace brelmora {

struct CodaFileNames {
  std::string index;   // base + ".ind"
  std::string output;  // base + ".out"
};

// How the files are written: as BUGSoutwrap writes them (in place, six
// decimals, var<v>, file errors naming no argument), or as R's writer does
// (replaced whole, the digits that read back exactly, the variables' names,
// file errors naming its base argument).
struct CodaFileSettings {
  CodaStyle style;
  Replacement replacement = Replacement::kInPlace;
  const char *file_argument = nullptr;
};

// The settings of BUGSoutwrap: values that are not finite spelled as R
// prints them, everything else as BUGSout writes it.
CodaFileSettings bugsoutwrap_settings();

// The draws of one chain, a column-major matrix, and the base name of its
// files.
struct CodaChain {
  const double *values;
  std::string base;
};

// Writes the files base.ind and base.out of every chain, all nvar
// variables of niter draws, as one set of files: replaced whole, every old
// file of every chain stays until all are written. Errors as for
// write_coda_files; the sizes are the caller's to check.
std::vector<CodaFileNames> write_coda_chains(const std::vector<CodaChain> &chains,
                                             long long nvar, long long niter,
                                             const CodaFileSettings &settings);

// Writes the column-major matrix mat of niter rows and (H + 1) * R columns
// as base.ind and base.out. The sizes are checked before anything is read
// or opened: H, R, niter and length at least 0 and (H + 1) * R * niter
// values at most length (errors of kind argument naming the size or "mat").
// A file that cannot be opened or written is an error of kind file naming
// it; every file opened is closed. A long write can be interrupted; the
// interrupted file is cut short where it was written in place.
CodaFileNames write_coda_files(const double *mat, int H, int R, int niter,
                               const char *base, long long length,
                               const CodaFileSettings &settings);

// The number of variables, (H + 1) * R, after checking that the sizes are
// not negative and that the matrix holds every value they call for (errors
// of kind argument). The product is never formed where it could overflow.
long long checked_columns(int H, int R, int niter, long long length);

// The fewest bytes the two files of nvar variables of niter values each
// can take: the index lines in full, every value at least one character.
long long coda_bytes_at_least(long long nvar, long long niter,
                              const std::vector<std::string> *names);

}  // namespace brelmora

#endif
