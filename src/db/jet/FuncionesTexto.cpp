// Jet's text functions.
#include "db/jet/ArgumentosJet.h"

#include "platform/Textos.h"

namespace jet::funciones {

namespace {

void Len(const Args& a) { a.DevuelveEntero(a.Texto(0).size()); }
void UCase(const Args& a) { a.Devuelve(a.Texto(0).toUpper()); }
void LCase(const Args& a) { a.Devuelve(a.Texto(0).toLower()); }

qint64 NoNegativo(const Args& a, int i) {
    const qint64 n = a.Entero(i);
    if (n < 0) ArgumentoNoValido();
    return n;
}

void Left(const Args& a) { a.Devuelve(a.Texto(0).left(NoNegativo(a, 1))); }
void Right(const Args& a) { a.Devuelve(a.Texto(0).right(NoNegativo(a, 1))); }

void Mid(const Args& a) {
    const qint64 inicio = a.Entero(1);
    if (inicio < 1) ArgumentoNoValido();
    a.Devuelve(a.Texto(0).mid(inicio - 1, a.n > 2 ? NoNegativo(a, 2) : -1));
}

QString QuitaEspacios(QString s, bool izquierda, bool derecha) {
    qsizetype i = 0, j = s.size();
    if (izquierda)
        while (i < j && s[i] == u' ') ++i;
    if (derecha)
        while (j > i && s[j - 1] == u' ') --j;
    return s.mid(i, j - i);
}

void Trim(const Args& a) { a.Devuelve(QuitaEspacios(a.Texto(0), true, true)); }
void LTrim(const Args& a) { a.Devuelve(QuitaEspacios(a.Texto(0), true, false)); }
void RTrim(const Args& a) { a.Devuelve(QuitaEspacios(a.Texto(0), false, true)); }

constexpr qint64 kTextoMaximo = 65535; // longer results would only come from a mistake

void Space(const Args& a) {
    const qint64 n = NoNegativo(a, 0);
    if (n > kTextoMaximo) ArgumentoNoValido();
    a.Devuelve(QString(n, u' '));
}

void String(const Args& a) {
    const qint64 n = NoNegativo(a, 0);
    if (n > kTextoMaximo) ArgumentoNoValido();
    QChar c;
    if (a.Clase(1) == SQLITE_TEXT) {
        const QString s = a.Texto(1);
        if (s.isEmpty()) ArgumentoNoValido();
        c = s[0];
    } else {
        c = QChar(static_cast<char16_t>(a.Entero(1) & 0xFF));
    }
    a.Devuelve(QString(n, c));
}

// Comparison of texts in functions: Jet compares as text (case ignored) unless told 0 (binary);
// -1 (the module's option) and 2 (the database's order) are text comparisons in a query.
Qt::CaseSensitivity Comparacion(const Args& a, int i) {
    if (i >= a.n) return Qt::CaseInsensitive;
    if (a.Nulo(i)) throw Fallo{NumeroError::UsoNoValidoNulo};
    const qint64 modo = a.Entero(i);
    if (modo < -1 || modo > 2) ArgumentoNoValido();
    return modo == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// InStr([start,] text, sought[, compare]): the 1-based position, 0 when absent.
void InStr(const Args& a) {
    const bool conInicio = a.n >= 3;
    const int t = conInicio ? 1 : 0;
    const qint64 inicio = conInicio ? a.Entero(0) : 1;
    if (inicio < 1) ArgumentoNoValido();
    if (a.Nulo(t) || a.Nulo(t + 1)) return a.DevuelveNulo();
    const QString texto = a.Texto(t), buscado = a.Texto(t + 1);
    if (inicio > texto.size()) return a.DevuelveEntero(buscado.isEmpty() && inicio == texto.size() + 1 ? inicio : 0);
    a.DevuelveEntero(texto.indexOf(buscado, inicio - 1, Comparacion(a, 3)) + 1);
}

// Replace(text, sought, new[, start[, count[, compare]]]): as Jet, the text before start is dropped.
void Replace(const Args& a) {
    if (a.Nulo(0) || a.Nulo(1) || a.Nulo(2)) return a.DevuelveNulo();
    const qint64 inicio = a.Hay(3) ? a.Entero(3) : 1;
    const qint64 veces = a.Hay(4) ? a.Entero(4) : -1;
    if (inicio < 1 || veces < -1) ArgumentoNoValido();
    const QString texto = a.Texto(0).mid(inicio - 1), buscado = a.Texto(1), nuevo = a.Texto(2);
    if (buscado.isEmpty() || veces == 0) return a.Devuelve(texto);
    const auto cs = Comparacion(a, 5);
    QString r;
    qsizetype desde = 0;
    qint64 hechas = 0;
    for (qsizetype p; (veces < 0 || hechas < veces) && (p = texto.indexOf(buscado, desde, cs)) >= 0; ++hechas) {
        r += texto.mid(desde, p - desde) + nuevo;
        desde = p + buscado.size();
    }
    a.Devuelve(r + texto.mid(desde));
}

// InStrRev(text, sought[, start[, compare]]): the last position at or before start (-1: the end).
void InStrRev(const Args& a) {
    if (a.Nulo(0) || a.Nulo(1)) return a.DevuelveNulo();
    const QString texto = a.Texto(0), buscado = a.Texto(1);
    const qint64 inicio = a.n > 2 ? a.Entero(2) : -1;
    if (inicio == 0 || inicio < -1) ArgumentoNoValido();
    const auto cs = Comparacion(a, 3);
    if (texto.isEmpty() || inicio > texto.size()) return a.DevuelveEntero(0);
    if (buscado.isEmpty()) return a.DevuelveEntero(inicio == -1 ? texto.size() : inicio);
    // The match must lie wholly within the first start characters.
    const QString parte = inicio == -1 ? texto : texto.left(inicio);
    a.DevuelveEntero(parte.lastIndexOf(buscado, -1, cs) + 1);
}

// StrComp(a, b[, compare]): -1, 0 or 1; a text comparison follows the database's sort order,
// so it agrees with = and ORDER BY.
void StrComp(const Args& a) {
    if (a.Nulo(0) || a.Nulo(1)) {
        if (a.n > 2) Comparacion(a, 2); // a Null or wrong compare is refused all the same
        return a.DevuelveNulo();
    }
    const QString x = a.Texto(0), y = a.Texto(1);
    const int r = Comparacion(a, 2) == Qt::CaseSensitive ? x.compare(y, Qt::CaseSensitive) : ComparaTextoJet(x, y);
    a.DevuelveEntero((r > 0) - (r < 0));
}

void StrReverse(const Args& a) {
    if (a.Nulo(0)) throw Fallo{NumeroError::UsoNoValidoNulo};
    const QString s = a.Texto(0);
    QString r;
    r.reserve(s.size());
    for (qsizetype i = s.size(); i > 0; --i) {
        // A character outside the basic plane is two code units that keep their order.
        if (i >= 2 && s[i - 1].isLowSurrogate() && s[i - 2].isHighSurrogate()) {
            r += s.mid(i - 2, 2);
            --i;
        } else {
            r += s[i - 1];
        }
    }
    a.Devuelve(r);
}

// StrConv(text, conversion): 1 upper case, 2 lower case, 3 the first letter of every word in
// upper case and the rest in lower. The conversions of East Asian scripts and of byte strings
// have no meaning for the products' texts and are refused.
void StrConv(const Args& a) {
    const QString s = a.Texto(0);
    switch (a.Entero(1)) {
        case 1: return a.Devuelve(s.toUpper());
        case 2: return a.Devuelve(s.toLower());
        case 3: {
            QString r = s.toLower();
            bool inicio = true;
            for (QChar& c : r) {
                if (inicio && c.isLetter()) c = c.toUpper();
                inicio = c.isSpace() || c == QChar(0);
            }
            return a.Devuelve(r);
        }
        default: ArgumentoNoValido();
    }
}

// Asc: the code of the first character in the ANSI code page; AscW: its Unicode code.
void Asc(const Args& a) {
    const QString s = a.Texto(0);
    if (s.isEmpty()) ArgumentoNoValido();
    a.DevuelveEntero(static_cast<unsigned char>(CodificaWindows1252(s.left(1)).at(0)));
}

void AscW(const Args& a) {
    const QString s = a.Texto(0);
    if (s.isEmpty()) ArgumentoNoValido();
    a.DevuelveEntero(s[0].unicode());
}

// Chr: the character of an ANSI code (0-255); ChrW: of a Unicode code.
void Chr(const Args& a) {
    const qint64 n = a.Entero(0);
    if (n < 0 || n > 255) ArgumentoNoValido();
    a.Devuelve(DecodificaWindows1252(QByteArray(1, static_cast<char>(n))));
}

void ChrW(const Args& a) {
    qint64 n = a.Entero(0);
    if (n < -32768 || n > 65535) ArgumentoNoValido();
    if (n < 0) n += 65536;
    a.Devuelve(QString(QChar(static_cast<char16_t>(n))));
}

constexpr FuncionJet kFunciones[] = {
    // clang-format off
    {.nombre = "Len", .almacen = "jet_len", .minimo = 1, .maximo = 1, .funcion = Llama<Len>, .nombreAntiguo = true},
    {.nombre = "Left", .almacen = "jet_left", .minimo = 2, .maximo = 2, .funcion = Llama<Left>, .nombreAntiguo = true, .tipo = Tipo::dbText},
    {.nombre = "Right", .almacen = "jet_right", .minimo = 2, .maximo = 2, .funcion = Llama<Right>, .nombreAntiguo = true, .tipo = Tipo::dbText},
    {.nombre = "Mid", .almacen = "jet_mid", .minimo = 2, .maximo = 3, .funcion = Llama<Mid>, .nombreAntiguo = true, .tipo = Tipo::dbText},
    {.nombre = "InStr", .almacen = "jet_instr", .minimo = 2, .maximo = 4, .funcion = Llama<InStr, false>},
    {.nombre = "LCase", .almacen = "jet_lcase", .minimo = 1, .maximo = 1, .funcion = Llama<LCase>, .nombreAntiguo = true, .tipo = Tipo::dbText},
    {.nombre = "UCase", .almacen = "jet_ucase", .minimo = 1, .maximo = 1, .funcion = Llama<UCase>, .nombreAntiguo = true, .tipo = Tipo::dbText},
    {.nombre = "Trim", .almacen = "jet_trim", .minimo = 1, .maximo = 1, .funcion = Llama<Trim>, .tipo = Tipo::dbText},
    {.nombre = "LTrim", .almacen = "jet_ltrim", .minimo = 1, .maximo = 1, .funcion = Llama<LTrim>, .tipo = Tipo::dbText},
    {.nombre = "RTrim", .almacen = "jet_rtrim", .minimo = 1, .maximo = 1, .funcion = Llama<RTrim>, .tipo = Tipo::dbText},
    {.nombre = "Space", .almacen = "jet_space", .minimo = 1, .maximo = 1, .funcion = Llama<Space>, .tipo = Tipo::dbText},
    {.nombre = "String", .almacen = "jet_string", .minimo = 2, .maximo = 2, .funcion = Llama<String>, .tipo = Tipo::dbText},
    {.nombre = "InStrRev", .almacen = "jet_instrrev", .minimo = 2, .maximo = 4, .funcion = Llama<InStrRev, false>, .tipo = Tipo::dbLong},
    {.nombre = "StrComp", .almacen = "jet_strcomp", .minimo = 2, .maximo = 3, .funcion = Llama<StrComp, false>, .tipo = Tipo::dbInteger},
    {.nombre = "StrReverse", .almacen = "jet_strreverse", .minimo = 1, .maximo = 1, .funcion = Llama<StrReverse, false>, .tipo = Tipo::dbText},
    {.nombre = "StrConv", .almacen = "jet_strconv", .minimo = 2, .maximo = 3, .funcion = Llama<StrConv>, .tipo = Tipo::dbText},
    {.nombre = "Asc", .almacen = "jet_asc", .minimo = 1, .maximo = 1, .funcion = Llama<Asc>, .tipo = Tipo::dbInteger},
    {.nombre = "AscW", .almacen = "jet_ascw", .minimo = 1, .maximo = 1, .funcion = Llama<AscW>, .tipo = Tipo::dbLong},
    {.nombre = "Chr", .almacen = "jet_chr", .minimo = 1, .maximo = 1, .funcion = Llama<Chr>, .tipo = Tipo::dbText},
    {.nombre = "ChrW", .almacen = "jet_chrw", .minimo = 1, .maximo = 1, .funcion = Llama<ChrW>, .tipo = Tipo::dbText},
    {.nombre = "Replace", .almacen = "jet_replace", .minimo = 3, .maximo = 6, .funcion = Llama<Replace, false>, .tipo = Tipo::dbText},
    // clang-format on
};

} // namespace

std::span<const FuncionJet> FuncionesTexto() { return kFunciones; }

} // namespace jet::funciones
