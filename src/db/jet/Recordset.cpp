// Dynaset recordsets. Nothing runs until a record is asked for; rows are then read forward one
// at a time. A recordset over plain columns of one table keeps the key of each row it has
// reached (a keyset): the row under the cursor is read straight from it, any other row, or any
// row after a write, is read again by its key, and edits go back to the table by that key.
// Other recordsets keep the values of the rows they have reached and cannot be written.
#include <sqlite3.h>

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <unordered_set>

#include "db/jet/Almacen.h"
#include "db/jet/Dao.h"
#include "db/jet/ValoresJet.h"

namespace jet {

namespace {

// A single text form for dates: Enlaza writes it into text fields and LeeOtroValor parses it from
// text in a date field, so a date stored as text reads back as a date.
const QString kFormatoFecha = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Binds one value to parameter indice in the form a field of type tipo keeps it; an invalid or
// null QVariant binds Null.
void Enlaza(sqlite3_stmt* st, int indice, const QVariant& v, int tipo) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, indice);
        return;
    }
    if (EsTipoEntero(v.typeId())) {
        // Any nonzero whole number stored into Yes/No becomes -1, so 5 is stored as -1.
        if (tipo == Tipo::dbBoolean)
            sqlite3_bind_int(st, indice, v.toLongLong() != 0 ? -1 : 0);
        else
            sqlite3_bind_int64(st, indice, v.toLongLong());
        return;
    }
    switch (v.typeId()) {
        case QMetaType::Bool: sqlite3_bind_int(st, indice, v.toBool() ? -1 : 0); return;
        case QMetaType::Double:
        case QMetaType::Float: {
            // Stored as the field keeps it: currency with four decimals, Yes/No as -1 or 0.
            const double d = v.toDouble();
            if (tipo == Tipo::dbBoolean) {
                sqlite3_bind_int(st, indice, d != 0 ? -1 : 0);
            } else if (const auto moneda = tipo == Tipo::dbCurrency ? RedondeaMoneda(d) : std::nullopt) {
                sqlite3_bind_double(st, indice, *moneda);
            } else {
                sqlite3_bind_double(st, indice, d);
            }
            return;
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            // A bare date counts as midnight of that day.
            const QDateTime f = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            if (tipo == Tipo::dbText || tipo == Tipo::dbMemo)
                EnlazaTexto(st, indice, f.toString(kFormatoFecha));
            else
                sqlite3_bind_double(st, indice, DiaDeFecha(f));
            return;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes the storage copy the bytes, which is needed because b is
            // destroyed when the function returns.
            sqlite3_bind_blob(st, indice, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default:
            // Text for a date field is read as a date; text that is not one is refused when stored.
            if (tipo == Tipo::dbDate) {
                // Text that DiaDeTexto cannot read falls through and is bound as plain text.
                if (const auto dia = DiaDeTexto(v.toString())) {
                    sqlite3_bind_double(st, indice, *dia);
                    return;
                }
            }
            EnlazaTexto(st, indice, v.toString());
    }
}

// Values outside a numeric field's range, or text longer than the field, are refused.
void CompruebaValor(const Field& campo, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return;
    const int tipo = campo.Type();
    if (tipo == Tipo::dbText) {
        // Length is counted in UTF-16 code units against the field's size.
        if (v.toString().size() > campo.Size()) throw ErrorMotor(NumeroError::CampoPequeno);
        return;
    }
    qint64 minimo = 0, maximo = 0;
    switch (tipo) {
        case Tipo::dbByte:
            minimo = 0;
            maximo = 255;
            break;
        case Tipo::dbInteger:
            minimo = -32768;
            maximo = 32767;
            break;
        case Tipo::dbLong:
            minimo = std::numeric_limits<qint32>::min();
            maximo = std::numeric_limits<qint32>::max();
            break;
        default: return;
    }
    bool ok = false;
    // The range is tested on the value as a double. So "300" in a Byte field is refused as an
    // overflow, "abc" as not a number, while 2.5 in a Long field passes.
    const double d = v.toDouble(&ok);
    if (!ok)
        throw ErrorMotor(NumeroError::ValorNoValido,
                         QStringLiteral("'%1' en el campo %2").arg(v.toString(), campo.Name()));
    if (d < static_cast<double>(minimo) || d > static_cast<double>(maximo))
        throw ErrorMotor(NumeroError::ValorNoValido, QStringLiteral("desbordamiento en el campo %1").arg(campo.Name()));
}

} // namespace

