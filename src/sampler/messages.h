// The messages of a sampler run that explain a rejection or a failure. On
// the .C path (and for C callers) they are printed on R's console as they
// come; the .Call entry collects them and hands them back with the status.
#ifndef BRELMORA_SAMPLER_MESSAGES_H
#define BRELMORA_SAMPLER_MESSAGES_H

#include <string>

namespace brelmora {

class RunMessages {
 public:
  explicit RunMessages(bool collect) : collect_(collect) {}

  // A rejection or failure message, printf-style: printed, or collected.
  void report(const char *format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;

  // A notice for the console only (collected runs drop it).
  void notice(const char *text);

  // The collected messages, without the line end of the last one.
  std::string collected() const;

 private:
  bool collect_;
  std::string text_;
};

}  // namespace brelmora

#endif
