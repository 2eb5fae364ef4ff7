#include "sampler/trace_files.h"

#include <cstring>
#include <string>

#include <R_ext/Print.h>

namespace brelmora {
namespace {

constexpr size_t kPrefixLimit = 100;

std::string file_name(const char *prefix, const char *extension) {
  const char *text = prefix != nullptr ? prefix : "";
  return std::string(text, strnlen(text, kPrefixLimit)) + extension;
}

std::FILE *create_file(const std::string &name) {
  std::FILE *file = std::fopen(name.c_str(), "w");
  if (file == nullptr) Rprintf("cannot create trace file %s\n", name.c_str());
  return file;
}

// Closes the file; false when any write to it failed (a full disk shows
// only when the buffer is flushed).
bool finish(std::FILE *file, const std::string &name) {
  if (file == nullptr) return true;
  bool ok = !std::ferror(file);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) Rprintf("error writing trace file %s\n", name.c_str());
  return ok;
}

void write_values(std::FILE *file, const float *values, int count) {
  for (int i = 0; i < count; ++i)
    std::fprintf(file, "%1.10g ", static_cast<double>(values[i]));
}

}  // namespace

TraceFiles::~TraceFiles() { close(); }

bool TraceFiles::create(const char *prefix) {
  bot_name_ = file_name(prefix, ".bot");
  frq_name_ = file_name(prefix, ".frq");
  bot_ = create_file(bot_name_);
  if (bot_ == nullptr) return false;
  frq_ = create_file(frq_name_);
  if (frq_ == nullptr) {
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

bool TraceFiles::close() {
  bool bot_ok = finish(bot_, bot_name_);
  bool frq_ok = finish(frq_, frq_name_);
  bot_ = nullptr;
  frq_ = nullptr;
  return bot_ok && frq_ok;
}

}  // namespace brelmora
