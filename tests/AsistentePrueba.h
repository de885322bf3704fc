// A wizard on a throw-away machine, with the package of the build laid beside the installer
// and a runner that installs nothing and returns at once.
#pragma once

#include <QLatin1String>

#include "EntornoPrueba.h"
#include "engine/InstalaFichero.h"
#include "platform/FinPrograma.h"
#include "wizard/frm_Instalacion.h"

inline const QByteArray kSetupLstAlder =
    "[PROGRAMA]\r\nALDER\r\n[VERSION]\r\n116\r\n[REVISION]\r\n2\r\n[FECHA VERSION]\r\n01/02/2010\r\n";

class AsistentePrueba : public EntornoPrueba {
public:
    explicit AsistentePrueba(const QString& idPaquete = QStringLiteral(" PREINSTALACION CRW10"))
        : idPaquete_(idPaquete) {}

    // The archive the catalogue names and Setup.lst, in the installer's folder.
    void PreparaPaquete(const QString& fichero, const QByteArray& setupLst = kSetupLstAlder) {
        EscribeFichero("paquete/" + fichero, "PK");
        EscribeFichero("paquete/Setup.lst", setupLst);
    }

    frm_Instalacion& Asistente() {
        if (!asistente_) {
            asistente_ = std::make_unique<frm_Instalacion>(Plataforma(), interfaz, idPaquete_);
            asistente_->InstalaPaquete = [this](ContextoInstalacion&) {
                ++ejecucionesScript;
                eventosAlEjecutar = interfaz.eventos;
                if (alEjecutarScript) alEjecutarScript();
            };
        }
        return *asistente_;
    }

    // Runs the start-up; returns the exit status when it ended the program, -1 otherwise.
    int Arranca() {
        return Captura([this] {
            Asistente().Form_Load();
            Asistente().Timer1_Timer();
        });
    }
    int Pulsa(int boton) {
        return Captura([&] { Asistente().SSCommand1_Click(boton); });
    }

    template <typename F>
    static int Captura(F&& accion) {
        try {
            accion();
        } catch (const FinPrograma& fin) {
            return fin.Estado();
        }
        return -1;
    }

    int ejecucionesScript = 0;
    QStringList eventosAlEjecutar;
    std::function<void()> alEjecutarScript;

private:
    QString idPaquete_;
    std::unique_ptr<frm_Instalacion> asistente_;
};
