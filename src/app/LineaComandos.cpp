/*
 * Turns the installer's arguments into an Opciones value, stopping at the first problem and
 * reporting it as Spanish text through the error parameter. Each argument is matched by name;
 * options that need a value take it either after "=" or from the next argument. The checks that
 * combine options run only after the whole list is read, so their order on the line does not
 * matter. The help text, the choice of frontend from the options and the display check complete
 * the path that main follows before anything is installed.
 */
#include "app/LineaComandos.h"

#include "platform/PlataformaPosix.h"

// Flags only set a member. A repeated value option overwrites the earlier one, except --unidad,
// which keeps one entry per letter. On nullopt, error is already filled.
std::optional<Opciones> AnalizaLineaComandos(const QStringList& argumentos, QString& error) {
    Opciones opciones;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        // "--" ends the options; the installer takes no other arguments.
        if (a == QLatin1String("--")) {
            // A lone "--" at the end just stops the loop; anything after it is refused, because no
            // positional arguments exist.
            if (i + 1 < argumentos.size()) {
                error = QStringLiteral("Argumento de más: %1").arg(argumentos[i + 1]);
                return std::nullopt;
            }
            break;
        }
        // Options that take a value accept "--opcion VALOR" and "--opcion=VALOR".
        QString nombre = a;
        std::optional<QString> valor;
        // Only "--" arguments are split, at the first "=": "--unidad=C=/x" gives the name
        // "--unidad" and the value "C=/x". "-h=1" is not split, so it is reported as an unknown
        // option.
        if (a.startsWith(QLatin1String("--")) && a.contains(u'=')) {
            nombre = a.section(u'=', 0, 0);
            valor = a.section(u'=', 1);
        }
        // An inline value wins, even when empty: "--registro=" yields "" rather than a missing
        // value. Otherwise the next argument is consumed by advancing i, so the loop does not read
        // it again as an option.
        const auto tomaValor = [&]() -> std::optional<QString> {
            if (valor) return valor;
            if (i + 1 >= argumentos.size()) {
                error = QStringLiteral("Falta el valor de la opción %1.").arg(nombre);
                return std::nullopt;
            }
            // The next argument is taken as it stands, even when it looks like an option:
            // "--carpeta --consola" sets the folder to "--consola".
            return argumentos[++i];
        };

        if (nombre == QLatin1String("--help") || nombre == QLatin1String("-h") || nombre == QLatin1String("--ayuda")) {
            opciones.ayuda = true;
        } else if (nombre == QLatin1String("--version")) {
            opciones.version = true;
        } else if (nombre == QLatin1String("--desatendido")) {
            opciones.desatendido = true;
        } else if (nombre == QLatin1String("--consola")) {
            opciones.consola = true;
        } else if (nombre == QLatin1String("--todo-o-nada")) {
            opciones.todoONada = true;
        } else if (nombre == QLatin1String("--carpeta")) {
            const auto v = tomaValor();
            if (!v) return std::nullopt;
            opciones.carpeta = *v;
        } else if (nombre == QLatin1String("--registro")) {
            const auto v = tomaValor();
            if (!v) return std::nullopt;
            // An empty --registro is refused here, while --carpeta and --paquete accept an empty
            // value; an empty paquete makes main use the executable's folder.
            if (v->isEmpty()) {
                error = QStringLiteral("La opción --registro espera la ruta de un fichero.");
                return std::nullopt;
            }
            opciones.registro = *v;
        } else if (nombre == QLatin1String("--paquete")) {
            const auto v = tomaValor();
            if (!v) return std::nullopt;
            opciones.paquete = *v;
        } else if (nombre == QLatin1String("--prefijo-wine")) {
            const auto v = tomaValor();
            if (!v) return std::nullopt;
            if (v->isEmpty()) {
                error = QStringLiteral("La opción --prefijo-wine espera la carpeta de un prefijo de Wine.");
                return std::nullopt;
            }
            opciones.prefijoWine = *v;
        } else if (nombre == QLatin1String("--unidad")) {
            const auto v = tomaValor();
            if (!v) return std::nullopt;
            // AnalizaOpcionUnidad fills error itself on failure. The same letter given twice keeps
            // the last folder.
            const auto unidad = AnalizaOpcionUnidad(*v, error);
            if (!unidad) return std::nullopt;
            opciones.unidades[unidad->first] = unidad->second;
        } else if (nombre == QLatin1String("--pausa")) {
            const auto v = tomaValor();
            if (!v) return std::nullopt;
            bool correcto = false;
            // toInt fails on text that is not a whole number or that overflows int: "1500" gives
            // 1500, while "1.5" and "abc" are refused, and "-1" is refused by the sign check.
            const int ms = v->toInt(&correcto);
            if (!correcto || ms < 0) {
                error = QStringLiteral("La opción --pausa espera un número de milisegundos (0 o más).");
                return std::nullopt;
            }
            opciones.pausa = ms;
        } else {
            // The message quotes the whole argument as typed, including any "=value".
            error = QStringLiteral("Opción desconocida: %1").arg(a);
            return std::nullopt;
        }
    }
    // This is checked after the loop, so the two flags conflict in either order.
    if (opciones.desatendido && opciones.consola) {
        error = QStringLiteral("Las opciones --desatendido y --consola no pueden usarse juntas.");
        return std::nullopt;
    }
    // Elsewhere the user types the folder; taking the option silently would install elsewhere.
    if (opciones.carpeta && !opciones.desatendido) {
        error = QStringLiteral("La opción --carpeta solo vale con --desatendido.");
        return std::nullopt;
    }
    return opciones;
}

