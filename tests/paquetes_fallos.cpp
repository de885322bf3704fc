// A whole package script run once for every call that can fail: the Nth open, write, rename,
// folder creation, copy or delete fails as a full disk would. After each run no final name holds
// a partial file, no temporary is left, the failure was shown, and the exit status is one the
// README documents.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <map>
#include <set>

#include "PaquetePrueba.h"
#include "engine/mod_Zip.h"
#include "PlataformaFallida.h"
#include "platform/FinPrograma.h"

namespace {

const char* const kId = " ALDER v116";

// Every file below a host folder, by path relative to it, with its bytes.
std::map<QString, QByteArray> Arbol(const QString& raiz) {
    std::map<QString, QByteArray> ficheros;
    QDirIterator it(raiz, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        ficheros[QDir(raiz).relativeFilePath(ruta)] = LeeHost(ruta);
    }
    return ficheros;
}

class BarridoFallos : public PaquetePrueba {
protected:
    PlataformaFallida* fallida = nullptr;

    // A fresh machine with the product installed; the Nth call of `tipo` will fail.
    void Maquina(TipoLlamada tipo, int n) {
        fallida = &PreparaFallida(kId);
        PonAjuste("ALDER", "BDD", "RUTABDDCOMERCIAL", "C:\\Programas\\Alder\\BDD");
        EscribeHost(unidad->Host("Programas/Alder/ALDER.EXE"), "MZ programa anterior");
        fallida->FallaEn(tipo, n);
    }
    // The exit status the program would give.
    int Corre() {
        try {
            Ejecuta(kId);
        } catch (const FinPrograma& fin) {
            return fin.Estado();
        }
        return f->PantallaActual == Pantalla::Fin ? 0 : -1;
    }
};

TEST_F(BarridoFallos, CadaLlamadaQueFallaDejaElDiscoEnteroYLoDice) {
    // What a run without failures leaves, and what the archive holds: every file a failed run
    // leaves must be one of these, or what was there before.
    Maquina(TipoLlamada::Abre, 0);
    const auto antes = Arbol(unidad->c);
    ASSERT_EQ(Corre(), 0);
    const auto referencia = Arbol(unidad->c);
    std::set<QByteArray> enteros;
    for (const auto& [ruta, datos] : antes) enteros.insert(datos);
    for (const auto& [ruta, datos] : referencia) enteros.insert(datos);
    {
        ArchivoZip zip;
        ASSERT_EQ(zip.Abre(unidad->Host("Paquete/") + QString::fromUtf8(BuscaPaquete(kId)->FicheroZip)), 0);
        QTemporaryDir miembros;
        for (qint64 i = 0; i < zip.NumeroMiembros(); ++i) {
            ASSERT_EQ(zip.Extrae(i, miembros.path() + "/m"), 0);
            enteros.insert(LeeHost(miembros.path() + "/m"));
        }
    }

    const std::pair<TipoLlamada, const char*> tipos[] = {
        {TipoLlamada::Abre, "open"},
        {TipoLlamada::Escribe, "write"},
        {TipoLlamada::Renombra, "rename"},
        {TipoLlamada::CreaCarpeta, "make folder"},
        {TipoLlamada::Copia, "copy"},
        {TipoLlamada::Borra, "delete"},
    };
    for (const auto& [tipo, nombre] : tipos) {
        int fallos = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(nombre) + " #" + std::to_string(n));
            Maquina(tipo, n);
            const int estado = Corre();
            if (!fallida->Fallo()) break; // fewer calls of this kind than n: the sweep is done
            ++fallos;
            EXPECT_TRUE(estado == 0 || estado == 1 || estado == 3) << estado;
            const QString mensajes = interfaz->TextosMensajes().join(" | ");
            EXPECT_FALSE(interfaz->mensajes.empty());
            if (estado == 1) {
                EXPECT_TRUE(mensajes.contains("No se ha podido leer el fichero")) << mensajes.toStdString();
            }
            if (estado == 3) {
                EXPECT_TRUE(mensajes.contains("Se ha producido un error durante la instalación."))
                    << mensajes.toStdString();
            }
            for (const auto& [ruta, datos] : Arbol(unidad->c)) {
                if (ruta.startsWith("Paquete/")) continue; // the package itself, rebuilt for each run
                EXPECT_FALSE(ruta.contains(".parte-")) << "temporary left: " << ruta.toStdString();
                EXPECT_TRUE(enteros.count(datos)) << "partial file: " << ruta.toStdString();
            }
        }
        EXPECT_GT(fallos, 0) << nombre << ": the script makes no such call";
    }
}

} // namespace
