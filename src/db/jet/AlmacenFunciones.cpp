// The Jet functions and Jet's LIKE, registered on every storage connection.
#include <sqlite3.h>

#include <QDateTime>
#include <cfloat>
#include <cmath>

#include "db/jet/Almacen.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/ValoresJet.h"

namespace jet {

namespace {

QString Texto(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void DevuelveTexto(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// Jet's LIKE: * any run, ? one character, # one digit, [abc], [a-z], [!abc]; case ignored.
bool CoincideJet(const QString& patron, qsizetype p, const QString& texto, qsizetype t) {
    while (p < patron.size()) {
        const QChar c = patron[p];
        if (c == u'*') {
            while (p < patron.size() && patron[p] == u'*') ++p;
            if (p == patron.size()) return true;
            for (qsizetype k = t; k <= texto.size(); ++k)
                if (CoincideJet(patron, p, texto, k)) return true;
            return false;
        }
        if (t >= texto.size()) return false;
        const QChar x = texto[t];
        if (c == u'?') {
            ++p;
        } else if (c == u'#') {
            if (!x.isDigit()) return false;
            ++p;
        } else if (c == u'[') {
            const qsizetype cierre = patron.indexOf(u']', p + 1);
            if (cierre < 0) return false; // malformed pattern matches nothing
            QString clase = patron.mid(p + 1, cierre - p - 1);
            bool niega = clase.startsWith(u'!');
            if (niega) clase.remove(0, 1);
            bool dentro = false;
            const QChar xf = x.toCaseFolded();
            for (qsizetype k = 0; k < clase.size(); ++k) {
                if (k + 2 < clase.size() && clase[k + 1] == u'-') {
                    const QChar a = clase[k].toCaseFolded(), b = clase[k + 2].toCaseFolded();
                    if (xf >= a && xf <= b) dentro = true;
                    k += 2;
                } else if (clase[k].toCaseFolded() == xf) {
                    dentro = true;
                }
            }
            if (dentro == niega) return false;
            p = cierre + 1;
        } else {
            if (c.toCaseFolded() != x.toCaseFolded()) return false;
            ++p;
        }
        ++t;
    }
    return t == texto.size();
}

void FuncionLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2) {
        sqlite3_result_error(ctx, "ESCAPE no admitido", -1);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, CoincideJet(Texto(argv[0]), 0, Texto(argv[1]), 0) ? 1 : 0);
}

bool AlgunNulo(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return true;
        }
    }
    return false;
}

void FuncionUCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv)) DevuelveTexto(ctx, Texto(argv[0]).toUpper());
}
void FuncionLCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv)) DevuelveTexto(ctx, Texto(argv[0]).toLower());
}
void FuncionLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv)) sqlite3_result_int64(ctx, Texto(argv[0]).size());
}
void FuncionLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv))
        DevuelveTexto(ctx, Texto(argv[0]).left(std::max<qint64>(0, sqlite3_value_int64(argv[1]))));
}
void FuncionRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!AlgunNulo(ctx, argc, argv))
        DevuelveTexto(ctx, Texto(argv[0]).right(std::max<qint64>(0, sqlite3_value_int64(argv[1]))));
}
void FuncionMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AlgunNulo(ctx, argc, argv)) return;
    const qint64 inicio = sqlite3_value_int64(argv[1]);
    if (inicio < 1) {
        sqlite3_result_error(ctx, "Mid: el inicio debe ser 1 o mayor", -1);
        return;
    }
    const qint64 largo = argc > 2 ? std::max<qint64>(0, sqlite3_value_int64(argv[2])) : -1;
    DevuelveTexto(ctx, Texto(argv[0]).mid(inicio - 1, largo));
}
void FuncionNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_int(ctx, 0);
}
void FuncionNow(sqlite3_context* ctx, int, sqlite3_value**) {
    const QDateTime ahora = QDateTime::currentDateTime();
    sqlite3_result_double(
        ctx, DiaDeFecha(QDateTime(ahora.date(), QTime(0, 0).addSecs(ahora.time().msecsSinceStartOfDay() / 1000))));
}
void FuncionDate(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_double(ctx, DiaDeFecha(QDateTime(QDate::currentDate(), QTime(0, 0))));
}

