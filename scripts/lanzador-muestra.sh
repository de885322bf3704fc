#!/bin/sh
# Demonstration launcher for batch files: says which one the installer asked to start and
# shows its first lines. Real machines point INSTALADOR_LANZADOR at a Windows command
# interpreter instead.
echo "[lanzador-muestra] el instalador pide ejecutar: $1"
if [ -f "$1" ]; then
    head -n 5 -- "$1" | sed 's/\r$//; s/^/[lanzador-muestra]   /'
fi
