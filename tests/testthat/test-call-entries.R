# The .Call entries against the .C entries they share their code with: the
# same numbers and the same generator state afterwards, argument checks that
# name the argument and touch nothing, the sampler's statuses and messages,
# and the classed conditions of both kinds of entry.

ns <- asNamespace("brelmora")
call_entry <- function(name, ...) .Call(get(paste0("C_", name), envir = ns), ...)

pool <- c(4L, 3L, 2L)
sources <- c(6L, 2L, 1L, 1L, 3L, 5L)  # 3 haplotypes x 2 rookeries
H <- 3L
R <- 2L

# The sampler through .C, with the matrix of (total - burnin) %/% thin rows
# or the trace files.
gibbs_c <- function(total, burnin, thin, fval0 = NULL, freq0 = NULL,
                    prefix = NULL, start = -1L, dprior = c(-1, 0),
                    pool_counts = pool) {
  to_files <- !is.null(prefix)
  rows <- if (to_files) 0 else max(0, (total - burnin) %/% thin)
  .C("gibbswrap", H, R, 1, as.integer(burnin), as.integer(total),
     pool_counts, sources, start, as.integer(thin), dprior,
     outmat = double(rows * R * (H + 1)), as.integer(to_files),
     if (to_files) prefix else "", 0L, 0L, as.integer(!is.null(fval0)),
     if (is.null(fval0)) double(R) else fval0,
     if (is.null(freq0)) double(H * R) else freq0, PACKAGE = "brelmora")
}

gibbs_call <- function(total, burnin, thin, fval0 = NULL, freq0 = NULL,
                       prefix = NULL, start = -1L, dprior = c(-1, 0),
                       pool_counts = pool, source_counts = sources) {
  call_entry("gibbs_run", pool_counts, source_counts, 1, as.integer(burnin),
             as.integer(total), as.integer(thin), start, dprior, fval0, freq0,
             prefix, 0L)
}

# Runs f after set.seed(seed); its value and the generator state afterwards.
seeded <- function(seed, f) {
  set.seed(seed)
  value <- f()
  list(value = value, seed = .Random.seed)
}

read_trace <- function(prefix) {
  bot <- scan(paste0(prefix, ".bot"), quiet = TRUE)
  frq <- scan(paste0(prefix, ".frq"), quiet = TRUE)
  n <- length(bot) / R
  cbind(matrix(bot, n, R, byrow = TRUE), matrix(frq, n, R * H, byrow = TRUE))
}

test_that("the sampler's .Call entry draws what gibbswrap draws", {
  start_fval <- c(0.25, 0.75)
  start_freq <- c(0.5, 0.25, 0.25, 0.125, 0.375, 0.5)
  # total, burn-in, thin, continuation; in 7/0/3 and 12/2/4 thin does not
  # divide total - burnin, and the .Call entry has the row .C has no room for.
  cases <- list(c(10, 0, 1, 0), c(11, 2, 3, 0), c(7, 0, 3, 0), c(12, 2, 4, 0),
                c(9, 1, 2, 1), c(7, 0, 3, 1))
  for (k in cases) {
    info <- paste(k, collapse = " ")
    fval0 <- if (k[4] == 1) start_fval
    freq0 <- if (k[4] == 1) start_freq
    by_c <- seeded(3, function() {
      capture.output(out <- gibbs_c(k[1], k[2], k[3], fval0, freq0))
      out
    })
    expect_silent(by_call <- seeded(3, function() gibbs_call(k[1], k[2], k[3], fval0, freq0)))
    g <- by_call$value
    expect_identical(g$status, 0L, info = info)
    expect_identical(g$message, "", info = info)
    expect_identical(by_call$seed, by_c$seed, info = info)
    recorded <- length(seq(k[2], k[1] - 1, by = k[3]))
    expect_identical(dim(g$draws), c(as.integer(recorded), R * (H + 1L)), info = info)
    shared <- (k[1] - k[2]) %/% k[3]
    expect_identical(g$draws[seq_len(shared), ],
                     matrix(by_c$value$outmat, shared)[seq_len(shared), ], info = info)
  }
})

