# Random calls of every .C and .Call entry of the package library. Run as
#   Rscript tests/fuzz/fuzz_entries.R <calls per entry> <seed> <report file>
# in a directory of its own (the sampler's trace files land there). Every
# call must end normally or with an ordinary R error; a crash or a sanitizer
# report ends this process, which the calling script (scripts/fuzz.sh)
# detects. A .Call entry that refuses a call must do so with a classed
# error (class brelmora_error); any other error of a .Call entry is a
# finding. Before each call its entry, number and sizes are appended to
# fuzz-calls.log, so the last line names the call that crashed; the same
# seed and budget repeat the same calls.

args <- commandArgs(trailingOnly = TRUE)
calls_per_entry <- if (length(args) >= 1) as.integer(args[1]) else 200L
seed <- if (length(args) >= 2) as.integer(args[2]) else 20261220L
report_file <- if (length(args) >= 3) args[3] else ""
suppressPackageStartupMessages(library(brelmora))

int_max <- .Machine$integer.max
# The most elements any one vector may have; sizes that need more are
# reduced to what this allows.
max_elements <- 200000

# ---- random values --------------------------------------------------------

pick <- function(x) x[[sample.int(length(x), 1L)]]
chance <- function(p) runif(1) < p

# Sizes at and around the edges the compiled code cares about.
edge_sizes <- c(NA_integer_, -int_max, -101L, -1L, 0L, 1L, 2L, 3L, 5L, 99L,
                100L, 101L, 1000L, 1000000L, int_max - 1L, int_max)
any_size <- function() if (chance(0.6)) pick(edge_sizes) else sample.int(150L, 1L)
small_size <- function(hi = 100L) pick(c(0L, 1L, 2L, 3L, hi, sample.int(hi, 3L)))

special_doubles <- c(NaN, NA_real_, Inf, -Inf, 0, -0, 1, -1, 0.5, 1e-300,
                     4.9e-324, 2.2e-308, 1e-310, 1e308, -1e308,
                     .Machine$double.xmax, 1 - 1e-16, 1 + 1e-15,
                     0.99999999, 0.9999999999, 2^31, -2^31, 1e16)
# n doubles: plain values, specials, or a mix.
doubles <- function(n) {
  n <- max(0, n)
  switch(sample.int(4L, 1L),
         runif(n),
         rexp(n) * pick(c(1, 1e-300, 1e300)),
         sample(special_doubles, n, replace = TRUE),
         ifelse(runif(n) < 0.2, sample(special_doubles, n, replace = TRUE),
                rnorm(n) * pick(c(1, 100, 1e10))))
}
# n proportions that sum to about 1, the main path of most entries.
proportions <- function(n) {
  n <- max(0, n)
  p <- rexp(n)
  if (n > 0) p / sum(p) else p
}

special_ints <- c(NA_integer_, -int_max, -1L, 0L, 1L, 2L, 100L, int_max,
                  int_max - 1L, 1073741824L)
ints <- function(n) {
  n <- max(0, n)
  switch(sample.int(3L, 1L),
         sample.int(20L, n, replace = TRUE) - 1L,
         sample(special_ints, n, replace = TRUE),
         ifelse(runif(n) < 0.1, sample(special_ints, n, replace = TRUE),
                sample.int(1000L, n, replace = TRUE)))
}
counts <- function(n) {
  n <- max(0, n)
  if (chance(0.7)) sample.int(10L, n, replace = TRUE) - 1L else ints(n)
}
flag <- function() pick(c(0L, 1L, 1L, 0L, -1L, 2L, NA_integer_, int_max))

# The length a size asks for, 0 for sizes that ask for none.
len <- function(n) if (is.na(n) || n < 0) 0 else as.double(n)

# ---- the entries -----------------------------------------------------------
# Each generator returns list(args = <the .C arguments after the name>,
# note = <the sizes, for the log>). Vectors have the lengths the caller of
# the entry must provide for the sizes passed, except in the calls that
# probe the compiled code's own size limits, which pass sizes beyond the
# limit with vectors of the length that remains plausible.

