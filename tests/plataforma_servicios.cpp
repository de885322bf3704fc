// Settings store, single instance, pauses, clock, environment and batch-file launcher.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <map>
#include <pthread.h>
#include <unistd.h>

#include "UnidadTemporal.h"
#include "platform/Textos.h"

namespace {

// When the test program is started with one of these variables, it only answers whether another
// instance holds the lock (exit status 1: yes, 0: no) and ends: the lock file named by the first,
// or the default lock of a machine whose drive C is the folder named by the second.
const char* const kVariableAyudante = "PRUEBAS_AYUDANTE_BLOQUEO";
// This names the second helper variable; its value is a drive C folder rather than a lock file.
const char* const kVariableAyudanteUnidad = "PRUEBAS_AYUDANTE_UNIDAD_C";

// This initializer runs when the test program starts, before any test. In a child started with
// either variable set, it builds a platform and asks about the lock. It then ends the child with
// _exit, so no test runs and no destructor runs, including the platform's own.
[[maybe_unused]] const bool kAyudante = [] {
    const QString bloqueo = qEnvironmentVariable(kVariableAyudante);
    const QString unidadC = qEnvironmentVariable(kVariableAyudanteUnidad);
    if (bloqueo.isEmpty() && unidadC.isEmpty()) return false;
    ConfiguracionPosix configuracion;
    configuracion.ficheroBloqueo = bloqueo;
    if (!unidadC.isEmpty()) configuracion.unidades[QChar(u'C')] = unidadC;
    PlataformaPosix plataforma(configuracion);
    ::_exit(plataforma.OtraInstanciaEnMarcha() ? 1 : 0);
}();

// Exit status of a second process that checks the lock, with `entorno` added to its environment
// (an empty value removes the variable).
int OtraInstanciaVista(const QString& bloqueo, const std::map<QString, QString>& masEntorno = {},
                       const char* variable = kVariableAyudante) {
    // The child is this same executable started through /proc/self/exe; the helper ends it before
    // the test list is printed. The function returns -1 when the child has not finished within 20
    // s and -2 when the child does not exit normally.
    QProcess hijo;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // Whichever variable is named gets the value bloqueo; for kVariableAyudanteUnidad that value
    // is a drive C folder.
    entorno.insert(QString::fromLatin1(variable), bloqueo);
    for (const auto& [nombre, valor] : masEntorno) {
        if (valor.isEmpty())
            entorno.remove(nombre);
        else
            entorno.insert(nombre, valor);
    }
    hijo.setProcessEnvironment(entorno);
    hijo.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_list_tests")});
    if (!hijo.waitForFinished(20000)) return -1;
    return hijo.exitStatus() == QProcess::NormalExit ? hijo.exitCode() : -2;
}

// Escribe creates a settings file in the "ajustes" folder beside the drive, where the cases below
// expect LeeAjuste to find it.
class PlataformaAjustes : public ::testing::Test {
protected:
    void Escribe(const QString& nombre, const QByteArray& contenido) {
        QDir().mkpath(unidad.Fuera(QStringLiteral("ajustes")));
        QFile f(unidad.Fuera(QStringLiteral("ajustes/") + nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
    UnidadTemporal unidad;
};

// File, section and key names match without regard to case. Values come back literally,
// backslashes included. Lines may end in CRLF or LF, and Windows-1252 as well as UTF-8 with a BOM
// must be decoded. A value keeps any '=' after the first one, and a key written with blanks around
// it still matches. Anything missing gives an empty string, and so does an application name that
// leads out of the folder.
TEST_F(PlataformaAjustes, LeeValoresLiteralesSinDistinguirMayusculas) {
    Escribe(QStringLiteral("ALDER.ini"),
            "; escrito a mano\r\n"
            "[VERSION]\r\nVERSION=7.1\r\n"
            "[BDD]\r\n"
            "RUTABDDCOMERCIAL=C:\\Programas\\Alder\\BDD\r\n"
            "  Vacia =\r\n"
            "CONIGUAL=a=b\r\n"
            "[Otra]\r\nRUTAEXE=C:\\otra\r\n");
    // The file name is in lower case with an upper-case extension, yet UMBEL must find it.
    Escribe(QStringLiteral("umbel.INI"), "[bdd]\nrutabddempresa=C:\\Peony\\BDD\n");
    // Here ñ, í and the other accented letters are stored as single Windows-1252 bytes, and
    // LeeAjuste must give the same text back.
    Escribe(QStringLiteral("TANSY.ini"),
            CodificaWindows1252(QStringLiteral("[BDD]\r\nRUTABDDEMPRESA=C:\\Compañía\\Año\r\n")));
    Escribe(QStringLiteral("GORSE2.ini"), "\xEF\xBB\xBF[BDD]\r\nRUTABDDCOMERCIAL=C:\\Año\r\n");
    PlataformaPosix plataforma(unidad.Configuracion());

    struct Caso {
        const char* nombre;
        QString aplicacion, seccion, clave, esperado;
    };
    const std::vector<Caso> casos = {
        {"valor con barras tal cual", "ALDER", "BDD", "RUTABDDCOMERCIAL", "C:\\Programas\\Alder\\BDD"},
        {"nombres en otro caso", "alder", "bdd", "rutabddcomercial", "C:\\Programas\\Alder\\BDD"},
        {"fichero con LF y nombre en minusculas", "UMBEL", "BDD", "RUTABDDEMPRESA", "C:\\Peony\\BDD"},
        {"Windows-1252", "TANSY", "BDD", "RUTABDDEMPRESA", "C:\\Compañía\\Año"},
        {"UTF-8 con BOM", "GORSE2", "BDD", "RUTABDDCOMERCIAL", "C:\\Año"},
        {"igual dentro del valor", "ALDER", "BDD", "CONIGUAL", "a=b"},
        {"clave con blancos y valor vacio", "ALDER", "BDD", "Vacia", ""},
        {"otra seccion", "ALDER", "VERSION", "VERSION", "7.1"},
        {"clave de otra seccion", "ALDER", "BDD", "RUTAEXE", ""},
        {"seccion que falta", "ALDER", "NADA", "VERSION", ""},
        {"clave que falta", "ALDER", "BDD", "NADA", ""},
        {"aplicacion que falta", "MAPLE", "BDD", "RUTABDDEMPRESA", ""},
        {"nombre que sale de la carpeta", "../ajustes/ALDER", "BDD", "RUTABDDCOMERCIAL", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString valor = plataforma.LeeAjuste(caso.aplicacion, caso.seccion, caso.clave);
        EXPECT_EQ(valor, caso.esperado);
    }
}

// With carpetaAjustes cleared, the settings folder comes from XDG_CONFIG_HOME, in its
// ajustes-programas subfolder.
TEST_F(PlataformaAjustes, CarpetaPorDefectoSigueXdg) {
    auto configuracion = unidad.Configuracion();
    configuracion.carpetaAjustes.clear();
    const QByteArray anterior = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(unidad.Fuera(QStringLiteral("xdg"))));
    QDir().mkpath(unidad.Fuera(QStringLiteral("xdg/ajustes-programas")));
    QFile f(unidad.Fuera(QStringLiteral("xdg/ajustes-programas/LARCH.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[BDD]\nRUTABDDEMPRESA=C:\\Programas\\Larch\\BDD\n");
    f.close();
    PlataformaPosix plataforma(configuracion);
    const QString valor =
        plataforma.LeeAjuste(QStringLiteral("LARCH"), QStringLiteral("BDD"), QStringLiteral("RUTABDDEMPRESA"));
    // isNull tells an unset variable from an empty one, so the process environment returns exactly
    // to how it was before the expectation is checked.
    if (anterior.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", anterior);
    EXPECT_EQ(valor, QStringLiteral("C:\\Programas\\Larch\\BDD"));
}

// The first platform takes the lock and reports no other instance, and gives the same answer when
// asked again. While it exists a second process sees the lock as held; once it is destroyed the
// lock is free again.
TEST(PlataformaInstancia, SegundoProcesoVeLaPrimera) {
    UnidadTemporal unidad;
    const QString bloqueo = unidad.Fuera(QStringLiteral("instalador.lock"));
    {
        PlataformaPosix primera(unidad.Configuracion());
        EXPECT_FALSE(primera.OtraInstanciaEnMarcha());
        EXPECT_FALSE(primera.OtraInstanciaEnMarcha()) << "the answer is kept";
        EXPECT_EQ(OtraInstanciaVista(bloqueo), 1);
    }
    EXPECT_EQ(OtraInstanciaVista(bloqueo), 0) << "the lock goes with the object";
}

// With no lock file configured, the lock depends only on drive C's folder. Another
// XDG_RUNTIME_DIR, no XDG_RUNTIME_DIR at all, or reaching the same folder through a symlink must
// still find the lock held, while a different drive C must not.
TEST(PlataformaInstancia, ElBloqueoPorDefectoEsElDeLaUnidadCSinMirarElEntorno) {
    UnidadTemporal unidad;
    auto configuracion = unidad.Configuracion();
    configuracion.ficheroBloqueo.clear();
    const QString unidadC = configuracion.unidades.at(QChar(u'C'));
    QTemporaryDir otraC;
    PlataformaPosix primera(configuracion);
    ASSERT_FALSE(primera.OtraInstanciaEnMarcha());
    struct Caso {
        const char* nombre;
        QString unidadC;
        std::map<QString, QString> entorno;
        int esperado;
    } casos[] = {
        {"same drive C, another runtime folder", unidadC, {{"XDG_RUNTIME_DIR", unidad.Fuera("otro-runtime")}}, 1},
        {"same drive C, no runtime folder", unidadC, {{"XDG_RUNTIME_DIR", ""}}, 1},
        {"same drive C through a link", unidad.Fuera("enlace-c"), {}, 1},
        {"another drive C", otraC.path(), {}, 0},
    };
    // The runtime folder and the link only need to exist before the children start, so they are
    // made after the table that names them.
    QDir().mkpath(unidad.Fuera("otro-runtime"));
    ASSERT_TRUE(QFile::link(unidadC, unidad.Fuera("enlace-c")));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(OtraInstanciaVista(caso.unidadC, caso.entorno, kVariableAyudanteUnidad), caso.esperado);
    }
}

// A lock file left behind by a finished process must not block anyone. The platform takes it over
// and reports no other instance, and a second process afterwards sees it as held.
TEST(PlataformaInstancia, RecuperaBloqueoDeUnProcesoMuerto) {
    UnidadTemporal unidad;
    const QString bloqueo = unidad.Fuera(QStringLiteral("instalador.lock"));
    // A process that has ended leaves its number behind as the lock's owner.
    QProcess muerto;
    // The shell prints its own process number with echo $$ and then ends, so the number belongs to
    // a finished process.
    muerto.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(muerto.waitForFinished(10000));
    const QByteArray pid = muerto.readAllStandardOutput().trimmed();
    ASSERT_FALSE(pid.isEmpty());
    QFile f(bloqueo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pid + "\npruebas\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    f.close();

    PlataformaPosix plataforma(unidad.Configuracion());
    EXPECT_FALSE(plataforma.OtraInstanciaEnMarcha());
    EXPECT_EQ(OtraInstanciaVista(bloqueo), 1) << "the recovered lock is held";
}

// The lock path is a symlink to an unrelated file. The platform still starts, and the file the
// link points to keeps its content.
TEST(PlataformaInstancia, NoSigueUnEnlaceEnLugarDelBloqueo) {
    UnidadTemporal unidad;
    const QString ajeno = unidad.Fuera(QStringLiteral("ajeno.txt"));
    QFile f(ajeno);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("de otro");
    f.close();
    ASSERT_TRUE(QFile::link(ajeno, unidad.Fuera(QStringLiteral("instalador.lock"))));
    PlataformaPosix plataforma(unidad.Configuracion());
    EXPECT_FALSE(plataforma.OtraInstanciaEnMarcha());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("de otro"));
}

// A lock that cannot be created, because its folder is missing, is treated as "no other instance"
// rather than stopping the start.
TEST(PlataformaInstancia, BloqueoImposibleNoImpideArrancar) {
    UnidadTemporal unidad;
    auto configuracion = unidad.Configuracion();
    configuracion.ficheroBloqueo = unidad.Fuera(QStringLiteral("no-existe/instalador.lock"));
    PlataformaPosix plataforma(configuracion);
    EXPECT_FALSE(plataforma.OtraInstanciaEnMarcha());
}

// Without real pauses, Espera only adds to PausaTotal: 48 calls of 1000 ms count 48000 ms, while
// less than one second actually passes.
TEST(PlataformaTiempo, EsperaSinPausasRealesSoloCuenta) {
    UnidadTemporal unidad;
    PlataformaPosix plataforma(unidad.Configuracion());
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < 48; ++i) plataforma.Espera(1000);
    EXPECT_LT(reloj.elapsed(), 1000);
    EXPECT_EQ(plataforma.PausaTotal(), 48000);
}

// With pausasReales set, Espera sleeps at least the requested 60 ms and counts the same 60 ms.
TEST(PlataformaTiempo, EsperaConPausasRealesDuerme) {
    UnidadTemporal unidad;
    auto configuracion = unidad.Configuracion();
    configuracion.pausasReales = true;
    PlataformaPosix plataforma(configuracion);
    QElapsedTimer reloj;
    reloj.start();
    plataforma.Espera(60);
    EXPECT_GE(reloj.elapsed(), 60);
    EXPECT_EQ(plataforma.PausaTotal(), 60);
}

// Ahora returns whatever the configured clock function returns. With no function it falls back to
// the system time, which is checked to within 5 seconds.
TEST(PlataformaTiempo, AhoraUsaElRelojDado) {
    UnidadTemporal unidad;
    auto configuracion = unidad.Configuracion();
    const QDateTime fijo(QDate(2004, 3, 15), QTime(9, 30));
    configuracion.reloj = [fijo] { return fijo; };
    EXPECT_EQ(PlataformaPosix(configuracion).Ahora(), fijo);
    configuracion.reloj = nullptr;
    const QDateTime ahora = PlataformaPosix(configuracion).Ahora();
    EXPECT_LE(std::abs(ahora.secsTo(QDateTime::currentDateTime())), 5);
}

// When a map is given, lookups ignore case and the process environment is not consulted, so PATH
// comes back empty. DirectorioSistema gives C:\WINDOWS\system32 in the configuration without a
// map.
TEST(PlataformaEntorno, VariablesDelMapaODelProceso) {
    UnidadTemporal unidad;
    auto configuracion = unidad.Configuracion();
    configuracion.entorno = std::map<QString, QString>{
        {QStringLiteral("CommonProgramFiles"), QStringLiteral("C:\\Archivos de programa\\Archivos comunes")}};
    PlataformaPosix conMapa(configuracion);
    EXPECT_EQ(conMapa.VariableEntorno(QStringLiteral("CommonProgramFiles")),
              QStringLiteral("C:\\Archivos de programa\\Archivos comunes"));
    EXPECT_EQ(conMapa.VariableEntorno(QStringLiteral("COMMONPROGRAMFILES")),
              QStringLiteral("C:\\Archivos de programa\\Archivos comunes"));
    EXPECT_EQ(conMapa.VariableEntorno(QStringLiteral("PATH")), QString()) << "the map hides the process";
    // Two spellings: the exact one wins even when the other sorts first; otherwise the first.
    configuracion.entorno->emplace(QStringLiteral("COMMONPROGRAMFILES"), QStringLiteral("mayusculas"));
    PlataformaPosix dosNombres(configuracion);
    EXPECT_EQ(dosNombres.VariableEntorno(QStringLiteral("CommonProgramFiles")),
              QStringLiteral("C:\\Archivos de programa\\Archivos comunes"));
    EXPECT_EQ(dosNombres.VariableEntorno(QStringLiteral("commonprogramfiles")), QStringLiteral("mayusculas"));

    qputenv("PRUEBA_PLATAFORMA_VARIABLE", "valor del proceso");
    // Resetting the optional map makes lookups go to the process environment.
    configuracion.entorno.reset();
    PlataformaPosix sinMapa(configuracion);
    EXPECT_EQ(sinMapa.VariableEntorno(QStringLiteral("PRUEBA_PLATAFORMA_VARIABLE")),
              QStringLiteral("valor del proceso"));
    qunsetenv("PRUEBA_PLATAFORMA_VARIABLE");
    EXPECT_EQ(sinMapa.VariableEntorno(QStringLiteral("PRUEBA_PLATAFORMA_VARIABLE")), QString());
    EXPECT_EQ(sinMapa.DirectorioSistema(), QStringLiteral("C:\\WINDOWS\\system32"));
}

// The process environment follows the same rules as the map: an exact name wins, and otherwise the
// name that sorts first. The environment holds the entry PRUEBA_VARIABLE_IGUAL=B=c, so asking for
// the name PRUEBA_VARIABLE_IGUAL=B must give nothing rather than "c".
TEST(PlataformaEntorno, VariablesDelProcesoSinMirarMayusculas) {
    UnidadTemporal unidad;
    auto configuracion = unidad.Configuracion();
    configuracion.entorno.reset(); // no map: the process environment
    PlataformaPosix plataforma(configuracion);
    const std::pair<const char*, const char*> variables[] = {
        {"PRUEBA_VARIABLE_Unica", "unica"},
        {"PRUEBA_VARIABLE_DOBLE", "mayusculas"},
        {"Prueba_Variable_Doble", "mezcla"},
        {"PRUEBA_VARIABLE_IGUAL", "B=c"},
    };
    for (const auto& [nombre, valor] : variables) qputenv(nombre, valor);
    struct Caso {
        const char* nombre;
        QString variable, valor;
    } casos[] = {
        {"exact name", "PRUEBA_VARIABLE_Unica", "unica"},
        {"other case", "prueba_variable_unica", "unica"},
        {"exact name among two", "Prueba_Variable_Doble", "mezcla"},
        {"other case among two: the name that sorts first", "prueba_variable_doble", "mayusculas"},
        {"a name with = is no variable", "PRUEBA_VARIABLE_IGUAL=B", ""},
        {"missing", "PRUEBA_VARIABLE_NINGUNA", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(plataforma.VariableEntorno(caso.variable), caso.valor);
    }
    // The variables are removed again so they cannot leak into later tests.
    for (const auto& [nombre, valor] : variables) qunsetenv(nombre);
}

class PlataformaLanzador : public ::testing::Test {
protected:
    // The script writes to a temporary file and renames it, so the output file appears only when
    // it is complete; EsperaSalida relies on this when it reads as soon as the file exists.
    void SetUp() override {
        // The launcher writes its argument count and arguments, one a line.
        lanzador = unidad.Fuera(QStringLiteral("lanzador.sh"));
        salida = unidad.Fuera(QStringLiteral("argumentos.txt"));
        QFile f(lanzador);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + QFile::encodeName(salida) + ".tmp\"\nmv \"" +
                QFile::encodeName(salida) + ".tmp\" \"" + QFile::encodeName(salida) + "\"\n");
        f.close();
        QFile::setPermissions(lanzador, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // EsperaSalida polls up to 1200 times at 25 ms, which is 30 s. If the file never appears it
    // returns a marker that cannot match any expectation.
    QByteArray EsperaSalida() {
        // Generous limits: a loaded machine may take seconds to start and end a shell.
        for (int i = 0; i < 1200 && !QFile::exists(salida); ++i) QThread::msleep(25);
        QFile f(salida);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin salida>");
    }
    UnidadTemporal unidad;
    QString lanzador, salida;
};

// A path holding blanks, ';', '$(id)' and '&' must reach the launcher as exactly one argument with
// nothing expanded. The expected output is a count of 1 followed by the host path, found without
// regard to case.
TEST_F(PlataformaLanzador, RutaConBlancosLlegaComoUnSoloArgumento) {
    const QString nombre = QStringLiteral("Mis Programas/REG X;$(id)&.bat");
    unidad.Fichero(nombre, "@echo off\r\n");
    auto configuracion = unidad.Configuracion();
    configuracion.lanzador = lanzador;
    PlataformaPosix plataforma(configuracion);
    plataforma.LanzaProceso(QStringLiteral("C:\\mis programas\\REG X;$(id)&.bat"));
    EXPECT_EQ(EsperaSalida(), "1\n" + QFile::encodeName(unidad.Host(nombre)) + "\n");
}

// Without a launcher in the configuration, INSTALADOR_LANZADOR names one, and a doubled separator
// in the batch path is still resolved. A missing batch file gives ArchivoNoEncontrado. No launcher
// at all also gives ArchivoNoEncontrado with a description that names the variable, and so does a
// configured launcher that does not exist.
TEST_F(PlataformaLanzador, VariableDeEntornoYErrores) {
    unidad.Fichero(QStringLiteral("REG.bat"), "@echo off\r\n");
    const QByteArray rutaAnterior = qgetenv("PATH");
    qputenv("INSTALADOR_LANZADOR", QFile::encodeName(lanzador));
    {
        PlataformaPosix plataforma(unidad.Configuracion());
        plataforma.LanzaProceso(QStringLiteral("C:\\\\REG.bat"));
        EXPECT_EQ(EsperaSalida(), "1\n" + QFile::encodeName(unidad.Host(QStringLiteral("REG.bat"))) + "\n");
        EXPECT_EQ(NumeroError([&] { plataforma.LanzaProceso(QStringLiteral("C:\\NOESTA.bat")); }),
                  ErrorPlataforma::ArchivoNoEncontrado);
    }
    // No launcher at all: no setting, no variable, no Wine on PATH or where Debian puts it.
    qunsetenv("INSTALADOR_LANZADOR");
    // PATH points to a folder that does not exist, and alternativasWine is cleared, so no other
    // launcher can be found.
    qputenv("PATH", QFile::encodeName(unidad.Fuera(QStringLiteral("vacia"))));
    ConfiguracionPosix sinWine = unidad.Configuracion();
    sinWine.alternativasWine.clear();
    PlataformaPosix plataforma(sinWine);
    QString descripcion;
    int numero = 0;
    // The exception is caught by hand so that its description can be checked as well as its
    // number.
    try {
        plataforma.LanzaProceso(QStringLiteral("C:\\REG.bat"));
    } catch (const ErrorPlataforma& e) {
        numero = e.Numero();
        descripcion = e.Descripcion();
    }
    // PATH is restored before the expectations, whatever the outcome.
    qputenv("PATH", rutaAnterior);
    EXPECT_EQ(numero, ErrorPlataforma::ArchivoNoEncontrado);
    EXPECT_TRUE(descripcion.contains(QStringLiteral("INSTALADOR_LANZADOR"))) << descripcion.toStdString();

    auto configuracion = unidad.Configuracion();
    configuracion.lanzador = unidad.Fuera(QStringLiteral("no-existe.sh"));
    PlataformaPosix conLanzadorRoto(configuracion);
    EXPECT_EQ(NumeroError([&] { conLanzadorRoto.LanzaProceso(QStringLiteral("C:\\REG.bat")); }),
              ErrorPlataforma::ArchivoNoEncontrado);
}

// State letter of a process ("Z": ended, waiting to be reaped); empty when there is none.
QByteArray EstadoProceso(const QByteArray& pid) {
    // EstadoProceso reads /proc/<pid>/stat and returns the state letter, or an empty result when
    // the process's entry is gone.
    QFile f(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = f.readAll();
    // "pid (name) state ...": the name may hold blanks, so read after the last ")".
    return stat.mid(stat.lastIndexOf(')') + 2, 1);
}

// A started launcher must not inherit what the installer has set for itself: blocked or
// ignored signals, its terminal session. And once it has ended it is reaped, not left behind.
TEST(LanzadorSeparado, EmpiezaLimpioYSeRecogeAlTerminar) {
    // The script records its blocked and ignored signal masks, its process number and its session
    // id, then renames the file into place.
    UnidadTemporal unidad;
    unidad.Fichero(QStringLiteral("REG.bat"), "@echo off\r\n");
    const QString salida = unidad.Fuera(QStringLiteral("estado.txt"));
    const QString lanzador = unidad.Fuera(QStringLiteral("lanzador.sh"));
    {
        QFile f(lanzador);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray destino = QFile::encodeName(salida);
        // Builtins only until the status is written: while the shell forks a child it blocks
        // signals for a moment, and a child reading the shell's status could see that mask.
        f.write(
            "#!/bin/sh\nwhile IFS= read -r l; do case \"$l\" in SigBlk:*|SigIgn:*) echo \"$l\";;"
            " esac; done < /proc/$$/status > '" +
            destino +
            ".tmp'\n"
            "read -r _ _ _ _ _ sid _ < /proc/$$/stat\n"
            "echo \"pid $$\" >> '" +
            destino + ".tmp'\necho \"sid $sid\" >> '" + destino + ".tmp'\nmv '" + destino + ".tmp' '" + destino +
            "'\n");
    }
    QFile::setPermissions(lanzador, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // What a process may have set for itself: SIGPIPE ignored, SIGUSR1 blocked.
    struct sigaction ignorar {
    }, anterior{};
    // SIGPIPE is ignored and SIGUSR1 blocked only around LanzaProceso, and both are restored right
    // after it, so the rest of the test runs with normal signal handling.
    ignorar.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorar, &anterior);
    sigset_t usr1, mascaraAnterior;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &usr1, &mascaraAnterior);
    auto configuracion = unidad.Configuracion();
    configuracion.lanzador = lanzador;
    QByteArray pid;
    {
        PlataformaPosix plataforma(configuracion);
        plataforma.LanzaProceso(QStringLiteral("C:\\REG.bat"));
        ::pthread_sigmask(SIG_SETMASK, &mascaraAnterior, nullptr);
        ::sigaction(SIGPIPE, &anterior, nullptr);

        // Generous limits: a loaded machine may take seconds to start and end a shell.
        for (int i = 0; i < 1200 && !QFile::exists(salida); ++i) QThread::msleep(25);
        QFile f(salida);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QMap<QByteArray, QByteArray> estado;
        for (const QByteArray& linea : f.readAll().split('\n')) {
            const QList<QByteArray> partes = linea.simplified().split(' ');
            if (partes.size() == 2) estado[partes[0]] = partes[1];
        }
        // No signal may be blocked in the launcher. In SigIgn, the bit for signal n is bit n-1,
        // and the bit for SIGPIPE must be clear.
        EXPECT_EQ(estado.value("SigBlk:").toULongLong(nullptr, 16), 0u);
        EXPECT_EQ(estado.value("SigIgn:").toULongLong(nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u);
        EXPECT_FALSE(estado.value("pid").isEmpty());
        // The session id equals the launcher's own process number, so the launcher leads a new
        // session rather than sharing the installer's.
        EXPECT_EQ(estado.value("sid"), estado.value("pid")) << "el lanzador abre su propia sesión";

        // Let it end; until the platform looks again it waits to be reaped.
        pid = estado.value("pid");
        // Up to 30 s are allowed for the ended launcher to turn into a zombie. It stays in that
        // state while the platform exists and has not looked at it again.
        for (int i = 0; i < 1200 && EstadoProceso(pid) != "Z"; ++i) QThread::msleep(25);
        ASSERT_EQ(EstadoProceso(pid), "Z");
    }
    // Once the platform is destroyed, the launcher's /proc entry must be gone, which means it has
    // been reaped.
    EXPECT_EQ(EstadoProceso(pid), QByteArray());
}

} // namespace
