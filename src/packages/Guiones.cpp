// The script table and the one routine that runs any script.
#include "packages/Guiones.h"

#include <QStringList>
#include <array>

#include "engine/InstalaFichero.h"
#include "engine/mod_Varios.h"
#include "platform/Plataforma.h"
#include "ui/Interfaz.h"

namespace {

using enum TipoPaso;

constexpr Paso Fichero(Base base, const char* nombre, bool reemplazar = false,
                       const char* subcarpeta = "") {
    return {.tipo = Instala, .base = base, .nombre = nombre, .subcarpeta = subcarpeta,
            .reemplazar = reemplazar};
}
constexpr Paso MarcaSiFalta(Base base, const char* nombre, Bandera bandera) {
    return {.tipo = Marca, .base = base, .nombre = nombre, .bandera = bandera};
}
constexpr Paso LanzaBat(const char* nombre, Bandera bandera = Bandera::Ninguna) {
    return {.tipo = Lanza, .base = Base::Aplicacion, .nombre = nombre, .bandera = bandera};
}

// --- " PREINSTALACION ADO" ---
constexpr Paso kAdo[] = {
    MarcaSiFalta(Base::Sistema, "MSBIND.DLL", Bandera::RegistrarMSBIND),
    MarcaSiFalta(Base::OleDb, "MSJTOR35.DLL", Bandera::RegistrarMSJTOR35),
    Fichero(Base::Sistema, "ADODC.SRG"),
    Fichero(Base::Sistema, "ADODCES.DLL"),
    Fichero(Base::Sistema, "comcat.dll"),
    Fichero(Base::Sistema, "MSADODC.DEP"),
    Fichero(Base::Sistema, "MSADODC.oca"),
    Fichero(Base::Sistema, "MSADODC.OCX"),
    Fichero(Base::Sistema, "msadox.dll"),
    Fichero(Base::Sistema, "MSBIND.DEP"),
    Fichero(Base::Sistema, "MSBIND.DLL"),
    Fichero(Base::Sistema, "msdart.dll"),
    Fichero(Base::Sistema, "tdbg6.ocx"),
    Fichero(Base::Sistema, "tdbgpp.dll"),
    Fichero(Base::Sistema, "todg6.ocx"),
    Fichero(Base::Sistema, "todgub6.dll"),
    Fichero(Base::OleDb, "MSJTOR35.DLL"),
    Fichero(Base::Sistema, "MSJT4JLT.DLL"),
    Fichero(Base::Aplicacion, "Registrar_MSBIND.bat"),
    LanzaBat("Registrar_MSBIND.bat", Bandera::RegistrarMSBIND),
    Fichero(Base::Aplicacion, "Registrar_MSJTOR35.bat"),
    LanzaBat("Registrar_MSJTOR35.bat", Bandera::RegistrarMSJTOR35),
};

// --- " PREINSTALACION CRW10" ---
constexpr Paso kCrw10[] = {
    {.tipo = CreaCarpeta, .base = Base::Informes},
    MarcaSiFalta(Base::Informes, "crviewer.dll", Bandera::RegistrarInformes),
    Fichero(Base::Informes, "craxdrt.dll"),
    Fichero(Base::Informes, "crdb_ado.dll"),
    Fichero(Base::Informes, "crdb_dao.dll"),
    Fichero(Base::Informes, "crdb_odbc.dll"),
    Fichero(Base::Informes, "crqe.dll"),
    Fichero(Base::Informes, "crtowords_en.dll"),
    Fichero(Base::Informes, "crtslv.dll"),
    Fichero(Base::Informes, "crviewer.dll"),
    Fichero(Base::Informes, "crviewer.oca"),
    Fichero(Base::Informes, "crxf_pdf.dll"),
    Fichero(Base::Informes, "crxf_rtf.dll"),
    Fichero(Base::Informes, "crxf_wordw.dll"),
    Fichero(Base::Informes, "crxf_xls.dll"),
    Fichero(Base::Informes, "ExportModeller.dll"),
    Fichero(Base::Informes, "Implode.dll"),
    Fichero(Base::Informes, "querybuilder.dll"),
    Fichero(Base::Informes, "sscsdk80.dll"),
    Fichero(Base::Informes, "u2ddisk.dll"),
    Fichero(Base::Informes, "u2ftext.dll"),
    Fichero(Base::Informes, "u2l2000.dll"),
    Fichero(Base::Informes, "u2lcom.dll"),
    Fichero(Base::Informes, "u2ldts.dll"),
    Fichero(Base::Informes, "u2lexch.dll"),
    Fichero(Base::Informes, "u2lfinra.dll"),
    Fichero(Base::Informes, "u25dts.dll"),
    Fichero(Base::Informes, "u25samp1.dll"),
    Fichero(Base::Informes, "u252000.dll"),
    Fichero(Base::Informes, "ufmanager.dll"),
    // Tested here, after the report-engine files and before the system ones.
    MarcaSiFalta(Base::Sistema, "objectfactory.dll", Bandera::RegistrarSistema),
    Fichero(Base::Sistema, "crdb_ado_res_en.dll"),
    Fichero(Base::Sistema, "crdb_query.dll"),
    Fichero(Base::Sistema, "crdb_query_res_en.dll"),
    Fichero(Base::Sistema, "crqe_res_en.dll"),
    Fichero(Base::Sistema, "cxlib-1-6.dll"),
    Fichero(Base::Sistema, "cxlibw7-1-6.dll"),
    Fichero(Base::Sistema, "cxlibw-1-6.dll"),
    Fichero(Base::Sistema, "objectfactory.dll"),
    Fichero(Base::Sistema, "querybuilder_res_en.dll"),
    Fichero(Base::Sistema, "RepositoryExplorer.dll"),
    Fichero(Base::Sistema, "u3l20en.dll"),
    Fichero(Base::Sistema, "u3ldten.dll"),
    Fichero(Base::Sistema, "u3lfren.dll"),
    Fichero(Base::Sistema, "u3lxcen.dll"),
    Fichero(Base::Sistema, "u35dten.dll"),
    Fichero(Base::Sistema, "u35s1en.dll"),
    Fichero(Base::Sistema, "u3520en.dll"),
    Fichero(Base::Aplicacion, "REGISTRO_CRW10_CarpetaComunes.REG"),
    Fichero(Base::Aplicacion, "Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat"),
    LanzaBat("Ejecuta_REGISTRO_CRW10_CarpetaComunes.bat", Bandera::RegistrarInformes),
    Fichero(Base::Aplicacion, "REGISTRO_CRW10.bat"),
    LanzaBat("REGISTRO_CRW10.bat", Bandera::RegistrarSistema),
};

// --- " PREINSTALACION DLL" ---
constexpr Paso kDll[] = {
    Fichero(Base::Sistema, "TeeChart.ocx"),
};

// --- " DRIVER ZELKOVA": two branches by VersionPaquete; every file is replaced ---
constexpr const char* kVersionesZelkovaCortas[] = {"399", "420", "4250"};
constexpr Paso kZelkovaCorto[] = {
    Fichero(Base::Sistema, "zelkova.dll", true),
    Fichero(Base::Sistema, "zelkova.oca", true),
    Fichero(Base::Sistema, "zelkova.ocx", true),
    Fichero(Base::Aplicacion, "DESREG_ZELKOVA.bat", true),
    LanzaBat("DESREG_ZELKOVA.bat"),
    Fichero(Base::Aplicacion, "REG_ZELKOVA.bat", true),
    LanzaBat("REG_ZELKOVA.bat"),
};
constexpr Paso kZelkovaLargo[] = {
    Fichero(Base::Sistema, "zelkova.dll", true),
    Fichero(Base::Sistema, "zelkova.hlp", true),
    Fichero(Base::Sistema, "zelkova.lib", true),
    Fichero(Base::Sistema, "zelkova.oca", true),
    Fichero(Base::Sistema, "zelkova.ocx", true),
    Fichero(Base::Sistema, "zelkova.tlb", true),
    Fichero(Base::Aplicacion, "DESREG_ZELKOVA.bat", true),
    LanzaBat("DESREG_ZELKOVA.bat"),
    Fichero(Base::Aplicacion, "REG_ZELKOVA.bat", true),
    LanzaBat("REG_ZELKOVA.bat"),
};

constexpr Guion kGuiones[] = {
    {" PREINSTALACION ADO", 18, kAdo},
    {" PREINSTALACION CRW10", 48, kCrw10},
    {" PREINSTALACION DLL", 1, kDll},
    {" DRIVER ZELKOVA", 5, kZelkovaCorto, CondicionVersion::EnLista, kVersionesZelkovaCortas},
    {" DRIVER ZELKOVA", 8, kZelkovaLargo, CondicionVersion::FueraDeLista, kVersionesZelkovaCortas},
};

// A declared total that differs from the counted steps must be a deliberate exception.
constexpr qint16 PasosContados(std::span<const Paso> pasos) {
    qint16 n = 0;
    for (const Paso& p : pasos)
        if (p.tipo == Instala || p.tipo == Ejecutable || p.tipo == InstalaSiFalta) ++n;
    return n;
}
constexpr bool TotalesCuadran() {
    for (const Guion& g : kGuiones)
        if (PasosContados(g.pasos) != g.total) return false;
    return true;
}
static_assert(TotalesCuadran());

QString Texto(const char* s) { return QString::fromUtf8(s); }

QString CarpetaBase(ContextoInstalacion& c, Base base) {
    switch (base) {
    case Base::Instalacion:
        return c.interfaz.TextoCarpeta();
    case Base::Sistema:
        return DirectorioSistema(c.plataforma);
    case Base::Aplicacion:
        return DirectorioAplicacion(c.plataforma);
    case Base::Informes:
        return DirectorioArchivosComunes(c.plataforma) + QStringLiteral("\\Crystal Decisions\\2.5\\bin");
    case Base::OleDb:
        return QStringLiteral("C:\\Archivos de programa\\Archivos comunes\\System\\Ole DB");
    }
    return {};
}

bool VersionCumple(const Guion& g, const QString& version) {
    if (g.condicion == CondicionVersion::Cualquiera) return true;
    bool enLista = false;
    for (const char* v : g.versiones) enLista = enLista || version == Texto(v);
    return g.condicion == CondicionVersion::EnLista ? enLista : !enLista;
}

}  // namespace

