// The two text trace files of a run: prefix.bot takes one line of
// contributions per recorded draw, prefix.frq one line of rookery
// frequencies. Both are closed when the object goes, on every path.
#ifndef BRELMORA_SAMPLER_TRACE_FILES_H
#define BRELMORA_SAMPLER_TRACE_FILES_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "sampler/messages.h"
#include "sampler/model.h"

namespace brelmora {

// The bytes of a prefix that name the files; the .C path cuts a longer
// prefix there, the .Call path refuses it.
constexpr std::size_t kTracePrefixLimit = 100;

class TraceFiles {
 public:
  // Failures are reported through messages, which must outlive the object.
  explicit TraceFiles(RunMessages &messages) : messages_(messages) {}
  ~TraceFiles();
  TraceFiles(const TraceFiles &) = delete;
  TraceFiles &operator=(const TraceFiles &) = delete;

  // Creates (or empties) both files, named by the first 100 bytes of
  // prefix and the extensions. On failure reports a message naming the
  // file, closes what was opened and returns false.
  bool create(const char *prefix);

  bool is_open() const { return bot_ != nullptr; }

  // Writes one complete line to each file.
  void write(const ChainState &state, int H, int R);

  // Writes one complete line to each file: the contributions to .bot, the
  // frequencies to .frq.
  void write(const float *contributions, long long contribution_count,
             const float *frequencies, long long frequency_count);

  // Closes the .bot file, then the .frq file. Returns false, after
  // reporting a message naming the file, when a write to either failed.
  bool close();

 private:
  bool finish(std::FILE *file, const std::string &name);

  RunMessages &messages_;
  std::FILE *bot_ = nullptr;
  std::FILE *frq_ = nullptr;
  std::string bot_name_;
  std::string frq_name_;
};

}  // namespace brelmora

#endif
