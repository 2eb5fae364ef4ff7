// A sampler run from start to end: the trace files, the checks of the
// samples and settings, the priors, the matrix of draws, the starting
// values, the sweeps and the recording. A rejection reports its message and
// returns its status before any sweep; the files close on every path.
#include <cstring>

#include <R_ext/Print.h>

#include "brelmora.h"
#include "r_boundary.h"
#include "rng_scope.h"
#include "sampler/one_pool/draw_storage.h"
#include "sampler/messages.h"
#include "sampler/one_pool/one_pool_model.h"
#include "sampler/one_pool/one_pool_recorder.h"
#include "sampler/one_pool/gibbs.h"
#include "sampler/one_pool/one_pool_setup.h"
#include "sampler/status.h"
#include "sampler/one_pool/one_pool_sweep.h"
#include "sampler/trace_files.h"

namespace brelmora {
namespace {

// Sweeps between two looks for a user interrupt. A look costs about 50 ns,
// a sweep with 20 haplotypes and 10 rookeries about 25 us, so every sweep
// boundary is one.
constexpr int kInterruptInterval = 1;

OnePoolModel make_model(const GibbsSettings &s) {
  OnePoolModel model;
  model.H = s.H;
  model.R = s.R;
  model.poolsamp = s.poolsamp;
  model.rooksamp = s.rooksamp;
  model.dprior = s.dprior;
  return model;
}

// The rows of the matrix and the first recorded sweep's row: gibbs's
// matrix has (total - burnin) / thin rows, the .Call entry's one row for
// every recorded sweep.
RecordedSweeps matrix_rows(const GibbsSettings &s, const CallRun *call) {
  if (call != nullptr) return recorded_sweeps(s.burnin, s.total, s.thin);
  RecordedSweeps rows;
  rows.count = (static_cast<long long>(s.total) - s.burnin) / s.thin;
  return rows;
}

// The matrix the draws go to: the .Call entry's; for gibbs none for trace
// files, the caller's, or, for a C caller that has none, the sampler's own
// block.
bool settle_matrix(const GibbsSettings &s, const CallRun *call, long long nrec,
                   DrawStorage &own, RunMessages &messages, double *&matrix) {
  matrix = nullptr;
  if (call != nullptr) {
    matrix = s.outmat;
    return true;
  }
  if (s.to_files > 0) return true;
  if (s.from_R != 0) {
    matrix = s.outmat;
    return true;
  }
  long long columns = s.R >= 1 ? static_cast<long long>(s.R) * (s.H + 1) : 0;
  if (!own.obtain(nrec, columns)) {
    messages.report("cannot allocate space for %lld draws\n", nrec);
    return false;
  }
  Rprintf("Allocating space: from_R=%d\n", s.from_R);
  matrix = own.data();
  return true;
}

bool prefix_too_long(const char *prefix) {
  return prefix != nullptr && strnlen(prefix, kTracePrefixLimit + 1) > kTracePrefixLimit;
}

void run_sweeps(const GibbsSettings &s, const OnePoolModel &model, OnePoolState &state,
                OnePoolRecorder &recorder) {
  OnePoolWork work;
  for (int it = 0; it < s.total; ++it) {
    if (it % kInterruptInterval == 0) check_user_interrupt();
    run_sweep(model, it, s.print_every, state, work);
    recorder.after_sweep(it, state, s.H, s.R);
  }
}

}  // namespace

int run_gibbs(const GibbsSettings &s, RunMessages &messages, CallRun *call) {
  if (call != nullptr && s.to_files > 0 && prefix_too_long(s.outprefix)) {
    messages.report("the trace prefix is longer than %d bytes\n",
                    static_cast<int>(kTracePrefixLimit));
    return kTraceFileFailed;
  }
  // The .Call entry serves msa_gibbs, whose trace files replace old ones
  // only whole; the C entries write theirs in place, as they always have.
  TraceFiles files(messages, call != nullptr ? Replacement::kWhole : Replacement::kInPlace);
  if (s.to_files > 0 && !files.create(s.outprefix)) return kTraceFileFailed;
  if (!check_capacity(s.H, s.R, messages)) return kOverCapacity;
  if (!check_rookery_samples(s.H, s.R, s.rooksamp, messages)) return kMissingData;
  OnePoolModel model = make_model(s);
  build_rookery_prior(model, s.priorscale);
  apply_default_contribution_prior(s.dprior, s.R);
  if (s.thin < 1) {
    messages.report("thin (%d) must be at least 1\n", s.thin);
    return kBadThin;
  }
  RecordedSweeps rows = matrix_rows(s, call);
  DrawStorage own;
  double *matrix = nullptr;
  if (!settle_matrix(s, call, rows.count, own, messages, matrix)) return kNoStorage;

  // One fetch of R's generator state at the first draw, one save when the
  // run ends, however it ends.
  RngHold hold;
  OnePoolState state;
  if (s.contrun == 1)
    start_continued(s.H, s.R, s.fval0, s.rookfreqval0, state, messages);
  else if (!start_fresh(model, s.startfval, state, messages))
    return kBadStart;
  OnePoolRecorder recorder(s.burnin, s.thin, rows.count, rows.q_first, matrix,
                    files.is_open() ? &files : nullptr);
  run_sweeps(s, model, state, recorder);
  if (call != nullptr && call->last != nullptr) *call->last = state;
  if (!files.close()) return kTraceWriteFailed;
  return kCompleted;
}

int run_gibbs_printing(const GibbsSettings &settings) {
  RunMessages messages(false);
  try {
    return run_gibbs(settings, messages);
  } catch (const RError &error) {
    throw RError(error.what(), ErrorKind::kSampler);
  }
}

}  // namespace brelmora

extern "C" int gibbs(int H, int R, float priorscale, int burnin, int total,
                     const int *poolsamp, const int *rooksamp, int startfval,
                     int thin, float *dprior, double *outmat, int to_files,
                     const char *outprefix, int from_R, int print_every,
                     int contrun, const float *fval0,
                     const float *rookfreqval0) {
  return brelmora::run_entry([&] {
    brelmora::GibbsSettings settings{
        H,      R,          priorscale, burnin,      total,   poolsamp,
        rooksamp, startfval, thin,      dprior,      outmat,  to_files,
        outprefix, from_R,   print_every, contrun,   fval0,   rookfreqval0};
    return brelmora::run_gibbs_printing(settings);
  });
}
