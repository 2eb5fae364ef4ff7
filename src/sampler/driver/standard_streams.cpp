#include "sampler/driver/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace brelmora {
namespace driver {
namespace {

bool is_closed(int descriptor) {
  return fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

bool reopen_closed_standard_streams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (!is_closed(descriptor)) continue;
    // Every lower descriptor is open by now, so open takes this one.
    int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened == descriptor) continue;
    if (opened >= 0) close(opened);
    return false;
  }
  return true;
}

}  // namespace driver
}  // namespace brelmora
