# Bash completion of instalador, bdd and empaqueta. Installed once per program name, so the
# completion loader finds it by the command's name; the three functions live in one file.

_instalador() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --registro)
            COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --paquete|--prefijo-wine)
            COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --carpeta|--unidad|--pausa)
            COMPREPLY=(); return ;;
    esac
    COMPREPLY=($(compgen -W "--desatendido --consola --carpeta --unidad --prefijo-wine --paquete
        --pausa --registro --help --version --" -- "$cur"))
}

_bdd() {
    local cur prev i orden=""
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    # The order is the first word that is neither an option nor an option's value.
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --unidad|--prefijo-wine|--condicion|--formato) ((i++)) ;;
            -*) ;;
            *) orden=${COMP_WORDS[i]}; break ;;
        esac
    done
    case $prev in
        --prefijo-wine) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --unidad|--condicion) COMPREPLY=(); return ;;
        --formato) COMPREPLY=($(compgen -W "tsv csv json" -- "$cur")); return ;;
    esac
    if [[ -z $orden ]]; then
        COMPREPLY=($(compgen -W "crear clave ejecutar consultar campos traspasar crear-tabla compactar
            reparar importar --prefijo-wine --unidad --help --version --" -- "$cur"))
        return
    fi
    local opciones="--"
    case $orden in
        consultar|campos) opciones="--formato --" ;;
        traspasar) opciones="--vaciar --condicion --" ;;
        reparar) opciones="--si --" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$opciones" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

_empaqueta() {
    local cur prev i orden=""
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --prefijo-wine) ((i++)) ;;
            -*) ;;
            *) orden=${COMP_WORDS[i]}; break ;;
        esac
    done
    if [[ $prev == --prefijo-wine ]]; then
        COMPREPLY=($(compgen -d -- "$cur"))
    elif [[ -z $orden ]]; then
        COMPREPLY=($(compgen -W "muestra comprueba --prefijo-wine --help --version --" -- "$cur"))
    elif [[ $prev == --version ]]; then
        COMPREPLY=()
    elif [[ $orden == muestra && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--version --" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

complete -F _instalador instalador
complete -F _bdd bdd
complete -F _empaqueta empaqueta
