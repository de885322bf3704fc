// Extraction benchmark of the real program: the built `instalador`, unattended with pause 0,
// over a CRW10 package, against `unzip -o` and `igzip -d` in the same run.
//
// (a) One large member of realistic data (shared libraries of this machine: machine code and
//     tables, as the packages' DLLs are) deflated at the default level, in the CRW10 archive
//     beside its 47 small members. The installer installs the whole package; `unzip -o`
//     extracts the whole archive; `igzip -d` decodes the large member's own deflate stream
//     (wrapped as gzip) to a file: the single-stream decode limit.
// (b) The 48 small members of the sample package: installer against `unzip -o`.
// (c) Start-up: `instalador --help`, and the window program's `--help` (what a run with a
//     display loads).
//
// Every run is a child process; the rounds alternate the programs and `sync` runs (untimed)
// before each one so that no earlier writes are flushed during it. Peak memory comes from
// /usr/bin/time when the machine has it. The load average is printed at the start and the end:
// on a busy machine the figures are not comparable with a quiet run.
//
//   bench_extraccion [--mb N (0: without (a))] [--repeticiones N] [--repeticiones-pequeno N] [--carpeta DIR]
//                    [--instalador PROGRAMA]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "packages/CatalogoPaquetes.h"
#include "packages/Muestras.h"

extern char** environ;

namespace {

const char* const kTime = "/usr/bin/time";
const char* const kMiembroGrande = "craxdrt.dll";

struct Medida {
    double segundos = 0;
    long picoKb = -1; // -1: not measured
    int estado = 0;
};

[[noreturn]] void Falla(const QString& texto) {
    std::fprintf(stderr, "bench_extraccion: %s\n", texto.toLocal8Bit().constData());
    std::exit(1);
}

QString CargaMedia() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString("?");
}

// Runs a program (standard output to `salida` when given), waits for it, and returns its wall
// time and, through /usr/bin/time, its peak resident memory.
Medida Ejecuta(std::vector<std::string> argumentos, const std::vector<std::string>& entorno,
               const QString& salida = QString(), bool vaciaAntes = true) {
    if (vaciaAntes) ::sync();
    const bool conTime = ::access(kTime, X_OK) == 0;
    const std::string ficheroPico =
        QDir::tempPath().toStdString() + "/bench-extraccion-pico-" + std::to_string(::getpid());
    if (conTime) argumentos.insert(argumentos.begin(), {kTime, "-f", "%M", "-o", ficheroPico});
    std::vector<char*> argv;
    for (std::string& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = entorno;
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    const QByteArray rutaSalida = QFile::encodeName(salida.isEmpty() ? QStringLiteral("/dev/null") : salida);
    posix_spawn_file_actions_addopen(&acciones, 1, rutaSalida.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The installer's message boxes (unattended: standard error) are not part of the figures.
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    const auto inicio = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acciones);
    if (error != 0) Falla(QStringLiteral("no se puede ejecutar ") + QString::fromStdString(argumentos[0]));
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    Medida m;
    m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    m.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128;
    if (conTime) {
        QFile f(QString::fromStdString(ficheroPico));
        if (f.open(QIODevice::ReadOnly)) {
            // The last line holds the figure; a child that failed adds a line before it.
            const QList<QByteArray> lineas = f.readAll().trimmed().split('\n');
            bool bien = false;
            const long kb = lineas.last().trimmed().toLong(&bien);
            if (bien) m.picoKb = kb;
        }
        f.remove();
    }
    return m;
}

struct Serie {
    std::vector<Medida> medidas;
    Medida Mediana() const {
        std::vector<Medida> v = medidas;
        std::sort(v.begin(), v.end(), [](const Medida& a, const Medida& b) { return a.segundos < b.segundos; });
        Medida m = v[v.size() / 2];
        for (const Medida& x : medidas) {
            m.picoKb = std::max(m.picoKb, x.picoKb);
            m.estado = std::max(m.estado, x.estado);
        }
        return m;
    }
    double Minimo() const {
        double minimo = medidas.front().segundos;
        for (const Medida& x : medidas) minimo = std::min(minimo, x.segundos);
        return minimo;
    }
};

void Linea(const char* nombre, const Serie& s, double mb) {
    const Medida m = s.Mediana();
    // Short runs in milliseconds: three decimals of a second hide the ratio.
    if (m.segundos < 1)
        std::printf("  %-40s %8.1f ms (mín. %.1f)", nombre, m.segundos * 1000, s.Minimo() * 1000);
    else
        std::printf("  %-40s %8.3f s (mín. %.3f)", nombre, m.segundos, s.Minimo());
    if (mb > 0) std::printf("  %7.1f MB/s", mb / m.segundos);
    if (m.picoKb >= 0) std::printf("  pico %6.1f MB", m.picoKb / 1024.0);
    std::printf("%s\n", m.estado ? "  (FALLO)" : "");
}

// Shared libraries of this machine, whole files in name order, repeated when there are not
// enough: data that compresses as installed program files do.
void EscribeDatosRealistas(const QString& ruta, qint64 bytes) {
    QStringList fuentes;
    QDirIterator it(QStringLiteral("/usr/lib/x86_64-linux-gnu"),
                    {QStringLiteral("*.so*")},
                    QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!QFileInfo(f).isSymLink()) fuentes << f;
    }
    fuentes.sort();
    if (fuentes.isEmpty()) Falla(QStringLiteral("no hay bibliotecas en /usr/lib/x86_64-linux-gnu"));
    QFile destino(ruta);
    if (!destino.open(QIODevice::WriteOnly | QIODevice::Truncate)) Falla(ruta);
    for (qsizetype i = 0; bytes > 0; i = (i + 1) % fuentes.size()) {
        QFile fuente(fuentes[i]);
        if (!fuente.open(QIODevice::ReadOnly)) continue;
        while (bytes > 0) {
            const QByteArray trozo = fuente.read(std::min<qint64>(bytes, 1 << 20));
            if (trozo.isEmpty()) break;
            destino.write(trozo);
            bytes -= trozo.size();
        }
    }
}

