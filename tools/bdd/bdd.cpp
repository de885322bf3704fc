// The maker's database tool: creates databases, sets their password, runs statements and
// lists rows and fields, all through the database layer and its password setting.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include "SalidaTabla.h"
#include "app/VersionPrograma.h"
#include "db/jet/mdb/ImportaJet.h"
#include "db/mod_SQL_DAO.h"
#include "db/mod_SQL_COMUN.h"
#include "platform/ErrorPlataforma.h"
#include "platform/EscrituraAtomica.h"
#include "platform/FinPrograma.h"
#include "platform/PlataformaPosix.h"
#include "platform/PrefijoWine.h"
#include "ui/desatendido/InterfazDesatendida.h"

namespace {

// Printed unchanged to standard output on --help or -h. The exit statuses 1, 2
// (kReparacionRechazada) and 64 (through Uso) are the ones main returns below; any other status
// comes from the FinPrograma that main catches.
const char* const kAyuda =
    "Uso: bdd [--prefijo-wine CARPETA] [--unidad LETRA=CARPETA]... ORDEN RUTA [ARGUMENTO]...\n"
    "\n"
    "Herramienta de bases de datos del instalador. RUTA es una ruta del sistema (relativa o\n"
    "absoluta) del fichero de base de datos, o una ruta de Windows si empieza por una letra de\n"
    "unidad (C:\\Programas\\...); la clave de las bases de datos es la variable de entorno\n"
    "INSTALADOR_CLAVE_BDD, la misma que usa el instalador.\n"
    "\n"
    "Órdenes:\n"
    "  crear RUTA              Crea una base de datos vacía (sin clave).\n"
    "  clave RUTA              Pone, cambia o (con una clave nueva vacía) quita la clave. La\n"
    "                          clave nueva se lee de la variable de entorno\n"
    "                          INSTALADOR_CLAVE_NUEVA o, si no está definida, de la primera línea\n"
    "                          de la entrada estándar; nunca de la línea de órdenes. No puede\n"
    "                          contener \";\" ni empezar o acabar en blanco. La base se abre con la\n"
    "                          clave de INSTALADOR_CLAVE_BDD.\n"
    "  ejecutar RUTA \"SQL\"     Ejecuta una instrucción; si falla, se anota en SQL_ERROR.LOG de\n"
    "                          \\SQLLOG en la unidad C:, se muestra en la salida de errores y el\n"
    "                          estado de salida es 1.\n"
    "  consultar RUTA \"SELECT\" [--formato tsv|csv|json]\n"
    "                          Una línea con los nombres de los campos y una por registro.\n"
    "                          tsv (por defecto): valores separados por tabuladores; Null se\n"
    "                          escribe vacío, Sí/No como -1/0, las fechas como\n"
    "                          AAAA-MM-DD HH:MM:SS; dentro de un valor, \\ se escribe \\\\, el\n"
    "                          tabulador \\t y los saltos \\r y \\n.\n"
    "                          csv: RFC 4180 (comas, comillas dobladas, líneas CR LF); Null no\n"
    "                          escribe nada y un texto vacío se escribe \"\"; fechas ISO 8601\n"
    "                          (AAAA-MM-DDTHH:MM:SS).\n"
    "                          json: una lista de objetos, uno por registro, con números como\n"
    "                          números, Sí/No como true/false, fechas ISO 8601 y Null como null.\n"
    "  campos RUTA TABLA [--formato tsv|csv|json]\n"
    "                          Una línea de cabecera (campo, tipo, tamaño) y una por campo:\n"
    "                          nombre, código de tipo DAO y tamaño.\n"
    "  traspasar DESTINO ORIGEN TABLA [--vaciar] [--condicion TEXTO]\n"
    "                          Trae TABLA de la base maestra ORIGEN a DESTINO con sus filas\n"
    "                          (las que cumplan TEXTO), valores predeterminados numéricos e\n"
    "                          índices; con --vaciar, sin filas. Un nombre que empieza por V_\n"
    "                          crea en DESTINO una consulta que lee ORIGEN.\n"
    "  crear-tabla RUTA NOMBRE Crea una de las tablas de configuración conocidas.\n"
    "  compactar ORIGEN DESTINO\n"
    "                          Escribe en DESTINO (que no debe existir) una copia compactada;\n"
    "                          en un terminal, una operación larga muestra lo escrito.\n"
    "  reparar RUTA [--si]     Pregunta y repara; con --si no pregunta. Un fichero dañado se\n"
    "                          rehace con lo que se puede leer y el original queda al lado\n"
    "                          como RUTA.original.\n"
    "  importar RUTA DESTINO   Copia todas las tablas de RUTA (un fichero Jet .MDB real, o una\n"
    "                          base de este motor) a DESTINO, una base nueva de este motor:\n"
    "                          campos, tipos, tamaños, predeterminados, índices y filas. DESTINO\n"
    "                          lleva la clave de INSTALADOR_CLAVE_BDD. Lo que no se pudo copiar\n"
    "                          se lista en la salida de errores y el estado de salida es 1.\n"
    "\n"
    "Opciones:\n"
    "  --prefijo-wine CARPETA  Las unidades son las del prefijo de Wine (su dosdevices).\n"
    "  --unidad LETRA=CARPETA  Asocia una letra de unidad a una carpeta; sin ella, C: es\n"
    "                          ${XDG_DATA_HOME:-$HOME/.local/share}/instalador/C y Z: es /.\n"
    "  -h, --help              Muestra esta ayuda.\n"
    "  --version               Muestra la versión, el paquete y el commit de esta compilación.\n"
    "  --                      Fin de las opciones: lo que sigue son argumentos aunque empiece\n"
    "                          por \"-\".\n"
    "\n"
    "Variables de entorno: INSTALADOR_CLAVE_BDD (la clave) e INSTALADOR_ESPERA_BLOQUEO\n"
    "(segundos que una instrucción espera a que otro proceso suelte la base; 30 si no se da).\n"
    "\n"
    "Cada línea de error lleva el número del error del motor, por ejemplo\n"
    "\"bdd: 3031: No es una contraseña válida.\".\n"
    "\n"
    "Estado de salida: 0 bien; 1 la orden falló o el prefijo de Wine no se puede usar;\n"
    "2 reparar: se respondió No a la pregunta y no se reparó nada;\n"
    "3 la base de datos no se pudo abrir;\n"
    "64 uso incorrecto.\n";

// Writes the error and a pointer to --help on standard error. The result, CodigoSalida::ErrorUso,
// is meant to be returned straight from main.
int Uso(const QString& error) {
    std::cerr << "bdd: " << error.toStdString() << "\nPruebe «bdd --help».\n";
    return static_cast<int>(CodigoSalida::ErrorUso);
}

// The text is encoded as UTF-8 whatever the locale, and each line ends with a bare '\n'.
void Escribe(const QString& linea) {
    const QByteArray utf8 = linea.toUtf8();
    std::cout.write(utf8.constData(), utf8.size()).put('\n');
}

// One line on the terminal that a long operation keeps up to date; nothing when the standard
// error is not a terminal. A repair or import tells it the table and its rows so far, only every
// few thousand rows, so a small file never shows it.
class LineaAvance {
public:
    // Checks standard error because that is where the line is written. When standard error is
    // redirected, terminal_ is false and Escribe does nothing.
    LineaAvance() : terminal_(isatty(STDERR_FILENO) == 1) {}
    ~LineaAvance() { Borra(); }
    LineaAvance(const LineaAvance&) = delete;
    LineaAvance& operator=(const LineaAvance&) = delete;

