// The database facade: forwards to the Jet side and answers the engine-neutral questions.
#include "db/mod_SQL_COMUN.h"

#include "engine/mod_Ficheros.h"
#include "platform/Plataforma.h"

QString SQL_ClaveBaseDatos() {
    // A setting, not a constant of the program: the same value opens every product database.
    return SQL_CapaPlataforma().VariableEntorno(QStringLiteral("INSTALADOR_CLAVE_BDD")).trimmed();
}

// Example: ruta C:\datos\ventas.mdb gives "[;database=C:\datos\ventas.mdb;pwd=" + password + "].";
// the trailing dot lets a table name be appended directly. The password is read anew on each call.
QString SQL_ReferenciaExterna(const QString& ruta) {
    return QStringLiteral("[;database=") + ruta + QStringLiteral(";pwd=") + SQL_ClaveBaseDatos() + QStringLiteral("].");
}

// The main database's path is read from SQL_Capa(), so the layer must have been started first.
QString SQL_ReferenciaPrincipal() { return SQL_ReferenciaExterna(SQL_Capa().RutaBaseDatos); }
// Fixed answers: the engine is always DAO, the LIKE wildcard is Jet's "*", and no engine version
// is reported (empty).
bool SQL_MotorEsDAO() { return true; }
QString SQL_Comodin() { return QStringLiteral("*"); }
QString SQL_VersionMotor() { return {}; }

// Forwards unchanged, otroMotor included; the failure handling is on the DAO side.
void SQL_DatabaseAbre(BaseDatos& bd, const QString& ruta, const QVariant& otroMotor) {
    SQL_DAO_DatabaseAbre(bd, ruta, otroMotor);
}
void SQL_DatabaseCierra(BaseDatos& bd) { SQL_DAO_DatabaseCierra(bd); }
// Existence is asked of the platform's file layer rather than of the engine.
bool SQL_DatabaseExiste(const QString& ruta) { return ExisteFichero(SQL_CapaPlataforma(), ruta); }
QString SQL_DatabaseNombre(const DatabaseDAO& bd) { return SQL_DAO_DatabaseNombre(bd); }
// mostrar and opcion are passed on as given; the log and the message boxes belong to the DAO side.
bool SQL_DatabaseEjecuta(const DatabaseDAO& bd, const QString& sql, const QVariant& opcion, bool mostrar) {
    return SQL_DAO_DatabaseEjecuta(bd, sql, opcion, mostrar);
}
bool SQL_TablaBorra(const DatabaseDAO& bd, const QString& tabla) { return SQL_DAO_TablaBorra(bd, tabla); }

void SQL_RecordsetAbre(BaseDatos& bd, RecordsetDAO& rs, const QString& origen, const QVariant& otroMotor) {
    SQL_DAO_RecordsetAbre(bd, rs, origen, otroMotor);
}
void SQL_RecordsetAbreVacio(BaseDatos& bd, RecordsetDAO& rs, const QString& tabla) {
    SQL_DAO_RecordsetAbreVacio(bd, rs, tabla);
}
void SQL_RecordsetCierra(RecordsetDAO& rs) { SQL_DAO_RecordsetCierra(rs); }
bool SQL_RecordsetAsignado(const RecordsetDAO& rs) { return SQL_DAO_RecordsetAsignado(rs); }
bool SQL_RecordsetTieneRegistros(const RecordsetDAO& rs) { return SQL_DAO_RecordsetTieneRegistros(rs); }
// The ignored arguments are still passed through, so both sides keep the same signature.
long SQL_RecordsetCuenta(const QVariant& ignorado, const RecordsetDAO& rs, const QString& origenIgnorado) {
    return SQL_DAO_RecordsetCuenta(ignorado, rs, origenIgnorado);
}
void SQL_RecordsetBuscaPrimero(const RecordsetDAO& rs, const QString& criterio) {
    SQL_DAO_RecordsetBuscaPrimero(rs, criterio);
}
bool SQL_RecordsetSinCoincidencia(const RecordsetDAO& rs) { return SQL_DAO_RecordsetSinCoincidencia(rs); }
// Same pass-through: posicion is written by the DAO side.
void SQL_RecordsetLocalizaPrimero(const QString& ignorado, const RecordsetDAO& rs, const QString& criterio,
                                  qint32& posicion, const QVariant& ignorado2) {
    SQL_DAO_RecordsetLocalizaPrimero(ignorado, rs, criterio, posicion, ignorado2);
}
void SQL_RecordsetLocalizaSiguiente(const QString& ignorado, const RecordsetDAO& rs, const QString& criterio,
                                    qint32& posicion, const QVariant& ignorado2) {
    SQL_DAO_RecordsetLocalizaSiguiente(ignorado, rs, criterio, posicion, ignorado2);
}
void SQL_RecordsetNuevo(const RecordsetDAO& rs) { SQL_DAO_RecordsetNuevo(rs); }
void SQL_RecordsetEdita(const RecordsetDAO& rs) { SQL_DAO_RecordsetEdita(rs); }
void SQL_RecordsetActualiza(const RecordsetDAO& rs) { SQL_DAO_RecordsetActualiza(rs); }
bool SQL_RecordsetActualizaEstado(const RecordsetDAO& rs) { return SQL_DAO_RecordsetActualizaEstado(rs); }
void SQL_RecordsetBorra(const RecordsetDAO& rs, const QVariant& otroMotor) { SQL_DAO_RecordsetBorra(rs, otroMotor); }
QString SQL_RecordsetNombre(const RecordsetDAO& rs) { return SQL_DAO_RecordsetNombre(rs); }

