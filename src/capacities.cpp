// The library's capacities, for R to check sizes against.
#include "brelmora.h"
#include "call_entries.h"
#include "call_results.h"
#include "deviates/dirichlet.h"
#include "likelihood/genotype_threads.h"
#include "r_boundary.h"
#include "sampler/trace_files.h"

// Builds a named integer vector of the library's limits inside run_entry. The vector is allocated
// first and held by Protected, then filled and labelled in one guarded call, because creating R
// strings can raise R's error.
extern "C" SEXP brelmora_capacities() {
  return brelmora::run_entry([]() -> SEXP {
    static const char *const names[] = {"haplotypes", "sources", "categories",
                                        "prefix_bytes", "threads"};
    static const int values[] = {MAXHAP, MAXROOK, brelmora::kMaxDirichletCategories,
                                 static_cast<int>(brelmora::kTracePrefixLimit),
                                 brelmora::kMostThreads};
    // Counted from values alone, while the loop indexes both arrays by position, so a new limit
    // needs its name at the same place.
    constexpr int kCount = sizeof(values) / sizeof(values[0]);
    brelmora::Protected result(brelmora::allocate_vector(INTSXP, kCount, "capacities"));
    SEXP vector = result.get();
    brelmora::guarded_call([vector] {
      // Protected because each Rf_mkChar may trigger a collection; once set as an attribute, the
      // labels are kept by the vector.
      SEXP labels = PROTECT(Rf_allocVector(STRSXP, kCount));
      for (int i = 0; i < kCount; ++i) {
        INTEGER(vector)[i] = values[i];
        SET_STRING_ELT(labels, i, Rf_mkChar(names[i]));
      }
      Rf_setAttrib(vector, R_NamesSymbol, labels);
      UNPROTECT(1);
    });
    return vector;
  });
}
