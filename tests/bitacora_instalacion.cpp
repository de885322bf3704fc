// The installation log of a whole unattended CRW10 run of the installer program, with a real
// address service and a real mail peer: every kind of line is there, and a second run appends.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QProcess>
#include <QRegularExpression>

#include "informe_pares.h"
#include "motor_apoyo.h"
#include "packages/CatalogoPaquetes.h"
#include "platform/Bitacora.h"

using namespace informe_pares;

namespace {

// Result of one installer run: its exit code, or -1 when it does not finish within 60 seconds, and
// everything it wrote to standard error.
struct Ejecucion {
    int estado;
    QString salida;
};

class RegistroPrograma : public testing::Test {
protected:
    void SetUp() override {
        paquete = tmp.path() + "/paquete";
        // Builds the " PREINSTALACION CRW10" sample package, with its leading space, at version
        // "100". The result of BuscaPaquete is dereferenced, so the package must be in the
        // catalogue.
        ConstruyeMuestra(*BuscaPaquete(" PREINSTALACION CRW10"), paquete, "100");
        // Creates the emulated C folders the runs rely on before any run starts.
        QDir().mkpath(tmp.path() + "/C/WINDOWS/system32");
        QDir().mkpath(tmp.path() + "/C/Programas");
    }

    Ejecucion Ejecuta(const QStringList& opciones, const std::map<QString, QString>& variables = {}) {
        QProcessEnvironment entorno = EntornoPrograma(tmp.path());
        // The extra variables are inserted after EntornoPrograma, so they override any variable of
        // the same name.
        for (const auto& [nombre, valor] : variables) entorno.insert(nombre, valor);
        QProcess proceso;
        proceso.setProcessEnvironment(entorno);
        // The options passed in are appended after the fixed ones. Those fixed options run the
        // installer unattended, with no pause, on the sample package, with drive C mapped to
        // tmp/C.
        proceso.start(
            RUTA_INSTALADOR,
            QStringList{"--desatendido", "--pausa", "0", "--paquete", paquete, "--unidad", "C=" + tmp.path() + "/C"} +
                opciones);
        // Standard input is closed, so anything the program reads there ends at once instead of
        // waiting.
        proceso.closeWriteChannel();
        if (!proceso.waitForFinished(60000)) return {-1, {}};
        // Only standard error is kept, and it is what the assertions print on failure.
        return {proceso.exitCode(), QString::fromUtf8(proceso.readAllStandardError())};
    }