test_that("the extra row and the trace files hold the sweeps the matrix records", {
  prefix <- tempfile("calltrace")
  c_prefix <- tempfile("ctrace")
  by_call <- seeded(8, function() gibbs_call(7, 0, 3, prefix = prefix))
  by_c <- seeded(8, function() gibbs_c(7, 0, 3, prefix = c_prefix))
  expect_identical(by_call$seed, by_c$seed)
  draws <- by_call$value$draws
  expect_identical(nrow(draws), 3L)
  expect_false(anyNA(draws))
  expect_equal(read_trace(prefix), draws, tolerance = 1e-9)
  for (ext in c(".bot", ".frq")) {
    expect_identical(readBin(paste0(prefix, ext), "raw", 1e5),
                     readBin(paste0(c_prefix, ext), "raw", 1e5))
  }
})

test_that("a negative burn-in records from sweep 0 on, into the first rows", {
  # Sweeps 1 and 4 are recorded; .C puts them in rows 3 and 4 of its 4.
  by_call <- seeded(2, function() gibbs_call(7, -5, 3))
  by_c <- seeded(2, function() gibbs_c(7, -5, 3))
  expect_identical(by_call$value$draws, matrix(by_c$value$outmat, 4)[3:4, ])
  expect_identical(by_call$seed, by_c$seed)
})

test_that("the last state is the chain's after its last sweep, recorded or not", {
  whole <- seeded(4, function() gibbs_call(16, 0, 1))$value
  set.seed(4)
  # Sweeps 2, 5 and 8 are recorded; sweeps 9 and 10 follow.
  first <- gibbs_call(11, 2, 3)
  expect_false(isTRUE(all.equal(first$last$fval, first$draws[3, 1:2])))
  second <- gibbs_call(5, 0, 1, first$last$fval, first$last$rookfreqval)
  expect_identical(second$draws, whole$draws[12:16, ])
  expect_identical(second$last$fval, unname(whole$draws[16, 1:2]))

  # No sweep: the state it started from.
  fval0 <- c(0.25, 0.75)
  freq0 <- c(0.5, 0.25, 0.25, 0.125, 0.375, 0.5)
  none <- gibbs_call(0, 0, 1, fval0, freq0)
  expect_identical(none$status, 0L)
  expect_identical(dim(none$draws), c(0L, 8L))
  expect_identical(none$last, list(fval = fval0, rookfreqval = freq0))
})

test_that("the deviates' .Call entries draw what n calls of the .C entries draw", {
  dirichlet <- list(c(1, 2, 3), c(0.001, 5), rep(1, 100), numeric(0))
  for (alpha in dirichlet) {
    K <- length(alpha)
    by_c <- seeded(11, function() {
      vapply(1:4, function(i) .C("rdirichwrap", alpha, K, out = double(K),
                                 PACKAGE = "brelmora")$out, double(K))
    })
    by_call <- seeded(11, function() call_entry("dirichlet_draws", 4L, alpha))
    expect_identical(by_call$value, matrix(by_c$value, K, 4), info = K)
    expect_identical(by_call$seed, by_c$seed, info = K)
  }
  multinomial <- list(list(10L, c(0.2, 0.3, 0.5)), list(0L, c(0.5, 0.5)),
                      list(1000L, c(0.1, 0.2, 0.3, 0.4)), list(1L, c(0.6, 0, 0.4)))
  for (m in multinomial) {
    K <- length(m[[2]])
    by_c <- seeded(12, function() {
      vapply(1:5, function(i) .C("rmnom", m[[1]], m[[2]], K, counts = integer(K),
                                 PACKAGE = "brelmora")$counts, integer(K))
    })
    by_call <- seeded(12, function() call_entry("multinomial_draws", 5L, m[[1]], m[[2]]))
    expect_identical(by_call$value, matrix(by_c$value, K, 5), info = K)
    expect_identical(by_call$seed, by_c$seed, info = K)
  }
  expect_identical(call_entry("dirichlet_draws", 0L, c(1, 2)), matrix(0, 2, 0))
})

