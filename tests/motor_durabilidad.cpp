// Installed files survive a crash whole: the real program, traced, flushes each file's bytes
// before the rename that gives it its final name and flushes the folder after it, before the
// finish screen; a run killed at any moment leaves under a final name only files as long as
// their member.
#include <gtest/gtest.h>
#include <zip.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "MuestraPrograma.h"
#include "motor_apoyo.h"

namespace {

const char* const kGrande = "craxdrt.dll";

class DurabilidadPrueba : public ::testing::Test {
protected:
    MuestraPrograma muestra;
    const QString& unidad = muestra.unidad;

    QString Archivo() const { return muestra.Archivo(); }
    // Puts a large member in place of the first file the script installs.
    void PonMiembroGrande(const QByteArray& datos) {
        int error = 0;
        zip_t* za = zip_open(QFile::encodeName(Archivo()).constData(), 0, &error);
        ASSERT_NE(za, nullptr);
        const zip_int64_t i = zip_name_locate(za, kGrande, 0);
        zip_source_t* fuente = zip_source_buffer(za, datos.constData(), zip_uint64_t(datos.size()), 0);
        ASSERT_GE(i, 0);
        ASSERT_EQ(zip_file_replace(za, zip_uint64_t(i), fuente, 0), 0);
        ASSERT_EQ(zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 1), 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    // The size of a member of the package, found by name.
    qint64 TamanoMiembro(const QString& nombre) const {
        int error = 0;
        zip_t* za = zip_open(QFile::encodeName(Archivo()).constData(), ZIP_RDONLY, &error);
        zip_stat_t st;
        const bool hay = za && zip_stat(za, nombre.toUtf8().constData(), ZIP_FL_NOCASE, &st) == 0;
        if (za) zip_discard(za);
        return hay ? qint64(st.size) : -1;
    }
};

// strace names each descriptor's file (-y), so the log says which file each flush reached.
TEST_F(DurabilidadPrueba, CadaFicheroSeVuelcaAntesDelNombreYSuCarpetaDespues) {
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty()) GTEST_SKIP() << "strace no está instalado";
    QProcess prueba;
    prueba.start(strace, {"-o", "/dev/null", "/bin/true"});
    if (!prueba.waitForFinished(10000) || prueba.exitCode() != 0)
        GTEST_SKIP() << "este sistema no permite trazar procesos";

    const QString traza = muestra.tmp.path() + "/traza.txt";
    const QString registro = muestra.tmp.path() + "/registro.txt";
    QProcess proceso;
    QProcessEnvironment entorno = muestra.Entorno();
    // The leak check of a sanitized build cannot run under a tracer; the trace is what is tested.
    entorno.insert("ASAN_OPTIONS", entorno.value("ASAN_OPTIONS") + ":detect_leaks=0");
    proceso.setProcessEnvironment(entorno);
    proceso.start(strace,
                  QStringList{"-f",
                              "-y",
                              "-s",
                              "4096",
                              "-o",
                              traza,
                              "-e",
                              "trace=fsync,fdatasync,rename,renameat,renameat2,write",
                              RUTA_INSTALADOR} +
                      muestra.Argumentos({"--desatendido", "--registro", registro}));
    ASSERT_TRUE(proceso.waitForFinished(60000));
    ASSERT_EQ(proceso.exitCode(), 0) << proceso.readAllStandardError().toStdString();

    const QStringList lineas = QString::fromUtf8(LeeHost(traza)).split('\n');
    // The finish screen is logged when it is shown: every flush must come before that line.
    qsizetype fin = -1;
    for (qsizetype i = 0; i < lineas.size() && fin < 0; ++i)
        if (lineas[i].contains("<" + registro + ">") && lineas[i].contains("PANTALLA 5 Fin")) fin = i;
    ASSERT_GE(fin, 0) << "la traza no muestra la pantalla final";
    static const QRegularExpression renombra(R"re(rename\w*\((?:\S+, )?"([^"]*\.parte-[^"]*)", (?:\S+, )?"([^"]*)")re");
    int instalados = 0;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const auto encaje = renombra.match(lineas[i]);
        if (!encaje.hasMatch() || !(lineas[i].contains(") = 0") || lineas[i].contains("<unfinished"))) continue;
        const QString temporal = encaje.captured(1), final = encaje.captured(2);
        const QString carpeta = QFileInfo(final).path();
        // A call another thread interrupts is logged as "fsync(5</path> <unfinished ...>".
        auto vuelca = [&](const QString& linea, const QString& ruta) {
            return linea.contains("sync(") &&
                   (linea.contains("<" + ruta + ">)") || linea.contains("<" + ruta + "> <unfinished"));
        };
        bool antes = false, despues = false;
        for (qsizetype j = 0; j < i; ++j) antes = antes || vuelca(lineas[j], temporal);
        for (qsizetype j = i + 1; j < fin; ++j) despues = despues || vuelca(lineas[j], carpeta);
        EXPECT_TRUE(antes) << "sin volcado antes de dar nombre a " << final.toStdString();
        EXPECT_TRUE(despues) << "sin volcado de la carpeta de " << final.toStdString() << " antes del final";
        // The installer's own lasting state (batch files due) is held to the same rule.
        if (!final.startsWith(muestra.tmp.path() + "/estado/")) ++instalados;
    }
    EXPECT_EQ(instalados, 48);
}

// Killed at any moment, a run leaves only temporaries (hidden names) or whole files.
TEST_F(DurabilidadPrueba, UnaEjecucionInterrumpidaNoDejaFicherosCortos) {
    QByteArray datos;
    datos.reserve(24 << 20);
    for (quint32 x = 1; datos.size() < (24 << 20);) {
        x = x * 1664525u + 1013904223u;
        datos += QByteArray::number(x % 1000003) + (x % 7 ? ' ' : '\n');
    }
    PonMiembroGrande(datos);
    const QString carpeta = unidad + "/Archivos de programa/Archivos comunes/Crystal Decisions/2.5/bin";
    ASSERT_EQ(TamanoMiembro(kGrande), datos.size());
    for (const int ms : {30, 80, 150, 300}) {
        SCOPED_TRACE("muerto a los " + std::to_string(ms) + " ms");
        QDir(unidad).removeRecursively();
        QDir().mkpath(unidad);
        QProcess proceso;
        proceso.setProcessEnvironment(muestra.Entorno());
        proceso.start(RUTA_INSTALADOR, muestra.Argumentos());
        ASSERT_TRUE(proceso.waitForStarted());
        QThread::msleep(ms);
        proceso.kill();
        proceso.waitForFinished();
        const QString instalado = carpeta + "/" + kGrande;
        if (QFileInfo::exists(instalado)) {
            EXPECT_TRUE(LeeHost(instalado) == datos);
        }
        QDirIterator it(unidad, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (f.fileName().startsWith('.')) continue; // a temporary, never a final name
            EXPECT_EQ(f.size(), TamanoMiembro(f.fileName())) << f.filePath().toStdString();
        }
    }
}

} // namespace
