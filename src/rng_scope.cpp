#include "rng_scope.h"

#include <R_ext/Random.h>

#include "r_boundary.h"

namespace brelmora {
namespace {

int hold_depth = 0;
bool state_open = false;

void call_get_state(void *) { GetRNGstate(); }
void call_put_state(void *) { PutRNGstate(); }

// Saving may run while an exception unwinds the stack, so an R jump during
// the save is deferred to the entry boundary instead of thrown.
void save_state() noexcept {
  state_open = false;
  try {
    guarded(call_put_state, nullptr);
  } catch (const RUnwind &unwind) {
    defer_unwind(unwind.token());
  }
}

}  // namespace

RngScope::RngScope() {
  if (state_open) return;
  guarded(call_get_state, nullptr);
  state_open = true;
}

RngScope::~RngScope() {
  if (hold_depth == 0 && state_open) save_state();
}

RngHold::RngHold() { ++hold_depth; }

RngHold::~RngHold() {
  --hold_depth;
  if (hold_depth == 0 && state_open) save_state();
}

}  // namespace brelmora