Recordset::Recordset(std::shared_ptr<Conexion> conexion, const QString& nombre, Traduccion tr, bool soloLectura)
    : conexion_(std::move(conexion)), nombre_(nombre), tr_(std::move(tr)) {
    // Referenced databases are attached before preparing. If preparing or binding fails, the
    // statement is finalized and they are detached again before the error goes on.
    aliasAdjuntos_ = conexion_->Adjunta(tr_.referencias);
    try {
        cursor_ = conexion_->Prepara(tr_);
        EnlazaParametros(cursor_, tr_);
    } catch (...) {
        sqlite3_finalize(cursor_);
        cursor_ = nullptr;
        conexion_->Separa(aliasAdjuntos_);
        throw;
    }
    const int n = sqlite3_column_count(cursor_);
    // An updatable translation carries one extra last column, which is not exposed as a field.
    columnas_ = tr_.actualizable ? n - 1 : n;
    // Writing needs an updatable translation, no read-only request, and Jet() false; a column
    // without an origin, below, also clears this flag.
    actualizable_ = tr_.actualizable && !soloLectura && !conexion_->Jet();
    std::vector<DefinicionCampo> base;
    if (tr_.actualizable) base = conexion_->CamposTabla(tr_.tablaBase);
    for (int i = 0; i < columnas_; ++i) {
        Field f;
        f.def_.nombre = QString::fromUtf8(sqlite3_column_name(cursor_, i));
        const char* decl = sqlite3_column_decltype(cursor_, i);
        // A declared type that TipoDeAlmacen knows sets both type and size. A type of 0 left by
        // TipoCalculado is settled later by TiposDePrimeraFila or TrasPaso.
        if (const auto t = decl ? TipoDeAlmacen(QString::fromUtf8(decl)) : std::nullopt) {
            f.def_.tipo = t->first;
            f.def_.tamano = t->second;
        } else {
            // Computed: a date or currency when the translation knows it is one, otherwise the first
            // row decides.
            f.def_.tipo = tr_.TipoCalculado(i);
        }
        if (const char* origen = sqlite3_column_origin_name(cursor_, i)) {
            f.origenColumna_ = QString::fromUtf8(origen);
            f.origenTabla_ = QString::fromUtf8(sqlite3_column_table_name(cursor_, i));
            // Attributes, the required flag and the default are copied from the base table by
            // case-insensitive name; base is filled only for updatable translations.
            for (const auto& c : base) {
                if (c.nombre.compare(f.origenColumna_, Qt::CaseInsensitive) == 0) {
                    f.def_.atributos = c.atributos;
                    f.def_.requerido = c.requerido;
                    f.def_.predeterminado = c.predeterminado;
                }
            }
        } else {
            actualizable_ = false;
        }
        f.rs_ = this;
        f.indice_ = i;
        campos_.items_.push_back(f);
    }
    // Recording the connection's version lets later reads tell whether anything has been written
    // since.
    versionCursor_ = conexion_->Version();
    conexion_->RegistraRecordset(this);
}

// Reads every remaining row so the keys or rows are complete, then frees both statements; it does
// nothing once the recordset is closed.
void Recordset::TerminaLectura() {
    if (cerrado_) return;
    AgotaClaves();
    sqlite3_finalize(porClave_);
    porClave_ = nullptr;
}

