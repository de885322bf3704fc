// Commits finished in the background: whatever looks at a file whose commit is still running
// sees it as if the commit had finished; a flush that fails leaves no file under the final name
// and is reported, by the platform and by the script runner.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <thread>

#include "engine/XZIPDEMO1.h"
#include "engine/mod_Zip.h"
#include "motor_apoyo.h"

namespace {

// The bytes every pending write holds, so reads and copies can be compared against them.
const QByteArray kDatos = "bytes del fichero nuevo";

// A flush slow enough that any call that does not wait for it runs before the rename.
int VolcadoLento(int fd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // The same contract as VolcadoFallido: 0 when the flush worked, otherwise the errno.
    return ::fsync(fd) == 0 ? 0 : errno;
}

// A disk that fails to write files back; folders flush.
int VolcadoFallido(int fd) {
    struct stat st {};
    // Only regular files get EIO; folders, and an fstat that fails, give 0, so just the file
    // commits fail.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? EIO : 0;
}

// The configuration is taken by value and returned changed; the launcher /bin/true lets
// LanzaProceso run a program that does nothing and exits 0.
ConfiguracionPosix EnSegundoPlano(ConfiguracionPosix conf, std::function<int(int)> volcado) {
    conf.confirmacionesEnSegundoPlano = true;
    conf.volcado = std::move(volcado);
    conf.lanzador = "/bin/true";
    return conf;
}

class ConfirmacionesPrueba : public ::testing::Test {
protected:
    UnidadEmulada unidad;
    // Built from unidad's configuration, so unidad must stay declared first; every commit sleeps
    // 150 ms before its fsync.
    PlataformaPosix plataforma{EnSegundoPlano(unidad.Configuracion(), VolcadoLento)};

