// The CRW10 road through the window with the real script runner over a sample package: what the
// window shows while the files go in, and what lies on the emulated drive afterwards.
#include <QDirIterator>

#include "VentanaPrueba.h"
#include "packages/CatalogoPaquetes.h"
#include "packages/InstalaPaquete.h"
#include "packages/Muestras.h"

namespace {

TEST(VentanaPaqueteReal, Crw10DeLaBienvenidaAlCierre) {
    EntornoPrueba e;
    // The system folder has to exist before the run, and afterwards it must hold exactly 17 files.
    QDir().mkpath(e.Host("C/WINDOWS/system32"));
    // CommonProgramFiles points at a C: path, and the installed report-engine files are later
    // counted under the matching host folder.
    e.configuracion.entorno = std::map<QString, QString>{
        {QStringLiteral("CommonProgramFiles"), QStringLiteral("C:\\Archivos de programa\\Archivos comunes")}};
    // /bin/true does nothing and exits with status 0, so anything the package launches succeeds
    // without side effects.
    e.configuracion.lanzador = QStringLiteral("/bin/true");
    const FilaCatalogo* fila = BuscaPaquete(QStringLiteral(" PREINSTALACION CRW10"));
    ASSERT_NE(fila, nullptr);
    ConstruyeMuestra(*fila, e.Host("paquete"), QStringLiteral("100"));

    InterfazQt interfaz(e.Plataforma());
    std::optional<int> estado;
    interfaz.AlTerminar = [&](int s) { estado = s; };
    frm_Instalacion f(e.Plataforma(), interfaz, QStringLiteral(" PREINSTALACION CRW10"));
    // The real package script is wired in, in place of a test runner.
    f.InstalaPaquete = [&f] { InstalaPaquete(f); };
    interfaz.Conecta(f);
    ASSERT_TRUE(interfaz.Inicia());
    VentanaInstalacion& v = interfaz.Ventana();
    ASSERT_TRUE(EsperaHasta([&] { return v.sspanPantallas[0]->isVisible(); }));
    QTest::mouseClick(v.SSCommand1[0], Qt::LeftButton);
    ASSERT_TRUE(v.sspanPantallas[1]->isVisible());

    // What the window shows at each yield of the installation.
    QStringList captiones;
    bool botonesActivos = false;
    QTimer observador;
    // A zero-interval timer fires whenever the event loop is free, so it samples the window at
    // every point where the installation gives control back.
    observador.setInterval(0);
    QObject::connect(&observador, &QTimer::timeout, [&] {
        if (!v.sspanPantallas[2]->isVisible()) return;
        const QString texto = v.LbCopiando->text();
        // Only changes are recorded, so a caption seen at several yields counts once.
        if (!texto.isEmpty() && (captiones.isEmpty() || captiones.last() != texto)) captiones << texto;
        botonesActivos = botonesActivos || v.SSCommand1[0]->isEnabled() || v.SSCommand1[1]->isEnabled();
    });
    observador.start();
    {
        // C:\Programas does not exist here, so the create question appears and is answered Yes.
        // The handler lives only for this click.
        AlAparecer<QMessageBox> crear([](QMessageBox* caja) { caja->button(QMessageBox::Yes)->click(); });
        // The click returns only after the installation has finished, as the checks on the finish
        // screen right after it expect.
        QTest::mouseClick(v.SSCommand1[0], Qt::LeftButton);
    }
    observador.stop();

    ASSERT_TRUE(v.sspanPantallas[3]->isVisible());
    EXPECT_EQ(v.SSCommand1[1]->text(), "&Cerrar");
    EXPECT_FALSE(v.BarraProgreso->isVisible());
    EXPECT_FALSE(botonesActivos);
    // One caption per installed file: 28 report-engine files, 17 system files, 3 of the installer.
    EXPECT_EQ(captiones.size(), 48) << captiones.join('\n').toStdString();
    EXPECT_EQ(captiones.filter(QRegularExpression("^Copiando fichero ")).size(), captiones.size());
    EXPECT_EQ(QDir(e.Host("C/WINDOWS/system32")).entryList(QDir::Files).size(), 17);
    int informes = 0;
    for (QDirIterator it(e.Host("C/Archivos de programa/Archivos comunes"), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++informes;
    EXPECT_EQ(informes, 28);
    // This proves that the Yes answer created the default install folder.
    EXPECT_TRUE(QFileInfo(e.Host("C/Programas")).isDir());

    QTest::mouseClick(v.SSCommand1[1], Qt::LeftButton);
    EXPECT_EQ(estado, 0);
}

}  // namespace
