// (Compiled as test_gibbs_support.cpp, which the harness picks up.)
// A small sampler problem holding every argument of gibbs, for the native
// tests of the sampler.
#ifndef BRELMORA_TEST_GIBBS_SUPPORT_H
#define BRELMORA_TEST_GIBBS_SUPPORT_H

#include <string>
#include <vector>

#include "brelmora.h"
#include "test_files.h"

namespace brelmora_test {

struct GibbsRun {
  int H = 3;
  int R = 2;
  float priorscale = 1.0f;
  int burnin = 0;
  int total = 5;
  std::vector<int> pool = {4, 3, 2};
  std::vector<int> rooksamp = std::vector<int>(MAXROOK * MAXHAP, 0);
  int startfval = -1;
  int thin = 1;
  std::vector<float> dprior = std::vector<float>(MAXROOK, -1.0f);
  std::vector<double> outmat;
  int to_files = 0;
  std::string prefix;
  int from_R = 1;
  int print_every = 0;
  int contrun = 0;
  std::vector<float> fval0 = std::vector<float>(MAXROOK, 0.0f);
  std::vector<float> freq0 = std::vector<float>(MAXROOK * MAXHAP, 0.0f);

  GibbsRun();
  // Sets rookery r's counts.
  void rookery(int r, const std::vector<int> &counts);
  long long nrec() const { return thin >= 1 ? (static_cast<long long>(total) - burnin) / thin : 0; }
  // Sizes outmat for the matrix of draws (plus `spare` sentinel values).
  void size_outmat(int spare = 0, double fill = -99.0);
  int call();
  std::string bot() const { return prefix + ".bot"; }
  std::string frq() const { return prefix + ".frq"; }
};

// A fresh path prefix in the temporary directory.
std::string temp_prefix(const std::string &tag);
// True when this process holds a descriptor open on the file.
bool is_open_here(const std::string &path);

}  // namespace brelmora_test

#endif
