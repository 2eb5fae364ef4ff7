# Developer tasks for brelmora. `make main` runs the example analysis and
# `make test` every test suite; both install what the machine lacks first.
# `make bench-jags` times the sampler against JAGS.

R ?= R
RSCRIPT ?= Rscript
JOBS ?= 4
LIB := $(CURDIR)/.Rlib
BUILD := $(CURDIR)/.build
export R_LIBS := $(LIB)

.PHONY: all setup install driver main test test-r test-native test-sanitize check docs bench bench-jags clean

all: install

setup:
	@bash scripts/setup.sh

install: setup
	@mkdir -p $(LIB)
	MAKEFLAGS=-j$(JOBS) $(R) CMD INSTALL --preclean --no-multiarch -l $(LIB) .

main: install
	$(RSCRIPT) scripts/main.R

test: install test-r test-native test-sanitize check

test-r:
	$(RSCRIPT) scripts/run-testthat.R

driver: setup
	cmake -S . -B $(BUILD)/driver -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD)/driver --target brelmora-gibbs -j $(JOBS)
	@echo "built $(BUILD)/driver/brelmora-gibbs"

test-native: setup
	cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=Debug -DBRELMORA_BUILD_TESTS=ON >/dev/null
	cmake --build $(BUILD)/native -j $(JOBS)
	cd $(BUILD)/native/tests/native && ctest --output-on-failure

test-sanitize: setup
	cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=Debug -DBRELMORA_BUILD_TESTS=ON -DBRELMORA_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	cd $(BUILD)/sanitize/tests/native && ctest --output-on-failure

check: setup
	bash scripts/check-package.sh $(BUILD)/check

docs: install
	$(RSCRIPT) -e 'roxygen2::roxygenise(load_code = roxygen2::load_installed)'

bench: setup
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DBRELMORA_BUILD_BENCH=ON >/dev/null
	cmake --build $(BUILD)/bench --target bench_gibbs -j $(JOBS)
	$(BUILD)/bench/bench/bench_gibbs

# The sampler against JAGS on one model and data set; it skips with a message
# when JAGS and rjags cannot be installed or loaded.
bench-jags: install
	@bash scripts/setup-bench.sh || echo "bench-jags: JAGS or rjags could not be installed"
	$(RSCRIPT) bench/bench_jags.R

clean:
	rm -rf $(BUILD) src/*.o src/*/*.o src/*.so