// rs may be the header's default nullptr; it is forwarded as it is.
bool SQL_CampoExiste(const DatabaseDAO& bd, const QString& tabla, const QString& campo, const RecordsetDAO& rs) {
    return SQL_DAO_CampoExiste(bd, tabla, campo, rs);
}
bool SQL_CampoEnRecordset(const RecordsetDAO& rs, const QString& campo) { return SQL_DAO_CampoEnRecordset(rs, campo); }
void SQL_CampoLongitud(const RecordsetDAO& rs, const QString& campo, qint32& longitud) {
    SQL_DAO_CampoLongitud(rs, campo, longitud);
}
bool SQL_TablaExiste(const QString& nombre, const DatabaseDAO& bd) { return SQL_DAO_TablaExiste(nombre, bd); }

bool SQL_ConsultaExiste(const QString& nombre, const DatabaseDAO& bd) { return SQL_DAO_ConsultaExiste(nombre, bd); }
void SQL_ConsultaBorra(const DatabaseDAO& bd, const QString& nombre) { SQL_DAO_ConsultaBorra(bd, nombre); }
void SQL_ConsultaCrea(const DatabaseDAO& bd, const QString& nombre, const QString& sql) {
    SQL_DAO_ConsultaCrea(bd, nombre, sql);
}
void SQL_ConsultaVincula(const DatabaseDAO& bd, const QString& nombre, const QString& referencia,
                         const QVariant& otroMotor) {
    SQL_DAO_ConsultaVincula(bd, nombre, referencia, otroMotor);
}

void SQL_FiltroEmpresa(QString& sql, const DatabaseDAO& bd, const QString& tabla) {
    SQL_DAO_FiltroEmpresa(sql, bd, tabla);
}
void SQL_FiltroEmpresaInforme(QString& formula, const DatabaseDAO& bd, const QString& tabla) {
    SQL_DAO_FiltroEmpresaInforme(formula, bd, tabla);
}
void SQL_TablaVacia(const DatabaseDAO& bd, const QString& tabla) { SQL_DAO_TablaVacia(bd, tabla); }
void SQL_RegistroMarcaEmpresa(const RecordsetDAO& rs) { SQL_DAO_RegistroMarcaEmpresa(rs); }
void SQL_DatosInicializa(const RecordsetDAO& rs, const QString& tabla) { SQL_DAO_DatosInicializa(rs, tabla); }

void SQL_ControlDatosConecta(ControlDatos& control, const QString& ruta) { SQL_DAO_ControlDatosConecta(control, ruta); }
void SQL_ControlDatosOrigen(ControlDatos& control, const QString& ruta, const QString& origen) {
    SQL_DAO_ControlDatosOrigen(control, ruta, origen);
}
QString SQL_ControlDatosFuente(const ControlDatos& control) { return SQL_DAO_ControlDatosFuente(control); }
void SQL_ControlDatosRuta(const ControlDatos& control, QString& fichero, QString& carpeta) {
    SQL_DAO_ControlDatosRuta(control, fichero, carpeta);
}

// Any std::exception from the copy gives bandera 1; exceptions of other types are not caught here
// and reach the caller.
void SQL_FicheroCopia(const QString& origen, const QString& destino, qint16& bandera) {
    try {
        CopiaFichero(SQL_CapaPlataforma(), origen, destino);
        // Set only after the copy returns, so a failed copy never reports 0.
        bandera = 0;
    } catch (const std::exception&) {
        bandera = 1;
    }
}

void SQL_RutaDivide(const QString& ruta, QString& carpeta, QString& fichero) {
    // Only "\" separates; a path written with "/" alone is taken whole as the file name.
    const qsizetype barra = ruta.lastIndexOf(u'\\');
    if (barra < 0) {
        carpeta.clear();
        fichero = ruta;
        return;
    }
    // Example: "C:\datos\ventas.mdb" gives carpeta "C:\datos" and fichero "ventas.mdb"; a trailing
    // "\" leaves fichero empty.
    carpeta = ruta.left(barra);
    fichero = ruta.mid(barra + 1);
}

QString SQL_QuitaExtensionMDB(const QString& nombre) {
    // Example: "Ventas.mdb" gives "Ventas"; a name without ".MDB" comes back as it is.
    return nombre.toUpper().contains(QLatin1String(".MDB")) ? nombre.left(nombre.size() - 4) : nombre;
}

// The transfer and all its messages are on the DAO side; its result is returned unchanged.
bool SQL_TablaTraspasa(const DatabaseDAO& destino, const DatabaseDAO& origen, const QString& tabla, bool vaciar,
                       const QString& condicion) {
    return SQL_DAO_TablaTraspasa(destino, origen, tabla, vaciar, condicion);
}
void SQL_TablaCreaEstructura(const QString& tabla, const DatabaseDAO& bd) { SQL_DAO_TablaCreaEstructura(tabla, bd); }

// Creating and compacting are DAO operations too; Compacta's two extra arguments are passed on.
bool SQL_DatabaseCrea(const QString& ruta) { return SQL_DAO_DatabaseCrea(ruta); }
bool SQL_DatabaseCompacta(const QString& origen, const QString& destino, const QVariant& ignorado,
                          const QVariant& ignorado2) {
    return SQL_DAO_DatabaseCompacta(origen, destino, ignorado, ignorado2);
}