test_that("the transforms' .Call entries give what the .C entries leave", {
  vectors <- list(c(0.2, 0.3, 0.1, 0.4), c(0.5, 0.5, 0), 1, c(NaN, 0.5, 0.5),
                  c(-1e300, 2, 0.5, 1e-310), numeric(0))
  for (v in vectors) {
    n <- length(v)
    expect_identical(call_entry("prop_to_coord", v),
                     .C("p_to_q2", v = v, n, NAOK = TRUE, PACKAGE = "brelmora")$v)
    expect_identical(call_entry("remainders", v),
                     .C("rem", v = v, n, NAOK = TRUE, PACKAGE = "brelmora")$v)
    for (contin in c(0L, 1L, 2L, NA)) {
      if (n == 0) next  # q_to_p2 always writes its last slot
      expect_identical(call_entry("coord_to_prop", v, contin),
                       .C("q_to_p2", v = v, n, contin, NAOK = TRUE,
                          PACKAGE = "brelmora")$v)
    }
    expect_identical(call_entry("stick_jacobian", v, 0L),
                     matrix(.C("dcmat", v, D = double((n + 1) * n), n, 0L,
                               NAOK = TRUE, PACKAGE = "brelmora")$D, n + 1, n))
  }
})

test_that("the likelihood's .Call entries give what the .C entries write", {
  rook <- c(5L, 3L, 2L, 1L, 4L, 6L)
  plain <- c(0.3, 0.7, 0.5, 0.3, 0.2, 0.1, 0.4, 0.5)
  packed <- c(0.4, -1, 0.5, 2, -0.3)
  for (transf in c(0L, 1L)) for (contin in c(0L, 1L)) for (full in c(0L, 1L)) {
    for (poolonly in c(0L, 1L)) {
      par <- if (transf == 1L) packed else plain
      if (transf == 1L && contin == 0L) par <- pnorm(packed)
      expected <- .C("loglik2wrap", lik = double(1), par, R, H, pool, rook,
                     integer(0), contin, transf, full, poolonly, 0L,
                     PACKAGE = "brelmora")$lik
      expect_identical(call_entry("nll_packed", par, R, H, pool, rook, contin,
                                  transf, full, poolonly, 0L), expected)
    }
  }
  expect_identical(call_entry("nll_plain", plain, R, H, pool, rook, 0L),
                   .C("loglik3wrap", lik = double(1), plain, R, H, pool, rook,
                      integer(0), 0L, PACKAGE = "brelmora")$lik)
  printed_c <- capture.output(invisible(.C("loglik3wrap", lik = double(1), plain,
                                           R, H, pool, rook, integer(0), 1L,
                                           PACKAGE = "brelmora")))
  expect_identical(capture.output(invisible(call_entry("nll_plain", plain, R, H,
                                                       pool, rook, 1L))),
                   printed_c)
})

test_that("the CODA files of the .Call entry have the .C entry's lines, their values exact", {
  mat <- c(0.25, 0.5, 0.75, 1, 2, 3, NA, NaN, -Inf, 1e-300, 1 / 3, 4e-7)
  base_c <- tempfile("codac")
  base_call <- tempfile("codacall")
  .C("BUGSoutwrap", mat, 2L, 1L, 4L, base_c, length(mat), NAOK = TRUE,
     PACKAGE = "brelmora")
  files <- call_entry("write_coda", mat, 2L, 1L, 4L, base_call, NULL)
  expect_identical(files, paste0(base_call, c(".ind", ".out")))
  expect_identical(readBin(files[1], "raw", 1e4),
                   readBin(paste0(base_c, ".ind"), "raw", 1e4))
  # The .C entry keeps its six decimals; the .Call entry writes what reads
  # back as the same double.
  lines_c <- strsplit(readLines(paste0(base_c, ".out")), " ")
  lines_call <- strsplit(readLines(files[2]), " ")
  expect_identical(vapply(lines_c, `[`, "", 1), vapply(lines_call, `[`, "", 1))
  expect_identical(vapply(lines_c, `[`, "", 2)[c(1, 10, 11, 12)],
                   c("0.250000", "0.000000", "0.333333", "0.000000"))
  expect_identical(scan(text = vapply(lines_call, `[`, "", 2), quiet = TRUE), mat)
})