gen_gibbswrap <- function() {
  probe <- chance(0.25)
  if (probe) {
    # Beyond 100 haplotypes or rookeries the sampler refuses before it
    # reads any vector; the vectors are sized for at most 100 of each.
    H <- pick(c(101L, 1000L, int_max)); R <- small_size(5L)
    if (chance(0.5)) { R <- H; H <- small_size(5L) }
    nH <- min(len(H), 100); nR <- min(len(R), 100)
  } else {
    H <- if (chance(0.15)) pick(c(NA_integer_, -1L, 0L)) else small_size(12L)
    R <- if (chance(0.15)) pick(c(NA_integer_, -1L, 0L, 1L)) else small_size(8L)
    if (chance(0.05)) H <- 100L
    if (chance(0.05)) R <- 100L
    nH <- len(H); nR <- len(R)
  }
  thin <- if (chance(0.8)) pick(c(1L, 1L, 2L, 3L, 7L)) else pick(c(0L, -1L, NA_integer_, int_max))
  burnin <- if (chance(0.8)) sample.int(20L, 1L) - 1L else pick(c(-5L, -int_max, NA_integer_, int_max, 1000000L))
  span <- if (chance(0.9)) sample.int(60L, 1L) else pick(c(0L, -3L, int_max))
  total <- if (is.na(burnin)) span else as.integer(min(int_max, burnin + as.double(span)))
  if (chance(0.05)) total <- pick(c(NA_integer_, -1L, 0L, int_max))
  to_files <- if (chance(0.3)) pick(c(1L, 2L, int_max)) else pick(c(0L, 0L, -1L))
  columns <- nR * (nH + 1)
  # The compiled code reads NA as the smallest int.
  as_int <- function(x) if (is.na(x)) -2^31 else as.double(x)
  matrix_rows <- function() {
    if (to_files > 0 || as_int(thin) < 1) return(0)
    max(0, trunc((as_int(total) - as_int(burnin)) / as_int(thin)))
  }
  # A sweep costs about H * R draws; runs are kept to a few seconds so that
  # the budget goes into many calls.
  max_sweeps <- max(50, 2e5 %/% (nH * nR + 1))
  cap_sweeps <- function() {
    if (!probe && as_int(total) > max_sweeps) total <<- as.integer(max_sweeps)
  }
  cap_matrix <- function() {
    if (matrix_rows() * columns <= max_elements) return()
    # A shorter run writes fewer rows.
    burnin <<- as.integer(min(max(0, as_int(burnin)), 1000))
    thin <<- if (as_int(thin) < 1) 1L else as.integer(min(thin, 7L))
    total <<- as.integer(burnin + (max_elements %/% max(1, columns)) * thin)
  }
  cap_sweeps(); cap_matrix(); cap_sweeps()
  # Now and then a run that would take hours: it must end at the time
  # limit, which the sampler meets between sweeps.
  long_run <- !probe && chance(0.01)
  if (long_run) {
    total <- int_max; burnin <- int_max - 5L; thin <- 1L
  }
  rows <- matrix_rows()
  prefix <- pick(list(paste0("trace", sample.int(1e6, 1L)), "",
                      strrep("p", pick(c(99L, 100L, 101L, 300L))),
                      file.path("no-such-dir", "t"), "with space/../t"))
  startfval <- if (chance(0.7)) pick(c(-1L, 0L, 1L, 2L)) else pick(c(NA_integer_, -int_max, int_max, 101L, 3L))
  dprior <- if (chance(0.4)) c(-1, double(max(0, nR - 1)))[seq_len(nR)] else abs(doubles(nR))
  if (chance(0.1)) dprior <- doubles(nR)
  rooksamp <- counts(nH * nR)
  if (chance(0.05) && length(rooksamp) > 0) rooksamp[] <- 0L
  contrun <- if (chance(0.7)) pick(c(0L, 0L, 1L)) else flag()
  fval0 <- if (chance(0.6)) proportions(nR) else doubles(nR)
  freq0 <- if (chance(0.6)) as.vector(replicate(nR, proportions(nH))) else doubles(nH * nR)
  if (length(freq0) != nH * nR) freq0 <- doubles(nH * nR)
  args <- list(H, R, pick(c(1, 1, 0, -1, 0.5, 1e30, NaN, Inf, 1e-40)),
               burnin, total, counts(nH), rooksamp, startfval, thin, dprior,
               outmat = rep(NA_real_, rows * columns), to_files, prefix, 0L,
               pick(c(0L, 0L, 0L, 1L, 7L, -1L)), contrun, fval0, freq0)
  list(args = args, long_run = long_run,
       note = sprintf("H=%s R=%s burnin=%s total=%s thin=%s to_files=%s start=%s contrun=%s rows=%s",
                      H, R, burnin, total, thin, to_files, startfval, contrun, rows))
}

gen_rdirichwrap <- function() {
  if (chance(0.2)) {
    # Beyond 100 categories the draw is refused before alpha is read.
    ncat <- pick(c(101L, 1000L, int_max)); n <- 100
  } else {
    ncat <- if (chance(0.2)) pick(c(NA_integer_, -1L, -int_max, 0L, 100L)) else small_size(100L)
    n <- len(ncat)
  }
  alpha <- if (chance(0.5)) abs(doubles(n)) else doubles(n)
  list(args = list(alpha, ncat, out = double(n)), note = sprintf("ncat=%s", ncat))
}

gen_rmnom <- function() {
  ncat <- any_size()
  if (len(ncat) > max_elements) ncat <- as.integer(pick(c(max_elements, 101, 2)))
  n <- len(ncat)
  trials <- if (chance(0.7)) pick(c(0L, 1L, 10L, 1000L)) else pick(special_ints)
  p <- if (chance(0.6)) proportions(n) else doubles(n)
  if (chance(0.2) && n > 1) p <- p * pick(c(0.99999999, 1.00000001, 1.0001, 0.5))
  list(args = list(trials, p, ncat, counts = integer(n)),
       note = sprintf("n=%s ncat=%s", trials, ncat))
}

gen_q_to_p2 <- function() {
  n <- any_size()
  if (len(n) > max_elements) n <- as.integer(pick(c(max_elements, 101, 1)))
  list(args = list(v = doubles(len(n)), n, flag()), note = sprintf("n=%s", n))
}

# p_to_q2 and rem take one vector, converted in place, and its length.
gen_in_place <- function() {
  n <- any_size()
  if (len(n) > max_elements) n <- as.integer(pick(c(max_elements, 101, 1)))
  v <- if (chance(0.5)) proportions(len(n)) else doubles(len(n))
  list(args = list(v = v, n), note = sprintf("n=%s", n))
}

gen_dcmat <- function() {
  n <- any_size()
  # The derivative matrix has n(n + 1) elements.
  if (len(n) * (len(n) + 1) > max_elements) n <- as.integer(pick(c(300, 101, 1)))
  x <- if (chance(0.5)) runif(len(n)) else doubles(len(n))
  # Printing is exercised rarely and only on small matrices.
  debug <- if (len(n) <= 5 && chance(0.2)) 1L else pick(c(0L, 0L, 2L, -1L, NA_integer_))
  list(args = list(x, D = double(len(n) * (len(n) + 1)), n, debug),
       note = sprintf("n=%s debug=%s", n, debug))
}

