// The text console frontend, driven through its standard input.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <sstream>

#include "PlataformaSinBloqueo.h"
#include "EjecutorPrueba.h"
#include "EntornoPrueba.h"
#include "platform/FinPrograma.h"
#include "ui/consola/EjecutaConsola.h"
#include "wizard/frm_Instalacion.h"

namespace {

// The two files the test executor copies. With two steps, the second file's progress line reads
// 50%.
const QStringList kFicheros{QStringLiteral("crpe32.dll"), QStringLiteral("u2ddisk.dll")};

// Exit state, everything written to the output stream, and how many times the install step ran.
struct Resultado {
    int estado;
    QString salida;
    int ejecucionesScript;
};

// One console run of the CRW10 package on a throw-away machine.
class Consola : public testing::Test {
protected:
    // Setup.lst uses CRLF sections. Version 100 with revision 1 produces the title "CRYSTAL v1.0.0
    // (1) del 01/02/2010" checked below.
    void SetUp() override {
        e.EscribeFichero("paquete/FIC_PREINSTALACIONCRW10.ZIP", "PK");
        e.EscribeFichero(
            "paquete/Setup.lst",
            "[PROGRAMA]\r\nCRYSTAL\r\n[VERSION]\r\n100\r\n[REVISION]\r\n1\r\n[FECHA VERSION]\r\n01/02/2010\r\n");
    }

    // Each line of entrada answers one console prompt. The configuration callback swaps
    // InstalaPaquete for a wrapper that counts calls before delegating to EjecutorPrueba.
    Resultado Ejecuta(const std::string& entrada, std::function<void(frm_Instalacion&)> extra = {}) {
        std::istringstream in(entrada);
        std::ostringstream out;
        int ejecuciones = 0;
        const int estado = EjecutaConsola(
            e.Plataforma(),
            QStringLiteral(" PREINSTALACION CRW10"),
            [&](frm_Instalacion& f) {
                auto ejecutor = EjecutorPrueba(kFicheros);
                // ejecuciones is captured by reference, so the counter is only meaningful while
                // Ejecuta's frame is alive.
                f.InstalaPaquete = [&ejecuciones, ejecutor](ContextoInstalacion& c) {
                    ++ejecuciones;
                    ejecutor(c);
                };
                // Runs after the counting wrapper is installed, so a test that replaces
                // InstalaPaquete here also drops the count.
                if (extra) extra(f);
            },
            in,
            out);
        return {estado, QString::fromStdString(out.str()), ejecuciones};
    }

