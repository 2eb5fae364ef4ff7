# The example analysis: the Gibbs sampler run on the bundled example data,
# which were simulated from known contributions, and the posterior means and
# 95% credible intervals of the contributions set beside the true values.
library(brelmora)
set.seed(2026)
data <- msa_example
cat("Pool sample:", sum(data$pool), "individuals,", length(data$pool),
    "haplotypes; rookery samples of", paste(colSums(data$rookeries),
                                            collapse = ", "), "\n\n")
fit <- gibbs_msa(data$pool, data$rookeries, total = 25000, burnin = 5000,
                 thin = 5)
print(fit)
post <- summary(fit)
cat("\nTrue contributions (the data were simulated from them):\n")
truth <- data$contributions[post$rookery]
print(data.frame(rookery = post$rookery, true = unname(truth),
                 covered = unname(truth >= post$lower & truth <= post$upper)),
      row.names = FALSE)
