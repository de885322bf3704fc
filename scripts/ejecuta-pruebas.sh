#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instala-dependencias.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
# A short fuzz run of every fuzz target (a clang build of its own); a finding stops here.
bash scripts/fuzz-breve.sh 10
ctest --test-dir build --output-on-failure -j2 "$@"
# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer (a build of its
# own, unoptimised so it compiles quickly): memory faults and undefined behaviour stop the test.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DINSTALADOR_SANITIZAR=ON
cmake --build build-san
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
  ctest --test-dir build-san --output-on-failure -j2 "$@"
