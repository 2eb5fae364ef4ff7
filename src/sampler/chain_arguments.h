// The checked arguments that every .Call entry of the chain shares: the
// contributions' prior (sampler/contribution_prior.h) and the run's
// settings, a named list
//   list(conditional, burnin, total, thin, start, state, adapt,
//        keep_frequencies, print_every, known, moves, ...)
// (known, optional: NULL or an R x M integer matrix of the pool animals of
// known origin by source and pool; moves, optional: the moves of each
// pool's contributions per sweep, at least 0, absent 0) to which each entry adds its own (trace_prefix for counts, threads for
// genotypes). Every check throws RError of kind argument naming the
// argument or the setting, before any memory of it is read that its type
// and length do not vouch for.
#ifndef BRELMORA_SAMPLER_CHAIN_ARGUMENTS_H
#define BRELMORA_SAMPLER_CHAIN_ARGUMENTS_H

#include <Rinternals.h>

#include "named_list.h"
#include "sampler/chain_model.h"
#include "sampler/chain_run.h"
#include "sampler/contribution_prior.h"

namespace brelmora {

// The model's frame (sizes, prior, conditional model) and the settings.
struct ChainArguments : ChainModel {
  int burnin = 0;
  int total = 0;
  int thin = 1;
  int start = -1;
  SEXP state = nullptr;  // R_NilValue for a fresh start
  bool adapt = false;
  bool keep_frequencies = false;
  int moves = 0;
};

// The prior and the shared settings, for c.R sources and c.M pools.
void read_chain_arguments(SEXP prior, const NamedList &settings, ChainArguments &c);

// The setting print_every: an integer, not NA.
int read_print_every(const NamedList &settings);

// The run's settings but for print_every.
ChainSettings chain_settings(const ChainArguments &c);

}  // namespace brelmora

#endif
