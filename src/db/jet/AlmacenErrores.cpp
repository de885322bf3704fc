// The storage's failures turned into the engine's error: one entry, the engine's number and
// Spanish text, with the storage's own words after it where they add something. The number
// comes from the storage's extended result code, or from the connection's slot where one of
// the engine's own functions left it; never from the wording of the storage's message.
#include <sqlite3.h>

#include <QRegularExpression>
#include <utility>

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

struct FilaCodigo {
    int codigo; // an extended code, or a primary one standing for all of its extended codes
    long numero;
    bool ruta; // the engine's text names the database's path
};

constexpr FilaCodigo kCodigos[] = {
    {SQLITE_CONSTRAINT_UNIQUE, NumeroError::ValoresDuplicados, false},
    {SQLITE_CONSTRAINT_PRIMARYKEY, NumeroError::ValoresDuplicados, false},
    {SQLITE_AUTH, NumeroError::SoloLectura, false},
    {SQLITE_READONLY, NumeroError::SoloLectura, false},
    {SQLITE_NOTADB, NumeroError::FormatoNoReconocido, true},
    {SQLITE_CORRUPT, NumeroError::FormatoNoReconocido, true},
    {SQLITE_CANTOPEN, NumeroError::ErrorDisco, true},
    {SQLITE_IOERR, NumeroError::ErrorDisco, true},
    {SQLITE_FULL, NumeroError::ErrorDisco, true},
    {SQLITE_BUSY, NumeroError::Bloqueado, false},
    {SQLITE_LOCKED, NumeroError::Bloqueado, false},
};

const FilaCodigo* FilaDe(int codigo) {
    for (const auto& f : kCodigos)
        if (f.codigo == codigo) return &f;
    for (const auto& f : kCodigos)
        if (f.codigo == (codigo & 0xff)) return &f;
    return nullptr;
}

} // namespace

void Conexion::LanzaAlmacen(int rc) const {
    if (jet_)
        if (auto pendiente = jet_->TomaPendiente()) throw ErrorMotor(std::move(*pendiente));
    // The code of the failure: rc, with the extended code the storage keeps when rc is its primary.
    int codigo = rc;
    if (db_ && (sqlite3_extended_errcode(db_) & 0xff) == (rc & 0xff)) codigo = sqlite3_extended_errcode(db_);
    const long propio = std::exchange(errorFuncion_.numero, 0);
    const QString textoPropio = std::exchange(errorFuncion_.texto, {});
    if ((codigo & 0xff) == SQLITE_ERROR && propio != 0) // nothing of the storage to add
        throw textoPropio.isEmpty() ? ErrorMotor(propio) : ErrorMotor(std::vector<ErrorJet>{{propio, textoPropio}});
    const QString detalle = db_ ? Mensaje(db_) : QString::fromUtf8(sqlite3_errstr(rc));
    if (codigo == SQLITE_CONSTRAINT_NOTNULL) {
        // A primary-key field is refused as the key's, any other required field as its own.
        static const QRegularExpression noNulo(QStringLiteral("^NOT NULL constraint failed: (?:(.*)\\.)?(.*)$"));
        const auto m = noNulo.match(detalle);
        const QString campo = m.captured(2);
        if (!m.captured(1).isEmpty() && EnClavePrincipal(const_cast<Conexion&>(*this), m.captured(1), campo))
            throw ErrorMotor(NumeroError::ClaveNula).DelAlmacen(codigo);
        throw ErrorMotor(NumeroError::NuloNoPermitido, campo).DelAlmacen(codigo);
    }
    if (const FilaCodigo* f = FilaDe(codigo)) {
        // One failure, one error: the engine's number and Spanish text, the storage's words after it.
        const QString texto = TextoError(f->numero, f->ruta ? nombre_ : QString());
        throw ErrorMotor(std::vector<ErrorJet>{{f->numero, texto + QStringLiteral(" (almacén: ") + detalle + u')'}})
            .DelAlmacen(codigo);
    }
    // Anything else, a statement the storage refused to prepare among them: the storage gives
    // one code for every such fault, so which name it did not find is told by the statement's
    // tree (Conexion::Prepara of a translation), never by these words.
    throw ErrorMotor(NumeroError::ErrorSintaxis, detalle).DelAlmacen(codigo);
}

} // namespace jet
