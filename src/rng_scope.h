// Access to R's random number generator state.
//
// Each deviate call fetches R's generator state before its first draw and
// saves it back after its last (RngScope). A caller that makes many deviate
// calls in a row can hold the state open (RngHold): the state is then
// fetched at the first draw inside the hold and saved once when the
// outermost hold ends. The stream of numbers, and the state R sees after
// the hold, are the same as if every call had fetched and saved its own,
// because nothing else touches the state in between. A hold that sees no
// draw fetches and saves nothing, as the calls it held would have.
#ifndef BRELMORA_RNG_SCOPE_H
#define BRELMORA_RNG_SCOPE_H

namespace brelmora {

// One deviate call's use of the generator.
class RngScope {
 public:
  RngScope();   // fetches the state unless it is open already
  ~RngScope();  // saves it unless a hold keeps it open
  RngScope(const RngScope &) = delete;
  RngScope &operator=(const RngScope &) = delete;
};

// Keeps the state open across the deviate calls made during its lifetime.
class RngHold {
 public:
  RngHold();
  ~RngHold();  // saves the state if a draw fetched it
  RngHold(const RngHold &) = delete;
  RngHold &operator=(const RngHold &) = delete;
};

}  // namespace brelmora

#endif
