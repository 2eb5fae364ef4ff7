# Plots of fits and comparisons: they draw for one pool and for several,
# for every type, with and without the truth, with either point estimate,
# put the graphical settings back, and refuse bad arguments before they
# draw. Their look is checked by eye, not here.

long_names <- c("NW Florida", "Brazil (Bahia)", "Quintana Roo", "Costa Rica")

# The example data with long source names.
named_data <- function() {
  data <- example_data()
  colnames(data$sources) <- long_names
  data
}

one_pool_fit <- local({
  fit <- NULL
  function() {
    if (is.null(fit)) fit <<- random_fit(named_data(), chains = 3, draws = 40)
    fit
  }
})

# A fit of three pools in the form of the sampler of several pools: the
# pools' counts as a matrix, the draws' columns "<pool>:<source>", pool
# after pool. The draws are random; the plots only need their shape.
pool_names <- c("North shelf", "South", "Barbados")

several_pool_fit <- function(chains = 2, draws = 30) {
  data <- named_data()
  fit <- random_fit(data, chains = chains, draws = draws)
  columns <- paste(rep(pool_names, each = length(long_names)), long_names,
                   sep = ":")
  fit$contributions <- coda::mcmc.list(lapply(seq_len(chains), function(k) {
    draws <- do.call(cbind, replicate(length(pool_names),
                                      random_proportions(draws, length(long_names)),
                                      simplify = FALSE))
    colnames(draws) <- columns
    coda::mcmc(draws)
  }))
  fit$data$pool <- matrix(rep(data$pool, length(pool_names)),
                          ncol = length(pool_names),
                          dimnames = list(haplotype = names(data$pool),
                                          pool = pool_names))
  fit$settings$pools <- pool_names
  fit
}

one_pool_truth <- stats::setNames(c(0.5, 0.25, 0.15, 0.1), long_names)
several_truth <- matrix(c(0.5, 0.25, 0.15, 0.1, 0.1, 0.2, 0.3, 0.4,
                          0.25, 0.25, 0.25, 0.25), 4, 3,
                        dimnames = list(long_names, pool_names))

# Fits of a kind of their own, whose estimates come with pools and medians
# as the tables of several pools give them.
pooled_estimates_fit <- function(shift = 0, pools = pool_names) {
  structure(list(shift = shift, pools = pools), class = "pooled_test_fit")
}

registerS3method("msa_estimates", "pooled_test_fit", function(fit, level = 0.95, ...) {
  cells <- expand.grid(source = long_names, pool = fit$pools,
                       stringsAsFactors = FALSE)
  estimate <- seq(0.1, 0.6, length.out = nrow(cells)) + fit$shift
  out <- data.frame(pool = cells$pool, source = cells$source,
                    estimate = estimate, sd = 0.05, median = estimate - 0.01,
                    lower = estimate - 0.1, upper = estimate + 0.1,
                    stringsAsFactors = FALSE)
  attr(out, "level") <- level
  out
}, envir = asNamespace("brelmora"))

# Draws `expr` into PNG files (one per page) and gives the number of
# pages written; every page must hold a drawing.
pages_drawn <- function(expr, width = 700, height = 500) {
  dir <- tempfile("plots")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  grDevices::png(file.path(dir, "page%02d.png"), width = width, height = height)
  tryCatch(force(expr), finally = grDevices::dev.off())
  files <- list.files(dir, full.names = TRUE)
  expect_true(all(file.size(files) > 1000))
  length(files)
}

test_that("a fit of one pool plots every type, with and without the truth", {
  fit <- one_pool_fit()
  cases <- list(
    list(type = "intervals"),
    list(type = "intervals", point = "median", level = 0.8, truth = one_pool_truth),
    list(type = "intervals", truth = unname(one_pool_truth), main = "Rookeries"),
    list(type = "trace"),
    list(type = "trace", truth = rev(one_pool_truth)),
    list(type = "density"),
    list(type = "density", truth = one_pool_truth, xlab = "share")
  )
  for (args in cases) {
    label <- deparse(args, nlines = 1L)
    pages <- pages_drawn(expect_identical(do.call(plot, c(list(fit), args)), fit,
                                          label = label))
    expect_identical(pages, 1L, label = label)
  }
})

