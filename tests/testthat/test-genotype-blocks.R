# The genotypes path's full model sums the animals' log-likelihoods by
# blocks of sources on a pool of worker threads while the calling thread
# draws the frequencies. With sources over several blocks (the last one
# part full), haploid and multi-allelic loci, missing calls and two pools,
# every number of threads must draw what the build that made the fixture
# drew (fixtures/make_genotype_blocks.R), exactly, and leave the session's
# generator where it left it.

case <- readRDS(test_path("fixtures", "genotype_blocks.rds"))
ns <- asNamespace("brelmora")

blocks_run <- function(threads, total = case$settings$total) {
  settings <- case$settings
  settings$threads <- as.integer(threads)
  settings$total <- as.integer(total)
  set.seed(case$session_seed)
  do.call(.Call, c(list(ns$C_genotype_run), unname(case$data), list(case$prior, settings)))
}

test_that("the full model over several blocks of sources draws the stored chain", {
  for (threads in c(1L, 3L, 8L)) {
    got <- blocks_run(threads)
    expect_identical(got, case$result, label = sprintf("the run on %d threads", threads))
    expect_identical(.Random.seed, case$random_seed,
                     label = sprintf("the generator after %d threads", threads))
  }
})

test_that("a run continued from its state on other threads draws the stored chain", {
  first <- blocks_run(2L, total = 20L)
  settings <- case$settings
  settings$state <- first$last
  settings$fresh <- NULL
  settings$total <- 20L
  settings$burnin <- 0L
  settings$threads <- 5L
  rest <- do.call(.Call, c(list(ns$C_genotype_run), unname(case$data), list(case$prior, settings)))
  expect_identical(rest$last, case$result$last)
})
