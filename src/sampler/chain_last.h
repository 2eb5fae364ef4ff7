// The chain's state as the .Call entries hand it back, `last`, and its
// reading when a later call continues from it:
//   list(theta = R x M, q = F x R (source r's F frequencies in column r),
//        <the prior's elements, as its kind names them>)
// Every error reading it is an argument error naming state.
#ifndef BRELMORA_SAMPLER_CHAIN_LAST_H
#define BRELMORA_SAMPLER_CHAIN_LAST_H

#include <vector>

#include <Rinternals.h>

#include "named_list.h"
#include "sampler/chain_arguments.h"
#include "sampler/chain_state.h"

namespace brelmora {

// The element `field` of a state handed back, a double vector of the
// length.
const double *state_field(const NamedList &state, const char *field, long long length);

// count columns of `size` proportions, each positive and finite once
// rounded to float, each column summing to 1, into out.
void read_proportions(const double *values, int size, int count, const char *field,
                      std::vector<float> &out);

// theta and the prior's state of `last`, checked, into s. Returns the F x R
// elements of q after checking that it is a double vector of that length;
// their values are the path's to check.
const double *read_chain_state(SEXP state, const ChainArguments &c, int F, ChainState &s);

// Puts `last` into the result list at index kLastIndex and returns it.
SEXP write_last(const ChainArguments &c, const ChainState &s, int F, SEXP list);

}  // namespace brelmora

#endif
