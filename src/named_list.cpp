/*
 * Copies a list's names into strings beside its element pointers once, on construction, so that
 * later lookups scan C++ memory without calling R. The SEXPs are held unprotected, so the list
 * must stay reachable for R while a NamedList is in use.
 */
#include "named_list.h"

#include "r_boundary.h"

namespace brelmora {
namespace {

struct NamesRequest {
  SEXP list;
  std::vector<std::pair<const char *, SEXP>> *found;
};

// Reading the names may run R code (an ALTREP names vector), so it runs
// guarded; it only fills a vector reserved beforehand.
void fetch_names(void *data) {
  auto *r = static_cast<NamesRequest *>(data);
  SEXP names = Rf_getAttrib(r->list, R_NamesSymbol);
  if (TYPEOF(names) != STRSXP) return;
  // The shorter length bounds both reads and, as found is as long as the list, the writes too.
  const R_xlen_t n = XLENGTH(names) < XLENGTH(r->list) ? XLENGTH(names) : XLENGTH(r->list);
  for (R_xlen_t i = 0; i < n; ++i)
    (*r->found)[static_cast<size_t>(i)] = {CHAR(STRING_ELT(names, i)), VECTOR_ELT(r->list, i)};
}

}  // namespace

NamedList::NamedList(SEXP x, const char *name, const char *argument)
    : name_(name), argument_(argument != nullptr ? argument : "") {
  if (TYPEOF(x) != VECSXP)
    raise_error(ErrorKind::kArgument, argument != nullptr ? argument : name,
                "'%s' must be a named list", name);
  std::vector<std::pair<const char *, SEXP>> found(static_cast<size_t>(XLENGTH(x)),
                                                    {nullptr, nullptr});
  NamesRequest request{x, &found};
  guarded(fetch_names, &request);
  // Slots that got no name still hold nullptr and are skipped.
  for (const auto &element : found)
    if (element.first != nullptr) elements_.emplace_back(element.first, element.second);
}

SEXP NamedList::find(const char *element) const {
  for (const auto &e : elements_)
    if (e.first == element) return e.second;
  return nullptr;
}

SEXP NamedList::get(const char *element) const {
  SEXP x = find(element);
  if (x == nullptr)
    raise_error(ErrorKind::kArgument, argument_.empty() ? element : argument_.c_str(),
                "'%s' must have an element '%s'", name_.c_str(), element);
  return x;
}

SEXP NamedList::get_or_null(const char *element) const {
  SEXP x = find(element);
  // An element stored as NULL is R_NilValue, not nullptr, so get accepts it, while here it looks
  // like a missing one.
  return x != nullptr ? x : R_NilValue;
}

}  // namespace brelmora
