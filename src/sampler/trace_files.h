// The two text trace files of a run: prefix.bot takes one line of
// contributions per recorded draw, prefix.frq one line of rookery
// frequencies. Both are closed when the object goes, on every path.
#ifndef BRELMORA_SAMPLER_TRACE_FILES_H
#define BRELMORA_SAMPLER_TRACE_FILES_H

#include <cstdio>
#include <string>

#include "sampler/model.h"

namespace brelmora {

class TraceFiles {
 public:
  TraceFiles() = default;
  ~TraceFiles();
  TraceFiles(const TraceFiles &) = delete;
  TraceFiles &operator=(const TraceFiles &) = delete;

  // Creates (or empties) both files, named by the first 100 characters of
  // prefix and the extensions. On failure prints a message naming the file,
  // closes what was opened and returns false.
  bool create(const char *prefix);

  bool is_open() const { return bot_ != nullptr; }

  // Writes one complete line to each file.
  void write(const ChainState &state, int H, int R);

  // Closes the .bot file, then the .frq file. Returns false, after printing
  // a message naming the file, when a write to either of them failed.
  bool close();

 private:
  std::FILE *bot_ = nullptr;
  std::FILE *frq_ = nullptr;
  std::string bot_name_;
  std::string frq_name_;
};

}  // namespace brelmora

#endif
