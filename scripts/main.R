# The example analysis: the bundled example data (simulated from known
# contributions) read from their CSV file, one Gibbs chain per source run in
# parallel, the summary with credible intervals, R-hat and effective sample
# sizes, maximum-likelihood fits with standard errors and bootstrap
# intervals, the estimates side by side, and plots written as PNG and PDF
# files into an output directory: the first argument of the script, or
# msa_example_plots in the working directory.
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
# <name>.pdf in the output directory, 8 by 5 inches.
save_plot <- function(name, what, draw, width = 8, height = 5) {
  files <- file.path(output, paste0(name, c(".png", ".pdf")))
  grDevices::png(files[1], width = width, height = height, units = "in",
                 res = 120)
  draw()
  grDevices::dev.off()
  grDevices::pdf(files[2], width = width, height = height)
  draw()
  grDevices::dev.off()
  cat("\nPlot of the", what, "written to", paste(files, collapse = " and "), "\n")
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
