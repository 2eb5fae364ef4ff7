#include "support/output_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace brelmora {
namespace {

// Temporary names tried beside a file before giving up.
constexpr int kTemporaryAttempts = 1000;

bool is_regular_file(const std::string &name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A device, a pipe or a directory: never renamed over, always opened as it
// is (a directory then fails to open).
bool is_special_file(const std::string &name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// The file a name stands for: a symbolic link is followed, so that the link
// stays and the file it points to is replaced.
std::string resolved(const std::string &name) {
#ifdef _WIN32
  return name;
#else
  char *path = realpath(name.c_str(), nullptr);
  if (path == nullptr) return name;
  std::string result(path);
  std::free(path);
  return result;
#endif
}

// Opens a new file beside target, never one that is there already.
std::FILE *open_temporary(const std::string &target, std::string &temporary) {
  for (int attempt = 1; attempt <= kTemporaryAttempts; ++attempt) {
    temporary = target + ".tmp" + std::to_string(attempt);
    std::FILE *stream = std::fopen(temporary.c_str(), "wx");
    if (stream != nullptr) return stream;
    if (errno != EEXIST) break;
  }
  temporary.clear();
  return nullptr;
}

// Data written reaches the disk before the file is renamed over the old one.
bool sync(std::FILE *stream) {
#ifdef _WIN32
  return _commit(_fileno(stream)) == 0;
#else
  return fsync(fileno(stream)) == 0;
#endif
}

bool replace(const std::string &from, const std::string &to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

OutputFiles::OutputFiles(std::vector<std::string> names,
                         Replacement replacement) {
  for (std::string &name : names) {
    if (replacement == Replacement::kWhole && is_regular_file(name))
      replacing_ = true;
    File file;
    file.name = std::move(name);
    files_.push_back(std::move(file));
  }
}

OutputFiles::~OutputFiles() { abandon(); }

bool OutputFiles::open(std::size_t i) {
  File &file = files_[i];
  if (!replacing_ || is_special_file(file.name)) {
    file.stream = std::fopen(file.name.c_str(), "w");
    return file.stream != nullptr;
  }
  file.target = resolved(file.name);
  file.stream = open_temporary(file.target, file.temporary);
  int error = errno;
  if (file.stream == nullptr)
    file.why_not_opened = std::string(": no file can be made beside it to replace it (") +
                          std::strerror(error) + ")";
  return file.stream != nullptr;
}

bool OutputFiles::finish(std::size_t i, bool write_failed) {
  File &file = files_[i];
  if (file.stream == nullptr) return false;
  bool ok = !write_failed && std::fflush(file.stream) == 0 &&
            std::ferror(file.stream) == 0;
  if (ok && !file.temporary.empty()) ok = sync(file.stream);
  ok = std::fclose(file.stream) == 0 && ok;
  file.stream = nullptr;
  return ok;
}

int OutputFiles::commit() {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    File &file = files_[i];
    if (file.temporary.empty()) continue;
    if (!replace(file.temporary, file.target)) return static_cast<int>(i);
    file.temporary.clear();
  }
  return -1;
}

void OutputFiles::abandon() {
  for (File &file : files_) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    if (!file.temporary.empty()) std::remove(file.temporary.c_str());
    file.temporary.clear();
  }
}

}  // namespace brelmora
