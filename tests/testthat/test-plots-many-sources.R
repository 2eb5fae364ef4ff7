# Plots of fits of many sources (as rubias's chinook baseline, 69 sources
# in 39 reporting units, and more) into small PNG devices: they draw
# without "figure margins too large", split over pages so that every
# source's name is written whole, at a readable size and clear of its
# neighbours, and every source gets its trace or density.

# Genotype fits from the sampler: `sources` sources with names as long as
# the chinook baseline's, in 39 reporting units, and one pool or two.
many_source_fit <- local({
  fits <- list()
  function(sources, pools) {
    key <- paste(sources, pools)
    if (is.null(fits[[key]])) {
      units <- sprintf("Unit %02d", (seq_len(sources) - 1L) %% 39L + 1L)
      contributions <- if (pools == 2L) {
        shares <- matrix(stats::rgamma(2 * sources, 0.3), sources, 2L,
                         dimnames = list(NULL, c("north bay", "south reef")))
        sweep(shares, 2, colSums(shares), "/")
      }
      g <- msa_sim_genotypes(sources = sources, loci = 6, groups = units,
                             source_size = 4, pool_size = 100,
                             contributions = contributions, seed = sources)
      is_source <- g$type == "source"
      g$sample[is_source] <- sprintf("Tributary_%03d_sp",
                                     as.integer(sub("S", "", g$sample[is_source])))
      data <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id",
                            group = "group")
      fits[[key]] <<- msa_bayes(data, model = "conditional", chains = 2,
                                burnin = 5, draws = 15, seed = 1,
                                progress = FALSE)
    }
    fits[[key]]
  }
})

# Draws `expr` into a PNG device of `width` x `height` pixels and gives
# what every page drew: its panels, in the order drawn, each with the
# sizes of its figure and plot (inches), its margins, the size of the
# page's characters and the height of "Mg" at that size (inches); and the
# calls of the page's display list. Every page must hold a drawing.
record_pages <- function(expr, width, height) {
  dir <- tempfile("pages")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  grDevices::png(file.path(dir, "page%04d.png"), width = width, height = height)
  grDevices::dev.control("enable")
  pages <- list()
  panels <- list()
  keep_page <- function() {
    if (length(panels) > 0L) {
      pages[[length(pages) + 1L]] <<- list(panels = panels,
                                           items = grDevices::recordPlot()[[1]])
    }
    panels <<- list()
  }
  before <- function() if (graphics::par("page")) keep_page()
  after <- function() {
    panels[[length(panels) + 1L]] <<- list(
      fin = graphics::par("fin"), pin = graphics::par("pin"),
      mai = graphics::par("mai"), cex = graphics::par("cex"),
      mg = graphics::strheight("Mg", units = "inches"),
      ask = grDevices::devAskNewPage())
  }
  old_hooks <- list(before = getHook("before.plot.new"), after = getHook("plot.new"))
  setHook("before.plot.new", before)
  setHook("plot.new", after)
  on.exit({
    setHook("before.plot.new", old_hooks$before, "replace")
    setHook("plot.new", old_hooks$after, "replace")
  }, add = TRUE)
  tryCatch({
    force(expr)
    keep_page()
    # The widths of the names as written, measured on the same device.
    pages <- lapply(pages, function(page) {
      page$axes <- lapply(label_axes(page$items), function(axis) {
        size <- axis$cex * page$panels[[axis$panel]]$cex
        axis$inches <- if (is.character(axis$labels)) {
          max(graphics::strwidth(axis$labels, units = "inches",
                                 cex = size / graphics::par("cex")))
        }
        axis
      })
      page
    })
  }, finally = grDevices::dev.off())
  files <- list.files(dir, full.names = TRUE)
  expect_length(files, length(pages))
  expect_true(all(file.size(files) > 1000))
  pages
}

# The calls of a display list, by the name of their C routine.
call_name <- function(item) {
  f <- item[[2]][[1]]
  if (is.list(f) && is.character(f$name)) f$name else ""
}

# The axes of row labels (side 2) that a page drew: the panel they belong
# to, their labels (FALSE for ticks alone) and their character expansion.
label_axes <- function(items) {
  panel <- 0L
  out <- list()
  for (item in items) {
    name <- call_name(item)
    if (name == "C_plot_window") panel <- panel + 1L
    if (name == "C_axis" && identical(item[[2]][[2]], 2)) {
      args <- item[[2]]
      cex <- if (is.null(args$cex.axis)) 1 else args$cex.axis
      out[[length(out) + 1L]] <- list(panel = panel, labels = args[[4]], cex = cex)
    }
  }
  out
}

