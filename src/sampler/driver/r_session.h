// The embedded R that the sampler draws through and prints to.
#ifndef BRELMORA_DRIVER_R_SESSION_H
#define BRELMORA_DRIVER_R_SESSION_H

namespace brelmora {
namespace driver {

// Starts R from R_HOME, or from the R the program was built against when
// R_HOME is unset, and sends all of R's console output (the sampler's
// messages and progress lines, R's errors and warnings) to the standard
// error stream, so that standard output holds only the prompts.
void start_r();

// Runs R's exit actions and removes R's temporary directory.
void end_r();

}  // namespace driver
}  // namespace brelmora

#endif
