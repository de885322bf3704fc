// Table and index definitions kept in the storage's own schema: Jet types in the declared
// column types, defaults as DEFAULT clauses, indexes named "TABLE.INDEX" ("TABLE!INDEX" for the
// primary one).
#include <sqlite3.h>

#include <QRegularExpression>
#include <algorithm>

#include "db/jet/Almacen.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/ValoresJet.h"
#include "db/jet/mdb/TablaVirtualJet.h"

namespace jet {

namespace {

// The storage default a Yes/No field gets when it has none of its own.
const QString kNoImplicito = QStringLiteral("-0");

// Auto-numbers that count by other than one: per table, the step, the last value given, and
// while a row goes in, whether the storage numbered it (pendiente), then the row number the
// storage gave the last row renumbered (fila). The storage numbers each new row; the table's triggers then give it the value
// that comes next, so every way a row goes in (SQL, a recordset) counts the same.
constexpr char kAutonumericos[] = "MSysAutonumericos";
const QString kAntes = QStringLiteral("!autonumerico_antes");
const QString kDespues = QStringLiteral("!autonumerico_despues");

QString TextoSQL(const QString& texto) { return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\''; }

} // namespace

bool NumeraAutonumerico(const char* disparador, const char* tabla) {
    return disparador && tabla && sqlite3_stricmp(tabla, kAutonumericos) == 0 &&
           (QString::fromUtf8(disparador).endsWith(kAntes) || QString::fromUtf8(disparador).endsWith(kDespues));
}

void Conexion::NumeraConIncremento(const QString& tabla, const DefinicionCampo& campo) {
    Interno in(*this);
    const QString t = TextoSQL(tabla);
    EjecutaInterno(QStringLiteral("CREATE TABLE IF NOT EXISTS main.%1 (tabla TEXT PRIMARY KEY COLLATE NOCASE, "
                                  "incremento INTEGER NOT NULL, ultimo INTEGER NOT NULL, "
                                  "pendiente INTEGER NOT NULL DEFAULT 0, fila INTEGER)")
                       .arg(QLatin1String(kAutonumericos)));
    {
        Sentencia st(
            Prepara(QStringLiteral("INSERT OR REPLACE INTO main.%1 (tabla, incremento, ultimo) VALUES (?1, ?2, ?3)")
                        .arg(QLatin1String(kAutonumericos)),
                    true));
        EnlazaTexto(st, 1, tabla);
        sqlite3_bind_int64(st, 2, campo.incremento);
        sqlite3_bind_int64(st, 3, static_cast<qint64>(campo.semilla) - campo.incremento);
        if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
    }
    // Before each row: a row number the statement did not give (-1 here) is the storage's to
    // give, and so to be renumbered; a row written with its number keeps it.
    EjecutaInterno(QStringLiteral("CREATE TRIGGER main.%1 BEFORE INSERT ON %2 BEGIN "
                                  "UPDATE %3 SET pendiente = (NEW.rowid = -1), fila = NULL WHERE tabla = %4; END")
                       .arg(Cita(tabla + kAntes), Cita(tabla), QLatin1String(kAutonumericos), t));
    EjecutaInterno(
        QStringLiteral("CREATE TRIGGER main.%1 AFTER INSERT ON %2 "
                       "WHEN (SELECT pendiente FROM %3 WHERE tabla = %4) BEGIN "
                       "UPDATE %3 SET ultimo = ultimo + incremento, pendiente = 0, fila = NEW.rowid "
                       "WHERE tabla = %4; "
                       "UPDATE %2 SET %5 = (SELECT ultimo FROM %3 WHERE tabla = %4) WHERE rowid = NEW.rowid; "
                       "END")
            .arg(Cita(tabla + kDespues), Cita(tabla), QLatin1String(kAutonumericos), t, Cita(campo.nombre)));
}

// The record of the table's auto-number when it counts by other than one; none when it counts by
// one, or when the file's record of steps cannot be read (it then counts by one).
std::optional<Conexion::Numeracion> Conexion::LeeNumeracion(const QString& tabla) {
    sqlite3_stmt* crudo = nullptr;
    const QByteArray sql = QStringLiteral("SELECT incremento, ultimo, fila FROM main.%1 WHERE tabla = ?1")
                               .arg(QLatin1String(kAutonumericos))
                               .toUtf8();
    Interno in(*this);
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &crudo, nullptr) != SQLITE_OK) return std::nullopt;
    Sentencia st(crudo);
    EnlazaTexto(st, 1, tabla);
    if (sqlite3_step(st) != SQLITE_ROW) return std::nullopt;
    Numeracion n{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), std::nullopt};
    if (sqlite3_column_type(st, 2) != SQLITE_NULL) n.fila = sqlite3_column_int64(st, 2);
    return n;
}

