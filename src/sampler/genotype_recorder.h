// Where the sampler of genotypes records: the rows of the result matrices
// (as the count sampler records them) and the sums over the recorded sweeps
// of every pool animal's assignment probabilities, for the recorded state:
// theta_jr times the animal's likelihood ratio under r, over their sum.
#ifndef BRELMORA_SAMPLER_GENOTYPE_RECORDER_H
#define BRELMORA_SAMPLER_GENOTYPE_RECORDER_H

#include <vector>

#include "sampler/genotype_model.h"
#include "sampler/genotype_sweep.h"
#include "sampler/mixture_recorder.h"

namespace brelmora {

class GenotypeRecorder {
 public:
  // outputs.assignment: Np x R, column-major. Records the sweeps
  // it >= burnin with (it - burnin) a multiple of thin.
  GenotypeRecorder(const GenotypeModel &model, int burnin, int thin,
                   const MixtureOutputs &outputs);

  // Records the state after sweep `it`, whose likelihood ratios are in work.
  void after_sweep(int it, const MixtureState &state, const GenotypeWork &work);

  // Adds the sums of the recorded sweeps to outputs.assignment; called once
  // the sweeps have ended.
  void finish();

 private:
  void add_assignment(const MixtureState &state, const GenotypeWork &work);

  const GenotypeModel &model_;
  int burnin_;
  int thin_;  // at least 1
  MixtureOutputs out_;
  // The sums animal after animal (Np rows of R), contiguous for the sweeps
  // and turned into the column-major output at the end.
  std::vector<double> sums_;
  std::vector<double> products_;  // R
};

}  // namespace brelmora

#endif
