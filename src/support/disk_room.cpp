/*
 * Compares the bytes a write needs with the space free in the directory of its file.
 * check_room_for derives the directory, asks the system for its free space and raises an error
 * that gives both sizes in readable form. If the system gives no answer, the check lets the write
 * go ahead.
 */
#include "support/disk_room.h"

#include <climits>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/statvfs.h>
#endif

#include "r_boundary.h"

namespace brelmora {
namespace {

// "12.3 MB" and the like, for messages.
std::string readable_size(long long bytes) {
  const char *units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  double size = static_cast<double>(bytes);
  int unit = 0;
  // Units step by 1000, not 1024, and stop at the last entry of the table: 12345678 is divided
  // twice and reads "12.3 MB".
  while (size >= 1000 && unit < 6) {
    size /= 1000;
    ++unit;
  }
  char text[32];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%lld bytes", bytes);
  else
    std::snprintf(text, sizeof text, "%.1f %s", size, units[unit]);
  return text;
}

}  // namespace

long long free_bytes(const std::string &directory) {
#ifdef _WIN32
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(directory.c_str(), &available, nullptr, nullptr))
    return -1;
  return static_cast<long long>(available.QuadPart);
#else
  struct statvfs info;
  if (statvfs(directory.c_str(), &info) != 0) return -1;
  unsigned long long blocks = info.f_bavail;
  unsigned long long size = info.f_frsize;
  // Dividing first shows whether blocks * size would pass the signed range; such a file system is
  // reported as LLONG_MAX. The test of size keeps the division from a zero.
  if (size != 0 && blocks > static_cast<unsigned long long>(LLONG_MAX) / size)
    return LLONG_MAX;
  return static_cast<long long>(blocks * size);
#endif
}

std::string directory_of(const std::string &file) {
#ifdef _WIN32
  std::string::size_type slash = file.find_last_of("/\\");
#else
  std::string::size_type slash = file.find_last_of('/');
#endif
  if (slash == std::string::npos) return ".";
  // For a file directly under the root, such as "/a.out", the substring before the slash would be
  // empty.
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

void check_room_for(const std::string &file, long long bytes,
                    const char *argument, const char *what) {
  std::string directory = directory_of(file);
  long long available = free_bytes(directory);
  if (available < 0 || bytes <= available) return;
  raise_error(ErrorKind::kFile, argument,
              "%s would need at least %s, but the file system of %s has %s free",
              what, readable_size(bytes).c_str(), directory.c_str(),
              readable_size(available).c_str());
}

}  // namespace brelmora
