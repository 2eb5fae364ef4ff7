# Developer tasks for brelmora. `make main` runs the example analysis and
# `make test` every test suite; both install what the machine lacks first
# (on Debian-like machines, as root or through sudo): `make main` only what
# the package, its vignette and the example need (setup-package), `make
# test` also what the tests need (setup-tests). `make install` builds the
# source package with its vignette and installs it into .Rlib.
# `make test` prints one line per suite, and the details of failures; the
# full output of every suite stays in its log under .build.
# `make bench-jags` times the sampler against JAGS, `make bench-covariates`
# the covariate prior.

R ?= R
RSCRIPT ?= Rscript
JOBS ?= 4
# Calls per .C entry: a short fuzz for every test run, a long one on demand.
FUZZ_CALLS ?= 300
FUZZ_LONG_CALLS ?= 20000
LIB := $(CURDIR)/.Rlib
BUILD := $(CURDIR)/.build
# The older build that benchmarks time beside this one: the commit before
# genotype fits were made fast.
OLD_COMMIT ?= afbedd6
OLD_LIB ?= $(BUILD)/old-$(OLD_COMMIT)
export R_LIBS := $(LIB)

.PHONY: all setup setup-package setup-tests install driver main test test-r \
        test-native test-sanitize \
        fuzz fuzz-long test-asan-r test-valgrind check docs bench bench-jags \
        bench-boundary bench-many bench-genotypes bench-ml bench-covariates \
        validate clean

all: install

# What building, installing and running the package's example need, and
# on top of it what the test suites need; `setup` is the whole of both.
setup-package:
	@bash scripts/setup.sh package

setup-tests:
	@bash scripts/setup.sh tests

setup: setup-tests

install: setup-package
	@MAKEFLAGS=-j$(JOBS) bash scripts/install-package.sh $(LIB) $(BUILD)/package

main: install
	@$(RSCRIPT) scripts/main.R

test: setup-tests install test-r fuzz test-native test-sanitize test-valgrind test-asan-r check

# The browser test of the app runs here only, not under R CMD check or in
# the sanitizer run.
test-r: setup-tests
	@BRELMORA_BROWSER_TESTS=true $(RSCRIPT) scripts/run-testthat.R

# The fuzzer crashes nothing but its own child R process; see scripts/fuzz.sh.
fuzz: install
	@FUZZ_REPORT=$(BUILD)/fuzz-report.txt bash scripts/fuzz.sh $(FUZZ_CALLS)

fuzz-long: install
	@FUZZ_TIMEOUT=14400 FUZZ_REPORT=$(BUILD)/fuzz-long-report.txt bash scripts/fuzz.sh $(FUZZ_LONG_CALLS)

# The package library built with AddressSanitizer and UBSan, loaded into an
# ordinary R: the testthat suite and the fuzzer.
test-asan-r: setup-tests install
	@bash scripts/test-asan-r.sh $(BUILD)/asan $(FUZZ_CALLS)

# The native harness under memcheck: any memory error, or a block that is
# definitely lost, fails the run.
test-valgrind: setup-tests
	@bash scripts/run-logged.sh test-valgrind $(BUILD)/valgrind.log '^\[ +PASSED +\]' \
	  'cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=Debug -DBRELMORA_BUILD_TESTS=ON && cmake --build $(BUILD)/native -j $(JOBS) && cd $(BUILD)/native/tests/native && valgrind --quiet --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=1 --num-callers=30 ./native_tests --gtest_brief=1'

driver: setup-tests
	cmake -S . -B $(BUILD)/driver -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD)/driver --target brelmora-gibbs -j $(JOBS)
	@echo "built $(BUILD)/driver/brelmora-gibbs"

test-native: setup-tests
	@bash scripts/run-logged.sh test-native $(BUILD)/native.log '\[ +PASSED +\]' \
	  'cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=Debug -DBRELMORA_BUILD_TESTS=ON && cmake --build $(BUILD)/native -j $(JOBS) && cd $(BUILD)/native/tests/native && GTEST_BRIEF=1 ctest -V'

test-sanitize: setup-tests
	@bash scripts/run-logged.sh test-sanitize $(BUILD)/sanitize.log '\[ +PASSED +\]' \
	  'cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=Debug -DBRELMORA_BUILD_TESTS=ON -DBRELMORA_SANITIZE=ON && cmake --build $(BUILD)/sanitize -j $(JOBS) && cd $(BUILD)/sanitize/tests/native && GTEST_BRIEF=1 ctest -V'

check: setup-tests
	@bash scripts/check-package.sh $(BUILD)/check

docs: setup-tests install
	$(RSCRIPT) -e 'roxygen2::roxygenise(load_code = roxygen2::load_installed)'

bench: setup-tests
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DBRELMORA_BUILD_BENCH=ON >/dev/null
	cmake --build $(BUILD)/bench --target bench_gibbs -j $(JOBS)
	$(BUILD)/bench/bench/bench_gibbs

# The sampler against JAGS on one model and data set; it skips with a message
# when JAGS and rjags cannot be installed or loaded.
bench-jags: install
	@bash scripts/setup-bench.sh || echo "bench-jags: JAGS or rjags could not be installed"
	$(RSCRIPT) bench/bench_jags.R

# What the R interface costs on top of the sampler's .C entry.
bench-boundary: install
	$(RSCRIPT) bench/bench_boundary.R

