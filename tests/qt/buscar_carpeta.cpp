// The folder browser dialog over a throw-away machine: drive C with folders, drive D whose host
// folder is missing (not ready).
#include <QComboBox>
#include <QTreeWidget>

#include "../EntornoPrueba.h"
#include "AyudaVentana.h"
#include "ui/qt/InterfazQt.h"
#include "ui/qt/frm_BuscarCarpeta.h"

namespace {

// A temporary machine: C holds Datos/Sub, otra, a hidden folder and a file; D is mapped to a host
// folder that is never created, so it is not ready.
class BuscarCarpeta : public testing::Test {
protected:
    BuscarCarpeta() {
        QDir().mkpath(e.Host("C/Datos/Sub"));
        QDir().mkpath(e.Host("C/otra"));
        QDir().mkpath(e.Host("C/.oculta"));
        e.EscribeFichero("C/fichero.txt", "x");
        // The folder is not made here; tests that need D ready create it themselves.
        e.configuracion.unidades[QChar(u'D')] = e.Host("no-montada");
        interfaz = std::make_unique<InterfazQt>(e.Plataforma());
        dialogo = std::make_unique<frm_BuscarCarpeta>(e.Plataforma(), *interfaz);
        // Shown so that isVisible() can tell whether accepting closed the dialog.
        dialogo->show();
    }

