# The negative log-likelihood that msa_ml() minimises, and its gradient,
# as functions of the unbounded arctan coordinates of the free parameters.
#
# full: the contributions' R - 1 coordinates, then each source's
#   H - 1 coordinates of its haplotype frequencies (the library's
#   transformed layout);
# conditional: the contributions' R - 1 coordinates only; the source
#   frequencies stay at their sample frequencies and only the pool is
#   modelled.

# The problem a fit works on: the counts, their sizes and, for the
# conditional model, the fixed source frequencies.
ml_problem <- function(data, model) {
  pools <- pool_matrix(data)
  if (ncol(pools) != 1L) {
    abort_argument("the optim-based reference fits one pool only", "data")
  }
  pool <- stats::setNames(pools[, 1L], rownames(pools))
  sources <- data$sources
  if (sum(pool) == 0) {
    abort_data("the pool sample of 'data' is empty: there is nothing to fit",
               "data")
  }
  problem <- list(model = model, pool = pool, sources = sources,
                  R = ncol(sources), H = nrow(sources))
  if (model == "conditional") {
    problem$frequencies <- sweep(sources, 2L, colSums(sources), "/")
    unseen <- pool > 0 & rowSums(sources) == 0
    if (any(unseen)) {
      abort_data(sprintf(paste("the conditional model needs every pool haplotype",
                               "in some source sample; seen only in the pool: %s",
                               "(make the data with pool_only = \"drop\")"),
                         paste(names(pool)[unseen], collapse = ", ")), "data")
    }
  }
  problem
}

ml_parameter_count <- function(problem) {
  if (problem$model == "conditional") return(problem$R - 1L)
  (problem$R - 1L) + problem$R * (problem$H - 1L)
}

# The stick fractions of coordinates, and the derivative of that map.
to_fractions <- function(q) atan(q) / pi + 0.5
fraction_slope <- function(q) 1 / (pi * (1 + q^2))

# Contributions and source frequencies (H x R) at the stick fractions x.
ml_proportions <- function(x, problem) {
  R <- problem$R
  H <- problem$H
  contributions <- stick_proportions(x[seq_len(R - 1L)], coordinates = FALSE)
  if (problem$model == "conditional") {
    frequencies <- problem$frequencies
  } else {
    frequencies <- vapply(seq_len(R), function(r) {
      stick_proportions(x[frequency_block(problem, r)], coordinates = FALSE)
    }, numeric(H))
    frequencies <- matrix(frequencies, H, R, dimnames = dimnames(problem$sources))
  }
  list(contributions = stats::setNames(contributions, colnames(problem$sources)),
       frequencies = frequencies)
}

# Where source r's block lies in the parameter vector.
frequency_block <- function(problem, r) {
  (problem$R - 1L) + (r - 1L) * (problem$H - 1L) + seq_len(problem$H - 1L)
}

# The kernel of the negative log-likelihood, -sum(count * log(probability))
# over the pool and, for the full model, the source samples; par holds
# coordinates, or stick fractions when 'coordinates' is FALSE.
ml_nll <- function(par, problem, coordinates = TRUE) {
  if (problem$model == "conditional") {
    contributions <- stick_proportions(par, coordinates)
    return(nll_packed(c(contributions, problem$frequencies), problem$R,
                      problem$H, problem$pool, problem$sources,
                      coordinates = FALSE, packed = FALSE, pool_only = TRUE))
  }
  nll_packed(par, problem$R, problem$H, problem$pool, problem$sources,
             coordinates = coordinates, packed = TRUE)
}

# The gradient of ml_nll() by the coordinates; each fraction depends on its
# own coordinate only.
ml_gradient <- function(q, problem) {
  ml_fraction_gradient(to_fractions(q), problem) * fraction_slope(q)
}

# The gradient by the stick fractions: first by the proportions, then
# through the stick-breaking map of each block.
ml_fraction_gradient <- function(x, problem) {
  p <- ml_proportions(x, problem)
  f <- p$contributions
  P <- p$frequencies
  per_pool <- ratio(problem$pool, drop(P %*% f))
  contribution_block <- block_gradient(x[seq_len(problem$R - 1L)],
                                       -drop(crossprod(P, per_pool)))
  if (problem$model == "conditional") return(contribution_block)
  by_frequency <- -outer(per_pool, f) - ratio(problem$sources, P)
  frequency_blocks <- lapply(seq_len(problem$R), function(r) {
    block_gradient(x[frequency_block(problem, r)], by_frequency[, r])
  })
  c(contribution_block, unlist(frequency_blocks))
}

# count / probability, with 0 where nothing was counted.
ratio <- function(count, probability) {
  out <- count / probability
  out[count == 0] <- 0
  out
}

# Chain rule for one block: from the derivatives by its m proportions to
# those by its m - 1 stick fractions.
block_gradient <- function(x, by_proportion) {
  if (length(x) == 0L) return(numeric(0))
  drop(crossprod(stick_jacobian(x), by_proportion))
}
