// The wizard in its real window on a throw-away machine (CRW10 package, pauses off), with
// the stand-in runner unless a test wires another one.
#pragma once

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <optional>

#include "../EjecutorPrueba.h"
#include "../EntornoPrueba.h"
#include "AyudaVentana.h"
#include "ui/qt/InterfazQt.h"
#include "ui/qt/VentanaInstalacion.h"
#include "wizard/frm_Instalacion.h"

class VentanaPrueba : public testing::Test {
protected:
    VentanaPrueba() {
        e.EscribeFichero("paquete/FIC_PREINSTALACIONCRW10.ZIP", "PK");
        e.EscribeFichero("paquete/Setup.lst",
                         "[PROGRAMA]\r\nCRYSTAL\r\n[VERSION]\r\n100\r\n[REVISION]\r\n1\r\n[FECHA VERSION]\r\n01/02/2010\r\n");
    }

    ~VentanaPrueba() override { v().hide(); }

    // Builds the wizard and runs its load event; the start-up follows from Timer1.
    void Carga() {
        interfaz = std::make_unique<InterfazQt>(e.Plataforma());
        interfaz->AlTerminar = [this](int estado) { estado_ = estado; };
        asistente = std::make_unique<frm_Instalacion>(e.Plataforma(), *interfaz, QStringLiteral(" PREINSTALACION CRW10"));
        asistente->InstalaPaquete = EjecutorPrueba(*asistente, ficheros, [this](int i) {
            if (trasFichero) trasFichero(i);
        });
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
    QStringList ficheros{QStringLiteral("crpe32.dll"), QStringLiteral("u2ddisk.dll"), QStringLiteral("u2fwks.dll")};
    std::function<void(int)> trasFichero;
    std::unique_ptr<InterfazQt> interfaz;
    std::unique_ptr<frm_Instalacion> asistente;

private:
    std::optional<int> estado_;
};
