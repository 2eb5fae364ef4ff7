#include "support/coda_files.h"

#include <cstdio>
#include <string>

#include "r_boundary.h"
#include "support/coda_lines.h"

namespace brelmora {
namespace {

// A file opened for writing. It is closed on every path; close() reports
// the data lost on the way to disk.
class OutputFile {
 public:
  explicit OutputFile(const std::string &name)
      : name_(name), stream_(std::fopen(name_.c_str(), "w")) {
    if (stream_ == nullptr)
      raise_error(ErrorKind::kFile, nullptr, "Can't open output file %s", name_.c_str());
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
    if (failed)
      raise_error(ErrorKind::kFile, nullptr, "Can't write output file %s", name_.c_str());
  }

 private:
  std::string name_;
  std::FILE *stream_;
};

void check_not_negative(long long value, const char *argument) {
  if (value < 0)
    raise_error(ErrorKind::kArgument, argument,
                "H, R, niter and the matrix length must be at least 0");
}

// The number of columns, after checking that the sizes are not negative and
// that the matrix holds every value they call for. The product is never
// formed where it could overflow.
long long checked_columns(int H, int R, int niter, long long length) {
  check_not_negative(H, "H");
  check_not_negative(R, "R");
  check_not_negative(niter, "niter");
  check_not_negative(length, "mat");
  long long nvar = (static_cast<long long>(H) + 1) * R;
  if (nvar > 0 && niter > length / nvar)
    raise_error(ErrorKind::kArgument, "mat",
                "the matrix holds %lld values, fewer than (H + 1) * R * niter",
                length);
  return nvar;
}

}  // namespace

CodaFileNames write_coda_files(const double *mat, int H, int R, int niter,
                               const char *base, long long length) {
  long long nvar = checked_columns(H, R, niter, length);
  if (base == nullptr)
    raise_error(ErrorKind::kArgument, "base", "no base name for the CODA files");
  CodaFileNames names{std::string(base) + ".ind", std::string(base) + ".out"};
  OutputFile index(names.index);
  OutputFile output(names.output);
  CodaWriteFailures failed = write_coda_lines(
      index.stream(), output.stream(), mat, nvar, niter, NonFiniteSpelling::kR,
      check_user_interrupt);
  index.close(failed.index);
  output.close(failed.output);
  return names;
}

}  // namespace brelmora
