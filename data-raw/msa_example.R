# Simulates the bundled example data set msa_example from known
# contributions: four sources with their own haplotype frequencies, a
# sample of each source, and a pool sample drawn from the mixture.
# Run from the package root: Rscript data-raw/msa_example.R
set.seed(20261220)

haplotypes <- sprintf("hap%02d", 1:10)
source_names <- c("north", "east", "south", "west")
contributions <- c(north = 0.50, east = 0.25, south = 0.15, west = 0.10)

# Each source has a few common haplotypes of its own and shares the rest.
base <- rbind(north = c(30, 12, 2, 1, 1, 1, 2, 0.5, 0.5, 1),
              east  = c(2, 20, 18, 6, 1, 0.5, 0.5, 1, 1, 1),
              south = c(1, 1, 3, 25, 15, 4, 1, 0.5, 0.5, 1),
              west  = c(1, 0.5, 1, 2, 3, 20, 15, 6, 3, 1))
frequencies <- t(apply(base, 1, function(a) {
  g <- rgamma(length(a), shape = a)
  g / sum(g)
}))
colnames(frequencies) <- haplotypes

source_sizes <- c(north = 80, east = 60, south = 50, west = 40)
sources <- vapply(source_names, function(r) {
  as.integer(rmultinom(1, source_sizes[[r]], frequencies[r, ]))
}, integer(length(haplotypes)))
rownames(sources) <- haplotypes

pool_size <- 150
pool_frequencies <- colSums(contributions * frequencies)
pool <- as.integer(rmultinom(1, pool_size, pool_frequencies))
names(pool) <- haplotypes

msa_example <- list(pool = pool, sources = sources,
                    contributions = contributions,
                    frequencies = t(frequencies))
save(msa_example, file = "data/msa_example.rda", compress = "xz")

# The same counts as a table, one column per source and one for the pool,
# as msa_read() reads it.
table <- data.frame(haplotype = haplotypes, sources, pool = pool,
                    row.names = NULL)
write.csv(table, "inst/extdata/msa_example.csv", row.names = FALSE,
          quote = FALSE)
