#include "sampler/trace_files.h"

#include <cstring>
#include <string>

#include <R_ext/Print.h>

namespace brelmora {
namespace {

constexpr size_t kPrefixLimit = 100;

std::FILE *create_file(const char *prefix, const char *extension) {
  const char *text = prefix != nullptr ? prefix : "";
  std::string name(text, strnlen(text, kPrefixLimit));
  name += extension;
  std::FILE *file = std::fopen(name.c_str(), "w");
  if (file == nullptr) Rprintf("cannot create trace file %s\n", name.c_str());
  return file;
}

void write_values(std::FILE *file, const float *values, int count) {
  for (int i = 0; i < count; ++i)
    std::fprintf(file, "%1.10g ", static_cast<double>(values[i]));
}

}  // namespace

TraceFiles::~TraceFiles() { close(); }

bool TraceFiles::create(const char *prefix) {
  bot_ = create_file(prefix, ".bot");
  if (bot_ == nullptr) return false;
  frq_ = create_file(prefix, ".frq");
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

void TraceFiles::close() {
  if (bot_ != nullptr) std::fclose(bot_);
  if (frq_ != nullptr) std::fclose(frq_);
  bot_ = nullptr;
  frq_ = nullptr;
}

}  // namespace brelmora