# Good arguments of every .Call entry; each bad case replaces one of them.
good_arguments <- function(dir) {
  list(
    gibbs_run = list(pool = pool, sources = sources, prior_scale = 1,
                     burnin = 0L, total = 5L, thin = 1L, start = -1L,
                     dprior = c(-1, 0), fval0 = c(0.5, 0.5),
                     rookfreqval0 = rep(1 / 3, 6),
                     trace_prefix = file.path(dir, "trace"), print_every = 0L),
    dirichlet_draws = list(n = 2L, alpha = c(1, 2)),
    multinomial_draws = list(n = 2L, size = 5L, prob = c(0.5, 0.5)),
    categorical_draws = list(prob = c(0.5, 0.5, 0, 1), K = 2L,
                             group = c(2L, 1L, 1L)),
    integer_loci = list(columns = list(c(1L, 2L, NA), c(2L, 2L, NA), NULL, NULL),
                        ploidy = c(NA, 1L), is_source = c(1L, 0L, 1L),
                        dimnames = list(NULL, c("a", "a.1", "b", "b.1"))),
    prop_to_coord = list(p = c(0.5, 0.5)),
    coord_to_prop = list(v = c(0, 0), contin = 1L),
    remainders = list(p = c(0.5, 0.5)),
    stick_jacobian = list(x = c(0.5, 0.5), debug = 0L),
    nll_packed = list(par = rep(0.5, 6), R = 2L, H = 2L, pool = c(1L, 1L),
                      sources = c(1L, 1L, 1L, 1L), contin = 0L, transf = 0L,
                      full = 0L, poolonly = 0L, debug = 0L),
    nll_plain = list(par = rep(0.5, 6), R = 2L, H = 2L, pool = c(1L, 1L),
                     sources = c(1L, 1L, 1L, 1L), debug = 0L),
    write_coda = list(mat = c(1, 2), H = 0L, R = 1L, niter = 2L,
                      base = file.path(dir, "coda"), names = NULL))
}

