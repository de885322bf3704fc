#!/usr/bin/env bash
# Sets up the machine, builds, lays a sample package beside the installer and runs it.
# Extra arguments go to the installer (for example --desatendido or --consola).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instala-dependencias.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target instalador

muestra=build/muestra
rm -rf "$muestra" && mkdir -p "$muestra/contenido"
printf '[PROGRAMA]\r\nCRW10\r\n[VERSION]\r\n100\r\n[REVISION]\r\n1\r\n[FECHA VERSION]\r\n01/02/2010\r\n' > "$muestra/Setup.lst"
echo "muestra" > "$muestra/contenido/LEEME.txt"
(cd "$muestra/contenido" && zip -q ../FIC_PREINSTALACIONCRW10.ZIP LEEME.txt)
mkdir -p build/unidad-c
exec build/instalador --paquete "$muestra" --unidad "C=$PWD/build/unidad-c" "$@"
