// The exported transform functions: thin wrappers over the stick-breaking
// code.
#include "brelmora.h"
#include "r_boundary.h"
#include "transforms/jacobian.h"
#include "transforms/stick.h"

extern "C" void p_to_q(double *v, int n) {
  brelmora::run_entry([&] { brelmora::proportions_to_coordinates(v, n); });
}

// The same conversion with the size passed by pointer, as R's .C passes its arguments.
extern "C" void p_to_q2(double *v, const int *n) {
  brelmora::run_entry([&] { brelmora::proportions_to_coordinates(v, *n); });
}

// The block is converted in place, v being both input and output; any contin other than 1 counts
// as false.
extern "C" void q_to_p(double *v, int n, int contin) {
  brelmora::run_entry(
      [&] { brelmora::block_to_proportions(v, n, contin == 1, v); });
}

extern "C" void q_to_p2(double *v, const int *n, const int *contin) {
  brelmora::run_entry(
      [&] { brelmora::block_to_proportions(v, *n, *contin == 1, v); });
}

extern "C" void rem(double *v, const int *n) {
  brelmora::run_entry([&] { brelmora::proportions_to_remainders(v, *n); });
}

// D is the caller's storage for (n + 1) * n values, so n = 3 needs 12.
extern "C" void dcmat(const double *x, double *D, const int *n,
                      const int *debug) {
  brelmora::run_entry([&] { brelmora::stick_jacobian(x, *n, *debug == 1, D); });
}
