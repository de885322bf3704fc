// A product package updating a product installed in a Wine prefix: the product found through
// user.reg, its files into the prefix's drive_c, the 32-bit system folder of a 64-bit prefix,
// and the registry files untouched.
#include <gtest/gtest.h>

#include "PrefijoPrueba.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/CapaDatos.h"
#include "motor_apoyo.h"
#include "packages/CatalogoPaquetes.h"
#include "packages/InstalaPaquete.h"
#include "platform/FinPrograma.h"
#include "platform/PrefijoWine.h"
#include "wizard/frm_Instalacion.h"

namespace {

class PaqueteEnPrefijo : public ::testing::Test {
protected:
    PrefijoPrueba prefijo{true};
    // Members are initialized in declaration order, and this initializer calls prefijo.Fuera, so
    // prefijo has to stay declared above paquete.
    QString paquete = prefijo.Fuera("paquete");
    // The platform, data layer and wizard are built only in Ejecuta, after each test has put its
    // keys and files in the prefix, and they stay members so the checks after Ejecuta can read the
    // wizard's fields.
    std::unique_ptr<PlataformaRegistro> plataforma;
    InterfazGuion interfaz;
    std::unique_ptr<CapaDatos> capa;
    std::unique_ptr<frm_Instalacion> f;

    // The wizard from its load to the finish screen; the exit status when it ends the program.
    int Ejecuta(const char* id) {
        const FilaCatalogo* fila = BuscaPaquete(QString::fromUtf8(id));
        EXPECT_NE(fila, nullptr);
        // The package for the catalog row is built in paquete, a folder outside the prefix, with
        // the version the tests name in "v118".
        ConstruyeMuestra(*fila, paquete, "118");
        ConfiguracionPosix configuracion;
        // An empty result is what this expectation takes as success; the fields set below then
        // override what ConfiguraPrefijoWine filled in.
        EXPECT_TRUE(ConfiguraPrefijoWine(prefijo.Carpeta(), configuracion).isEmpty());
        configuracion.directorioAplicacionHost = paquete;
        configuracion.ficheroBloqueo = prefijo.Fuera("bloqueo");
        // An empty map replaces whatever environment the prefix setup left in the configuration.
        configuracion.entorno = std::map<QString, QString>{};
        configuracion.pausasReales = false;
        plataforma = std::make_unique<PlataformaRegistro>(configuracion);
        capa = SQL_CapaInicia(*plataforma, interfaz);
        f = std::make_unique<frm_Instalacion>(*plataforma, interfaz, QString::fromUtf8(id));
        // The wizard installs through the real InstalaPaquete function.
        f->InstalaPaquete = InstalaPaquete;
        // Load, one timer tick and two clicks on button 0 take the wizard to its finish screen; a
        // FinPrograma thrown at any step ends the run and its status is returned, so -1 means the
        // wizard finished without ending the program.
        try {
            f->Form_Load();
            f->Timer1_Timer();
            f->SSCommand1_Click(0);
            f->SSCommand1_Click(0);
        } catch (const FinPrograma& fin) {
            return fin.Estado();
        }
        return -1;
    }
    // Only ordinary files, sorted by name; a folder that does not exist gives an empty list, which
    // is how the system32 check passes.
    QStringList Ficheros(const QString& relativa) const {
        return QDir(prefijo.Carpeta("drive_c/" + relativa)).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(PaqueteEnPrefijo, AlderV118ActualizaElProductoDelPrefijo) {
    // Keys and values are written as they appear in .reg text, with backslashes doubled.
    prefijo.PonClaveAjustes("ALDER\\\\BDD", "\"RUTABDDCOMERCIAL\"=\"D:\\\\Datos\\\\Alder\\\\BDD\"");
    prefijo.PonClaveAjustes("alder\\\\version",
                            "\"VERSION\"=\"117\"\n\"NUM_REVISION\"=\"3\"\n"
                            "\"FECHA_VERSION\"=\"1 de febrero de 2010 (revisi\\xf3n \\\"b\\\")\"");
    EscribeHost(prefijo.Carpeta("drive_c/Programas/Alder/ALDER.EXE"), "MZ programa anterior");
    // This control is already in place; after the run it must still hold these bytes, so the
    // package does not overwrite an existing control.
    EscribeHost(prefijo.Carpeta("drive_c/windows/syswow64/TeeChart.ocx"), "control anterior");
    // The registry files' fingerprint before the run, compared at the end to show the install
    // wrote nothing to them.
    const QByteArray huella = prefijo.HuellaRegistro();

    ASSERT_EQ(Ejecuta(" ALDER v118"), -1) << interfaz.TextosMensajes().join(" | ").toStdString();
    EXPECT_EQ(f->PantallaActual, Pantalla::Fin);
    EXPECT_TRUE(interfaz.mensajes.empty()) << interfaz.TextosMensajes().join(" | ").toStdString();
    EXPECT_EQ(f->DirectorioUbi, "C:\\Programas\\Alder");
    // VERSION "117", NUM_REVISION "3" and FECHA_VERSION combine as "v117 (3) del <date>", with the
    // .reg escapes in the date turned back into the accented letter and plain quotes.
    EXPECT_EQ(f->LbVersionActual, "v117 (3) del 1 de febrero de 2010 (revisión \"b\")");
    EXPECT_EQ(LeeHost(prefijo.Carpeta("drive_c/Programas/Alder/ALDER.EXE")),
              QByteArray("\x4D\x5A\x90 muestra de ejecutable ALDER.EX_\r\n"));
    // The package's ten MTRBDD files are all copied.
    EXPECT_EQ(Ficheros("Programas/Alder/MTRBDD").size(), 10);
    EXPECT_EQ(Ficheros("Programas/Alder/TEMP"), QStringList{"BDDAux.mdb"});
    // The standard controls go where a 32-bit program's system32 is: syswow64.
    EXPECT_EQ(Ficheros("windows/syswow64"),
              (QStringList{"TeeChart.ocx", "tdbg6.ocx", "tdbgpp.dll", "todg6.ocx", "todgub6.dll"}));
    EXPECT_EQ(LeeHost(prefijo.Carpeta("drive_c/windows/syswow64/TeeChart.ocx")), QByteArray("control anterior"));
    EXPECT_TRUE(Ficheros("windows/system32").isEmpty());
    EXPECT_EQ(prefijo.HuellaRegistro(), huella);
}

TEST_F(PaqueteEnPrefijo, ProductoQueNoEstaEnUserReg) {
    // Settings of another product only: ALDER is not installed in this prefix.
    prefijo.PonClaveAjustes("CEDAR\\\\BDD", "\"RUTABDDCOMERCIAL\"=\"C:\\\\Programas\\\\Cedar\\\\BDD\"");
    const QByteArray huella = prefijo.HuellaRegistro();
    // The wizard ends the program with status 1 when the product has no settings in user.reg.
    EXPECT_EQ(Ejecuta(" ALDER v118"), 1);
    ASSERT_FALSE(interfaz.mensajes.empty());
    EXPECT_TRUE(
        interfaz.TextosMensajes().join("").contains("No se ha encontrado ninguna versión anterior del programa ALDER"))
        << interfaz.TextosMensajes().join(" | ").toStdString();
    // Nothing is copied into the prefix when the product is not found.
    EXPECT_FALSE(QFileInfo::exists(prefijo.Carpeta("drive_c/Programas/Alder")));
    EXPECT_EQ(prefijo.HuellaRegistro(), huella);
}

} // namespace
