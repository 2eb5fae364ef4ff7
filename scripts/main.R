# The example analysis: for now a demonstration of the random deviates,
# drawn from R's own generator and so repeatable from a seed.
library(brelmora)
set.seed(2026)
cat("One Dirichlet draw with shapes 1, 2, 3, 4:\n")
print(round(rdirich(c(1, 2, 3, 4)), 4))
draws <- t(replicate(10000, rdirich(c(1, 2, 3, 4))))
cat("Mean of 10000 draws (expected 0.1, 0.2, 0.3, 0.4):\n")
print(round(colMeans(draws), 3))
cat("100 pool individuals spread over three rookeries with probabilities 0.2, 0.3, 0.5:\n")
print(rmnom(100, c(0.2, 0.3, 0.5)))
