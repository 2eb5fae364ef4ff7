// Output files replaced only when written whole, the least size of CODA
// files, and the room they need on the disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "r_boundary.h"
#include "support/coda_files.h"
#include "support/disk_room.h"
#include "support/output_files.h"
#include "test_files.h"

using brelmora::OutputFiles;
using brelmora::Replacement;
using brelmora_test::file_exists;
using brelmora_test::read_file;
using brelmora_test::TempDir;
using brelmora_test::write_file;

namespace {

// A set makes the comparison independent of the order in which the directory is listed, and
// comparing every name exposes a temporary left behind.
std::set<std::string> names_in(const TempDir &dir) {
  std::set<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

// Leaves the stream open, and the text may still be in its buffer, so that a test can go on to
// finish, flush or abandon the file. A failed assertion returns from this helper only, not from
// the test that called it.
void write_text(OutputFiles &files, std::size_t i, const char *text) {
  ASSERT_TRUE(files.open(i)) << files.name(i);
  std::fputs(text, files.stream(i));
}

// stat follows links, so a link to a device counts as one. A name that cannot be examined gives
// false.
bool is_character_device(const char *name) {
  struct stat info;
  return stat(name, &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace

TEST(OutputFiles, OldFilesAreReplacedOnlyWhenEveryFileIsWritten) {
  TempDir dir;
  std::string old_file = dir.file("a.ind");
  std::string new_file = dir.file("a.out");
  write_file(old_file, "old\n");
  {
    OutputFiles files({old_file, new_file}, Replacement::kWhole);
    // One existing file is enough for the whole set to be held back: a.out is new, yet it too
    // stays away until the commit.
    EXPECT_TRUE(files.replacing());
    write_text(files, 0, "new index\n");
    write_text(files, 1, "new output\n");
    EXPECT_TRUE(files.finish(0, false));
    EXPECT_TRUE(files.finish(1, false));
    // Until the files are put in place, the old one is as it was and the
    // new one is not there.
    EXPECT_EQ(read_file(old_file), "old\n");
    EXPECT_FALSE(file_exists(new_file));
    // A result of -1 means that every file was put in place.
    EXPECT_EQ(files.commit(), -1);
  }
  EXPECT_EQ(read_file(old_file), "new index\n");
  EXPECT_EQ(read_file(new_file), "new output\n");
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"a.ind", "a.out"}));
}

TEST(OutputFiles, AWriteNotPutInPlaceLeavesTheOldFilesAndNoTemporary) {
  TempDir dir;
  std::string old_file = dir.file("t.bot");
  write_file(old_file, "old\n");
  {
    // Neither finish nor commit is called, so the destructor at the end of the block has to remove
    // what was written. The new t.frq must not appear either, since it belongs to a set with an
    // old file.
    OutputFiles files({old_file, dir.file("t.frq")}, Replacement::kWhole);
    write_text(files, 0, "half a li");
    write_text(files, 1, "half a li");
    // A failed write or an interrupt: the object goes without a commit.
  }
  EXPECT_EQ(read_file(old_file), "old\n");
  EXPECT_EQ(names_in(dir), std::set<std::string>{"t.bot"});
}

TEST(OutputFiles, NewFilesAndTheCEntriesFilesAreWrittenInPlace) {
  TempDir dir;
  {
    OutputFiles files({dir.file("new.bot")}, Replacement::kWhole);
    // With no old file to protect, the text goes straight to its final name and stays there
    // without a finish or a commit.
    EXPECT_FALSE(files.replacing());
    write_text(files, 0, "line\n");
    // Without the flush the line could still sit in the stream's buffer, and the read below would
    // find an empty file.
    std::fflush(files.stream(0));
    EXPECT_EQ(read_file(dir.file("new.bot")), "line\n");
  }
  EXPECT_EQ(read_file(dir.file("new.bot")), "line\n");
  // Written in place, an old file is emptied when it is opened.
  OutputFiles in_place({dir.file("new.bot")}, Replacement::kInPlace);
  EXPECT_FALSE(in_place.replacing());
  ASSERT_TRUE(in_place.open(0));
  EXPECT_EQ(read_file(dir.file("new.bot")), "");
}

TEST(OutputFiles, ALinkStaysAndTheFileItNamesIsReplaced) {
  TempDir dir;
  write_file(dir.file("real.ind"), "old\n");
  // The new contents must go to the file behind the link; renaming over the link's own name would
  // destroy the link and leave real.ind old.
  std::filesystem::create_symlink(dir.file("real.ind"), dir.file("link.ind"));
  {
    OutputFiles files({dir.file("link.ind")}, Replacement::kWhole);
    write_text(files, 0, "new\n");
    EXPECT_TRUE(files.finish(0, false));
    EXPECT_EQ(files.commit(), -1);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ind")));
  EXPECT_EQ(read_file(dir.file("real.ind")), "new\n");
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"link.ind", "real.ind"}));
}

