# Calls the sampler's .C entry directly, past msa_gibbs's own checks.
call_gibbswrap <- function(H, R, rooksamp, poolsamp, outmat, dprior = c(-1, rep(0, R - 1)),
                           total = 4L, burnin = 0L, thin = 1L, to_files = 0L,
                           prefix = "", contrun = 0L, start = -1L) {
  .C("gibbswrap", as.integer(H), as.integer(R), 1, as.integer(burnin),
     as.integer(total), as.integer(poolsamp), as.integer(rooksamp),
     as.integer(start), as.integer(thin), as.double(dprior),
     outmat = as.double(outmat), as.integer(to_files), prefix, 0L, 0L,
     as.integer(contrun), double(R), double(H * R), PACKAGE = "brelmora")
}

# Every sweep of a fresh run through the .C entry: `total` rows of draws.
every_sweep <- function(pool, sources, total, start = -1L) {
  sources <- as.matrix(sources)
  H <- nrow(sources)
  R <- ncol(sources)
  out <- call_gibbswrap(H, R, sources, pool, double(total * R * (H + 1)),
                        total = total, start = start)
  matrix(out$outmat, total)
}

# One call of the sampler's .Call entry with the default priors; `state`
# list(fval, rookfreqval) continues a chain.
call_gibbs_run <- function(pool, sources, total, burnin = 0L, thin = 1L,
                           start = -1L, state = NULL, prefix = NULL,
                           prior_scale = 1, dprior = NULL) {
  R <- ncol(sources)
  if (is.null(dprior)) dprior <- c(-1, rep(0, R - 1))
  .Call(brelmora:::C_gibbs_run, as.integer(pool),
        matrix(as.integer(sources), nrow(sources)), as.double(prior_scale),
        as.integer(burnin), as.integer(total), as.integer(thin),
        as.integer(start), as.double(dprior), state$fval, state$rookfreqval,
        prefix, 0L)
}
