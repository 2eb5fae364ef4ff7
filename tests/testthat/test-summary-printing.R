# Summaries are data frames, or lists of them: any subset of their rows
# and columns prints, with the values kept and the lines beside the table.

# One object of every summary class, each with the names of its tables
# (none: the object is the table itself) and of those its print sums up
# in a line. Fits are short: only their printing is looked at here.
summary_cases <- function() {
  counts <- msa_data(msa_example$pool, msa_example$sources)
  # One pool with a name of its own, which its line shows.
  bay <- msa_data(cbind(bay = msa_example$pool), msa_example$sources)
  grounds <- msa_data(cbind(bay = msa_example$pool, reef = rev(msa_example$pool)),
                      msa_example$sources)
  g <- msa_sim_genotypes(sources = 3, loci = 5, source_size = 25, pool_size = 15,
                         seed = 2, groups = c("north", "north", "south"))
  genotypes <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g),
                             group = "group", id = "id")
  baseline <- msa_genotypes(g[g$type != "mixture", ], "sample", "type",
                            loci = 5:ncol(g), group = "group", id = "id")
  quick <- function(data, ...) {
    suppressWarnings(msa_bayes(data, chains = 2, burnin = 40, draws = 40,
                               seed = 1, progress = FALSE, ...))
  }
  bayes <- quick(counts)
  pooled <- quick(grounds)
  by_unit <- quick(genotypes, model = "conditional")
  set.seed(3)
  gibbs <- msa_gibbs(msa_example$pool, msa_example$sources, total = 200,
                     burnin = 50, thin = 1)
  ml <- msa_ml(counts)
  units <- list(northern = c("north", "east"), southern = c("south", "west"))
  s <- function(x) suppressWarnings(summary(x))
  list(
    bayes = list(s(bayes)), bayes_pools = list(s(pooled)),
    bayes_genotypes = list(s(by_unit)), gibbs = list(summary(gibbs)),
    ml = list(summary(ml)),
    boot = list(summary(msa_boot(counts, nboot = 100, seed = 1, progress = FALSE))),
    comparison = list(msa_compare(Bayes = bayes, ML = ml)),
    data = list(summary(bay), c("sources", "pools")),
    data_pools = list(summary(grounds), c("sources", "pools")),
    genotypes = list(summary(genotypes), c("samples", "loci"), "loci"),
    assess = list(suppressWarnings(msa_assess(baseline, nsim = 2, size = 20,
                                              draws = 40, seed = 1)), "summary"),
    self_assign = list(msa_self_assign(baseline), c("by_source", "by_group")),
    animals = list(msa_animals(by_unit)),
    destinations = list(msa_destinations(pooled, c(bay = 500, reef = 200)), "summary"),
    groups = list(msa_groups(bayes, units), "summary"),
    sim_study = list(msa_sim_study(msa_example$contributions,
                                   msa_example$frequencies, pool_size = 40,
                                   source_sizes = 20, nsim = 2, seed = 1),
                     "table"))
}

# The subsets every table is put through, as functions of the table.
table_subsets <- function(table) {
  numeric <- vapply(table, is.numeric, logical(1))
  text <- which(!numeric)
  list(
    "one row" = function(t) t[nrow(t), ],
    "rows reordered" = function(t) t[rev(seq_len(min(2L, nrow(t)))), ],
    "a text and a number column" = function(t) t[, c(text[1], which(numeric)[1])],
    "without the last numeric column" = function(t) t[, -max(which(numeric))],
    "without the first numeric column" = function(t) t[, -min(which(numeric))],
    "numeric columns only" = function(t) t[, numeric, drop = FALSE],
    "text columns only" = function(t) t[, text, drop = FALSE],
    "one column, drop = FALSE" = function(t) t[, 1, drop = FALSE],
    "zero rows" = function(t) t[0, ])
}