likelihood_sizes <- function() {
  if (chance(0.3)) {
    # Sizes outside 1 to 100 are refused before any vector is read.
    bad <- pick(c(NA_integer_, -int_max, -1L, 0L, 101L, 1000L, int_max))
    good <- small_size(10L)
    sizes <- if (chance(0.5)) c(R = bad, H = good) else c(R = good, H = bad)
    nR <- min(len(sizes[["R"]]), 100); nH <- min(len(sizes[["H"]]), 100)
  } else {
    sizes <- c(R = small_size(if (chance(0.1)) 100L else 10L),
               H = small_size(if (chance(0.1)) 100L else 12L))
    sizes[sizes == 0L] <- 1L
    nR <- len(sizes[["R"]]); nH <- len(sizes[["H"]])
  }
  list(R = sizes[["R"]], H = sizes[["H"]], nR = nR, nH = nH)
}

likelihood_par <- function(nR, nH, packed) {
  if (packed) {
    n <- max(0, nR - 1) + nR * max(0, nH - 1)
    if (chance(0.5)) runif(n) else doubles(n)
  } else {
    c(if (chance(0.6)) proportions(nR) else doubles(nR),
      if (chance(0.6)) as.vector(replicate(nR, proportions(nH))) else doubles(nR * nH))
  }
}

gen_loglik2wrap <- function() {
  s <- likelihood_sizes()
  transf <- flag(); contin <- flag()
  debug <- if (s$nR * s$nH <= 6 && chance(0.1)) 1L else pick(c(0L, 2L, NA_integer_))
  par <- likelihood_par(s$nR, s$nH, packed = !is.na(transf) && transf == 1L)
  list(args = list(lik = double(1), par, s$R, s$H, counts(s$nH), counts(s$nH * s$nR),
                   integer(0), contin, transf, flag(), flag(), debug),
       note = sprintf("R=%s H=%s contin=%s transf=%s", s$R, s$H, contin, transf))
}

gen_loglik3wrap <- function() {
  s <- likelihood_sizes()
  debug <- if (s$nR * s$nH <= 6 && chance(0.1)) 1L else pick(c(0L, 2L, NA_integer_))
  list(args = list(lik = double(1), likelihood_par(s$nR, s$nH, packed = FALSE),
                   s$R, s$H, counts(s$nH), counts(s$nH * s$nR), integer(0), debug),
       note = sprintf("R=%s H=%s", s$R, s$H))
}

# The CODA writer's entry: a column-major matrix of niter rows and
# (H + 1) * R columns, its length, and the base name of the files base.ind
# and base.out. The entry checks the sizes against the length, so some calls
# pass a matrix shorter than the sizes ask for.
gen_BUGSoutwrap <- function() {
  H <- any_size(); R <- any_size(); niter <- any_size()
  nvar <- (len(H) + 1) * len(R)
  # The files get a line per variable and one per value: sizes that ask
  # for more lines than a vector may hold are reduced, as for the matrix,
  # except in the calls that pass a matrix too short for the sizes, which
  # the entry must refuse before it writes.
  needed <- len(niter) * nvar
  short <- needed > 0 && chance(0.2)
  if (!short && nvar * (len(niter) + 1) > max_elements) {
    H <- small_size(5L); R <- small_size(5L); niter <- small_size(50L)
    needed <- len(niter) * (len(H) + 1) * len(R)
  }
  n <- if (short) min(needed - 1, max_elements) %/% pick(c(1, 2, 1e9)) else needed
  base <- pick(list(paste0("coda", sample.int(1e6, 1L)), "",
                    strrep("c", pick(c(100L, 300L, 5000L))),
                    file.path("no-such-dir", "c")))
  list(args = list(doubles(n), H, R, niter, base, as.integer(n)),
       note = sprintf("H=%s R=%s niter=%s length=%.0f base=%d chars", H, R,
                      niter, n, nchar(base)))
}

# One row per entry. New entries are added here.
entries <- list(
  gibbswrap = gen_gibbswrap,
  rdirichwrap = gen_rdirichwrap,
  rmnom = gen_rmnom,
  p_to_q2 = gen_in_place,
  q_to_p2 = gen_q_to_p2,
  rem = gen_in_place,
  dcmat = gen_dcmat,
  loglik2wrap = gen_loglik2wrap,
  loglik3wrap = gen_loglik3wrap
)
# ---- entries that a build may not have yet ----
if (is.loaded("BUGSoutwrap", PACKAGE = "brelmora")) {
  entries$BUGSoutwrap <- gen_BUGSoutwrap
}

# ---- the .Call entries ------------------------------------------------------
# Each generator returns list(args = <the .Call arguments>, note = ...). Most
# calls are well formed; in the others one argument is replaced by a value
# of the wrong type or length, NA, or a size too large for memory.

hostile_values <- list(NULL, NA, NA_integer_, NA_real_, NA_character_, "a",
                       TRUE, 1.5, 1L, -1L, 0L, int_max, -int_max, integer(0),
                       double(0), c(1L, 2L), c(1, 2), list(1), sum, 1i,
                       as.raw(1), matrix(1L, 2, 2), seq_len(3),
                       as.character(1:2), c(NaN, Inf, -Inf))
