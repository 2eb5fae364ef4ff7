# The example analysis: the bundled example data (simulated from known
# contributions) read from their CSV file, one Gibbs chain per source run in
# parallel, the summary with credible intervals, R-hat and effective sample
# sizes, maximum-likelihood fits with standard errors and bootstrap
# intervals, and the estimates side by side. Then three feeding grounds at
# once, read from a file of one row per animal and fitted in one call with
# a hierarchical prior: the contributions to every ground, where each
# rookery's animals go, and the origin of every haplotype. Last, a salmon
# baseline typed at many loci: its self-assignment, the reporting units of
# a mixed catch and the fish that fit no sampled river. Plots are
# written as PNG and PDF files into an output directory: the first argument
# of the script, or msa_example_plots in the working directory.
#
#   Rscript scripts/main.R [output directory]
library(brelmora)
arguments <- commandArgs(trailingOnly = TRUE)
output <- if (length(arguments) >= 1L) arguments[1] else "msa_example_plots"
dir.create(output, showWarnings = FALSE, recursive = TRUE)
if (!dir.exists(output)) stop("cannot create the output directory ", output)
output <- normalizePath(output)
cat("Plots go to", output, "\n\n")

data <- msa_read(system.file("extdata", "msa_example.csv", package = "brelmora"))
print(data)
cat("\n")

cores <- max(1L, min(4L, parallel::detectCores(), na.rm = TRUE))
fit <- msa_bayes(data, burnin = 2000, draws = 5000, thin = 2, seed = 2026,
                 cores = cores, progress = TRUE)
cat("\n")
post <- summary(fit, level = 0.95)
print(post)

cat("\nTrue contributions (the data were simulated from them):\n")
print(msa_example$contributions)

# Draws a plot (draw(), a function of no arguments) into <name>.png and
# <name>.pdf in the output directory, 8 by 5 inches. A plot of several
# pages goes into one PDF file and one PNG file per page,
# <name>-1.png, <name>-2.png, ...
save_plot <- function(name, what, draw, width = 8, height = 5, pages = 1L) {
  png_file <- file.path(output, paste0(name, if (pages > 1L) "-%d", ".png"))
  pdf_file <- file.path(output, paste0(name, ".pdf"))
  grDevices::png(png_file, width = width, height = height, units = "in",
                 res = 120)
  draw()
  grDevices::dev.off()
  grDevices::pdf(pdf_file, width = width, height = height)
  draw()
  grDevices::dev.off()
  pngs <- if (pages > 1L) sprintf(png_file, seq_len(pages)) else png_file
  cat("\nPlot of the", what, "written to",
      paste(c(pngs, pdf_file), collapse = ", "), "\n")
}

truth <- msa_example$contributions
save_plot("msa_example_contributions", "contributions", function() {
  plot(fit, truth = truth, main = "Contributions to the example pool")
})
save_plot("msa_example_trace", "chains' traces", function() {
  plot(fit, type = "trace", truth = truth)
}, height = 6)
save_plot("msa_example_density", "chains' posterior densities", function() {
  plot(fit, type = "density", truth = truth)
}, height = 6)

cat("\nMaximum likelihood, sources' frequencies estimated too:\n")
ml <- msa_ml(data)
print(summary(ml))
cat("\nMaximum likelihood, sources' frequencies held at their sample frequencies:\n")
conditional <- msa_ml(data, model = "conditional")
print(summary(conditional))

cat("\nBootstrap of the full fit, 500 replicates:\n")
boot <- msa_boot(data, nboot = 500, seed = 2026, cores = cores)
print(summary(boot))

cat("\n")
comparison <- msa_compare(Bayes = fit, ML = ml, Conditional = conditional,
                          Bootstrap = boot)
print(comparison)
save_plot("msa_example_comparison", "comparison", function() {
  plot(comparison, truth = truth, main = "Estimates of the example contributions")
})

