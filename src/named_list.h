// The elements of a named R list (a VECSXP with a names attribute), as the
// .Call entries take their prior and their settings. The names are read
// once, guarded, and an element is looked up by name; reading its value is
// left to the checks of call_arguments.h.
#ifndef BRELMORA_NAMED_LIST_H
#define BRELMORA_NAMED_LIST_H

#include <string>
#include <utility>
#include <vector>

#include <Rinternals.h>

namespace brelmora {

class NamedList {
 public:
  // x must be a list, or the error names `name`. A list without names has
  // no element to find. argument, when not null, is the name that every
  // error about a missing element reports in place of the element's.
  NamedList(SEXP x, const char *name, const char *argument = nullptr);

  // The element, or nullptr when the list has none of that name (the first
  // of several wins).
  SEXP find(const char *element) const;

  // The element; a missing one is an argument error naming it.
  SEXP get(const char *element) const;

  // The element, or R_NilValue when the list has none.
  SEXP get_or_null(const char *element) const;

 private:
  std::vector<std::pair<std::string, SEXP>> elements_;
  std::string name_;
  std::string argument_;
};

}  // namespace brelmora

#endif