    EntornoPrueba e;
};

const QString kBienvenida = QString::fromUtf8(
    "\nBienvenido\n\nBienvenido al asistente para la instalación de  PREINSTALACION CRW10, que instalará los "
    "archivos necesarios en el sistema.\n\nPresione continuar para empezar\n");
const QString kPantallaCarpeta = QString::fromUtf8("\nSeleccione la carpeta de la aplicación\n\n");
const QString kProgreso = QString::fromUtf8("\nRealizando la actualización...\n\n");
const QString kFin = QString::fromUtf8(
    "\nInstalación realizada satisfactoriamente\n\nLa instalación ha terminado y se ha instalado correctamente la "
    "aplicación.\n\nElija Cerrar para salir de la instalación.\n");
const QString kCrear = QString::fromUtf8("El directorio especificado no existe. ¿Desea crearlo?");
const QString kCancelar = QString::fromUtf8("¿Desea cancelar la actualización del programa?");

TEST_F(Consola, RecorridoCompletoConCarpetaQueFaltaYSeCrea) {
    // Continuar; new folder; Siguiente; Sí to the question; Cerrar.
    const Resultado r = Ejecuta("1\nC:\\Programas\n1\n1\n1\n");
    EXPECT_EQ(r.estado, static_cast<int>(CodigoSalida::Terminada)) << r.salida.toStdString();
    EXPECT_EQ(r.ejecucionesScript, 1);
    // The typed C:\Programas lands in the host folder C/Programas of the test environment, and the
    // console created it after the Sí answer.
    EXPECT_TRUE(QFileInfo(e.Host("C/Programas")).isDir());

    const QString& s = r.salida;
    // The screens come in order, under the title, with their choices.
    const QString titulo = QString::fromUtf8("INSTALACION CRYSTAL v1.0.0 (1) del 01/02/2010\n");
    const qsizetype enTitulo = s.indexOf(titulo);
    const qsizetype enBienvenida = s.indexOf(kBienvenida);
    const qsizetype enCarpeta = s.indexOf(kPantallaCarpeta);
    const qsizetype enPregunta = s.indexOf(kCrear);
    const qsizetype enProgreso = s.indexOf(kProgreso);
    const qsizetype enFichero = s.indexOf(QStringLiteral("Copiando fichero u2ddisk.dll"));
    const qsizetype enFin = s.indexOf(kFin);
    // Only the title is asserted present. Because each later index must exceed the previous, any
    // missing screen (indexOf gives -1) breaks the chain and fails.
    ASSERT_GE(enTitulo, 0) << s.toStdString();
    EXPECT_LT(enTitulo, enBienvenida);
    EXPECT_LT(enBienvenida, enCarpeta);
    EXPECT_LT(enCarpeta, enPregunta);
    EXPECT_LT(enPregunta, enProgreso);
    EXPECT_LT(enProgreso, enFichero);
    EXPECT_LT(enFichero, enFin);
    EXPECT_TRUE(s.contains(QStringLiteral("  1) Continuar\n  2) Salir\n")));
    EXPECT_TRUE(s.contains(QStringLiteral("Carpeta de destino: C:\\Programas\n")));
    EXPECT_TRUE(s.contains(QStringLiteral("  1) Siguiente\n  2) Salir\n  3) Examinar...\n")));
    EXPECT_TRUE(s.contains(QString::fromUtf8("  1) Sí\n  2) No\n")));
    // Second of two files: 1 of 2 steps gives 50%.
    EXPECT_TRUE(s.contains(QStringLiteral("[ 50%] Copiando fichero u2ddisk.dll\n")));
    EXPECT_TRUE(s.contains(kFin + QStringLiteral("\n  1) Cerrar\n"))) << s.toStdString();
    // The provisional title is never written: the window only showed it for an instant.
    EXPECT_FALSE(s.contains(QStringLiteral("INSTALACION VERSION")));
}

struct CasoConsola {
    const char* nombre;
    const char* entrada;
    int estado;
    int ejecucionesScript;
    std::vector<const char*> enSalida; // texts that must be written
    // Paths are relative to the environment's host root, e.g. "C/Nueva" for C:\Nueva.
    const char* carpetaHost;           // relative host folder that must exist afterwards, or null
    const char* ausenteHost;           // ... that must not exist afterwards, or null
    friend void PrintTo(const CasoConsola& c, std::ostream* os) { *os << c.nombre; }
};

// Reuses the Consola fixture, so each case gets the same package and Setup.lst.
class Casos : public Consola, public testing::WithParamInterface<CasoConsola> {};

TEST_P(Casos, Resultado) {
    const auto& c = GetParam();
    // Makes C:\Existe and C:\Existe\Dentro real folders for the cases that type them.
    QDir().mkpath(e.Host("C/Existe/Dentro"));
    const Resultado r = Ejecuta(c.entrada);
    EXPECT_EQ(r.estado, c.estado) << r.salida.toStdString();
    EXPECT_EQ(r.ejecucionesScript, c.ejecucionesScript);
    for (const char* texto : c.enSalida) {
        EXPECT_TRUE(r.salida.contains(QString::fromUtf8(texto))) << texto << "\n---\n" << r.salida.toStdString();
    }
    if (c.carpetaHost) {
        EXPECT_TRUE(QFileInfo(e.Host(c.carpetaHost)).isDir()) << c.carpetaHost;
    }
    if (c.ausenteHost) {
        EXPECT_FALSE(QFileInfo::exists(e.Host(c.ausenteHost))) << c.ausenteHost;
    }
}

// Exit 2 is a cancellation and 0 a finished install. For example, "1\nC:\\Nueva\n1\n2\n"
// continues, types a new folder and presses Siguiente. It then answers No to creating the folder,
// and the input runs out, so the run cancels and C/Nueva is never made. Examinar refuses C:\NoHay
// without creating it, and an unmapped Q: drive reports the device as not ready.
INSTANTIATE_TEST_SUITE_P(
    Consola, Casos,
    testing::Values(
        CasoConsola{"SalirEnBienvenidaYConfirmar",
                    "2\n1\n",
                    2,
                    0,
                    {"---- Instalación (Pregunta) ----\n¿Desea cancelar la actualización del programa?\n"},
                    nullptr,
                    nullptr},
        CasoConsola{"SalirRespondiendoNoSigueEnBienvenida",
                    "2\n2\n1\n\n2\n1\n",
                    2,
                    0,
                    {"Seleccione la carpeta de la aplicación"},
                    nullptr,
                    nullptr},
        CasoConsola{"NoCrearLaCarpetaVuelveAPreguntarLaCarpeta",
                    "1\nC:\\Nueva\n1\n2\n",
                    2,
                    0,
                    {"El directorio especificado no existe. ¿Desea crearlo?",
                     "Fin de la entrada: instalación cancelada.",
                     "Carpeta de destino: C:\\Nueva\n"},
                    nullptr,
                    "C/Nueva"},
        CasoConsola{"CarpetaEnBlancoPideLaUbicacion",
                    "1\n   \n1\n\nC:\\Existe\n1\n1\n",
                    0,
                    1,
                    {"---- Instalación ----\nEs necesaria la ubicación del programa.\n"},
                    nullptr,
                    nullptr},
        CasoConsola{"CarpetaSinUnidadDaElMensajeDeRuta",
                    "1\nProgramas\\Nuevo\n1\n\n",
                    2,
                    0,
                    {"---- Instalación (Error) ----\nLa ruta de instalación deber ser completa"},
                    nullptr,
                    nullptr},
        CasoConsola{
            "IntroConservaLaCarpetaPropuesta", "1\n\n1\n1\n", 0, 1, {"Copiando fichero crpe32.dll"}, nullptr, nullptr},
        CasoConsola{"OpcionNoValidaSeRepite",
                    "7\nhola\n1\nC:\\Existe\n1\n1\n",
                    0,
                    1,
                    {"Opción no válida.\n"},
                    nullptr,
                    nullptr},
        CasoConsola{"ExaminarRechazaLoQueNoExisteYTomaLaCarpetaExistente",
                    "1\n\n3\nC:\\NoHay\nC:\\Existe\\Dentro\n\n1\n1\n",
                    0,
                    1,
                    {"Buscar Carpeta (unidades: C: Z:)", "Carpeta de destino: C:\\Existe\\Dentro\n"},
                    nullptr,
                    "C/NoHay"},
        CasoConsola{
            "ExaminarEnUnidadSinMapearDiceQueNoEstaLista",
            "1\n\n3\nQ:\\x\n\nC:\\Existe\n\n1\n1\n",
            0,
            1,
            {"---- Instalación (Error) ----\nEl dispositivo no está listo,\n", "Carpeta de destino: C:\\Existe\n"},
            nullptr,
            nullptr},
        CasoConsola{"ExaminarConNombreNoValidoLoIgnora",
                    "1\n\n3\nC:\\a<b\nC:\\Existe\n\n1\n1\n",
                    0,
                    1,
                    {"Carpeta de destino: C:\\Existe\n"},
                    nullptr,
                    nullptr},
        CasoConsola{"ExaminarCanceladoDejaLaCarpeta",
                    "1\n\n3\n\n\n2\n1\n",
                    2,
                    0,
                    {"Carpeta existente (Intro para cancelar): \nCarpeta de destino: C:\\Programas\n"},
                    nullptr,
                    nullptr},
        CasoConsola{"FinDeLaEntradaEnBienvenidaCancela",
                    "",
                    2,
                    0,
                    {"Fin de la entrada: instalación cancelada."},
                    nullptr,
                    nullptr},
        CasoConsola{"FinDeLaEntradaEnElFinTermina",
                    "1\nC:\\Existe\n1\n",
                    0,
                    1,
                    {"Elija Cerrar para salir de la instalación."},
                    nullptr,
                    nullptr}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Consola, UnFalloDelArranqueMuestraLaCajaYNoPreguntaNada) {
    // Without the package zip, startup fails.
    QFile::remove(e.Host("paquete/FIC_PREINSTALACIONCRW10.ZIP"));
    const Resultado r = Ejecuta("1\n");
    EXPECT_EQ(r.estado, static_cast<int>(CodigoSalida::FalloArranque));
    EXPECT_TRUE(r.salida.contains(QStringLiteral("---- Instalación (Error) ----\nNo se ha encontrado el fichero \n\n")))
        << r.salida.toStdString();
    // No "Opción:" prompt and no welcome text: the failure is reported before any screen asks
    // anything.
    EXPECT_FALSE(r.salida.contains(QStringLiteral("Opción:")));
    EXPECT_FALSE(r.salida.contains(QStringLiteral("Bienvenido")));
}

TEST_F(Consola, LosControlesDeSetupLstSeVenYNoActuan) {
    // Escape sequences and NUL in the package's description file: the terminal must get their
    // visible pictures, never the bytes.
    e.EscribeFichero(
        "paquete/Setup.lst",
        QByteArray("[PROGRAMA]\r\nCRYSTAL\x1b[2J\r\n[VERSION]\r\n100\x1b]0;titulo\x07\r\n[REVISION]\r\n1") +
            QByteArray(1, '\0') + "\r\n[FECHA VERSION]\r\n01/02/2010\x1b[31m\r\n");
    // Quits at the welcome screen and confirms, which is enough for the title built from Setup.lst
    // to be written.
    const Resultado r = Ejecuta("2\n1\n");
    const QByteArray bytes = r.salida.toUtf8();
    // UTF-8 continuation bytes are negative as signed char, hence the unsigned cast. Only newline
    // may fall below 0x20.
    for (const char c : bytes)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20)
            << "control byte " << int(c) << " reached the terminal";
    // U+241B is the control picture for ESC, shown in place of the escape byte.
    EXPECT_TRUE(r.salida.contains(QChar(0x241B))) << r.salida.toStdString();
}

TEST_F(Consola, UnErrorDelScriptTerminaConError) {
    const Resultado r = Ejecuta("1\nC:\\Programas\n1\n1\n\n", [](frm_Instalacion& f) {
        // The install step throws a disk-full platform error instead of copying files.
        f.InstalaPaquete = [](ContextoInstalacion&) { throw ErrorPlataforma::DeNumero(ErrorPlataforma::DiscoLleno); };
    });
    EXPECT_EQ(r.estado, static_cast<int>(CodigoSalida::ErrorInstalacion));
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Error: 61 - Disco lleno"))) << r.salida.toStdString();
    // The success screen must not follow a failed script.
    EXPECT_FALSE(r.salida.contains(kFin));
}

TEST(ConsolaSinManejar, UnaExcepcionQueEscapaAlAsistenteSeEscribeYTerminaConTres) {
    EntornoPrueba e;
    // No configuration callback is passed. The error box text must be "sin bloqueo", and the run
    // must end as ErrorInstalacion.
    PlataformaSinBloqueo plataforma(e.configuracion);
    std::istringstream in("\n");
    std::ostringstream out;
    const int estado = EjecutaConsola(plataforma, QStringLiteral(" PREINSTALACION CRW10"), {}, in, out);
    EXPECT_EQ(estado, static_cast<int>(CodigoSalida::ErrorInstalacion));
    EXPECT_NE(out.str().find("---- Instalación (Error) ----\nsin bloqueo\n"), std::string::npos) << out.str();
}

} // namespace
