# The R script that reproduces an analysis of the app (see
# app_tables() for what an analysis holds) with the package's functions.
# It reads the data file from its own folder (the bundled example from the
# package), makes the fits with the settings and seeds the app used, prints
# the tables and writes them as the CSV files the app downloads. Every
# value the user typed enters the script through deparse(), as an R
# literal, so that no name or text can become code.

app_script <- function(analysis) {
  lines <- c(
    "# Reproduces an analysis made in the brelmora app.",
    sprintf("# brelmora %s; run with Rscript in the folder of the data file.",
            utils::packageVersion("brelmora")),
    "library(brelmora)",
    "",
    app_script_data(analysis),
    app_script_bayes(analysis),
    app_script_ml(analysis),
    app_script_boot(analysis),
    app_script_comparison(analysis))
  paste0(lines, "\n", collapse = "")
}

# Writes the script to `file`.
app_write_script <- function(analysis, file) {
  writeLines(app_script(analysis), file, sep = "")
  invisible(file)
}

# x as R code on one line; code made by r_code() stays as it is.
r_literal <- function(x) {
  if (inherits(x, "app_code")) return(unclass(x))
  paste(deparse(x, width.cutoff = 500L), collapse = " ")
}

# A fixed piece of code to write into a call, not a value.
r_code <- function(text) structure(text, class = "app_code")

# A call as code: `fun(first, name = value, ...)` with the values written
# as literals, those that are NULL left out.
r_call <- function(fun, first, args) {
  args <- args[!vapply(args, is.null, logical(1))]
  values <- vapply(args, r_literal, "")
  paste0(fun, "(", paste(c(first, paste(names(args), "=", values)),
                          collapse = ", "), ")")
}

# Lines that print a table and write it as the app's CSV file.
script_table <- function(name, expr) {
  c(sprintf("%s <- %s", name, expr), sprintf("print(%s)", name),
    sprintf("write.csv(%s, %s, row.names = FALSE)", name,
            r_literal(app_table_file(name))), "")
}

app_script_data <- function(analysis) {
  input <- analysis$input
  file <- if (isTRUE(input$example)) {
    'system.file("extdata", "feeding_grounds.csv", package = "brelmora")'
  } else {
    r_literal(basename(input$name))
  }
  read <- if (identical(input$layout, "object")) {
    "readRDS(data_file)"
  } else if (identical(input$layout, "animals")) {
    r_call("msa_data_long", "data_file",
           c(list(pool_only = input$pool_only), app_reader_options(input)))
  } else {
    # A file without a haplotype column says so: NULL is not the default.
    haplotype <- input$haplotype_column
    r_call("msa_read", "data_file",
           c(list(pool_column = input$pool_columns,
                  haplotype_column = if (is.null(haplotype)) r_code("NULL") else haplotype,
                  pool_only = input$pool_only),
             app_reader_options(input)))
  }
  lines <- c(sprintf("data_file <- %s", file), sprintf("data <- %s", read))
  if (!is.null(analysis$pools) || !is.null(analysis$sources)) {
    chosen <- function(part, names) {
      if (is.null(names)) return(sprintf("data$%s", part))
      sprintf("data$%s[, %s, drop = FALSE]", part, r_literal(names))
    }
    lines <- c(lines, "# the pools and sources chosen",
               sprintf("data <- msa_data(%s, %s, pool_only = data$pool_only)",
                       chosen("pool", analysis$pools),
                       chosen("sources", analysis$sources)))
  }
  c(lines, "summary(data)", "")
}

app_script_bayes <- function(analysis) {
  bayes <- analysis$bayes
  if (is.null(bayes$fit)) return(character())
  args <- app_bayes_args(bayes$settings)
  covariates <- bayes$settings$covariates
  if (!is.null(covariates)) {
    args$contrib_prior <- r_code("msa_covariates(covariates)")
  } else if (!is.null(args$contrib_prior)) {
    args$contrib_prior <- r_code("msa_hierarchical()")
  }
  # The seed the fit used, also when the user left it to the sampler.
  args$seed <- bayes$fit$settings$seed
  call <- r_call("msa_bayes", "data", c(args, list(progress = FALSE)))
  level <- r_literal(analysis$level)
  # The prior's parameters, the groups and the pool sizes only where the
  # app could show them.
  tables <- app_tables(analysis)
  lines <- c(if (!is.null(covariates)) app_script_covariates(covariates),
             sprintf("bayes <- %s", call),
             script_table("bayes_summary",
                          sprintf("summary(bayes, level = %s)", level)),
             if (!is.null(tables$hyper_summary$value)) {
               script_table("hyper_summary", 'attr(bayes_summary, "hyper")')
             },
             script_table("assignment", "msa_assign(bayes)"))
  if (!is.null(tables$groups$value)) {
    lines <- c(lines,
               sprintf("reporting_groups <- %s", r_literal(analysis$groups)),
               script_table("groups", sprintf(
                 "msa_groups(bayes, reporting_groups, level = %s)$summary",
                 level)))
  }
  if (!is.null(tables$destinations$value)) {
    lines <- c(lines,
               sprintf("pool_sizes <- %s", r_literal(analysis$pool_sizes)),
               script_table("destinations", sprintf(
                 "msa_destinations(bayes, pool_sizes, level = %s)$summary",
                 level)))
  }
  c(lines, "plot(bayes)", "")
}

app_script_ml <- function(analysis) {
  if (is.null(analysis$ml$fit)) return(character())
  c(sprintf("ml <- %s", r_call("msa_ml", "data",
                                app_ml_args(analysis$ml$settings))),
    script_table("ml_summary", sprintf("summary(ml, level = %s)",
                                       r_literal(analysis$level))))
}

app_script_boot <- function(analysis) {
  boot <- analysis$boot
  if (is.null(boot$fit)) return(character())
  args <- app_boot_args(boot$settings)
  args$seed <- boot$fit$settings$seed
  c(sprintf("boot <- %s", r_call("msa_boot", "data",
                                  c(args, list(progress = FALSE)))),
    script_table("boot_summary", sprintf("summary(boot, level = %s)",
                                         r_literal(analysis$level))))
}

app_script_comparison <- function(analysis) {
  fits <- app_fits(analysis)
  if (length(fits) < 2L) return(character())
  objects <- c(Bayes = "bayes", ML = "ml", Bootstrap = "boot")[names(fits)]
  call <- sprintf("msa_compare(%s, level = %s)",
                  paste(names(objects), "=", objects, collapse = ", "),
                  r_literal(analysis$level))
  c(script_table("comparison", call), "plot(comparison)", "")
}
