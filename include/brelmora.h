/*
 * brelmora: mixed stock analysis.
 *
 * The one public header of the native library. Every function below has C
 * linkage. Entries meant for R's .C interface take every argument by
 * pointer; the working functions behind them take sizes and flags by value
 * and serve C callers.
 *
 * Matrices inside the library are stored row by row with a row stride of
 * 100 elements: per-rookery rows of haplotype values (element [r][h] at
 * r * MAXHAP + h) and per-haplotype rows of rookery values (element [h][r]
 * at h * MAXROOK + r).
 */
#ifndef BRELMORA_H
#define BRELMORA_H

#include <stdio.h>
#include <math.h>

#define MAXHAP 100  /* capacity of the working arrays, haplotypes */
#define MAXROOK 100 /* capacity of the working arrays, rookeries */

/* The library is compiled with hidden symbols; the functions declared here
 * are the ones it exports. */
#if defined(__GNUC__)
#define BRELMORA_EXPORT __attribute__((visibility("default")))
#else
#define BRELMORA_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Gibbs sampler ---------------------------------------------------- */

/* Runs the Gibbs sampler and returns its status:
 *   0  the run completed;
 *   1  H or R exceeds 100;
 *   2  no haplotype, or a rookery sample whose counts sum to 0;
 *   3  startfval greater than R (fresh start only);
 *   4  thin below 1;
 *   5  a trace file (prefix.bot or prefix.frq) cannot be created;
 *   6  from_R is 0 and the sampler's own matrix of draws cannot be obtained;
 *   7  the run completed but a write to a trace file failed (e.g. a full
 *      disk): the files are incomplete.
 * Every rejection prints its message through Rprintf before any sweep and
 * closes the trace files. The matrix of draws is never written past its
 * nrec = (total - burnin) / thin rows; the sampler's own matrix (from_R 0,
 * to_files not positive) is released before the function returns. R's
 * generator state is held open for the run and saved once at its end, also
 * when a deviate's R error or a user interrupt (looked for between sweeps)
 * ends it; the trace files are then closed with their complete lines. */
BRELMORA_EXPORT
int gibbs(int H, int R, float priorscale, int burnin, int total,
          const int *poolsamp, const int *rooksamp, int startfval, int thin,
          float *dprior, double *outmat, int to_files, const char *outprefix,
          int from_R, int print_every, int contrun, const float *fval0,
          const float *rookfreqval0);

/* R entry of the sampler: R's column-major matrices become rows of stride
 * 100 and doubles become floats. Argument 14 is not read. */
BRELMORA_EXPORT
int gibbswrap(const int *H, const int *R, const double *priorscale,
              const int *burnin, const int *total, const int *poolsamp,
              const int *rooksamp, const int *startfval, const int *thin,
              const double *dprior, double *outmat, const int *to_files,
              char **outprefix, const void *unused, const int *print_every,
              const int *contrun, const double *fval0,
              const double *rookfreqval0);

/* ---- Random deviates -------------------------------------------------- */

/* One Dirichlet deviate of ncat (at most 100) categories. */
BRELMORA_EXPORT
void rdirich(const double *alpha, int ncat, double *out);
BRELMORA_EXPORT
void rdirichwrap(const double *alpha, const int *ncat, double *out);
BRELMORA_EXPORT
void frdirich(const float *alpha, int ncat, float *out);

/* One multinomial deviate of n trials over ncat categories. With rescale
 * exactly 1, genmul corrects a sum of probabilities slightly above its limit
 * in place. */
BRELMORA_EXPORT
void genmul(int n, double *p, int ncat, int *counts, int rescale);
BRELMORA_EXPORT
void rmnom(const int *n, double *p, const int *ncat, int *counts);
BRELMORA_EXPORT
void fgenmul(int n, const float *p, int ncat, int *counts, int rescale);

/* ---- Parameter transforms --------------------------------------------- */

BRELMORA_EXPORT
void p_to_q(double *v, int n);
/* R entry of p_to_q. */
BRELMORA_EXPORT
void p_to_q2(double *v, const int *n);
BRELMORA_EXPORT
void q_to_p(double *v, int n, int contin);
BRELMORA_EXPORT
void q_to_p2(double *v, const int *n, const int *contin);
BRELMORA_EXPORT
void rem(double *v, const int *n);
BRELMORA_EXPORT
void dcmat(const double *x, double *D, const int *n, const int *debug);

/* ---- Likelihood ------------------------------------------------------- */

BRELMORA_EXPORT
double multilik(const double *prob, const int *count, int n, int full,
                int debug);
BRELMORA_EXPORT
void trans_par(double *poolfreq, double *rookfreqval, const double *par,
               int R, int H, int contin, int transf);
BRELMORA_EXPORT
void invtrans_par(double *poolfreq, double *rookfreqval, const double *par,
                  int R, int H, int contin);
BRELMORA_EXPORT
void loglik2wrap(double *lik, const double *par, const int *R, const int *H,
                 const int *poolsamp, const int *rooksamp, const void *unused,
                 const int *contin, const int *transf, const int *full,
                 const int *poolonly, const int *debug);