void ErrorJetEn(sqlite3_context* ctx, long numero) {
    const QByteArray m = "jet:" + QByteArray::number(static_cast<qlonglong>(numero));
    sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
}

// The check every stored value passes: jet_campo(value, type code, size, primary key). Returns 1
// or fails with the engine's error, so nothing of a statement with a bad value is stored.
void FuncionCampo(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int tipo = sqlite3_value_int(argv[1]);
    const qint64 tamano = sqlite3_value_int64(argv[2]);
    const int clase = sqlite3_value_type(v);
    auto rango = [&](double minimo, double maximo) {
        if (clase != SQLITE_INTEGER && clase != SQLITE_FLOAT) return NumeroError::TiposNoCoinciden;
        const double d = sqlite3_value_double(v);
        return d < minimo || d > maximo ? NumeroError::Desbordamiento : 0L;
    };
    auto entero = [&](double minimo, double maximo) {
        const long r = rango(minimo, maximo);
        if (r == 0 && clase == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (d != std::trunc(d)) return NumeroError::TiposNoCoinciden;
        }
        return r;
    };
    long error = 0;
    if (clase == SQLITE_NULL) {
        if (sqlite3_value_int(argv[3]) != 0)
            error = NumeroError::ClaveNula;
        else if (tipo == Tipo::dbBoolean)
            error = NumeroError::NuloNoVariante;
    } else {
        switch (tipo) {
            case Tipo::dbText:
                if (clase == SQLITE_BLOB)
                    error = NumeroError::TiposNoCoinciden;
                else if (Texto(v).size() > tamano)
                    error = NumeroError::CampoPequeno;
                break;
            case Tipo::dbBinary:
                if (sqlite3_value_bytes(v) > tamano) error = NumeroError::CampoPequeno;
                break;
            case Tipo::dbByte: error = entero(0, 255); break;
            case Tipo::dbInteger: error = entero(-32768, 32767); break;
            case Tipo::dbLong: error = entero(-2147483648.0, 2147483647.0); break;
            case Tipo::dbBoolean: error = rango(-DBL_MAX, DBL_MAX); break;
            case Tipo::dbSingle: error = rango(-3.402823466e38, 3.402823466e38); break;
            case Tipo::dbDouble: error = rango(-DBL_MAX, DBL_MAX); break;
            case Tipo::dbCurrency: error = rango(-922337203685477.5808, 922337203685477.5807); break;
            case Tipo::dbDate: error = rango(kPrimerDia, kUltimoDia + 1e-6); break;
            default: break;
        }
    }
    if (error != 0)
        ErrorJetEn(ctx, error);
    else
        sqlite3_result_int(ctx, 1);
}

} // namespace

void RegistraFunciones(sqlite3* db) {
    struct Funcion {
        const char* nombre;
        int argumentos;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
        bool determinista;
    };
    static const Funcion funciones[] = {
        {"like", 2, FuncionLike, true},
        {"like", 3, FuncionLike, true},
        {"ucase", 1, FuncionUCase, true},
        {"lcase", 1, FuncionLCase, true},
        {"len", 1, FuncionLen, true},
        {"left", 2, FuncionLeft, true},
        {"right", 2, FuncionRight, true},
        {"mid", 2, FuncionMid, true},
        {"mid", 3, FuncionMid, true},
        {"nz", 1, FuncionNz, true},
        {"nz", 2, FuncionNz, true},
        {"now", 0, FuncionNow, false},
        {"date", 0, FuncionDate, false},
        {"jet_campo", 4, FuncionCampo, true},
    };
    for (const auto& f : funciones)
        sqlite3_create_function_v2(db,
                                   f.nombre,
                                   f.argumentos,
                                   SQLITE_UTF8 | (f.determinista ? SQLITE_DETERMINISTIC : 0),
                                   nullptr,
                                   f.f,
                                   nullptr,
                                   nullptr,
                                   nullptr);
}

} // namespace jet