# huge_ok = FALSE for entries whose work or result grows with a scalar:
# there a size of int_max asks for a run of hours or a result of some
# gigabytes, which may well fit in memory. The calls that ask for more
# memory than there is are made on purpose, and left alone.
hostile <- function(args, huge_ok = TRUE) {
  if (chance(0.5)) return(args)
  values <- if (huge_ok) hostile_values else Filter(function(v) !identical(v, int_max), hostile_values)
  args[sample.int(length(args), 1L)] <- list(pick(values))
  args
}
note_of <- function(args) {
  paste(vapply(names(args), function(a) {
    x <- args[[a]]
    sprintf("%s=%s[%.0f]", a, class(x)[1], as.double(length(x)))
  }, ""), collapse = " ")
}
call_case <- function(args, huge_ok = TRUE, spoil = TRUE) {
  if (spoil) args <- hostile(args, huge_ok)
  list(args = unname(args), note = note_of(args))
}
# The samplers of several pools take their data, the prior and the settings
# as two named lists. args names them one by one (the prior as
# contrib_prior, or hyper = c(shape, rate) when not NULL, with covariates =
# list(x, names, sd) for the covariate prior); one of them may
# be spoilt first, then the lists are packed and, when spoilt, the lists
# themselves: an element dropped, a kind that does not exist, a list that
# is not one.
# The covariates of R sources and M pools and effects of a state: K of
# them, their values huge or not finite now and then, their count not that
# of the names.
covariate_case <- function(R, M, some) {
  K <- sample.int(4L, 1L) - 1L
  n <- max(0, R) * max(0, M) * K
  list(x = some(rnorm(n) * pick(c(1, 1, 1e3)), doubles(some(n, n + 1L))),
       names = some(paste0("k", seq_len(K)), pick(list(seq_len(K), "k", NA_character_))),
       sd = some(pick(c(1, 0.1, 10)), pick(c(0, -1, NaN, Inf))),
       beta = some(rnorm(K), doubles(K + pick(c(0L, 1L)))))
}
chain_setting_names <- c("conditional", "burnin", "total", "thin", "start", "state",
                         "adapt", "keep_frequencies", "trace_prefix", "print_every",
                         "threads")
chain_case <- function(args, huge_ok = TRUE, spoil = TRUE) {
  if (spoil) args <- hostile(args, huge_ok)
  hyper <- args$hyper
  # A hostile hyper that is no vector (a function, a list) is both parameters.
  part <- function(i) if (is.atomic(hyper)) hyper[i] else hyper
  prior <- if (is.null(hyper)) list(kind = "independent", alpha = args$contrib_prior) else
    list(kind = "hierarchical", shape = part(1), rate = part(2))
  if (!is.null(hyper) && !is.null(args$covariates)) {
    # A hostile covariates that is no list is all three of its parts.
    covariates <- args$covariates
    element <- function(name) if (is.list(covariates)) covariates[[name]] else covariates
    prior <- list(kind = "covariates", x = element("x"), names = element("names"),
                  shape = part(1), rate = part(2), sd = element("sd"))
  }
  settings <- args[intersect(chain_setting_names, names(args))]
  if (spoil && chance(0.1)) prior$kind <- pick(list("dirichlet", NA_character_, 1L, NULL))
  if (spoil && chance(0.1)) prior[pick(names(prior))] <- NULL
  if (spoil && chance(0.1)) settings[pick(names(settings))] <- NULL
  if (spoil && chance(0.05)) settings <- unname(settings)
  if (spoil && chance(0.05)) prior <- pick(hostile_values)
  data <- args[setdiff(names(args), c("contrib_prior", "hyper", "covariates",
                                      chain_setting_names))]
  call_case(c(data, list(prior = prior, settings = settings)), spoil = FALSE)
}
maybe_prefix <- function() {
  if (chance(0.6)) return(NULL)
  pick(list(paste0("calltrace", sample.int(1e6, 1L)), "",
            strrep("q", pick(c(99L, 100L, 101L, 300L))),
            file.path("no-such-dir", "t")))
}

gen_call_gibbs_run <- function() {
  H <- if (chance(0.05)) 101L else small_size(8L)
  R <- if (chance(0.05)) 101L else small_size(6L)
  burnin <- if (chance(0.8)) sample.int(10L, 1L) - 1L else pick(c(-5L, -int_max))
  thin <- if (chance(0.8)) pick(c(1L, 2L, 3L)) else pick(c(0L, -1L, int_max))
  total <- as.integer(min(int_max, max(0, burnin) + sample.int(40L, 1L)))
  if (chance(0.05)) total <- pick(c(0L, -1L))
  if (H * R > 200) total <- min(total, 20L)
  # A matrix of 2^31 rows of 8 values, more than any memory here: refused,
  # classed.
  huge <- chance(0.03)
  if (huge) {
    H <- 3L; R <- 2L; burnin <- 0L; thin <- 1L; total <- int_max
  }
  continued <- chance(0.3)
  args <- list(pool = counts(H), sources = counts(H * R),
               prior_scale = pick(c(1, 0, 0.5, 1e30, NaN, -1)), burnin = burnin,
               total = total, thin = thin,
               start = pick(c(-1L, 0L, 1L, 2L, 3L, 101L, -int_max)),
               dprior = if (chance(0.5)) c(-1, double(max(0, R - 1)))[seq_len(R)] else abs(doubles(R)),
               fval0 = if (continued) proportions(R) else NULL,
               rookfreqval0 = if (continued) doubles(H * R) else NULL,
               trace_prefix = maybe_prefix(), print_every = pick(c(0L, 0L, 7L)))
  call_case(args, huge_ok = FALSE, spoil = !huge)
}

gen_call_dirichlet_draws <- function() {
  K <- if (chance(0.1)) 101L else small_size(100L)
  n <- pick(c(0L, 1L, 3L, 10L))
  # 100 x 2^31 doubles: more than any memory here.
  huge <- chance(0.03)
  if (huge) { n <- int_max; K <- 100L }
  call_case(list(n = n, alpha = if (chance(0.5)) abs(doubles(K)) else doubles(K)),
            huge_ok = FALSE, spoil = !huge)
}