    // Writes `ruta` through the platform; its commit is still running when this returns.
    void Escribe(const QString& ruta, const QByteArray& datos = kDatos) {
        // The folder is made first, since a write into a missing folder fails with ENOENT.
        QDir().mkpath(unidad.Host("Destino"));
        auto escritura = plataforma.CreaEscritura(ruta);
        escritura->Escribe(datos.constData(), std::size_t(datos.size()));
        escritura->Confirma();
    }
};

// Each case writes one file and then does one operation on it while its commit is still running;
// the operation must act as if the commit had finished, no failure may be reported, and no
// temporary may be left behind.
TEST_F(ConfirmacionesPrueba, LoQueMiraUnFicheroPendienteLoVeTerminado) {
    const QString ruta = "C:\\Destino\\nuevo.dll";
    const QString host = unidad.Host("Destino/nuevo.dll");
    struct Caso {
        const char* nombre;
        QString fichero; // what is written first
        std::function<void(PlataformaPosix&)> comprueba;
    } casos[] = {
        {"lookup by name", ruta, [&](PlataformaPosix& p) { EXPECT_EQ(p.Lista(ruta, 0).size(), 1u); }},
        {"listing with a wildcard",
         ruta,
         [&](PlataformaPosix& p) {
             const auto lista = p.Lista("C:\\Destino\\*.dll", 0);
             ASSERT_EQ(lista.size(), 1u);
             EXPECT_EQ(lista[0].nombre, "nuevo.dll");
         }},
        {"the folder's contents",
         ruta,
         [&](PlataformaPosix& p) {
             bool esta = false;
             // Any entry named nuevo.dll counts, whatever else the folder listing holds.
             for (const EntradaListado& e : p.Lista("C:\\Destino\\", 0)) esta = esta || e.nombre == "nuevo.dll";
             EXPECT_TRUE(esta);
         }},
        {"host path in another letter case",
         ruta,
         [&](PlataformaPosix& p) { EXPECT_EQ(p.RutaHost("C:\\DESTINO\\NUEVO.DLL"), host); }},
        {"read", ruta, [&](PlataformaPosix& p) { EXPECT_EQ(p.AbreLectura(ruta)->readAll(), kDatos); }},
        {"copy",
         ruta,
         [&](PlataformaPosix& p) {
             p.CopiaArchivo(ruta, "C:\\Destino\\copia.dll");
             EXPECT_EQ(LeeHost(unidad.Host("Destino/copia.dll")), kDatos);
         }},
        {"delete, and nothing comes back",
         ruta,
         [&](PlataformaPosix& p) {
             // Deleting a pending file must not let the running commit bring it back later.
             p.BorraArchivo(ruta);
             EXPECT_TRUE(p.AsientaEscrituras().empty());
             EXPECT_FALSE(QFileInfo::exists(host));
         }},
        {"delete it and its folder",
         ruta,
         [&](PlataformaPosix& p) {
             p.BorraArchivo(ruta);
             p.BorraCarpeta("C:\\Destino");
             EXPECT_TRUE(p.AsientaEscrituras().empty());
             EXPECT_FALSE(QFileInfo::exists(unidad.Host("Destino")));
         }},
        {"attributes",
         ruta,
         [&](PlataformaPosix& p) {
             p.PonAtributos(ruta, Atributo::SoloLectura);
             EXPECT_FALSE(QFileInfo(host).permissions() & QFile::WriteOwner);
         }},
        {"a folder of the same name",
         ruta,
         [&](PlataformaPosix& p) {
             try {
                 p.CreaCarpeta(ruta);
                 // Reaching this line means no error was thrown.
                 ADD_FAILURE() << "folder created over a file";
             } catch (const ErrorPlataforma& e) {
                 EXPECT_EQ(e.Numero(), ErrorPlataforma::ArchivoYaExiste);
             }
         }},
        {"written again",
         ruta,
         [&](PlataformaPosix& p) {
             // A second write of the same name while the first commit runs: the final file must
             // hold the second contents, not the first.
             auto otra = p.CreaEscritura(ruta);
             otra->Escribe("segunda", 7);
             otra->Confirma();
             EXPECT_TRUE(p.AsientaEscrituras().empty());
             EXPECT_EQ(LeeHost(host), QByteArray("segunda"));
         }},
        {"batch file started",
         "C:\\Destino\\REGISTRO.bat",
         [&](PlataformaPosix& p) { EXPECT_NO_THROW(p.LanzaProceso("C:\\Destino\\REGISTRO.bat")); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case starts from an empty Destino; Escribe makes the folder again.
        QDir(unidad.Host("Destino")).removeRecursively();
        Escribe(caso.fichero);
        // The case is only meaningful while the commit is still running.
        ASSERT_FALSE(QFileInfo::exists(unidad.Host("Destino/" + caso.fichero.section(u'\\', -1))));
        caso.comprueba(plataforma);
        // An empty list means every commit finished with no failure.
        EXPECT_TRUE(plataforma.AsientaEscrituras().empty());
        // Temporaries are names that start with a dot, like ".grande.mdb.parte-abc123", and none
        // may remain.
        for (const QString& nombre : Contenido(unidad.Host("Destino")))
            EXPECT_FALSE(nombre.startsWith('.')) << nombre.toStdString();
    }
}

TEST_F(ConfirmacionesPrueba, AsentarDejaCadaFicheroEnSuSitio) {
    // Forty commits are all pending at once; each file holds its own index, so f7.dll holds "7".
    for (int i = 0; i < 40; ++i) Escribe(QStringLiteral("C:\\Destino\\f%1.dll").arg(i), QByteArray::number(i));
    // One call waits for every pending commit.
    EXPECT_TRUE(plataforma.AsientaEscrituras().empty());
    QStringList esperados;
    for (int i = 0; i < 40; ++i) {
        esperados << QStringLiteral("f%1.dll").arg(i);
        EXPECT_EQ(LeeHost(unidad.Host(QStringLiteral("Destino/f%1.dll").arg(i))), QByteArray::number(i));
    }
    // Sorting puts "f10.dll" before "f2.dll", the same string order the comparison with the folder
    // contents uses.
    esperados.sort();
    EXPECT_EQ(Contenido(unidad.Host("Destino")), esperados);
}

TEST(ConfirmacionFallida, NoQuedaFicheroYSeInforma) {
    UnidadEmulada unidad;
    PlataformaPosix plataforma{EnSegundoPlano(unidad.Configuracion(), VolcadoFallido)};
    QDir().mkpath(unidad.Host("Destino"));
    auto escritura = plataforma.CreaEscritura("C:\\Destino\\nuevo.dll");
    escritura->Escribe("x", 1);
    escritura->Confirma();
    // Each failure carries the host path of its destination and the errno the flush returned.
    const auto fallos = plataforma.AsientaEscrituras();
    ASSERT_EQ(fallos.size(), 1u);
    EXPECT_EQ(fallos[0].destinoHost, unidad.Host("Destino/nuevo.dll"));
    EXPECT_EQ(fallos[0].error, EIO);
    // Neither the final name nor a temporary is left in the folder.
    EXPECT_EQ(Contenido(unidad.Host("Destino")), QStringList{});
    // Reported once.
    EXPECT_TRUE(plataforma.AsientaEscrituras().empty());
}

TEST(ConfirmacionFallida, ElGuionMuestraElFalloDeLaExtraccion) {
    UnidadEmulada unidad;
    PlataformaPosix plataforma{EnSegundoPlano(unidad.Configuracion(), VolcadoFallido)};
    EscribeZip(unidad.Host("Paquete/FIC.ZIP"), {{"uno.dll", "nuevo uno"}});
    InterfazGuion interfaz;
    EstadoVentana ventana;
    ContextoInstalacion c{plataforma, interfaz, ventana, "C:\\Paquete\\FIC.ZIP", 0};
    qint16 contador = 0;
    // The extraction's commit fails in the background; AsientaExtracciones waits for it and
    // reports the failure through the interface.
    InstalaFichero(c, contador, 1, "uno.dll", "C:\\Destino", false);
    AsientaExtracciones(c);
    // Two messages: the zip result text for the failed extraction, then the one naming the
    // archive.
    ASSERT_EQ(interfaz.mensajes.size(), 2u);
    EXPECT_EQ(interfaz.mensajes[0].texto, TextoResultadoZip(CodigoZip::ErrorExtraccion, "extracting"));
    EXPECT_EQ(interfaz.mensajes[1].texto, "Error al descomprimir el fichero: C:\\Paquete\\FIC.ZIP");
    EXPECT_FALSE(QFileInfo::exists(unidad.Host("Destino/uno.dll")));
}

} // namespace
