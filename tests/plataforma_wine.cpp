// A Wine prefix as the machine: registry text, drive letters from dosdevices, the platform's
// settings, folders and launcher under a prefix, and a run with real wine where it exists.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "PrefijoPrueba.h"
#include "UnidadTemporal.h"
#include "db/CapaDatos.h"
#include "engine/mod_Ficheros.h"
#include "motor_apoyo.h"
#include "packages/CatalogoPaquetes.h"
#include "packages/InstalaPaquete.h"
#include "packages/Muestras.h"
#include "platform/FinPrograma.h"
#include "ui/guion/InterfazGuion.h"
#include "wizard/frm_Instalacion.h"
#include "platform/PrefijoWine.h"
#include "platform/RegistroWine.h"

namespace {

// The key path as callers pass it, with single backslashes. In the registry text below the same
// path is written with doubled backslashes, the escaped form user.reg uses.
const QString kClaveAlder = QStringLiteral("Software\\VB and VBA Program Settings\\ALDER\\BDD");

// Puts the user registry header in front so the body parses as a user.reg, and keeps only keys
// under kClaveAjustesProgramas. The name "user.reg" is the one error messages begin with.
RegistroWine AnalizaAjustes(const QByteArray& cuerpo) {
    return RegistroWine::Analiza(kCabeceraUsuario + cuerpo, {kClaveAjustesProgramas}, QStringLiteral("user.reg"));
}

// The message of the error a prefix or registry read raises; empty when it raises none.
template <typename F>
QString MensajeError(F&& operacion) {
    // Any exception other than ErrorPrefijoWine passes through and fails the test. An error with
    // an empty message is turned into a marker, so a caller never mistakes it for "no error".
    try {
        operacion();
    } catch (const ErrorPrefijoWine& e) {
        return e.Mensaje().isEmpty() ? QStringLiteral("<mensaje vacío>") : e.Mensaje();
    }
    return {};
}

QByteArray EsperaFichero(const QString& ruta, int milisegundos = 5000) {
    // Polls every 25 ms, so the default 5000 ms allows up to 200 checks. If the file never
    // appears, the read below returns the marker text, and the failing comparison shows it.
    for (int i = 0; i < milisegundos / 25 && !QFile::exists(ruta); ++i) QThread::msleep(25);
    QThread::msleep(50); // the writer may still be finishing its line
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin salida>");
}

TEST(RegistroWine, LeeTextosConEscapesYAcentos) {
    // One body covers every case: a kept key with many value forms, a second kept key written in
    // lower case with CR LF endings, and a key outside the roots that must be dropped.
    const RegistroWine registro = AnalizaAjustes(
        "[Software\\\\VB and VBA Program Settings\\\\ALDER\\\\BDD] 1700000000\n"
        "#time=1da0b0c0d0e0f00\n"
        "@=\"por defecto\"\n"
        "\"RUTA\"=\"C:\\\\Programas\\\\Alder\\\\BDD\"\n"
        "\"RED\"=\"\\\\\\\\servidor\\\\datos\"\n"
        "\"COMILLAS\"=\"di \\\"hola\\\"\"\n"
        "\"CONTROL\"=\"a\\nb\\rc\\td\"\n"
        "\"NULO\"=\"x\\0y\"\n"
        "\"HEX\"=\"Compa\\xf1\\xed\\x61 A\\xf1o\"\n"
        "\"HEX4\"=\"caf\\x00e9s \\x20ac\"\n"
        "\"UTF8\"=\"A\xc3\xb1o\"\n"
        "\"VACIO\"=\"\"\n"
        "\"DWORD\"=dword:00000001\n"
        "\"EXPANDIBLE\"=str(2):\"%ProgramFiles%\"\n"
        "\"BINARIO\"=hex:01,02,03,\\\n"
        "  04,05\n"
        "\"TRAS BINARIO\"=\"sigue\"\n"
        "\"con \\\"comillas\\\" en el nombre\"=\"n\"\n"
        "\"REPETIDO\"=\"primero\"\n"
        "\"REPETIDO\"=\"segundo\"\n"
        "\n"
        "[software\\\\vb and vba program settings\\\\alder\\\\version] 1700000000\r\n"
        "\"version\"=\"118\"\r\n"
        "\n"
        "[Software\\\\Otra] 1700000000\n"
        "\"RUTA\"=\"fuera\"\n");

    struct Caso {
        const char* nombre;
        QString clave, valor, esperado;
    };
    // Only plain quoted strings give text. Values of type dword, str(2) and hex read as empty. A
    // hex value continued with a trailing backslash must not swallow the next value. A repeated
    // name keeps its last value. Key and value names match in any case. Two-digit and four-digit
    // hex escapes each give one code unit, as the expected strings show.
    const std::vector<Caso> casos = {
        {"backslashes", kClaveAlder, "RUTA", "C:\\Programas\\Alder\\BDD"},
        {"network path", kClaveAlder, "RED", "\\\\servidor\\datos"},
        {"escaped quotes", kClaveAlder, "COMILLAS", "di \"hola\""},
        {"line breaks and tab", kClaveAlder, "CONTROL", "a\nb\rc\td"},
        {"nul code unit", kClaveAlder, "NULO", QString("x") + QChar(0) + "y"},
        {"short hex code units", kClaveAlder, "HEX", "Compañía Año"},
        {"four-digit hex before a hex letter", kClaveAlder, "HEX4", "cafés €"},
        {"UTF-8 written by hand", kClaveAlder, "UTF8", "Año"},
        {"empty string", kClaveAlder, "VACIO", ""},
        {"default value", kClaveAlder, "", "por defecto"},
        {"dword reads empty", kClaveAlder, "DWORD", ""},
        {"expandable string reads empty", kClaveAlder, "EXPANDIBLE", ""},
        {"binary reads empty", kClaveAlder, "BINARIO", ""},
        {"value after continued binary", kClaveAlder, "TRAS BINARIO", "sigue"},
        {"escaped value name", kClaveAlder, "con \"comillas\" en el nombre", "n"},
        {"last of a repeated value", kClaveAlder, "REPETIDO", "segundo"},
        {"name in other case", kClaveAlder, "ruta", "C:\\Programas\\Alder\\BDD"},
        {"key in other case, CR LF", "SOFTWARE\\VB AND VBA PROGRAM SETTINGS\\ALDER\\VERSION", "VERSION", "118"},
        {"missing value", kClaveAlder, "NADA", ""},
        {"missing key", "Software\\VB and VBA Program Settings\\MAPLE\\BDD", "RUTA", ""},
        {"key outside the roots is not kept", "Software\\Otra", "RUTA", ""},
    };
    // SCOPED_TRACE puts the case name in every failure message, so a broken case can be told apart
    // within the single loop.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(registro.Valor(caso.clave, caso.valor), caso.esperado);
    }
    EXPECT_EQ(registro.Arquitectura(), "win32");
}

