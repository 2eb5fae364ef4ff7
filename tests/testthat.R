library(testthat)
library(brelmora)

test_check("brelmora")
