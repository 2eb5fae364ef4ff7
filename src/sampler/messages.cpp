/*
 * Formats a run's messages and either prints them at once or appends them to text_ for the caller
 * to fetch at the end.
 */
#include "sampler/messages.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include <R_ext/Print.h>

namespace brelmora {

void RunMessages::report(const char *format, ...) {
  va_list args;
  va_start(args, format);
  if (!collect_) {
    Rvprintf(format, args);
    va_end(args);
    return;
  }
  // Measuring the length consumes args, so the second formatting pass needs its own copy of the
  // list.
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text_.append(text.data(), static_cast<size_t>(length));
  }
  va_end(again);
}

void RunMessages::notice(const char *text) {
  if (!collect_) Rprintf("%s", text);
}

std::string RunMessages::collected() const {
  // Trims a copy, so later reports still append after the stored line ends.
  std::string text = text_;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace brelmora