TEST(RegistroWine, FicherosDanadosDanUnMensajeClaro) {
    const QByteArray clave = "[Software\\\\VB and VBA Program Settings\\\\ALDER\\\\BDD] 1700000000\n";
    struct Caso {
        const char* nombre;
        QByteArray contenido;
        const char* contiene;
    };
    const std::vector<Caso> casos = {
        {"empty file", "", "falta la cabecera"},
        {"another format", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n", "falta la cabecera"},
        {"UTF-16 export", QByteArray("\xff\xfeW\0I\0N\0E\0", 10), "bytes nulos"},
        {"not UTF-8", kCabeceraUsuario + clave + "\"RUTA\"=\"A\xf1o\"\n", "no es texto UTF-8"},
        {"nul byte", kCabeceraUsuario + clave + QByteArray("\"RUTA\"=\"a\0b\"\n", 13), "bytes nulos"},
        {"key without ]", kCabeceraUsuario + "[Software\\\\VB and VBA Program Settings\\\\ALDER\n", "línea 6"},
        {"backslash at the end", kCabeceraUsuario + clave + "\"RUTA\"=\"C:\\\\Programas\\\n", "línea 7"},
        {"\\x without digits", kCabeceraUsuario + clave + "\"RUTA\"=\"caf\\x\"\n", "línea 7"},
        {"string not closed",
         kCabeceraUsuario + clave + "\"RUTA\"=\"C:\\\\Programas\n",
         "el texto del valor está cortado"},
        {"name not closed", kCabeceraUsuario + clave + "\"RUTA=\"x\"\n", "falta «=»"},
        {"no equals sign", kCabeceraUsuario + clave + "\"RUTA\" \"x\"\n", "falta «=»"},
        {"text after the string", kCabeceraUsuario + clave + "\"RUTA\"=\"x\" y\n", "hay texto tras el valor"},
        {"stray line in a kept key", kCabeceraUsuario + clave + "basura\n", "no es una línea de valor"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString mensaje =
            MensajeError([&] { RegistroWine::Analiza(caso.contenido, {kClaveAjustesProgramas}, "user.reg"); });
        // Each message must begin with the file name given to Analiza and also contain the
        // expected phrase.
        EXPECT_TRUE(mensaje.startsWith("user.reg")) << mensaje.toStdString();
        EXPECT_TRUE(mensaje.contains(QString::fromUtf8(caso.contiene))) << mensaje.toStdString();
    }
}

TEST(RegistroWine, DanoFueraDeLasClavesLeidasNoImporta) {
    // The broken value and the stray line sit in a key outside the kept roots, so parsing skips
    // them without error and the settings key after them still reads.
    const RegistroWine registro = AnalizaAjustes(
        "[Software\\\\Wine\\\\Roto] 1700000000\n"
        "\"x\"=\"sin cerrar\n"
        "basura\n"
        "[Software\\\\VB and VBA Program Settings\\\\ALDER\\\\BDD] 1700000000\n"
        "\"RUTA\"=\"C:\\\\Alder\"\n");
    EXPECT_EQ(registro.Valor(kClaveAlder, "RUTA"), "C:\\Alder");
}

// A file over kTamanoMaximo is refused with a "demasiado grande" error. A missing file is not an
// error: it reads as an empty registry.
TEST(RegistroWine, FicheroEnormeOAusente) {
    QTemporaryDir tmp;
    const QString enorme = tmp.path() + "/user.reg";
    QFile f(enorme);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header is written first, so the file is refused for its size and not for a missing
    // header.
    f.write(kCabeceraUsuario);
    ASSERT_TRUE(f.resize(RegistroWine::kTamanoMaximo + 1)); // sparse: costs no disk
    f.close();
    EXPECT_TRUE(
        MensajeError([&] { RegistroWine::LeeFichero(enorme, {kClaveAjustesProgramas}); }).contains("demasiado grande"));
    const RegistroWine vacio = RegistroWine::LeeFichero(tmp.path() + "/no-existe.reg", {kClaveAjustesProgramas});
    EXPECT_EQ(vacio.Valor(kClaveAlder, "RUTA"), "");
}

TEST(PrefijoWine, UnidadesDeDosdevices) {
    PrefijoPrueba prefijo;
    QDir().mkpath(prefijo.Fuera("datos"));
    prefijo.Escribe("fichero", "x");
    // Link names are matched without regard to case, so "d:" gives drive D.
    prefijo.Enlace("d:", prefijo.Fuera("datos"));
    prefijo.Enlace("E:", "../no-existe");
    prefijo.Enlace("f:", "../fichero");
    prefijo.Enlace("d::", "/dev/null");
    prefijo.Enlace("com1", "/dev/ttyS0");
    prefijo.Enlace("1:", "/");
    QStringList avisos;
    // A link to a missing folder (E:) and a link to a file (F:) are each dropped with one warning.
    // Names that are not one letter plus a colon ("d::", "com1", "1:") are ignored without a
    // warning. The result has only C at drive_c, D at the outside folder, and Z at "/".
    const auto unidades = UnidadesPrefijoWine(prefijo.Carpeta(), avisos);
    const std::map<QChar, QString> esperadas = {
        {u'C', prefijo.Carpeta("drive_c")}, {u'D', prefijo.Fuera("datos")}, {u'Z', "/"}};
    EXPECT_EQ(unidades, esperadas);
    // Warnings come in letter order and name the drive in upper case, even though the link for F
    // was written "f:".
    ASSERT_EQ(avisos.size(), 2) << avisos.join('\n').toStdString();
    EXPECT_TRUE(avisos[0].startsWith("La unidad E:")) << avisos[0].toStdString();
    EXPECT_TRUE(avisos[1].startsWith("La unidad F:")) << avisos[1].toStdString();

    // Without dosdevices at all, C: is drive_c.
    QDir(prefijo.Carpeta("dosdevices")).removeRecursively();
    avisos.clear();
    // With dosdevices gone, no drive comes from links and only C, taken from drive_c, remains.
    EXPECT_EQ(UnidadesPrefijoWine(prefijo.Carpeta(), avisos),
              (std::map<QChar, QString>{{u'C', prefijo.Carpeta("drive_c")}}));
}

TEST(PrefijoWine, PrefijosInutilizables) {
    struct Caso {
        const char* nombre;
        std::function<void(PrefijoPrueba&)> prepara;
        QString carpeta; // empty: the prefix itself
        const char* contiene;
    };
    // Each case breaks one thing in a fresh prefix. ConfiguraPrefijoWine must raise an error whose
    // message names the problem, and the fingerprint HuellaRegistro gives must be the same before
    // and after.
    const std::vector<Caso> casos = {
        {"folder does not exist", {}, "no-existe", "no existe"},
        {"a file, not a folder", [](PrefijoPrueba& p) { p.Escribe("../fichero", "x"); }, "fichero", "no es un prefijo"},
        {"no drive_c",
         [](PrefijoPrueba& p) { QDir(p.Carpeta("drive_c")).removeRecursively(); },
         {},
         "no tiene la carpeta drive_c"},
        {"c: leads nowhere", [](PrefijoPrueba& p) { p.Enlace("c:", "../drive_x"); }, {}, "no lleva a ninguna carpeta"},
        {"c: leads outside",
         [](PrefijoPrueba& p) {
             QDir().mkpath(p.Fuera("otra"));
             p.Enlace("c:", p.Fuera("otra"));
         },
         {},
         "lleva fuera del prefijo"},
        {"c: leads to a link that leads outside",
         [](PrefijoPrueba& p) {
             // Link targets are followed through chains, so a c: link that reaches outside through
             // a second link is refused just like a direct one.
             QDir().mkpath(p.Fuera("otra"));
             p.PonEnlace("fuera", p.Fuera("otra"));
             p.Enlace("c:", "../fuera");
         },
         {},
         "lleva fuera del prefijo"},
        {"drive_c itself a link outside",
         [](PrefijoPrueba& p) {
             // The outside folder gets windows/system32 so that drive_c looks complete, and the
             // only fault left is that drive_c is a link leading outside the prefix.
             QDir().mkpath(p.Fuera("otra/windows/system32"));
             QDir(p.Carpeta("drive_c")).removeRecursively();
             p.PonEnlace("drive_c", p.Fuera("otra"));
         },
         {},
         "lleva fuera del prefijo"},
        {"user.reg a FIFO", [](PrefijoPrueba& p) { p.PonFifo("user.reg"); }, {}, "no es un fichero regular"},
        {"system.reg a FIFO", [](PrefijoPrueba& p) { p.PonFifo("system.reg"); }, {}, "no es un fichero regular"},
        {"user.reg a link to a device that never ends",
         [](PrefijoPrueba& p) { p.PonEnlace("user.reg", "/dev/zero"); },
         {},
         "no es un fichero regular"},
        {"damaged user.reg",
         [](PrefijoPrueba& p) { p.PonClaveAjustes("ALDER\\\\BDD", "\"RUTA\"=\"\\x"); },
         {},
         "user.reg está dañado: línea"},
        {"damaged system.reg",
         [](PrefijoPrueba& p) { p.Escribe("system.reg", kSistemaReg32 + "\"CommonFilesDir\"=\"C:\\\n"); },
         {},
         "system.reg está dañado"},
        {"user.reg in another format",
         [](PrefijoPrueba& p) { p.Escribe("user.reg", "REGEDIT4\r\n"); },
         {},
         "no es un registro de Wine"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        PrefijoPrueba prefijo;
        // A case with no prepare step leaves the prefix as PrefijoPrueba builds it.
        if (caso.prepara) caso.prepara(prefijo);
        const QByteArray huella = prefijo.HuellaRegistro();
        ConfiguracionPosix configuracion;
        // A non-empty carpeta names a path beside the prefix: a missing folder, or the plain file
        // that the prepare step wrote there.
        const QString carpeta = caso.carpeta.isEmpty() ? prefijo.Carpeta() : prefijo.Fuera(caso.carpeta);
        const QString mensaje = MensajeError([&] { ConfiguraPrefijoWine(carpeta, configuracion); });
        EXPECT_TRUE(mensaje.contains(QString::fromUtf8(caso.contiene))) << mensaje.toStdString();
        EXPECT_EQ(prefijo.HuellaRegistro(), huella);
    }
}

// The platform set up from a prefix, with the test's own environment map.
PlataformaPosix PlataformaDe(const PrefijoPrueba& prefijo, std::map<QString, QString> entorno = {}) {
    // Returns a platform configured from a well-formed prefix. ConfiguraPrefijoWine must return an
    // empty result for it; if not, the failure is recorded but the platform is still built.
    ConfiguracionPosix configuracion;
    configuracion.entorno = std::move(entorno);
    configuracion.pausasReales = false;
    // The lock file lives outside the prefix, in a path unique to each PrefijoPrueba.
    configuracion.ficheroBloqueo = prefijo.Fuera("bloqueo");
    EXPECT_TRUE(ConfiguraPrefijoWine(prefijo.Carpeta(), configuracion).isEmpty());
    return PlataformaPosix(configuracion);
}

TEST(PrefijoWine, AjustesDeUserReg) {
    PrefijoPrueba prefijo;
    // Written with escaped backslashes, as in user.reg. LeeAjuste then finds each setting by
    // application and section under kClaveAjustesProgramas.
    prefijo.PonClaveAjustes("ALDER\\\\BDD", "\"RUTABDDCOMERCIAL\"=\"C:\\\\Programas\\\\Alder\\\\BDD\"");
    prefijo.PonClaveAjustes("TANSY\\\\VERSION",
                            "\"VERSION\"=\"v7 \\\"Año\\\" \\x00e9\"\n\"NUM_REVISION\"=dword:00000003");
    const QByteArray huella = prefijo.HuellaRegistro();
    PlataformaPosix plataforma = PlataformaDe(prefijo);

    struct Caso {
        const char* nombre;
        QString aplicacion, seccion, clave, esperado;
    };
    // An application "ALDER\BDD" with section ".." must not reach the key ALDER\BDD. An empty
    // section reads as empty and does not fall back to the application key.
    const std::vector<Caso> casos = {
        {"value", "ALDER", "BDD", "RUTABDDCOMERCIAL", "C:\\Programas\\Alder\\BDD"},
        {"names in other case", "alder", "bdd", "rutabddcomercial", "C:\\Programas\\Alder\\BDD"},
        {"escapes and accents", "TANSY", "VERSION", "VERSION", "v7 \"Año\" é"},
        {"dword reads empty", "TANSY", "VERSION", "NUM_REVISION", ""},
        {"application not there", "MAPLE", "BDD", "RUTABDDEMPRESA", ""},
        {"section not there", "ALDER", "VERSION", "VERSION", ""},
        {"a backslash does not reach another key", "ALDER\\BDD", "..", "RUTABDDCOMERCIAL", ""},
        {"empty section", "ALDER", "", "RUTABDDCOMERCIAL", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(plataforma.LeeAjuste(caso.aplicacion, caso.seccion, caso.clave), caso.esperado);
    }
    // Reading settings never writes the registry files.
    EXPECT_EQ(prefijo.HuellaRegistro(), huella);
}

TEST(PrefijoWine, CarpetasDelSistemaYArchivosComunes) {
    struct Caso {
        const char* nombre;
        bool win64;
        std::map<QString, QString> entorno;
        QString comunes;
    };
    // A 64-bit prefix gives the "(x86)" common files folder, the view a 32-bit program has. A
    // CommonProgramFiles variable in the platform's environment takes priority over system.reg.
    const std::vector<Caso> casos = {
        {"32-bit prefix", false, {}, "C:\\Program Files\\Common Files"},
        {"64-bit prefix: the 32-bit view", true, {}, "C:\\Program Files (x86)\\Common Files"},
        {"the environment wins", false, {{"CommonProgramFiles", "D:\\Comunes"}}, "D:\\Comunes"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        PrefijoPrueba prefijo(caso.win64);
        PlataformaPosix plataforma = PlataformaDe(prefijo, caso.entorno);
        // The system folder is C:\windows\system32 for both prefix sizes, even though a 64-bit
        // prefix stores its files elsewhere, as the next test shows.
        EXPECT_EQ(DirectorioSistema(plataforma), "C:\\windows\\system32");
        EXPECT_EQ(DirectorioArchivosComunes(plataforma), caso.comunes);
    }
    // A system.reg without the value: empty, as for an unset variable.
    PrefijoPrueba sinValor;
    // A system.reg that has only a header line gives an empty common files folder, not an error.
    sinValor.Escribe("system.reg", "WINE REGISTRY Version 2\n");
    PlataformaPosix plataforma = PlataformaDe(sinValor);
    EXPECT_EQ(DirectorioArchivosComunes(plataforma), "");
}

TEST(PrefijoWine, System32DeUnProgramaDe32BitsEnUnPrefijoDe64) {
    PrefijoPrueba prefijo(true);
    PlataformaPosix plataforma = PlataformaDe(prefijo);
    // On a 64-bit prefix, paths under C:\windows\system32 land in drive_c/windows/syswow64, for
    // both files and folders, and the match ignores case, so "WINDOWS\System32" is redirected too.
    plataforma.EscribeBytes("C:\\WINDOWS\\System32\\crqe.dll", 0, "MZ");
    plataforma.CreaCarpeta("C:\\windows\\system32\\Nueva");
    EXPECT_TRUE(QFile::exists(prefijo.Carpeta("drive_c/windows/syswow64/crqe.dll")));
    EXPECT_TRUE(QFileInfo(prefijo.Carpeta("drive_c/windows/syswow64/Nueva")).isDir());
    EXPECT_FALSE(QFile::exists(prefijo.Carpeta("drive_c/windows/system32/crqe.dll")));
    // A listing through the Windows path, in yet another case, finds the file at its redirected
    // place.
    EXPECT_EQ(plataforma.Lista("c:\\windows\\system32\\CRQE.DLL", Atributo::Normal).size(), 1u);
    // Whole components only, and the rest of the drive is left alone.
    plataforma.EscribeBytes("C:\\windows\\system32x", 0, "x");
    EXPECT_TRUE(QFile::exists(prefijo.Carpeta("drive_c/windows/system32x")));
    EXPECT_EQ(plataforma.RutaHost("C:\\windows"), prefijo.Carpeta("drive_c/windows"));

    PrefijoPrueba prefijo32;
    PlataformaPosix plataforma32 = PlataformaDe(prefijo32);
    // A 32-bit prefix has no redirection: system32 stays system32.
    plataforma32.EscribeBytes("C:\\windows\\system32\\crqe.dll", 0, "MZ");
    EXPECT_TRUE(QFile::exists(prefijo32.Carpeta("drive_c/windows/system32/crqe.dll")));
}

class LanzadorWine : public ::testing::Test {
protected:
    // Puts a script named wine first on PATH. The script writes WINEPREFIX and each argument, one
    // per line, to a .tmp file, then renames it. EsperaFichero therefore sees the output only once
    // it is complete.
    void SetUp() override {
        // A stand-in for wine on PATH: writes WINEPREFIX and its arguments, one a line.
        QDir().mkpath(prefijo.Fuera("bin"));
        const QString salida = prefijo.Fuera("salida.txt");
        const QString guion = prefijo.Fuera("bin/wine");
        QFile f(guion);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$WINEPREFIX\" \"$@\" > '" + QFile::encodeName(salida) + ".tmp'\nmv '" +
                QFile::encodeName(salida) + ".tmp' '" + QFile::encodeName(salida) + "'\n");
        f.close();
        QFile::setPermissions(guion, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH and INSTALADOR_LANZADOR are saved for TearDown. The launcher variable is cleared so
        // the platform falls back to wine on PATH.
        rutaAnterior = qgetenv("PATH");
        lanzadorAnterior = qgetenv("INSTALADOR_LANZADOR");
        qunsetenv("INSTALADOR_LANZADOR");
        // PATH holds only the fixture's bin and the system folders, so the script is found before
        // any wine installed elsewhere.
        qputenv("PATH", QFile::encodeName(prefijo.Fuera("bin")) + ":/usr/bin:/bin");
        // The name has a space and mixed case, so launching it by a lower-case Windows path tests
        // both the case-insensitive lookup and the quoting.
        prefijo.Escribe("drive_c/Programas/REG X.bat", "@echo off\r\n");
    }
    void TearDown() override {
        qputenv("PATH", rutaAnterior);
        // A variable that was unset before the test is unset again, not set to an empty value.
        if (lanzadorAnterior.isNull())
            qunsetenv("INSTALADOR_LANZADOR");
        else
            qputenv("INSTALADOR_LANZADOR", lanzadorAnterior);
    }
    PrefijoPrueba prefijo;
    QByteArray rutaAnterior, lanzadorAnterior;
};

TEST_F(LanzadorWine, WineCmdConElPrefijo) {
    PlataformaPosix plataforma = PlataformaDe(prefijo);
    plataforma.LanzaProceso("C:\\programas\\reg x.bat");
    // Wine runs "cmd /c" with the file's host path as a Z: path. The path uses backslashes and the
    // case found on disk, so a prefix at /t/p gives "Z:\t\p\drive_c\Programas\REG X.bat".
    EXPECT_EQ(EsperaFichero(prefijo.Fuera("salida.txt")),
              QFile::encodeName(prefijo.Carpeta()) + "\ncmd\n/c\nZ:" +
                  QFile::encodeName(prefijo.Carpeta("drive_c/Programas/REG X.bat")).replace('/', '\\') + "\n");
}

TEST_F(LanzadorWine, ElLanzadorElegidoSigueMandandoYRecibeElPrefijo) {
    // INSTALADOR_LANZADOR still overrides wine; it also sees WINEPREFIX, so it may call wine itself.
    const QString otro = prefijo.Fuera("bin/otro");
    // The script is moved to another name, so only the chosen launcher can write the output.
    QFile::copy(prefijo.Fuera("bin/wine"), otro);
    QFile::remove(prefijo.Fuera("bin/wine"));
    qputenv("INSTALADOR_LANZADOR", QFile::encodeName(otro));
    PlataformaPosix plataforma = PlataformaDe(prefijo);
    plataforma.LanzaProceso("C:\\Programas\\REG X.bat");
    // The chosen launcher gets WINEPREFIX and the plain host path, with no cmd /c and no Z: form.
    EXPECT_EQ(EsperaFichero(prefijo.Fuera("salida.txt")),
              QFile::encodeName(prefijo.Carpeta()) + "\n" +
                  QFile::encodeName(prefijo.Carpeta("drive_c/Programas/REG X.bat")) + "\n");
}

// Which Wine starts batch files: the one on PATH, else Debian's wine64, which its package alone
// leaves off PATH.
TEST(BuscaWine, EnElPathOEnLaCarpetaDeDebian) {
    QTemporaryDir tmp;
    const QString enPath = tmp.path() + "/bin/wine", debian = tmp.path() + "/lib/wine64",
                  sinPermiso = tmp.path() + "/lib/wine";
    // Only enPath and debian are made executable. sinPermiso is readable only, so it can be found
    // but not run.
    for (const QString& ruta : {enPath, debian, sinPermiso}) EscribeHost(ruta, "#!/bin/sh\n");
    const auto ejecutable = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(enPath, ejecutable);
    QFile::setPermissions(debian, ejecutable);
    QFile::setPermissions(sinPermiso, QFileDevice::ReadOwner);
    const QStringList conWine{tmp.path() + "/bin"}, sinWine{tmp.path() + "/vacia"};
    struct Caso {
        const char* nombre;
        QStringList carpetas, alternativas;
        QString esperado;
    } casos[] = {
        {"on PATH first", conWine, {debian}, enPath},
        {"off PATH, Debian's wine64", sinWine, {debian}, debian},
        {"an alternative that cannot be run is passed over", sinWine, {sinPermiso, debian}, debian},
        {"a folder is not a program", sinWine, {tmp.path() + "/lib"}, QString()},
        {"none", sinWine, {tmp.path() + "/no-existe"}, QString()},
    };
    // BuscaProgramaWine looks in the given folders first, then tries the alternatives in order,
    // skipping files that cannot be run and folders. It returns an empty string when nothing fits.
    for (const Caso& c : casos) EXPECT_EQ(BuscaProgramaWine(c.carpetas, c.alternativas), c.esperado) << c.nombre;
}

// Real Wine, installed by scripts/instala-dependencias.sh: a prefix made by wineboot, the
// product's setting written by "wine reg add", the ALDER update installed into drive_c with the
// registry files untouched, and a batch file run by Wine's cmd.
TEST(WineReal, ActualizacionYFicheroPorLotesEnUnPrefijoDeVerdad) {
    const QString wine = BuscaProgramaWine({}, ConfiguracionPosix().alternativasWine);
    // When Wine is missing, the test fails instead of being skipped.
    ASSERT_FALSE(wine.isEmpty()) << "wine no está instalado: scripts/instala-dependencias.sh lo instala.";
    QString wineserver;
    // wineserver is looked for next to wine under either name, and the first executable one wins.
    for (const char* nombre : {"wineserver", "wineserver64"})
        if (wineserver.isEmpty() && QFileInfo(QFileInfo(wine).path() + "/" + nombre).isExecutable())
            wineserver = QFileInfo(wine).path() + "/" + nombre;
    ASSERT_FALSE(wineserver.isEmpty()) << "no hay wineserver junto a " << wine.toStdString();
    QTemporaryDir tmp;
    const QString carpeta = tmp.path() + "/prefijo";
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("WINEPREFIX", carpeta);
    entorno.insert("WINEDEBUG", "-all");
    // An override with no value turns those Wine DLLs off, and with no display variables Wine has
    // no display to use.
    entorno.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
    entorno.remove("DISPLAY");
    entorno.remove("WAYLAND_DISPLAY");
    // Runs a program in the prefix's environment. A timeout counts as a failure and returns -1;
    // otherwise the exit code is returned.
    const auto ejecuta = [&](const QString& programa, const QStringList& argumentos, int espera) {
        QProcess p;
        p.setProcessEnvironment(entorno);
        p.start(programa, argumentos);
        const bool termino = p.waitForFinished(espera);
        EXPECT_TRUE(termino) << programa.toStdString() << " " << argumentos.join(' ').toStdString();
        return termino ? p.exitCode() : -1;
    };
    // wineboot -i creates the prefix, which can take up to 300 s on a first run.
    ejecuta(wine, {"wineboot", "-i"}, 300000);
    EXPECT_EQ(
        ejecuta(
            wine,
            {"reg", "add", "HKCU\\" + kClaveAlder, "/v", "RUTABDDCOMERCIAL", "/d", "C:\\Programas\\Alder\\BDD", "/f"},
            120000),
        0);
    // Wine writes user.reg when its server ends.
    ejecuta(wineserver, {"-w"}, 120000);
    ASSERT_TRUE(QFile::exists(carpeta + "/user.reg"));
    // Snapshots of both registry files, used later to check that the update leaves them
    // byte-for-byte unchanged.
    const QByteArray userReg = LeeHost(carpeta + "/user.reg"), systemReg = LeeHost(carpeta + "/system.reg");

    // The update, as the unattended run does it, of an ALDER installed in the prefix.
    EscribeHost(carpeta + "/drive_c/Programas/Alder/ALDER.EXE", "MZ programa anterior");
    const QString paquete = tmp.path() + "/paquete";
    // The catalogue name keeps its leading space, just as frm_Instalacion receives it below.
    ConstruyeMuestra(*BuscaPaquete(" ALDER v118"), paquete, "118");
    ConfiguracionPosix configuracion;
    ConfiguraPrefijoWine(carpeta, configuracion);
    // The installer's own files come from the package built above, while drive letters and the
    // registry come from the prefix.
    configuracion.directorioAplicacionHost = paquete;
    configuracion.ficheroBloqueo = tmp.path() + "/bloqueo";
    configuracion.pausasReales = false;
    {
        PlataformaPosix plataforma(configuracion);
        InterfazGuion interfaz;
        const auto capa = SQL_CapaInicia(plataforma, interfaz);
        frm_Instalacion f(plataforma, interfaz, " ALDER v118");
        f.InstalaPaquete = InstalaPaquete;
        // The form steps run in this order, as the unattended run does. A FinPrograma ends the run
        // early and is reported with the messages the interface collected.
        try {
            f.Form_Load();
            f.Timer1_Timer();
            f.SSCommand1_Click(0);
            f.SSCommand1_Click(0);
        } catch (const FinPrograma& fin) {
            ADD_FAILURE() << "estado " << fin.Estado() << ": " << interfaz.TextosMensajes().join(" | ").toStdString();
        }
        EXPECT_EQ(f.PantallaActual, Pantalla::Fin);
        // The install folder is the value written with "wine reg add", which shows that the real
        // user.reg was read.
        EXPECT_EQ(f.DirectorioUbi, "C:\\Programas\\Alder");
        plataforma.AsientaEscrituras();
    }
    // The earlier executable is replaced by the sample package's file.
    EXPECT_EQ(LeeHost(carpeta + "/drive_c/Programas/Alder/ALDER.EXE"),
              QByteArray("\x4D\x5A\x90 muestra de ejecutable ALDER.EX_\r\n"));
    EXPECT_EQ(LeeHost(carpeta + "/user.reg"), userReg);
    EXPECT_EQ(LeeHost(carpeta + "/system.reg"), systemReg);

    // A batch file through Wine's cmd, with no launcher given.
    qunsetenv("INSTALADOR_LANZADOR");
    PlataformaPosix plataforma(configuracion);
    EXPECT_FALSE(DirectorioArchivosComunes(plataforma).isEmpty());
    plataforma.EscribeBytes("C:\\prueba.bat", 0, "@echo hecho> C:\\hecho.txt\r\n");
    plataforma.LanzaProceso("C:\\prueba.bat");
    // The batch file runs asynchronously, so its output file is awaited for up to 120 s.
    EXPECT_TRUE(EsperaFichero(carpeta + "/drive_c/hecho.txt", 120000).startsWith("hecho"));
    // Stops the prefix's wineserver so nothing keeps running after the test.
    ejecuta(wineserver, {"-k"}, 30000);
}

} // namespace