qint64 Conexion::FilaInsertada(const QString& tabla) {
    const qint64 fila = sqlite3_last_insert_rowid(db_);
    const auto n = LeeNumeracion(tabla);
    return n && n->fila == fila ? n->ultimo : fila;
}

QString PredeterminadoAlmacen(const QString& valor) {
    QString v = valor.trimmed();
    if (v.startsWith(u'=')) v = v.mid(1).trimmed();
    if (v.isEmpty()) return {};
    static const QRegularExpression numero(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    if (numero.match(v).hasMatch()) return v.startsWith(u'+') ? v.mid(1) : v;
    return u'(' + TraduceExpresion(v) + u')';
}

QString PredeterminadoJet(const QString& almacen) {
    if (almacen.isEmpty()) return {};
    if (almacen.startsWith(u'\'') && almacen.endsWith(u'\'') && almacen.size() >= 2) {
        QString s = almacen.mid(1, almacen.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    if (almacen.startsWith(u'(') && almacen.endsWith(u')')) {
        const QString dentro = almacen.mid(1, almacen.size() - 2);
        if (dentro.startsWith(u'\'') && dentro.endsWith(u'\'') && dentro.size() >= 2) return PredeterminadoJet(dentro);
        return dentro;
    }
    return almacen;
}

QString DefinicionColumna(const DefinicionCampo& campo) {
    if (!NombreValido(campo.nombre)) throw ErrorMotor(NumeroError::NombreNoValido, campo.nombre);
    QString d = Cita(campo.nombre) + u' ' + TipoAlmacen(campo);
    if (campo.atributos & dbAutoIncrField) {
        if (campo.tipo != Tipo::dbLong)
            throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("autonumérico en un campo que no es Long"));
        d += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    }
    if (campo.requerido) d += QStringLiteral(" NOT NULL");
    QString pred = PredeterminadoAlmacen(campo.predeterminado);
    // A number given as the default is kept as the field keeps its values: Yes/No -1 or 0,
    // currency with four decimals.
    bool esNumero = false;
    const double numero = pred.toDouble(&esNumero);
    if (esNumero && campo.tipo == Tipo::dbBoolean) {
        pred = numero != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    } else if (esNumero && campo.tipo == Tipo::dbCurrency) {
        if (const auto moneda = RedondeaMoneda(numero)) pred = QString::number(*moneda, 'g', 16);
    }
    // Yes/No is never Null: No unless told otherwise (a default of its own, not shown as one).
    if (pred.isEmpty() && campo.tipo == Tipo::dbBoolean) pred = kNoImplicito;
    if (!pred.isEmpty()) d += QStringLiteral(" DEFAULT ") + pred;
    // Texts compare, sort and are unique in Jet's general order (case and accents as Jet sees them).
    if (campo.tipo == Tipo::dbText || campo.tipo == Tipo::dbMemo) d += QStringLiteral(" COLLATE JET");
    // Every value stored, by any statement, is checked against the field's type and size. The
    // storage hands a bare field to a function as a fresh copy of its text; through ifnull it
    // hands the value itself.
    if (!(campo.atributos & dbAutoIncrField))
        d += QStringLiteral(" CHECK (jet_campo(ifnull(%1, NULL), %2, %3, 0))")
                 .arg(Cita(campo.nombre))
                 .arg(campo.tipo)
                 .arg(campo.tamano);
    return d;
}

void Conexion::CreaTabla(const QString& nombre, const std::vector<DefinicionCampo>& campos,
                         const std::vector<DefinicionIndice>& indices) {
    Vigente();
    ExigeEscritura();
    if (!NombreValido(nombre)) throw ErrorMotor(NumeroError::NombreNoValido, nombre);
    if (NombreTabla(nombre)) throw ErrorMotor(NumeroError::TablaYaExiste, nombre);
    if (NombreConsulta(nombre)) throw ErrorMotor(NumeroError::ObjetoYaExiste, nombre);
    if (campos.empty()) throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("una tabla sin campos"));
    std::vector<DefinicionCampo> definitivos = campos;
    // Primary key fields cannot hold Null.
    for (const auto& ind : indices)
        if (ind.primario)
            for (auto& c : definitivos)
                if (ind.campos.contains(c.nombre, Qt::CaseInsensitive)) c.requerido = true;
    QStringList columnas;
    for (const auto& c : definitivos) columnas << DefinicionColumna(c);
    EnTransaccion([&] {
        Sentencia st(Prepara(QStringLiteral("CREATE TABLE main.") + Cita(nombre) + QStringLiteral(" (") +
                             columnas.join(QStringLiteral(", ")) + u')'));
        if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
        // A table of this name dropped before may have left its step behind.
        if (LeeNumeracion(nombre)) {
            Sentencia olvida(Prepara(
                QStringLiteral("DELETE FROM main.%1 WHERE tabla = ?1").arg(QLatin1String(kAutonumericos)), true));
            EnlazaTexto(olvida, 1, nombre);
            if (sqlite3_step(olvida) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
        }
        for (const auto& c : definitivos) {
            // Counting by one from 1 or above is the storage's own numbering; any other step, or a
            // first value below 1 (where the storage never starts), is the engine's.
            if ((c.atributos & dbAutoIncrField) && (c.incremento != 1 || c.semilla < 1)) {
                NumeraConIncremento(nombre, c);
                continue;
            }
            // COUNTER(seed, 1): the storage gives the next number after the one it last gave.
            if ((c.atributos & dbAutoIncrField) && c.semilla > 1) {
                Interno in(*this);
                Sentencia sec(
                    Prepara(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?1, ?2)"), true));
                EnlazaTexto(sec, 1, nombre);
                sqlite3_bind_int64(sec, 2, c.semilla - 1);
                if (sqlite3_step(sec) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
            }
        }
        for (const auto& ind : indices) CreaIndice(nombre, ind);
    });
    Modificada();
}

void Conexion::CreaIndice(const QString& tabla, const DefinicionIndice& indice) {
    ExigeEscritura();
    const auto real = NombreTabla(tabla);
    if (!real) throw ErrorMotor(NumeroError::TablaNoEncontrada, tabla);
    if (!NombreValido(indice.nombre)) throw ErrorMotor(NumeroError::NombreNoValido, indice.nombre);
    if (indice.campos.isEmpty()) throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("un índice sin campos"));
    for (const auto& otro : IndicesTabla(*real)) {
        if (otro.nombre.compare(indice.nombre, Qt::CaseInsensitive) == 0)
            throw ErrorMotor(NumeroError::ObjetoYaExiste, indice.nombre);
        if (otro.primario && indice.primario)
            throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("una segunda clave principal"));
    }
    auto campos = CamposTabla(*real);
    QStringList columnas, exigidas, presentes;
    bool faltaRequerir = false;
    for (qsizetype i = 0; i < indice.campos.size(); ++i) {
        const QString& n = indice.campos[i];
        const auto c = std::find_if(campos.begin(), campos.end(), [&](const DefinicionCampo& c) {
            return c.nombre.compare(n, Qt::CaseInsensitive) == 0;
        });
        if (c == campos.end()) throw ErrorMotor(NumeroError::ElementoNoEncontrado, n);
        columnas << Cita(c->nombre) + (indice.Descendente(i) ? QStringLiteral(" DESC") : QString());
        // A field that must have a value for the index: the key's fields become required,
        // DISALLOW NULL adds a check to the index itself (a Null makes its entry fail).
        if (indice.primario && !c->requerido && !(c->atributos & dbAutoIncrField)) {
            c->requerido = true;
            faltaRequerir = true;
        }
        if (indice.requerido && !indice.primario)
            exigidas << QStringLiteral("jet_campo(%1, 0, 0, 1)").arg(Cita(c->nombre));
        presentes << Cita(c->nombre) + QStringLiteral(" IS NOT NULL");
    }
    const QString nombreAlmacen = *real + (indice.primario ? u'!' : u'.') + indice.nombre;
    const QString sql =
        QStringLiteral("CREATE ") + (indice.unico || indice.primario ? QStringLiteral("UNIQUE ") : QString()) +
        QStringLiteral("INDEX main.") + Cita(nombreAlmacen) + QStringLiteral(" ON ") + Cita(*real) +
        QStringLiteral(" (") + (columnas + exigidas).join(QStringLiteral(", ")) + u')' +
        (indice.ignoraNulos ? QStringLiteral(" WHERE ") + presentes.join(QStringLiteral(" AND ")) : QString());
    EnTransaccion([&] {
        if (faltaRequerir) {
            for (const auto& n : indice.campos) {
                Sentencia nulo(Prepara(QStringLiteral("SELECT 1 FROM main.") + Cita(*real) + QStringLiteral(" WHERE ") +
                                           Cita(n) + QStringLiteral(" IS NULL LIMIT 1"),
                                       true));
                if (sqlite3_step(nulo) == SQLITE_ROW) throw ErrorMotor(NumeroError::ClaveNula);
            }
            CambiaDefinicion(*real, campos);
        }
        Sentencia st(Prepara(sql, true));
        if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
    });
    Modificada();
}

void Conexion::BorraIndice(const QString& tabla, const QString& indice) {
    ExigeEscritura();
    const auto real = NombreTabla(tabla);
    if (!real) throw ErrorMotor(NumeroError::TablaNoEncontrada, tabla);
    for (const auto& ind : IndicesTabla(*real)) {
        if (ind.nombre.compare(indice, Qt::CaseInsensitive) == 0) {
            SueltaLecturas();
            EjecutaInterno(QStringLiteral("DROP INDEX main.") +
                           Cita(*real + (ind.primario ? u'!' : u'.') + ind.nombre));
            Modificada();
            return;
        }
    }
    throw ErrorMotor(NumeroError::ElementoNoEncontrado, indice);
}

std::vector<DefinicionCampo> Conexion::CamposTabla(const QString& tabla) {
    if (jet_) return CamposJet(*jet_, tabla);
    Interno in(*this); // the pragma functions authorize when they run, not when prepared
    Sentencia st(Prepara(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                        "pragma_table_info(?1, 'main')"),
                         true));
    EnlazaTexto(st, 1, tabla);
    std::vector<DefinicionCampo> campos;
    while (Fila(st)) {
        DefinicionCampo c;
        c.nombre = TextoColumna(st, 0);
        const QString tipo = TextoColumna(st, 1);
        if (const auto t = TipoDeAlmacen(tipo)) {
            c.tipo = t->first;
            c.tamano = t->second;
        } else {
            c.tipo = Tipo::dbText; // a column of a file not made by this engine
            c.tamano = 255;
        }
        c.requerido = sqlite3_column_int(st, 2) != 0;
        const QString predeterminado = TextoColumna(st, 3);
        c.predeterminado = predeterminado == kNoImplicito ? QString() : PredeterminadoJet(predeterminado);
        if (tipo.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 && sqlite3_column_int(st, 4) == 1) {
            c.atributos |= dbAutoIncrField;
            c.requerido = false;
            // A table made again from these definitions goes on from the value that comes next.
            if (const auto n = LeeNumeracion(tabla)) {
                c.incremento = static_cast<long>(n->incremento);
                c.semilla = static_cast<long>(n->ultimo + n->incremento);
            }
        }
        campos.push_back(c);
    }
    return campos;
}

std::vector<DefinicionIndice> Conexion::IndicesTabla(const QString& tabla) {
    if (jet_) return IndicesJet(*jet_, tabla);
    Interno in(*this);
    std::vector<DefinicionIndice> indices;
    Sentencia lista(Prepara(QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?1, 'main') "
                                           "ORDER BY name"),
                            true));
    EnlazaTexto(lista, 1, tabla);
    while (Fila(lista)) {
        const QString nombre = TextoColumna(lista, 0);
        if (nombre.size() <= tabla.size() + 1 || nombre.left(tabla.size()).compare(tabla, Qt::CaseInsensitive) != 0)
            continue; // not one of ours
        const QChar marca = nombre[tabla.size()];
        if (marca != u'.' && marca != u'!') continue;
        DefinicionIndice ind;
        ind.nombre = nombre.mid(tabla.size() + 1);
        ind.primario = marca == u'!';
        ind.unico = sqlite3_column_int(lista, 1) != 0;
        // Only IGNORE NULL makes a partial index, only DISALLOW NULL an expression in it.
        ind.ignoraNulos = sqlite3_column_int(lista, 2) != 0;
        ind.requerido = ind.primario;
        Sentencia info(Prepara(QStringLiteral("SELECT name, \"desc\", cid FROM pragma_index_xinfo(?1, 'main') "
                                              "WHERE key = 1 ORDER BY seqno"),
                               true));
        EnlazaTexto(info, 1, nombre);
        while (Fila(info)) {
            if (sqlite3_column_int(info, 2) < 0) {
                ind.requerido = true;
                continue;
            }
            ind.campos << TextoColumna(info, 0);
            ind.descendentes << (sqlite3_column_int(info, 1) != 0);
        }
        indices.push_back(ind);
    }
    return indices;
}

