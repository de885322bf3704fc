// A run tells the truth: failed steps give the finish screen "con errores", exit status 5 and
// the failed steps in the outcome; and the installed program is replaced only once its
// successor has been extracted whole.
#include <gtest/gtest.h>

#include "PaquetePrueba.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "packages/Muestras.h"
#include "platform/FinPrograma.h"

namespace {

const QByteArray kProgramaAnterior = "MZ programa anterior, byte a byte";

class ResultadoPrueba : public PaquetePrueba {
public: // the case tables prepare the machine through the fixture
    using PaquetePrueba::Prepara;
    using PaquetePrueba::unidad;

    // CEDAR v116 installed in C:\Programas\Cedar with its program.
    void CedarInstalado() {
        Prepara(" CEDAR v116");
        PonAjuste("CEDAR", "BDD", "RUTABDDCOMERCIAL", "C:\\Programas\\Cedar\\BDD");
        QDir().mkpath(unidad->Host("Programas/Cedar/BDD"));
        EscribeHost(unidad->Host("Programas/Cedar/CEDAR.EXE"), kProgramaAnterior);
    }
    QString Archivo(const char* id) const {
        return unidad->Host("Paquete/") + QString::fromUtf8(BuscaPaquete(QString::fromUtf8(id))->FicheroZip);
    }
    // The sample archive again, without one member.
    void SinMiembro(const char* id, const QString& falta) {
        std::vector<std::pair<QString, QByteArray>> miembros;
        for (const QString& m : MiembrosNecesarios(*BuscaPaquete(QString::fromUtf8(id))))
            if (m != falta) miembros.emplace_back(m, ("muestra: " + m).toUtf8());
        EscribeZip(Archivo(id), miembros);
    }
    // 20 bytes of the archive overwritten, from `desde` (negative: counted from the end).
    void Dana(const char* id, qsizetype desde) {
        QByteArray bytes = LeeHost(Archivo(id));
        const qsizetype inicio = desde < 0 ? bytes.size() + desde : desde;
        ASSERT_GE(inicio, 0);
        ASSERT_LE(inicio + 20, bytes.size());
        bytes.replace(inicio, 20, QByteArray(20, '\xA5'));
        EscribeHost(Archivo(id), bytes);
    }
    // Where a member's name is stored in its local header.
    qsizetype PosicionMiembro(const char* id, const QByteArray& nombre) const {
        return LeeHost(Archivo(id)).indexOf(nombre);
    }
    int CierraFin() {
        try {
            f->SSCommand1_Click(1);
        } catch (const FinPrograma& fin) {
            return fin.Estado();
        }
        return -1;
    }
};

TEST_F(ResultadoPrueba, UnaEjecucionSinFallosNoCambiaSuTextoNiSuEstado) {
    CedarInstalado();
    Ejecuta(" CEDAR v116");
    ASSERT_EQ(f->PantallaActual, Pantalla::Fin);
    EXPECT_TRUE(f->Resultado.Correcto());
    EXPECT_EQ(f->Ventana.textos[3],
              "\r\nInstalación realizada satisfactoriamente\r\n\r\nLa instalación ha terminado y se ha instalado "
              "correctamente la aplicación.\r\n\r\nElija Cerrar para salir de la instalación.");
    EXPECT_EQ(CierraFin(), 0);
}

TEST_F(ResultadoPrueba, PasosFallidosDanOtroTextoYElEstado5) {
    struct Caso {
        const char* nombre;
        const char* id;
        std::function<void(ResultadoPrueba&)> prepara;
        int ficheros;        // files not installed
        int otros;           // other failed steps
        const char* detalle; // the finish screen's second line
    } casos[] = {
        {"a master missing from the archive",
         " CEDAR v116",
         [](ResultadoPrueba& p) {
             p.CedarInstalado();
             p.SinMiembro(" CEDAR v116", "MTR_LISTADOS_v116.MDB");
         },
         1,
         0,
         "La instalación ha terminado, pero no se ha podido instalar 1 fichero. La aplicación puede no funcionar "
         "correctamente."},
        {"the common program files folder is a file",
         " PREINSTALACION CRW10",
         [](ResultadoPrueba& p) {
             p.Prepara(" PREINSTALACION CRW10");
             EscribeHost(p.unidad->Host("Archivos de programa/Archivos comunes"), "un fichero");
         },
         28,
         1,
         "La instalación ha terminado, pero no se han podido instalar 28 ficheros y ha fallado 1 operación más. La "
         "aplicación puede no funcionar correctamente."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        unidad = std::make_unique<UnidadEmulada>();
        caso.prepara(*this);
        Ejecuta(caso.id);
        ASSERT_EQ(f->PantallaActual, Pantalla::Fin);
        EXPECT_EQ(f->Resultado.ficherosNoInstalados, caso.ficheros);
        EXPECT_EQ(f->Resultado.fallidos.size(), caso.ficheros + caso.otros)
            << f->Resultado.fallidos.join("\n").toStdString();
        EXPECT_EQ(f->Ventana.textos[3],
                  "\r\nLa instalación ha terminado con errores\r\n\r\n" + QString::fromUtf8(caso.detalle) +
                      "\r\n\r\nElija Cerrar para salir de la instalación.");
        EXPECT_EQ(f->EstadoFinal(), CodigoSalida::TerminadaConErrores);
        EXPECT_EQ(CierraFin(), 5);
    }
}

TEST_F(ResultadoPrueba, ElProgramaSoloSeSustituyeConSuSucesorEnMano) {
    struct Caso {
        const char* nombre;
        std::function<void(ResultadoPrueba&)> estropea;
    } casos[] = {
        {"archive without the program's member", [](ResultadoPrueba& p) { p.SinMiembro(" CEDAR v116", "CEDAR.EX_"); }},
        {"20 bytes of the program's data overwritten",
         [](ResultadoPrueba& p) {
             const qsizetype nombre = p.PosicionMiembro(" CEDAR v116", "CEDAR.EX_");
             ASSERT_GT(nombre, 0);
             p.Dana(" CEDAR v116", nombre + 9);
         }},
        {"20 bytes of the archive's directory overwritten", [](ResultadoPrueba& p) { p.Dana(" CEDAR v116", -20); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        unidad = std::make_unique<UnidadEmulada>();
        CedarInstalado();
        caso.estropea(*this);
        Ejecuta(" CEDAR v116");
        ASSERT_EQ(f->PantallaActual, Pantalla::Fin);
        EXPECT_EQ(LeeHost(unidad->Host("Programas/Cedar/CEDAR.EXE")), kProgramaAnterior);
        EXPECT_FALSE(QFileInfo::exists(unidad->Host("Programas/Cedar/CEDAR.EX_")));
        EXPECT_GE(f->Resultado.ficherosNoInstalados, 1);
        EXPECT_EQ(CierraFin(), 5);
    }
}

TEST_F(ResultadoPrueba, UnProgramaSustituidoNoDejaNadaDelAnterior) {
    CedarInstalado();
    Ejecuta(" CEDAR v116");
    ASSERT_EQ(f->PantallaActual, Pantalla::Fin);
    const QByteArray nuevo = LeeHost(unidad->Host("Programas/Cedar/CEDAR.EXE"));
    EXPECT_TRUE(nuevo.startsWith("\x4D\x5A\x90")) << nuevo.toStdString();
    EXPECT_NE(nuevo, kProgramaAnterior);
    // The program was there: no removal box.
    EXPECT_TRUE(interfaz->mensajes.empty()) << interfaz->TextosMensajes().join(" | ").toStdString();
}

} // namespace

namespace {

// Starts batch files only while `lanzadorPresente` holds; otherwise fails as a machine without
// a launcher does.
class PlataformaLanzadorAusente : public PlataformaRegistro {
public:
    using PlataformaRegistro::PlataformaRegistro;
    bool lanzadorPresente = false;
    void LanzaProceso(const QString& ruta) override {
        if (!lanzadorPresente) throw ErrorPlataforma::DeNumero(ErrorPlataforma::ArchivoNoEncontrado);
        PlataformaRegistro::LanzaProceso(ruta);
    }
};

TEST_F(ResultadoPrueba, UnLoteQueUnaEjecucionDetenidaNoInicioLoIniciaLaSiguiente) {
    Prepara(" PREINSTALACION CRW10");
    auto propia = std::make_unique<PlataformaLanzadorAusente>(unidad->Configuracion("Paquete"));
    PlataformaLanzadorAusente& p = *propia;
    plataforma = std::move(propia);
    const QString informes = "C:\\Paquete\\Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat";
    const QString sistema = "C:\\Paquete\\REGISTRO_CRW10.bat";

    // First run: both markers were missing; the first start fails and stops the script.
    EXPECT_THROW(Ejecuta(" PREINSTALACION CRW10"), FinPrograma);
    EXPECT_TRUE(p.lanzados.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(unidad->Host(kSistema + "/objectfactory.dll")));

    // Second run: both markers are there now, yet neither batch file was ever started.
    p.lanzadorPresente = true;
    Ejecuta(" PREINSTALACION CRW10");
    ASSERT_EQ(f->PantallaActual, Pantalla::Fin);
    EXPECT_EQ(p.lanzados, (QStringList{informes, sistema}));

    // Third run: nothing is due any more, as for any machine that has both components.
    p.lanzados.clear();
    Ejecuta(" PREINSTALACION CRW10");
    EXPECT_TRUE(p.lanzados.isEmpty()) << p.lanzados.join(" ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(unidad->tmp.path() + "/estado/lotes-pendientes"));
}

TEST_F(ResultadoPrueba, UnaMaquinaConLosComponentesNoIniciaLotesEnSuPrimeraEjecucion) {
    Prepara(" PREINSTALACION CRW10");
    EscribeHost(unidad->Host("Archivos de programa/Archivos comunes/Crystal Decisions/2.5/bin/crviewer.dll"), "x");
    EscribeHost(unidad->Host(kSistema + "/objectfactory.dll"), "x");
    Ejecuta(" PREINSTALACION CRW10");
    ASSERT_EQ(f->PantallaActual, Pantalla::Fin);
    EXPECT_TRUE(plataforma->lanzados.isEmpty());
}

} // namespace
