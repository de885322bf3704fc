// Installation scripts as data: a step is a typed record, a script a const list of steps with
// its declared total, and one runner executes any script.
#pragma once

#include <QString>
#include <QtGlobal>
#include <span>

struct ContextoInstalacion;

enum class TipoPaso {
    Instala,        // InstalaFichero: member into base+subcarpeta (counts 1)
    Ejecutable,     // InstalaEjecutable: member stored under its stored name (counts 1)
    InstalaSiFalta, // base+subcarpeta\nombre present: count only; else Instala, replace false
    CopiaSiFalta,   // base+origen copied to base+destino when base+subcarpeta\nombre is missing
    CarpetaSiFalta, // base+subcarpeta made (one level) when missing
    CopiasTerminal, // base+subcarpeta\nombre_T<i>.mdb refreshed from nombre.mdb, i = 1..99
    CreaCarpeta,    // base+subcarpeta made level by level when missing (CreaDirectorio)
    Marca,          // bandera := base+subcarpeta\nombre does not exist
    Lanza,          // starts base+subcarpeta\nombre; only when bandera is set, if one is named
    // Master variant chosen by the company database's model (nombre: the version text "120"),
    // in base+subcarpeta.
    ModeloElegido, // probe, extract the chosen variant, copy it to the master's name, delete it (counts 1)
    ModeloTres,    // extract the three variants, probe, copy the chosen one (counts 3)
};

// Folder a step starts from, read when the step runs.
enum class Base {
    Instalacion, // the folder box text (product scripts)
    Sistema,     // DirectorioSistema
    Aplicacion,  // DirectorioAplicacion: the installer's folder
    Informes,    // DirectorioArchivosComunes + "\Crystal Decisions\2.5\bin"
    OleDb,       // fixed "C:\Archivos de programa\Archivos comunes\System\Ole DB"
};

// Script flags; each starts false in every run.
enum class Bandera : qint8 {
    Ninguna = -1,
    RegistrarMSBIND,
    RegistrarMSJTOR35,
    RegistrarInformes,
    RegistrarSistema,
};
constexpr int kNumBanderas = 4;

struct Paso {
    TipoPaso tipo;
    Base base;
    const char* nombre = "";     // member, file, folder or batch file name
    const char* subcarpeta = ""; // appended to the base as it is ("\MTRBDD")
    bool reemplazar = false;
    Bandera bandera = Bandera::Ninguna;
    const char* origen = "";  // CopiaSiFalta: source, appended to the base
    const char* destino = ""; // CopiaSiFalta: target, appended to the base
};

// Which VersionPaquete values a script applies to.
enum class CondicionVersion { Cualquiera, EnLista, FueraDeLista };

struct Guion {
    const char* idPaquete;
    qint16 total;
    std::span<const Paso> pasos;
    CondicionVersion condicion = CondicionVersion::Cualquiera;
    std::span<const char* const> versiones = {};
    // Steps declared in the total that no step counts: the bar then ends short of 100.
    qint16 totalSinPaso = 0;
};

// Every script of the build, in table order.
std::span<const Guion> TablaGuiones();

// The first script whose identifier equals idPaquete exactly and whose version condition holds
// for versionPaquete (compared exactly); nullptr when none.
const Guion* BuscaGuion(const QString& idPaquete, const QString& versionPaquete);

// Names of the members a script may extract (stored names for executables, every variant of a
// model copy), in step order.
QStringList MiembrosGuion(const Guion& guion);

// Name of a master variant in a model copy: "MTR_" + infix + "_xMCxxxaa_v" + version + ".mdb";
// with an empty infix, the master's own name "MTR_xMCxxxaa_v" + version + ".mdb".
QString NombreVariante(const QString& infijo, const QString& version);

// Runs the steps in order; sets total to the script's total before the first one. Raises what
// the steps raise (ErrorPlataforma from a start, copy or header write).
void EjecutaGuion(ContextoInstalacion& c, const Guion& guion, qint16& contador, qint16& total);

// Starts a batch file through the context's platform and logs it; raises ErrorPlataforma when
// it cannot be started. A pending record of it is removed once it started.
void LanzaLote(ContextoInstalacion& c, const QString& ruta);
