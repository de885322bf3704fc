// Jet SQL to storage SQL: the entry points of the front end. A statement is read by the grammar
// into a tree (sql/ArbolJet), its names and types resolved (sql/ResolucionJet) and printed
// (sql/ImpresionJet); definitions become the engine's table and index definitions.
#include "db/jet/TraductorSQL.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <utility>

#include "db/jet/ErrorMotor.h"
#include "db/jet/sql/ArbolJet.h"
#include "db/jet/sql/DefinicionJet.h"
#include "db/jet/sql/ImpresionJet.h"
#include "db/jet/sql/ReescrituraJet.h"
#include "db/jet/sql/LexicoJet.h"
#include "db/jet/sql/ResolucionJet.h"

namespace jet {

namespace {

using namespace sql;

[[noreturn]] void NoAdmite(const QString& que) { throw ErrorMotor(NumeroError::NoAdmitido, que); }

} // namespace

// Reads the statement into a tree and lets definitions take their own path; anything else is
// resolved and printed. The Resolucion and the printing context keep pointers to the lookups, to
// the locals leidos and res, and to salida's parameter and reference lists, so those lists are
// filled in place while the tree is printed.
Traduccion TraduceSQL(const QString& jet, const BuscaConsulta& consultas, const QString& prefijoAlias,
                      const BuscaConsultaAjena& ajenas, const BuscaCampos& campos) {
    Traduccion salida;
    salida.jet = jet;
    ArbolJet arbol;
    LeeSentencia(jet, arbol);
    // When TraduceDefinicion reports true it has already filled salida for a definition, and
    // nothing is resolved or printed here.
    if (TraduceDefinicion(*arbol.raiz, salida)) return salida;
    CamposLeidos leidos;
    Resolucion res(&campos, &consultas, &salida.parametros, &leidos);
    ContextoImpresion ctx;
    ctx.prefijoAlias = prefijoAlias;
    ctx.consultas = &consultas;
    ctx.ajenas = &ajenas;
    ctx.referencias = &salida.referencias;
    ctx.parametros = &salida.parametros;
    ctx.res = &res;
    ctx.profundidad = 1;
    // The tree is rewritten first, with the query lookup and the parameter list, and the rewritten
    // tree is what gets printed; Reescribe, the resolution and the context all see the same
    // salida.parametros vector.
    salida.sql = TraduceArbol(Reescribe(arbol, &consultas, salida.parametros), ctx, salida, true);
    return salida;
}

// Unlike TraduceSQL, resolution gets no field or query lookup and an empty parameter list. The
// only names it knows are the given fields of one source, and subqueries or references are refused
// before anything is resolved.
QString TraduceExpresion(const QString& jet, bool condicion, const QString& tabla,
                         const std::vector<DefinicionCampo>& campos) {
    ArbolJet arbol;
    LeeExpresion(jet, arbol);
    // Every node of the tree is checked, and one subquery or reference anywhere throws NoAdmitido.
    Recorre(arbol.raiz, [](const Nodo* n) {
        if (n->clase == ClaseNodo::Consulta || EsReferencia(n))
            NoAdmite(QStringLiteral("subconsultas o referencias en un criterio"));
        return true;
    });
    // The fields are those given, named alone or after the table's name.
    CamposLeidos leidos;
    std::vector<ParametroJet> ninguno;
    std::vector<ReferenciaBase> referencias;
    Resolucion res(nullptr, nullptr, &ninguno, &leidos);
    FuenteFrom filas;
    // The source's storage table is jet_filas, and its name in the expression is tabla.
    filas.tabla = QStringLiteral("jet_filas");
    filas.nombre = tabla;
    filas.fijos = &campos;
    res.Entra({filas});
    ContextoImpresion ctx;
    ctx.referencias = &referencias;
    ctx.parametros = &ninguno;
    ctx.ordenTextos = condicion; // a default value is kept as the user wrote it
    ctx.res = &res;
    return ImprimeExpresion(arbol.raiz, ctx, condicion);
}

// Splits on ';', skips parts without '=' and splits each part at its first '='. The key is trimmed
// and compared without case, and the value is kept verbatim. A later DATABASE or PWD overwrites an
// earlier one, and other keys are ignored. Example: ";DATABASE=datos;pwd=a=b" gives ruta "datos"
// and clave "a=b".
std::optional<ReferenciaBase> LeeReferencia(const QString& conexion) {
    ReferenciaBase ref;
    for (const QString& parte : conexion.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype igual = parte.indexOf(u'=');
        if (igual < 0) continue;
        const QString clave = parte.left(igual).trimmed().toUpper();
        const QString valor = parte.mid(igual + 1);
        if (clave == QLatin1String("DATABASE"))
            ref.ruta = valor;
        else if (clave == QLatin1String("PWD"))
            ref.clave = valor;
    }
    // A password alone is not a reference. clave stays without a value when no PWD part is
    // present, and holds an empty string for "PWD=".
    if (ref.ruta.isEmpty()) return std::nullopt;
    return ref;
}

// Searches tiposCalculados in order, so the first pair for the column wins. 0, which no constant
// in Tipo uses, means the type is not known.
int Traduccion::TipoCalculado(int columna) const {
    for (const auto& [c, tipo] : tiposCalculados)
        if (c == columna) return tipo;
    return 0;
}

// Only currency and Yes/No values are wrapped, in the storage functions jet_amoneda and jet_asino.
// For example, dbCurrency with "?1" gives "jet_amoneda(?1)".
QString FormaGuardada(const QString& sql, int tipo) {
    if (tipo == Tipo::dbCurrency) return QStringLiteral("jet_amoneda(") + sql + u')';
    if (tipo == Tipo::dbBoolean) return QStringLiteral("jet_asino(") + sql + u')';
    return sql;
}

std::optional<QString> FechaJet(const QString& texto) {
    // Every part of the pattern is optional: a date as month/day/year or year-month-day, then a
    // time with optional seconds and AM/PM, in any letter case.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(\\d{1,2})/(\\d{1,2})/(\\d{2,4})|(\\d{4})-(\\d{1,2})-(\\d{1,2}))?"
                       "\\s*(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(AM|PM)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(texto);
    // An empty or blank text matches the all-optional pattern, so it is rejected here.
    if (!m.hasMatch() || texto.trimmed().isEmpty()) return std::nullopt;
    // Without a date part the day is 1899-12-30, so "10:00" gives "1899-12-30 10:00:00". Without a
    // time part the time is midnight.
    int anio = 1899, mes = 12, dia = 30;
    if (m.capturedLength(1)) {
        mes = m.captured(1).toInt();
        dia = m.captured(2).toInt();
        anio = m.captured(3).toInt();
        // Two-digit years 00 to 29 fall in the 2000s and 30 to 99 in the 1900s: "1/2/29" is
        // 2029-01-02 and "1/2/30" is 1930-01-02. Three-digit years are taken as written.
        if (m.capturedLength(3) == 2) anio += anio < 30 ? 2000 : 1900;
    } else if (m.capturedLength(4)) {
        anio = m.captured(4).toInt();
        mes = m.captured(5).toInt();
        dia = m.captured(6).toInt();
    }
    int hora = 0, minuto = 0, segundo = 0;
    if (m.capturedLength(7)) {
        hora = m.captured(7).toInt();
        minuto = m.captured(8).toInt();
        segundo = m.captured(9).toInt();
        const QString ampm = m.captured(10).toUpper();
        if (!ampm.isEmpty()) {
            // With AM or PM the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12 and 1 PM
            // becomes 13.
            if (hora < 1 || hora > 12) return std::nullopt;
            hora = (hora % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
        }
    }
    const QDate fecha(anio, mes, dia);
    // QDate rejects days such as 2/30. The regex allows up to two digits in each time part, so
    // 24:00 or 10:75 are rejected here.
    if (!fecha.isValid() || hora > 23 || minuto > 59 || segundo > 59) return std::nullopt;
    return QStringLiteral("%1 %2:%3:%4")
        .arg(fecha.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(hora, 2, 10, QChar(u'0'))
        .arg(minuto, 2, 10, QChar(u'0'))
        .arg(segundo, 2, 10, QChar(u'0'));
}

bool NombreValido(const QString& nombre) {
    // Rejects blank names, names over 64 characters and a leading space; a trailing space is
    // allowed.
    if (nombre.trimmed().isEmpty() || nombre.size() > 64 || nombre.startsWith(u' ')) return false;
    for (const QChar c : nombre)
        if (c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']' || c.unicode() < 32) return false;
    return true;
}

// Each declaration puts the Jet type's name ahead of the storage type word, and TipoDeAlmacen
// reads the same names back.
QString TipoAlmacen(const DefinicionCampo& campo) {
    switch (campo.tipo) {
        case Tipo::dbBoolean: return QStringLiteral("YESNO INTEGER");
        case Tipo::dbByte: return QStringLiteral("BYTE INTEGER");
        case Tipo::dbInteger: return QStringLiteral("SHORT INTEGER");
        case Tipo::dbLong:
            // Only this exact declared type can carry the storage's own row numbering.
            return (campo.atributos & dbAutoIncrField) ? QStringLiteral("INTEGER") : QStringLiteral("LONG INTEGER");
        case Tipo::dbCurrency: return QStringLiteral("CURRENCY REAL");
        case Tipo::dbSingle: return QStringLiteral("SINGLE REAL");
        case Tipo::dbDouble: return QStringLiteral("DOUBLE");
        case Tipo::dbDate: return QStringLiteral("DATETIME REAL");
        // A size of 0 or less becomes 255, for both fixed binary and text.
        case Tipo::dbBinary: return QStringLiteral("BINARY(%1) BLOB").arg(campo.tamano > 0 ? campo.tamano : 255);
        case Tipo::dbText: return QStringLiteral("TEXT(%1)").arg(campo.tamano > 0 ? campo.tamano : 255);
        case Tipo::dbLongBinary: return QStringLiteral("LONGBINARY BLOB");
        case Tipo::dbMemo: return QStringLiteral("MEMO TEXT");
        case Tipo::dbGUID: return QStringLiteral("GUID TEXT");
        // Codes not listed, for example 13 or 14, throw NoAdmitido.
        default: throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("tipo de campo %1").arg(campo.tipo));
    }
}

// Upper-cases and trims the declaration, then tries a sized TEXT(n) or BINARY(n), then the
// prefixes in the table, then the plain INTEGER that TipoAlmacen writes for an auto-number long.
// For example, "text(50)" gives (dbText, 50), "MEMO TEXT" gives (dbMemo, 0), and a bare "TEXT"
// gives nothing.
std::optional<std::pair<int, long>> TipoDeAlmacen(const QString& declarado) {
    const QString d = declarado.trimmed().toUpper();
    // The pattern is anchored only at the start, so text after the closing parenthesis is allowed.
    static const QRegularExpression conTamano(QStringLiteral("^(TEXT|BINARY)\\((\\d+)\\)"));
    if (const auto m = conTamano.match(d); m.hasMatch())
        return std::pair<int, long>{m.captured(1) == QLatin1String("TEXT") ? Tipo::dbText : Tipo::dbBinary,
                                    m.captured(2).toLong()};
    struct Fila {
        const char* prefijo;
        int tipo;
        long tamano;
    };
    static const Fila filas[] = {
        {"YESNO", Tipo::dbBoolean, 1},
        {"BYTE", Tipo::dbByte, 1},
        {"SHORT", Tipo::dbInteger, 2},
        {"LONG INTEGER", Tipo::dbLong, 4},
        {"LONGBINARY", Tipo::dbLongBinary, 0},
        {"CURRENCY", Tipo::dbCurrency, 8},
        {"SINGLE", Tipo::dbSingle, 4},
        {"DOUBLE", Tipo::dbDouble, 8},
        {"DATETIME", Tipo::dbDate, 8},
        {"MEMO", Tipo::dbMemo, 0},
        {"GUID", Tipo::dbGUID, 16},
    };
    for (const auto& f : filas)
        if (d.startsWith(QLatin1String(f.prefijo))) return std::pair<int, long>{f.tipo, f.tamano};
    // INTEGER is matched exactly and after the table, so "SHORT INTEGER" and "LONG INTEGER" never
    // reach this check.
    if (d == QLatin1String("INTEGER")) return std::pair<int, long>{Tipo::dbLong, 4};
    return std::nullopt;
}

// Example: a"b becomes "a""b".
QString Cita(const QString& nombre) { return u'"' + QString(nombre).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

} // namespace jet