// Close can throw through the connection, and a destructor must not let that escape.
Recordset::~Recordset() {
    try {
        Close();
    } catch (...) {}
}

void Recordset::SoltaCursor() {
    sqlite3_finalize(cursor_);
    cursor_ = nullptr;
    // With no cursor row, Valor can no longer read straight from the cursor.
    posCursor_ = kSinFila;
}

void Recordset::Close() {
    if (cerrado_) return;
    // The flag is set first, so a second Close, or the destructor after an explicit Close, does
    // nothing.
    cerrado_ = true;
    conexion_->OlvidaRecordset(this);
    SoltaCursor();
    sqlite3_finalize(porClave_);
    porClave_ = nullptr;
    conexion_->Separa(aliasAdjuntos_);
}

void Recordset::Vigente() const {
    if (cerrado_) throw ErrorMotor(NumeroError::ObjetoNoValido);
    conexion_->Vigente();
}

Fields& Recordset::Fields() {
    Vigente();
    return campos_;
}

// The types of computed columns that neither the storage nor the translation knew: those of
// the first row's values.
void Recordset::TiposDePrimeraFila() {
    // Only fields still at type 0 are set, from the storage class of their column in the row under
    // the cursor; a Null or text value gives Text of size 255.
    for (auto& f : campos_.items_) {
        if (f.def_.tipo != 0) continue;
        switch (sqlite3_column_type(cursor_, f.indice_)) {
            case SQLITE_INTEGER:
                f.def_.tipo = Tipo::dbLong;
                f.def_.tamano = 4;
                break;
            case SQLITE_FLOAT:
                f.def_.tipo = Tipo::dbDouble;
                f.def_.tamano = 8;
                break;
            case SQLITE_BLOB:
                f.def_.tipo = Tipo::dbLongBinary;
                f.def_.tamano = 0;
                break;
            default: f.def_.tipo = Tipo::dbText; f.def_.tamano = 255;
        }
    }
}

// Handles the result code of one cursor step. A row of an updatable recordset only calls
// AnotaClave; otherwise all its values are copied into filas_, because the cursor moves on. The
// first row settles untyped columns.
bool Recordset::TrasPaso(int rc) {
    if (rc == SQLITE_ROW) {
        if (alcanzadas_ == 0) TiposDePrimeraFila();
        if (tr_.actualizable) {
            AnotaClave();
            return true;
        }
        std::vector<ValorCampo> fila;
        fila.reserve(static_cast<size_t>(columnas_));
        for (int i = 0; i < columnas_; ++i) fila.push_back(jet::LeeColumna(cursor_, i, TipoColumna(i)));
        filas_.push_back(std::move(fila));
        ++alcanzadas_;
        versionCursor_ = conexion_->Version();
        return true;
    }
    // At the end, or on an error, the cursor is marked spent and any column still untyped (as in
    // an empty result) becomes Text 255 before the error is thrown.
    agotado_ = true;
    posCursor_ = kSinFila;
    for (auto& f : campos_.items_) {
        if (f.def_.tipo == 0) {
            f.def_.tipo = Tipo::dbText;
            f.def_.tamano = 255;
        }
    }
    if (rc != SQLITE_DONE) conexion_->LanzaAlmacen(rc);
    return false;
}

// Steps the cursor only as far as needed. With 2 rows reached, Asegura(4) steps until 5 rows are
// reached or the rows run out, then answers whether position 4 exists.
bool Recordset::Asegura(long posicion) {
    if (posicion < 0) return false;
    while (alcanzadas_ <= posicion && Avanza()) {}
    return posicion < alcanzadas_;
}

// Afterwards every row has been reached and the cursor is gone, so all reads go through claves_ or
// filas_.
void Recordset::AgotaClaves() {
    while (Avanza()) {}
    SoltaCursor();
}