// Plain text written to standard output by main for -h, --help or --ayuda; the exit statuses
// listed here are the values main returns through CodigoSalida.
QString TextoAyuda() {
    return QStringLiteral(
        "Uso: instalador [OPCIONES]\n"
        "\n"
        "Instala el paquete de actualización de esta compilación desde el archivo ZIP y el fichero\n"
        "Setup.lst que están junto al instalador.\n"
        "\n"
        "Opciones:\n"
        "  --desatendido          Sin ventana ni preguntas: los mensajes van a la salida de errores,\n"
        "                         a \"¿Desea crearlo?\" se responde Sí y el asistente avanza solo\n"
        "                         hasta el final.\n"
        "  --consola              El asistente en modo texto en el terminal (sin pantalla gráfica\n"
        "                         se usa siempre).\n"
        "  --carpeta RUTA         Modo desatendido: carpeta de destino (ruta de Windows) al dejar\n"
        "                         la pantalla de la carpeta; por defecto, la encontrada al arrancar.\n"
        "  --unidad LETRA=CARPETA\n"
        "                         Asocia una letra de unidad a una carpeta del sistema, por\n"
        "                         ejemplo --unidad C=/srv/pruebas/c. Puede repetirse. Sin ella, C: es\n"
        "                         ${XDG_DATA_HOME:-$HOME/.local/share}/instalador/C y Z: es /.\n"
        "  --prefijo-wine CARPETA\n"
        "                         Actualiza un producto instalado con Wine en ese prefijo: las\n"
        "                         unidades salen de dosdevices (--unidad aún cambia una letra\n"
        "                         que no sea Z:), los ajustes de user.reg (solo se leen), la\n"
        "                         carpeta del sistema es C:\\windows\\system32 y los ficheros por\n"
        "                         lotes se inician con «wine cmd /c» y WINEPREFIX.\n"
        "  --paquete CARPETA      Carpeta del sistema que hace de carpeta del instalador (donde\n"
        "                         están el archivo ZIP y Setup.lst); por defecto, la del ejecutable.\n"
        "  --pausa MS             Pausa tras cada fichero, en milisegundos (1000 por defecto);\n"
        "                         la ventana usa siempre 1000.\n"
        "  --registro FICHERO     Añade al fichero una línea por cada paso de la instalación\n"
        "                         (pantallas, mensajes, ficheros, informe, fin); también con la\n"
        "                         variable INSTALADOR_REGISTRO.\n"
        "  --todo-o-nada          Todo o nada: si falla un paso, o se interrumpe la instalación,\n"
        "                         se deshacen todos sus cambios (también con la variable\n"
        "                         INSTALADOR_TODO_O_NADA=1); los ficheros por lotes se inician al\n"
        "                         final.\n"
        "  -h, --help             Muestra esta ayuda.\n"
        "  --version              Muestra la versión, el paquete y el commit de esta compilación.\n"
        "  --                     Fin de las opciones.\n"
        "\n"
        "Variables de entorno:\n"
        "  INSTALADOR_LANZADOR    Programa que inicia los ficheros por lotes del paquete (recibe\n"
        "                         la ruta del fichero como único argumento). Sin ella se usa\n"
        "                         «wine cmd /c» si hay Wine; sin ninguno, el primer fichero por\n"
        "                         lotes termina la instalación con el error 53.\n"
        "  INSTALADOR_REGISTRO    Fichero del registro de la instalación (como --registro).\n"
        "  INSTALADOR_CLAVE_BDD   Clave de las bases de datos del producto.\n"
        "  INSTALADOR_ESPERA_BLOQUEO\n"
        "                         Segundos que una instrucción espera a que otro proceso suelte\n"
        "                         la base de datos (30 si no se da).\n"
        "  INSTALADOR_SERVICIO_IP\n"
        "                         Servidor (host o host:puerto) del servicio de dirección pública.\n"
        "  INSTALADOR_SMTP        Servidor (host o host:puerto) de correo del informe.\n"
        "  INSTALADOR_BUZON_SOPORTE, INSTALADOR_BUZON_REMITENTE\n"
        "                         Buzones que reciben y envían el informe de la instalación.\n"
        "  XDG_CONFIG_HOME        Raíz de los ajustes de los productos\n"
        "                         (${XDG_CONFIG_HOME:-$HOME/.config}/ajustes-programas).\n"
        "  XDG_DATA_HOME          Raíz de la unidad C: emulada por defecto.\n"
        "  XDG_RUNTIME_DIR        Carpeta del cerrojo que impide dos copias en marcha (/tmp si\n"
        "                         no se da).\n"
        "\n"
        "Estado de salida:\n"
        "  0   instalación terminada sin errores\n"
        "  1   falló una comprobación del arranque (otra copia en marcha, producto no instalado,\n"
        "      falta el archivo ZIP o Setup.lst, prefijo de Wine inutilizable)\n"
        "  2   el usuario canceló la actualización\n"
        "  3   error durante la instalación\n"
        "  4   modo desatendido: la carpeta de destino no es válida\n"
        "  5   instalación terminada con errores (pasos que fallaron)\n"
        "  6   todo o nada: falló un paso y se deshicieron todos los cambios\n"
        "  64  línea de órdenes incorrecta\n");
}

// Unattended wins first; the parser has already refused it together with --consola. Otherwise the
// console is chosen when it is asked for, when there is no display, or when the build has no
// window; for example, a display present but conVentana false gives Consola.
Frontal EligeFrontal(const Opciones& opciones, bool hayPantalla, bool conVentana) {
    if (opciones.desatendido) return Frontal::Desatendido;
    if (opciones.consola || !hayPantalla || !conVentana) return Frontal::Consola;
    return Frontal::Ventana;
}

// qEnvironmentVariableIsEmpty is true both for an unset variable and for an empty one, so either
// variable with content counts as a display.
bool HayPantalla() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
