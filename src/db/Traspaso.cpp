// Table transfer from a master database: a table copied with its rows, numeric defaults and
// indexes, or a "V_" name turned into a saved query that reads the master live.
#include <QStringList>

#include "db/mod_SQL_COMUN.h"
#include "platform/Textos.h"
#include "ui/Interfaz.h"

namespace {

// Field types whose default value travels with the copy.
bool TipoConPredeterminado(int tipo) {
    return tipo == jet::Tipo::dbByte || tipo == jet::Tipo::dbInteger || tipo == jet::Tipo::dbLong ||
           tipo == jet::Tipo::dbDouble;
}

QString ConCondicion(const QString& sql, const QString& condicion) {
    return condicion.isEmpty() ? sql : sql + QStringLiteral(" WHERE ") + condicion;
}

void AvisaFallo(const QString& tabla, const QString& descripcion) {
    SQL_CapaInterfaz().Mensaje(QStringLiteral(" Se ha producido un error al crear la tabla : ") + tabla + CRLF + CRLF +
                                   QStringLiteral("[Error: ") + SQL_OcultaClave(descripcion) + u']',
                               Icono::Ninguno,
                               Botones::Aceptar,
                               IdMensaje::Aviso);
}

QString SentenciaCopia(jet::Database& origen, const QString& tabla, const QString& condicion) {
    // The master is named without its password: the caller has it open already.
    return ConCondicion(QStringLiteral("select * into ") + tabla + QStringLiteral(" from ") +
                            QStringLiteral("[;database=") + origen.Name() + QStringLiteral("].") + tabla,
                        condicion);
}

// Copies the rows, then the numeric defaults (fields matched by position). Failure A.
// False when a table or query of that name was already in the destination: the copy is then
// reported as failed and nothing that was there is changed or dropped.
bool CopiaFilasYPredeterminados(const DatabaseDAO& destino, jet::Database& origen, const QString& tabla,
                                const QString& condicion) {
    const QString sql = SentenciaCopia(origen, tabla, condicion);
    const bool ocupado = SQL_DAO_TablaExiste(tabla, destino);
    SQL_DatabaseEjecuta(destino, sql);
    if (ocupado) return false;
    destino->TableDefs().Refresh();
    const auto fuente = origen.TableDefs()[tabla];
    std::shared_ptr<jet::TableDef> copia;
    for (int i = 0; i < fuente->Fields().Count(); ++i) {
        const jet::Field& campo = fuente->Fields()[i];
        if (!TipoConPredeterminado(campo.Type())) continue;
        if (!copia) copia = destino->TableDefs()[tabla];
        copia->Fields()[i].SetDefaultValue(campo.DefaultValue());
    }
    return true;
}

// Rebuilds the master's indexes on the copy and, when asked, empties it. Failure B.
void CopiaIndicesYVacia(const DatabaseDAO& destino, jet::Database& origen, const QString& tabla, bool vaciar) {
    const auto fuente = origen.TableDefs()[tabla];
    std::shared_ptr<jet::TableDef> copia;
    for (int i = 0; i < fuente->Indexes().Count(); ++i) {
        const jet::Index& indice = fuente->Indexes()[i];
        if (!copia) copia = destino->TableDefs()[tabla];
        jet::Index nuevo = copia->CreateIndex(indice.Name());
        nuevo.SetFields(indice.Fields());
        nuevo.SetUnique(indice.Unique());
        nuevo.SetPrimary(indice.Primary());
        nuevo.SetRequired(indice.Required());
        nuevo.SetIgnoreNulls(indice.IgnoreNulls());
        copia->Indexes().Append(nuevo);
    }
    if (vaciar) SQL_DatabaseEjecuta(destino, QStringLiteral("DELETE from ") + tabla);
}

bool TraspasaTabla(const DatabaseDAO& destino, const DatabaseDAO& origen, const QString& tabla, bool vaciar,
                   const QString& condicion) {
    if (!destino) throw jet::ErrorMotor(jet::NumeroError::ObjetoNoValido);
    try {
        if (!CopiaFilasYPredeterminados(destino, *origen, tabla, condicion)) return false;
    } catch (const jet::ErrorMotor& e) {
        AvisaFallo(tabla, e.Descripcion());
        return false;
    }
    try {
        CopiaIndicesYVacia(destino, *origen, tabla, vaciar);
    } catch (const jet::ErrorMotor& e) {
        AvisaFallo(tabla, e.Descripcion());
        destino->TableDefs().Delete(tabla);
        return false;
    }
    return true;
}

// The saved query reads the master through a reference whose password is the marker of the
// password setting, so the query's text never holds the password itself.
bool TraspasaConsulta(const DatabaseDAO& destino, const DatabaseDAO& origen, const QString& tabla,
                      const QString& condicion) {
    if (SQL_ConsultaExiste(tabla, destino)) SQL_ConsultaBorra(destino, tabla);
    const QString sql = ConCondicion(QStringLiteral("select * from ") + QStringLiteral("[;database=") + origen->Name() +
                                         QStringLiteral(";pwd=") + SQL_MarcaClave() + QStringLiteral("].") + tabla,
                                     condicion);
    if (!destino) throw jet::ErrorMotor(jet::NumeroError::ObjetoNoValido);
    destino->CreateQueryDef(tabla, sql);
    return true;
}

} // namespace

bool SQL_DAO_TablaTraspasa(const DatabaseDAO& destino, const DatabaseDAO& origen, const QString& tabla, bool vaciar,
                           const QString& condicion) {
    if (tabla.isEmpty()) return true;
    if (!origen) return false;
    // The emptying flag has no meaning for a query: its only DELETE would reach the master.
    if (tabla.startsWith(QLatin1String("V_"))) return TraspasaConsulta(destino, origen, tabla, condicion);
    return TraspasaTabla(destino, origen, tabla, vaciar, condicion);
}
