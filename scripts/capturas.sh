#!/usr/bin/env bash
# Real screenshots of the wizard under a virtual X server: the window tests walk the whole
# road (four screens, the folder dialog, the create-folder question) and grab the screen at
# each step. Writes capturas/*.png, and the same at 200 % scaling into capturas/200/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target pruebas_qt
rm -rf capturas
recorrido='VentanaPrueba.RecorridoCompletoDelPaqueteCrw10'
CARPETA_CAPTURAS="$PWD/capturas" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24" build/tests/pruebas_qt --gtest_filter="$recorrido"
CARPETA_CAPTURAS="$PWD/capturas/200" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 \
  xvfb-run -a -s "-screen 0 1280x800x24" build/tests/pruebas_qt --gtest_filter="$recorrido"
ls capturas/*.png capturas/200/*.png
