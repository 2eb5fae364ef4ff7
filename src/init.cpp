// Registration of every native routine with R: the .C entries with the
// types of their arguments, the .Call entries with their counts, and the
// working functions that other packages may call through R_GetCCallable.
// R finds nothing by its symbol name.
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include "brelmora.h"
#include "call_entries.h"
#include "likelihood/mixture_calls.h"

namespace {

// Any function as R's DL_FUNC; through void (*)(void), which converts to
// and from every function type without a warning.
template <class Function>
DL_FUNC as_dl_func(Function *function) {
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)(void)>(function));
}

// gibbswrap (argument 14), loglik2wrap and loglik3wrap (argument 7) take
// one argument that they never read, of any type. .C cannot pass an
// argument registered as ANYSXP (it tries to convert it to that type), so
// these three entries are registered with their counts and no types.
R_NativePrimitiveArgType rdirichwrap_types[] = {REALSXP, INTSXP, REALSXP};
R_NativePrimitiveArgType rmnom_types[] = {INTSXP, REALSXP, INTSXP, INTSXP};
R_NativePrimitiveArgType p_to_q2_types[] = {REALSXP, INTSXP};
R_NativePrimitiveArgType q_to_p2_types[] = {REALSXP, INTSXP, INTSXP};
R_NativePrimitiveArgType rem_types[] = {REALSXP, INTSXP};
R_NativePrimitiveArgType dcmat_types[] = {REALSXP, REALSXP, INTSXP, INTSXP};
R_NativePrimitiveArgType BUGSoutwrap_types[] = {REALSXP, INTSXP, INTSXP,
                                                INTSXP,  STRSXP, INTSXP};

#define C_ENTRY(name, count) \
  { #name, as_dl_func(&name), count, name##_types }
#define C_ENTRY_UNTYPED(name, count) \
  { #name, as_dl_func(&name), count, nullptr }

const R_CMethodDef c_entries[] = {
    C_ENTRY_UNTYPED(gibbswrap, 18),   C_ENTRY(rdirichwrap, 3),
    C_ENTRY(rmnom, 4),                C_ENTRY(p_to_q2, 2),
    C_ENTRY(q_to_p2, 3),              C_ENTRY(rem, 2),
    C_ENTRY(dcmat, 4),                C_ENTRY_UNTYPED(loglik2wrap, 12),
    C_ENTRY_UNTYPED(loglik3wrap, 8),  C_ENTRY(BUGSoutwrap, 6),
    {nullptr, nullptr, 0, nullptr}};

#define CALL_ENTRY(name, count) \
  { #name, as_dl_func(&brelmora_##name), count }

const R_CallMethodDef call_entries[] = {
    CALL_ENTRY(capacities, 0),        CALL_ENTRY(gibbs_run, 12),
    CALL_ENTRY(dirichlet_draws, 2),   CALL_ENTRY(multinomial_draws, 3),
    CALL_ENTRY(prop_to_coord, 1),     CALL_ENTRY(coord_to_prop, 2),
    CALL_ENTRY(remainders, 1),        CALL_ENTRY(stick_jacobian, 2),
    CALL_ENTRY(nll_packed, 10),       CALL_ENTRY(nll_plain, 6),
    CALL_ENTRY(write_coda, 6),        CALL_ENTRY(mixture_run, 5),
    CALL_ENTRY(ml_fit, 7),            CALL_ENTRY(ml_profile, 10),
    CALL_ENTRY(genotype_loglik, 7),   CALL_ENTRY(genotype_moments, 4),
    CALL_ENTRY(genotype_run, 9),      CALL_ENTRY(categorical_draws, 3),
    CALL_ENTRY(integer_loci, 4),      CALL_ENTRY(duplicate_pairs, 4),
    {nullptr, nullptr, 0}};

#define C_CALLABLE(name) \
  R_RegisterCCallable("brelmora", #name, as_dl_func(&name))

}  // namespace

// The one symbol R looks up by name.
extern "C" BRELMORA_EXPORT void R_init_brelmora(DllInfo *dll) {
  R_registerRoutines(dll, c_entries, call_entries, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
  C_CALLABLE(gibbs);
  C_CALLABLE(multilik);
  C_CALLABLE(trans_par);
  C_CALLABLE(rdirich);
  C_CALLABLE(genmul);
}