BRELMORA_EXPORT
void loglik3wrap(double *lik, const double *par, const int *R, const int *H,
                 const int *poolsamp, const int *rooksamp, const void *unused,
                 const int *debug);

/* ---- Support: CODA writer and utilities -------------------------------- */
/* These serve C callers, except BUGSoutwrap; their messages go to the
 * standard error stream. Only BUGSoutwrap is part of the library that R
 * loads: no R path uses the others, and BUGSout, tryfile, scalloc, salloc
 * and FatalError end the process with exit on failure. They are compiled
 * into the console program and other C programs. */

/* Writes the column-major matrix mat of niter rows and (H + 1) * R columns
 * as CODA files: base.ind holds "var<v> <first line> <last line>" for each
 * column v = 1, 2, ..., and base.out holds, column after column, niter
 * lines "<j> <value>" with j = 1..niter and six decimals. Both files are
 * created or emptied first, so a count of zero leaves two empty files. When
 * a file cannot be opened, or written and closed completely, the process
 * ends with status 1 for the index file and 2 for the output file. */
BRELMORA_EXPORT
void BUGSout(const double *mat, int H, int R, int niter, const char *base);

/* R entry of the CODA writer: the files and lines of BUGSout, with
 * non-finite values spelled as R prints them (NA, NaN, Inf, -Inf). length
 * is the number of doubles in mat; the sizes are checked before anything
 * is read or opened: H, R, niter and length at least 0 and (H + 1) * R *
 * niter values at most length. Nothing ends the process: a bad size, a
 * file that cannot be opened ("Can't open output file <name>") or a write
 * that fails ("Can't write output file <name>") is an R error, and every
 * file opened is closed. Compiled into the library that R loads. */
BRELMORA_EXPORT
void BUGSoutwrap(const double *mat, const int *H, const int *R,
                 const int *niter, char **base, const int *length);

/* Opens base followed by ext, for writing ("w") when for_writing is
 * non-zero, else for reading. The joined name has no length limit. When the
 * file cannot be opened, prints "Can't open output file <name>" (or "input")
 * and an empty line, with the whole name, and exits with exit_status. */
BRELMORA_EXPORT
FILE *tryfile(const char *base, const char *ext, int for_writing,
              int exit_status);

/* The nearest int, halves away from zero: 2.5 gives 3, -2.5 gives -3,
 * -0.7 gives -1. Values beyond the int range give INT_MAX or INT_MIN, a
 * value that is not a number gives 0. */
BRELMORA_EXPORT
int irint(double x);
/* The integer part of x, truncated toward zero: 2.7 gives 2, -2.5 gives
 * -2; a value that is not a number stays one. */
BRELMORA_EXPORT
double aint(double x);
/* log2 has the C library's prototype, so this declaration and the one in
 * <math.h> agree. A program linked with brelmora's objects gets the
 * library's definition, ln x / ln 2; the package library that R loads does
 * not contain it. */
BRELMORA_EXPORT
double log2(double x);
/* Reads lines from stream into buffer (at most size - 1 characters at a
 * time) until one is not a comment, that is, does not start with '#' after
 * blanks and tabs. Returns the number of those leading blanks and tabs, the
 * line staying whole in the buffer; at end of input (or a read error) the
 * buffer is empty and the result 0. A line longer than the buffer is read
 * in pieces, each judged as a line of its own. A size below 2 reads
 * nothing and returns 0 (a size of 1 leaves the buffer empty). */
BRELMORA_EXPORT
int skipcomm(FILE *stream, char *buffer, int size);
/* Splits string with strtok at blanks, commas and tabs and stores the
 * numbers of the tokens, as "%f" reads them, in values[0..], up to
 * max_values; returns how many were stored. A token that does not start
 * with a number ends the scan; a token of white space only (a line end) is
 * passed over. The separators that end tokens are overwritten, and strtok's
 * state is left inside the string. A max_values of 0 stores nothing and
 * leaves the string as it is. */
BRELMORA_EXPORT
unsigned int gettok(char *string, unsigned int max_values, float *values);
/* Zero-filled storage of count * size bytes, or null when either is 0. Out
 * of memory: prints "Sorry: out of memory" and exits with status 12. */
BRELMORA_EXPORT
void *scalloc(unsigned int count, unsigned int size);
/* Storage of size bytes (not cleared), or null for 0. Every success adds
 * size to a process-wide single-precision total, never decreased. Out of
 * memory: prints "Sorry: out of memory" and "(tried to allocate <size>
 * bytes, total allocation so far=<total>)" and exits with status 12. */
BRELMORA_EXPORT
void *salloc(unsigned int size);
/* Prints "<code>: <message>" and a line end; returns fprintf's result. */
BRELMORA_EXPORT
int WarnError(const char *message, int code);
/* Prints message and a line end and exits with exit_status. */
BRELMORA_EXPORT
void FatalError(const char *message, int exit_status)
#if defined(__GNUC__)
    __attribute__((noreturn))
#endif
    ;

#ifdef __cplusplus
}
#endif

#endif /* BRELMORA_H */
