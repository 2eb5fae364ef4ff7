# Calls the sampler's .C entry directly, past gibbs_msa's own checks.
call_gibbswrap <- function(H, R, rooksamp, poolsamp, outmat, dprior = c(-1, rep(0, R - 1)),
                           total = 4L, burnin = 0L, thin = 1L, to_files = 0L,
                           prefix = "", contrun = 0L) {
  .C("gibbswrap", as.integer(H), as.integer(R), 1, as.integer(burnin),
     as.integer(total), as.integer(poolsamp), as.integer(rooksamp), -1L,
     as.integer(thin), as.double(dprior), outmat = as.double(outmat),
     as.integer(to_files), prefix, 0L, 0L, as.integer(contrun),
     double(R), double(H * R), PACKAGE = "brelmora")
}
