#!/usr/bin/env bash
# Fuzzes the dispatcher (fuzz/dispatch_fuzz.cpp) for a fixed number of runs,
# built by clang with libFuzzer, ASan and UBSan in build-fuzz. New inputs go to
# a scratch folder; the corpus in fuzz/corpus stays as committed.
#   CORVELLO_FUZZ_RUNS=200000 bash e2e/run-fuzz.sh   # a longer run by hand
#   CORVELLO_FUZZ_RUNS=-1 bash e2e/run-fuzz.sh       # until stopped
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${CORVELLO_FUZZ_RUNS:-3000}
echo "== fuzzing the dispatcher ($runs runs)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLO_FUZZ=ON \
  -DCORVELLO_TESTS=OFF -DCORVELLO_BENCH=OFF -DCORVELLO_DESKTOP=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target corvello_fuzz_dispatch >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-fuzz/fuzz/corvello_fuzz_dispatch -runs="$runs" -seed=1 -timeout=20 -rss_limit_mb=4096 \
  -max_len=4096 -print_final_stats=1 "$scratch" fuzz/corpus 2>&1 | tail -n 80
