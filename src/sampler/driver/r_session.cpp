#include "sampler/driver/r_session.h"

#include <cstdio>
#include <cstdlib>

#include <Rembedded.h>
#include <Rinterface.h>

namespace brelmora {
namespace driver {

void start_r() {
  if (std::getenv("R_HOME") == nullptr) setenv("R_HOME", BRELMORA_R_HOME, 1);
  const char *args[] = {"brelmora-gibbs", "--vanilla", "--silent", "--no-echo"};
  Rf_initEmbeddedR(4, const_cast<char **>(args));
  // R writes Rprintf's output to R_Outputfile and its errors and warnings
  // to R_Consolefile whenever these are set, and hands text to the console
  // write hooks only when they are null. Starting R sets them to stdout and
  // stderr; both are stderr from here on.
  R_Outputfile = stderr;
  R_Consolefile = stderr;
}

void end_r() { Rf_endEmbeddedR(0); }

}  // namespace driver
}  // namespace brelmora
