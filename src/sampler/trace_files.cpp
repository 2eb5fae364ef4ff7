/*
 * Writes recorded draws as text, contributions to stream 0 and frequencies to stream 1. create
 * must succeed before write, which uses the streams unchecked. close finishes both files before
 * committing them, and the destructor covers runs that end without it.
 */
#include "sampler/trace_files.h"

#include <cstring>
#include <string>

namespace brelmora {
namespace {

std::string file_name(const char *prefix, const char *extension) {
  const char *text = prefix != nullptr ? prefix : "";
  // strnlen stops at the limit, so a longer prefix is cut without reading beyond it; a null prefix
  // leaves just the extension.
  return std::string(text, strnlen(text, kTracePrefixLimit)) + extension;
}

void write_values(std::FILE *file, const float *values, long long count) {
  // Ten significant digits are enough to recover a float exactly; each value is followed by a
  // space, the last one included.
  for (long long i = 0; i < count; ++i)
    std::fprintf(file, "%1.10g ", static_cast<double>(values[i]));
}

}  // namespace

// A run cut short closes files written in place, as they are, and drops
// the temporaries of files it would have replaced.
TraceFiles::~TraceFiles() {
  if (files_ != nullptr && files_->replacing())
    files_->abandon();
  else
    close();
}

bool TraceFiles::create(const char *prefix) {
  files_.reset(new OutputFiles({file_name(prefix, ".bot"), file_name(prefix, ".frq")},
                               replacement_));
  for (std::size_t i = 0; i < files_->size(); ++i) {
    if (!files_->open(i)) {
      messages_.report("cannot create trace file %s%s\n", files_->name(i).c_str(),
                       files_->why_not_opened(i).c_str());
      // Also drops the first file when the second is the one that fails.
      files_->abandon();
      return false;
    }
  }
  return true;
}

void TraceFiles::write(const OnePoolState &state, int H, int R) {
  std::FILE *bot = files_->stream(0);
  std::FILE *frq = files_->stream(1);
  write_values(bot, state.fval, R);
  std::fputc('\n', bot);
  // Rows lie MAXHAP apart, but only the first H entries of each are in use.
  for (int r = 0; r < R; ++r) write_values(frq, state.rookfreqval + r * MAXHAP, H);
  std::fputc('\n', frq);
}

void TraceFiles::write(const float *contributions, long long contribution_count,
                       const float *frequencies, long long frequency_count) {
  std::FILE *bot = files_->stream(0);
  std::FILE *frq = files_->stream(1);
  write_values(bot, contributions, contribution_count);
  std::fputc('\n', bot);
  write_values(frq, frequencies, frequency_count);
  std::fputc('\n', frq);
}

// Closes file i; false when any write to it failed (a full disk shows
// only when the buffer is flushed).
bool TraceFiles::finish(std::size_t i) {
  // A file that is not open counts as finished, not as a failure.
  if (files_->stream(i) == nullptr) return true;
  bool ok = files_->finish(i, false);
  if (!ok) messages_.report("error writing trace file %s\n", files_->name(i).c_str());
  return ok;
}

bool TraceFiles::close() {
  if (files_ == nullptr) return true;
  // Both results are taken before either is tested, so a failure of the first file still lets the
  // second be closed and reported.
  bool bot_ok = finish(0);
  bool frq_ok = finish(1);
  if (!bot_ok || !frq_ok) {
    files_->abandon();
    return false;
  }
  // Reached only when both files closed without error, so a truncated file does not replace an
  // existing one. A negative result means success; otherwise it is the index of the file to name.
  int unplaced = files_->commit();
  if (unplaced >= 0) {
    messages_.report("cannot replace trace file %s\n",
                     files_->name(static_cast<std::size_t>(unplaced)).c_str());
    files_->abandon();
    return false;
  }
  return true;
}

}  // namespace brelmora
