// The storage's failures turned into the engine's error: one entry, the engine's number and
// Spanish text, with the storage's own words after it where they add something.
#include <sqlite3.h>

#include <QRegularExpression>

#include "db/jet/Almacen.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/mdb/LectorJet.h"

namespace jet {

namespace {

QString Mensaje(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

bool EnClavePrincipal(Conexion& c, const QString& tabla, const QString& campo) {
    try {
        for (const auto& ind : c.IndicesTabla(tabla))
            if (ind.primario && ind.campos.contains(campo, Qt::CaseInsensitive)) return true;
    } catch (const std::exception&) {}
    return false;
}

} // namespace

void Conexion::LanzaAlmacen(int rc) const {
    if (jet_)
        if (auto pendiente = jet_->TomaPendiente()) throw ErrorMotor(std::move(*pendiente));
    const QString detalle = db_ ? Mensaje(db_) : QString::fromUtf8(sqlite3_errstr(rc));
    const int extendido = db_ ? sqlite3_extended_errcode(db_) : rc;
    static const QRegularExpression propio(QStringLiteral("^jet:(\\d+)(?::(.*))?$"));
    static const QRegularExpression sinTabla(QStringLiteral("^no such table: (?:\\w+\\.)?(.*)$"));
    static const QRegularExpression sinColumna(QStringLiteral("^no such column: (.*)$"));
    static const QRegularExpression sinFuncion(QStringLiteral("^no such function: (.*)$"));
    static const QRegularExpression yaExiste(QStringLiteral("^(?:table|index) (.*) already exists$"));
    static const QRegularExpression noNulo(QStringLiteral("^NOT NULL constraint failed: (?:(.*)\\.)?(.*)$"));
    long numero = NumeroError::ErrorSintaxis;
    QString texto;
    bool conDetalle = true; // the storage's own words follow the engine's
    if (const auto m0 = propio.match(detalle); m0.hasMatch()) {
        // Raised by the engine's own checks and functions: nothing of the storage to add.
        numero = m0.captured(1).toLong();
        texto = m0.captured(2);
        conDetalle = false;
    } else if (const auto m = sinTabla.match(detalle); m.hasMatch()) {
        numero = NumeroError::TablaNoEncontrada;
        texto = m.captured(1);
        conDetalle = false;
    } else if (const auto m2 = sinColumna.match(detalle); m2.hasMatch()) {
        numero = NumeroError::ParametrosInsuficientes;
        texto = m2.captured(1);
        conDetalle = false;
    } else if (const auto m5 = sinFuncion.match(detalle); m5.hasMatch()) {
        numero = NumeroError::FuncionNoDefinida;
        texto = m5.captured(1);
        conDetalle = false;
    } else if (const auto m3 = yaExiste.match(detalle); m3.hasMatch()) {
        numero = detalle.startsWith(QLatin1String("table")) ? NumeroError::TablaYaExiste : NumeroError::ObjetoYaExiste;
        texto = m3.captured(1);
        texto.remove(u'"');
        conDetalle = false;
    } else if (extendido == SQLITE_CONSTRAINT_UNIQUE || extendido == SQLITE_CONSTRAINT_PRIMARYKEY) {
        numero = NumeroError::ValoresDuplicados;
    } else if (const auto m4 = noNulo.match(detalle); m4.hasMatch()) {
        // A primary-key field is refused as the key's, any other required field as its own.
        numero = NumeroError::NuloNoPermitido;
        texto = m4.captured(2);
        conDetalle = false;
        if (!m4.captured(1).isEmpty() && EnClavePrincipal(const_cast<Conexion&>(*this), m4.captured(1), texto))
            numero = NumeroError::ClaveNula;
    } else if ((rc & 0xff) == SQLITE_AUTH) {
        numero = NumeroError::SoloLectura;
    } else if ((rc & 0xff) == SQLITE_READONLY) {
        numero = NumeroError::SoloLectura;
    } else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
        numero = NumeroError::FormatoNoReconocido;
        texto = nombre_;
    } else if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL) {
        numero = NumeroError::ErrorDisco;
        texto = nombre_;
    } else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        numero = NumeroError::Bloqueado;
    } else {
        texto = detalle;
        conDetalle = false;
    }
    // One failure, one error: the engine's number and Spanish text, the storage's words after it.
    QString descripcion = TextoError(numero, texto);
    if (conDetalle) descripcion += QStringLiteral(" (almacén: ") + detalle + u')';
    throw ErrorMotor(std::vector<ErrorJet>{{numero, descripcion}});
}

} // namespace jet
