// A set of output files (the two CODA files, the two trace files). Written
// in place, they are created or emptied when opened, as the C entries have
// always done. Replaced whole, they are written in place when they are new,
// and under temporary names beside them when any of them would replace a
// regular file already there: the temporaries are renamed over the old files
// only once every file of the set is written, flushed and synced, so that a
// write that fails or is cut short leaves the old files as they were, and no
// temporary behind. A device, a pipe or a directory is never replaced: it is
// always opened as it is.
#ifndef BRELMORA_SUPPORT_OUTPUT_FILES_H
#define BRELMORA_SUPPORT_OUTPUT_FILES_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace brelmora {

enum class Replacement { kInPlace, kWhole };

class OutputFiles {
 public:
  OutputFiles(std::vector<std::string> names, Replacement replacement);
  // Closes what is still open and removes the temporaries not renamed.
  ~OutputFiles();
  OutputFiles(const OutputFiles &) = delete;
  OutputFiles &operator=(const OutputFiles &) = delete;

  // Opens file i for writing; false when it cannot be opened.
  bool open(std::size_t i);
  // After open(i) failed: why, when it is not plain from the name (the
  // temporary file beside a file to be replaced could not be made), as
  // ": <reason>"; otherwise empty.
  const std::string &why_not_opened(std::size_t i) const { return files_[i].why_not_opened; }
  std::FILE *stream(std::size_t i) const { return files_[i].stream; }
  const std::string &name(std::size_t i) const { return files_[i].name; }
  std::size_t size() const { return files_.size(); }
  bool replacing() const { return replacing_; }

  // Flushes, syncs and closes file i; false when that or any earlier write
  // to it (write_failed) failed.
  bool finish(std::size_t i, bool write_failed);

  // Renames the temporaries over the old files, once every file is
  // finished. Returns the index of a file that could not be put in place,
  // or -1 when all are.
  int commit();

  // Closes every file and removes the temporaries.
  void abandon();

 private:
  struct File {
    std::string name;       // the name the caller gave
    std::string target;     // the file replaced, symbolic links followed
    std::string temporary;  // empty when written in place
    std::string why_not_opened;
    std::FILE *stream = nullptr;
  };

  std::vector<File> files_;
  bool replacing_ = false;
};

}  // namespace brelmora

#endif