clean:
	rm -rf $(BUILD) src/*.o src/*/*.o src/*.so

# The sampler of several pools against JAGS and rubias, side by side.
bench-many: install
	@bash scripts/setup-bench.sh || echo "bench-many: JAGS, rjags or rubias could not be installed"
	$(RSCRIPT) bench/bench_many.R

# The haplotype sampler's moves of the contributions against the sampler
# without them and against the build of OLD_COMMIT, side by side.
.PHONY: bench-mixing
bench-mixing: install
	@bash scripts/build-commit.sh $(OLD_COMMIT) $(OLD_LIB)
	BENCH_OLD_LIB=$(OLD_LIB) $(RSCRIPT) bench/haplotype_mixing.R

# The multi-locus genotype fit against rubias on rubias's chinook baseline,
# side by side; it skips with a message when rubias cannot be installed.
bench-genotypes: install
	@bash scripts/setup-bench.sh || echo "bench-genotypes: rubias could not be installed"
	$(RSCRIPT) bench/bench_genotypes.R

# brelmora and rubias at the size of today's baselines (a large simulated
# case, chinook's three mixtures with both packages' defaults) and a
# microsatellite-like baseline; about 40 minutes.
.PHONY: bench-genotype-rubias
bench-genotype-rubias: install
	@bash scripts/setup-bench.sh || echo "bench-genotype-rubias: rubias could not be installed"
	$(RSCRIPT) bench/genotype_large_rubias.R

# Fish of known origin in the mixture against rubias's known_collection on
# the chinook baseline; it skips with a message when rubias cannot be
# installed.
.PHONY: bench-known
bench-known: install
	@bash scripts/setup-bench.sh || echo "bench-known: rubias could not be installed"
	$(RSCRIPT) bench/known_origin_rubias.R

# The bias correction by parametric bootstrap against rubias's method "PB"
# on rubias's chinook baseline; it skips with a message when rubias cannot
# be installed.
.PHONY: bench-bias-correct
bench-bias-correct: install
	@bash scripts/setup-bench.sh || echo "bench-bias-correct: rubias could not be installed"
	$(RSCRIPT) bench/bias_correct_rubias.R

# Simulating and reading genotypes at the size of today's baselines, this
# build against that of OLD_COMMIT (see bench-genotype-large).
.PHONY: bench-genotype-reading
bench-genotype-reading: install
	@bash scripts/build-commit.sh $(OLD_COMMIT) $(OLD_LIB)
	BENCH_OLD_LIB=$(OLD_LIB) $(RSCRIPT) bench/genotype_reading.R

# msa_assess's coverage on rubias's chinook baseline for both models and
# both designs (about 15 minutes on 4 cores), then the held-out design
# against fresh mixtures on a small simulated baseline (about 2 minutes).
.PHONY: bench-assess
bench-assess: install
	@bash scripts/setup-bench.sh || echo "bench-assess: rubias could not be installed"
	$(RSCRIPT) bench/assess_coverage.R
	$(RSCRIPT) bench/assess_holdout.R

# msa_duplicates on 20 000 fish at 300 and 1000 loci (a few minutes, 1 GB).
.PHONY: bench-duplicates
bench-duplicates: install
	$(RSCRIPT) bench/bench_duplicates.R

# The genotype sweeps at the size of today's baselines, this build against
# the build of OLD_COMMIT, side by side.
.PHONY: bench-genotype-large
bench-genotype-large: install
	@bash scripts/build-commit.sh $(OLD_COMMIT) $(OLD_LIB)
	OLD_LIB=$(OLD_LIB) $(RSCRIPT) bench/genotype_large.R

# Long agreement runs: the posterior of several pools against JAGS, the
# hierarchical prior against an exact computation on tiny data, and the
# genotype fit against rubias on its chinook baseline.
validate: install
	@bash scripts/setup-bench.sh || echo "validate: JAGS, rjags or rubias could not be installed"
	$(RSCRIPT) bench/validate_jags.R
	$(RSCRIPT) bench/validate_exact.R
	$(RSCRIPT) bench/validate_genotypes.R

# The covariate prior of the contributions against JAGS on the same model:
# the posterior means agree, and brelmora's effective samples per second.
bench-covariates: install
	@bash scripts/setup-bench.sh || echo "bench-covariates: JAGS or rjags could not be installed"
	$(RSCRIPT) bench/covariates_jags.R

# Shared against separate source frequencies of several pools: the
# genotype fit of both against JAGS, and on rubias's chinook mixtures
# against rubias's method "BR" (each mixture on its own).
.PHONY: bench-frequencies
bench-frequencies: install
	@bash scripts/setup-bench.sh || echo "bench-frequencies: JAGS, rjags or rubias could not be installed"
	$(RSCRIPT) bench/frequencies_jags.R
	$(RSCRIPT) bench/frequencies_rubias.R

# The native maximum-likelihood fit and bootstrap against the optim-based
# reference, and the coverage of their intervals.
bench-ml: install
	$(RSCRIPT) bench/bench_ml.R

# Profile-likelihood intervals of three pools at H = R = 60, 100 and
# H = 300, R = 100, both models, against the build of OLD_COMMIT (see the
# script's head); about 20 minutes.
.PHONY: bench-ml-profile
bench-ml-profile: install
	@bash scripts/build-commit.sh $(OLD_COMMIT) $(OLD_LIB)
	BENCH_OLD_LIB=$(OLD_LIB) $(RSCRIPT) bench/ml_profile.R