# The plot windows of a page, list(x, y) per panel.
plot_windows <- function(items) {
  windows <- Filter(function(item) call_name(item) == "C_plot_window", items)
  lapply(windows, function(item) list(x = item[[2]][[2]], y = item[[2]][[3]]))
}

# The titles of the panels of a page (title() called with a main title).
panel_mains <- function(items) {
  titles <- Filter(function(item) call_name(item) == "C_title", items)
  mains <- lapply(titles, function(item) item[[2]][[2]])
  unlist(Filter(Negate(is.null), mains))
}

# Checks a plot of intervals: over its pages the row labels are `labels`,
# in order, once each; every panel of a page shows the page's rows; every
# name is at least 0.7 of the device's point size, no higher than its row
# and no wider than the margin left of its panel.
expect_readable_rows <- function(pages, labels, info) {
  written <- character()
  for (page in pages) {
    windows <- plot_windows(page$items)
    rows <- vapply(windows, function(w) w$y[2] - 0.5, numeric(1))
    expect_true(all(rows == rows[1]), label = info)
    named <- Filter(function(axis) is.character(axis$labels), page$axes)
    expect_gte(length(named), 1L)
    for (axis in named) {
      panel <- page$panels[[axis$panel]]
      expect_identical(axis$labels, named[[1]]$labels, label = info)
      expect_true(length(axis$labels) == rows[1] &&
                    axis$cex * panel$cex >= 0.7 - 1e-9 &&
                    panel$mg * axis$cex <= panel$pin[2] / (rows[1] + 0.5) &&
                    axis$inches <= panel$mai[2], label = info)
    }
    # Panels of the pools side by side keep plots of one width.
    widths <- vapply(page$panels, function(panel) panel$pin[1], numeric(1))
    expect_equal(widths, rep(widths[1], length(widths)), tolerance = 1e-6,
                 label = info)
    written <- c(written, named[[1]]$labels)
  }
  expect_identical(written, labels, label = info)
}

# Checks a plot of traces or densities: every pool's pages give one panel
# to every one of `labels`, in order; every panel's figure is at least
# 1.5 x 1.6 inches and has a plot.
expect_panel_per_label <- function(pages, labels, pools, info) {
  titles <- unlist(lapply(pages, function(page) panel_mains(page$items)))
  expect_identical(titles, rep(labels, pools), label = info)
  panels <- unlist(lapply(pages, `[[`, "panels"), recursive = FALSE)
  expect_true(all(vapply(panels, function(panel) {
    all(panel$fin >= c(1.5, 1.6) - 1e-9) && all(panel$pin > 0)
  }, logical(1))), label = info)
}

# The reporting units from the largest posterior mean (the largest over
# the pools) to the smallest.
units_by_size <- function(fit) {
  means <- colMeans(as.matrix(coda::as.mcmc.list(fit, "groups")))
  units <- unique(fit$data$groups)
  largest <- apply(matrix(means, length(units)), 1, max)
  units[order(-largest)]
}

test_that("fits of many sources plot every source readably on small devices", {
  cases <- expand.grid(fit = c("69 / 1", "69 / 2", "300 / 2"),
                       size = c(480, 300),
                       what = c("contributions", "groups"),
                       type = c("intervals", "trace", "density"),
                       stringsAsFactors = FALSE)
  for (k in seq_len(nrow(cases))) {
    case <- cases[k, ]
    info <- paste(unlist(case), collapse = ", ")
    shape <- as.integer(strsplit(case$fit, " / ")[[1]])
    fit <- many_source_fit(shape[1], shape[2])
    labels <- if (case$what == "groups") unique(fit$data$groups) else fit$data$sources
    if (case$what == "groups" && case$type == "intervals") labels <- units_by_size(fit)
    # The traces of 300 sources of one pool already take 300 pages.
    pools <- if (shape[1] == 300L && case$type != "intervals") 1L
    pages <- record_pages(expect_identical(
      plot(fit, type = case$type, what = case$what, pools = pools, ask = FALSE), fit),
      case$size, case$size)
    if (case$type == "intervals") {
      expect_readable_rows(pages, labels, info)
    } else {
      expect_panel_per_label(pages, labels, if (is.null(pools)) shape[2] else 1L, info)
    }
  }
})

test_that("pages are fewer on larger devices, and one where every name fits", {
  fit <- many_source_fit(69, 2)
  count <- function(type, size) {
    length(record_pages(plot(fit, type = type, ask = FALSE), size[1], size[2]))
  }
  for (type in c("intervals", "trace")) {
    pages <- vapply(list(c(300, 300), c(480, 480), c(1200, 900)),
                    function(size) count(type, size), numeric(1))
    expect_true(all(diff(pages) < 0), label = paste(type, toString(pages)))
  }
  expect_identical(count("intervals", c(1000, 1100)), 1L)
  # A page that holds every source is titled as before, by what it shows.
  pages <- record_pages(plot(many_source_fit(69, 1), ask = FALSE), 1000, 1100)
  expect_identical(panel_mains(pages[[1]]$items), "Contributions")
})

