// Extraction benchmark: one large deflated member through InstalaFichero (fast inflater and
// libzip's own decoding) against `unzip -o`, with the peak resident memory of each run, and the
// whole CRW10 package through the wizard against `unzip -o` of its archive. Every measured run
// is a child process, so its peak memory is its own. The pause is 0.
//
//   bench_extraccion [--mb N] [--mb-miembro-crw10 N] [--repeticiones N] [--carpeta DIR]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <vector>

#include "engine/InstalaFichero.h"
#include "engine/mod_Zip.h"
#include "packages/CatalogoPaquetes.h"
#include "packages/InstalaPaquete.h"
#include "packages/Muestras.h"
#include "platform/PlataformaPosix.h"
#include "ui/guion/InterfazGuion.h"
#include "wizard/frm_Instalacion.h"

extern char** environ;

namespace {

struct Medida {
    double segundos = 0;
    long maxRssKb = -1;  // -1: not known
    int estado = 0;
};

// The peak resident memory of this process since its exec (rusage of a spawned child would also
// count the parent's pages at the moment of the spawn).
long PicoPropioKb() {
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linea : estado.readAll().split('\n'))
        if (linea.startsWith("VmHWM:")) return linea.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Our children leave their own peak in this file.
QString FicheroPico(const QString& base) { return base + "/pico.txt"; }
void GuardaPico(const QString& base) {
    QFile f(FicheroPico(base));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray::number(PicoPropioKb()));
}
Medida ConPico(Medida m, const QString& base) {
    QFile f(FicheroPico(base));
    m.maxRssKb = f.open(QIODevice::ReadOnly) ? f.readAll().toLong() : -1;
    f.remove();
    return m;
}

// Runs a program, waits for it, and returns its wall time and its own peak memory.
Medida Ejecuta(const std::vector<std::string>& argumentos) {
    std::vector<char*> argv;
    for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto inicio = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::cerr << "no se puede ejecutar " << argumentos[0] << "\n";
        std::exit(1);
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    Medida m;
    m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    m.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128;
    return m;
}

// Text-like content: words and figures, compressible about as much as business text.
void GeneraTexto(QFile& fichero, qint64 bytes, unsigned semilla) {
    static const char* palabras[] = {"factura ", "cliente ", "importe ", "albaran ", "total\r\n", "iva ",
                                     "articulo ", "cantidad ", "precio ", "descuento ", "fecha ", "serie "};
    std::mt19937 azar(semilla);
    QByteArray bloque;
    while (bytes > 0) {
        bloque.clear();
        while (bloque.size() < (1 << 20)) {
            bloque += palabras[azar() % 12];
            bloque += QByteArray::number(azar() % 100000);
            bloque += ' ';
        }
        bloque.truncate(static_cast<qsizetype>(std::min<qint64>(bytes, bloque.size())));
        fichero.write(bloque);
        bytes -= bloque.size();
    }
}

// Archive whose members are host files, deflated at level 1 (streamed: no member in memory).
void CreaZip(const QString& zipHost, const std::vector<std::pair<QString, QString>>& miembros) {
    int error = 0;
    zip_t* za = zip_open(zipHost.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) std::exit(1);
    for (const auto& [nombre, host] : miembros) {
        zip_source_t* fuente = zip_source_file(za, host.toLocal8Bit().constData(), 0, -1);
        const zip_int64_t i = zip_file_add(za, nombre.toUtf8().constData(), fuente, 0);
        if (i < 0 || zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 1) != 0) std::exit(1);
    }
    if (zip_close(za) != 0) std::exit(1);
}

ConfiguracionPosix Configuracion(const QString& base) {
    ConfiguracionPosix conf;
    conf.unidades[QChar(u'C')] = base + "/C";
    conf.directorioAplicacionHost = base + "/C/Paquete";
    conf.ficheroBloqueo = base + "/bloqueo";
    conf.carpetaAjustes = base + "/ajustes";
    conf.entorno = std::map<QString, QString>{
        {QStringLiteral("CommonProgramFiles"), QStringLiteral("C:\\Archivos de programa\\Archivos comunes")}};
    conf.lanzador = QStringLiteral("/bin/true");
    conf.pausasReales = false;
    return conf;
}

