// The database facade: the operations the rest of the system calls to reach a product
// database. Each engine operation forwards to its SQL_DAO_ twin (mod_SQL_DAO.h) and hands back
// its result; arguments that only the other engine would use are accepted and ignored.
// Start the layer with SQL_CapaInicia (CapaDatos.h) before using it; its settings (company,
// terminal, data folder, main database) are members of SQL_Capa().
#pragma once

#include <QString>
#include <QVariant>

#include "db/mod_SQL_DAO.h"

// The database password: the setting INSTALADOR_CLAVE_BDD of the environment, trimmed, read
// anew on every call (empty when unset).
QString SQL_ClaveBaseDatos();
// "[;database=" + path + ";pwd=" + password + "]." : a table of another database file.
QString SQL_ReferenciaExterna(const QString& ruta);
QString SQL_ReferenciaPrincipal();
bool SQL_MotorEsDAO();
QString SQL_Comodin();
QString SQL_VersionMotor();

// --- Databases and statements ---
// A failure shows the seven-line message and ends the program (FinPrograma).
void SQL_DatabaseAbre(BaseDatos& bd, const QString& ruta, const QVariant& otroMotor = {});
void SQL_DatabaseCierra(BaseDatos& bd);
bool SQL_DatabaseExiste(const QString& ruta);
QString SQL_DatabaseNombre(const DatabaseDAO& bd);
// False after a failure, which is appended to the SQL error log and, unless mostrar is false,
// shown in one box per engine error.
bool SQL_DatabaseEjecuta(const DatabaseDAO& bd, const QString& sql, const QVariant& opcion = {}, bool mostrar = true);
// False, silently, when the table does not exist; other failures are shown.
bool SQL_TablaBorra(const DatabaseDAO& bd, const QString& tabla);

// --- Recordsets ---
void SQL_RecordsetAbre(BaseDatos& bd, RecordsetDAO& rs, const QString& origen, const QVariant& otroMotor = {});
void SQL_RecordsetAbreVacio(BaseDatos& bd, RecordsetDAO& rs, const QString& tabla);
void SQL_RecordsetCierra(RecordsetDAO& rs);
bool SQL_RecordsetAsignado(const RecordsetDAO& rs);
bool SQL_RecordsetTieneRegistros(const RecordsetDAO& rs);
// Moves to the last record; 0 when the count cannot be read.
long SQL_RecordsetCuenta(const QVariant& ignorado, const RecordsetDAO& rs, const QString& origenIgnorado = {});
void SQL_RecordsetBuscaPrimero(const RecordsetDAO& rs, const QString& criterio);
bool SQL_RecordsetSinCoincidencia(const RecordsetDAO& rs);
// posicion: 1-based position of the record found, 0 when none.
void SQL_RecordsetLocalizaPrimero(const QString& ignorado, const RecordsetDAO& rs, const QString& criterio,
                                  qint32& posicion, const QVariant& ignorado2 = {});
void SQL_RecordsetLocalizaSiguiente(const QString& ignorado, const RecordsetDAO& rs, const QString& criterio,
                                    qint32& posicion, const QVariant& ignorado2 = {});
void SQL_RecordsetNuevo(const RecordsetDAO& rs);
void SQL_RecordsetEdita(const RecordsetDAO& rs);
void SQL_RecordsetActualiza(const RecordsetDAO& rs);
// False with SQL_Capa().ErrorNumero and ErrorDescripcion set when the update fails.
bool SQL_RecordsetActualizaEstado(const RecordsetDAO& rs);
void SQL_RecordsetBorra(const RecordsetDAO& rs, const QVariant& otroMotor = {});
QString SQL_RecordsetNombre(const RecordsetDAO& rs);

// --- Fields and tables ---
bool SQL_CampoExiste(const DatabaseDAO& bd, const QString& tabla, const QString& campo,
                     const RecordsetDAO& rs = nullptr);
bool SQL_CampoEnRecordset(const RecordsetDAO& rs, const QString& campo);
void SQL_CampoLongitud(const RecordsetDAO& rs, const QString& campo, qint32& longitud);
bool SQL_TablaExiste(const QString& nombre, const DatabaseDAO& bd);

// --- Query definitions ---
bool SQL_ConsultaExiste(const QString& nombre, const DatabaseDAO& bd);
void SQL_ConsultaBorra(const DatabaseDAO& bd, const QString& nombre);
void SQL_ConsultaCrea(const DatabaseDAO& bd, const QString& nombre, const QString& sql);
void SQL_ConsultaVincula(const DatabaseDAO& bd, const QString& nombre, const QString& referencia,
                         const QVariant& otroMotor = {});

// --- Company and terminal ---
void SQL_FiltroEmpresa(QString& sql, const DatabaseDAO& bd, const QString& tabla);
void SQL_FiltroEmpresaInforme(QString& formula, const DatabaseDAO& bd, const QString& tabla);
void SQL_TablaVacia(const DatabaseDAO& bd, const QString& tabla);
void SQL_RegistroMarcaEmpresa(const RecordsetDAO& rs);
void SQL_DatosInicializa(const RecordsetDAO& rs, const QString& tabla);

// --- Data-source controls ---
void SQL_ControlDatosConecta(ControlDatos& control, const QString& ruta);
void SQL_ControlDatosOrigen(ControlDatos& control, const QString& ruta, const QString& origen);
QString SQL_ControlDatosFuente(const ControlDatos& control);
void SQL_ControlDatosRuta(const ControlDatos& control, QString& fichero, QString& carpeta);

// --- Files and paths ---
// bandera: 0 copied, 1 the copy failed; no message.
void SQL_FicheroCopia(const QString& origen, const QString& destino, qint16& bandera);
// Splits at the last "\"; without one, the folder is empty and the file is the whole path.
void SQL_RutaDivide(const QString& ruta, QString& carpeta, QString& fichero);
// Cuts the last four characters when ".MDB" appears anywhere (case ignored).
QString SQL_QuitaExtensionMDB(const QString& nombre);

// --- Table transfer and known tables ---
// Brings a table (rows, numeric defaults, indexes) or, for a "V_" name, a live query of it from
// the master database origen into destino. True when the table or query is in place.
bool SQL_TablaTraspasa(const DatabaseDAO& destino, const DatabaseDAO& origen, const QString& tabla, bool vaciar,
                       const QString& condicion);
// Creates one of the known configuration tables; any other name is refused with a message.
void SQL_TablaCreaEstructura(const QString& tabla, const DatabaseDAO& bd);

// --- Whole files ---
bool SQL_DatabaseCrea(const QString& ruta);
bool SQL_DatabaseCompacta(const QString& origen, const QString& destino, const QVariant& ignorado = {},
                          const QVariant& ignorado2 = {});
