# The coverage check of the issue's design: 100 data sets of 20 haplotypes
# and 10 sources with random truths, 50 individuals per source sample and
# 200 in the pool, the full model at level 0.90. A missing interval counts
# as a miss.

test_that("profile intervals hold their level where Wald intervals do not", {
  study <- brelmora:::ml_coverage_study(nsim = 100, seed = 2024, level = 0.9)
  expect_identical(nrow(study), 1000L)
  # About 90% expected; 85% is more than five standard errors short.
  expect_gte(mean(study$profile), 0.85)
  expect_lte(mean(study$profile), 0.95)
  # Estimates on the boundary leave the Wald intervals without an interval,
  # which is why the profile intervals are the default.
  expect_gt(sum(study$wald_missing), 100)
  expect_lt(mean(study$wald), mean(study$profile) - 0.1)
})