    bool EnTerminal() const { return terminal_; }
    void Escribe(const QString& texto) {
        if (!terminal_) return;
        // A carriage return followed by the ANSI erase-to-end-of-line sequence, so each update
        // overwrites the previous one on the same line.
        std::cerr << "\r\033[K" << texto.toStdString() << std::flush;
        escrita_ = true;
    }
    // Has the callback shape the repair and the import use for progress. A call with ("T", 5000)
    // shows "T: 5000 filas".
    void operator()(const QString& tabla, long filas) { Escribe(QStringLiteral("%1: %2 filas").arg(tabla).arg(filas)); }
    // Clears the line before other output.
    void Borra() {
        // Erases only when something was written since the last call, so nothing is sent when not
        // on a terminal or when the line is already clear.
        if (escrita_) std::cerr << "\r\033[K" << std::flush;
        escrita_ = false;
    }

private:
    bool terminal_;
    bool escrita_ = false;
};

// The unattended frontend, except that the repair question is asked on the terminal (or
// answered Yes with --si).
class InterfazBdd : public InterfazDesatendida {
public:
    // The base class writes ordinary output to std::cout and errors to std::cerr.
    InterfazBdd(bool si) : InterfazDesatendida(std::cout, std::cerr), si_(si) {}
    // Boxes with an OK button shown so far, and those that report a failed repair.
    std::size_t Avisos() const { return avisos_; }
    std::size_t Fallos() const { return fallos_; }
    // The repair question was answered No.
    bool Rechazada() const { return rechazada_; }
    // The progress line, cleared before any box is shown.
    LineaAvance& Avance() { return avance_; }

protected:
    // Every box first clears the progress line so its text starts on a clean line. Only boxes with
    // an OK button are counted, and fallos_ counts those whose text begins with the failed-repair
    // words; reparar compares that count before and after. Any message other than the repair
    // question goes to the base class unchanged.
    Respuesta MuestraMensaje(const QString& texto, Icono icono, Botones botones, IdMensaje id) override {
        avance_.Borra();
        if (botones == Botones::Aceptar) {
            ++avisos_;
            if (texto.startsWith(QStringLiteral("¡Falló Reparar!"))) ++fallos_;
        }
        if (id != IdMensaje::RepararBaseDatos) return InterfazDesatendida::MuestraMensaje(texto, icono, botones, id);
        // With --si the answer is Yes without reading standard input, and rechazada_ stays false.
        if (si_) return Respuesta::Si;
        std::cerr << texto.toStdString() << " [s/N] " << std::flush;
        std::string linea;
        std::getline(std::cin, linea);
        const QString r = QString::fromStdString(linea).trimmed().toLower();
        // After trimming and lowering, only s, si and sí count as Yes, so SÍ is accepted too. An
        // empty line or end of input gives No.
        const bool si = r == QLatin1String("s") || r == QLatin1String("si") || r == QStringLiteral("sí");
        rechazada_ = !si;
        return si ? Respuesta::Si : Respuesta::No;
    }

private:
    bool si_;
    bool rechazada_ = false;
    std::size_t avisos_ = 0, fallos_ = 0;
    LineaAvance avance_;
};

// The growth of a file that a long operation writes, on a terminal only and only once the
// operation has taken a second, so scripts and short runs see nothing of it.
class ProgresoFichero {
public:
    // The thread starts only on a terminal. Otherwise hilo_ is never joinable, and the destructor
    // only sets fin_.
    ProgresoFichero(QString titulo, QString rutaHost, qint64 original)
        : titulo_(std::move(titulo)), ruta_(std::move(rutaHost)), original_(original) {
        if (linea_.EnTerminal()) hilo_ = std::thread([this] { Muestra(); });
    }
    // fin_ is set under the mutex before the notify, so the thread cannot miss it between testing
    // the predicate and starting to wait. The join means the thread never outlives the members it
    // reads.
    ~ProgresoFichero() {
        {
            std::lock_guard<std::mutex> cerrojo(m_);
            fin_ = true;
        }
        cv_.notify_all();
        if (hilo_.joinable()) hilo_.join();
    }

private:
    void Muestra() {
        using namespace std::chrono_literals;
        std::unique_lock<std::mutex> cerrojo(m_);
        // The first wait lasts one second. If the operation ends sooner, the thread returns
        // without writing anything.
        if (cv_.wait_for(cerrojo, 1s, [this] { return fin_; })) return;
        // Megabytes with one decimal: 1572864 bytes gives 1.5.
        const auto mb = [](qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1); };
        do {
            linea_.Escribe(QStringLiteral("%1: %2 MB escritos (el original tiene %3 MB)")
                               .arg(titulo_, mb(Escritos()), mb(original_)));
        } while (!cv_.wait_for(cerrojo, 500ms, [this] { return fin_; }));
        // Clears the line before the thread ends, so the output that follows starts on a clean
        // line.
        linea_.Borra();
    }

