// The one table of Jet's functions, gathered from its families, and what they share.
#include "db/jet/FuncionesJet.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "db/jet/ArgumentosJet.h"

namespace jet {

// The text is read before its byte count so that the count is in UTF-8. The length is passed
// explicitly, so embedded NUL characters are kept; SQL NULL gives a null QString.
QString TextoAlmacen(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void DevuelveTextoAlmacen(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is destroyed when this returns.
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void ErrorJetEn(sqlite3_context* ctx, long numero, const QString& texto) {
    // The slot is the function's user data; when one is set, the engine's number and text are
    // stored there for the engine to read.
    if (auto* ranura = static_cast<ErrorFuncion*>(sqlite3_user_data(ctx))) {
        ranura->numero = numero;
        ranura->texto = texto;
    }
    // The storage's message is the given text, or TextoError's text for the number when none is
    // given.
    const QByteArray m = (texto.isEmpty() ? TextoError(numero) : texto).toUtf8();
    sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
}

namespace funciones {

// The quotient rounded half to even. C++ truncates it, and the doubled remainder decides. 7 / 2
// gives q 3 and doble 2 == 2 with q odd, so q becomes 4. 5 / 2 stays 2. -7 / 2 goes from -3 to -4,
// since the signs differ.
Entero128 DivideRedondeando(Entero128 n, Entero128 d) {
    Entero128 q = n / d;
    const Entero128 r = n % d;
    const Entero128 doble = (r < 0 ? -r : r) * 2;
    const Entero128 absd = d < 0 ? -d : d;
    if (doble > absd || (doble == absd && q % 2 != 0)) q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

// Anything beyond qint64's range throws an overflow Fallo instead of wrapping.
qint64 MonedaEnRango(Entero128 escalado) {
    if (escalado > std::numeric_limits<qint64>::max() || escalado < std::numeric_limits<qint64>::min())
        throw Fallo{NumeroError::Desbordamiento};
    return static_cast<qint64>(escalado);
}

} // namespace funciones

std::span<const FuncionJet> FuncionesJet() {
    // Built once from the families; constant afterwards.
    static const std::vector<FuncionJet> todas = [] {
        std::vector<FuncionJet> v;
        for (const auto familia : {funciones::FuncionesTexto(),
                                   funciones::FuncionesNumero(),
                                   funciones::FuncionesFecha(),
                                   funciones::FuncionesConversion(),
                                   funciones::FuncionesAgregado(),
                                   funciones::FuncionesFinancieras(),
                                   funciones::FuncionesDominio(),
                                   funciones::FuncionesOperadores()})
            v.insert(v.end(), familia.begin(), familia.end());
        return v;
    }();
    return todas;
}

namespace {

// The functions Jet also writes with $: the same work, a text for an answer, and Null refused.
constexpr const char* kFormasDeTexto[] = {"Chr",
                                          "ChrW",
                                          "Format",
                                          "Hex",
                                          "LCase",
                                          "Left",
                                          "LTrim",
                                          "Mid",
                                          "Oct",
                                          "Right",
                                          "RTrim",
                                          "Space",
                                          "Str",
                                          "String",
                                          "Trim",
                                          "UCase"};

} // namespace

// "left$" is true, while "Left" (no $) and "Len$" (not listed) are false.
bool EsFormaDeTexto(const QString& nombre) {
    if (!nombre.endsWith(u'$')) return false;
    const QStringView base = QStringView(nombre).chopped(1);
    for (const char* f : kFormasDeTexto)
        if (base.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) return true;
    return false;
}

const FuncionJet* BuscaFuncionJet(const QString& nombre) {
    // A $ name resolves to the row of its base name only when it is a listed text form. "Left$$"
    // fails, because its base "Left$" is not listed.
    if (nombre.endsWith(u'$')) return EsFormaDeTexto(nombre) ? BuscaFuncionJet(nombre.chopped(1)) : nullptr;
    // Every translation looks its functions up several times: the names in Jet's order once,
    // then a binary search that changes no letter case (no allocation).
    static const std::vector<const FuncionJet*> ordenadas = [] {
        std::vector<const FuncionJet*> v;
        // Operator rows have no Jet name and cannot be looked up.
        for (const auto& f : FuncionesJet())
            if (f.nombre) v.push_back(&f);
        // The stable sort keeps table order among equal names, so the lookup returns the earliest
        // family's row.
        std::stable_sort(v.begin(), v.end(), [](const FuncionJet* a, const FuncionJet* b) {
            return QLatin1String(a->nombre).compare(QLatin1String(b->nombre), Qt::CaseInsensitive) < 0;
        });
        return v;
    }();
    const auto it =
        std::lower_bound(ordenadas.begin(), ordenadas.end(), nombre, [](const FuncionJet* f, const QString& n) {
            return n.compare(QLatin1String(f->nombre), Qt::CaseInsensitive) > 0;
        });
    return it != ordenadas.end() && nombre.compare(QLatin1String((*it)->nombre), Qt::CaseInsensitive) == 0 ? *it
                                                                                                           : nullptr;
}

} // namespace jet
