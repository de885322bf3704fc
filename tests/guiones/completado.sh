#!/usr/bin/env bash
# Asks the bash completion of the three programs what it offers for a command line being typed.
# Usage: completado.sh FICHERO_DE_COMPLETADO
set -uo pipefail
source "$1"

# The words typed so far; the last one is the word under the cursor.
ofrece() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    local funcion
    funcion=$(complete -p "$1" | sed -E 's/.*-F ([^ ]+).*/\1/')
    "$funcion"
    echo "${COMPREPLY[*]}"
}

fallos=0
# name | expected offer | words
while IFS='|' read -r nombre esperado palabras; do
    [ -z "$nombre" ] && continue
    eval "set -- $palabras"
    obtenido=$(ofrece "$@")
    if [ "$obtenido" != "$esperado" ]; then
        echo "FALLO $nombre: se esperaba «$esperado», se obtuvo «$obtenido»"
        fallos=1
    fi
done <<'CASOS'
instalador: options by prefix|--prefijo-wine --paquete --pausa|instalador --p
instalador: version and end of options|--version|instalador --vers
instalador: no option offered as a drive value||instalador --unidad ''
bdd: the orders by prefix|crear clave consultar campos crear-tabla compactar|bdd c
bdd: an order after the global options|reparar|bdd --unidad C=/tmp rep
bdd: the format's values|csv|bdd consultar x.mdb --formato c
bdd: options of consultar|--formato --|bdd consultar x.mdb 'SELECT 1' -
bdd: options of reparar|--si --|bdd reparar x.mdb -
bdd: options of traspasar|--vaciar --condicion --|bdd traspasar a b T -
empaqueta: the orders by prefix|muestra|empaqueta m
empaqueta: an order after the prefix|comprueba|empaqueta --prefijo-wine /tmp comp
empaqueta: the sample's version option|--version --|empaqueta muestra -
CASOS
exit $fallos
