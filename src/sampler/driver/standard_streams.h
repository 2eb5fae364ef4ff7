// Standard streams that the program was started without.
#ifndef BRELMORA_DRIVER_STANDARD_STREAMS_H
#define BRELMORA_DRIVER_STANDARD_STREAMS_H

namespace brelmora {
namespace driver {

// Opens /dev/null on every closed descriptor among 0, 1 and 2. A file
// opened later would otherwise take the lowest free descriptor, and the
// prompts or messages meant for that stream would land in it (a trace file,
// say). Must run before anything else is opened. False when /dev/null
// cannot be opened.
bool reopen_closed_standard_streams();

}  // namespace driver
}  // namespace brelmora

#endif