// --- Children: one measured operation each ---

int HijoFichero(const QString& base, const QString& miembro, bool libzip) {
    PlataformaPosix plataforma(Configuracion(base));
    InterfazGuion interfaz;
    int resultado = 0;
    if (libzip) {
        resultado = ExtraeFichero(plataforma, "C:\\Destino", "C:\\Paquete\\BENCH.ZIP", miembro, ViaExtraccion::Libzip);
    } else {
        EstadoVentana ventana;
        ContextoInstalacion c{plataforma, interfaz, ventana, "C:\\Paquete\\BENCH.ZIP", 0};
        qint16 contador = 0;
        InstalaFichero(c, contador, 1, miembro, "C:\\Destino", true);
        resultado = interfaz.mensajes.empty() ? 0 : 1;
    }
    GuardaPico(base);
    return resultado;
}

int HijoPaquete(const QString& base) {
    PlataformaPosix plataforma(Configuracion(base));
    InterfazGuion interfaz;
    frm_Instalacion f(plataforma, interfaz, QStringLiteral(" PREINSTALACION CRW10"));
    f.PausaMs = 0;
    f.InstalaPaquete = InstalaPaquete;
    f.Form_Load();
    f.Timer1_Timer();
    f.SSCommand1_Click(0);
    f.SSCommand1_Click(0);
    GuardaPico(base);
    return f.PantallaActual == Pantalla::Fin && interfaz.mensajes.empty() ? 0 : 1;
}

Medida Mediana(std::vector<Medida> v) {
    std::sort(v.begin(), v.end(), [](const Medida& a, const Medida& b) { return a.segundos < b.segundos; });
    return v[v.size() / 2];
}