gen_call_multinomial_draws <- function() {
  K <- if (chance(0.05)) 1000L else small_size(20L)
  n <- pick(c(0L, 1L, 3L, 10L))
  huge <- chance(0.03)
  if (huge) { n <- int_max; K <- 1000L }
  p <- if (chance(0.6) || huge) proportions(K) / 2 else doubles(K)
  call_case(list(n = n, size = if (chance(0.7)) pick(c(0L, 1L, 10L, 1000L)) else pick(special_ints),
                 prob = p), huge_ok = FALSE, spoil = !huge)
}

gen_call_categorical_draws <- function() {
  K <- if (chance(0.05)) pick(c(0L, 201L, 1000L)) else small_size(20L)
  G <- max(1L, small_size(5L))
  prob <- if (chance(0.6)) as.vector(replicate(G, proportions(max(K, 1L)))) else doubles(max(K, 1L) * G)
  n <- pick(c(0L, 1L, 10L, 100L))
  group <- if (chance(0.8)) sample.int(G, n, replace = TRUE) else pick(list(special_ints, as.double(seq_len(n))))
  call_case(list(prob = prob, K = if (chance(0.9)) as.integer(K) else pick(special_ints), group = group),
            huge_ok = FALSE, spoil = TRUE)
}

gen_call_integer_loci <- function() {
  n <- small_size(30L)
  L <- small_size(4L)
  column <- function() {
    if (chance(0.1)) return(pick(list(doubles(n), as.character(seq_len(n)), NULL, integer(0))))
    values <- pick(list(c(1L, 2L, 3L), c(-2L, 7L), c(int_max, -int_max), special_ints))
    v <- values[sample.int(length(values), n, replace = TRUE)]
    v[runif(n) < 0.3] <- NA_integer_
    v
  }
  columns <- lapply(seq_len(2L * L), function(i) column())
  names <- paste0("c", seq_len(2L * L))
  call_case(list(columns = columns,
                 ploidy = if (chance(0.9)) sample(c(NA, 1L, 2L), L, replace = TRUE) else pick(special_ints),
                 is_source = if (chance(0.9)) sample(0:1, n, replace = TRUE) else pick(special_ints),
                 dimnames = if (chance(0.9)) list(NULL, names) else pick(list(NULL, list(NULL, "a"), names))),
            huge_ok = FALSE, spoil = TRUE)
}

gen_call_vector <- function(with_switch = FALSE) {
  n <- any_size()
  if (len(n) > max_elements) n <- as.integer(pick(c(max_elements, 101, 1)))
  v <- if (chance(0.5)) proportions(len(n)) else doubles(len(n))
  args <- list(v = v)
  if (with_switch) args$switch <- flag()
  call_case(args)
}
gen_call_prop_to_coord <- function() gen_call_vector()
gen_call_remainders <- function() gen_call_vector()
gen_call_coord_to_prop <- function() gen_call_vector(with_switch = TRUE)

gen_call_stick_jacobian <- function() {
  n <- pick(c(0L, 1L, 2L, 5L, 50L, 300L))
  # (n + 1) x n doubles for n = 1e5: 80 GB.
  if (chance(0.03)) n <- 100000L
  debug <- if (n <= 5 && chance(0.2)) 1L else pick(c(0L, 2L, NA_integer_))
  call_case(list(x = if (chance(0.5)) runif(n) else doubles(n), debug = debug),
            spoil = n < 100000L)
}

gen_call_nll <- function(packed) {
  s <- likelihood_sizes()
  transf <- if (packed) flag() else 0L
  debug <- if (s$nR * s$nH <= 6 && chance(0.1)) 1L else pick(c(0L, 2L, NA_integer_))
  par <- likelihood_par(s$nR, s$nH, packed = !is.na(transf) && transf == 1L)
  args <- list(par = par, R = s$R, H = s$H, pool = counts(s$nH),
               sources = counts(s$nH * s$nR))
  if (packed) args <- c(args, list(contin = flag(), transf = transf, full = flag(),
                                   poolonly = flag()))
  call_case(c(args, list(debug = debug)))
}
gen_call_nll_packed <- function() gen_call_nll(TRUE)
gen_call_nll_plain <- function() gen_call_nll(FALSE)

gen_call_write_coda <- function() {
  H <- small_size(5L); R <- small_size(5L); niter <- small_size(50L)
  needed <- niter * (H + 1) * R
  n <- if (chance(0.2) && needed > 0) needed - 1 else needed
  # A size of int_max with rows to write asks for more values than the
  # matrix holds; with no rows the entry refuses the write.
  if (chance(0.1)) { H <- pick(c(int_max, -1L, NA_integer_)); niter <- max(1L, niter); n <- 10 }
  nvar <- if (is.na(H) || H < 0 || H == int_max) 0 else (H + 1) * R
  names <- if (chance(0.5) || nvar > 1000) NULL else paste0("v", seq_len(nvar))
  call_case(list(mat = doubles(n), H = H, R = R, niter = niter,
                 base = pick(list(paste0("callcoda", sample.int(1e6, 1L)), "",
                                  file.path("no-such-dir", "c"))),
                 names = names))
}

