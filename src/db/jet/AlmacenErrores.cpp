// The storage's failures turned into the engine's errors: the storage detail first, then the
// engine's number and Spanish text.
#include <sqlite3.h>

#include <QRegularExpression>

#include "db/jet/Almacen.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/mdb/LectorJet.h"

namespace jet {

namespace {

QString Mensaje(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

}  // namespace

void Conexion::LanzaAlmacen(int rc) const {
    if (jet_)
        if (auto pendiente = jet_->TomaPendiente()) throw ErrorMotor(std::move(*pendiente));
    const QString detalle = db_ ? Mensaje(db_) : QString::fromUtf8(sqlite3_errstr(rc));
    const int extendido = db_ ? sqlite3_extended_errcode(db_) : rc;
    ErrorJet almacen{extendido, QStringLiteral("Almacén: ") + detalle};
    static const QRegularExpression sinTabla(QStringLiteral("^no such table: (?:\\w+\\.)?(.*)$"));
    static const QRegularExpression sinColumna(QStringLiteral("^no such column: (.*)$"));
    static const QRegularExpression yaExiste(QStringLiteral("^(?:table|index) (.*) already exists$"));
    static const QRegularExpression noNulo(QStringLiteral("^NOT NULL constraint failed: (.*)$"));
    long numero = NumeroError::ErrorSintaxis;
    QString texto;
    if (const auto m = sinTabla.match(detalle); m.hasMatch()) {
        numero = NumeroError::TablaNoEncontrada;
        texto = m.captured(1);
    } else if (const auto m2 = sinColumna.match(detalle); m2.hasMatch()) {
        numero = NumeroError::ParametrosInsuficientes;
        texto = m2.captured(1);
    } else if (const auto m3 = yaExiste.match(detalle); m3.hasMatch()) {
        numero = detalle.startsWith(QLatin1String("table")) ? NumeroError::TablaYaExiste : NumeroError::ObjetoYaExiste;
        texto = m3.captured(1);
        texto.remove(u'"');
    } else if (extendido == SQLITE_CONSTRAINT_UNIQUE || extendido == SQLITE_CONSTRAINT_PRIMARYKEY) {
        numero = NumeroError::ValoresDuplicados;
    } else if (const auto m4 = noNulo.match(detalle); m4.hasMatch()) {
        throw ErrorMotor(std::vector<ErrorJet>{
            almacen, {NumeroError::NuloNoPermitido, TextoError(NumeroError::NuloNoPermitido, m4.captured(1))}});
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
        throw ErrorMotor(std::vector<ErrorJet>{
            almacen, {NumeroError::Bloqueado, TextoError(NumeroError::Bloqueado)}});
    } else {
        texto = detalle;
    }
    throw ErrorMotor(std::vector<ErrorJet>{almacen, {numero, TextoError(numero, texto)}});
}

}  // namespace jet
