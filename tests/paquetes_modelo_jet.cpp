// The DAPHNE model probe, unchanged, on real Jet 4 files (tests/fixtures/jet): the customer's
// general and company databases, opened with the password setting and never written.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include "EntornoPrueba.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/mod_SQL_COMUN.h"
#include "packages/mod_Daphne.h"
#include "platform/FinPrograma.h"

namespace {

// Reads a fixture from CARPETA_FIXTURES/jet. A fixture that cannot be opened gives no bytes, so an
// empty file would be placed.
QByteArray Fixture(const char* nombre) {
    QFile f(QStringLiteral(CARPETA_FIXTURES "/jet/") + QString::fromUtf8(nombre));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ModeloJet : public ::testing::Test {
protected:
    // The password setting, then the layer, as the installer starts it.
    void Prepara(const QString& clave) {
        (*entorno.configuracion.entorno)[QStringLiteral("INSTALADOR_CLAVE_BDD")] = clave;
        // The setting and the password are both set before the layer starts.
        entorno.PonAjuste("DAPHNE", "BDD", "RUTABDDCOMERCIAL", "C:\\DAPHNE\\BDD");
        // Started here, not in SetUp, so each test picks the password before the layer reads it.
        capa = SQL_CapaInicia(entorno.Plataforma(), interfaz);
    }
    void Coloca(const char* fixture, const char* nombre) {
        // Copies a fixture's bytes under the given name in the database folder, replacing any file
        // there.
        entorno.EscribeFichero(QStringLiteral("C/DAPHNE/BDD/") + QString::fromUtf8(nombre), Fixture(fixture));
    }
    QByteArray Huella(const char* nombre) const {
        QFile f(entorno.Host(QStringLiteral("C/DAPHNE/BDD/") + QString::fromUtf8(nombre)));
        // SHA-256 of a database file, or no bytes when the file is missing.
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }
    // The model, or -1 with the exit status in fin.
    int Sondea(int& fin) {
        // Reset first, so fin stays -1 whenever a model is returned.
        fin = -1;
        try {
            return DimeModeloBDD(entorno.Plataforma(), interfaz);
        } catch (const FinPrograma& f) {
            fin = f.Estado();
        }
        return -1;
    }

    EntornoPrueba entorno;
    InterfazGuion interfaz;
    std::unique_ptr<CapaDatos> capa;
};

TEST_F(ModeloJet, ModeloDeCadaBaseDeEmpresa) {
    struct Caso {
        const char* empresa;
        int modelo;
    } casos[] = {{"CMC0100_ST.MDB", 0}, {"CMC0100_ML.MDB", 1}, {"CMC0100_TP.MDB", 2}, {"SIN_CLAVE.MDB", 0}};
    Prepara(QStringLiteral("Prueba.Clave"));
    Coloca("GENERAL.MDB", "GENERAL.MDB");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.empresa);
        Coloca(c.empresa, "CMC0100.MDB");
        // Digests taken before the probe, so any write to either file fails the case.
        const QByteArray general = Huella("GENERAL.MDB"), empresa = Huella("CMC0100.MDB");
        interfaz.mensajes.clear();
        int fin = 0;
        EXPECT_EQ(Sondea(fin), c.modelo);
        EXPECT_EQ(capa->EmpresaActual, QStringLiteral("01")); // "01" past "DEM"
        EXPECT_TRUE(interfaz.TextosMensajes().isEmpty()) << interfaz.TextosMensajes().join(" | ").toStdString();
        EXPECT_EQ(Huella("GENERAL.MDB"), general);
        EXPECT_EQ(Huella("CMC0100.MDB"), empresa);
        // Only the two databases remain in the folder, so the probe left no other file behind.
        EXPECT_EQ(QDir(entorno.Host(QStringLiteral("C/DAPHNE/BDD"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// Each end: one box and exit status 3 (the platform is built once per test: one case each).
TEST_F(ModeloJet, SoloDemTerminaSinEmpresa) {
    Prepara(QStringLiteral("Prueba.Clave"));
    // A general database whose only company is DEM, so the probe never reaches the company file.
    Coloca("SOLO_DEM.MDB", "GENERAL.MDB");
    Coloca("CMC0100_TP.MDB", "CMC0100.MDB");
    int fin = 0;
    EXPECT_EQ(Sondea(fin), -1);
    EXPECT_EQ(fin, static_cast<int>(CodigoSalida::ErrorInstalacion));
    EXPECT_EQ(interfaz.TextosMensajes(), QStringList{QStringLiteral("No hay ninguna empresa creada.")});
}

TEST_F(ModeloJet, ClaveEquivocadaMuestraLasSieteLineas) {
    // A password that does not match the fixtures.
    Prepara(QStringLiteral("Otra.Clave"));
    Coloca("GENERAL.MDB", "GENERAL.MDB");
    Coloca("CMC0100_TP.MDB", "CMC0100.MDB");
    const QByteArray antes = Huella("GENERAL.MDB");
    int fin = 0;
    EXPECT_EQ(Sondea(fin), -1);
    EXPECT_EQ(fin, static_cast<int>(CodigoSalida::ErrorInstalacion));
    // The failure names GENERAL.MDB, the first database opened, in the seven lines of the box.
    EXPECT_EQ(interfaz.TextosMensajes(),
              QStringList{QStringLiteral(
                  "Se ha producido un error al abrir la base de datos\r\n\r\nC:\\DAPHNE\\BDD\\GENERAL.MDB\r\n\r\n"
                  "Puede que esté dañada o no exista.\r\nPóngase en contacto con el servicio de soporte al "
                  "programa.\r\nEl programa se cerrará.")});
    // Even a failed open leaves the general database unchanged.
    EXPECT_EQ(Huella("GENERAL.MDB"), antes);
}

} // namespace