void Conexion::CambiaDefinicion(const QString& tabla, const std::vector<DefinicionCampo>& campos) {
    ExigeEscritura();
    const auto antes = CamposTabla(tabla);
    if (antes.size() != campos.size())
        throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("cambiar los campos de ") + tabla);
    QStringList columnas;
    for (size_t i = 0; i < campos.size(); ++i) {
        columnas << DefinicionColumna(campos[i]);
        if (!campos[i].requerido || antes[i].requerido) continue;
        // The storage does not test existing rows against a new NOT NULL: test them here.
        Sentencia nulo(Prepara(QStringLiteral("SELECT 1 FROM main.") + Cita(tabla) + QStringLiteral(" WHERE ") +
                                   Cita(campos[i].nombre) + QStringLiteral(" IS NULL LIMIT 1"),
                               true));
        if (sqlite3_step(nulo) == SQLITE_ROW) throw ErrorMotor(NumeroError::NuloNoPermitido, campos[i].nombre);
    }
    // Defaults and the required flag live in the table's definition text, not in its rows: the
    // text is replaced in place (the storage's documented way), so rows, row numbers and the
    // auto-number's next value stay as they are, whatever the table's size.
    const QString sql = QStringLiteral("CREATE TABLE ") + Cita(tabla) + QStringLiteral(" (") +
                        columnas.join(QStringLiteral(", ")) + u')';
    SueltaLecturas();
    Interno in(*this);
    // The text goes into the schema unchecked by the storage: a definition it would refuse (a
    // default that is not a constant) would make the whole file unreadable. Parsed first, as a
    // table of the temporary schema that is never made.
    Sentencia(Prepara(
        QStringLiteral("CREATE TABLE temp.\"jet definicion nueva\" (") + columnas.join(QStringLiteral(", ")) + u')',
        true));
    EnTransaccion([&] {
        int version = 0;
        {
            Sentencia st(Prepara(QStringLiteral("PRAGMA main.schema_version"), true));
            if (sqlite3_step(st) != SQLITE_ROW) LanzaAlmacen(sqlite3_errcode(db_));
            version = sqlite3_column_int(st, 0);
        }
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        EjecutaInterno(QStringLiteral("PRAGMA main.writable_schema = ON"));
        try {
            Sentencia st(Prepara(
                QStringLiteral("UPDATE main.sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2"), true));
            EnlazaTexto(st, 1, sql);
            EnlazaTexto(st, 2, tabla);
            if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
            EjecutaInterno(QStringLiteral("PRAGMA main.schema_version = %1").arg(version + 1));
        } catch (...) {
            EjecutaInterno(QStringLiteral("PRAGMA main.writable_schema = OFF"));
            throw;
        }
        EjecutaInterno(QStringLiteral("PRAGMA main.writable_schema = OFF"));
    });
    Modificada();
}

