// The wizard run end to end for one package: sample archive and Setup.lst beside the installer
// (from the maker's tool), the scripted frontend, an emulated drive C, batch file starts
// recorded, and the database layer started on the same platform and window.
#pragma once

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "db/CapaDatos.h"
#include "motor_apoyo.h"
#include "PlataformaFallida.h"
#include "packages/CatalogoPaquetes.h"
#include "packages/InstalaPaquete.h"
#include "wizard/frm_Instalacion.h"

inline const QString kSistema = "WINDOWS/system32";

class PaquetePrueba : public ::testing::Test {
protected:
    std::unique_ptr<UnidadEmulada> unidad = std::make_unique<UnidadEmulada>();
    std::unique_ptr<PlataformaRegistro> plataforma;
    std::unique_ptr<InterfazGuion> interfaz;
    std::unique_ptr<frm_Instalacion> f;
    std::unique_ptr<CapaDatos> capa; // the database layer of the last run
    bool todoONada = false;          // runs in all-or-nothing mode
    Registro* registro = nullptr;    // the installation log of the runs; null: none

    void Prepara(const char* id, const QString& version = "100", bool conArchivosComunes = true) {
        plataforma = std::make_unique<PlataformaRegistro>(unidad->Configuracion("Paquete", conArchivosComunes));
        const FilaCatalogo* fila = BuscaPaquete(QString::fromUtf8(id));
        ASSERT_NE(fila, nullptr);
        ConstruyeMuestra(*fila, unidad->Host("Paquete"), version);
        QDir().mkpath(unidad->Host("Programas"));
    }
    // A fresh drive C whose platform fails where the test says, with the package's sample.
    PlataformaFallida& PreparaFallida(const char* id) {
        unidad = std::make_unique<UnidadEmulada>();
        auto p = std::make_unique<PlataformaFallida>(unidad->Configuracion("Paquete"));
        PlataformaFallida& fallida = *p;
        plataforma = std::move(p);
        ConstruyeMuestra(*BuscaPaquete(QString::fromUtf8(id)), unidad->Host("Paquete"), "100");
        QDir().mkpath(unidad->Host("Programas"));
        return fallida;
    }
    // One run of the wizard from its load to the finish screen (or the error that stops it);
    // carpeta, when given, is typed into the folder box on the folder screen.
    void Ejecuta(const char* id, const QString& carpeta = {}) {
        capa.reset();
        interfaz = std::make_unique<InterfazGuion>();
        plataforma->registro = interfaz.get();
        // The database layer shows its boxes in the wizard's window, as in the program.
        capa = SQL_CapaInicia(*plataforma, *interfaz);
        f = std::make_unique<frm_Instalacion>(*plataforma, *interfaz, QString::fromUtf8(id));
        f->PausaMs = 1000;
        f->InstalaPaquete = InstalaPaquete;
        f->TodoONada = todoONada;
        f->registro = registro;
        f->Form_Load();
        f->Timer1_Timer();
        f->SSCommand1_Click(0);
        if (!carpeta.isNull()) interfaz->textoCarpeta = carpeta;
        f->SSCommand1_Click(0);
    }
    // Appends "Clave=Valor" under [Seccion] of an application's settings.
    void PonAjuste(const QString& aplicacion, const QString& seccion, const QString& clave, const QString& valor) {
        const QString ruta = unidad->tmp.path() + "/ajustes/" + aplicacion + ".ini";
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        f.open(QIODevice::Append);
        f.write(("[" + seccion + "]\r\n" + clave + "=" + valor + "\r\n").toUtf8());
    }
    QStringList Ficheros(const QString& relativa) const {
        return QDir(unidad->Host(relativa)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The caption shown just before an event, and the one just after it.
    std::pair<QString, QString> CaptionesAlrededor(const QString& evento) const {
        const qsizetype i = interfaz->eventos.indexOf(evento);
        QString antes, despues;
        for (qsizetype j = i - 1; j >= 0 && antes.isEmpty(); --j)
            if (interfaz->eventos[j].startsWith("PonTextoCopiando ")) antes = interfaz->eventos[j].mid(17);
        for (qsizetype j = i + 1; j < interfaz->eventos.size() && despues.isEmpty(); ++j)
            if (interfaz->eventos[j].startsWith("PonTextoCopiando ")) despues = interfaz->eventos[j].mid(17);
        return {antes, despues};
    }
    // Captions of the install steps (the wizard may also clear the label).
    QStringList Captiones() const { return interfaz->textosCopiando.filter(QRegularExpression("^Copiando fichero ")); }
    void EsperaFinConBarraLlena(int pasos) {
        EXPECT_EQ(f->PantallaActual, Pantalla::Fin);
        EXPECT_EQ(Captiones().size(), pasos);
        ASSERT_FALSE(interfaz->valoresBarra.empty());
        EXPECT_EQ(interfaz->valoresBarra.back(), 100);
        EXPECT_FALSE(interfaz->estado.barraVisible);
    }
};
