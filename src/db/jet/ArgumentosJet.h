// What every family of Jet's functions shares: the arguments of one call read as Jet converts
// them, the refusal of a value as an engine error, and the one wrapper that turns both into a
// storage function. Only the files of the function table include it.
#pragma once

#include <sqlite3.h>

#include <QDateTime>
#include <cmath>
#include <optional>
#include <span>

#include "db/jet/ErrorMotor.h"
#include "db/jet/FuncionesJet.h"
#include "db/jet/TraductorSQL.h"
#include "db/jet/ValoresJet.h"

namespace jet::funciones {

// A value that Jet refuses in an expression: the function fails with this engine error.
struct Fallo {
    long numero;
    QString texto = {}; // empty: the number's own text
};

[[noreturn]] inline void NoCoinciden() { throw Fallo{NumeroError::TiposNoCoinciden}; }
[[noreturn]] inline void ArgumentoNoValido() { throw Fallo{NumeroError::ArgumentoNoValido}; }

inline std::optional<double> NumeroDeTexto(const QString& s) {
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

// The arguments of one call, read as Jet converts them.
struct Args {
    sqlite3_context* ctx;
    int n;
    sqlite3_value** v;

    int Clase(int i) const { return sqlite3_value_type(v[i]); }
    bool Nulo(int i) const { return i < n && Clase(i) == SQLITE_NULL; }
    bool Hay(int i) const { return i < n && !Nulo(i); }
    QString Texto(int i) const {
        switch (Clase(i)) {
            case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v[i]));
            case SQLITE_FLOAT: return TextoNumero(sqlite3_value_double(v[i]));
            case SQLITE_BLOB: NoCoinciden();
            default: return TextoAlmacen(v[i]);
        }
    }
    double Numero(int i) const {
        switch (Clase(i)) {
            case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v[i]));
            case SQLITE_FLOAT: return sqlite3_value_double(v[i]);
            case SQLITE_TEXT:
                if (const auto d = NumeroDeTexto(TextoAlmacen(v[i]))) return *d;
                NoCoinciden();
            default: NoCoinciden();
        }
    }
    // Whole numbers are rounded as Jet rounds them: halves to the even neighbour.
    qint64 Entero(int i) const {
        if (Clase(i) == SQLITE_INTEGER) return sqlite3_value_int64(v[i]);
        const double d = std::nearbyint(Numero(i));
        if (!(std::fabs(d) < 9.2e18)) throw Fallo{NumeroError::Desbordamiento};
        return static_cast<qint64>(d);
    }
    // A currency argument as its scaled whole number (rounded as Jet rounds it).
    qint64 Moneda(int i) const {
        qint64 escalado;
        if (Clase(i) == SQLITE_INTEGER) {
            if (__builtin_mul_overflow(sqlite3_value_int64(v[i]), kEscalaMoneda, &escalado))
                throw Fallo{NumeroError::Desbordamiento};
            return escalado;
        }
        const auto e = EscalaMoneda(Numero(i));
        if (!e) throw Fallo{NumeroError::Desbordamiento};
        return *e;
    }
    // A date argument: a day number, or a text that reads as a date.
    double Dia(int i) const {
        switch (Clase(i)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: return sqlite3_value_double(v[i]);
            case SQLITE_TEXT:
                if (const auto d = DiaDeTexto(TextoAlmacen(v[i]))) return *d;
                if (const auto d = NumeroDeTexto(TextoAlmacen(v[i]))) return *d;
                NoCoinciden();
            default: NoCoinciden();
        }
    }
    QDateTime Fecha(int i) const {
        const auto f = FechaDeDia(Dia(i));
        if (!f) ArgumentoNoValido();
        return *f;
    }

    void Devuelve(const QString& s) const { DevuelveTextoAlmacen(ctx, s); }
    void Devuelve(double d) const {
        if (!std::isfinite(d)) throw Fallo{NumeroError::Desbordamiento};
        sqlite3_result_double(ctx, d);
    }
    void DevuelveEntero(qint64 i) const { sqlite3_result_int64(ctx, i); }
    void DevuelveMoneda(qint64 escalado) const { sqlite3_result_double(ctx, ValorMoneda(escalado)); }
    void DevuelveFecha(const QDateTime& f) const { Devuelve(DiaDeFecha(f)); }
    void DevuelveNulo() const { sqlite3_result_null(ctx); }
};

// Every function of the table goes through here: Null in any argument gives Null unless the
// function handles it, and a refused value becomes the engine's error.
template <void (*F)(const Args&), bool kNuloPropaga = true>
void Llama(sqlite3_context* ctx, int n, sqlite3_value** v) {
    const Args a{ctx, n, v};
    if (kNuloPropaga)
        for (int i = 0; i < n; ++i)
            if (a.Nulo(i)) return a.DevuelveNulo();
    try {
        F(a);
    } catch (const Fallo& f) {
        ErrorJetEn(ctx, f.numero, f.texto);
    }
}

// A quotient of whole numbers rounded as Jet rounds: halves to the even neighbour.
__extension__ using Entero128 = __int128; // room for the product of two scaled values
Entero128 DivideRedondeando(Entero128 n, Entero128 d);
// A scaled currency value, or overflow when it does not fit.
qint64 MonedaEnRango(Entero128 escalado);

// Names of the months and days as the products' users read them.
inline constexpr const char* kMeses[] = {"enero",
                                         "febrero",
                                         "marzo",
                                         "abril",
                                         "mayo",
                                         "junio",
                                         "julio",
                                         "agosto",
                                         "septiembre",
                                         "octubre",
                                         "noviembre",
                                         "diciembre"};
inline constexpr const char* kDias[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};

// The families of the table, one per file.
using C = ClaseFuncion;
std::span<const FuncionJet> FuncionesTexto();
std::span<const FuncionJet> FuncionesNumero();
std::span<const FuncionJet> FuncionesFecha();
std::span<const FuncionJet> FuncionesConversion();
std::span<const FuncionJet> FuncionesAgregado();
std::span<const FuncionJet> FuncionesFinancieras();
std::span<const FuncionJet> FuncionesDominio();
std::span<const FuncionJet> FuncionesOperadores();

} // namespace jet::funciones