# entry, argument, bad value
bad_arguments <- list(
  list("gibbs_run", "pool", c(4, 3, 2)),
  list("gibbs_run", "pool", c(4L, NA, 2L)),
  list("gibbs_run", "sources", sources[-1]),
  list("gibbs_run", "sources", as.double(sources)),
  list("gibbs_run", "sources", replace(sources, 2, NA)),
  list("gibbs_run", "prior_scale", 1L),
  list("gibbs_run", "prior_scale", c(1, 1)),
  list("gibbs_run", "burnin", NA_integer_),
  list("gibbs_run", "total", 5),
  list("gibbs_run", "total", integer(0)),
  list("gibbs_run", "thin", NA_integer_),
  list("gibbs_run", "start", "random"),
  list("gibbs_run", "dprior", c(-1L, 0L)),
  list("gibbs_run", "fval0", c(0.5, 0.3, 0.2)),
  list("gibbs_run", "fval0", NULL),
  list("gibbs_run", "rookfreqval0", NULL),
  list("gibbs_run", "rookfreqval0", rep(0.2, 5)),
  list("gibbs_run", "trace_prefix", NA_character_),
  list("gibbs_run", "trace_prefix", c("a", "b")),
  list("gibbs_run", "trace_prefix", 1),
  list("gibbs_run", "print_every", c(0L, 1L)),
  list("dirichlet_draws", "n", 2),
  list("dirichlet_draws", "n", NA_integer_),
  list("dirichlet_draws", "n", -1L),
  list("dirichlet_draws", "alpha", 1:2),
  list("dirichlet_draws", "alpha", c(1, -2)),
  list("dirichlet_draws", "alpha", rep(1, 101)),
  list("multinomial_draws", "n", "2"),
  list("multinomial_draws", "size", NA_integer_),
  list("multinomial_draws", "size", -1L),
  list("multinomial_draws", "size", 5),
  list("multinomial_draws", "prob", c(1L, 0L)),
  list("multinomial_draws", "prob", 1),
  list("multinomial_draws", "prob", c(-0.5, 1.5)),
  list("categorical_draws", "K", 0L),
  list("categorical_draws", "K", 201L),
  list("categorical_draws", "prob", c(0.5, 0.5, 0)),
  list("categorical_draws", "prob", c(1L, 0L, 0L, 1L)),
  list("categorical_draws", "prob", c(0.5, 0.5, 0, 0)),
  list("categorical_draws", "prob", c(0.5, NaN, 0, 1)),
  list("categorical_draws", "prob", c(1.5, -0.5, 0, 1)),
  list("categorical_draws", "group", c(2, 1, 1)),
  list("categorical_draws", "group", c(2L, 3L, 1L)),
  list("categorical_draws", "group", c(2L, NA, 1L)),
  list("integer_loci", "columns", list(1:3, 1:3, NULL)),
  list("integer_loci", "columns", list(1:3, NULL, NULL, NULL)),
  list("integer_loci", "columns", list(1:3, c(1, 2, 3), NULL, NULL)),
  list("integer_loci", "columns", list(1:2, 1:2, NULL, NULL)),
  list("integer_loci", "columns", c(1L, 2L)),
  list("integer_loci", "ploidy", c(NA, 3L)),
  list("integer_loci", "ploidy", c(1, 2)),
  list("integer_loci", "ploidy", 1L),
  list("integer_loci", "is_source", c(1L, 2L, 0L)),
  list("integer_loci", "is_source", c(TRUE, FALSE, TRUE)),
  list("integer_loci", "dimnames", list(NULL, c("a", "a.1"))),
  list("integer_loci", "dimnames", list("x", c("a", "a.1", "b", "b.1"))),
  list("integer_loci", "dimnames", NULL),
  list("prop_to_coord", "p", 1:2),
  list("coord_to_prop", "v", c(TRUE, FALSE)),
  list("coord_to_prop", "contin", 1),
  list("remainders", "p", "a"),
  list("stick_jacobian", "x", list(0.5)),
  list("stick_jacobian", "debug", c(0L, 0L)),
  list("nll_packed", "par", rep(0.5, 5)),
  list("nll_packed", "R", NA_integer_),
  list("nll_packed", "R", 0L),
  list("nll_packed", "H", 101L),
  list("nll_packed", "H", 2),
  list("nll_packed", "pool", c(1L, 1L, 1L)),
  list("nll_packed", "sources", c(1L, NA, 1L, 1L)),
  list("nll_packed", "contin", 0),
  list("nll_packed", "transf", 1:2),
  list("nll_packed", "full", NULL),
  list("nll_packed", "poolonly", TRUE),
  list("nll_packed", "debug", "no"),
  list("nll_plain", "par", rep(0.5, 7)),
  list("nll_plain", "R", 2),
  list("nll_plain", "pool", c(1, 1)),
  list("nll_plain", "sources", 1:3),
  list("nll_plain", "debug", NA),
  list("write_coda", "mat", 1:2),
  list("write_coda", "mat", 1),
  list("write_coda", "H", NA_integer_),
  list("write_coda", "H", -1L),
  list("write_coda", "R", 1),
  list("write_coda", "niter", c(2L, 2L)),
  list("write_coda", "base", NA_character_),
  list("write_coda", "base", c("a", "b")),
  list("write_coda", "niter", 0L),
  list("write_coda", "names", c("a", "b")),
  list("write_coda", "names", NA_character_),
  list("write_coda", "names", 1L)
)

