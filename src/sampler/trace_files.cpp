#include "sampler/trace_files.h"

#include <cstring>
#include <string>

namespace brelmora {
namespace {

std::string file_name(const char *prefix, const char *extension) {
  const char *text = prefix != nullptr ? prefix : "";
  return std::string(text, strnlen(text, kTracePrefixLimit)) + extension;
}

void write_values(std::FILE *file, const float *values, long long count) {
  for (long long i = 0; i < count; ++i)
    std::fprintf(file, "%1.10g ", static_cast<double>(values[i]));
}

}  // namespace

TraceFiles::~TraceFiles() { close(); }

bool TraceFiles::create(const char *prefix) {
  bot_name_ = file_name(prefix, ".bot");
  frq_name_ = file_name(prefix, ".frq");
  bot_ = std::fopen(bot_name_.c_str(), "w");
  if (bot_ == nullptr) {
    messages_.report("cannot create trace file %s\n", bot_name_.c_str());
    return false;
  }
  frq_ = std::fopen(frq_name_.c_str(), "w");
  if (frq_ == nullptr) {
    messages_.report("cannot create trace file %s\n", frq_name_.c_str());
    close();
    return false;
  }
  return true;
}

void TraceFiles::write(const ChainState &state, int H, int R) {
  write_values(bot_, state.fval, R);
  std::fputc('\n', bot_);
  for (int r = 0; r < R; ++r) write_values(frq_, state.rookfreqval + r * MAXHAP, H);
  std::fputc('\n', frq_);
}

void TraceFiles::write(const float *contributions, long long contribution_count,
                       const float *frequencies, long long frequency_count) {
  write_values(bot_, contributions, contribution_count);
  std::fputc('\n', bot_);
  write_values(frq_, frequencies, frequency_count);
  std::fputc('\n', frq_);
}

// Closes the file; false when any write to it failed (a full disk shows
// only when the buffer is flushed).
bool TraceFiles::finish(std::FILE *file, const std::string &name) {
  if (file == nullptr) return true;
  bool ok = !std::ferror(file);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) messages_.report("error writing trace file %s\n", name.c_str());
  return ok;
}

bool TraceFiles::close() {
  bool bot_ok = finish(bot_, bot_name_);
  bool frq_ok = finish(frq_, frq_name_);
  bot_ = nullptr;
  frq_ = nullptr;
  return bot_ok && frq_ok;
}

}  // namespace brelmora
