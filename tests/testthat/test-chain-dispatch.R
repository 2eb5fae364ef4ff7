# A fit reaches what differs between types of data only through the
# generics of R/chain_generics.R: a type of data that has their methods and
# nothing else fits, continues, prints and is assessed.

ns <- asNamespace("brelmora")
wrapped_class <- "msa_wrapped_counts"

# Haplotype counts in a class of their own, which no function of the
# package knows by name.
wrapped <- function(counts) structure(list(counts = counts), class = wrapped_class)

# The methods of the wrapped type: each hands the counts inside to the
# generic, so that its fits must be those of the counts themselves.
wrapped_methods <- function() {
  generic <- function(name) get(name, envir = ns)
  unwrap <- function(name) {
    force(name)
    function(data, ...) generic(name)(data$counts, ...)
  }
  passed_on <- c("data_sources", "data_classes", "data_description",
                 "chain_problem", "fit_memory_sizes", "check_type_settings",
                 "chain_sizes", "assignment_dims", "assignment_summary",
                 "finished_fit", "self_assign_parts", "assess_fit_args")
  c(sapply(passed_on, unwrap, simplify = FALSE), list(
    is_fit_data = function(data) TRUE,
    bayes_data = function(data, ...) {
      prepared <- generic("bayes_data")(data$counts, ...)
      prepared$data <- wrapped(prepared$data)
      prepared
    },
    checked_fit_data = function(data) {
      wrapped(generic("checked_fit_data")(data$counts))
    },
    baseline_animals = function(data) {
      animals <- generic("baseline_animals")(data$counts)
      animals$data <- wrapped(animals$data)
      animals
    },
    assess_data = function(b, mixture) {
      b$data <- b$data$counts
      generic("assess_data")(b, mixture)
    }))
}

# Runs code with the wrapped type's methods registered, and takes them out
# again afterwards.
with_wrapped_type <- function(code) {
  methods <- wrapped_methods()
  table <- get(".__S3MethodsTable__.", envir = ns)
  on.exit(rm(list = paste(names(methods), wrapped_class, sep = "."),
             envir = table))
  for (name in names(methods)) {
    registerS3method(name, wrapped_class, methods[[name]], envir = ns)
  }
  code
}

# A fit without its data, which differs by the wrapping alone.
fit_parts <- function(fit) fit[setdiff(names(fit), "data")]

test_that("a type of data made of methods alone fits as the data it wraps", {
  counts <- three_pools()
  fit <- function(data) {
    fast_fit(data, chains = 2, burnin = 20, draws = 15, seed = 4,
             contrib_prior = msa_hierarchical(), keep_frequencies = TRUE)
  }
  with_wrapped_type({
    expected <- fit(counts)
    got <- fit(wrapped(counts))
    expect_identical(fit_parts(got), fit_parts(expected))
    expect_identical(got$data, wrapped(expected$data))
    expect_identical(fit_parts(update(got, draws = 5, progress = FALSE)),
                     fit_parts(update(expected, draws = 5, progress = FALSE)))
    printed <- function(x) suppressWarnings(capture.output(print(x)))
    expect_identical(printed(got), printed(expected))
    expect_identical(msa_self_assign(wrapped(counts)), msa_self_assign(counts))
    assess <- function(data) {
      msa_assess(data, nsim = 2, size = 20, draws = 30, seed = 2)
    }
    expect_identical(suppressWarnings(assess(wrapped(example_data()))),
                     suppressWarnings(assess(example_data())))
  })
})

test_that("data of no type a fit takes is refused, naming the argument", {
  d <- example_data()
  fit <- fast_fit(d, chains = 1, burnin = 5, draws = 5, seed = 1)
  unknown <- fit
  unknown$data <- unclass(d)
  not_data <- "'data' must be an msa_data object"
  expect_bad_cases(list(
    bad(msa_bayes, list(data.frame(pool = 1:3)), "argument", "data", not_data),
    bad(msa_bayes, list(NULL), "argument", "data", not_data),
    bad(msa_self_assign, list(unclass(d)), "argument", "data", not_data),
    bad(msa_assess, list(unclass(d), nsim = 1, size = 5), "argument", "data",
        not_data),
    bad(update, list(unknown, draws = 1), "argument", "object",
        "'object' must be a result of msa_bayes()", fixed = TRUE),
    bad(summary, list(unknown), "argument", "object")))
})
