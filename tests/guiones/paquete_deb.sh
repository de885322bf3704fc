#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root, as dpkg would lay it on a machine, and runs its
# programs from there: every library must be found and Depends must name its package.
# Usage: paquete_deb.sh CARPETA_DEL_PAQUETE
set -euo pipefail

falla() { echo "FALLO: $*" >&2; exit 1; }

shopt -s nullglob
debs=("$1"/instalador_*.deb)
[ ${#debs[@]} -eq 1 ] || falla "se esperaba un paquete instalador_*.deb en $1, hay ${#debs[@]}"
deb=${debs[0]}
raiz=$(mktemp -d)
trap 'rm -rf "$raiz"' EXIT
dpkg-deb -x "$deb" "$raiz"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The libraries the programs link, and libcurl, which they load when the report is sent.
nombrados=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for biblioteca in libc6 libstdc++6 libqt6core6 libzip4 libmdb3 libsqlite3-0 libcurl4; do
    grep -qxF "$biblioteca" <<<"$nombrados" || falla "Depends no nombra $biblioteca"
done

programas=(instalador bdd empaqueta)
[ -e "$raiz/usr/bin/instalador-ventana" ] && programas+=(instalador-ventana)
for programa in "${programas[@]}"; do
    binario=$raiz/usr/bin/$programa
    [ -x "$binario" ] || falla "$programa no está en usr/bin"
    if ldd "$binario" | grep "not found"; then falla "$programa: faltan bibliotecas"; fi
done
for programa in instalador bdd empaqueta; do
    binario=$raiz/usr/bin/$programa
    version=$("$binario" --version)
    [[ $(head -n1 <<<"$version") =~ ^$programa\ [0-9]+(\.[0-9]+)+$ ]] || falla "$programa --version: $version"
    ayuda=$("$binario" --help)
    grep -q "^Uso:" <<<"$ayuda" || falla "$programa --help no muestra el uso"
    pagina=$raiz/usr/share/man/man1/$programa.1.gz
    [ -f "$pagina" ] || falla "falta la página de manual de $programa"
    # The page renders, with the name line help2man makes.
    texto=$(LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$pagina" 2>/dev/null)
    grep -q "^ *$programa - " <<<"$texto" || falla "man -l $pagina"
    [ -f "$raiz/usr/share/bash-completion/completions/$programa" ] || falla "falta el completado de $programa"
done
echo "paquete correcto: $(basename "$deb")"
