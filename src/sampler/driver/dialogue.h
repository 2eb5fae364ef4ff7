// The dialogue of brelmora-gibbs: its prompts on standard output and the
// answers read from standard input.
#ifndef BRELMORA_DRIVER_DIALOGUE_H
#define BRELMORA_DRIVER_DIALOGUE_H

#include <stdexcept>

#include "brelmora.h"

namespace brelmora {
namespace driver {

// Everything the dialogue asks, and the starting arrays the sampler is
// handed but does not read in a fresh run.
struct Answers {
  int H = 0;
  int R = 0;
  int poolsamp[MAXHAP] = {0};
  int rooksamp[MAXROOK * MAXHAP] = {0};  // R rows of H, stride MAXHAP
  int startfval = 0;
  int burnin = 0;
  int total = 0;
  int thin = 1;
  // A negative first entry asks the sampler for its default prior 1/R.
  float dprior[MAXROOK] = {-1.0f};
  float fval0[MAXROOK] = {0.0f};
  float rookfreqval0[MAXROOK * MAXHAP] = {0.0f};
};

// An answer that is missing or not an int; what() describes the answer
// ("the burn-in").
class UnreadableAnswer : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Prompts for and reads every answer in order. Throws UnreadableAnswer at
// the first answer that cannot be read; the answers after it are not asked
// for.
void ask(Answers &answers);

}  // namespace driver
}  // namespace brelmora

#endif