void Linea(const char* nombre, const Medida& m, double mb) {
    std::printf("  %-44s %7.2f s  %8.1f MB/s", nombre, m.segundos, mb / m.segundos);
    if (m.maxRssKb >= 0) std::printf("  pico %6.1f MB", m.maxRssKb / 1024.0);
    std::printf("%s\n", m.estado ? "  (FALLO)" : "");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 4 && a[1] == "--hijo-fichero") return HijoFichero(a[2], a[3], a.size() > 4);
    if (a.size() >= 3 && a[1] == "--hijo-paquete") return HijoPaquete(a[2]);

    int mb = 500, mbMiembroCrw10 = 2, repeticiones = 3;
    QString carpeta;
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "--mb") mb = a[i + 1].toInt();
        else if (a[i] == "--mb-miembro-crw10") mbMiembroCrw10 = a[i + 1].toInt();
        else if (a[i] == "--repeticiones") repeticiones = std::max(1, a[i + 1].toInt());
        else if (a[i] == "--carpeta") carpeta = a[i + 1];
    }
    QTemporaryDir tmp(carpeta.isEmpty() ? QDir::tempPath() + "/bench-extraccion-XXXXXX"
                                        : carpeta + "/bench-extraccion-XXXXXX");
    const QString base = tmp.path();
    const std::string yo = QCoreApplication::applicationFilePath().toStdString();
    const std::string b = base.toStdString();
    QDir().mkpath(base + "/C/Paquete");
    std::printf("Inflater rápido en esta compilación: %s\n", HayInflaterRapido() ? "sí" : "no");

    // (a, b) one large member, at two sizes to show memory stays flat.
    for (const int tamano : {std::max(1, mb / 5), mb}) {
        {
            QFile datos(base + "/datos.txt");
            datos.open(QIODevice::WriteOnly | QIODevice::Truncate);
            GeneraTexto(datos, qint64(tamano) << 20, 1);
        }
        CreaZip(base + "/C/Paquete/BENCH.ZIP", {{"datos.txt", base + "/datos.txt"}});
        QFile::remove(base + "/datos.txt");
        std::printf("\nUn miembro de %d MB (deflate nivel 1, %.1f MB comprimido), mediana de %d:\n", tamano,
                    QFileInfo(base + "/C/Paquete/BENCH.ZIP").size() / 1048576.0, repeticiones);
        std::vector<Medida> rapido, libzip, unzip;
        for (int r = 0; r < repeticiones; ++r) {
            QFile::remove(base + "/C/Destino/datos.txt");
            rapido.push_back(ConPico(Ejecuta({yo, "--hijo-fichero", b, "datos.txt"}), base));
            QFile::remove(base + "/C/Destino/datos.txt");
            libzip.push_back(ConPico(Ejecuta({yo, "--hijo-fichero", b, "datos.txt", "libzip"}), base));
            QFile::remove(base + "/unzip/datos.txt");
            unzip.push_back(Ejecuta({"unzip", "-o", "-q", b + "/C/Paquete/BENCH.ZIP", "datos.txt", "-d", b + "/unzip"}));
        }
        const Medida mr = Mediana(rapido), ml = Mediana(libzip), mu = Mediana(unzip);
        Linea("InstalaFichero (vía automática)", mr, tamano);
        Linea("ExtraeFichero, decodificación de libzip", ml, tamano);
        Linea("unzip -o", mu, tamano);
        std::printf("  InstalaFichero / unzip: %.2fx el caudal de unzip\n", mu.segundos / mr.segundos);
        QFile::remove(base + "/C/Destino/datos.txt");
        QFile::remove(base + "/unzip/datos.txt");
    }

    // (c) the whole CRW10 package with members of realistic size.
    QDir(base + "/C").removeRecursively();
    QDir().mkpath(base + "/C/Programas");
    const FilaCatalogo& fila = *BuscaPaquete(QStringLiteral(" PREINSTALACION CRW10"));
    ConstruyeMuestra(fila, base + "/C/Paquete", "100");
    std::vector<std::pair<QString, QString>> miembros;
    unsigned semilla = 10;
    QDir().mkpath(base + "/fuentes");
    for (const QString& m : MiembrosNecesarios(fila)) {
        QFile f(base + "/fuentes/" + m);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        GeneraTexto(f, qint64(mbMiembroCrw10) << 20, semilla++);
        miembros.emplace_back(m, f.fileName());
    }
    const QString zipCrw10 = base + "/C/Paquete/" + QString::fromUtf8(fila.FicheroZip);
    CreaZip(zipCrw10, miembros);
    QDir(base + "/fuentes").removeRecursively();
    const double mbPaquete = double(miembros.size()) * mbMiembroCrw10;
    std::vector<Medida> paquete, unzip;
    for (int r = 0; r < repeticiones; ++r) {
        for (const char* d : {"/C/WINDOWS", "/C/Archivos de programa"}) QDir(base + d).removeRecursively();
        for (const char* bat : {"REGISTRO_CRW10_CarpetaComunes.REG", "Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat",
                                "REGISTRO_CRW10.bat"})
            QFile::remove(base + "/C/Paquete/" + bat);
        paquete.push_back(ConPico(Ejecuta({yo, "--hijo-paquete", b}), base));
        QDir(base + "/unzip").removeRecursively();
        unzip.push_back(Ejecuta({"unzip", "-o", "-q", zipCrw10.toStdString(), "-d", b + "/unzip"}));
    }
    std::printf("\nPaquete CRW10 entero: 48 miembros de %d MB (%.1f MB comprimido), pausa 0, mediana de %d:\n",
                mbMiembroCrw10, QFileInfo(zipCrw10).size() / 1048576.0, repeticiones);
    const Medida mp = Mediana(paquete), mu = Mediana(unzip);
    Linea("instalador (asistente completo)", mp, mbPaquete);
    Linea("unzip -o del archivo entero", mu, mbPaquete);
    std::printf("  instalador / unzip: %.2fx el caudal de unzip\n", mu.segundos / mp.segundos);
    return 0;
}