test_that("a fit of several pools gives intervals a panel per pool, traces and densities a page per pool", {
  fit <- several_pool_fit()
  expect_identical(pages_drawn(plot(fit, truth = several_truth), 900, 700), 1L)
  expect_identical(pages_drawn(plot(fit, point = "median", truth = t(several_truth))), 1L)
  expect_identical(pages_drawn(plot(fit, type = "trace", truth = several_truth)), 3L)
  expect_identical(pages_drawn(plot(fit, type = "density")), 3L)
  expect_identical(pages_drawn(plot(fit, type = "density", pools = c("Barbados", "South"))), 2L)
  expect_identical(pages_drawn(plot(fit, type = "trace", pools = 2)), 1L)
  expect_identical(pages_drawn(plot(fit, pools = "South", truth = several_truth)), 1L)
})

test_that("a fit of several pools from the sampler plots as the hand-made one does", {
  data <- named_data()
  data$pool <- cbind(bay = data$pool, reef = rev(data$pool))
  names(dimnames(data$pool)) <- c("haplotype", "pool")
  fit <- msa_bayes(data, chains = 2, burnin = 10, draws = 20, seed = 1,
                   progress = FALSE)
  truth <- cbind(bay = one_pool_truth, reef = rev(one_pool_truth))
  expect_identical(pages_drawn(plot(fit, truth = truth)), 1L)
  expect_identical(pages_drawn(plot(fit, type = "trace", truth = truth)), 2L)
  expect_identical(pages_drawn(plot(fit, type = "density", pools = "reef")), 1L)
})

test_that("chains of a single draw still plot their density", {
  fit <- random_fit(named_data(), chains = 2, draws = 1)
  expect_identical(pages_drawn(plot(fit, type = "density")), 1L)
  expect_identical(pages_drawn(plot(fit, type = "trace")), 1L)
})

test_that("plots put the graphical settings back", {
  grDevices::png(tempfile(fileext = ".png"))
  on.exit(grDevices::dev.off())
  graphics::par(cex = 0.7, mai = c(1, 1, 0.5, 0.5))
  settings <- c("mfrow", "cex", "mai", "omi")
  before <- graphics::par(settings)
  plot(several_pool_fit(), type = "trace")
  plot(one_pool_fit())
  plot(msa_compare(pooled_estimates_fit()))
  expect_identical(graphics::par(settings), before)
})

test_that("the truth is taken by name in either orientation", {
  truth <- brelmora:::check_truth(t(several_truth[4:1, 3:1]), long_names, pool_names)
  expect_identical(truth, several_truth,
                   ignore_attr = TRUE)
  expect_identical(dimnames(truth), list(source = long_names, pool = pool_names))
  one <- brelmora:::check_truth(rev(one_pool_truth), long_names, "pool")
  expect_identical(one[, 1], one_pool_truth)
})

test_that("a comparison of several pools keeps a pool column and the medians", {
  a <- pooled_estimates_fit()
  cmp <- msa_compare(A = a, B = pooled_estimates_fit(0.02), level = 0.9)
  expect_identical(names(cmp), c("pool", "fit", "source", "estimate", "median",
                                 "lower", "upper"))
  expect_identical(levels(cmp$pool), pool_names)
  expect_identical(levels(cmp$source), long_names)
  expect_identical(nrow(cmp), 24L)
  # Pool by pool, source by source, the fits next to each other.
  expect_identical(as.character(cmp$pool[1:8]), rep(pool_names[1], 8))
  expect_identical(as.character(cmp$fit[1:4]), c("A", "B", "A", "B"))
  expected <- msa_estimates(a, level = 0.9)
  rows <- cmp[cmp$fit == "A", ]
  at <- match(paste(rows$pool, rows$source), paste(expected$pool, expected$source))
  expect_equal(rows$estimate, expected$estimate[at])
  expect_equal(rows$median, expected$median[at])
  out <- capture.output(print(cmp))
  expect_match(out[2], "^ *pool +source +A +B")
  expect_true(any(grepl("^ *Barbados +Quintana Roo", out)))
  expect_error(msa_compare(A = a, B = pooled_estimates_fit(pools = pool_names[1:2])),
               "fit 'B' does not have the pools and sources of fit 'A'",
               class = "brelmora_error_argument")
})

