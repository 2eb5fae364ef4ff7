// Files and streams for the native tests: a temporary directory removed at
// the end of the test, whole-file reads and writes, and a capture of what
// the process writes on its standard error stream.
#ifndef BRELMORA_TEST_FILES_H
#define BRELMORA_TEST_FILES_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelmora_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brelmora-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  // The path of name inside the directory.
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

inline std::string read_file(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::string &name, const std::string &text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

inline bool file_exists(const std::string &name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Redirects file descriptor 2 into a temporary file while the object lives.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(2);
    if (file_ == nullptr || saved_ < 0 || dup2(fileno(file_), 2) < 0)
      throw std::runtime_error("cannot capture the standard error stream");
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  StderrCapture(const StderrCapture &) = delete;
  StderrCapture &operator=(const StderrCapture &) = delete;

  // Ends the capture and returns everything written meanwhile.
  std::string text() {
    restore();
    std::string captured;
    std::rewind(file_);
    char chunk[512];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0)
      captured.append(chunk, n);
    return captured;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }

  std::FILE *file_;
  int saved_ = -1;
};

// A regular expression that matches text literally.
inline std::string literal_regex(const std::string &text) {
  std::string quoted;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      quoted += '\\';
    quoted += c;
  }
  return quoted;
}

}  // namespace brelmora_test

#endif