    // The file is written under a temporary name beside it and renamed into place at the end.
    qint64 Escritos() const {
        // Once the final file exists, after the rename, its size is the answer. Before that, the
        // answer is the largest file in the same folder whose name starts with the prefix
        // PrefijoTemporal gives for this name, or 0 if there is none.
        const QFileInfo destino(ruta_);
        if (destino.exists()) return destino.size();
        const QString prefijo = QFile::decodeName(PrefijoTemporal(QFile::encodeName(destino.fileName())));
        qint64 mayor = 0;
        // QDir::Hidden lists names that begin with a dot as well. When several files match, the
        // largest is taken.
        for (const QFileInfo& f : destino.dir().entryInfoList(QDir::Files | QDir::Hidden))
            if (f.fileName().startsWith(prefijo)) mayor = std::max(mayor, f.size());
        return mayor;
    }

    QString titulo_, ruta_;
    qint64 original_;
    LineaAvance linea_;
    std::mutex m_;
    std::condition_variable cv_;
    bool fin_ = false;
    std::thread hilo_;
};

// Exit status of reparar when the question was answered No.
constexpr int kReparacionRechazada = 2;

struct Orden {
    const char* nombre;
    // main requires exactly argumentos + 1 positional arguments. For example, traspasar DESTINO
    // ORIGEN TABLA has 3 arguments, so 4 positionals.
    int argumentos; // after the order's name
    bool abreBase;  // opens its first path as a database
};

