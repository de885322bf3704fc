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