// Replaces one member of an archive by a host file, deflated at the default level.
void SustituyeMiembro(const QString& zipHost, const char* nombre, const QString& ficheroHost) {
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(zipHost).constData(), 0, &error);
    if (!za) Falla(QStringLiteral("no se abre ") + zipHost);
    const zip_int64_t i = zip_name_locate(za, nombre, 0);
    zip_source_t* fuente = zip_source_file(za, QFile::encodeName(ficheroHost).constData(), 0, -1);
    if (i < 0 || !fuente || zip_file_replace(za, zip_uint64_t(i), fuente, 0) != 0 ||
        zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 0) != 0 || zip_close(za) != 0)
        Falla(QStringLiteral("no se escribe ") + zipHost);
}

void Pon32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
}

// The member's own deflate stream as a gzip file, for the decoder alone.
void EscribeGzipDelMiembro(const QString& zipHost, const char* nombre, const QString& gzHost) {
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(zipHost).constData(), ZIP_RDONLY, &error);
    zip_stat_t st;
    if (!za || zip_stat(za, nombre, 0, &st) != 0) Falla(QStringLiteral("no se lee ") + zipHost);
    zip_file_t* zf = zip_fopen(za, nombre, ZIP_FL_COMPRESSED);
    QFile gz(gzHost);
    if (!zf || !gz.open(QIODevice::WriteOnly | QIODevice::Truncate)) Falla(gzHost);
    gz.write(QByteArray::fromHex("1f8b0800000000000003"));
    std::vector<char> bloque(1 << 20);
    for (zip_int64_t n; (n = zip_fread(zf, bloque.data(), bloque.size())) > 0;) gz.write(bloque.data(), n);
    zip_fclose(zf);
    QByteArray cola;
    Pon32(cola, st.crc);
    Pon32(cola, quint32(st.size & 0xffffffffu));
    gz.write(cola);
    zip_discard(za);
}

double Mb(qint64 bytes) { return double(bytes) / 1048576.0; }

// One installation through the real program into an emptied drive C:.
struct Instalacion {
    QString programa, paquete, unidad;
    std::vector<std::string> entorno;

    Medida Ejecuta() const {
        QDir(unidad).removeRecursively();
        QDir().mkpath(unidad);
        for (const char* f :
             {"REGISTRO_CRW10_CarpetaComunes.REG", "Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat", "REGISTRO_CRW10.bat"})
            QFile::remove(paquete + u'/' + QLatin1String(f));
        return ::Ejecuta({programa.toStdString(),
                          "--desatendido",
                          "--pausa",
                          "0",
                          "--paquete",
                          paquete.toStdString(),
                          "--unidad",
                          "C=" + unidad.toStdString()},
                         entorno);
    }
};