test_that("a wrong argument of a .Call entry is a classed error naming it, and touches nothing", {
  dir <- tempfile("badargs")
  dir.create(dir)
  good <- good_arguments(dir)
  for (case in bad_arguments) {
    entry <- case[[1]]
    args <- good[[entry]]
    args[case[[2]]] <- list(case[[3]])
    info <- paste(entry, case[[2]], deparse(case[[3]]))
    set.seed(6)
    before <- .Random.seed
    printed <- capture.output(
      err <- tryCatch(do.call(call_entry, c(list(entry), unname(args))),
                      error = function(e) e))
    expect_s3_class(err, "brelmora_error_argument")
    expect_identical(class(err), c("brelmora_error_argument", "brelmora_error",
                                   "error", "condition"), info = info)
    expect_identical(err$argument, case[[2]], info = info)
    expect_null(err$call)
    expect_false(grepl("\n$", conditionMessage(err)), info = info)
    expect_identical(.Random.seed, before, info = info)
    expect_identical(list.files(dir), character(0), info = info)
  }
  # The good arguments do run (and write their files).
  for (entry in names(good)) {
    expect_no_error(capture.output(do.call(call_entry, c(list(entry), unname(good[[entry]])))))
  }
  expect_setequal(list.files(dir), c("trace.bot", "trace.frq", "coda.ind", "coda.out"))
})

test_that("sampler rejections come back as their status and message, printed by .C", {
  dir <- tempfile("rejected")
  dir.create(dir)
  many <- 101L
  # pool, sources, dprior, start, thin, prefix, status, message
  cases <- list(
    list(rep(1L, many), rep(1L, many * 2), c(-1, 0), -1L, 1L, NULL, 1L,
         "# haplotypes (101) exceeds maximum (100)"),
    list(pool, rep(1L, H * many), c(-1, double(many - 1)), -1L, 1L, NULL, 1L,
         "# rookeries (101) exceeds maximum (100)"),
    list(pool, c(6L, 2L, 1L, 0L, 0L, 0L), c(-1, 0), -1L, 1L, NULL, 2L,
         "Can't do Gibbs with all-missing loci ..."),
    list(pool, sources, c(-1, 0), 3L, 1L, NULL, 3L,
         "startfval must be between 0 and R"),
    list(pool, sources, c(-1, 0), -1L, 0L, NULL, 4L,
         "thin (0) must be at least 1"),
    list(pool, sources, c(-1, 0), -1L, 1L, file.path(dir, "none", "t"), 5L,
         sprintf("cannot create trace file %s", file.path(dir, "none", "t.bot"))))
  for (case in cases) {
    info <- case[[8]]
    g <- NULL
    expect_silent(g <- call_entry("gibbs_run", case[[1]], case[[2]], 1, 0L, 5L,
                                  case[[5]], case[[4]], case[[3]], NULL, NULL,
                                  case[[6]], 0L))
    expect_identical(g$status, case[[7]], info = info)
    expect_identical(g$message, case[[8]], info = info)
    expect_true(all(is.na(g$draws)), info = info)
    expect_true(all(is.na(unlist(g$last))), info = info)
    # gibbswrap prints the same message and returns nothing of it.
    Hc <- length(case[[1]])
    Rc <- length(case[[3]])
    to_files <- !is.null(case[[6]])
    printed <- capture.output(invisible(.C("gibbswrap", Hc, Rc, 1, 0L, 5L, case[[1]], case[[2]],
                                 case[[4]], case[[5]], case[[3]], outmat = double(0),
                                 as.integer(to_files), if (to_files) case[[6]] else "",
                                 0L, 0L, 0L, double(Rc), double(Hc * Rc),
                                 PACKAGE = "brelmora")))
    expect_identical(printed, case[[8]], info = info)
  }
})

test_that("a trace prefix longer than 100 bytes is refused before any file is made", {
  dir <- tempfile("prefix")
  dir.create(dir)
  long <- file.path(dir, strrep("p", 101 - nchar(dir) - 1))
  expect_identical(nchar(long, type = "bytes"), 101L)
  g <- gibbs_call(5, 0, 1, prefix = long)
  expect_identical(g$status, 5L)
  expect_match(g$message, "longer than 100 bytes")
  expect_identical(list.files(dir), character(0))
  # 100 bytes are taken as they are.
  ok <- gibbs_call(5, 0, 1, prefix = substr(long, 1, 100))
  expect_identical(ok$status, 0L)
  expect_length(list.files(dir), 2)
})

