// The configuration tables the layer can create from their name alone: five known by exact
// name, built field by field through table definitions, and two families by name prefix, built
// with their CREATE TABLE statements. All of it is data read by SQL_DAO_TablaCreaEstructura.
#include "db/TablasConocidas.h"

#include "db/mod_SQL_COMUN.h"
#include "ui/Interfaz.h"

namespace {

using namespace jet::Tipo;

// Each entry is name, type, size and autonumber flag; entries without a size or flag take the
// struct's defaults.
constexpr CampoConocido kConfigConsultas[] = {
    {"ID", dbLong, 0, true},
    {"USUARIO", dbText, 5},
    {"CONSULTA", dbText, 50},
    {"CAMPO_INI", dbByte},
    {"CODIGO_ALFANUMERICO", dbBoolean},
    {"CAMPO1", dbText, 50},
    {"CAMPO2", dbText, 50},
    {"VER_BAJAS", dbBoolean},
};
constexpr CampoConocido kConfForm[] = {
    {"USUARIO", dbText, 5},
    {"FORM", dbText, 50},
    {"POSTOP", dbLong},
    {"POSLEFT", dbLong},
    {"POSHEIGHT", dbLong},
    {"POSWIDTH", dbLong},
};
constexpr CampoConocido kVersion[] = {
    {"ID", dbLong, 0, true},
    {"VERSION", dbText, 10},
    {"VER_MEJORAS", dbBoolean},
    {"INFO_ACTUALIZADA", dbBoolean},
};
constexpr CampoConocido kMaster[] = {
    {"Taula", dbText, 100},
    {"Camp", dbText, 100},
    {"TipusM", dbText, 100},
    {"TipusL", dbText, 100},
    {"TamanyM", dbText, 100},
    {"TamanyL", dbText, 100},
    {"Omple", dbText, 100},
};
constexpr CampoConocido kInformacion[] = {
    {"TIPO_FICHERO", dbText, 10},
    {"IDEMPRESA", dbText, 5},
    {"NOMBRE_EMPRESA", dbText, 50},
    {"NOMBRE_PROGRAMA", dbText, 20},
    {"VERSION_PROGRAMA", dbText, 10},
    {"FECHA_VERSION_PROGRAMA", dbText, 10},
    {"IDALMACEN", dbText, 5},
    {"FECHA_INI", dbText, 10},
    {"FECHA_FIN", dbText, 10},
};
// Fields of the primary key; a table with {} in kTablas gets no index.
constexpr const char* kClaveConfForm[] = {"USUARIO", "FORM"};
constexpr const char* kClaveInformacion[] = {"IDEMPRESA"};

constexpr TablaConocida kTablas[] = {
    {"CONFIG_CONSULTAS", kConfigConsultas, {}},
    {"CONF_FORM", kConfForm, kClaveConfForm},
    {"VERSION", kVersion, {}},
    {"MASTER", kMaster, {}},
    {"_INFORMACION", kInformacion, kClaveInformacion},
};

// Each piece ends in a comma, so the CONSTRAINT clause can follow the last column directly.
constexpr const char* kPiezasG[] = {
    "[ID] AUTOINCREMENT  ,",
    "[DIAMETRE] TEXT(10) NULL  ,",
    "[S_CILINDRE] TEXT(1) NULL  ,",
    "[S_ESFERA] TEXT(1) NULL  ,",
    "[FILA] BYTE NULL  ,",
};
// The key text also closes the column list: "G_X" ends as "... [COL17] BYTE NULL  , CONSTRAINT
// PrimaryKey PRIMARY KEY ([DIAMETRE],[S_CILINDRE],[S_ESFERA],[FILA]) )".
constexpr const char* kClaveG = "([DIAMETRE],[S_CILINDRE],[S_ESFERA],[FILA]) )";
constexpr const char* kPiezasL[] = {
    "[DIAMETRE] TEXT(10) NULL  ,",
    "[S_CILINDRE] TEXT(1) NULL  ,",
    "[S_ESFERA] TEXT(1) NULL  ,",
    "[CILINDRE] TEXT(5) NULL  ,",
    "[ESFERA] TEXT(5) NULL  ,",
    "[CONTROL_STOCK] YESNO NULL  ,",
    "[PERMETRE_FABRICAR] YESNO NULL  ,",
};
constexpr const char* kClaveL = "([DIAMETRE],[S_CILINDRE],[CILINDRE],[S_ESFERA],[ESFERA]) )";

// The autonumber attribute is set on field 0; in these tables only a first field (ID) carries the
// flag. The table is appended to TableDefs before its PrimaryKey index is built from the key names
// and added to it.
void CreaTablaConocida(jet::Database& bd, const TablaConocida& t) {
    auto td = bd.CreateTableDef(QString::fromUtf8(t.nombre));
    for (const auto& c : t.campos) {
        td->Fields().Append(td->CreateField(QString::fromUtf8(c.nombre), c.tipo, c.tamano));
        if (c.autonumerico) td->Fields()[0].SetAttributes(jet::dbAutoIncrField);
    }
    bd.TableDefs().Append(td);
    if (t.clave.empty()) return;
    jet::Index indice = td->CreateIndex(QStringLiteral("PrimaryKey"));
    for (const char* campo : t.clave) indice.Fields().Append(indice.CreateField(QString::fromUtf8(campo)));
    indice.SetPrimary(true);
    td->Indexes().Append(indice);
}

} // namespace

// A view over the five exact-name tables, in declaration order.
std::span<const TablaConocida> TablasConocidas() { return kTablas; }

// The prefix match is case-sensitive, so "g_x" is not matched. Any other name gives an empty
// string, which the caller reads as "not creatable by prefix". G_ tables also get COL1 to COL17,
// while L_ tables get no extra columns.
QString SentenciaCreaTabla(const QString& tabla) {
    const auto junta = [&](std::span<const char* const> piezas, const char* clave, bool columnas) {
        QString sql = QStringLiteral("CREATE TABLE ") + tabla + QStringLiteral(" (");
        for (const char* p : piezas) sql += QString::fromUtf8(p);
        if (columnas)
            for (int i = 1; i <= 17; ++i) sql += QStringLiteral("[COL%1] BYTE NULL  ,").arg(i);
        return sql + QStringLiteral(" CONSTRAINT PrimaryKey PRIMARY KEY ") + QString::fromUtf8(clave);
    };
    if (tabla.startsWith(QLatin1String("G_"))) return junta(kPiezasG, kClaveG, true);
    if (tabla.startsWith(QLatin1String("L_"))) return junta(kPiezasL, kClaveL, false);
    return {};
}

// Exact names are tried first and compared case-sensitively. Only that branch refuses a null
// database with ObjetoNoValido; the prefix branch passes bd on to SQL_DatabaseEjecuta.
void SQL_DAO_TablaCreaEstructura(const QString& tabla, const DatabaseDAO& bd) {
    for (const auto& t : kTablas) {
        if (tabla == QString::fromUtf8(t.nombre)) {
            if (!bd) throw jet::ErrorMotor(jet::NumeroError::ObjetoNoValido);
            CreaTablaConocida(*bd, t);
            return;
        }
    }
    if (const QString sql = SentenciaCreaTabla(tabla); !sql.isEmpty()) {
        SQL_DatabaseEjecuta(bd, sql);
        return;
    }
    // An unknown name creates nothing and raises nothing: the user only sees a warning in the
    // layer's interface.
    SQL_CapaInterfaz().Mensaje(
        QStringLiteral("No se puede crear la tabla: ") + tabla, Icono::Ninguno, Botones::Aceptar, IdMensaje::Aviso);
}