# The maximum-likelihood fits: count matrices of small random shapes (at
# times with counts near the int range, or with a dimension attribute that
# lies), start values and settings around their edges.
ml_count_matrix <- function(rows, columns) {
  x <- if (chance(0.9)) sample.int(10L, rows * columns, replace = TRUE) - 1L else counts(rows * columns)
  if (length(x) > 0 && chance(0.05)) x[sample.int(length(x), 1L)] <- int_max
  if (chance(0.05)) return(x)
  dim(x) <- c(rows, columns)
  x
}
ml_proportion_matrix <- function(rows, columns) {
  if (chance(0.2)) return(doubles(rows * columns))
  if (rows * columns == 0) return(matrix(double(0), rows, columns))
  matrix(replicate(columns, proportions(rows)), rows, columns)
}
ml_settings <- function() {
  list(maxit = if (chance(0.8)) pick(c(1L, 2L, 5L, 20L, 100L)) else pick(c(0L, -1L, NA_integer_)),
       tol = if (chance(0.8)) pick(c(1e-8, 1e-4, 1e-14)) else pick(c(0, -1, NaN, Inf)))
}
ml_size <- function(hi) if (chance(0.9)) sample.int(hi, 1L) else pick(c(0L, 1L, hi))
ml_flag <- function() if (chance(0.9)) pick(c(0L, 1L)) else flag()
# Counts that can mostly be fitted: every pool and source sample non-empty.
ml_counts <- function(H, R, M) {
  pools <- ml_count_matrix(H, M)
  sources <- ml_count_matrix(H, R)
  if (chance(0.8) && is.matrix(pools) && is.matrix(sources) && H > 0) {
    pools[1, ] <- pools[1, ] + 1L
    sources[1, ] <- sources[1, ] + 1L
  }
  list(pools = pools, sources = sources)
}
gen_call_ml_fit <- function() {
  H <- ml_size(12L); R <- ml_size(6L); M <- ml_size(3L)
  start <- if (chance(0.5)) NULL else ml_proportion_matrix(R, M)
  settings <- ml_settings()
  data <- ml_counts(H, R, M)
  call_case(list(pools = data$pools, sources = data$sources, full = ml_flag(),
                 start = start, maxit = settings$maxit, tol = settings$tol,
                 se = ml_flag()))
}
gen_call_ml_profile <- function() {
  H <- ml_size(8L); R <- ml_size(4L); M <- ml_size(2L)
  settings <- ml_settings()
  data <- ml_counts(H, R, M)
  full <- ml_flag()
  args <- list(pools = data$pools, sources = data$sources, full = full,
               contributions = ml_proportion_matrix(R, M),
               frequencies = ml_proportion_matrix(H, R),
               loglik = if (chance(0.8)) -runif(1, 0, 100) else pick(special_doubles),
               cutoff = if (chance(0.8)) 3.84 else pick(special_doubles),
               which = if (chance(0.8)) seq_len(max(0, as.double(R) * M)) else ints(pick(c(1L, 2L))),
               maxit = settings$maxit, tol = settings$tol)
  # Mostly around a real fit of the counts, where the profile fits run.
  fit <- if (chance(0.7)) tryCatch(
    .Call(get("C_ml_fit", envir = asNamespace("brelmora")), data$pools,
          data$sources, full, NULL, 100L, 1e-8, 0L), error = function(e) NULL)
  if (!is.null(fit) && is.finite(fit$loglik)) {
    args$contributions <- fit$contributions
    args$frequencies <- fit$frequencies
    args$loglik <- fit$loglik
  }
  call_case(args)
}

gen_call_mixture_run <- function() {
  # Mostly calls that run, so that the sweeps see odd but valid values.
  valid <- chance(0.7)
  some <- function(good, bad) if (valid || chance(0.8)) good else bad
  H <- some(sample.int(if (chance(0.05)) 150L else 8L, 1L), small_size(3L))
  R <- some(sample.int(if (chance(0.05)) 120L else 6L, 1L), small_size(3L))
  M <- pick(c(0L, 1L, 1L, 2L, 3L))
  burnin <- some(sample.int(10L, 1L) - 1L, pick(c(-5L, -int_max, NA_integer_)))
  thin <- some(pick(c(1L, 2L, 3L)), pick(c(0L, -1L, int_max)))
  total <- as.integer(min(int_max, max(0, burnin, na.rm = TRUE) + sample.int(40L, 1L)))
  if (H * R * max(1L, M) > 300) total <- min(total, 10L)
  # Draws of 2^31 rows: more than any memory here; refused, classed.
  huge <- chance(0.03)
  if (huge) { H <- 3L; R <- 2L; M <- 1L; burnin <- 0L; thin <- 1L; total <- int_max }
  hierarchical <- chance(0.4)
  covariates <- if (hierarchical && chance(0.4)) covariate_case(R, M, some)
  state <- NULL
  if (chance(0.3)) {
    theta <- matrix(some(replicate(M, proportions(R)), doubles(R * M)), R, M)
    q <- matrix(some(replicate(R, proportions(H)), doubles(H * R)), H, R)
    state <- list(theta = theta, q = q,
                  mu = if (hierarchical && is.null(covariates)) proportions(R),
                  beta = if (!is.null(covariates)) covariates$beta,
                  concentration = if (hierarchical) some(pick(c(1, 20, 1e-3)), pick(c(0, -1, NaN, 1e-300))),
                  tuning = if (hierarchical) c(log(0.3), 0, some(pick(c(0, 3, 49)), pick(c(50, NaN))), 0, 0))
    if (!valid && chance(0.3)) state[[pick(names(state))]] <- pick(hostile_values)
  }
  sources <- matrix(some(sample.int(10L, H * R, replace = TRUE) - 1L, counts(H * R)), H, R)
  if (valid && R > 0) sources[1, ] <- sources[1, ] + 1L
  args <- list(pools = matrix(some(counts(H * M), ints(H * M)), H, M),
               sources = sources,
               prior_scale = some(pick(c(1, 1, 1e-4, 1e-8, 1e-30, 1e30)), pick(c(0, NaN, -1, 1e-31))),
               contrib_prior = some(pick(list(proportions(R), rep(1e-8, R), c(0, rep(1, R))[seq_len(R)])),
                                    doubles(R)),
               hyper = if (hierarchical) some(pick(list(c(2, 0.1), c(1e-3, 1e3), c(0.01, 100), c(50, 0.01))),
                                              doubles(2)),
               covariates = covariates[c("x", "names", "sd")],
               conditional = chance(0.3), burnin = burnin, total = total, thin = thin,
               start = some(pick(c(-1L, -1L, 0L, 1L, R)), pick(c(R + 1L, -2L, NA_integer_))),
               state = state, adapt = chance(0.5), keep_frequencies = chance(0.5),
               trace_prefix = maybe_prefix(), print_every = pick(c(0L, 0L, 7L)))
  chain_case(args, huge_ok = FALSE, spoil = !huge && !valid)
}