// The precondition for reading or changing the current record: it must exist and must not be
// deleted.
void Recordset::ExigeRegistro() {
    Vigente();
    if (!Asegura(pos_)) throw ErrorMotor(NumeroError::SinRegistroActual);
    if (Borrado(pos_)) throw ErrorMotor(NumeroError::RegistroEliminado);
}

void Recordset::ExigeActualizable() const {
    Vigente();
    if (!actualizable_) throw ErrorMotor(NumeroError::SoloLectura);
}

// An integer in a date field becomes a date when FechaDeDia gives one, else a double; in Yes/No
// any nonzero value is True. Text in a date field becomes a date only when it is in kFormatoFecha.
ValorCampo LeeOtroValor(sqlite3_value* valor, int clase, int tipo) {
    switch (clase) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_value_int64(valor);
            switch (tipo) {
                case Tipo::dbDate:
                    if (const auto f = FechaDeDia(static_cast<double>(v))) return ValorCampo(QVariant(*f));
                    return ValorCampo::Doble(static_cast<double>(v));
                case Tipo::dbBoolean: return ValorCampo::Booleano(v != 0);
                case Tipo::dbCurrency:
                case Tipo::dbSingle:
                case Tipo::dbDouble: return ValorCampo::Doble(static_cast<double>(v));
                default: return ValorCampo::Entero(v);
            }
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(valor);
            if (tipo == Tipo::dbBoolean) return ValorCampo::Booleano(d != 0.0);
            if (tipo == Tipo::dbDate)
                if (const auto f = FechaDeDia(d)) return ValorCampo(QVariant(*f));
            return ValorCampo::Doble(d);
        }
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(valor));
            QString s = QString::fromUtf8(p, sqlite3_value_bytes(valor));
            if (tipo == Tipo::dbDate) {
                const QDateTime f = QDateTime::fromString(s, kFormatoFecha);
                if (f.isValid()) return ValorCampo(QVariant(f));
            }
            return ValorCampo::Texto(std::move(s));
        }
        default:
            return ValorCampo(
                QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(valor)), sqlite3_value_bytes(valor))));
    }
}

const std::vector<ValorCampo>& Recordset::FilaPorClave(long posicion) {
    // Reuses the last row read while both the position and the connection's version are unchanged;
    // any change of version forces a fresh read.
    if (posCache_ == posicion && versionCache_ == conexion_->Version()) return cache_;
    if (!porClave_) {
        // Prepared once, selecting each field's origin column in field order, so column i is field
        // i.
        QStringList columnas;
        for (const auto& f : campos_.items_) columnas << Cita(f.origenColumna_);
        porClave_ = conexion_->Prepara(QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
                                           QStringLiteral(" FROM main.") + Cita(tr_.tablaBase) +
                                           QStringLiteral(" WHERE rowid = ?1"),
                                       true);
    }
    sqlite3_reset(porClave_);
    sqlite3_bind_int64(porClave_, 1, claves_[static_cast<size_t>(posicion)]);
    const int rc = sqlite3_step(porClave_);
    // No row for the key means the row was deleted, possibly from outside this recordset.
    if (rc == SQLITE_DONE) throw ErrorMotor(NumeroError::RegistroEliminado);
    if (rc != SQLITE_ROW) conexion_->LanzaAlmacen(rc);
    cache_.clear();
    for (int i = 0; i < columnas_; ++i) cache_.push_back(jet::LeeColumna(porClave_, i, TipoColumna(i)));
    // Reset right after reading, so the statement holds nothing open between calls.
    sqlite3_reset(porClave_);
    posCache_ = posicion;
    versionCache_ = conexion_->Version();
    return cache_;
}

