// Jet's LIKE, the check of stored values, Jet's text order and the table of Jet's functions,
// registered on every storage connection.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>

#include "db/jet/Almacen.h"
#include "db/jet/ErrorMotor.h"
#include "db/jet/FuncionesJet.h"
#include "db/jet/ValoresJet.h"

namespace jet {

namespace {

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
    sqlite3_result_int(ctx, CoincideJet(TextoAlmacen(argv[0]), 0, TextoAlmacen(argv[1]), 0) ? 1 : 0);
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
                if (clase == SQLITE_BLOB) error = NumeroError::TiposNoCoinciden;
                // A text has no more characters than UTF-8 bytes: only a long one is decoded to count them.
                else if (sqlite3_value_bytes(v) > tamano && TextoAlmacen(v).size() > tamano)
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

// Jet's general sort order: letter case never counts; a letter with an accent sorts right after
// its base letter ('arbol' < 'árbol' < 'arco'), and the same letters with the same accents in
// another case are equal ('árbol' = 'ÁRBOL').
QChar Base(QChar c) {
    if (c.decompositionTag() == QChar::Canonical) {
        const QString d = c.decomposition();
        if (!d.isEmpty()) return Base(d[0]);
    }
    return c;
}

int Signo(int v) { return (v > 0) - (v < 0); }

int ComparaJet(void*, int n1, const void* p1, int n2, const void* p2) {
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    // Plain ASCII on both sides (the usual case): case folded byte by byte.
    bool ascii = true;
    for (int i = 0; i < n1 && ascii; ++i) ascii = a[i] < 0x80;
    for (int i = 0; i < n2 && ascii; ++i) ascii = b[i] < 0x80;
    if (ascii) {
        const int n = std::min(n1, n2);
        for (int i = 0; i < n; ++i) {
            const int x = std::tolower(a[i]), y = std::tolower(b[i]);
            if (x != y) return x - y;
        }
        return Signo(n1 - n2);
    }
    const QString s1 = QString::fromUtf8(reinterpret_cast<const char*>(a), n1).toCaseFolded();
    const QString s2 = QString::fromUtf8(reinterpret_cast<const char*>(b), n2).toCaseFolded();
    const qsizetype n = std::min(s1.size(), s2.size());
    int acentos = 0; // the first difference of accent decides when the letters are the same
    for (qsizetype i = 0; i < n; ++i) {
        const QChar x = Base(s1[i]), y = Base(s2[i]);
        if (x != y) return Signo(x.unicode() - y.unicode());
        if (acentos == 0 && s1[i] != s2[i])
            acentos = (s1[i] == x) ? -1 : (s2[i] == y) ? 1 : Signo(s1[i].unicode() - s2[i].unicode());
    }
    if (s1.size() != s2.size()) return Signo(static_cast<int>(s1.size() - s2.size()));
    return acentos;
}

} // namespace

int ComparaTextoJet(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return ComparaJet(nullptr, static_cast<int>(x.size()), x.constData(), static_cast<int>(y.size()), y.constData());
}

void RegistraFunciones(sqlite3* db, ErrorFuncion* ranura) {
    sqlite3_create_collation_v2(db, "JET", SQLITE_UTF8, nullptr, ComparaJet, nullptr);
    for (const FuncionJet& f : FuncionesJet()) {
        if (!f.funcion) continue; // written as the storage's own syntax or aggregate
        // The translation has checked the count; one registration takes any number.
        const bool variable = f.maximo == kArgumentosSinLimite;
        const int tipo = f.pideTipo ? 1 : 0; // the type code comes after the arguments
        for (int n = variable ? -1 : f.minimo + tipo; n <= (variable ? -1 : f.maximo + tipo); ++n) {
            const auto registraUna = [&](const char* nombre) {
                if (f.clase == ClaseFuncion::Agregado)
                    sqlite3_create_function_v2(
                        db, nombre, n, SQLITE_UTF8, ranura, nullptr, f.funcion, f.final, nullptr);
                else
                    sqlite3_create_function_v2(db,
                                               nombre,
                                               n,
                                               SQLITE_UTF8 | (f.determinista ? SQLITE_DETERMINISTIC : 0),
                                               ranura,
                                               f.funcion,
                                               nullptr,
                                               nullptr,
                                               nullptr);
            };
            registraUna(f.almacen);
            if (f.nombreAntiguo) registraUna(QByteArray(f.nombre).toLower().constData());
        }
    }
    sqlite3_create_function_v2(
        db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FuncionLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FuncionLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "jet_campo", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, ranura, FuncionCampo, nullptr, nullptr, nullptr);
}

} // namespace jet
