// The CODA writer's entry for R's .C: the same files as BUGSout, but every
// failure is an R error, and R goes on running. A long write can be
// interrupted; the files are closed, the interrupted one cut short.
#include <cstdio>
#include <string>

#include "brelmora.h"
#include "r_boundary.h"
#include "support/coda_lines.h"

namespace brelmora {
namespace {

// A file opened for writing, named base + ext. It is closed on every path;
// close() reports the data lost on the way to disk.
class OutputFile {
 public:
  OutputFile(const char *base, const char *ext)
      : name_(std::string(base) + ext), stream_(std::fopen(name_.c_str(), "w")) {
    if (stream_ == nullptr) raise_error("Can't open output file %s", name_.c_str());
  }
  ~OutputFile() {
    if (stream_ != nullptr) std::fclose(stream_);
  }
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  std::FILE *stream() const { return stream_; }

  void close(bool write_failed) {
    bool failed = write_failed || std::ferror(stream_) != 0;
    if (std::fclose(stream_) != 0) failed = true;
    stream_ = nullptr;
    if (failed) raise_error("Can't write output file %s", name_.c_str());
  }

 private:
  std::string name_;
  std::FILE *stream_;
};

// The number of columns, after checking that the sizes are not negative and
// that the matrix holds every value they call for. The product is never
// formed where it could overflow.
long long checked_columns(int H, int R, int niter, int length) {
  if (H < 0 || R < 0 || niter < 0 || length < 0)
    raise_error("H, R, niter and the matrix length must be at least 0");
  long long nvar = (static_cast<long long>(H) + 1) * R;
  if (nvar > 0 && niter > length / nvar)
    raise_error("the matrix holds %d values, fewer than (H + 1) * R * niter",
                length);
  return nvar;
}

void write_coda_files(const double *mat, int H, int R, int niter,
                      const char *base, int length) {
  long long nvar = checked_columns(H, R, niter, length);
  if (base == nullptr) raise_error("no base name for the CODA files");
  OutputFile index(base, ".ind");
  OutputFile output(base, ".out");
  CodaWriteFailures failed = write_coda_lines(
      index.stream(), output.stream(), mat, nvar, niter, NonFiniteSpelling::kR,
      check_user_interrupt);
  index.close(failed.index);
  output.close(failed.output);
}

}  // namespace
}  // namespace brelmora

extern "C" void BUGSoutwrap(const double *mat, const int *H, const int *R,
                            const int *niter, char **base, const int *length) {
  brelmora::run_entry([&] {
    brelmora::write_coda_files(mat, *H, *R, *niter, base[0], *length);
  });
}