test_that("a write that fails is status 7 with the run's draws", {
  skip_if_not(file.access("/dev/full", 2) == 0, "no /dev/full")
  prefix <- tempfile("full")
  file.symlink("/dev/full", paste0(prefix, ".bot"))
  g <- gibbs_call(2000, 0, 1, prefix = prefix)
  expect_identical(g$status, 7L)
  expect_identical(g$message, sprintf("error writing trace file %s.bot", prefix))
  expect_identical(dim(g$draws), c(2000L, 8L))
  expect_false(anyNA(g$draws))
  expect_length(readLines(paste0(prefix, ".frq")), 2000)
})

test_that("a deviate's error inside a run is status 8 from .Call, a sampler error from .C", {
  prefix <- tempfile("dev")
  bad_pool <- c(-1L, 3L, 2L)
  set.seed(9)
  before <- .Random.seed
  g <- gibbs_call(5, 0, 1, prefix = prefix, pool_counts = bad_pool)
  expect_identical(g$status, 8L)
  expect_identical(g$message, "n < 0")
  expect_true(all(is.na(g$draws)))
  expect_true(all(is.na(unlist(g$last))))
  # The starting draws were made before the first sweep failed.
  expect_false(identical(.Random.seed, before))
  expect_identical(file.size(paste0(prefix, c(".bot", ".frq"))), c(0, 0))

  err <- tryCatch(gibbs_c(5, 0, 1, pool_counts = bad_pool), error = function(e) e)
  expect_identical(class(err), c("brelmora_error_sampler", "brelmora_error",
                                 "error", "condition"))
  expect_identical(conditionMessage(err), "n < 0")
  expect_null(err$argument)
})

test_that("errors of the .C entries are classed conditions too", {
  base <- tempfile("coda")
  dir.create(paste0(base, ".out"))
  # call, class, argument, message
  cases <- list(
    list(quote(.C("rdirichwrap", c(1, -1), 2L, out = double(2), PACKAGE = "brelmora")),
         "argument", "alpha", "shape parameter <0: 1, -1"),
    list(quote(.C("rmnom", -1L, c(0.5, 0.5), 2L, counts = integer(2), PACKAGE = "brelmora")),
         "argument", "n", "n < 0"),
    list(quote(.C("rmnom", 1L, c(-0.5, 0.5), 2L, counts = integer(2), PACKAGE = "brelmora")),
         "argument", "prob", "some P(i) < 0"),
    list(quote(.C("loglik3wrap", lik = double(1), double(1), 0L, 1L, integer(1),
                  integer(1), integer(0), 0L, PACKAGE = "brelmora")),
         "argument", "R", "number of rookeries (0) must lie between 1 and 100"),
    list(quote(.C("BUGSoutwrap", double(1), -1L, 1L, 1L, base, 1L, PACKAGE = "brelmora")),
         "argument", "H", "H, R, niter and the matrix length must be at least 0"),
    list(quote(.C("BUGSoutwrap", double(1), 0L, 1L, 1L, base, 1L, PACKAGE = "brelmora")),
         "file", NULL, paste0("Can't open output file ", base, ".out")))
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = function(e) e)
    info <- case[[4]]
    expect_identical(class(err), c(paste0("brelmora_error_", case[[2]]),
                                   "brelmora_error", "error", "condition"), info = info)
    expect_identical(err$argument, case[[3]], info = info)
    expect_identical(conditionMessage(err), case[[4]], info = info)
    expect_null(err$call)
  }
  # The .Call entry names its own arguments: the trials are 'size' there.
  err <- tryCatch(call_entry("multinomial_draws", 1L, -1L, c(0.5, 0.5)),
                  error = function(e) e)
  expect_identical(err$argument, "size")
  err <- tryCatch(call_entry("write_coda", 1, 0L, 1L, 1L, base, NULL),
                  error = function(e) e)
  expect_s3_class(err, "brelmora_error_file")
  expect_identical(err$argument, "base")
})