test_that("a comparison plots a panel per pool, with the truth and either point", {
  cmp <- msa_compare(A = pooled_estimates_fit(), B = pooled_estimates_fit(0.02),
                     C = pooled_estimates_fit(-0.02))
  expect_identical(pages_drawn(expect_identical(plot(cmp, truth = several_truth), cmp)), 1L)
  expect_identical(pages_drawn(plot(cmp, point = "median")), 1L)
  # Medians where the fit has them, its estimates where it has none.
  one <- msa_compare(ML = msa_ml(named_data(), model = "conditional"))
  expect_true(all(is.na(one$median)))
  expect_identical(brelmora:::comparison_points(one, "median"), one$estimate)
  expect_identical(brelmora:::comparison_points(cmp, "median"), cmp$median)
  expect_identical(brelmora:::comparison_points(cmp, "mean"), cmp$estimate)
  expect_identical(pages_drawn(plot(one, truth = one_pool_truth, point = "median")), 1L)
})

# Small fits under the two priors that draw parameters of their own: the
# covariate prior with two covariates of the sources, and the hierarchical
# prior of two pools.
covariate_fit <- local({
  fit <- NULL
  function() {
    if (is.null(fit)) {
      covariates <- data.frame(source = long_names, size = c(1.2, -0.4, 0.3, -1.1),
                               shelf = c(-1, 1, 0.5, -0.5))
      fit <<- msa_bayes(named_data(), contrib_prior = msa_covariates(covariates),
                        chains = 2, burnin = 50, draws = 60, seed = 3,
                        progress = FALSE)
    }
    fit
  }
})

hierarchical_fit <- local({
  fit <- NULL
  function() {
    if (is.null(fit)) {
      data <- named_data()
      data$pool <- cbind(bay = data$pool, reef = rev(data$pool))
      names(dimnames(data$pool)) <- c("haplotype", "pool")
      fit <<- msa_bayes(data, contrib_prior = msa_hierarchical(), chains = 2,
                        burnin = 50, draws = 60, seed = 3, progress = FALSE)
    }
    fit
  }
})

plot_cases <- list(
  bad(plot, list(one_pool_fit(), type = "bars"), "argument", "type",
      "'type' must be one of \"intervals\", \"trace\", \"density\""),
  bad(plot, list(one_pool_fit(), type = c("trace", "density")), "argument", "type"),
  bad(plot, list(one_pool_fit(), point = "mode"), "argument", "point",
      "'point' must be one of \"mean\", \"median\""),
  bad(plot, list(one_pool_fit(), level = 1), "argument", "level"),
  bad(plot, list(one_pool_fit(), truth = c(0.5, 0.5)), "argument", "truth",
      "'truth' must hold one number per source"),
  bad(plot, list(one_pool_fit(), type = "trace", truth = "0.5"), "argument", "truth",
      "'truth' must hold one number per source"),
  bad(plot, list(one_pool_fit(), truth = stats::setNames(one_pool_truth, letters[1:4])),
      "argument", "truth", "the names of 'truth' must be the names of the sources"),
  bad(plot, list(several_pool_fit(), truth = one_pool_truth), "argument", "truth",
      "'truth' must hold a matrix with one row per source and one column per pool \\(4 x 3\\)"),
  bad(plot, list(several_pool_fit(), truth = several_truth[, 1:2]), "argument", "truth",
      "one row per source and one column per pool"),
  bad(plot, list(several_pool_fit(), truth = `colnames<-`(several_truth, c("a", "b", "c"))),
      "argument", "truth", "the names of 'truth' must be the names of the pools"),
  bad(plot, list(several_pool_fit(), pools = "East"), "argument", "pools",
      "'pools' must name pools of the fit \\(North shelf, South, Barbados\\)"),
  bad(plot, list(several_pool_fit(), pools = 4), "argument", "pools"),
  bad(plot, list(several_pool_fit(), type = "trace", ask = NA), "argument", "ask"),
  bad(plot, list(`[[<-`(one_pool_fit(), "contributions",
                        coda::mcmc.list(lapply(1:3, function(k) coda::mcmc(matrix(0.25, 2, 4)))))),
      "argument", "x", "the draws of 'x' lack the contributions NW Florida"),
  bad(plot, list(msa_compare(pooled_estimates_fit()), point = "max"), "argument", "point"),
  bad(plot, list(msa_compare(pooled_estimates_fit()), truth = one_pool_truth),
      "argument", "truth", "one row per source and one column per pool"),
  bad(plot, list(one_pool_fit(), what = "hyper"), "argument", "what",
      "the fit has no draws of the hyperparameters: they exist under the hierarchical prior"),
  bad(plot, list(covariate_fit(), type = "density", what = "prior"), "argument", "what",
      "'what' must be one of \"contributions\", \"hyper\""),
  bad(plot, list(covariate_fit(), what = "hyper", truth = c("beta:size" = 1, "beta:distance" = -0.8)),
      "argument", "truth",
      "'truth' names 'beta:distance', not a parameter of the prior \\('beta:size', 'beta:shelf', 'concentration'\\)"),
  bad(plot, list(covariate_fit(), type = "trace", what = "hyper", truth = c(1, -0.8, 30)),
      "argument", "truth", "'truth' must be a numeric vector named by parameters of the prior"),
  bad(plot, list(covariate_fit(), what = "hyper", truth = c(concentration = 30, concentration = 20)),
      "argument", "truth", "'truth' names 'concentration' more than once"),
  bad(plot, list(hierarchical_fit(), type = "density", what = "hyper", truth = c(concentration = NA_real_)),
      "argument", "truth", "'truth' must hold finite numbers"),
  bad(plot, list(hierarchical_fit(), what = "hyper", pools = "reef"), "argument", "pools",
      "the parameters of the prior are common to all pools")
)