ValorCampo Recordset::Valor(int indice) {
    // The usual read: the row under the cursor, nothing written since it was read.
    if (LecturaDirecta()) return jet::LeeColumna(cursor_, indice, TipoColumna(indice));
    Vigente();
    // While editing, a value set with PonValor wins. In AddNew a field not set reads as Null,
    // while in Edit it falls through to the stored row.
    if (modoEdicion_ != dbEditNone) {
        if (const auto& v = buffer_[static_cast<size_t>(indice)]) return ValorCampo(*v);
        if (modoEdicion_ == dbEditAdd) return {};
    }
    ExigeRegistro();
    // A non-updatable recordset answers from its copied rows. An updatable one uses the cursor
    // only while it still stands on this row and nothing has been written since; otherwise it
    // reads by key.
    if (!tr_.actualizable) return filas_[static_cast<size_t>(pos_)][static_cast<size_t>(indice)];
    if (posCursor_ == pos_ && versionCursor_ == conexion_->Version())
        return jet::LeeColumna(cursor_, indice, TipoColumna(indice));
    return FilaPorClave(pos_)[static_cast<size_t>(indice)];
}

void Recordset::PonValor(int indice, const QVariant& valor) {
    Vigente();
    if (modoEdicion_ == dbEditNone) throw ErrorMotor(NumeroError::ActualizarSinEdicion);
    const Field& campo = campos_.items_[static_cast<size_t>(indice)];
    // Checked before buffering, so a refused value leaves the buffer as it was. An explicit Null
    // is buffered and will be written as Null, unlike a field never set.
    CompruebaValor(campo, valor);
    buffer_[static_cast<size_t>(indice)] = valor;
}

void Recordset::AddNew() {
    ExigeActualizable();
    modoEdicion_ = dbEditAdd;
    // One empty slot per column; empty slots are left out of the INSERT.
    buffer_.assign(static_cast<size_t>(columnas_), std::nullopt);
}

void Recordset::Edit() {
    ExigeActualizable();
    ExigeRegistro();
    modoEdicion_ = dbEditInProgress;
    buffer_.assign(static_cast<size_t>(columnas_), std::nullopt);
}

void Recordset::CancelUpdate() {
    Vigente();
    // Moves and finds call this, so leaving a record drops its pending edits.
    modoEdicion_ = dbEditNone;
    buffer_.clear();
}

void Recordset::Update(int, bool) {
    Vigente();
    if (modoEdicion_ == dbEditNone) throw ErrorMotor(NumeroError::ActualizarSinEdicion);
    // A write may move rows the cursor has not reached yet: take the whole keyset first.
    AgotaClaves();
    // Only columns set in the buffer are written, and indices maps parameter k + 1 to field
    // indices[k].
    QStringList columnas;
    std::vector<int> indices;
    for (int i = 0; i < columnas_; ++i) {
        if (buffer_[static_cast<size_t>(i)]) {
            columnas << Cita(campos_.items_[static_cast<size_t>(i)].origenColumna_);
            indices.push_back(i);
        }
    }
    const QString tabla = QStringLiteral("main.") + Cita(tr_.tablaBase);
    QString sql;
    if (modoEdicion_ == dbEditAdd) {
        // A new record with nothing set takes all the table's defaults.
        if (columnas.isEmpty()) {
            sql = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList marcas;
            for (size_t k = 0; k < indices.size(); ++k) marcas << QStringLiteral("?%1").arg(k + 1);
            sql = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) +
                  QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + u')';
        }
    } else {
        if (columnas.isEmpty()) {
            // An Edit with nothing set writes nothing and just leaves edit mode.
            CancelUpdate();
            return;
        }
        QStringList asignaciones;
        for (qsizetype k = 0; k < columnas.size(); ++k)
            asignaciones << columnas[k] + QStringLiteral(" = ?%1").arg(k + 1);
        // The key is the parameter after the values: two set columns give SET a = ?1, b = ?2 WHERE
        // rowid = ?3.
        sql = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + asignaciones.join(QStringLiteral(", ")) +
              QStringLiteral(" WHERE rowid = ?%1").arg(columnas.size() + 1);
    }
    Sentencia st(conexion_->Prepara(sql));
    for (size_t k = 0; k < indices.size(); ++k) {
        const int i = indices[k];
        Enlaza(st, static_cast<int>(k) + 1, *buffer_[static_cast<size_t>(i)], TipoColumna(i));
    }
    if (modoEdicion_ == dbEditInProgress)
        sqlite3_bind_int64(st, static_cast<int>(indices.size()) + 1, claves_[static_cast<size_t>(pos_)]);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) conexion_->LanzaAlmacen(rc); // the record stays in its edit state
    if (modoEdicion_ == dbEditAdd) {
        // The new row's key is appended after all reached rows, so the added record sits at the
        // end of this recordset and counts in RecordCount.
        claves_.push_back(conexion_->FilaInsertada(tr_.tablaBase));
        ++alcanzadas_;
    }
    conexion_->Modificada();
    modoEdicion_ = dbEditNone;
    buffer_.clear();
}

