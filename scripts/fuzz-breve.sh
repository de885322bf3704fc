#!/usr/bin/env bash
# Builds every fuzz target with clang (in build-fuzz) and runs each for a short time from its
# seeds; a finding fails the script. Building them all here also keeps them building: they are
# the only clang build of the engine.
# Usage: scripts/fuzz-breve.sh [SECONDS PER TARGET]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
segundos="${1:-10}"
objetivos=()
for f in fuzz/fuzz_*.cpp; do objetivos+=("$(basename "$f" .cpp)"); done
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINSTALADOR_FUZZ=ON >/dev/null
cmake --build build-fuzz --target "${objetivos[@]}"
trabajo="$(mktemp -d)"
trap 'rm -rf "$trabajo"' EXIT
for objetivo in "${objetivos[@]}"; do
  corpus="$trabajo/$objetivo"
  mkdir -p "$corpus"
  semillas="fuzz/semillas_${objetivo#fuzz_}"
  if [ "$objetivo" = fuzz_lector_jet ]; then
    cp tests/fixtures/jet/*.MDB tests/fixtures/jet-publicos/*.mdb "$corpus"/
  elif [ -d "$semillas" ]; then
    cp -r "$semillas"/. "$corpus"/
  fi
  echo "== $objetivo, $segundos s"
  # mdbtools reports what it cannot read on standard error at every input: keep only our lines.
  build-fuzz/"$objetivo" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$trabajo/" "$corpus" \
    2> >(grep -E '^(#|INFO|==|SUMMARY|stat::|Done|ERROR|Test unit|artifact)' >&2) || {
      echo "fuzz: $objetivo found a fault; the input:" >&2
      for a in "$trabajo"/crash-* "$trabajo"/leak-* "$trabajo"/timeout-* "$trabajo"/oom-*; do
        [ -e "$a" ] && base64 -w0 "$a" >&2 && echo >&2
      done
      exit 1
    }
done
