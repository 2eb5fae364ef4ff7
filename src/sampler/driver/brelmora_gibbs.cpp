// brelmora-gibbs: runs the Gibbs sampler from answers typed on standard
// input and writes the trace files corvalin-out.bot and corvalin-out.frq in
// the working directory. `brelmora-gibbs --help` describes the answers, the
// files and the exit statuses.
//
// The sampler draws through R's generator and prints through R's console,
// so the program starts an embedded R of its own once every answer is in.
#include <cstdio>
#include <cstring>

#include <Rinternals.h>

#include "brelmora.h"
#include "sampler/driver/dialogue.h"
#include "sampler/driver/exit_status.h"
#include "sampler/driver/r_session.h"
#include "sampler/driver/standard_streams.h"
#include "sampler/driver/stop_signals.h"
#include "sampler/driver/usage.h"

namespace {

using namespace brelmora::driver;

bool is_help(const char *argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// The first argument other than --help and -h, or nullptr.
const char *first_unknown_argument(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (!is_help(argv[i])) return argv[i];
  return nullptr;
}

struct SamplerCall {
  Answers *answers;
  int status;
};

void call_sampler(void *data) {
  SamplerCall &call = *static_cast<SamplerCall *>(data);
  Answers &a = *call.answers;
  call.status = gibbs(a.H, a.R, 1.0f, a.burnin, a.total, a.poolsamp, a.rooksamp,
                      a.startfval, a.thin, a.dprior, nullptr, 1, "corvalin-out",
                      0, 1000, 0, a.fval0, a.rookfreqval0);
}

// Runs the sampler inside R. An R error or an interrupt (SIGINT, SIGTERM or
// SIGHUP) ends the run early; R prints its message.
ExitStatus run_sampler(Answers &answers) {
  start_r();
  treat_stop_signals_as_interrupts();
  SamplerCall call{&answers, -1};
  Rboolean returned = R_ToplevelExec(call_sampler, &call);
  end_r();
  return returned ? exit_status_of(call.status) : kExitRejected;
}

}  // namespace

int main(int argc, char **argv) {
  if (!reopen_closed_standard_streams()) {
    std::fputs("brelmora-gibbs: cannot open /dev/null for a closed standard stream\n",
               stderr);
    return kExitBadInput;
  }
  if (const char *unknown = first_unknown_argument(argc, argv)) {
    std::fprintf(stderr, "brelmora-gibbs: unknown argument '%s'\n", unknown);
    print_usage(stderr);
    return kExitBadInput;
  }
  if (argc > 1) {
    print_usage(stdout);
    return kExitCompleted;
  }
  static Answers answers;
  try {
    ask(answers);
  } catch (const UnreadableAnswer &unreadable) {
    std::fprintf(stderr, "brelmora-gibbs: could not read %s\n", unreadable.what());
    return kExitBadInput;
  }
  // The prompts come before anything R prints.
  std::fflush(stdout);
  return run_sampler(answers);
}
