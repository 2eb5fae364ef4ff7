#!/usr/bin/env bash
# Builds the package library with AddressSanitizer and UndefinedBehaviorSanitizer,
# installs it into a library of its own, and runs the testthat suite and the
# fuzzer in an ordinary R with the sanitizer runtime preloaded. Any report
# ends the R process with a non-zero status.
# Usage: scripts/test-asan-r.sh <build dir> [fuzz calls per entry]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/.build/asan}
fuzz_calls=${2:-300}
mkdir -p "$out"
out=$(cd "$out" && pwd)
lib="$out/lib"
rm -rf "$lib" && mkdir -p "$lib"

libasan=$(${CXX:-g++} -print-file-name=libasan.so)
if [ ! -e "$libasan" ]; then
  echo "test-asan-r: the compiler has no libasan.so" >&2
  exit 1
fi

# The package is compiled as C++17, so the C++17 flags are the ones to set;
# the linker needs the sanitizers too.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cat >"$out/Makevars" <<MAKEVARS
CXX17FLAGS = -g -O1 $sanitize
LDFLAGS += $sanitize
MAKEVARS

# The package is built from a copy of its sources in the build folder, so
# that no instrumented object lands in the source tree (and none of the
# ordinary build's objects in the copy).
copy="$out/brelmora"
rm -rf "$copy" && mkdir -p "$copy"
(cd "$root" && tar --exclude=./.git --exclude=./.Rlib --exclude=./.build \
   --exclude='*.o' --exclude='*.so' -cf - .) | (cd "$copy" && tar -xf -)

# R itself is not built with the sanitizer: its own allocations are not
# leak-checked, and loading the package must wait until the runtime is
# preloaded, below.
R_MAKEVARS_USER="$out/Makevars" R CMD INSTALL --preclean --no-multiarch \
  --no-test-load -l "$lib" "$copy" >"$out/install.log" 2>&1 ||
  { cat "$out/install.log"; exit 1; }

export LD_PRELOAD="$libasan"
# The tests and the fuzzer ask for results too large for memory on purpose:
# malloc must fail as it does without the sanitizer, so that R reports it.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=0:exitcode=86:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export R_LIBS="$lib:${R_LIBS:-$root/.Rlib}"

# The package that loads must be the instrumented one.
LIB="$lib" Rscript -e 'p <- normalizePath(dirname(find.package("brelmora")))
  if (p != normalizePath(Sys.getenv("LIB"))) stop("not the instrumented brelmora: ", p)'

# One line each for the suite and the fuzzer; a failing one shows its
# output.
if ! output=$(cd "$root" && Rscript scripts/run-testthat.R 2>&1); then
  echo "$output"
  echo "test-asan-r: the testthat suite failed"
  exit 1
fi
echo "test-asan-r: $(tail -n 1 <<<"$output")"
if ! output=$(FUZZ_REPORT="$out/fuzz-report.txt" "$root/scripts/fuzz.sh" "$fuzz_calls" 2>&1); then
  echo "$output"
  echo "test-asan-r: the fuzzer failed"
  exit 1
fi
echo "test-asan-r: $(tail -n 1 <<<"$output")"