# Genotype data: L loci of ploidy 1 or 2 and 1 to 4 alleles, N animals
# whose codes are mostly valid, and R sources' allele counts.
genotype_data <- function(valid) {
  some <- function(good, bad) if (valid || chance(0.8)) good else bad
  L <- some(sample.int(5L, 1L), small_size(3L))
  ploidy <- some(sample(1:2, L, replace = TRUE), ints(L))
  n_alleles <- some(sample.int(4L, L, replace = TRUE), ints(L))
  A <- pmax(1L, pmin(ifelse(is.na(n_alleles), 1L, n_alleles), 4L))
  S <- sum(A)
  N <- some(sample.int(12L, 1L) - 1L, small_size(3L))
  R <- some(sample.int(5L, 1L), small_size(3L))
  codes <- sapply(rep(A, each = 2), function(a) {
    x <- sample.int(a, N, replace = TRUE)
    x[runif(N) < 0.2] <- NA_integer_
    if (!valid && chance(0.2)) x[sample.int(max(1L, N), 1L)] <- pick(c(0L, a + 1L, -1L, int_max))
    x[seq_len(N)]
  })
  alleles <- matrix(as.integer(unlist(codes)), N, 2 * L)
  # Every animal's alleles are in the counts of the sources, so that
  # leave-one-out mostly runs.
  counts <- matrix(some(sample.int(6L, S * R, replace = TRUE), counts(S * R)), S, R)
  if (valid) counts <- counts + 2L * N
  list(ploidy = ploidy, n_alleles = n_alleles, alleles = alleles,
       counts = matrix(as.integer(counts), S, R),
       prior = some(pick(list(rep(0.5, S), rexp(S), rep(1e-300, S))), doubles(S)),
       N = N, R = R, S = S, L = L, A = A)
}

gen_call_genotype_loglik <- function() {
  valid <- chance(0.6)
  d <- genotype_data(valid)
  leave_out <- if (valid || chance(0.8)) sample.int(d$R + 1L, d$N, TRUE) - 1L else ints(d$N)
  call_case(list(alleles = d$alleles, ploidy = d$ploidy, n_alleles = d$n_alleles,
                 source_counts = d$counts, allele_prior = d$prior, leave_out = leave_out,
                 threads = pick(c(1L, 1L, 2L, 3L, 0L, int_max))), spoil = !valid)
}

gen_call_duplicate_pairs <- function() {
  valid <- chance(0.6)
  N <- small_size(30L)
  L <- small_size(70L)
  codes <- matrix(if (valid) sample(c(0L, 1L, 2L, 3L, 300L), N * L, TRUE) else ints(N * L),
                  N, L)
  call_case(list(codes = codes, min_loci = pick(c(1L, 2L, L, 0L, NA_integer_)),
                 min_match = pick(c(0.9, 0, 1, 0.5, NaN, -1, 2)),
                 threads = pick(c(1L, 2L, 3L, 0L, int_max))), spoil = !valid)
}

gen_call_genotype_moments <- function() {
  valid <- chance(0.6)
  d <- genotype_data(valid)
  call_case(list(ploidy = d$ploidy, n_alleles = d$n_alleles, source_counts = d$counts,
                 allele_prior = d$prior), spoil = !valid)
}

gen_call_genotype_run <- function() {
  valid <- chance(0.7)
  some <- function(good, bad) if (valid || chance(0.8)) good else bad
  d <- genotype_data(valid)
  M <- some(sample.int(3L, 1L), pick(c(0L, -1L, NA_integer_)))
  R <- d$R
  pools <- if (is.na(M) || M < 1L) 1L else M
  hierarchical <- chance(0.4)
  covariates <- if (hierarchical && chance(0.4)) covariate_case(R, pools, some)
  state <- NULL
  if (R >= 1 && chance(0.3)) {
    q <- matrix(some(as.double(unlist(lapply(seq_len(R), function(r) lapply(d$A, proportions)))),
                     doubles(R * d$S)), d$S, R)
    state <- list(theta = matrix(some(replicate(pools, proportions(R)), doubles(R * pools)), R),
                  q = q,
                  mu = if (hierarchical && is.null(covariates)) proportions(R),
                  beta = if (!is.null(covariates)) covariates$beta,
                  concentration = if (hierarchical) some(pick(c(1, 20, 1e-3)), pick(c(0, -1, NaN))),
                  tuning = if (hierarchical) c(log(0.3), 0, some(pick(c(0, 3, 49)), pick(c(50, NaN))), 0, 0))
    if (!valid && chance(0.3)) state[[pick(names(state))]] <- pick(hostile_values)
  }
  args <- list(pool_alleles = d$alleles,
               pool_of = some(sample.int(pools, d$N, TRUE), ints(d$N)),
               M = M, ploidy = d$ploidy, n_alleles = d$n_alleles, source_counts = d$counts,
               allele_prior = d$prior,
               contrib_prior = some(pick(list(proportions(R), rep(1e-8, R))), doubles(R)),
               hyper = if (hierarchical) some(pick(list(c(2, 0.1), c(1e-3, 1e3))), doubles(2)),
               covariates = covariates[c("x", "names", "sd")],
               conditional = chance(0.4), burnin = some(sample.int(5L, 1L) - 1L, -1L),
               total = some(sample.int(30L, 1L), pick(c(-1L, NA_integer_))),
               thin = some(pick(c(1L, 2L)), 0L),
               start = some(pick(c(-1L, 0L, 1L, R)), pick(c(R + 1L, -2L))),
               state = state, adapt = chance(0.5), keep_frequencies = chance(0.5),
               print_every = 0L, threads = pick(c(1L, 1L, 2L, 0L, int_max)))
  chain_case(args, spoil = !valid)
}

