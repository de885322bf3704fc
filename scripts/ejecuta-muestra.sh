#!/usr/bin/env bash
# Sets up the machine, builds, lays the sample package of this build beside the installer and
# runs it. Extra arguments go to the installer (for example --desatendido --pausa 0).
# Batch files are "started" by a demonstration launcher that prints their names, so this
# works without any Windows command interpreter.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instala-dependencias.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target instalador empaqueta

muestra=build/muestra
rm -rf "$muestra"
build/empaqueta muestra "$muestra"
mkdir -p build/unidad-c
export INSTALADOR_LANZADOR="$PWD/scripts/lanzador-muestra.sh"
exec build/instalador --paquete "$muestra" --unidad "C=$PWD/build/unidad-c" "$@"
