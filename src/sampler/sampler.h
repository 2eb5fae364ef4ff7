// The Gibbs sampler behind the exported gibbs: the run's settings and the
// throwing implementation.
#ifndef BRELMORA_SAMPLER_SAMPLER_H
#define BRELMORA_SAMPLER_SAMPLER_H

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

// Runs the sampler and returns its status. Throws RError or RUnwind when a
// deviate raises an error or the user interrupts; the trace files are then
// closed with their complete lines and R's generator state is saved.
int run_gibbs(const GibbsSettings &settings);

}  // namespace brelmora

#endif