// The known orders, looked up by exact name. crear, compactar and reparar return in main before
// any database is opened.
constexpr Orden kOrdenes[] = {
    {"crear", 1, false},
    {"clave", 1, true},
    {"ejecutar", 2, true},
    {"consultar", 2, true},
    {"campos", 2, true},
    {"traspasar", 3, true},
    {"crear-tabla", 2, true},
    {"compactar", 2, false},
    {"reparar", 1, false},
    {"importar", 2, true},
};

// An empty XDG_DATA_HOME counts as unset. With HOME set to /home/u, the result is
// /home/u/.local/share/instalador/C.
QString UnidadCPorDefecto() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/instalador/C");
}

// The new password: INSTALADOR_CLAVE_NUEVA when it is set (empty too), else the first line of
// the standard input without its line end.
QString ClaveNueva() {
    // An INSTALADOR_CLAVE_NUEVA that is set but empty still wins over standard input and gives an
    // empty password.
    if (qEnvironmentVariableIsSet("INSTALADOR_CLAVE_NUEVA")) return qEnvironmentVariable("INSTALADOR_CLAVE_NUEVA");
    std::string linea;
    std::getline(std::cin, linea);
    // getline already drops the '\n'; this also drops the '\r' of a CR LF line end. An empty line
    // or end of input gives an empty password.
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    return QString::fromLocal8Bit(linea.data(), qsizetype(linea.size()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacion(argc, argv);
    QStringList args;
    // Each argument is decoded from argv with the local 8-bit encoding.
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

    ConfiguracionPosix conf;
    conf.pausasReales = false;
    std::map<QChar, QString> unidades;
    QString prefijoWine;
    QStringList posicionales;
    bool vaciar = false, si = false;
    QString condicion;
    std::optional<FormatoSalida> formato;
    bool finOpciones = false;
    // Options may come before, between or after the positional arguments, until "--" ends them.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // After "--" everything is an argument, such as a statement that begins with "--".
        if (finOpciones) {
            posicionales << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            finOpciones = true;
            continue;
        }
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::cout << kAyuda;
            return 0;
        }
        if (a == QLatin1String("--version")) {
            std::cout << TextoVersion(QStringLiteral("bdd")).toStdString();
            return 0;
        }
        if (a == QLatin1String("--unidad")) {
            // The word after --unidad is always taken as its value. A later --unidad for the same
            // letter replaces an earlier one, and the folder is made absolute against the current
            // directory.
            if (i + 1 >= args.size()) return Uso(QStringLiteral("La opción --unidad espera LETRA=CARPETA."));
            QString error;
            const auto unidad = AnalizaOpcionUnidad(args[++i], error);
            if (!unidad) return Uso(error);
            unidades[unidad->first] = QDir(unidad->second).absolutePath();
        } else if (a == QLatin1String("--prefijo-wine")) {
            // A missing or empty folder is a usage error.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return Uso(QStringLiteral("La opción --prefijo-wine espera la carpeta de un prefijo de Wine."));
            prefijoWine = args[++i];
        } else if (a == QLatin1String("--vaciar")) {
            vaciar = true;
        } else if (a == QLatin1String("--si")) {
            si = true;
        } else if (a == QLatin1String("--formato") || a.startsWith(QLatin1String("--formato="))) {
            // Accepts both "--formato json" and "--formato=json". section(u'=', 1) keeps
            // everything after the first '='. With no value, FormatoDeNombre gets a null QString,
            // returns nullopt, and the result is a usage error.
            const QString valor = a.contains(u'=') ? a.section(u'=', 1) : (i + 1 < args.size() ? args[++i] : QString());
            formato = FormatoDeNombre(valor);
            if (!formato) return Uso(QStringLiteral("La opción --formato espera tsv, csv o json."));
        } else if (a == QLatin1String("--condicion")) {
            if (i + 1 >= args.size()) return Uso(QStringLiteral("La opción --condicion espera un texto."));
            condicion = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return Uso(QStringLiteral("Opción desconocida: ") + a);
        } else {
            posicionales << a;
        }
    }
    // At least the order and its path are needed before the order can be looked up.
    if (posicionales.size() < 2) return Uso(QStringLiteral("Falta la orden o la ruta."));
    const QString orden = posicionales[0];
    // The new password never travels on the command line, where every process could read it.
    const auto conocida = std::find_if(
        std::begin(kOrdenes), std::end(kOrdenes), [&](const Orden& o) { return orden == QLatin1String(o.nombre); });
    if (conocida == std::end(kOrdenes)) return Uso(QStringLiteral("Orden desconocida: ") + orden);
    // Extra or missing arguments are a usage error, so the optional words of each order can only
    // come as options.
    if (posicionales.size() != conocida->argumentos + 1)
        return Uso(QStringLiteral("Número de argumentos incorrecto para ") + orden);
    // isNull separates "not given" from an empty text, so --condicion "" still counts as given.
    if ((vaciar || !condicion.isNull()) && orden != QLatin1String("traspasar"))
        return Uso(QStringLiteral("--vaciar y --condicion son de la orden traspasar."));
    if (si && orden != QLatin1String("reparar")) return Uso(QStringLiteral("--si es de la orden reparar."));
    if (formato && orden != QLatin1String("consultar") && orden != QLatin1String("campos"))
        return Uso(QStringLiteral("--formato es de las órdenes consultar y campos."));
    // Built before dispatch but only used by consultar and campos. TSV is the default when
    // --formato is not given.
    SalidaTabla salida(formato.value_or(FormatoSalida::Tsv),
                       [](const QByteArray& texto) { std::cout.write(texto.constData(), texto.size()); });
    // The Wine prefix is set up before the --unidad letters are copied in, so --unidad can replace
    // one of the prefix's drives.
    if (!prefijoWine.isEmpty()) {
        try {
            for (const QString& aviso : ConfiguraPrefijoWine(prefijoWine, conf))
                std::cerr << "bdd: " << aviso.toStdString() << '\n';
        } catch (const ErrorPrefijoWine& e) {
            std::cerr << "bdd: " << e.Mensaje().toStdString() << '\n';
            return 1;
        }
    }
    // --unidad changes a letter of the prefix too.
    for (const auto& [letra, carpeta] : unidades) conf.unidades[letra] = carpeta;
    // C: gets its default folder only when neither the prefix nor --unidad gave one, and that
    // folder is created if missing.
    if (!conf.unidades.count(QChar(u'C'))) {
        conf.unidades[QChar(u'C')] = UnidadCPorDefecto();
        QDir().mkpath(conf.unidades[QChar(u'C')]);
    }
    conf.directorioAplicacionHost = QDir::currentPath();

    PlataformaPosix plataforma(conf);
    InterfazBdd interfaz(si);
    const auto capa = SQL_CapaInicia(plataforma, interfaz);
    // A text with a drive letter is kept as it is. Any other text is made absolute against the
    // current directory and then turned into its Windows form by the platform.
    const auto rutaDe = [&](const QString& texto) {
        return EsRutaConUnidad(texto) ? texto : plataforma.RutaWindows(QFileInfo(texto).absoluteFilePath());
    };
    // posicionales[1] always exists after the size check. value(2) gives an empty QString for
    // orders with a single path.
    const QString ruta = rutaDe(posicionales[1]);
    const QString argumento = posicionales.value(2);

    try {
        // crear, compactar and reparar run before any BaseDatos is opened.
        if (orden == QLatin1String("crear")) {
            SQL_DatabaseCrea(ruta);
            return 0;
        }
        if (orden == QLatin1String("compactar")) {
            const QString destino = rutaDe(argumento);
            // The progress object lives to the end of this block, so its destructor stops the
            // thread only after the compaction returns. The original size is read from the
            // source's host path.
            ProgresoFichero progreso(QStringLiteral("Compactando"),
                                     plataforma.RutaHost(destino),
                                     QFileInfo(plataforma.RutaHost(ruta)).size());
            SQL_DatabaseCompacta(ruta, destino);
            return 0;
        }
        if (orden == QLatin1String("reparar")) {
            // The result is told in the boxes; a failure is the one that begins "¡Falló Reparar!".
            const std::size_t antes = interfaz.Fallos();
            // Repair progress goes to the interface's progress line, which each box clears before
            // it is shown.
            SQL_DAO_DatabaseRepara(ruta, [&](const QString& tabla, long filas) { interfaz.Avance()(tabla, filas); });
            // A No answer gives status 2 and is checked before the failure count.
            if (interfaz.Rechazada()) return kReparacionRechazada;
            return interfaz.Fallos() == antes ? 0 : 1;
        }
        BaseDatos bd;
        // Every remaining order opens RUTA first, with the password the database layer is
        // configured with.
        SQL_DatabaseAbre(bd, ruta);
        if (orden == QLatin1String("clave")) {
            // The old password is the configured one. The new one is read only now, after the
            // database has opened, so an open failure never consumes standard input.
            bd.dao->NewPassword(SQL_ClaveBaseDatos(), ClaveNueva());
        } else if (orden == QLatin1String("traspasar")) {
            BaseDatos origen;
            SQL_DatabaseAbre(origen, rutaDe(argumento));
            // argumento is ORIGEN and posicionales[3] is TABLA.
            const bool bien = SQL_TablaTraspasa(bd.dao, origen.dao, posicionales[3], vaciar, condicion);
            SQL_DatabaseCierra(origen);
            SQL_DatabaseCierra(bd);
            return bien ? 0 : 1;
        } else if (orden == QLatin1String("crear-tabla")) {
            // crear-tabla counts as failed when any OK box was shown while the table was being
            // built.
            const std::size_t antes = interfaz.Avisos();
            SQL_TablaCreaEstructura(argumento, bd.dao);
            SQL_DatabaseCierra(bd);
            return interfaz.Avisos() == antes ? 0 : 1;
        } else if (orden == QLatin1String("ejecutar")) {
            const bool bien = SQL_DatabaseEjecuta(bd.dao, argumento);
            SQL_DatabaseCierra(bd);
            return bien ? 0 : 1;
        } else if (orden == QLatin1String("consultar")) {
            RecordsetDAO rs;
            SQL_RecordsetAbre(bd, rs, argumento);
            QStringList nombres;
            // The field names are read once, for the header.
            for (int i = 0; i < rs->Fields().Count(); ++i) nombres << rs->Fields()[i].Name();
            salida.Cabecera(nombres);
            QVariantList valores;
            // valores is cleared and reused for each record, filled in field order to match the
            // header.
            for (; !rs->Eof(); rs->MoveNext()) {
                valores.clear();
                for (int i = 0; i < rs->Fields().Count(); ++i) valores << rs->Fields()[i].Value();
                salida.Fila(valores);
            }
            salida.Termina();
            SQL_RecordsetCierra(rs);
        } else if (orden == QLatin1String("importar")) {
            // DESTINO is always treated as a host path, made absolute and then turned into its
            // Windows form.
            const QString destino = plataforma.RutaWindows(QFileInfo(argumento).absoluteFilePath());
            SQL_DatabaseCrea(destino);
            BaseDatos nueva;
            SQL_DatabaseAbre(nueva, destino);
            // The new database gets a password only when one is configured; it is set from the
            // empty password it was created with.
            if (!SQL_ClaveBaseDatos().isEmpty()) nueva.dao->NewPassword(QString(), SQL_ClaveBaseDatos());
            const auto informe = jet::mdb::ImportaBase(
                *bd.dao, *nueva.dao, [&](const QString& tabla, long filas) { interfaz.Avance()(tabla, filas); });
            // Clears the progress line so the summary on standard output is not mixed with it on a
            // terminal.
            interfaz.Avance().Borra();
            SQL_DatabaseCierra(nueva);
            SQL_DatabaseCierra(bd);
            Escribe(QStringLiteral("Tablas copiadas: %1; filas copiadas: %2").arg(informe.tablas).arg(informe.filas));
            for (const auto& aviso : informe.avisos) std::cerr << "bdd: " << aviso.toStdString() << '\n';
            // Any warning makes the exit status 1, even though the rest was copied.
            return informe.avisos.isEmpty() ? 0 : 1;
        } else {
            // The remaining order is campos: argumento is the table's name, and each output row is
            // the field's name, type code and size.
            auto tabla = bd.dao->TableDefs()[argumento];
            salida.Cabecera({QStringLiteral("campo"), QStringLiteral("tipo"), QStringLiteral("tamaño")});
            for (int i = 0; i < tabla->Fields().Count(); ++i) {
                const jet::Field& f = tabla->Fields()[i];
                salida.Fila(
                    {f.Name(), QVariant::fromValue(qlonglong(f.Type())), QVariant::fromValue(qlonglong(f.Size()))});
            }
            salida.Termina();
        }
        SQL_DatabaseCierra(bd);
        return 0;
    } catch (const FinPrograma& fin) {
        // The box says what the program does; the engine's number says why (a wrong password
        // and a missing file show the same box).
        for (const auto& error : jet::DBEngine().Errors())
            std::cerr << "bdd: " << error.Number << ": " << SQL_OcultaClave(error.Description).toStdString() << '\n';
        // The status comes from the FinPrograma itself, after each engine error has been printed
        // with its password hidden.
        return fin.Estado();
    } catch (const ErrorPlataforma& e) {
        // The statement's own error is still the engine's last one: say both.
        std::cerr << "bdd: no se pudo escribir el registro de errores SQL (" << e.Numero() << ": "
                  << e.Descripcion().toStdString() << ").\n";
        for (const auto& error : jet::DBEngine().Errors())
            std::cerr << "bdd: la instrucción falló con " << error.Number << ": "
                      << SQL_OcultaClave(error.Description).toStdString() << '\n';
        // Status 1 after reporting both the log-writing error and each engine error.
        return 1;
    } catch (const jet::ErrorMotor& e) {
        // The password is hidden from the engine's description before it is printed.
        std::cerr << "bdd: " << e.Numero() << ": " << SQL_OcultaClave(e.Descripcion()).toStdString() << '\n';
        return 1;
    } catch (const std::exception& e) {
        // Any other standard exception is reported with its what() text and status 1.
        std::cerr << "bdd: " << e.what() << '\n';
        return 1;
    }
}