namespace {

std::vector<DefinicionCampo>::iterator CampoDe(std::vector<DefinicionCampo>& campos, const QString& nombre) {
    return std::find_if(campos.begin(), campos.end(), [&](const DefinicionCampo& c) {
        return c.nombre.compare(nombre, Qt::CaseInsensitive) == 0;
    });
}

// A field that must exist: 3265 when it does not.
std::vector<DefinicionCampo>::iterator CampoExistente(std::vector<DefinicionCampo>& campos, const QString& nombre) {
    const auto c = CampoDe(campos, nombre);
    if (c == campos.end()) throw ErrorMotor(NumeroError::ElementoNoEncontrado, nombre);
    return c;
}

// A table about to change, by its stored name, with its fields: never a Jet file; 3376 when
// there is no such table. Named members, not a structured binding: the lambdas below capture
// them, which clang 14 refuses for bindings.
struct TablaQueCambia {
    QString nombre;
    std::vector<DefinicionCampo> campos;
};

TablaQueCambia TablaParaCambiar(Conexion& conexion, const QString& tabla) {
    conexion.ExigeEscritura();
    const auto real = conexion.NombreTabla(tabla);
    if (!real) throw ErrorMotor(NumeroError::TablaNoExiste, tabla);
    return {*real, conexion.CamposTabla(*real)};
}

} // namespace