Medida Unzip(const QString& zipHost, const QString& destino, const std::vector<std::string>& entorno) {
    QDir(destino).removeRecursively();
    return Ejecuta({"unzip", "-o", "-q", zipHost.toStdString(), "-d", destino.toStdString()}, entorno);
}

// unzip made as durable as the installer: its files flushed to the disk by one flush of the
// file system right after it (the cheapest sound form, without ordering the names after it).
Medida UnzipDuradero(const QString& zipHost, const QString& destino, const std::vector<std::string>& entorno) {
    Medida m = Unzip(zipHost, destino, entorno);
    const Medida flush = Ejecuta({"sync", "-f", destino.toStdString()}, entorno, QString(), false);
    m.segundos += flush.segundos;
    if (m.estado == 0) m.estado = flush.estado;
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    int mb = 500, repeticiones = 5, repeticionesPequeno = 21;
    QString carpeta, instalador = QCoreApplication::applicationDirPath() + QStringLiteral("/instalador");
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "--mb")
            mb = std::max(0, a[i + 1].toInt());
        else if (a[i] == "--repeticiones")
            repeticiones = std::max(1, a[i + 1].toInt());
        else if (a[i] == "--repeticiones-pequeno")
            repeticionesPequeno = std::max(1, a[i + 1].toInt());
        else if (a[i] == "--carpeta")
            carpeta = a[i + 1];
        else if (a[i] == "--instalador")
            instalador = QFileInfo(a[i + 1]).absoluteFilePath();
    }
    if (!QFileInfo(instalador).isExecutable()) Falla(QStringLiteral("no está el programa ") + instalador);
    QTemporaryDir tmp(carpeta.isEmpty() ? QDir::currentPath() + "/bench-extraccion-XXXXXX"
                                        : carpeta + "/bench-extraccion-XXXXXX");
    if (!tmp.isValid()) Falla(QStringLiteral("no se crea la carpeta de trabajo"));
    const QString base = tmp.path();

    std::vector<std::string> entorno;
    // No display (the unattended run is measured), no settings of the installer's own.
    auto fuera = [](const std::string& v) {
        for (const char* prefijo : {"DISPLAY=", "WAYLAND_DISPLAY=", "INSTALADOR_"})
            if (v.rfind(prefijo, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!fuera(*e)) entorno.push_back(*e);
    for (const QString& v : {"XDG_RUNTIME_DIR=" + base,
                             "XDG_CONFIG_HOME=" + base + "/config",
                             QStringLiteral("INSTALADOR_LANZADOR=/bin/true"),
                             QStringLiteral("CommonProgramFiles=C:\\Archivos de programa\\Archivos comunes")})
        entorno.push_back(v.toStdString());

    std::printf("Programa: %s\nCarpeta de trabajo: %s\nCarga media al empezar: %s\n",
                qPrintable(instalador),
                qPrintable(base),
                qPrintable(CargaMedia()));
    if (::access(kTime, X_OK) != 0) std::printf("(sin %s: no se mide la memoria)\n", kTime);
    const FilaCatalogo& fila = *BuscaPaquete(QStringLiteral(" PREINSTALACION CRW10"));

    // (a) one large member of realistic data; --mb 0 leaves it out.
    if (mb > 0) {
        const QString paquete = base + "/grande";
        ConstruyeMuestra(fila, paquete, QStringLiteral("100"));
        const QString zipHost = paquete + u'/' + QString::fromUtf8(fila.FicheroZip);
        const QString datos = base + "/datos.bin";
        EscribeDatosRealistas(datos, qint64(mb) << 20);
        SustituyeMiembro(zipHost, kMiembroGrande, datos);
        QFile::remove(datos);
        const QString gz = base + "/miembro.gz";
        EscribeGzipDelMiembro(zipHost, kMiembroGrande, gz);
        std::printf(
            "\n(a) Paquete CRW10 con %s de %d MB (bibliotecas de /usr/lib, deflate nivel por defecto, "
            "%.1f MB comprimido) y 47 miembros pequeños; mediana de %d:\n",
            kMiembroGrande,
            mb,
            Mb(QFileInfo(gz).size()),
            repeticiones);
        const Instalacion inst{instalador, paquete, base + "/C", entorno};
        Serie programa, unzip, igzip;
        for (int r = 0; r < repeticiones; ++r) {
            // Alternate who goes first, so a change of load falls on all of them alike.
            auto ronda = [&](int i) {
                if (i == 0) programa.medidas.push_back(inst.Ejecuta());
                if (i == 1) unzip.medidas.push_back(Unzip(zipHost, base + "/unzip", entorno));
                if (i == 2) {
                    QFile::remove(base + "/igzip.out");
                    igzip.medidas.push_back(
                        Ejecuta({"igzip", "-d", "-c", gz.toStdString()}, entorno, base + "/igzip.out"));
                }
            };
            for (int i = 0; i < 3; ++i) ronda((i + r) % 3);
        }
        QDir(base + "/C").removeRecursively();
        QDir(base + "/unzip").removeRecursively();
        QFile::remove(base + "/igzip.out");
        Linea("instalador (paquete entero)", programa, mb);
        Linea("unzip -o (archivo entero)", unzip, mb);
        Linea("igzip -d (solo el miembro grande)", igzip, mb);
        const double p = programa.Mediana().segundos;
        std::printf("  instalador / igzip -d: %.2fx    instalador / unzip -o: %.2fx\n",
                    p / igzip.Mediana().segundos,
                    p / unzip.Mediana().segundos);
        QDir(paquete).removeRecursively();
        QFile::remove(gz);
    }

    // (b) the 48 small members of the sample package.
    {
        const QString paquete = base + "/muestra";
        ConstruyeMuestra(fila, paquete, QStringLiteral("100"));
        const QString zipHost = paquete + u'/' + QString::fromUtf8(fila.FicheroZip);
        std::printf("\n(b) Paquete CRW10 de muestra: 48 miembros pequeños (%.1f KB); mediana de %d:\n",
                    QFileInfo(zipHost).size() / 1024.0,
                    repeticionesPequeno);
        const Instalacion inst{instalador, paquete, base + "/C", entorno};
        Serie programa, unzip, unzipDuradero;
        for (int r = 0; r < repeticionesPequeno; ++r) {
            auto ronda = [&](int i) {
                if (i == 0) programa.medidas.push_back(inst.Ejecuta());
                if (i == 1) unzip.medidas.push_back(Unzip(zipHost, base + "/unzip", entorno));
                if (i == 2) unzipDuradero.medidas.push_back(UnzipDuradero(zipHost, base + "/unzip", entorno));
            };
            for (int i = 0; i < 3; ++i) ronda((i + r) % 3);
        }
        Linea("instalador (48 ficheros, pausa 0)", programa, 0);
        Linea("unzip -o", unzip, 0);
        Linea("unzip -o, luego sync -f de su carpeta", unzipDuradero, 0);
        const double p = programa.Mediana().segundos;
        std::printf("  instalador / unzip -o: %.2fx    instalador / unzip -o con sync -f: %.2fx\n",
                    p / unzip.Mediana().segundos,
                    p / unzipDuradero.Mediana().segundos);
    }

    // (c) start-up.
    {
        std::printf("\n(c) Arranque, mediana de %d:\n", repeticionesPequeno);
        Serie vacio, ayuda, ayudaVentana;
        const QString ventana = QFileInfo(instalador).absolutePath() + QStringLiteral("/instalador-ventana");
        const bool hayVentana = QFileInfo(ventana).isExecutable();
        for (int r = 0; r < repeticionesPequeno; ++r) {
            vacio.medidas.push_back(Ejecuta({"/bin/true"}, entorno));
            ayuda.medidas.push_back(Ejecuta({instalador.toStdString(), "--help"}, entorno));
            if (hayVentana) ayudaVentana.medidas.push_back(Ejecuta({ventana.toStdString(), "--help"}, entorno));
        }
        Linea("/bin/true (un programa que no hace nada)", vacio, 0);
        Linea("instalador --help", ayuda, 0);
        if (hayVentana) Linea("instalador-ventana --help", ayudaVentana, 0);
    }
    std::printf("\nCarga media al terminar: %s\n", qPrintable(CargaMedia()));
    return 0;
}