TEST(OutputFiles, ADeviceIsWrittenAsItIsAndNeverReplaced) {
  if (access("/dev/null", W_OK) != 0) GTEST_SKIP() << "no writable /dev/null";
  TempDir dir;
  write_file(dir.file("d.ind"), "old\n");
  // The set mixes an ordinary old file, which makes it a replacing one, with a link to a device,
  // which has to be written directly even so.
  std::filesystem::create_symlink("/dev/null", dir.file("d.out"));
  {
    OutputFiles files({dir.file("d.ind"), dir.file("d.out")}, Replacement::kWhole);
    EXPECT_TRUE(files.replacing());
    write_text(files, 0, "new\n");
    write_text(files, 1, "to the device\n");
    EXPECT_TRUE(files.finish(0, false));
    EXPECT_TRUE(files.finish(1, false));
    EXPECT_EQ(files.commit(), -1);
  }
  EXPECT_TRUE(is_character_device("/dev/null"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("d.out")));
  EXPECT_EQ(read_file(dir.file("d.ind")), "new\n");
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"d.ind", "d.out"}));
}

TEST(CodaSize, TheLeastSizeIsThatOfFilesOfOneCharacterValues) {
  TempDir dir;
  struct Case {
    int R, niter;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {2, 3, {"a", "bb"}},
      {1, 12, {}},
      {12, 1, {}},
      {3, 1001, {"contribution[x]", "mean[y]", "z"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.R);
    // Each zero is written as a single character, the shortest a value can be, so the files reach
    // the lower bound exactly.
    std::vector<double> zeros(static_cast<std::size_t>(c.R) * c.niter, 0.0);
    // An empty list stands for no names given and is passed as null.
    const std::vector<std::string> *names = c.names.empty() ? nullptr : &c.names;
    brelmora::CodaFileSettings settings;
    settings.style.digits = brelmora::ValueDigits::kExact;
    settings.style.names = names;
    // R is part of the base name, and it differs between the cases, so no case writes over
    // another's files.
    std::string base = dir.file("zeros" + std::to_string(c.R));
    brelmora::write_coda_files(zeros.data(), 0, c.R, c.niter, base.c_str(),
                               static_cast<long long>(zeros.size()), settings);
    long long bytes = static_cast<long long>(read_file(base + ".ind").size() +
                                             read_file(base + ".out").size());
    // Equality is asked for, not just a bound. Counts such as 12 and 1001 make the index numbers
    // change their width within a file.
    EXPECT_EQ(brelmora::coda_bytes_at_least(c.R, c.niter, names), bytes);
  }
}

TEST(DiskRoom, MoreThanTheFileSystemHoldsIsAFileErrorNamingTheArgument) {
  TempDir dir;
  std::string file = dir.file("draws.ind");
  ASSERT_GT(brelmora::free_bytes(dir.path()), 0);
  EXPECT_NO_THROW(brelmora::check_room_for(file, 1, "base", "the CODA files"));
  try {
    // LLONG_MAX / 2 is about 4.61e18 bytes, which the message shows as 4.6 EB in decimal units.
    brelmora::check_room_for(file, LLONG_MAX / 2, "base", "the CODA files");
    FAIL() << "no error";
  } catch (const brelmora::RError &error) {
    EXPECT_EQ(error.kind(), brelmora::ErrorKind::kFile);
    EXPECT_EQ(error.argument(), "base");
    std::string message = error.what();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The free space that follows differs between machines and is left out.
    EXPECT_EQ(message.rfind("the CODA files would need at least 4.6 EB, but the file system of " +
                                dir.path() + " has ", 0), 0u)
        << message;
  }
  // A bare name belongs to the current directory, and a file directly under the root gives "/" and
  // not an empty string.
  EXPECT_EQ(brelmora::directory_of("draws"), ".");
  EXPECT_EQ(brelmora::directory_of("/draws"), "/");
  EXPECT_EQ(brelmora::directory_of("a/b/draws"), "a/b");
}
