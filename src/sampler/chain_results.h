// The result list of the chain, shared by the entries of haplotype counts
// and of genotypes: list(contributions, frequencies, hyper, assignment,
// kept, last, acceptance). A run that cannot start or end hands back no
// list: its entry raises a classed error instead.
// - contributions: kept x (M * R), pool after pool; frequencies: kept x
//   (R * number of frequencies per source), source after source, or NULL
//   unless asked for; hyper: kept x (1 + R), the concentration then the
//   mean, or NULL under the independent prior; rows never reached stay NA;
// - assignment: the sums of the assignment probabilities, shaped by each
//   entry;
// - last: the state after the last sweep, as sampler/chain_last.h lays it
//   out;
// - acceptance: the acceptance rates of the prior's own steps in this call
//   (for the hierarchical prior c(mean, concentration)), as the prior's
//   kind gives them.
#ifndef BRELMORA_SAMPLER_CHAIN_RESULTS_H
#define BRELMORA_SAMPLER_CHAIN_RESULTS_H

#include <Rinternals.h>

#include "sampler/chain_arguments.h"
#include "sampler/chain_recorder.h"

namespace brelmora {

// Where the elements sit in the list.
enum ChainResultIndex {
  kContributionsIndex = 0,
  kFrequenciesIndex = 1,
  kHyperIndex = 2,
  kAssignmentIndex = 3,
  kKeptIndex = 4,
  kLastIndex = 5,
  kAcceptanceIndex = 6
};

struct ChainResult {
  SEXP list = nullptr;  // unprotected: the caller protects it at once
  ChainOutputs outputs;  // all but the assignment, which each entry adds
};

// Allocates the list and all but its assignment, last and acceptance.
// frequency_columns is the width of the frequencies' matrix; data_argument
// names the argument that sizes the list in an allocation error.
ChainResult allocate_chain_result(const ChainArguments &c, long long frequency_columns,
                                  const char *data_argument);

// Stores value (just allocated) in list at index, which protects it.
SEXP put(SEXP list, int index, SEXP value);

// Sets every element of a double vector.
void fill(SEXP x, double value);

// A double vector holding the values.
SEXP double_vector(const double *values, long long length, const char *argument);

}  // namespace brelmora

#endif
