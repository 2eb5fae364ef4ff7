// The sampler's own matrix of draws, for a C caller that neither supplies a
// matrix nor asks for trace files. It is released when the object goes.
#ifndef BRELMORA_SAMPLER_ONE_POOL_DRAW_STORAGE_H
#define BRELMORA_SAMPLER_ONE_POOL_DRAW_STORAGE_H

#include <cstdlib>
#include <memory>

namespace brelmora {

class DrawStorage {
 public:
  // Obtains a zero-filled block of nrec * columns doubles (none when either
  // is not positive). Returns false when it cannot be had.
  bool obtain(long long nrec, long long columns);
  double *data() const { return block_.get(); }

 private:
  struct Free {
    void operator()(double *p) const { std::free(p); }
  };
  std::unique_ptr<double, Free> block_;
};

}  // namespace brelmora

#endif
