// The checked arguments of the .Call entry mixture_run, the counts path's,
// and the state an earlier call handed back. Besides its data the entry
// takes the prior and the settings of sampler/chain_arguments.h, the
// settings with trace_prefix (NULL or absent: no trace files; at most 100
// bytes).
#ifndef BRELMORA_SAMPLER_COUNTS_ARGUMENTS_H
#define BRELMORA_SAMPLER_COUNTS_ARGUMENTS_H

#include <Rinternals.h>

#include "sampler/chain_arguments.h"
#include "sampler/chain_state.h"

namespace brelmora {

// The prior scale's accepted range. Below it the source prior cannot be
// told from 0 next to the frequencies' floor of 1e-30 (and rounds to 0 in
// single precision further down); above it the prior's parameters would
// leave the range of single precision.
constexpr double kSmallestPriorScale = 1e-30;
constexpr double kLargestPriorScale = 1e30;

struct CountsCall : ChainArguments {
  int H = 0;
  const int *pools = nullptr;    // H x M, column-major
  const int *sources = nullptr;  // H x R, column-major
  double prior_scale = 1.0;
  const char *trace_prefix = nullptr;  // null: no trace files
  int print_every = 0;
};

CountsCall read_counts_arguments(SEXP pools, SEXP sources, SEXP prior_scale, SEXP prior,
                                 SEXP settings);

// The state a call handed back as `last` (sampler/chain_last.h), q H x R.
// Values are checked: positive, finite proportions whose columns sum to 1.
void read_counts_state(SEXP state, const CountsCall &call, ChainState &s);

}  // namespace brelmora

#endif