test_that("bad arguments of the plots are refused before anything is drawn", {
  # A PNG device that has drawn nothing leaves no file.
  for (case in plot_cases) {
    file <- tempfile(fileext = ".png")
    grDevices::png(file)
    expect_bad_cases(list(case))
    grDevices::dev.off()
    expect_false(file.exists(file), label = deparse(case$args, nlines = 1L))
  }
})

# What a plot drew on its last page: the plot window of every panel, in
# the order drawn, every title and axis label, and every text (the
# legend's).
drawn_panels <- function(expr) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  grDevices::dev.control("enable")
  force(expr)
  items <- grDevices::recordPlot()[[1]]
  called <- vapply(items, function(item) {
    f <- item[[2]][[1]]
    if (is.list(f) && is.character(f$name)) f$name else ""
  }, character(1))
  list(windows = lapply(items[called == "C_plot_window"],
                        function(item) list(x = item[[2]][[2]], y = item[[2]][[3]])),
       labels = unlist(lapply(items[called == "C_title"],
                              function(item) unlist(item[[2]][2:5]))),
       texts = unlist(lapply(items[called == "C_text"],
                             function(item) as.character(item[[2]][[3]]))))
}

# The draws of the prior's parameters of a fit, all chains, by column.
hyper_draws <- function(fit) as.matrix(coda::as.mcmc.list(fit, "hyper"))

covers <- function(window, values) {
  window[1] <= min(values) && window[2] >= max(values)
}

test_that("traces and densities of the prior's parameters draw a panel per parameter on its own scale", {
  cases <- list(
    list(fit = covariate_fit(), axes = c(beta = "Effect", concentration = "Concentration")),
    list(fit = hierarchical_fit(), axes = c(mean = "Mean", concentration = "Concentration"))
  )
  for (case in cases) {
    draws <- hyper_draws(case$fit)
    kinds <- sub(":.*", "", colnames(draws))
    for (type in c("trace", "density")) {
      label <- sprintf("%s of %s", type, class(case$fit$settings$contrib_prior))
      expect_identical(pages_drawn(expect_identical(
        plot(case$fit, type = type, what = "hyper"), case$fit)), 1L, label = label)
      drawn <- drawn_panels(plot(case$fit, type = type, what = "hyper"))
      expect_length(drawn$windows, ncol(draws))
      for (k in seq_len(ncol(draws))) {
        window <- drawn$windows[[k]][[if (type == "trace") "y" else "x"]]
        expect_true(covers(window, draws[, k]), label = paste(label, colnames(draws)[k]))
      }
      expect_true(all(c(colnames(draws), case$axes[kinds]) %in% drawn$labels), label = label)
      expect_false("Contribution" %in% drawn$labels, label = label)
    }
  }
  # Effects below 0 and a concentration above 1 are drawn whole.
  draws <- hyper_draws(covariate_fit())
  expect_true(any(draws[, 1:2] < 0) && all(draws[, "concentration"] > 1))
})

