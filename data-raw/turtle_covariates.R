# Simulates the bundled files of the example of a covariate prior:
# inst/extdata/turtle_counts.csv, the haplotype counts of ten rookeries (the
# sources) and three feeding grounds (the pools), one row per haplotype as
# msa_read() reads them; inst/extdata/rookery_sizes.csv, one row per
# rookery with its log size; and inst/extdata/distances.csv, one row per
# feeding ground and rookery with the distance between them.
#
# The contributions come from the model of msa_covariates(): for ground j
# and rookery r, mu_j = softmax_r(beta_size * log_size_r + beta_distance *
# distance_jr) and theta_j ~ Dirichlet(c mu_j), with beta_size = 1 (large
# rookeries send more animals), beta_distance = -0.8 per 1000 km (far ones
# fewer) and c = 30. The log size is centred and scaled to standard
# deviation 1 in the file, the distance is in thousands of kilometres: with
# msa_covariates()' default N(0, 1) prior on every coefficient, a
# coefficient of about 1 per unit is then a large but plausible effect.
#
# Run from the package root, with the package installed:
# Rscript data-raw/turtle_covariates.R
library(brelmora)
set.seed(20261221)

rookeries <- c("Florida", "Quintana Roo", "Tortuguero", "Aves Island",
               "Suriname", "Atol das Rocas", "Trindade", "Ascension",
               "Bioko", "Guinea-Bissau")
# Nesting females a year, made up to span two orders of magnitude, and
# places on a map in thousands of kilometres.
females <- c(8000, 2500, 20000, 400, 3000, 300, 2000, 4000, 1200, 6000)
rookery_at <- rbind(c(0.0, 3.2), c(-0.9, 2.4), c(-0.5, 0.9), c(1.3, 1.8),
                    c(2.6, 0.6), c(5.0, -2.4), c(6.2, -5.0), c(7.8, -2.6),
                    c(10.4, 0.2), c(9.0, 1.4))
grounds <- c("Bahamas", "Brazil", "Cape Verde")
ground_at <- rbind(c(0.6, 3.0), c(5.6, -3.6), c(8.4, 2.0))

log_size <- log(females)
sizes <- data.frame(source = rookeries,
                    log_size = round((log_size - mean(log_size)) / stats::sd(log_size), 3))
distance <- sqrt(outer(ground_at[, 1], rookery_at[, 1], "-")^2 +
                   outer(ground_at[, 2], rookery_at[, 2], "-")^2)
distances <- data.frame(pool = rep(grounds, times = length(rookeries)),
                        source = rep(rookeries, each = length(grounds)),
                        distance = round(as.vector(distance), 2))

beta <- c(log_size = 1, distance = -0.8)
concentration <- 30
rdirichlet <- function(alpha) {
  g <- stats::rgamma(length(alpha), alpha)
  g / sum(g)
}
contributions <- vapply(seq_along(grounds), function(j) {
  eta <- beta[["log_size"]] * sizes$log_size + beta[["distance"]] * distance[j, ]
  mu <- exp(eta - max(eta)) / sum(exp(eta - max(eta)))
  rdirichlet(concentration * mu)
}, double(length(rookeries)))
dimnames(contributions) <- list(rookeries, grounds)

# Twelve haplotypes; every rookery has a few common ones of its own.
haplotypes <- sprintf("CM-A%d", seq_len(12))
frequencies <- vapply(seq_along(rookeries), function(r) {
  rdirichlet(rep(0.4, length(haplotypes)))
}, double(length(haplotypes)))
dimnames(frequencies) <- list(haplotypes, rookeries)

data <- msa_sim(contributions, frequencies, pool_size = c(150, 120, 100),
                source_sizes = c(60, 40, 80, 25, 40, 20, 30, 50, 30, 45),
                seed = 20261221, pool_only = "keep")
counts <- data.frame(haplotype = rownames(data$sources), data$sources,
                     data$pool, check.names = FALSE)

utils::write.csv(counts, "inst/extdata/turtle_counts.csv", row.names = FALSE)
utils::write.csv(sizes, "inst/extdata/rookery_sizes.csv", row.names = FALSE)
utils::write.csv(distances, "inst/extdata/distances.csv", row.names = FALSE)
# The values the data were drawn from, for the vignette to compare with.
utils::write.csv(data.frame(pool = rep(grounds, each = length(rookeries)),
                            source = rep(rookeries, times = length(grounds)),
                            contribution = round(as.vector(contributions), 4)),
                 "inst/extdata/turtle_contributions.csv", row.names = FALSE)
