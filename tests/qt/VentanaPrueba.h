// The wizard in its real window on a throw-away machine: the sample CRW10 package beside the
// installer, the real script runner, pauses off, batch files started by /bin/true.
#pragma once

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <optional>

#include "../EntornoPrueba.h"
#include "AyudaVentana.h"
#include "packages/CatalogoPaquetes.h"
#include "packages/InstalaPaquete.h"
#include "packages/Muestras.h"
#include "ui/qt/InterfazQt.h"
#include "ui/qt/VentanaInstalacion.h"
#include "wizard/frm_Instalacion.h"

class VentanaPrueba : public testing::Test {
protected:
    VentanaPrueba() {
        QDir().mkpath(e.Host("C/WINDOWS/system32"));
        e.configuracion.entorno = std::map<QString, QString>{
            {QStringLiteral("CommonProgramFiles"), QStringLiteral("C:\\Archivos de programa\\Archivos comunes")}};
        e.configuracion.lanzador = QStringLiteral("/bin/true");
        ConstruyeMuestra(
            *BuscaPaquete(QStringLiteral(" PREINSTALACION CRW10")), e.Host("paquete"), QStringLiteral("100"));
    }

    ~VentanaPrueba() override { v().hide(); }

    // Builds the wizard and runs its load event; the start-up follows from Timer1.
    void Carga() {
        interfaz = std::make_unique<InterfazQt>(e.Plataforma());
        interfaz->AlTerminar = [this](int estado) { estado_ = estado; };
        asistente =
            std::make_unique<frm_Instalacion>(e.Plataforma(), *interfaz, QStringLiteral(" PREINSTALACION CRW10"));
        asistente->InstalaPaquete = InstalaPaquete;
        interfaz->Conecta(*asistente);
        ASSERT_TRUE(interfaz->Inicia());
    }

    // Load plus start-up, up to the welcome screen.
    void Arranca() {
        Carga();
        ASSERT_TRUE(EsperaHasta([this] { return v().sspanPantallas[0]->isVisible(); }));
    }

    VentanaInstalacion& v() { return interfaz->Ventana(); }
    void Pulsa(QAbstractButton* boton) { QTest::mouseClick(boton, Qt::LeftButton); }
    std::optional<int> Estado() const { return estado_; }

    EntornoPrueba e;
    std::unique_ptr<InterfazQt> interfaz;
    std::unique_ptr<frm_Instalacion> asistente;

private:
    std::optional<int> estado_;
};