test_that("devices of any size draw, with smaller characters where panels need it", {
  fit <- many_source_fit(69, 2)
  for (size in list(c(150, 150), c(100, 220), c(640, 90))) {
    for (type in c("intervals", "density")) {
      info <- paste(type, toString(size))
      pages <- expect_no_error(record_pages(plot(fit, type = type, ask = FALSE,
                                                 pools = 1), size[1], size[2]),
                               message = info)
      expect_gt(length(pages), 0L)
    }
  }
})

test_that("a page split names the sources it shows, and asks before a new page when told to", {
  fit <- many_source_fit(69, 1)
  pages <- record_pages({
    plot(fit, type = "trace", ask = TRUE)
    asks_after <- grDevices::devAskNewPage()
  }, 480, 480)
  expect_gt(length(pages), 1L)
  outer <- function(page) {
    texts <- Filter(function(item) call_name(item) == "C_mtext", page$items)
    paste(vapply(texts, function(item) paste(item[[2]][[2]], collapse = " "),
                 character(1)), collapse = " ")
  }
  first <- length(panel_mains(pages[[1]]$items))
  expect_identical(outer(pages[[1]]),
                   sprintf("Traces of the contributions: sources 1-%d of 69", first))
  expect_true(all(vapply(pages, function(page) all(vapply(page$panels, `[[`, logical(1), "ask")),
                         logical(1))))
  expect_false(asks_after)
  pages <- record_pages(plot(fit, type = "trace", ask = FALSE), 480, 480)
  expect_false(any(unlist(lapply(pages, function(page) lapply(page$panels, `[[`, "ask")))))
})

test_that("the reporting units' intervals put the largest first, each at its posterior mean", {
  fit <- many_source_fit(69, 2)
  draws <- as.matrix(coda::as.mcmc.list(fit, "groups"))
  units <- units_by_size(fit)
  pools <- c("north bay", "south reef")
  pages <- record_pages(plot(fit, what = "groups", ask = FALSE), 1000, 1000)
  expect_length(pages, 1L)
  items <- pages[[1]]$items
  points <- Filter(function(item) {
    call_name(item) == "C_plotXY" && length(item[[2]][[2]]$x) == length(units)
  }, items)
  # A panel per pool: its points' means, top row first.
  expect_length(points, 2L)
  for (j in seq_along(pools)) {
    xy <- points[[j]][[2]][[2]]
    at <- length(units) + 1 - round(xy$y)
    expect_equal(xy$x[order(at)],
                 unname(colMeans(draws)[paste(pools[j], units, sep = ":")]))
  }
  expect_identical(panel_mains(items), pools)
})

test_that("the reporting units' plots mark a truth of one number per unit and refuse fits without units", {
  fit <- many_source_fit(69, 1)
  units <- unique(fit$data$groups)
  truth <- stats::setNames(rep(1 / length(units), length(units)), rev(units))
  for (type in c("intervals", "trace")) {
    pages <- record_pages(plot(fit, type = type, what = "groups", truth = truth,
                               ask = FALSE), 700, 700)
    texts <- unlist(lapply(pages[[1]]$items, function(item) {
      if (call_name(item) == "C_text") as.character(item[[2]][[3]])
    }))
    expect_true("true value" %in% texts, label = type)
  }
  file <- tempfile(fileext = ".png")
  grDevices::png(file)
  counts_fit <- fast_fit()
  expect_error(plot(counts_fit, what = "groups"), class = "brelmora_error_argument")
  err <- tryCatch(plot(counts_fit, what = "groups"), error = identity)
  expect_identical(err$argument, "what")
  expect_match(conditionMessage(err), "no reporting units")
  err <- tryCatch(plot(fit, what = "groups", truth = truth[-1]), error = identity)
  expect_s3_class(err, "brelmora_error_argument")
  expect_identical(err$argument, "truth")
  grDevices::dev.off()
  expect_false(file.exists(file))
})

test_that("a plot drawn again on the same device lays out its pages as before", {
  fit <- many_source_fit(69, 2)
  for (type in c("intervals", "density")) {
    pages <- record_pages({
      plot(fit, type = type, ask = FALSE)
      plot(fit, type = type, ask = FALSE)
    }, 480, 480)
    half <- length(pages) / 2
    sizes <- lapply(pages, function(page) {
      lapply(page$panels, `[`, c("fin", "pin", "mai", "cex"))
    })
    expect_identical(sizes[half + seq_len(half)], sizes[seq_len(half)], label = type)
  }
})