std::span<const Guion> TablaGuiones() { return kGuiones; }

const Guion* BuscaGuion(const QString& idPaquete, const QString& versionPaquete) {
    for (const Guion& g : kGuiones)
        if (idPaquete == Texto(g.idPaquete) && VersionCumple(g, versionPaquete)) return &g;
    return nullptr;
}

QStringList MiembrosGuion(const Guion& guion) {
    QStringList miembros;
    for (const Paso& p : guion.pasos) {
        if (p.tipo == Instala || p.tipo == InstalaSiFalta) miembros << Texto(p.nombre);
        else if (p.tipo == Ejecutable) miembros << NombreAlmacenado(Texto(p.nombre));
    }
    return miembros;
}

void EjecutaGuion(ContextoInstalacion& c, const Guion& guion, qint16& contador, qint16& total) {
    std::array<bool, kNumBanderas> banderas{};
    total = guion.total;
    for (const Paso& p : guion.pasos) {
        const QString carpeta = CarpetaBase(c, p.base) + Texto(p.subcarpeta);
        const QString ruta = carpeta + u'\\' + Texto(p.nombre);
        switch (p.tipo) {
        case Instala:
            InstalaFichero(c, contador, total, Texto(p.nombre), carpeta, p.reemplazar);
            break;
        case Ejecutable:
            InstalaEjecutable(c, contador, total, carpeta, Texto(p.nombre));
            break;
        case InstalaSiFalta:
            // A present file only counts: no caption, no bar, no pause.
            if (ExisteFichero(c.plataforma, ruta)) ++contador;
            else InstalaFichero(c, contador, total, Texto(p.nombre), carpeta, false);
            break;
        case CopiaSiFalta: {
            const QString base = CarpetaBase(c, p.base);
            if (!ExisteFichero(c.plataforma, ruta))
                CopiaFichero(c.plataforma, base + Texto(p.origen), base + Texto(p.destino));
            break;
        }
        case CarpetaSiFalta:
            if (!ExisteDirectorio(c.plataforma, carpeta)) c.plataforma.CreaCarpeta(carpeta);
            break;
        case CopiasTerminal: {
            const QString origen = ruta + QStringLiteral(".mdb");
            for (int i = 1; i <= 99; ++i) {
                const QString copia = ruta + QStringLiteral("_T") + QString::number(i) +
                                      QStringLiteral(".mdb");
                if (ExisteFichero(c.plataforma, copia)) CopiaFichero(c.plataforma, origen, copia);
            }
            break;
        }
        case CreaCarpeta:
            if (!ExisteDirectorio(c.plataforma, carpeta))
                CreaDirectorio(c.plataforma, c.interfaz, carpeta);
            break;
        case Marca:
            banderas[static_cast<int>(p.bandera)] = !ExisteFichero(c.plataforma, ruta);
            break;
        case Lanza:
            if (p.bandera == Bandera::Ninguna || banderas[static_cast<int>(p.bandera)])
                c.plataforma.LanzaProceso(ruta);
            break;
        }
    }
}