    // Entries of the tree as "indent|text", top to bottom.
    QStringList Arbol() const {
        QStringList lineas;
        std::function<void(QTreeWidgetItem*, int)> recorre = [&](QTreeWidgetItem* item, int nivel) {
            lineas << QString(nivel, u' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i) recorre(item->child(i), nivel + 1);
        };
        for (int i = 0; i < dialogo->lstDirectorios->topLevelItemCount(); ++i)
            recorre(dialogo->lstDirectorios->topLevelItem(i), 0);
        return lineas;
    }

    // First exact match anywhere in the tree, or null; callers check for null before use.
    QTreeWidgetItem* Entrada(const QString& texto) const {
        const auto encontradas = dialogo->lstDirectorios->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
        return encontradas.isEmpty() ? nullptr : encontradas.first();
    }

    EntornoPrueba e;
    std::unique_ptr<InterfazQt> interfaz;
    std::unique_ptr<frm_BuscarCarpeta> dialogo;
};

TEST_F(BuscarCarpeta, DisenoYEstadoInicial) {
    EXPECT_EQ(dialogo->windowTitle(), "Buscar Carpeta");
    EXPECT_EQ(dialogo->size(), QSize(246, 280));
    EXPECT_TRUE(dialogo->windowFlags() & Qt::Tool);
    EXPECT_FALSE(dialogo->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(dialogo->lstDiscos->geometry(), QRect(4, 2, 238, 21));
    EXPECT_EQ(dialogo->lstDirectorios->geometry(), QRect(3, 24, 240, 216));
    EXPECT_EQ(dialogo->SSCommand1[0]->geometry(), QRect(27, 247, 90, 27));
    EXPECT_EQ(dialogo->SSCommand1[1]->geometry(), QRect(125, 247, 90, 27));
    EXPECT_EQ(dialogo->SSCommand1[0]->text(), "&Aceptar");
    EXPECT_EQ(dialogo->SSCommand1[1]->text(), "&Cancelar");
    EXPECT_TRUE(dialogo->DirectorioSeleccionado.isEmpty());
    // The mapped drives, opening on C:; folders of C:\ sorted, no hidden ones, no files.
    QStringList unidades;
    for (int i = 0; i < dialogo->lstDiscos->count(); ++i) unidades << dialogo->lstDiscos->itemText(i);
    EXPECT_EQ(unidades, QStringList({"C:", "D:", "Z:"}));
    EXPECT_EQ(dialogo->lstDiscos->currentText(), "C:");
    // The hidden folder and fichero.txt must not be listed.
    EXPECT_EQ(Arbol(), QStringList({"C:\\", " Datos", " otra"}));
}

struct CasoAceptar {
    const char* nombre;
    const char* abrir;      // entry opened first (double click), or null
    const char* resaltar;   // entry highlighted before accepting, or null
    const char* borrarHost; // host folder removed before accepting, or null
    // An empty string means the dialog must stay open with nothing selected.
    const char* esperado;   // DirectorioSeleccionado; "" when the dialog must stay open
    // Lets gtest print a failing parameter by its name.
    friend void PrintTo(const CasoAceptar& c, std::ostream* os) { *os << c.nombre; }
};

class Aceptar : public BuscarCarpeta, public testing::WithParamInterface<CasoAceptar> {};

// Steps run in a fixed order: open, then highlight, then delete the host folder, then click
// Aceptar.
TEST_P(Aceptar, DevuelveLaCarpetaOSeQuedaAbierto) {
    const auto& c = GetParam();
    if (c.abrir) {
        QTreeWidgetItem* item = Entrada(c.abrir);
        ASSERT_NE(item, nullptr);
        // Emitting the signal acts like a double click without needing mouse positions.
        emit dialogo->lstDirectorios->itemActivated(item, 0);
    }
    if (c.resaltar) {
        QTreeWidgetItem* item = Entrada(c.resaltar);
        ASSERT_NE(item, nullptr);
        dialogo->lstDirectorios->setCurrentItem(item);
    }
    if (c.borrarHost) {
        ASSERT_TRUE(QDir(e.Host(c.borrarHost)).removeRecursively());
    }
    QTest::mouseClick(dialogo->SSCommand1[0], Qt::LeftButton);
    EXPECT_EQ(dialogo->DirectorioSeleccionado, QString::fromUtf8(c.esperado));
    // The dialog stays open only when an empty result is expected; its result is then still 0.
    const bool abierto = *c.esperado == '\0';
    EXPECT_EQ(dialogo->isVisible(), abierto);
    EXPECT_EQ(dialogo->result(), abierto ? 0 : int(QDialog::Accepted));
}

// Test names come from nombre, so each must be a unique identifier. In the last case "otra" is
// highlighted but its host folder is gone, so Aceptar keeps the dialog open.
INSTANTIATE_TEST_SUITE_P(
    BuscarCarpeta, Aceptar,
    testing::Values(CasoAceptar{"SinResaltarDaLaCarpetaDeLaLista", nullptr, nullptr, nullptr, "C:\\"},
                    CasoAceptar{"Resaltada", nullptr, "Datos", nullptr, "C:\\Datos"},
                    CasoAceptar{"AbiertaSinResaltar", "Datos", nullptr, nullptr, "C:\\Datos"},
                    CasoAceptar{"SubcarpetaDeLaAbierta", "Datos", "Sub", nullptr, "C:\\Datos\\Sub"},
                    CasoAceptar{"PadreDeLaAbierta", "Datos", "C:\\", nullptr, "C:\\"},
                    CasoAceptar{"BorradaSeIgnora", nullptr, "otra", "C/otra", ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Opening a folder shows the chain from the root down to it plus its subfolders, so "otra"
// disappears. Opening Sub, which has no subfolders, leaves the tree the same but moves the current
// folder.
TEST_F(BuscarCarpeta, AbrirUnaCarpetaMuestraLaCadenaYSusSubcarpetas) {
    emit dialogo->lstDirectorios->itemActivated(Entrada("Datos"), 0);
    EXPECT_EQ(dialogo->CarpetaActual(), "C:\\Datos");
    EXPECT_EQ(Arbol(), QStringList({"C:\\", " Datos", "  Sub"}));
    emit dialogo->lstDirectorios->itemActivated(Entrada("Sub"), 0);
    EXPECT_EQ(Arbol(), QStringList({"C:\\", " Datos", "  Sub"}));
    EXPECT_EQ(dialogo->CarpetaActual(), "C:\\Datos\\Sub");
}

// A new dialog for each way of closing, since the previous one is already closed. Datos is
// highlighted first, so the checks show that a highlighted folder is not returned.
TEST_F(BuscarCarpeta, CancelarMarcoYEscapeNoDevuelvenNada) {
    for (const char* como : {"cancelar", "marco", "escape"}) {
        SCOPED_TRACE(como);
        dialogo = std::make_unique<frm_BuscarCarpeta>(e.Plataforma(), *interfaz);
        dialogo->show();
        dialogo->lstDirectorios->setCurrentItem(Entrada("Datos"));
        if (std::string(como) == "cancelar")
            QTest::mouseClick(dialogo->SSCommand1[1], Qt::LeftButton);
        else if (std::string(como) == "marco")
            dialogo->close();
        else
            QTest::keyClick(dialogo.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialogo->isVisible());
        EXPECT_EQ(dialogo->result(), int(QDialog::Rejected));
        EXPECT_TRUE(dialogo->DirectorioSeleccionado.isEmpty());
    }
}

TEST_F(BuscarCarpeta, UnidadNoListaAvisaYVuelveAC) {
    // Datos is opened first, so returning to "C:\" shows the dialog goes back to the root of C,
    // not to the last folder.
    emit dialogo->lstDirectorios->itemActivated(Entrada("Datos"), 0);
    CajaVista vista;
    {
        // Scoped so its destructor checks, before the assertions below, that the box appeared. The
        // box opens while the drive is being changed, and the timer answers it.
        AlAparecer<QMessageBox> respuesta([&](QMessageBox* caja) {
            vista = LeeCaja(caja);
            caja->button(QMessageBox::Ok)->click();
        });
        dialogo->lstDiscos->setCurrentIndex(dialogo->lstDiscos->findText("D:"));
    }
    EXPECT_EQ(vista.texto, QString::fromUtf8("El dispositivo no está listo,"));
    EXPECT_EQ(vista.icono, QMessageBox::Critical);
    EXPECT_EQ(dialogo->lstDiscos->currentText(), "C:");
    EXPECT_EQ(dialogo->CarpetaActual(), "C:\\");
    EXPECT_EQ(Arbol(), QStringList({"C:\\", " Datos", " otra"}));
}

TEST_F(BuscarCarpeta, OtraUnidadMuestraSuRaiz) {
    // Creating the host folder now makes D ready, so selecting it lists its root.
    QDir().mkpath(e.Host("no-montada/Copias"));
    dialogo->lstDiscos->setCurrentIndex(dialogo->lstDiscos->findText("D:"));
    EXPECT_EQ(dialogo->CarpetaActual(), "D:\\");
    EXPECT_EQ(Arbol(), QStringList({"D:\\", " Copias"}));
    QTest::mouseClick(dialogo->SSCommand1[0], Qt::LeftButton);
    EXPECT_EQ(dialogo->DirectorioSeleccionado, "D:\\");
}

} // namespace
