// The install step: caption, yields, extraction rule, bar value, count and pause; and the
// executable step.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <map>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

#include "engine/InstalaFichero.h"
#include "engine/mod_Zip.h"
#include "motor_apoyo.h"

namespace {

class InstalaFicheroPrueba : public ::testing::Test, protected EntornoInstalacion {
protected:
    void SetUp() override {
        EscribeZip(unidad.Host("Paquete/FIC.ZIP"),
                   {{"uno.dll", "nuevo uno"}, {"dos.dll", "nuevo dos"}, {"ALDER.EX_", "XYZresto del programa"}});
    }
};

// Each row expects the percentage cut down to a whole number, never rounded up: 14 of 15 is 93.3,
// so 93, and 48 of 49 is 97.96, so 97. The 29 of 50 row expects 57 where exact arithmetic gives
// 58, so any change to how the quotient is computed must keep that result.
TEST(ValorProgreso, RegladelEntero) {
    struct Caso {
        const char* nombre;
        qint16 contador, total;
        double valor;
    } casos[] = {
        {"first step", 0, 4, 0},
        {"4 steps, second", 1, 4, 25},
        {"4 steps, last", 3, 4, 75},
        {"29 of 50", 29, 50, 57},
        {"whole run", 48, 48, 100},
        {"14 of 15", 14, 15, 93},
        {"1 of 49", 1, 49, 2},
        {"48 of 49", 48, 49, 97},
        {"100 x 1/3 is 33", 1, 3, 33},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(ValorProgreso(caso.contador, caso.total), caso.valor);
    }
}

// At the end of step i, counted from zero, the bar shows the value for i steps done and not i + 1,
// so a run of 4 shows 0, 25, 50, 75 and never reaches 100 inside this loop.
TEST_F(InstalaFicheroPrueba, ValoresDeLaBarraDeUnPaqueteDe4Y49Pasos) {
    for (const qint16 total : {qint16(4), qint16(49)}) {
        SCOPED_TRACE(total);
        InterfazGuion pantalla;
        EstadoVentana estado;
        // Starting the window at 99 proves the first step writes the bar itself; a bar left at an
        // old value would fail the first element.
        estado.valorBarra = 99;
        // A fresh interface and window state for each total keeps the 4-step and 49-step runs from
        // sharing bar values.
        ContextoInstalacion ctx{plataforma, pantalla, estado, c.RutaFicheroZip, 0};
        qint16 contador = 0;
        std::vector<double> mostrados; // the bar as shown when each step ends
        for (int i = 0; i < total; ++i) {
            InstalaFichero(ctx, contador, total, "uno.dll", "C:\\Destino", false);
            mostrados.push_back(pantalla.estado.valorBarra);
        }
        // The counter moves on by exactly one per call, so after total calls it equals total.
        EXPECT_EQ(contador, total);
        std::vector<double> esperados;
        // This computes 100 × i before dividing; for totals 4 and 49 the test asserts it matches
        // what the step shows.
        for (int i = 0; i < total; ++i) esperados.push_back(std::floor(100.0 * i / total));
        EXPECT_EQ(mostrados, esperados);
        if (total == 4) {
            EXPECT_EQ(esperados, (std::vector<double>{0, 25, 50, 75}));
        }
    }
}

// With counter 1 of 2 the bar shows 50 and the counter then becomes 2. Events come in this order:
// caption, wait cursor on, wait cursor off, bar. The step also yields twice and adds 1000 to the
// platform's total pause.
TEST_F(InstalaFicheroPrueba, PasoCompletoEnSuOrden) {
    qint16 contador = 1;
    InstalaFichero(c, contador, 2, "uno.dll", "C:\\Destino", false);
    EXPECT_EQ(LeeHost(unidad.Host("Destino/uno.dll")), QByteArray("nuevo uno"));
    EXPECT_EQ(interfaz.eventos,
              (QStringList{"PonTextoCopiando Copiando fichero uno.dll",
                           "PonCursorEspera 1",
                           "PonCursorEspera 0",
                           "PonValorBarra 50"}));
    EXPECT_EQ(interfaz.cesiones, 2);
    EXPECT_EQ(contador, 2);
    EXPECT_EQ(plataforma.PausaTotal(), 1000);
    EXPECT_TRUE(interfaz.mensajes.empty());
}

// When the file exists and replacing is off, there are no wait-cursor events because nothing is
// extracted. The caption, the bar (5 of 10 gives 50), the count and the pause still happen.
TEST_F(InstalaFicheroPrueba, ExistenteSinReemplazarNoSeTocaPeroCuenta) {
    EscribeHost(unidad.Host("Destino/uno.dll"), "viejo");
    qint16 contador = 5;
    InstalaFichero(c, contador, 10, "uno.dll", "C:\\Destino", false);
    EXPECT_EQ(LeeHost(unidad.Host("Destino/uno.dll")), QByteArray("viejo"));
    EXPECT_EQ(interfaz.eventos, (QStringList{"PonTextoCopiando Copiando fichero uno.dll", "PonValorBarra 50"}));
    EXPECT_EQ(contador, 6);
    EXPECT_EQ(plataforma.PausaTotal(), 1000);
}

// With the replace flag set, an existing file is extracted over with no message.
TEST_F(InstalaFicheroPrueba, ExistenteConReemplazoSeExtraeDeNuevo) {
    EscribeHost(unidad.Host("Destino/uno.dll"), "viejo");
    qint16 contador = 0;
    InstalaFichero(c, contador, 1, "uno.dll", "C:\\Destino", true);
    EXPECT_EQ(LeeHost(unidad.Host("Destino/uno.dll")), QByteArray("nuevo uno"));
    EXPECT_TRUE(interfaz.mensajes.empty());
}

// A 3000-byte file of one repeated byte stands for an archive that opens but is damaged.
TEST_F(InstalaFicheroPrueba, FallosMuestranSusMensajesYElPasoSigue) {
    EscribeHost(unidad.Host("Paquete/ROTO.ZIP"), QByteArray(3000, 'x'));
    struct Caso {
        const char* nombre;
        QString archivo;
        QString fichero;
        QStringList textos;
        Icono primerIcono;
    } casos[] = {
        {"missing member",
         "C:\\Paquete\\FIC.ZIP",
         "no-esta.dll",
         {"An error occured while extracting the specified files.",
          "Error al descomprimir el fichero: C:\\Paquete\\FIC.ZIP"},
         Icono::Critico},
        {"missing archive",
         "C:\\Paquete\\NO.ZIP",
         "uno.dll",
         {"Could not find the archive file.", "Error al descomprimir el fichero: C:\\Paquete\\NO.ZIP"},
         Icono::Critico},
        {"damaged archive",
         "C:\\Paquete\\ROTO.ZIP",
         "uno.dll",
         {"The archive file is corrupted. Try using the Fix option on it.",
          "Error al descomprimir el fichero: C:\\Paquete\\ROTO.ZIP"},
         Icono::Critico},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        InterfazGuion pantalla;
        EstadoVentana estado;
        // Each case gets its own interface and window state, so the boxes and bar values are
        // counted per case.
        ContextoInstalacion ctx{plataforma, pantalla, estado, caso.archivo, 1000};
        qint16 contador = 1;
        InstalaFichero(ctx, contador, 4, caso.fichero, "C:\\Fallos", false);
        // Each failure shows two boxes: first the text for the result code, then a line naming the
        // archive.
        EXPECT_EQ(pantalla.TextosMensajes(), caso.textos);
        ASSERT_EQ(pantalla.mensajes.size(), 2u);
        EXPECT_EQ(pantalla.mensajes[0].icono, caso.primerIcono);
        EXPECT_EQ(pantalla.mensajes[1].icono, Icono::Critico);
        // Even after a failure the bar is set once, to 25 (1 of 4). The counter still advances,
        // the wait cursor ends off, and no file is left under the destination.
        EXPECT_EQ(pantalla.valoresBarra, std::vector<double>{25});
        EXPECT_EQ(contador, 2);
        EXPECT_FALSE(pantalla.estado.cursorEspera);
        EXPECT_FALSE(QFileInfo::exists(unidad.Host("Fallos/" + caso.fichero)));
    }
}

// The member is looked up under its stored name ALDER.EX_, which is also what the caption names.
// It is written as ALDER.EXE with its first three bytes replaced by the signature, and only
// ALDER.EXE remains in the folder, so no temporary is left behind.
TEST_F(InstalaFicheroPrueba, EjecutableAlder) {
    QDir().mkpath(unidad.Host("Programas/Alder"));
    qint16 contador = 3;
    InstalaEjecutable(c, contador, 7, "C:\\Programas\\Alder", "ALDER.EXE");
    EXPECT_EQ(interfaz.textosCopiando, QStringList{"Copiando fichero ALDER.EX_"});
    EXPECT_EQ(contador, 4);
    EXPECT_EQ(Contenido(unidad.Host("Programas/Alder")), QStringList{"ALDER.EXE"});
    EXPECT_EQ(LeeHost(unidad.Host("Programas/Alder/ALDER.EXE")), QByteArray("\x4D\x5A\x90resto del programa"));
    // The installed executable was not there: nothing is removed first, so there is no box.
    EXPECT_TRUE(interfaz.mensajes.empty()) << interfaz.TextosMensajes().join(" | ").toStdString();
    EXPECT_TRUE(c.resultado.Correcto());
    EXPECT_EQ(plataforma.PausaTotal(), 1000);
}

// What a power cut leaves under the installed name is what was flushed before the rename: the
// flush of the executable's copy must already see the signature.
TEST(EjecutableDurable, LaCopiaSeVuelcaConSuCabecera) {
    // The platform is built from the emulated drive's configuration with only its flush hook
    // replaced.
    UnidadEmulada unidad;
    std::map<QString, QByteArray> volcados; // temporary's name -> its first bytes when flushed
    ConfiguracionPosix conf = unidad.Configuracion();
    // The hook records the first three bytes of every file flushed, keyed by file name. It then
    // does the real fsync and returns 0 or the errno value.
    conf.volcado = [&volcados](int fd) {
        // The written descriptor cannot be read: the same file is opened again to look at it.
        const std::string enlace = "/proc/self/fd/" + std::to_string(fd);
        // readlink does not add a terminator, so the buffer starts zeroed, keeps one byte spare,
        // and only the returned length is decoded.
        char ruta[4096] = {};
        const ssize_t largo = ::readlink(enlace.c_str(), ruta, sizeof ruta - 1);
        QFile fichero(QString::fromStdString(enlace));
        if (largo > 0 && fichero.open(QIODevice::ReadOnly))
            volcados[QFileInfo(QString::fromUtf8(ruta, largo)).fileName()] = fichero.read(3);
        return ::fsync(fd) == 0 ? 0 : errno;
    };
    PlataformaPosix plataforma(conf);
    InterfazGuion interfaz;
    EstadoVentana ventana;
    ContextoInstalacion c{plataforma, interfaz, ventana, "C:\\Paquete\\FIC.ZIP", 0};
    EscribeZip(unidad.Host("Paquete/FIC.ZIP"), {{"ALDER.EX_", "XYZresto del programa"}});
    QDir().mkpath(unidad.Host("Programas/Alder"));
    qint16 contador = 0;
    InstalaEjecutable(c, contador, 1, "C:\\Programas\\Alder", "ALDER.EXE");

    ASSERT_EQ(LeeHost(unidad.Host("Programas/Alder/ALDER.EXE")), QByteArray("\x4D\x5A\x90resto del programa"));
    std::vector<QByteArray> copia;
    // Only temporaries named .ALDER.EXE.parte-… belong to the executable's copy. Exactly one such
    // flush must have happened, and it already had the signature.
    for (const auto& [nombre, inicio] : volcados)
        if (nombre.startsWith(".ALDER.EXE.parte-")) copia.push_back(inicio);
    EXPECT_EQ(copia, std::vector<QByteArray>{QByteArray("\x4D\x5A\x90")});
}

// OTRO.EX_ is not in the archive. The installed OTRO.EXE keeps its bytes, no temporary remains,
// the counter still moves on, and the result counts one file not installed and one failure.
TEST_F(InstalaFicheroPrueba, EjecutableSinMiembroDejaElInstaladoYCuentaElFallo) {
    EscribeHost(unidad.Host("Programas/OTRO.EXE"), "MZ anterior");
    qint16 contador = 0;
    InstalaEjecutable(c, contador, 1, "C:\\Programas", "OTRO.EXE");
    EXPECT_EQ(contador, 1);
    EXPECT_EQ(LeeHost(unidad.Host("Programas/OTRO.EXE")), QByteArray("MZ anterior"));
    EXPECT_EQ(Contenido(unidad.Host("Programas")), QStringList{"OTRO.EXE"});
    EXPECT_EQ(c.resultado.ficherosNoInstalados, 1);
    EXPECT_EQ(c.resultado.fallidos.size(), 1);
}

TEST(NombreAlmacenado, Casos) {
    EXPECT_EQ(NombreAlmacenado("ALDER.EXE"), "ALDER.EX_");
    EXPECT_EQ(NombreAlmacenado("DAPHNE.exe"), "DAPHNE.ex_");
    // The leading blank is dropped, and the trailing blank, being the last character, becomes the
    // underscore.
    EXPECT_EQ(NombreAlmacenado(" X.EXE "), "X.EXE_"); // the trailing blank is the last character
}

TEST_F(InstalaFicheroPrueba, ElArchivoSeAbreUnaVezPorEjecucion) {
    // The archive is replaced on disk between two steps of one run: the second step still reads
    // the archive the run opened, so the installation is never a mix of two packages.
    qint16 contador = 0;
    InstalaFichero(c, contador, 2, "uno.dll", "C:\\Destino", true);
    const QString nuevo = unidad.Host("Paquete/NUEVO.ZIP");
    EscribeZip(nuevo, {{"uno.dll", "otro paquete"}, {"dos.dll", "otro paquete"}});
    // Removing and then renaming puts a different file at the same path, instead of rewriting the
    // file the run already opened.
    ASSERT_TRUE(QFile::remove(unidad.Host("Paquete/FIC.ZIP")));
    ASSERT_TRUE(QFile::rename(nuevo, unidad.Host("Paquete/FIC.ZIP")));
    InstalaFichero(c, contador, 2, "dos.dll", "C:\\Destino", true);
    EXPECT_EQ(LeeHost(unidad.Host("Destino/uno.dll")), QByteArray("nuevo uno"));
    EXPECT_EQ(LeeHost(unidad.Host("Destino/dos.dll")), QByteArray("nuevo dos"));
    EXPECT_TRUE(interfaz.mensajes.empty());
}

TEST_F(InstalaFicheroPrueba, ReemplazarUnEnlaceNoTocaElFicheroAlQueApunta) {
    // The destination name is a link to a read-only, hidden file outside the folder.
    const QString fuera = unidad.tmp.path() + "/fuera.dll";
    EscribeHost(fuera, "ajeno");
    ::setxattr(QFile::encodeName(fuera).constData(), "user.atributos", "H", 1, 0);
    const bool conAtributos = ::getxattr(QFile::encodeName(fuera).constData(), "user.atributos", nullptr, 0) > 0;
    ASSERT_TRUE(QFile::setPermissions(fuera, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QDir().mkpath(unidad.Host("Destino"));
    // The destination name is made a symbolic link before the step runs. The step must replace the
    // link with a regular file and leave the target's bytes, read-only mode and attribute
    // unchanged.
    ASSERT_TRUE(QFile::link(fuera, unidad.Host("Destino/uno.dll")));

    qint16 contador = 0;
    InstalaFichero(c, contador, 1, "uno.dll", "C:\\Destino", true);

    EXPECT_TRUE(interfaz.mensajes.empty());
    EXPECT_FALSE(QFileInfo(unidad.Host("Destino/uno.dll")).isSymLink());
    EXPECT_EQ(LeeHost(unidad.Host("Destino/uno.dll")), QByteArray("nuevo uno"));
    EXPECT_EQ(LeeHost(fuera), QByteArray("ajeno"));
    EXPECT_FALSE(QFileInfo(fuera).permissions() & QFile::WriteOwner); // still read-only
    if (conAtributos) {
        EXPECT_GT(::getxattr(QFile::encodeName(fuera).constData(), "user.atributos", nullptr, 0), 0);
    }
}

} // namespace