call_entries <- list(
  capacities = function() list(args = list(), note = ""),
  gibbs_run = gen_call_gibbs_run,
  dirichlet_draws = gen_call_dirichlet_draws,
  multinomial_draws = gen_call_multinomial_draws,
  categorical_draws = gen_call_categorical_draws,
  integer_loci = gen_call_integer_loci,
  prop_to_coord = gen_call_prop_to_coord,
  coord_to_prop = gen_call_coord_to_prop,
  remainders = gen_call_remainders,
  stick_jacobian = gen_call_stick_jacobian,
  nll_packed = gen_call_nll_packed,
  nll_plain = gen_call_nll_plain,
  write_coda = gen_call_write_coda,
  ml_fit = gen_call_ml_fit,
  ml_profile = gen_call_ml_profile,
  mixture_run = gen_call_mixture_run,
  genotype_loglik = gen_call_genotype_loglik,
  genotype_moments = gen_call_genotype_moments,
  duplicate_pairs = gen_call_duplicate_pairs,
  genotype_run = gen_call_genotype_run
)

# ---- running the calls -----------------------------------------------------

# R's .C surrounds every vector with guard bytes and names an argument whose
# guard was overwritten; such an error is a write out of bounds.
is_overrun <- function(message) grepl("over-run|under-run", message)
per_call_seconds <- 10

call_log <- file("fuzz-calls.log", open = "w")
log_call <- function(name, i, note) {
  writeLines(sprintf("%s #%d %s", name, i, note), call_log)
  flush(call_log)
}

run_call <- function(name, call) {
  long_run <- isTRUE(call$long_run)
  dot_call <- isTRUE(call$dot_call)
  sink(nullfile())
  on.exit(sink(), add = TRUE)
  setTimeLimit(elapsed = if (long_run) 1 else per_call_seconds, transient = TRUE)
  on.exit(setTimeLimit(), add = TRUE)
  outcome <- tryCatch({
    if (dot_call) {
      routine <- get(paste0("C_", name), envir = asNamespace("brelmora"))
      do.call(.Call, c(list(routine), call$args))
    } else {
      do.call(.C, c(list(name), call$args,
                    list(NAOK = !chance(0.05), PACKAGE = "brelmora")))
    }
    "ok"
  }, error = function(e) {
    if (dot_call && !inherits(e, "brelmora_error") &&
        !grepl("time limit", conditionMessage(e))) {
      structure("finding", message = paste("unclassed error:", conditionMessage(e)))
    } else if (is_overrun(conditionMessage(e))) {
      structure("finding", message = conditionMessage(e))
    } else if (grepl("time limit", conditionMessage(e)) && !long_run) {
      structure("finding", message = "did not end within the time limit")
    } else {
      structure("error", message = conditionMessage(e))
    }
  }, interrupt = function(e) structure("error", message = "interrupt"))
  outcome
}

set.seed(seed)
results <- list()
findings <- character()
# The R errors met, by entry and message, so that a report shows which
# checks the calls reached.
error_messages <- character()
started <- proc.time()[["elapsed"]]
all_entries <- c(entries, stats::setNames(call_entries, paste0(".Call:", names(call_entries))))
for (name in names(all_entries)) {
  tally <- c(ok = 0L, error = 0L, finding = 0L)
  for (i in seq_len(calls_per_entry)) {
    call <- all_entries[[name]]()
    if (startsWith(name, ".Call:")) call$dot_call <- TRUE
    log_call(name, i, call$note)
    # The sampler and the deviates draw from R's generator, and a run cut
    # short by the time limit draws a varying amount: the calls that follow
    # stay the same only if the fuzzer's own stream is put back.
    stream <- .Random.seed
    outcome <- run_call(sub("^\\.Call:", "", name), call)
    assign(".Random.seed", stream, envir = globalenv())
    tally[[outcome]] <- tally[[outcome]] + 1L
    if (outcome == "error") {
      # Numbers vary from call to call; the message's shape is what counts.
      first_line <- gsub("-?[0-9][0-9.e+-]*|-?inf", "#", sub("\n.*", "", attr(outcome, "message")))
      error_messages <- c(error_messages, sprintf("%s: %s", name, substr(first_line, 1, 90)))
    }
    if (outcome == "finding") {
      findings <- c(findings, sprintf("%s #%d (%s): %s", name, i, call$note,
                                      attr(outcome, "message")))
    }
  }
  results[[name]] <- tally
}
close(call_log)

lines <- c(sprintf("fuzz: seed %d, %d calls per entry, %.1f s", seed,
                   calls_per_entry, proc.time()[["elapsed"]] - started),
           sprintf("  %-24s %6d calls: %6d returned, %6d R errors, %d findings",
                   names(results), vapply(results, sum, 1L),
                   vapply(results, `[[`, 1L, "ok"),
                   vapply(results, `[[`, 1L, "error"),
                   vapply(results, `[[`, 1L, "finding")),
           "  R errors met:",
           sprintf("    %5d  %s", as.vector(table(error_messages)),
                   names(table(error_messages))),
           if (length(findings)) paste("  finding:", findings) else "  no findings")
cat(lines, sep = "\n", file = if (nzchar(report_file)) report_file else "")
if (length(findings)) quit(status = 3)
