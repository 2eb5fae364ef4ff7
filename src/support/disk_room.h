// Room on the file system for a file about to be written, looked at before
// a long write starts rather than found missing half way through it.
#ifndef BRELMORA_SUPPORT_DISK_ROOM_H
#define BRELMORA_SUPPORT_DISK_ROOM_H

#include <string>

namespace brelmora {

// The bytes an unprivileged writer may still write on the file system that
// holds directory, or -1 when the system cannot tell.
long long free_bytes(const std::string &directory);

// The directory a file of the given name is written to.
std::string directory_of(const std::string &file);

// Raises an error of kind file, naming argument, when what (such as "the
// CODA files") needs more bytes than the file system of file has free.
void check_room_for(const std::string &file, long long bytes,
                    const char *argument, const char *what);

}  // namespace brelmora

#endif
