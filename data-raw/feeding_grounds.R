# Simulates the bundled file inst/extdata/feeding_grounds.csv: animals of
# three feeding grounds (the pools) and of four rookeries (the sources),
# one row per animal with its haplotype, its sample and the sample's type,
# the layout that msa_data_long() reads. The rookeries have the haplotype
# frequencies of msa_example under names as a biologist writes them; each
# feeding ground has contributions of its own. Run from the package root,
# with the package installed: Rscript data-raw/feeding_grounds.R
library(brelmora)

frequencies <- msa_example$frequencies
rookeries <- c("NW Florida", "Brazil (Bahia)", "Quintana Roo", "Costa Rica")
colnames(frequencies) <- rookeries
contributions <- cbind("Florida Bay" = c(0.60, 0.10, 0.20, 0.10),
                       "Bermuda" = c(0.30, 0.40, 0.20, 0.10),
                       "Cuba" = c(0.10, 0.15, 0.50, 0.25))
rownames(contributions) <- rookeries

data <- msa_sim(contributions, frequencies, pool_size = c(120, 80, 60),
                source_sizes = c(80, 60, 50, 40), seed = 20261221,
                pool_only = "keep")

# One row per animal, the rookeries' samples first, then the feeding
# grounds', each sample's animals together.
animals_of <- function(counts, type) {
  cell <- which(counts > 0, arr.ind = TRUE)
  n <- counts[cell]
  data.frame(haplotype = rep(rownames(counts)[cell[, 1]], n),
             sample = rep(colnames(counts)[cell[, 2]], n), type = type)
}
animals <- rbind(animals_of(data$sources, "source"),
                 animals_of(data$pool, "pool"))
utils::write.csv(animals, "inst/extdata/feeding_grounds.csv", row.names = FALSE)
