// The negative log-likelihood of the pool and rookery samples of the mixed
// stock model, behind the two likelihood entries for R.
#ifndef BRELMORA_MIXED_SAMPLE_NLL_H
#define BRELMORA_MIXED_SAMPLE_NLL_H

namespace brelmora {

// The counts of one data set: H pool counts and R rookery blocks of H counts
// (rookery r's count of haplotype h at r * H + h).
struct MixedSample {
  int R;
  int H;
  const int *poolsamp;
  const int *rooksamp;
};

// Throws RError unless R and H lie between 1 and 100.
void check_sample_dimensions(int R, int H);

// The flags of the packed-parameter likelihood, as R passes them; each is
// tested for exactly 1, except full, which is on when non-zero.
struct PackedOptions {
  int contin;
  int transf;
  int full;
  int poolonly;
  int debug;
};

// Pool term plus rookery term for par in the layout chosen by transf and
// contin; the rookery term is one multinomial over all R * H categories, or
// 0 with poolonly.
double packed_nll(const double *par, const MixedSample &sample,
                  const PackedOptions &options);

// Pool term plus the sum of the per-rookery terms for par holding the
// contributions and frequencies themselves; no constants are added.
double plain_nll(const double *par, const MixedSample &sample, int debug);

}  // namespace brelmora

#endif
