#!/usr/bin/env bash
# Runs every command block of a document, in order, in one shell: a block fenced as ```sh is a
# command, anything else (```text, ```ini) is shown only. The programs are the build's, the
# drive C:, the settings and the lock live in a scratch folder, and batch files are started by a
# launcher that does nothing.
# A real Jet file (the fixture without a password) waits in CLIENTE/CMC0100.MDB.
# Usage: documentos.sh CARPETA_DE_COMPILACION CARPETA_DE_FIXTURES DOCUMENTO...
set -euo pipefail
compilacion=$(cd "$1" && pwd)
fixtures=$(cd "$2" && pwd)
shift 2
fallos=0
for documento in "$@"; do
    nombre=$(basename "$documento")
    guion=$(mktemp)
    # The blocks' lines in order, each block announced on standard error.
    awk -v doc="$nombre" '
        /^```sh[[:space:]]*$/ { dentro = 1; n++; print "echo \"== " doc ", bloque " n "\" >&2"; next }
        /^```/ { dentro = 0; next }
        dentro { print }
    ' "$documento" > "$guion"
    if ! grep -q . "$guion"; then rm -f "$guion"; continue; fi
    raiz=$(mktemp -d)
    mkdir -p "$raiz/trabajo/CLIENTE"
    cp "$fixtures/jet/SIN_CLAVE.MDB" "$raiz/trabajo/CLIENTE/CMC0100.MDB"
    if ! (
        cd "$raiz/trabajo"
        export PATH="$compilacion:$PATH"
        export HOME="$raiz/casa" XDG_CONFIG_HOME="$raiz/config" XDG_DATA_HOME="$raiz/datos" XDG_RUNTIME_DIR="$raiz"
        export INSTALADOR_LANZADOR=/bin/true
        unset DISPLAY WAYLAND_DISPLAY INSTALADOR_CLAVE_BDD INSTALADOR_REGISTRO INSTALADOR_SERVICIO_IP INSTALADOR_SMTP
        mkdir -p "$HOME"
        bash -euo pipefail "$guion"
    ); then
        echo "FALLO: los comandos de $nombre" >&2
        fallos=1
    fi
    rm -rf "$raiz" "$guion"
done
exit $fallos