void Conexion::AgregaCampo(const QString& tabla, const DefinicionCampo& campo,
                           const std::vector<DefinicionIndice>& indices) {
    TablaQueCambia t = TablaParaCambiar(*this, tabla);
    const QString& real = t.nombre;
    std::vector<DefinicionCampo>& campos = t.campos;
    if (CampoDe(campos, campo.nombre) != campos.end()) throw ErrorMotor(NumeroError::CampoRepetido, campo.nombre);
    if (campo.atributos & dbAutoIncrField)
        throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("añadir un autonumérico a una tabla existente"));
    // The storage reads a row written before the field existed with the field's current
    // default: every row is written again with its value, so a later default change cannot
    // reach back into old rows. The default and the required flag come after that.
    DefinicionCampo sinReglas = campo;
    sinReglas.predeterminado.clear();
    sinReglas.requerido = false;
    SueltaLecturas();
    EnTransaccion([&] {
        EjecutaInterno(QStringLiteral("ALTER TABLE main.") + Cita(real) + QStringLiteral(" ADD COLUMN ") +
                       DefinicionColumna(sinReglas));
        EjecutaInterno(QStringLiteral("UPDATE main.") + Cita(real) + QStringLiteral(" SET ") + Cita(campo.nombre) +
                       QStringLiteral(" = ") + Cita(campo.nombre));
        if (!campo.predeterminado.isEmpty() || campo.requerido) {
            campos.push_back(campo);
            CambiaDefinicion(real, campos);
        }
        for (const auto& ind : indices) CreaIndice(real, ind);
    });
    Modificada();
}