test_that("intervals of the prior's parameters take a panel per kind, each on a scale that fits it", {
  cases <- list(
    list(fit = covariate_fit(), groups = list(c("beta:size", "beta:shelf"), "concentration")),
    list(fit = hierarchical_fit(), groups = list("concentration", paste0("mean:", long_names)))
  )
  for (case in cases) {
    draws <- hyper_draws(case$fit)
    for (point in c("mean", "median")) {
      expect_identical(pages_drawn(expect_identical(
        plot(case$fit, what = "hyper", point = point, level = 0.8), case$fit)), 1L)
    }
    drawn <- drawn_panels(plot(case$fit, what = "hyper", level = 0.8))
    expect_length(drawn$windows, length(case$groups))
    for (k in seq_along(case$groups)) {
      ends <- apply(draws[, case$groups[[k]], drop = FALSE], 2, stats::quantile,
                    probs = c(0.1, 0.9))
      window <- drawn$windows[[k]]$x
      expect_true(covers(window, ends))
      # The window is that of the intervals, not one that spans [0, 1] too.
      expect_lt(diff(window), 1.2 * diff(range(ends)))
    }
  }
})

test_that("known values of the prior's parameters are marked, any of them by name", {
  truth <- c(concentration = 250, "beta:shelf" = -3)
  fit <- covariate_fit()
  for (type in c("intervals", "trace", "density")) {
    expect_identical(pages_drawn(plot(fit, type = type, what = "hyper", truth = truth)), 1L)
    drawn <- drawn_panels(plot(fit, type = type, what = "hyper", truth = truth))
    axis <- if (type == "trace") "y" else "x"
    panels <- if (type == "intervals") c(shelf = 1L, concentration = 2L) else
      c(shelf = 2L, concentration = 3L)
    expect_true(drawn$windows[[panels[["shelf"]]]][[axis]][1] <= -3, label = type)
    expect_true(drawn$windows[[panels[["concentration"]]]][[axis]][2] >= 250, label = type)
    expect_true("true value" %in% drawn$texts, label = type)
  }
  # A prior of no covariates draws its concentration alone, in one panel.
  alone <- msa_bayes(named_data(), contrib_prior = msa_covariates(data.frame(source = long_names)),
                     chains = 2, burnin = 20, draws = 20, seed = 1, progress = FALSE)
  for (type in c("intervals", "trace", "density")) {
    drawn <- drawn_panels(plot(alone, type = type, what = "hyper",
                               truth = c(concentration = 250)))
    expect_length(drawn$windows, 1L)
    expect_true(drawn$windows[[1]][[if (type == "trace") "y" else "x"]][2] >= 250,
                label = type)
  }
})

test_that("the many means of a hierarchical fit of many sources take pages that keep panels readable", {
  set.seed(5)
  sources <- matrix(stats::rpois(20 * 69, 3), 20, 69,
                    dimnames = list(paste0("h", 1:20), sprintf("Rookery %02d", 1:69)))
  pools <- cbind(north = stats::rpois(20, 5), south = stats::rpois(20, 5))
  fit <- msa_bayes(pools_data(pools, sources), contrib_prior = msa_hierarchical(),
                   burnin = 0, draws = 5, seed = 1, progress = FALSE)
  small <- pages_drawn(plot(fit, type = "trace", what = "hyper"), 672, 480)
  expect_gt(small, 1L)
  expect_identical(pages_drawn(plot(fit, type = "density", what = "hyper"), 672, 480), small)
  expect_lt(pages_drawn(plot(fit, type = "trace", what = "hyper"), 1400, 1000), small)
  expect_identical(pages_drawn(plot(fit, what = "hyper")), 1L)
})