void Recordset::Delete() {
    ExigeActualizable();
    ExigeRegistro();
    // The keys are completed first, so the deletion marks below can cover every reached position.
    AgotaClaves();
    Sentencia st(conexion_->Prepara(QStringLiteral("DELETE FROM main.") + Cita(tr_.tablaBase) +
                                    QStringLiteral(" WHERE rowid = ?1")));
    sqlite3_bind_int64(st, 1, claves_[static_cast<size_t>(pos_)]);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) conexion_->LanzaAlmacen(rc);
    conexion_->Modificada();
    // Deletions are rare: the marks exist only once there is one.
    if (static_cast<long>(borrados_.size()) < alcanzadas_) borrados_.resize(static_cast<size_t>(alcanzadas_), false);
    // The row keeps its position and is only marked, so other rows' positions stay valid and moves
    // skip it.
    borrados_[static_cast<size_t>(pos_)] = true;
    ++borradosCuenta_;
}

// Walks from desde by paso (1 or -1), reading rows as needed and skipping deleted ones; it returns
// -1 on running off either end. With rows 0 and 1 deleted, SiguienteVivo(0, 1) answers 2 if row 2
// exists.
long Recordset::SiguienteVivo(long desde, int paso) {
    for (long p = desde; p >= 0; p += paso) {
        if (!Asegura(p)) return -1;
        if (!Borrado(p)) return p;
    }
    return -1;
}

void Recordset::MoveFirst() {
    Vigente();
    // Pending edits are dropped before moving.
    CancelUpdate();
    const long p = SiguienteVivo(0, 1);
    if (p < 0) throw ErrorMotor(NumeroError::SinRegistroActual);
    pos_ = p;
}

void Recordset::MoveLast() {
    Vigente();
    CancelUpdate();
    // All rows are read so the backward search starts from the true last row.
    while (Avanza()) {}
    const long p = SiguienteVivo(alcanzadas_ - 1, -1);
    if (p < 0) throw ErrorMotor(NumeroError::SinRegistroActual);
    pos_ = p;
}

void Recordset::MoveNextFuera() {
    if (Eof()) throw ErrorMotor(NumeroError::SinRegistroActual);
    CancelUpdate();
    const long p = SiguienteVivo(pos_ + 1, 1);
    // Past the last live row, the position becomes alcanzadas_, which counts as Eof. SiguienteVivo
    // has read to the end by then, so that value is the total.
    pos_ = p >= 0 ? p : alcanzadas_;
}

void Recordset::MovePrevious() {
    if (Bof()) throw ErrorMotor(NumeroError::SinRegistroActual);
    CancelUpdate();
    // Before the first live row, the position becomes -1, which Bof reports.
    pos_ = SiguienteVivo(pos_ - 1, -1);
}

bool Recordset::EofFuera() {
    Vigente();
    // An empty recordset is at both ends; position -1 alone is not Eof.
    if (!Asegura(0)) return true;
    return pos_ >= 0 && !Asegura(pos_);
}