# Whether every value of `table` is in the printed text: text as it is,
# numbers with three decimals, as whole numbers, or as R prints the column.
values_shown <- function(table, text) {
  has <- function(s) grepl(s, text, fixed = TRUE)
  column_shown <- function(column) {
    plain <- trimws(format(column))
    vapply(seq_along(column), function(i) {
      cell <- column[i]
      if (is.na(cell)) return(has("NA"))
      if (!is.numeric(cell)) return(has(as.character(cell)))
      has(sprintf("%.3f", cell)) || has(plain[i]) ||
        (abs(cell) >= 1 && has(format(round(cell), big.mark = ",",
                                      scientific = FALSE)))
    }, logical(1))
  }
  all(unlist(lapply(table, column_shown)))
}

printed <- function(x) paste(capture.output(print(x)), collapse = "\n")
first_line <- function(text) strsplit(text, "\n", fixed = TRUE)[[1]][1]

test_that("every subset of rows and columns of every summary prints its values", {
  cases <- summary_cases()
  for (name in names(cases)) {
    object <- cases[[name]][[1]]
    tables <- if (length(cases[[name]]) > 1L) cases[[name]][[2]]
    summed_up <- if (length(cases[[name]]) > 2L) cases[[name]][[3]]
    whole <- first_line(printed(object))
    for (table_name in if (is.null(tables)) "" else tables) {
      table <- if (is.null(tables)) object else object[[table_name]]
      subsets <- table_subsets(table)
      for (subset_name in names(subsets)) {
        info <- paste(name, table_name, subset_name)
        kept <- subsets[[subset_name]](table)
        x <- object
        if (is.null(tables)) x <- kept else x[[table_name]] <- kept
        text <- tryCatch(printed(x), error = function(e) {
          paste("error:", conditionMessage(e))
        })
        expect_false(startsWith(text, "error:"), info = paste(info, text))
        # The line above the table, where there is one, stays.
        if (!identical(class(object), "data.frame")) {
          expect_identical(first_line(text), whole, info = info)
        }
        if (table_name %in% summed_up) {
          expect_match(text, sprintf("\nLoci: %d(,|$)", nrow(kept)), info = info)
          next
        }
        # The cells of a comparison show estimates and intervals, not medians.
        if (name == "comparison" && "fit" %in% names(kept)) kept$median <- NULL
        expect_true(values_shown(kept, text), info = info)
      }
    }
  }
})

test_that("a subset of a summary keeps what its print method reads", {
  cases <- summary_cases()
  ml <- cases$ml[[1]]
  picked <- ml[, c("source", "estimate")]
  expect_identical(attributes(picked)[c("level", "model", "converged")],
                   attributes(ml)[c("level", "model", "converged")])
  # A fit that converged is not said to have failed once columns are picked.
  expect_true(attr(ml, "converged"))
  expect_false(grepl("did not converge", printed(picked), fixed = TRUE))
  expect_match(printed(picked), "log-likelihood -52.698", fixed = TRUE)
  # A single column with drop = TRUE is the column itself.
  expect_identical(cases$bayes[[1]][, "estimate"], cases$bayes[[1]]$estimate)
  # The reporting units show the columns kept of the sources' table.
  units <- printed(cases$bayes_genotypes[[1]][, c("source", "estimate")])
  expect_match(units, "Reporting units")
  expect_match(units, "\n group estimate\n", fixed = TRUE)
  expect_false(grepl("rhat", units, fixed = TRUE))
})

test_that("the whole summaries print as they did", {
  cases <- summary_cases()
  bayes <- strsplit(printed(cases$bayes[[1]]), "\n", fixed = TRUE)[[1]]
  expect_identical(bayes[2], " source estimate    sd median lower upper  rhat ess")
  # Effective sample sizes are whole, the other numbers have three decimals.
  expect_match(bayes[3], "^  north    0\\.[0-9]{3} 0\\.[0-9]{3}  0\\.[0-9]{3} 0\\.[0-9]{3} 0\\.[0-9]{3} [0-9]\\.[0-9]{3} +[0-9]+$")
  # Whole numbers of animals stay whole in the self-assignment.
  self <- printed(cases$self_assign[[1]])
  expect_match(self, "     S1 north      25            0\\.[0-9]{3}   [01]\\.[0-9]{3}")
})
