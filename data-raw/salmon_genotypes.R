# Simulates the bundled file inst/extdata/salmon_genotypes.csv: a baseline
# of eight salmon rivers in three reporting units, typed at a mitochondrial
# haplotype (a haploid locus) and 12 diploid microsatellite-like loci with a
# few missing calls, and one mixed catch of 200 fish, ten of which come from
# a ninth river that the baseline does not hold. One row per fish, the
# layout that msa_genotypes() reads. Run from the package root, with the
# package installed: Rscript data-raw/salmon_genotypes.R
library(brelmora)

rivers <- c("Alder Creek", "Birch River", "Cedar River", "Dogwood Creek",
            "Elm River", "Fir Creek", "Gorse River", "Hazel Creek",
            "Stray River")
units <- c("North", "North", "North", "Central", "Central", "Central",
           "South", "South", "South")
contributions <- c(0.20, 0.05, 0.15, 0.10, 0.05, 0.25, 0.10, 0.05, 0.05)

fish <- msa_sim_genotypes(sources = 9, loci = 13,
                          alleles = c(6, rep(c(3, 4, 5), 4)),
                          ploidy = c(1, rep(2, 12)), source_size = 60,
                          pool_size = 200, contributions = contributions,
                          groups = units, missing = 0.02, seed = 20261221)

# The stray river's own sample is left out of the baseline; its fish in
# the catch stay.
fish <- fish[!(fish$type == "source" & fish$sample == "S9"), ]
fish$sample <- ifelse(fish$type == "source",
                      rivers[match(fish$sample, paste0("S", 1:9))], "Catch")
fish$group[fish$type == "pool"] <- NA
genotype_columns <- 5:ncol(fish)
loci <- c("mtDNA", sprintf("ms%02d", 1:12))
names(fish)[genotype_columns] <- as.vector(rbind(loci, paste0(loci, ".2")))
fish$id <- sprintf("%s%03d", ifelse(fish$type == "source", "B", "C"),
                   ave(seq_len(nrow(fish)), fish$type, FUN = seq_along))

utils::write.csv(fish, "inst/extdata/salmon_genotypes.csv", row.names = FALSE,
                 na = "")

# The fish of the catch that come from the stray river, for the example's
# printout.
origin <- attr(fish, "truth")$origin
cat("Stray fish:", sprintf("C%03d", which(origin == "S9")), "\n")
