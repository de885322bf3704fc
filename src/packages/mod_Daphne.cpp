// The DAPHNE model probe.
#include "packages/mod_Daphne.h"

#include "db/mod_SQL_COMUN.h"
#include "engine/mod_Ficheros.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "ui/Interfaz.h"

namespace {

constexpr int kTipoMemo = 12; // Jet's field type of a memo column

// Marked noreturn because it always throws FinPrograma after the box, so a check that calls it
// never reaches its next line.
[[noreturn]] void Termina(Interfaz& interfaz, const QString& texto) {
    interfaz.Mensaje(texto, Icono::Ninguno, Botones::Aceptar);
    throw FinPrograma(CodigoSalida::ErrorInstalacion);
}

// The company id goes into a file name: one that would leave the folder names no company file.
bool IdEmpresaValido(const QString& id) {
    // For example, an id "X\Y" would build the path ruta\CMCX\Y00.MDB, which points into another
    // folder.
    return !id.contains(u'\\') && !id.contains(u'/') && !id.contains(u':') && !id.contains(QLatin1String(".."));
}

} // namespace

qint16 DimeModeloBDD(Plataforma& plataforma, Interfaz& interfaz, QString* eleccion) {
    const QString ruta =
        plataforma.LeeAjuste(QStringLiteral("DAPHNE"), QStringLiteral("BDD"), QStringLiteral("RUTABDDCOMERCIAL"));
    // GENERAL.MDB is tried first and CMC_GENERAL.MDB second. When both are missing, the box names
    // the second.
    QString general = ruta + QStringLiteral("\\GENERAL.MDB");
    if (!ExisteFichero(plataforma, general)) {
        general = ruta + QStringLiteral("\\CMC_GENERAL.MDB");
        if (!ExisteFichero(plataforma, general)) Termina(interfaz, QStringLiteral("Falta el fichero: ") + general);
    }

    BaseDatos bdGeneral;
    SQL_DatabaseAbre(bdGeneral, general);
    RecordsetDAO empresas;
    SQL_RecordsetAbre(bdGeneral, empresas, QStringLiteral("select * from EMPRESAS where ID_EMPRESA <> 'DEM'"));
    if (!SQL_RecordsetTieneRegistros(empresas)) Termina(interfaz, QStringLiteral("No hay ninguna empresa creada."));
    // The first company in the engine's order; the statement asks for none.
    QString& idEmpresa = SQL_Capa().EmpresaActual;
    idEmpresa = empresas->Fields()[QStringLiteral("id_Empresa")].Value().toString();
    if (!IdEmpresaValido(idEmpresa))
        Termina(interfaz, QStringLiteral("El código de empresa no es válido para un nombre de fichero: ") + idEmpresa);

    // For example, company id "001" gives ruta\CMC00100.MDB.
    const QString empresa = ruta + QStringLiteral("\\CMC") + idEmpresa + QStringLiteral("00.MDB");
    if (!ExisteFichero(plataforma, empresa)) Termina(interfaz, QStringLiteral("Falta el fichero: ") + empresa);

    BaseDatos bdEmpresa;
    SQL_DatabaseAbre(bdEmpresa, empresa);
    RecordsetDAO articulos;
    // Only the field's definition matters: no record is read.
    SQL_RecordsetAbre(bdEmpresa, articulos, QStringLiteral("SELECT * FROM ARTICULOS WHERE CODIGO = ''"));
    const int tipoDescripcion = articulos->Fields()[QStringLiteral("DESCRIPCION")].Type();
    const bool conTipoArticulo =
        SQL_CampoExiste(bdEmpresa.dao, QStringLiteral("ARTICULOS"), QStringLiteral("ID_TIPOARTICULO"));
    SQL_DatabaseCierra(bdEmpresa);

    // ID_TIPOARTICULO wins over the field type: a memo DESCRIPCION without that field gives 1, the
    // same table with it gives 2, and neither gives 0.
    const qint16 modelo = conTipoArticulo ? 2 : tipoDescripcion == kTipoMemo ? 1 : 0;
    if (eleccion)
        *eleccion = QStringLiteral("general=%1 | empresa=%2 | base=%3 | modelo=%4")
                        .arg(general, idEmpresa, empresa)
                        .arg(modelo);
    return modelo;
}