    QStringList Lineas() const {
        QFile f(tmp.path() + "/instalacion.log");
        if (!f.open(QIODevice::ReadOnly)) return {};
        // SkipEmptyParts drops the empty piece after the final newline, so every entry is one log
        // line. A missing log gives an empty list.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir tmp;
    QString paquete;
};

TEST_F(RegistroPrograma, CadaClaseDeLineaDeUnaInstalacionCompleta) {
    // A local address service that answers 200 with this address. The mailbox accepts the report
    // mail so delivery can be checked.
    ServidorHttp servicio(ServidorHttp::Respuesta(200, "203.0.113.7"));
    BuzonSmtp buzon;
    const std::map<QString, QString> informe{{"INSTALADOR_SERVICIO_IP", servicio.Servidor()},
                                             {"INSTALADOR_SMTP", buzon.Servidor()},
                                             {"INSTALADOR_BUZON_SOPORTE", "soporte@fabricante.test"},
                                             {"INSTALADOR_BUZON_REMITENTE", "informes@fabricante.test"}};
    const QString log = tmp.path() + "/instalacion.log";
    const Ejecucion e = Ejecuta({"--registro", log, "--carpeta", "C:\\Programas\\Nueva"}, informe);
    ASSERT_EQ(e.estado, 0) << e.salida.toStdString();
    const QStringList lineas = Lineas();
    const QString todo = lineas.join(u'\n');

    // Every line: local time with milliseconds, the kind in capitals, its details.
    const QRegularExpression forma(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} [A-Z]+( |$)"));
    for (const QString& linea : lineas) EXPECT_TRUE(forma.match(linea).hasMatch()) << linea.toStdString();

    // Patterns are matched against the whole joined log, with MultilineOption so $ matches at each
    // line end. Logged Windows separators appear doubled, so each one needs eight backslashes in
    // the source: four in the regex, matching two characters.
    struct Esperada {
        const char* nombre;
        const char* patron;
    } esperadas[] = {
        {"start", "INICIO paquete= PREINSTALACION CRW10 \\| aplicacion=Z:.*paquete \\| unidades=C:=.*Z:=/"},
        {"start: mode, options and build",
         "INICIO .* \\| modo=normal \\| opciones=.*--carpeta C:\\\\\\\\Programas\\\\\\\\Nueva.* \\| "
         "compilacion=\\d+\\.\\d+ commit [0-9a-z]+$"},
        {"package", "PAQUETE programa=.* \\| version=100 \\| revision=.* \\| carpeta=C:\\\\\\\\Programas \\| "},
        {"welcome screen", "PANTALLA 1 Bienvenida$"},
        {"folder screen", "PANTALLA 3 Carpeta de destino$"},
        {"progress screen", "PANTALLA 4 Progreso$"},
        {"finish screen", "PANTALLA 5 Fin$"},
        {"box with its answer",
         "MENSAJE CrearDirectorio pregunta respuesta=Si texto=El directorio especificado no "
         "existe\\. ¿Desea crearlo\\?$"},
        {"first step",
         "PASO Copiando fichero craxdrt\\.dll \\| miembro=craxdrt\\.dll \\| destino=C:\\\\\\\\Archivos de "
         "programa\\\\\\\\Archivos comunes\\\\\\\\Crystal Decisions\\\\\\\\2\\.5\\\\\\\\bin \\| codigo=0 \\| "
         "extraido$"},
        {"last step",
         "PASO Copiando fichero REGISTRO_CRW10\\.bat \\| miembro=REGISTRO_CRW10\\.bat \\| .* \\| codigo=0 \\| "
         "extraido$"},
        {"batch start", "LOTE .*REGISTRO_CRW10\\.bat$"},
        {"batch started", "LOTE .*REGISTRO_CRW10\\.bat \\| iniciado$"},
        {"address request", "DIRECCION pedida a 127\\.0\\.0\\.1:\\d+/ZazuziIP\\.asp$"},
        {"address answer", "DIRECCION estado HTTP 200 \\| direccion=203\\.0\\.113\\.7$"},
        {"report connection", "INFORME conexion con 127\\.0\\.0\\.1:\\d+ para soporte@fabricante\\.test: correcta$"},
        {"report delivery", "INFORME envio: correcto$"},
        {"report close", "INFORME cierre: correcto$"},
        {"folder made",
         "CARPETA C:\\\\\\\\Archivos de programa\\\\\\\\Archivos comunes\\\\\\\\Crystal "
         "Decisions\\\\\\\\2\\.5\\\\\\\\bin \\| creada$"},
        {"end", "FIN estado=0 \\| resultado=correcto$"},
    };
    for (const auto& esperada : esperadas) {
        const QRegularExpression patron(QString::fromUtf8(esperada.patron), QRegularExpression::MultilineOption);
        EXPECT_TRUE(patron.match(todo).hasMatch()) << esperada.nombre << "\n---\n" << todo.toStdString();
    }
    // The unattended run logs exactly 48 steps.
    EXPECT_EQ(lineas.filter(QRegularExpression(" PASO ")).size(), 48);
    EXPECT_TRUE(lineas.first().contains(" INICIO ")) << lineas.first().toStdString();
    EXPECT_TRUE(lineas.last().contains(" FIN ")) << lineas.last().toStdString();
    // The report mail reached the mailbox.
    EXPECT_TRUE(buzon.HayMensajes());
}

TEST_F(RegistroPrograma, UnaSegundaEjecucionAnadeAlMismoFicheroPorLaVariable) {
    const QString log = tmp.path() + "/instalacion.log";
    // The log path comes from INSTALADOR_REGISTRO instead of --registro, and the first run must
    // succeed.
    ASSERT_EQ(Ejecuta({}, {{"INSTALADOR_REGISTRO", log}}).estado, 0);
    const qsizetype primera = Lineas().size();
    ASSERT_GT(primera, 0);
    // A folder without a drive: the path box, then the unattended refusal.
    EXPECT_EQ(Ejecuta({"--carpeta", "Sin\\Unidad"}, {{"INSTALADOR_REGISTRO", log}}).estado, 4);
    const QStringList lineas = Lineas();
    ASSERT_GT(lineas.size(), primera);
    // The line right after the first run's lines is the second run's INICIO. So the file was
    // appended to, not rewritten.
    EXPECT_TRUE(lineas[primera].contains(" INICIO ")) << lineas[primera].toStdString();
    // Line breaks inside a box text are written as \r\n, so the box stays on one line.
    EXPECT_TRUE(lineas
                    .filter(QStringLiteral("MENSAJE Aviso critico respuesta=Aceptar texto=La ruta de instalación "
                                           "deber ser completa e incluir la especificación de unidad \\r\\n\\r\\n"))
                    .size() == 1)
        << lineas.join(u'\n').toStdString();
    // The refused run's last line ends right after "FIN estado=4", with no result part.
    EXPECT_TRUE(lineas.last().endsWith(" FIN estado=4")) << lineas.last().toStdString();
}

TEST_F(RegistroPrograma, UnaEjecucionConPasosFallidosLoDiceEnSuUltimaLinea) {
    // The common program files folder is a file: the report-engine folder cannot be made and its
    // 28 files cannot be extracted.
    EscribeHost(tmp.path() + "/C/Archivos de programa/Archivos comunes", "un fichero");
    const QString log = tmp.path() + "/instalacion.log";
    const Ejecucion e = Ejecuta({"--registro", log});
    EXPECT_EQ(e.estado, 5) << e.salida.toStdString();
    const QStringList lineas = Lineas();
    ASSERT_FALSE(lineas.isEmpty());
    const QString ultima = lineas.last();
    // 29 failed steps are the 28 files plus the one folder. The last line names the folder failure
    // right after the count.
    EXPECT_TRUE(ultima.contains(" FIN estado=5 | resultado=con errores | pasos fallidos=29: carpeta no creada: "))
        << ultima.toStdString();
    EXPECT_EQ(lineas.filter(" FALLO fichero no instalado: ").size(), 28);
    EXPECT_EQ(lineas.filter(" PASO ").filter(" | no instalado").size(), 28);
    // The failed folder's line reads back to the Windows path itself.
    const QStringList carpeta = lineas.filter(" FALLO carpeta no creada: ");
    ASSERT_EQ(carpeta.size(), 1);
    // section(u' ', 3) skips the date, the time and the kind, and keeps the detail to the end of
    // the line. DeUnaLinea then turns the doubled backslashes back into single ones.
    const auto detalle = DeUnaLinea(carpeta.first().section(u' ', 3));
    ASSERT_TRUE(detalle.has_value());
    EXPECT_EQ(detalle->toStdString(),
              "carpeta no creada: C:\\Archivos de programa\\Archivos comunes\\Crystal Decisions\\2.5\\bin");
}

TEST_F(RegistroPrograma, UnRegistroQueNoSePuedeEscribirEsUnErrorDeUso) {
    // A log in a folder that does not exist cannot be written. That is a usage error with exit
    // code 64 and a message on standard error.
    const Ejecucion e = Ejecuta({"--registro", tmp.path() + "/no/existe/instalacion.log"});
    EXPECT_EQ(e.estado, 64);
    EXPECT_TRUE(e.salida.contains("no se puede escribir el registro")) << e.salida.toStdString();
}

TEST_F(RegistroPrograma, CredencialesDeLosServidoresNoSeMuestran) {
    ServidorHttp servicio(ServidorHttp::Respuesta(200, "203.0.113.7"));
    BuzonSmtp buzon;
    struct Caso {
        const char* nombre;
        // Each case puts user:password credentials in one server address, either the address
        // service's or the mail server's.
        QString servicioIP, smtp;
    } casos[] = {
        {"mail server with user and password", servicio.Servidor(), "usuario:clave-secreta@" + buzon.Servidor()},
        {"address service with user and password", "usuario:clave-secreta@" + servicio.Servidor(), buzon.Servidor()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString log = tmp.path() + "/instalacion.log";
        // The old log is removed so each case reads only its own run's lines.
        QFile::remove(log);
        const Ejecucion e = Ejecuta({"--registro", log, "--carpeta", "C:\\Programas\\Nueva"},
                                    {{"INSTALADOR_SERVICIO_IP", caso.servicioIP},
                                     {"INSTALADOR_SMTP", caso.smtp},
                                     {"INSTALADOR_BUZON_SOPORTE", "soporte@fabricante.test"},
                                     {"INSTALADOR_BUZON_REMITENTE", "informes@fabricante.test"}});
        // The log and standard error are checked together, so a credential may appear in neither.
        const QString todo = Lineas().join(u'\n') + e.salida;
        EXPECT_FALSE(todo.contains("clave-secreta")) << todo.toStdString();
        EXPECT_FALSE(todo.contains("usuario")) << todo.toStdString();
        // The server is still named, its user part masked.
        EXPECT_TRUE(todo.contains("***@127.0.0.1:")) << todo.toStdString();
    }
}

TEST(Bitacora, UnaLineaPorSucesoConSaltosVisibles) {
    QTemporaryDir tmp;
    const QString ruta = tmp.path() + "/r.log";
    {
        // The first instance uses a clock with 45 milliseconds, which prints as ".045". Closing
        // the block destroys it before the second instance opens the same path.
        Bitacora r(ruta, [] { return QDateTime(QDate(2027, 3, 5), QTime(1, 2, 3, 45)); });
        ASSERT_TRUE(r.Abierto());
        // CR, LF and tab inside a detail are written as \r, \n and \t, so one event stays on one
        // line.
        r.Anota("MENSAJE", "uno\r\ndos\tfin");
        // An empty detail leaves the kind as the last thing on the line, with no trailing space.
        r.Anota("FIN", "");
    }
    {
        // The second instance appends after the first instance's lines. A time with no
        // milliseconds prints as ".000".
        Bitacora r(ruta, [] { return QDateTime(QDate(2027, 3, 5), QTime(1, 2, 4)); });
        r.Anota("INICIO", "otra vez");
    }
    EXPECT_EQ(LeeHost(ruta),
              QByteArray("2027-03-05 01:02:03.045 MENSAJE uno\\r\\ndos\\tfin\n"
                         "2027-03-05 01:02:03.045 FIN\n"
                         "2027-03-05 01:02:04.000 INICIO otra vez\n"));
}

// For each hostile target at the log path, the log must refuse to open and report why. A later
// Anota must not create or change the file a link points to.
TEST(Bitacora, DestinosHostilesNoSeAbrenNiSeTocan) {
    QTemporaryDir tmp;
    const QString ajeno = tmp.path() + "/ajeno.txt";
    struct Caso {
        const char* nombre;
        std::function<void(const QString& ruta)> prepara;
        const char* error;
    } casos[] = {
        {"a FIFO",
         [](const QString& ruta) { ASSERT_EQ(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0); },
         "no es un fichero regular"},
        {"a link to a read-only file",
         [&](const QString& ruta) {
             EscribeHost(ajeno, "de otro");
             QFile::setPermissions(ajeno, QFileDevice::ReadOwner);
             ASSERT_TRUE(QFile::link(ajeno, ruta));
         },
         "enlace simbólico"},
        {"a link to a writable file",
         [&](const QString& ruta) {
             EscribeHost(ajeno, "de otro");
             ASSERT_TRUE(QFile::link(ajeno, ruta));
         },
         "enlace simbólico"},
        {"a dangling link", [&](const QString& ruta) { ASSERT_TRUE(QFile::link(ajeno, ruta)); }, "enlace simbólico"},
        {"a link to a device",
         [](const QString& ruta) { ASSERT_TRUE(QFile::link("/dev/null", ruta)); },
         "enlace simbólico"},
        {"a folder", [](const QString& ruta) { ASSERT_TRUE(QDir().mkpath(ruta)); }, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Write permission is restored before removal, so the previous case's read-only file does
        // not carry over. Each case then starts without ajeno.
        QFile::setPermissions(ajeno, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(ajeno);
        const QString ruta = tmp.path() + "/r.log";
        QFile::remove(ruta);
        // Both a file and a folder left at the log path are cleared before the case prepares its
        // own target.
        QDir(ruta).removeRecursively();
        caso.prepara(ruta);
        // Whether ajeno exists and what it holds are captured before the log is opened, so any
        // later change by Anota would show.
        const bool existia = QFileInfo::exists(ajeno);
        const QByteArray antes = LeeHost(ajeno);
        Bitacora r(ruta, [] { return QDateTime(QDate(2027, 3, 5), QTime(1, 2, 3)); });
        EXPECT_FALSE(r.Abierto());
        EXPECT_TRUE(r.Error().contains(QString::fromUtf8(caso.error))) << r.Error().toStdString();
        r.Anota("INICIO", "nada");
        EXPECT_EQ(QFileInfo::exists(ajeno), existia);
        EXPECT_EQ(LeeHost(ajeno), antes);
    }
}

TEST(Bitacora, UnDiscoLlenoSeDiceUnaSolaVez) {
    QTemporaryDir tmp;
    const QString ruta = tmp.path() + "/r.log";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // In a child whose files cannot grow past 2 KB: the host's answer to a full disk.
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &limite);
        int avisos = 0;
        QString ultimo;
        {
            Bitacora r(
                ruta,
                [] { return QDateTime(QDate(2027, 3, 5), QTime(1, 2, 3)); },
                [&](const QString& aviso) {
                    ++avisos;
                    ultimo = aviso;
                });
            // Exit code 3 means the log could not even open. The parent's check for exit code 0
            // catches it.
            if (!r.Abierto()) ::_exit(3);
            // 100 lines of at least 100 characters each go far past the 2048-byte limit, so many
            // writes fail.
            for (int i = 0; i < 100; ++i) r.Anota("PASO", QString(100, u'x'));
        }
        // The child sends the warning count and the last warning through the pipe as
        // "count\nwarning".
        const QByteArray texto = QByteArray::number(avisos) + "\n" + ultimo.toUtf8();
        // _exit ends the child without running the exit handlers it inherited from the test
        // process.
        if (::write(fds[1], texto.constData(), size_t(texto.size())) < 0) ::_exit(4);
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray salida;
    char trozo[512];
    // Reads until end of file, which comes once the child has exited and its write end is closed.
    for (ssize_t n; (n = ::read(fds[0], trozo, sizeof trozo)) > 0;) salida.append(trozo, n);
    ::close(fds[0]);
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    // The reply splits into exactly two parts when the warning holds no newline of its own.
    const QList<QByteArray> partes = salida.split('\n');
    ASSERT_EQ(partes.size(), 2) << salida.toStdString();
    // Exactly one warning, however many writes failed after the disk filled.
    EXPECT_EQ(partes[0], "1");
    EXPECT_TRUE(partes[1].contains(QFile::encodeName(ruta))) << partes[1].toStdString();
    // The log never grew past the limit set in the child.
    EXPECT_LE(QFileInfo(ruta).size(), 2048);
}

} // namespace

namespace {

TEST(Bitacora, CadaDetalleSeLeeIgualQueSeEscribio) {
    struct Caso {
        const char* nombre;
        QString texto;
        QString linea; // as written
    } casos[] = {
        {"a Windows path", "C:\\new\\tabla", "C:\\\\new\\\\tabla"},
        {"a backslash before n is not a line break", "a\\nb", "a\\\\nb"},
        {"CR LF and tab", "uno\r\ndos\tfin", "uno\\r\\ndos\\tfin"},
        {"a path with CR and LF in a name", "C:\\dir\r\n\\x", "C:\\\\dir\\r\\n\\\\x"},
        {"escape, NUL and DEL", QString("a") + QChar(0x1b) + QChar(0) + QChar(0x7f), "a\\u{1b}\\u{0}\\u{7f}"},
        {"C1 next line and the Unicode separators",
         QString(QChar(0x85)) + QChar(0x2028) + QChar(0x2029),
         "\\u{85}\\u{2028}\\u{2029}"},
        {"accents and the pipe stay", "Instalación | ñ", "Instalación | ñ"},
        {"empty", "", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString linea = EnUnaLinea(caso.texto);
        EXPECT_EQ(linea.toStdString(), caso.linea.toStdString());
        // The written line holds no character below 0x20 and no DEL, so one event is always one
        // physical line.
        for (const QChar c : linea) EXPECT_FALSE(c.unicode() < 0x20 || c.unicode() == 0x7f) << int(c.unicode());
        // Reading back each written form must return the original text exactly.
        const auto leido = DeUnaLinea(linea);
        ASSERT_TRUE(leido.has_value());
        EXPECT_EQ(leido->toStdString(), caso.texto.toStdString());
    }
}

TEST(Bitacora, UnaLineaQueNoSeEscribioAsiNoSeLee) {
    const char* const lineas[] = {
        "fin con \\", // cut-off escape
        "\\q",        // unknown escape
        "\\u{}",      // no digits
        "\\u{41}",    // not a control character: written as itself
        "\\u{1b",     // unclosed
        "\\u{zz}",    // not hex
    };
    for (const char* linea : lineas) EXPECT_FALSE(DeUnaLinea(QString::fromUtf8(linea)).has_value()) << linea;
    // A raw line break is never written inside a detail, so a detail that contains one is
    // rejected.
    EXPECT_FALSE(DeUnaLinea(QString("raw") + QChar(u'\n')).has_value());
}

} // namespace
