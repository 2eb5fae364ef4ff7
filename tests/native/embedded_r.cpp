#include "embedded_r.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <Rembedded.h>
#include <Rinternals.h>
#define R_INTERFACE_PTRS 1
#define CSTACK_DEFNS 1
#include <Rinterface.h>
#include <R_ext/Parse.h>

namespace brelmora_test {
namespace {

bool started = false;
bool capturing = false;
std::string captured;

// Normal output (type 0) can be captured; errors and warnings (type 1)
// always go to the standard error stream.
void write_console(const char *text, int length, int type) {
  if (type != 0)
    std::fwrite(text, 1, static_cast<size_t>(length), stderr);
  else if (capturing)
    captured.append(text, static_cast<size_t>(length));
  else
    std::fwrite(text, 1, static_cast<size_t>(length), stdout);
}

SEXP parse_and_eval(const std::string &code) {
  ParseStatus status;
  SEXP text = PROTECT(Rf_mkString(code.c_str()));
  SEXP parsed = PROTECT(R_ParseVector(text, -1, &status, R_NilValue));
  if (status != PARSE_OK) {
    UNPROTECT(2);
    throw std::runtime_error("cannot parse R code: " + code);
  }
  SEXP value = R_NilValue;
  for (R_xlen_t i = 0; i < XLENGTH(parsed); ++i) {
    int error = 0;
    value = R_tryEval(VECTOR_ELT(parsed, i), R_GlobalEnv, &error);
    if (error) {
      UNPROTECT(2);
      throw std::runtime_error("R code failed: " + code);
    }
  }
  UNPROTECT(2);
  return value;
}

}  // namespace

void start_embedded_r() {
  if (started) return;
  setenv("R_HOME", BRELMORA_R_HOME, 0);
  const char *args[] = {"R", "--vanilla", "--silent", "--no-echo"};
  Rf_initEmbeddedR(4, const_cast<char **>(args));
  // R's stack check does not know the test binary's stack.
  R_CStackLimit = static_cast<uintptr_t>(-1);
  R_Outputfile = nullptr;
  R_Consolefile = nullptr;
  ptr_R_WriteConsole = nullptr;
  ptr_R_WriteConsoleEx = write_console;
  started = true;
}

ConsoleCapture::ConsoleCapture() {
  captured.clear();
  capturing = true;
}

ConsoleCapture::~ConsoleCapture() { capturing = false; }

std::string ConsoleCapture::text() const { return captured; }

namespace detail {

RCall run_at_top_level(void (*fn)(void *), void *data) {
  Rboolean ok = R_ToplevelExec(fn, data);
  RCall call{ok == TRUE, ""};
  if (!call.ok) {
    // The buffer reads "Error: <message>" or "Error in <call> : <message>".
    std::string buffer = R_curErrorBuf();
    size_t start = buffer.find(": ");
    call.message = start == std::string::npos ? buffer : buffer.substr(start + 2);
    // R ends every error line with one newline, whether or not the message
    // had its own, so messages are compared without it.
    if (!call.message.empty() && call.message.back() == '\n') call.message.pop_back();
  }
  return call;
}

}  // namespace detail

void eval_r(const std::string &code) { parse_and_eval(code); }

double eval_r_number(const std::string &code) {
  SEXP value = PROTECT(parse_and_eval(code));
  double number = Rf_asReal(value);
  UNPROTECT(1);
  return number;
}

std::string deparse_r(const std::string &code) {
  SEXP value = PROTECT(parse_and_eval("paste(deparse(" + code + "), collapse = '')"));
  std::string text = CHAR(STRING_ELT(value, 0));
  UNPROTECT(1);
  return text;
}

}  // namespace brelmora_test