# Several pools: three feeding grounds and four rookeries, one row per
# animal (its haplotype, its sample, and whether the sample is a source or
# a pool), fitted together. The rookeries' haplotype frequencies are shared
# by all grounds; the hierarchical prior lets the grounds' contributions
# borrow strength from each other through a common mean.
cat("\n\nSeveral pools: three feeding grounds from one file of one row per animal\n\n")
animals <- system.file("extdata", "feeding_grounds.csv", package = "brelmora")
grounds <- msa_data_long(animals)
print(summary(grounds))
cat("\n")
grounds_fit <- msa_bayes(grounds, contrib_prior = msa_hierarchical(),
                         burnin = 2000, draws = 5000, thin = 2, seed = 2026,
                         cores = cores, progress = TRUE)
cat("\n")
print(grounds_fit)

# The contributions the file was simulated from (data-raw/feeding_grounds.R),
# one column per feeding ground.
grounds_truth <- cbind("Florida Bay" = c(0.60, 0.10, 0.20, 0.10),
                       "Bermuda" = c(0.30, 0.40, 0.20, 0.10),
                       "Cuba" = c(0.10, 0.15, 0.50, 0.25))
rownames(grounds_truth) <- c("NW Florida", "Brazil (Bahia)", "Quintana Roo",
                             "Costa Rica")
cat("\nTrue contributions to every feeding ground (the data were simulated from them):\n")
print(grounds_truth)

# Where each rookery's animals go depends on how many animals each ground
# holds. These sizes are made up for the example; a real analysis takes
# them from abundance estimates (a matrix of one row per draw carries their
# uncertainty into the intervals).
ground_sizes <- c("Florida Bay" = 12000, "Bermuda" = 3000, "Cuba" = 8000)
cat("\nAssumed sizes of the feeding grounds (made up for the example):\n")
print(ground_sizes)
cat("\n")
print(msa_destinations(grounds_fit, ground_sizes))

cat("\nOrigin of the carriers of each haplotype on Bermuda:\n")
origins <- msa_assign(grounds_fit)
print(origins[origins$pool == "Bermuda", ], row.names = FALSE, digits = 3)

save_plot("feeding_grounds_contributions", "feeding grounds' contributions",
          function() {
  plot(grounds_fit, truth = grounds_truth,
       main = "Contributions of the rookeries to three feeding grounds")
}, width = 10, height = 6)
save_plot("feeding_grounds_trace", "feeding grounds' traces", function() {
  plot(grounds_fit, type = "trace", truth = grounds_truth, ask = FALSE)
}, height = 6, pages = ncol(grounds_truth))
save_plot("feeding_grounds_density", "feeding grounds' densities", function() {
  plot(grounds_fit, type = "density", truth = grounds_truth, ask = FALSE)
}, height = 6, pages = ncol(grounds_truth))

# Multi-locus genotypes: eight rivers in three reporting units typed at a
# mitochondrial haplotype and 12 microsatellites, one row per fish, and a
# mixed catch (simulated by data-raw/salmon_genotypes.R). Ten fish of the
# catch come from a ninth river of the South unit that the baseline lacks.
cat("\n\nMulti-locus genotypes: a salmon baseline and a mixed catch\n\n")
fish <- system.file("extdata", "salmon_genotypes.csv", package = "brelmora")
salmon <- msa_genotypes(fish, sample = "sample", type = "type", loci = 5:30,
                        group = "group", id = "id")
print(salmon)
cat("\n")
print(msa_self_assign(salmon))
cat("\n")
salmon_fit <- msa_bayes(salmon, chains = 2, burnin = 500, draws = 2000,
                        model = "conditional", seed = 20261221,
                        cores = cores, progress = FALSE)
print(summary(salmon_fit))
cat("\nTrue shares of the units in the catch: North 0.40, Central 0.40,",
    "South 0.20 (of which 0.05 from the river the baseline lacks)\n")

# Each fish's most probable unit; a z-score below -3 says that its genotype
# is unlike what that river's sample predicts.
by_unit <- msa_animals(salmon_fit, "group")
best <- by_unit[order(by_unit$id, -by_unit$probability), ]
best <- best[!duplicated(best$id), ]
cat("\nFish of the catch whose genotype fits no sampled river (z below -3):\n")
print(best[best$z < -3, ], row.names = FALSE, digits = 3)
cat("The fish of the river the baseline lacks (the simulation put them there):",
    "C007 C014 C057 C085 C096 C101 C111 C126 C139 C169\n")