void Conexion::BorraCampo(const QString& tabla, const QString& campo) {
    TablaQueCambia t = TablaParaCambiar(*this, tabla);
    const QString& real = t.nombre;
    std::vector<DefinicionCampo>& campos = t.campos;
    const auto c = CampoExistente(campos, campo);
    for (const auto& ind : IndicesTabla(real))
        if (ind.campos.contains(c->nombre, Qt::CaseInsensitive))
            throw ErrorMotor(NumeroError::CampoEnIndice, c->nombre);
    if ((c->atributos & dbAutoIncrField) || campos.size() == 1) throw ErrorMotor(NumeroError::CampoEnIndice, c->nombre);
    SueltaLecturas();
    EjecutaInterno(QStringLiteral("ALTER TABLE main.") + Cita(real) + QStringLiteral(" DROP COLUMN ") +
                   Cita(c->nombre));
    Modificada();
}

void Conexion::CambiaCampo(const QString& tabla, const DefinicionCampo& campo) {
    TablaQueCambia t = TablaParaCambiar(*this, tabla);
    const QString& real = t.nombre;
    std::vector<DefinicionCampo>& campos = t.campos;
    const auto c = CampoExistente(campos, campo.nombre);
    if ((c->atributos | campo.atributos) & dbAutoIncrField)
        throw ErrorMotor(NumeroError::NoAdmitido,
                         QStringLiteral("cambiar un autonumérico o hacer autonumérico un campo"));
    const QString nombre = c->nombre;
    const QString predeterminado = campo.predeterminado.isEmpty() ? c->predeterminado : campo.predeterminado;
    *c = campo;
    c->nombre = nombre;
    c->predeterminado = predeterminado;
    for (const auto& ind : IndicesTabla(real))
        if (ind.primario && ind.campos.contains(nombre, Qt::CaseInsensitive)) c->requerido = true;
    EnTransaccion([&] {
        // Every stored value must fit the new type before the definition changes.
        {
            Sentencia prueba(Prepara(QStringLiteral("SELECT jet_campo(%1, %2, %3, 0) FROM main.%4")
                                         .arg(Cita(nombre))
                                         .arg(campo.tipo)
                                         .arg(campo.tamano)
                                         .arg(Cita(real)),
                                     true));
            int rc;
            while ((rc = sqlite3_step(prueba)) == SQLITE_ROW) {}
            if (rc != SQLITE_DONE) LanzaAlmacen(rc);
        }
        CambiaDefinicion(real, campos);
        // Values are stored as the new type (a number kept as text becomes a number, currency takes
        // four decimals).
        EjecutaInterno(QStringLiteral("UPDATE main.") + Cita(real) + QStringLiteral(" SET ") + Cita(nombre) +
                       QStringLiteral(" = ") + FormaGuardada(Cita(nombre), campo.tipo));
    });
    Modificada();
}

} // namespace jet
