#!/usr/bin/env bash
# Builds the Jet file reader's fuzz target with clang (only that target, in build-fuzz) and
# runs it for a short time over the Jet fixtures; a finding fails the script.
# Usage: scripts/fuzz-jet-breve.sh [SECONDS]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
segundos="${1:-20}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINSTALADOR_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzz_lector_jet
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp tests/fixtures/jet/*.MDB "$corpus"/
# mdbtools reports what it cannot read on standard error at every input: keep only our lines.
build-fuzz/fuzz_lector_jet -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" 2> >(grep -E '^(#|INFO|==|SUMMARY|stat::|Done|ERROR|Test unit|artifact)' >&2)