bool Recordset::Bof() {
    Vigente();
    if (!Asegura(0)) return true;
    return pos_ < 0;
}

long Recordset::RecordCount() {
    Vigente();
    // Only the first row is read, so this counts rows reached so far minus deletions: 1 just after
    // opening a non-empty recordset, the full count after MoveLast.
    Asegura(0);
    return alcanzadas_ - borradosCuenta_;
}

long Recordset::AbsolutePosition() {
    Vigente();
    // The 0-based position also counts deleted rows; it is -1 when there is no live current
    // record.
    if (!Asegura(pos_) || Borrado(pos_)) return -1;
    return pos_;
}

void Recordset::FindFirst(const QString& criterio) { Busca(criterio, 0); }

// FindNext starts after the current row, or at the first row when positioned before the start.
void Recordset::FindNext(const QString& criterio) { Busca(criterio, pos_ < 0 ? 0 : pos_ + 1); }

void Recordset::Busca(const QString& criterio, long desde) {
    Vigente();
    // The criterion's fields have the types of the recordset's own.
    std::vector<DefinicionCampo> campos;
    for (const auto& f : campos_.items_) campos.push_back(f.def_);
    // The criterion is translated with the recordset's own field definitions and base alias.
    const QString expresion = TraduceExpresion(criterio, true, tr_.aliasBase, campos);
    const auto prepara = [&](const QString& sql) {
        try {
            return conexion_->Prepara(sql);
        } catch (const ErrorMotor& e) {
            // A name that is no field of the recordset, told by the criterion's tree.
            if ((e.CodigoAlmacen() & 0xff) != SQLITE_ERROR) throw;
            if (const auto desconocido = BuscaCampoDesconocido(criterio, tr_.aliasBase, campos))
                throw ErrorMotor(std::vector<ErrorJet>{*desconocido});
            throw;
        }
    };
    if (tr_.actualizable) {
        // All matching keys in the table are collected first, then positions are walked from desde
        // in the recordset's order. So the match found is the first in that order, not in the
        // table's.
        std::unordered_set<qint64> coinciden;
        {
            Sentencia st(prepara(QStringLiteral("SELECT rowid FROM main.") + Cita(tr_.tablaBase) +
                                 QStringLiteral(" AS ") + Cita(tr_.aliasBase) + QStringLiteral(" WHERE ") + expresion));
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) coinciden.insert(sqlite3_column_int64(st, 0));
            if (rc != SQLITE_DONE) conexion_->LanzaAlmacen(rc);
        }
        // Pending edits are dropped only after the criterion has prepared, so a bad criterion
        // leaves them in place.
        CancelUpdate();
        for (long p = desde; Asegura(p); ++p) {
            if (!Borrado(p) && coinciden.count(claves_[static_cast<size_t>(p)])) {
                pos_ = p;
                sinCoincidencia_ = false;
                return;
            }
        }
    } else {
        // The same statement again, in the same order, tells which of its rows match.
        Sentencia st(prepara(QStringLiteral("SELECT CASE WHEN (") + expresion +
                             QStringLiteral(") THEN 1 ELSE 0 END FROM (") + tr_.sql + u')'));
        CancelUpdate();
        int rc;
        // Row p of this statement is row p of the recordset. A criterion that is Null gives 0
        // through the CASE and is not a match.
        for (long p = 0; (rc = sqlite3_step(st)) == SQLITE_ROW; ++p) {
            if (p >= desde && sqlite3_column_int(st, 0) == 1 && Asegura(p) && !Borrado(p)) {
                pos_ = p;
                sinCoincidencia_ = false;
                return;
            }
        }
        if (rc != SQLITE_DONE) conexion_->LanzaAlmacen(rc);
    }
    // With no match the position stays where it was; only the flag records the failure.
    sinCoincidencia_ = true;
}

} // namespace jet
