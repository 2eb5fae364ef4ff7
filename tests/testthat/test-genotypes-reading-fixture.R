# Reading and simulating genotypes give exactly what the package gave when
# fixtures/genotype_reading.rds was made (by
# fixtures/make_genotype_reading.R): the same coded object, messages and
# errors for every table, and the same simulated tables and generator
# state for every simulation.

source(test_path("fixtures", "make_genotype_reading.R"), local = TRUE)
genotype_fixture <- readRDS(test_path("fixtures", "genotype_reading.rds"))

test_that("every table of the fixture reads to the same object, messages and error", {
  for (name in names(genotype_fixture$reading)) {
    case <- genotype_fixture$reading[[name]]
    expect_identical(run_reading_case(case), case$result, info = name)
  }
})

test_that("every simulation of the fixture draws the same table and leaves the same state", {
  saved <- brelmora:::save_rng()
  on.exit(brelmora:::restore_rng(saved))
  for (name in names(genotype_fixture$sims)) {
    case <- genotype_fixture$sims[[name]]
    expect_identical(run_sim_case(case), case$result, info = name)
  }
})
