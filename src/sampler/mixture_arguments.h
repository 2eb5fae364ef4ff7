// The checked arguments of the .Call entry mixture_run and the state an
// earlier call handed back. Besides its data the entry takes two named
// lists, the contributions' prior (sampler/contribution_prior.h) and the
// run's settings:
//   list(conditional, burnin, total, thin, start, state, adapt,
//        keep_frequencies, print_every, ...)
// with trace_prefix (NULL or absent: no trace files) for counts and
// threads for genotypes. Every check throws RError of kind argument naming
// the argument or the setting, before any memory of it is read that its
// type and length do not vouch for.
#ifndef BRELMORA_SAMPLER_MIXTURE_ARGUMENTS_H
#define BRELMORA_SAMPLER_MIXTURE_ARGUMENTS_H

#include <Rinternals.h>

#include "named_list.h"
#include "sampler/contribution_prior.h"
#include "sampler/mixture_model.h"
#include "sampler/mixture_run.h"

namespace brelmora {

// The prior scale's accepted range. Below it the source prior cannot be
// told from 0 next to the frequencies' floor of 1e-30 (and rounds to 0 in
// single precision further down); above it the prior's parameters would
// leave the range of single precision.
constexpr double kSmallestPriorScale = 1e-30;
constexpr double kLargestPriorScale = 1e30;

// The prior and the settings that the samplers of haplotype counts and of
// genotypes share.
struct ChainArguments {
  int R = 0;
  int M = 0;
  ContributionPrior prior;
  bool conditional = false;
  int burnin = 0;
  int total = 0;
  int thin = 1;
  int start = -1;
  SEXP state = nullptr;  // R_NilValue for a fresh start
  bool adapt = false;
  bool keep_frequencies = false;
};

struct MixtureCall : ChainArguments {
  int H = 0;
  const int *pools = nullptr;    // H x M, column-major
  const int *sources = nullptr;  // H x R, column-major
  double prior_scale = 1.0;
  const char *trace_prefix = nullptr;  // null: no trace files
  int print_every = 0;
};

MixtureCall read_mixture_arguments(SEXP pools, SEXP sources, SEXP prior_scale,
                                   SEXP prior, SEXP settings);

// The prior and the shared settings, for c.R sources and c.M pools.
void read_chain_arguments(SEXP prior, const NamedList &settings, ChainArguments &c);

// The contributions' prior of the arguments.
ContributionModel contribution_model(const ChainArguments &c);

// The run's settings but for the trace prefix and print_every.
MixtureSettings chain_settings(const ChainArguments &c);

// The setting print_every: an integer, not NA.
int read_print_every(const NamedList &settings);

// The element `field` of a state handed back, a double vector of the
// length; otherwise an argument error naming state.
const double *state_field(const NamedList &state, const char *field, long long length);

// The state a call handed back as `last`: theta (R x M), q (H x R), and
// under the hierarchical prior mu (R), concentration and tuning. Values are
// checked: positive, finite proportions whose columns sum to 1.
void read_mixture_state(SEXP state, const MixtureCall &call, MixtureState &s);

// The shared part of `last`: theta and the hierarchical prior's values,
// checked as above, into s. Returns the elements of q after checking that
// it is a double vector of q_length values; their values are the caller's
// to check.
const double *read_chain_state(SEXP state, const ChainArguments &c,
                               long long q_length, MixtureState &s);

}  // namespace brelmora

#endif