test_that("the capacities are the limits the entries keep", {
  caps <- call_entry("capacities")
  expect_identical(caps, c(haplotypes = 100L, sources = 100L, categories = 100L,
                           prefix_bytes = 100L, threads = 64L))
  at_limit <- call_entry("gibbs_run", rep(1L, caps[["haplotypes"]]),
                         rep(1L, 2 * caps[["haplotypes"]]), 1, 0L, 1L, 1L, -1L,
                         c(-1, 0), NULL, NULL, NULL, 0L)
  expect_identical(at_limit$status, 0L)
  expect_no_error(call_entry("dirichlet_draws", 1L, rep(1, caps[["categories"]])))
  expect_error(call_entry("dirichlet_draws", 1L, rep(1, caps[["categories"]] + 1)),
               class = "brelmora_error_argument")
})

test_that("the package library exports the public functions it holds and R_init_brelmora", {
  nm <- Sys.which("nm")
  skip_if(!nzchar(nm), "no nm")
  library_path <- getLoadedDLLs()[["brelmora"]][["path"]]
  symbols <- system2(nm, c("-D", "--defined-only", shQuote(library_path)),
                     stdout = TRUE)
  exported <- sub("^.* ", "", symbols)
  header <- readLines(system.file("include", "brelmora.h", package = "brelmora"))
  declared <- sub(".*?\\b(\\w+)\\(.*", "\\1",
                  header[which(header == "BRELMORA_EXPORT") + 1], perl = TRUE)
  expect_setequal(setdiff(exported, "R_init_brelmora"),
                  setdiff(declared, c("BUGSout", "tryfile", "irint", "aint", "log2",
                                      "skipcomm", "gettok", "scalloc", "salloc",
                                      "WarnError", "FatalError")))
  expect_true("R_init_brelmora" %in% exported)
  routines <- getDLLRegisteredRoutines("brelmora")
  expect_setequal(names(routines$.C),
                  c("gibbswrap", "rdirichwrap", "rmnom", "p_to_q2", "q_to_p2",
                    "rem", "dcmat", "loglik2wrap", "loglik3wrap", "BUGSoutwrap"))
  expect_true(all(names(routines$.C) %in% exported))
  expect_setequal(names(routines$.Call),
                  c("capacities", "gibbs_run", "dirichlet_draws", "multinomial_draws",
                    "prop_to_coord", "coord_to_prop", "remainders", "stick_jacobian",
                    "nll_packed", "nll_plain", "write_coda", "mixture_run", "ml_fit",
                    "ml_profile", "genotype_loglik", "genotype_moments", "genotype_run",
                    "categorical_draws", "integer_loci",
                    "duplicate_pairs"))
  # The .Call entries are found through their registration only.
  expect_false(any(grepl("^brelmora_", exported)))
  expect_identical(routines$.C$gibbswrap$numParameters, 18L)
})

test_that("a result too large for memory is a classed error naming the size's argument", {
  # 1e5 fractions ask for an 80 GB matrix; only where the system refuses
  # such a request instead of promising it.
  overcommit <- suppressWarnings(readLines("/proc/sys/vm/overcommit_memory", warn = FALSE))
  memory <- suppressWarnings(readLines("/proc/meminfo", n = 1, warn = FALSE))
  kb <- as.numeric(sub("\\D*(\\d+).*", "\\1", memory))
  skip_if(length(overcommit) != 1 || overcommit == "1" || !isTRUE(kb < 40e6),
          "the system may promise the memory")
  err <- tryCatch(call_entry("stick_jacobian", double(1e5), 0L), error = function(e) e)
  expect_s3_class(err, "brelmora_error_argument")
  expect_identical(err$argument, "x")
  expect_match(conditionMessage(err), "cannot be allocated")
})
