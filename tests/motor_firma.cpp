// Signed packages: files signed by the real signing tool (minisign) are checked by the installer's
// own reading of its formats; the wizard refuses what is not signed for its package before
// anything is written, and the run reads the very archive that was checked.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <optional>
#include <sys/stat.h>

#include "AsistentePrueba.h"
#include "engine/FirmaPaquete.h"
#include "engine/mod_Zip.h"
#include "motor_apoyo.h"
#include "packages/Muestras.h"
#include "platform/Bitacora.h"

namespace {

// The id starts with a space. ComentarioPaquete derives the trusted comment from it, which is why
// expected texts read "paquete= PREINSTALACION CRW10".
const QString kIdPaquete = QStringLiteral(" PREINSTALACION CRW10");
// The wizard reads this archive beside Setup.lst, and its signature sits next to it as this name
// plus ".minisig".
const QString kArchivo = QStringLiteral("FIC_PREINSTALACIONCRW10.ZIP");

// A key pair of the signing tool in a folder of the test.
struct ParClaves {
    // These hold the paths of the tool's key files. clave is the public key as the installer's own
    // parser read it.
    QString publica, secreta;
    ClavePublica clave;
};

QString Minisign() { return QStandardPaths::findExecutable(QStringLiteral("minisign")); }

// Closing stdin means a prompt can never block the tool. Success requires a normal exit with code
// 0 within 30 seconds.
bool EjecutaMinisign(const QStringList& argumentos) {
    QProcess proceso;
    proceso.start(Minisign(), argumentos);
    proceso.closeWriteChannel();
    return proceso.waitForFinished(30000) && proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0;
}

// -W creates the secret key without a password and -f overwrites earlier files of the same name. A
// failure is recorded without aborting the test, in which case clave stays default-constructed.
ParClaves CreaClaves(const QString& carpeta, const QString& nombre) {
    ParClaves par{carpeta + "/" + nombre + ".pub", carpeta + "/" + nombre + ".key", {}};
    EXPECT_TRUE(EjecutaMinisign({"-G", "-W", "-f", "-p", par.publica, "-s", par.secreta}));
    QString error;
    const auto clave = LeeClavePublica(LeeHost(par.publica), error);
    EXPECT_TRUE(clave) << error.toStdString();
    if (clave) par.clave = *clave;
    return par;
}

// Signs `fichero` into `fichero`.minisig; `legado`: the whole-file kind instead of the hashed one.
void Firma(const ParClaves& par, const QString& fichero, const QString& comentario, bool legado = false) {
    // -t sets the trusted comment, which the check compares with ComentarioPaquete. -l asks for
    // the legacy whole-file kind.
    QStringList argumentos{"-S", "-s", par.secreta, "-m", fichero, "-t", comentario};
    if (legado) argumentos.prepend("-l");
    ASSERT_TRUE(EjecutaMinisign(argumentos)) << fichero.toStdString();
}

QString Comentario(const QString& id = kIdPaquete) { return QString::fromUtf8(ComentarioPaquete(id)); }

class FirmaPrueba : public ::testing::Test {
protected:
    // A missing tool fails each test rather than skipping it.
    void SetUp() override { ASSERT_FALSE(Minisign().isEmpty()) << "minisign is installed by the dependency script"; }
    QTemporaryDir tmp;
    QString Ruta(const QString& nombre) const { return tmp.path() + "/" + nombre; }
};

TEST_F(FirmaPrueba, ClavesYFirmasDeLaHerramientaSeLeen) {
    const ParClaves par = CreaClaves(tmp.path(), "a");
    // The key id as the tool writes it in the public key's comment.
    EXPECT_TRUE(LeeHost(par.publica).contains(TextoIdClave(par.clave.id).toLatin1()))
        << LeeHost(par.publica).toStdString();
    // The bare "RW..." line, as the build setting gives it, is the same key.
    QString error;
    // Line index 1 is the base64 key line, which follows the untrusted comment line.
    const auto soloLinea = LeeClavePublica(LeeHost(par.publica).split('\n')[1], error);
    ASSERT_TRUE(soloLinea) << error.toStdString();
    EXPECT_EQ(soloLinea->clave, par.clave.clave);
    // A list of two keys, separated as the build setting may separate them.
    const ParClaves otro = CreaClaves(tmp.path(), "b");
    // Two key lines are joined with " ; ". The parser must allow spaces around the separator and
    // keep the order, so entry 1 carries the second key's id.
    const QString lista =
        QString::fromLatin1(LeeHost(par.publica).split('\n')[1] + " ; " + LeeHost(otro.publica).split('\n')[1]);
    const auto claves = LeeClavesPublicas(lista, error);
    ASSERT_TRUE(claves) << error.toStdString();
    ASSERT_EQ(claves->size(), 2u);
    EXPECT_EQ((*claves)[1].id, otro.clave.id);

    struct Caso {
        const char* nombre;
        QByteArray texto;
    } malas[] = {
        {"empty", ""},
        {"garbage", "esto no es una clave"},
        {"wrong base64", "RWSAZ0j5jJ1Bgapt/wnE3E2XvJszWYBklbS+R2FrVulVCWy2S///Pw!8"},
        {"short", "RWSAZ0j5jJ1Bgapt"},
        {"another algorithm", QByteArray("XX" + QByteArray(40, 'k')).toBase64()},
    };
    // Every malformed text must be rejected and must also explain why.
    for (const Caso& mala : malas) {
        SCOPED_TRACE(mala.nombre);
        QString motivo;
        EXPECT_FALSE(LeeClavePublica(mala.texto, motivo));
        EXPECT_FALSE(motivo.isEmpty());
    }
}

// The key id as the tool prints it: a little-endian number, in hex without leading zeros (one key
// in sixteen has a zero first digit, so the random keys above seldom show it).
TEST(IdClave, ComoLoEscribeLaHerramienta) {
    // The bytes are read least significant first. In the first case the last byte 0x10 gives the
    // leading "10". In the second, 0x0A prints as "A", giving 15 digits, and a lone 0x01 prints as
    // "1".
    const std::pair<std::array<std::uint8_t, 8>, const char*> casos[] = {
        {{0xF2, 0x3C, 0x16, 0x4E, 0x98, 0x26, 0x1F, 0x10}, "101F26984E163CF2"},
        {{0x5B, 0x2F, 0x61, 0x26, 0x79, 0xCB, 0xD7, 0x0A}, "AD7CB7926612F5B"},
        {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
    };
    for (const auto& [id, texto] : casos) EXPECT_EQ(TextoIdClave(id), QString::fromLatin1(texto));
}

// buena and segunda are trusted, while ajena stays outside the list so it can produce the
// unknown-key case.
TEST_F(FirmaPrueba, CadaResultadoDeLaComprobacion) {
    const ParClaves buena = CreaClaves(tmp.path(), "buena");
    const ParClaves segunda = CreaClaves(tmp.path(), "segunda");
    const ParClaves ajena = CreaClaves(tmp.path(), "ajena");
    const std::vector<ClavePublica> claves{buena.clave, segunda.clave};
    const QByteArray datos = "contenido del paquete\r\n" + QByteArray(300000, 'x');
    EscribeHost(Ruta("f"), datos);

    // The signature file of `datos` made by the tool, or changed after by the case.
    const auto firmado = [&](const ParClaves& par, const QString& comentario, bool legado = false) {
        QFile::remove(Ruta("f.minisig"));
        Firma(par, Ruta("f"), comentario, legado);
        return LeeHost(Ruta("f.minisig"));
    };
    const QByteArray valida = firmado(buena, Comentario());
    QByteArray comentarioCambiado = valida;
    // Only the trusted comment is edited while the signature bytes are kept. Because the signature
    // also covers the comment, this must read as FirmaIncorrecta, not OtroPaquete.
    comentarioCambiado.replace("paquete= PREINSTALACION CRW10", "paquete= PREINSTALACION DLL");
    QList<QByteArray> lineas = valida.split('\n');
    QByteArray firmaCorta = valida;
    // lines[1] is the signature's base64 line. The first copy keeps just its first 40 characters,
    // and the second puts '*', which is not base64, at offset 5.
    firmaCorta.replace(lineas[1], lineas[1].left(40));
    QByteArray malBase64 = valida;
    malBase64.replace(lineas[1], QByteArray(lineas[1]).replace(5, 1, "*"));
    QByteArray datosCambiados = datos;
    // Offset 123 lies inside the data, just past the CRLF-terminated first line.
    datosCambiados[123] = 'y';

    // A missing file (nullopt) gives SinFirma, but an empty one gives FirmaIlegible. A comment
    // that merely starts with the package's comment counts as another package. A valid signature
    // padded past kTamanoMaximoFirma is unreadable, so the size limit applies before parsing.
    struct Caso {
        const char* nombre;
        std::optional<QByteArray> firma;
        QByteArray datos;
        ResultadoFirma esperado;
    } casos[] = {
        {"hashed signature", valida, datos, ResultadoFirma::Valida},
        {"whole-file signature", firmado(buena, Comentario(), true), datos, ResultadoFirma::Valida},
        {"second key of the list", firmado(segunda, Comentario()), datos, ResultadoFirma::Valida},
        {"one byte of the file changed", valida, datosCambiados, ResultadoFirma::FirmaIncorrecta},
        {"one byte changed, whole-file signature",
         firmado(buena, Comentario(), true),
         datosCambiados,
         ResultadoFirma::FirmaIncorrecta},
        {"file cut short", valida, datos.left(1000), ResultadoFirma::FirmaIncorrecta},
        {"signed for another package",
         firmado(buena, Comentario(" PREINSTALACION DLL")),
         datos,
         ResultadoFirma::OtroPaquete},
        {"signed for a package whose name starts the same",
         firmado(buena, Comentario() + " extra"),
         datos,
         ResultadoFirma::OtroPaquete},
        {"trusted comment changed after signing", comentarioCambiado, datos, ResultadoFirma::FirmaIncorrecta},
        {"unknown key", firmado(ajena, Comentario()), datos, ResultadoFirma::ClaveDesconocida},
        {"no signature file", std::nullopt, datos, ResultadoFirma::SinFirma},
        {"empty signature file", QByteArray(), datos, ResultadoFirma::FirmaIlegible},
        {"garbage", "no soy una firma\n", datos, ResultadoFirma::FirmaIlegible},
        {"huge", QByteArray(kTamanoMaximoFirma + 1, 'A'), datos, ResultadoFirma::FirmaIlegible},
        {"huge but shaped like one",
         valida + QByteArray(kTamanoMaximoFirma, '\n'),
         datos,
         ResultadoFirma::FirmaIlegible},
        {"wrong base64", malBase64, datos, ResultadoFirma::FirmaIlegible},
        {"signature too short", firmaCorta, datos, ResultadoFirma::FirmaIlegible},
        {"a public key instead", LeeHost(buena.publica), datos, ResultadoFirma::FirmaIlegible},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const ComprobacionFirma r =
            CompruebaFirma(caso.firma, LectorMemoria(caso.datos), claves, ComentarioPaquete(kIdPaquete));
        EXPECT_EQ(int(r.resultado), int(caso.esperado)) << r.detalle.toStdString();
        // Unreadable cases must carry a reason, and valid ones return the trusted comment they
        // checked.
        if (caso.esperado == ResultadoFirma::FirmaIlegible) {
            EXPECT_FALSE(r.detalle.isEmpty());
        }
        if (caso.esperado == ResultadoFirma::Valida) {
            EXPECT_EQ(r.comentario, Comentario());
        }
    }

    // From a descriptor, as the archive is checked.
    QFile::remove(Ruta("f.minisig"));
    // The .minisig was removed, so only the in-memory signature counts; the data is read through
    // the open file's descriptor.
    QFile f(Ruta("f"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        int(CompruebaFirma(valida, LectorDescriptor(f.handle()), claves, ComentarioPaquete(kIdPaquete)).resultado),
        int(ResultadoFirma::Valida));
}

// A wizard of this build's package with a real archive and Setup.lst beside it, not yet signed,
// and a build that carries the key `buena`.
struct PaqueteFirmado {
    // Both keys are created in carpetaClaves, but only buena becomes a trusted key of the wizard.
    // The constructor signs nothing.
    explicit PaqueteFirmado(const QString& carpetaClaves)
        : buena(CreaClaves(carpetaClaves, "buena")), ajena(CreaClaves(carpetaClaves, "ajena")) {
        QDir().mkpath(prueba.Host("C/Programas"));
        // The single member's content "firmado" lets the install test tell the checked archive
        // from its replacement.
        EscribeZip(prueba.Host("paquete/" + kArchivo), {{"uno.dll", "firmado"}});
        prueba.EscribeFichero("paquete/Setup.lst", kSetupLstAlder);
        prueba.Asistente().ClavesPaquete = {buena.clave};
    }
    QString Paquete(const QString& nombre) const { return prueba.Host("paquete/" + nombre); }
    void FirmaAmbos(const ParClaves& par, const QString& comentario) {
        Firma(par, Paquete(kArchivo), comentario);
        Firma(par, Paquete("Setup.lst"), comentario);
    }

    AsistentePrueba prueba{kIdPaquete};
    ParClaves buena, ajena;
};

// The package is built after the minisign check. It is optional so that it can be built in SetUp,
// once tmp exists.
class AsistenteFirmado : public FirmaPrueba {
protected:
    void SetUp() override {
        FirmaPrueba::SetUp();
        paquete.emplace(tmp.path());
    }
    std::optional<PaqueteFirmado> paquete;
};

TEST_F(AsistenteFirmado, AmbosFirmadosSeInstalaDelArchivoComprobado) {
    PaqueteFirmado& p = *paquete;
    AsistentePrueba& prueba = p.prueba;
    p.FirmaAmbos(p.buena, Comentario());
    const QString registro = Ruta("registro.log");
    // A fixed clock keeps the log's timestamps the same from run to run.
    Bitacora log(registro, [] { return QDateTime(QDate(2027, 3, 5), QTime(1, 2, 3)); });
    prueba.Asistente().registro = &log;
    qint16 codigo = -1;
    // The member is extracted from c.archivo, the archive the wizard opened, not from the path on
    // disk.
    prueba.Asistente().InstalaPaquete = [&](ContextoInstalacion& c) {
        codigo = ExtraeFichero(c.plataforma, "C:\\Destino", *c.archivo, "uno.dll");
    };
    ASSERT_EQ(prueba.Arranca(), -1) << prueba.interfaz.TextosMensajes().join('\n').toStdString();
    EXPECT_EQ(prueba.Asistente().NombrePrograma, "ALDER");

    // Both files replaced after the check: the run reads neither.
    const QString otro = Ruta("otro.zip");
    EscribeZip(otro, {{"uno.dll", "cambiado"}});
    // rename swaps in a different archive under the same path. Extracting "firmado" afterwards
    // shows the run uses the archive checked at start.
    ASSERT_EQ(::rename(QFile::encodeName(otro).constData(), QFile::encodeName(p.Paquete(kArchivo)).constData()), 0);
    // Setup.lst is rewritten with another program. NombrePrograma staying "ALDER" shows the file
    // is not read again.
    prueba.EscribeFichero("paquete/Setup.lst", "[PROGRAMA]\r\nOTRO\r\n");
    ASSERT_EQ(prueba.Pulsa(0), -1);
    ASSERT_EQ(prueba.Pulsa(0), -1);
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(LeeHost(prueba.Host("C/Destino/uno.dll")), QByteArray("firmado"));
    EXPECT_EQ(prueba.Asistente().NombrePrograma, "ALDER");

    // The log names the key and the trusted comment of each file, never key material.
    const QString texto = QString::fromUtf8(LeeHost(registro));
    const QString id = TextoIdClave(p.buena.clave.id);
    // There is one FIRMA line per signed file, and each names the key id and the trusted comment.
    EXPECT_EQ(texto.count("FIRMA "), 2) << texto.toStdString();
    EXPECT_EQ(texto.count("| valida | clave=" + id + " | comentario=paquete= PREINSTALACION CRW10"), 2)
        << texto.toStdString();
    // The public key's base64 line must never be written to the log.
    EXPECT_FALSE(texto.contains(QString::fromLatin1(LeeHost(p.buena.publica).split('\n')[1]))) << texto.toStdString();
}

// Each case builds a fresh package in its own key folder, then signs or damages files. The wizard
// must exit with FirmaRechazada and show exactly one box naming the file and the reason.
// InstalaPaquete must never run, and C/Programas must stay empty.
TEST_F(AsistenteFirmado, LoQueNoEstaFirmadoParaEstePaqueteSeRechaza) {
    struct Caso {
        const char* nombre;
        std::function<void(PaqueteFirmado&)> prepara;
        const char* fichero; // the file the box names
        const char* texto;
    } casos[] = {
        {"archive without signature",
         [](PaqueteFirmado& p) { Firma(p.buena, p.Paquete("Setup.lst"), Comentario()); },
         "FIC_",
         "no está firmado"},
        {"Setup.lst without signature",
         [](PaqueteFirmado& p) { Firma(p.buena, p.Paquete(kArchivo), Comentario()); },
         "Setup.lst",
         "no está firmado"},
        {"one byte of the archive changed",
         [](PaqueteFirmado& p) {
             p.FirmaAmbos(p.buena, Comentario());
             QByteArray zip = LeeHost(p.Paquete(kArchivo));
             // This flips the low bit of the byte 30 places from the end, after signing, so the
             // archive no longer matches its signature.
             zip[zip.size() - 30] = char(zip[zip.size() - 30] ^ 1);
             EscribeHost(p.Paquete(kArchivo), zip);
         },
         "FIC_",
         "no corresponde a su contenido"},
        {"Setup.lst changed",
         [](PaqueteFirmado& p) {
             p.FirmaAmbos(p.buena, Comentario());
             // An appended CRLF changes Setup.lst after it was signed.
             p.prueba.EscribeFichero("paquete/Setup.lst", kSetupLstAlder + "\r\n");
         },
         "Setup.lst",
         "no corresponde a su contenido"},
        {"signed for another package",
         [](PaqueteFirmado& p) { p.FirmaAmbos(p.buena, Comentario(" PREINSTALACION DLL")); },
         "FIC_",
         "está firmado para otro paquete («paquete= PREINSTALACION DLL»), no para « PREINSTALACION CRW10»"},
        {"unknown key",
         [](PaqueteFirmado& p) { p.FirmaAmbos(p.ajena, Comentario()); },
         "FIC_",
         "una clave que este instalador no reconoce"},
        {"empty signature",
         [](PaqueteFirmado& p) {
             p.FirmaAmbos(p.buena, Comentario());
             EscribeHost(p.Paquete(kArchivo + ".minisig"), "");
         },
         "FIC_",
         "no se puede leer"},
        {"signature that is a FIFO",
         [](PaqueteFirmado& p) {
             p.FirmaAmbos(p.buena, Comentario());
             QFile::remove(p.Paquete(kArchivo + ".minisig"));
             // A FIFO stands where the signature should be. Opening it for reading would wait for
             // a writer, so the case only finishes if the check does not do that. The empty text
             // leaves only the file name and the closing sentence to check.
             ASSERT_EQ(::mkfifo(QFile::encodeName(p.Paquete(kArchivo + ".minisig")).constData(), 0600), 0);
         },
         "FIC_",
         ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QTemporaryDir claves;
        PaqueteFirmado p(claves.path());
        caso.prepara(p);
        bool ejecutado = false;
        p.prueba.Asistente().InstalaPaquete = [&](ContextoInstalacion&) { ejecutado = true; };
        EXPECT_EQ(p.prueba.Arranca(), int(CodigoSalida::FirmaRechazada));
        const QStringList textos = p.prueba.interfaz.TextosMensajes();
        ASSERT_EQ(textos.size(), 1) << textos.join('\n').toStdString();
        EXPECT_TRUE(textos[0].contains(QString::fromUtf8(caso.texto))) << textos[0].toStdString();
        EXPECT_TRUE(textos[0].contains(QString::fromUtf8(caso.fichero))) << textos[0].toStdString();
        EXPECT_TRUE(textos[0].endsWith("La instalación no puede continuar.")) << textos[0].toStdString();
        EXPECT_FALSE(ejecutado);
        EXPECT_EQ(Contenido(p.prueba.Host("C/Programas")), QStringList{});
    }
}

// With no trusted keys the wizard starts even though nothing is signed, and it records "FIRMA sin
// comprobar" in the log.
TEST_F(AsistenteFirmado, SinClavesNoSeCompruebaYElRegistroLoDice) {
    AsistentePrueba& prueba = paquete->prueba;
    prueba.Asistente().ClavesPaquete.clear();
    const QString registro = Ruta("registro.log");
    Bitacora log(registro, [] { return QDateTime(QDate(2027, 3, 5), QTime(1, 2, 3)); });
    prueba.Asistente().registro = &log;
    EXPECT_EQ(prueba.Arranca(), -1) << prueba.interfaz.TextosMensajes().join('\n').toStdString();
    EXPECT_TRUE(QString::fromUtf8(LeeHost(registro)).contains("FIRMA sin comprobar"))
        << LeeHost(registro).toStdString();
}

} // namespace
