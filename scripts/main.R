# The example analysis: the bundled example data (simulated from known
# contributions) read from their CSV file, one Gibbs chain per source run in
# parallel, the summary with credible intervals, R-hat and effective sample
# sizes, maximum-likelihood fits with standard errors and bootstrap
# intervals, the estimates side by side, and plots written to PNG files.
library(brelmora)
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

# Plots an object into a PNG file in the working directory.
plot_to_png <- function(x, name, what, main) {
  file <- file.path(getwd(), name)
  grDevices::png(file, width = 800, height = 500)
  plot(x, main = main, truth = msa_example$contributions)
  invisible(grDevices::dev.off())
  cat("\nPlot of the", what, "written to", file, "\n")
}

plot_to_png(fit, "msa_example_contributions.png", "contributions",
            "Contributions to the example pool")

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
plot_to_png(comparison, "msa_example_comparison.png", "comparison",
            "Estimates of the example contributions")
