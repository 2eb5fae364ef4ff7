# What the help tells a user choosing between the full and the conditional
# model: how often each one's intervals hold the truth with small source
# samples, in figures that the vignette repeats.

# The text of the installed help page `topic`, on one line.
help_text <- function(topic) {
  db <- tools::Rd_db("brelmora")
  out <- tempfile()
  tools::Rd2txt(db[[paste0(topic, ".Rd")]], out = out,
                options = list(underline_titles = FALSE))
  paste(readLines(out), collapse = " ")
}

# The ranges of coverage a text states, such as "70 to 79%", in order.
coverage_ranges <- function(text) {
  text <- gsub("\\s+", " ", text)
  regmatches(text, gregexpr("[0-9]+ to [0-9]+ ?%", text))[[1]]
}

test_that("the model argument states the coverage of both models' intervals", {
  help <- gsub("\\s+", " ", help_text("msa_bayes"))
  model <- regmatches(help, regexpr("model: .*?keep_frequencies:", help))
  expect_length(model, 1L)
  # The set-up of the study, and a range for each model and sample size.
  expect_match(model, "50 animals sampled from every source", fixed = TRUE)
  expect_match(model, "90% intervals", fixed = TRUE)
  expect_match(model, "bench/coverage_models.R", fixed = TRUE)
  ranges <- coverage_ranges(model)
  expect_length(ranges, 4L)
  # Below the level under the conditional model, nearer it under the full.
  low <- as.integer(sub(" to.*", "", ranges))
  expect_true(all(low < 90))
  expect_lt(low[1], low[2])
  vignette <- test_path("..", "..", "vignettes", "brelmora.Rmd")
  skip_if_not(file.exists(vignette), "the vignette's source is not here")
  expect_identical(coverage_ranges(paste(readLines(vignette), collapse = " ")),
                   ranges)
})
