// The Gibbs sampler behind the exported gibbs and the .Call entry: the
// run's settings and the throwing implementation that both share.
#ifndef BRELMORA_SAMPLER_ONE_POOL_GIBBS_H
#define BRELMORA_SAMPLER_ONE_POOL_GIBBS_H

#include "sampler/messages.h"
#include "sampler/one_pool/one_pool_model.h"

namespace brelmora {

// The arguments of gibbs, by name (see brelmora.h for their meaning).
struct GibbsSettings {
  int H;
  int R;
  float priorscale;
  int burnin;
  int total;
  const int *poolsamp;
  const int *rooksamp;  // R rows of H, stride 100
  int startfval;
  int thin;
  float *dprior;  // the default is written here when dprior[0] < 0
  double *outmat;
  int to_files;
  const char *outprefix;
  int from_R;
  int print_every;
  int contrun;
  const float *fval0;
  const float *rookfreqval0;  // R rows of H, stride 100
};

// How the .Call entry's run differs from gibbs: outmat has a row for every
// recorded sweep and takes the draws also when to_files is positive; a
// prefix longer than the trace prefix limit is refused before any file is
// touched; the state after the last sweep is copied to last.
struct CallRun {
  OnePoolState *last = nullptr;  // written when the sweeps end normally
};

// Runs the sampler and returns its status; rejection and failure messages
// go to messages. call is null for gibbs's own behaviour. Throws RError or
// RUnwind when a deviate raises an error or the user interrupts; the trace
// files are then closed with their complete lines and R's generator state
// is saved.
int run_gibbs(const GibbsSettings &settings, RunMessages &messages,
              CallRun *call = nullptr);

// run_gibbs for gibbs and gibbswrap: messages printed, and a deviate's
// error rethrown as an error of kind sampler.
int run_gibbs_printing(const GibbsSettings &settings);

}  // namespace brelmora

#endif
