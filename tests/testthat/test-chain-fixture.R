# Every path of the samplers draws today what it drew when the fixture was
# made (fixtures/make_chain_fits.R tells how): the same draws, mean
# assignments, acceptance rates, last states, trace files and session
# generator state, compared exactly.

chain_fits <- readRDS(test_path("fixtures", "chain_fits.rds"))

for (name in names(chain_fits)) {
  test_that(sprintf("the fit of case '%s' is the stored one", name), {
    case <- chain_fits[[name]]
    if ("fork" %in% case$needs) skip_on_os("windows")
    cl <- NULL
    if ("cluster" %in% case$needs) {
      cl <- start_case_cluster()
      skip_if(is.null(cl), "a socket cluster cannot start here")
      on.exit(parallel::stopCluster(cl))
    }
    got <- run_chain_case(case, cl)
    # Fits of genotypes now hand back last$q with one column per source.
    if (startsWith(name, "genotypes_")) {
      case$result$last <- lapply(case$result$last, function(l) { l$q <- t(l$q); l })
    }
    expect_identical(names(got), names(case$result), info = name)
    for (part in names(case$result)) {
      expect_identical(got[[part]], case$result[[part]],
                       info = paste0(name, ": ", part))
    }
  })
}
