// The Jet side of the database layer: one SQL_DAO_ twin for each facade operation that needs
// the engine, working through the DAO object model of db/jet. Callers use the facade
// (mod_SQL_COMUN.h); the types live here so both modules share them. The layer's state is
// CapaDatos (CapaDatos.h).
#pragma once

#include <QString>
#include <QVariant>
#include <memory>

#include "db/CapaDatos.h"
#include "db/jet/ControlDatos.h"
#include "db/jet/Dao.h"

using DatabaseDAO = std::shared_ptr<jet::Database>;
using RecordsetDAO = std::shared_ptr<jet::Recordset>;
using ControlDatos = jet::Data;

// Database handle: the open database (empty while closed) and a member that only the other
// engine would use, always empty here.
struct BaseDatos {
    DatabaseDAO dao;
    QVariant otroMotor;
};

// Written as the password of a reference inside a saved query: the engine reads the password
// setting in its place when the query runs, so no saved query holds the password itself.
QString SQL_MarcaClave();

// The statement as it may be shown or logged: the value of every ";pwd=" is masked.
QString SQL_OcultaClave(const QString& texto);

// --- Databases and statements ---
void SQL_DAO_DatabaseAbre(BaseDatos& bd, const QString& ruta, const QVariant& otroMotor = {});
void SQL_DAO_DatabaseCierra(BaseDatos& bd);
QString SQL_DAO_DatabaseNombre(const DatabaseDAO& bd);
bool SQL_DAO_DatabaseEjecuta(const DatabaseDAO& bd, const QString& sql, const QVariant& opcion = {},
                             bool mostrar = true);
bool SQL_DAO_TablaBorra(const DatabaseDAO& bd, const QString& tabla);

// --- Recordsets ---
void SQL_DAO_RecordsetAbre(BaseDatos& bd, RecordsetDAO& rs, const QString& origen, const QVariant& otroMotor = {});
void SQL_DAO_RecordsetAbreVacio(BaseDatos& bd, RecordsetDAO& rs, const QString& tabla);
void SQL_DAO_RecordsetCierra(RecordsetDAO& rs);
bool SQL_DAO_RecordsetAsignado(const RecordsetDAO& rs);
bool SQL_DAO_RecordsetTieneRegistros(const RecordsetDAO& rs);
long SQL_DAO_RecordsetCuenta(const QVariant& ignorado, const RecordsetDAO& rs, const QString& origenIgnorado = {});
void SQL_DAO_RecordsetBuscaPrimero(const RecordsetDAO& rs, const QString& criterio);
bool SQL_DAO_RecordsetSinCoincidencia(const RecordsetDAO& rs);
void SQL_DAO_RecordsetLocalizaPrimero(const QString& ignorado, const RecordsetDAO& rs, const QString& criterio,
                                      qint32& posicion, const QVariant& ignorado2 = {});
void SQL_DAO_RecordsetLocalizaSiguiente(const QString& ignorado, const RecordsetDAO& rs, const QString& criterio,
                                        qint32& posicion, const QVariant& ignorado2 = {});
void SQL_DAO_RecordsetNuevo(const RecordsetDAO& rs);
void SQL_DAO_RecordsetEdita(const RecordsetDAO& rs);
void SQL_DAO_RecordsetActualiza(const RecordsetDAO& rs);
bool SQL_DAO_RecordsetActualizaEstado(const RecordsetDAO& rs);
void SQL_DAO_RecordsetBorra(const RecordsetDAO& rs, const QVariant& otroMotor = {});
QString SQL_DAO_RecordsetNombre(const RecordsetDAO& rs);

// --- Fields and tables ---
bool SQL_DAO_CampoExiste(const DatabaseDAO& bd, const QString& tabla, const QString& campo,
                         const RecordsetDAO& rs = nullptr);
bool SQL_DAO_CampoEnRecordset(const RecordsetDAO& rs, const QString& campo);
void SQL_DAO_CampoLongitud(const RecordsetDAO& rs, const QString& campo, qint32& longitud);
bool SQL_DAO_TablaExiste(const QString& nombre, const DatabaseDAO& bd);

// --- Query definitions ---
bool SQL_DAO_ConsultaExiste(const QString& nombre, const DatabaseDAO& bd);
void SQL_DAO_ConsultaBorra(const DatabaseDAO& bd, const QString& nombre);
void SQL_DAO_ConsultaCrea(const DatabaseDAO& bd, const QString& nombre, const QString& sql);
void SQL_DAO_ConsultaVincula(const DatabaseDAO& bd, const QString& nombre, const QString& referencia,
                             const QVariant& otroMotor = {});

// --- Company and terminal ---
void SQL_DAO_FiltroEmpresa(QString& sql, const DatabaseDAO& bd, const QString& tabla);
void SQL_DAO_FiltroEmpresaInforme(QString& formula, const DatabaseDAO& bd, const QString& tabla);
void SQL_DAO_TablaVacia(const DatabaseDAO& bd, const QString& tabla);
void SQL_DAO_RegistroMarcaEmpresa(const RecordsetDAO& rs);
void SQL_DAO_DatosInicializa(const RecordsetDAO& rs, const QString& tabla);

// --- Data-source controls ---
void SQL_DAO_ControlDatosConecta(ControlDatos& control, const QString& ruta);
void SQL_DAO_ControlDatosOrigen(ControlDatos& control, const QString& ruta, const QString& origen);
QString SQL_DAO_ControlDatosFuente(const ControlDatos& control);
void SQL_DAO_ControlDatosRuta(const ControlDatos& control, QString& fichero, QString& carpeta);

// --- Table transfer and known tables ---
bool SQL_DAO_TablaTraspasa(const DatabaseDAO& destino, const DatabaseDAO& origen, const QString& tabla, bool vaciar,
                           const QString& condicion);
void SQL_DAO_TablaCreaEstructura(const QString& tabla, const DatabaseDAO& bd);

// --- Whole files ---
bool SQL_DAO_DatabaseCrea(const QString& ruta);
bool SQL_DAO_DatabaseCompacta(const QString& origen, const QString& destino, const QVariant& ignorado = {},
                              const QVariant& ignorado2 = {});
// Asks, repairs and reports to the user itself; no facade entry.
// `avance` hears which table is being rebuilt and its rows so far (a long repair).
void SQL_DAO_DatabaseRepara(const QString& ruta, const jet::AvanceReparacion& avance = {});
