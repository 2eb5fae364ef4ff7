// A run of the chain from its start to its end, the same for every path:
// the starting values, the sweeps and the recording. A path (CountsPath,
// GenotypesPath) holds what differs with the data and offers:
//   const ChainModel &model() const;
//   void start_frequencies(ChainState &);   // a fresh start, full model
//   void set_posterior_means(ChainState &); // the conditional model's
//   void prepare(const ChainState &);       // before the first sweep
//   const float *assign_pool(const ChainState &, int j);
//       // draws the origins of pool j's individuals; gives their R
//       // totals by source as the contributions' draw reads them
//   void draw_frequencies(ChainState &);    // full model, after the pools
//   void add_assignment(const ChainState &);  // a recorded sweep
//   void finish_assignment();               // after the last sweep
//
// A sweep draws, in this order: for each pool from the first, when the
// settings ask for them, moves of its contributions given the frequencies
// with the origins summed out, then the origins
// of its individuals and then its contributions (sampler/contribution_draw.h)
// from their totals plus the pool's animals of known origin, if any;
// then, under the full model, the source frequencies; then the steps of
// the prior's own parameters.
#ifndef BRELMORA_SAMPLER_CHAIN_RUN_H
#define BRELMORA_SAMPLER_CHAIN_RUN_H

#include <cstddef>
#include <type_traits>
#include <vector>

#include "r_boundary.h"
#include "rng_scope.h"
#include "sampler/chain_model.h"
#include "sampler/chain_recorder.h"
#include "sampler/chain_start.h"
#include "sampler/chain_state.h"
#include "sampler/contribution_draw.h"
#include "sampler/trace_files.h"

namespace brelmora {

struct ChainSettings {
  int burnin = 0;  // at least 0
  int total = 0;   // at least 0
  int thin = 1;    // at least 1
  int start = -1;  // -1, 0 or 1..R; used for a fresh start only
  bool fresh = true;  // false: continue from the state given
  bool adapt = false;
  int print_every = 0;
  // Metropolis moves of each pool's contributions per sweep, on their
  // conditional with the origins summed out (sampler/contribution_moves.h),
  // for paths that offer move_contributions; 0: none.
  int moves = 0;
};

// Whether the path offers
//   void move_contributions(ChainState &, int j, int n, const double *shapes);
// n moves of pool j's contributions given the frequencies, before its
// origins are drawn; shapes are the R Dirichlet shapes of the pool's prior.
template <class Path, class = void>
struct moves_contributions : std::false_type {};
template <class Path>
struct moves_contributions<Path, std::void_t<decltype(&Path::move_contributions)>>
    : std::true_type {};

// Prints the progress line "it. <it>" when print_every > 0 divides it.
void announce_sweep(int it, int print_every);

// The totals of pool j by source with the pool's animals of known origin
// added, in `with_known` (R floats); the path's totals as they are when no
// animal's origin is known, so that such chains draw the same numbers.
const float *add_known_animals(const ChainModel &m, int j, const float *totals,
                               std::vector<float> &with_known);

template <class Path>
void run_chain_sweep(Path &path, bool adapt, int moves, ChainState &s, PriorWork &prior_work,
                     std::vector<double> &shapes, std::vector<double> &scratch,
                     std::vector<float> &with_known) {
  const ChainModel &m = path.model();
  begin_contribution_sweep(m.prior, prior_work);
  for (int j = 0; j < m.M; ++j) {
    if constexpr (moves_contributions<Path>::value) {
      if (moves > 0) {
        pool_prior_shapes(m.prior, s.prior, j, m.R, shapes.data());
        path.move_contributions(s, j, moves, shapes.data());
      }
    }
    const float *totals = add_known_animals(m, j, path.assign_pool(s, j), with_known);
    draw_pool_contributions(m.prior, s.prior, j, m.R, totals,
                            s.theta.data() + static_cast<std::ptrdiff_t>(j) * m.R,
                            shapes.data(), scratch.data(), prior_work);
  }
  if (!m.conditional) path.draw_frequencies(s);
  end_contribution_sweep(m.prior, m.M, m.R, adapt, s.prior, prior_work);
}

// Runs settings.total sweeps from a fresh start or from state, which holds
// the state after the last sweep when the run completes. Kept sweeps go
// to outputs, to the trace files when files is not null, and to the
// path's sums. Throws RUnwind when the user interrupts, with R's
// generator state saved.
template <class Path>
void run_chain(Path &path, const ChainSettings &settings, ChainState &state,
               const ChainOutputs &outputs, PriorWork &prior_work, TraceFiles *files) {
  const ChainModel &m = path.model();
  // One fetch of R's generator state at the first draw, one save when the
  // run ends, however it ends.
  RngHold hold;
  if (settings.fresh) {
    if (m.conditional)
      path.set_posterior_means(state);
    else
      path.start_frequencies(state);
    start_contributions(m, settings.start, state);
  } else if (m.conditional) {
    path.set_posterior_means(state);
  }
  path.prepare(state);
  std::vector<double> shapes(static_cast<size_t>(m.R)), scratch(shapes.size());
  std::vector<float> with_known(shapes.size());
  for (int it = 0; it < settings.total; ++it) {
    check_user_interrupt();
    announce_sweep(it, settings.print_every);
    run_chain_sweep(path, settings.adapt, settings.moves, state, prior_work, shapes, scratch, with_known);
    long long row = 0;
    if (!recorded_sweep(it, settings.burnin, settings.thin, row)) continue;
    if (files != nullptr)
      files->write(state.theta.data(), static_cast<long long>(state.theta.size()),
                   state.q.data(), static_cast<long long>(state.q.size()));
    write_draw_row(outputs, row, state, m);
    path.add_assignment(state);
  }
  path.finish_assignment();
}

}  // namespace brelmora

#endif
