// The two text trace files of a run: prefix.bot takes one line of
// contributions per recorded draw, prefix.frq one line of rookery
// frequencies. Both are closed when the object goes, on every path. The C
// entries write them in place; the .Call entries replace existing files
// only with those of a run that ended (see support/output_files.h), so that
// a failed or interrupted run leaves them as they were.
#ifndef BRELMORA_SAMPLER_TRACE_FILES_H
#define BRELMORA_SAMPLER_TRACE_FILES_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "sampler/messages.h"
#include "sampler/one_pool/one_pool_model.h"
#include "support/output_files.h"

namespace brelmora {

// The bytes of a prefix that name the files; the .C path cuts a longer
// prefix there, the .Call path refuses it.
constexpr std::size_t kTracePrefixLimit = 100;

class TraceFiles {
 public:
  // Failures are reported through messages, which must outlive the object.
  TraceFiles(RunMessages &messages, Replacement replacement)
      : messages_(messages), replacement_(replacement) {}
  ~TraceFiles();
  TraceFiles(const TraceFiles &) = delete;
  TraceFiles &operator=(const TraceFiles &) = delete;

  // Creates (or empties) both files, named by the first 100 bytes of
  // prefix and the extensions. On failure reports a message naming the
  // file, closes what was opened and returns false.
  bool create(const char *prefix);

  bool is_open() const { return files_ != nullptr && files_->stream(0) != nullptr; }

  // Writes one complete line to each file.
  void write(const OnePoolState &state, int H, int R);

  // Writes one complete line to each file: the contributions to .bot, the
  // frequencies to .frq.
  void write(const float *contributions, long long contribution_count,
             const float *frequencies, long long frequency_count);

  // Closes the .bot file, then the .frq file, and puts files written under
  // temporary names in place. Returns false, after reporting a message
  // naming the file, when a write to either failed.
  bool close();

 private:
  bool finish(std::size_t i);

  RunMessages &messages_;
  Replacement replacement_;
  std::unique_ptr<OutputFiles> files_;
};

}  // namespace brelmora

#endif
