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
#include "db/jet/sql/ImpresionJet.h"
#include "db/jet/sql/LexicoJet.h"
#include "db/jet/sql/ResolucionJet.h"

namespace jet {

namespace {

using namespace sql;

[[noreturn]] void Sintaxis(const QString& detalle) { throw ErrorMotor(NumeroError::ErrorSintaxis, detalle); }

[[noreturn]] void NoAdmite(const QString& que) { throw ErrorMotor(NumeroError::NoAdmitido, que); }

QString NombreDe(const Token& t) {
    if (t.tipo == Lex::Nombre || t.tipo == Lex::NombreCitado) return t.texto;
    Sintaxis(QStringLiteral("se esperaba un nombre"));
}
// A whole number written in a DDL statement, with its sign.
long EnteroDDL(const std::vector<Token>& t, size_t& i, size_t fin) {
    bool negativo = false;
    if (i < fin && (EsOp(t[i], "-") || EsOp(t[i], "+"))) negativo = EsOp(t[i++], "-");
    bool ok = false;
    const long n = i < fin && t[i].tipo == Lex::Numero ? t[i].texto.toLong(&ok) : 0;
    if (!ok) Sintaxis(QStringLiteral("se esperaba un número entero"));
    ++i;
    return negativo ? -n : n;
}

DefinicionCampo TipoDDL(const std::vector<Token>& t, size_t& i, size_t fin) {
    DefinicionCampo c;
    if (i >= fin || t[i].tipo != Lex::Nombre) Sintaxis(QStringLiteral("se esperaba un tipo de campo"));
    const QString tipo = t[i].texto.toUpper();
    const bool autonumerico =
        tipo == QLatin1String("COUNTER") || tipo == QLatin1String("AUTOINCREMENT") || tipo == QLatin1String("IDENTITY");
    ++i;
    std::optional<long> tamano;
    if (i < fin && EsOp(t[i], "(")) {
        ++i;
        const long primero = EnteroDDL(t, i, fin);
        if (autonumerico) {
            // COUNTER(seed, increment)
            if (i >= fin || !EsOp(t[i], ",")) Sintaxis(QStringLiteral("se esperaba COUNTER(inicio, incremento)"));
            ++i;
            const long incremento = EnteroDDL(t, i, fin);
            // The storage numbers rows upwards one by one, from 1 at the lowest.
            if (incremento != 1) NoAdmite(QStringLiteral("un autonumérico con incremento distinto de 1"));
            if (primero < 1) NoAdmite(QStringLiteral("un autonumérico que empieza por debajo de 1"));
            c.semilla = primero;
        } else {
            if (primero <= 0) Sintaxis(QStringLiteral("tamaño de campo no válido"));
            tamano = primero;
        }
        if (i >= fin || !EsOp(t[i], ")")) Sintaxis(QStringLiteral("tamaño de campo no válido"));
        ++i;
    }
    struct Fila {
        const char* nombres;
        int tipo;
        long tamano;
        bool admiteTamano;
    };
    static const Fila filas[] = {
        {" TEXT VARCHAR CHAR CHARACTER STRING ALPHANUMERIC NCHAR NVARCHAR ", Tipo::dbText, 255, true},
        {" MEMO LONGTEXT LONGCHAR NOTE NTEXT ", Tipo::dbMemo, 0, false},
        {" BYTE TINYINT INTEGER1 ", Tipo::dbByte, 1, false},
        {" SHORT SMALLINT INTEGER2 ", Tipo::dbInteger, 2, false},
        {" LONG INT INTEGER INTEGER4 ", Tipo::dbLong, 4, false},
        {" COUNTER AUTOINCREMENT IDENTITY ", Tipo::dbLong, 4, false},
        {" SINGLE REAL FLOAT4 IEEESINGLE ", Tipo::dbSingle, 4, false},
        {" DOUBLE FLOAT FLOAT8 NUMBER IEEEDOUBLE ", Tipo::dbDouble, 8, false},
        {" CURRENCY MONEY ", Tipo::dbCurrency, 8, false},
        {" DATETIME DATE TIME TIMESTAMP ", Tipo::dbDate, 8, false},
        {" YESNO BIT LOGICAL LOGICAL1 BOOLEAN ", Tipo::dbBoolean, 1, false},
        {" LONGBINARY OLEOBJECT GENERAL IMAGE ", Tipo::dbLongBinary, 0, false},
        {" BINARY VARBINARY ", Tipo::dbBinary, 255, true},
        {" GUID UNIQUEIDENTIFIER ", Tipo::dbGUID, 16, false},
    };
    for (const auto& f : filas) {
        if (QString::fromLatin1(f.nombres).contains(u' ' + tipo + u' ')) {
            if (tamano && !f.admiteTamano) Sintaxis(QStringLiteral("el tipo %1 no lleva tamaño").arg(tipo));
            c.tipo = f.tipo;
            c.tamano = tamano.value_or(f.tamano);
            if (c.tipo == Tipo::dbText && c.tamano > 255)
                Sintaxis(QStringLiteral("un campo de texto tiene como máximo 255 caracteres"));
            if (autonumerico) c.atributos = dbAutoIncrField;
            return c;
        }
    }
    NoAdmite(QStringLiteral("tipo de campo %1").arg(tipo));
}

QString ValorPredeterminado(const std::vector<Token>& t, size_t& i, size_t fin) {
    QString texto;
    if (i < fin && (EsOp(t[i], "-") || EsOp(t[i], "+"))) texto = t[i++].texto;
    if (i >= fin) Sintaxis(QStringLiteral("falta el valor de DEFAULT"));
    const Token& k = t[i++];
    switch (k.tipo) {
        case Lex::Numero: return texto + k.texto;
        case Lex::Cadena:
            if (!texto.isEmpty()) break;
            return u'"' + QString(k.texto).replace(u'"', QStringLiteral("\"\"")) + u'"';
        case Lex::Fecha:
            if (texto.isEmpty() && FechaJet(k.texto)) return u'#' + k.texto + u'#';
            break;
        case Lex::Nombre:
            if (texto.isEmpty() && (Es(k, "TRUE") || Es(k, "FALSE") || Es(k, "NULL"))) return k.texto;
            break;
        default: break;
    }
    NoAdmite(QStringLiteral("DEFAULT que no es un valor literal"));
}

// The fields of an index or constraint, each ascending or descending, into the definition.
void ListaCampos(const std::vector<Token>& t, size_t& i, size_t fin, DefinicionIndice& indice) {
    if (i >= fin || !EsOp(t[i], "(")) Sintaxis(QStringLiteral("se esperaba '(' con la lista de campos"));
    ++i;
    while (true) {
        if (i >= fin) Sintaxis(QStringLiteral("lista de campos sin cerrar"));
        indice.campos << NombreDe(t[i++]);
        bool descendente = false;
        if (i < fin && (Es(t[i], "ASC") || Es(t[i], "DESC"))) descendente = Es(t[i++], "DESC");
        indice.descendentes << descendente;
        if (i < fin && EsOp(t[i], ",")) {
            ++i;
            continue;
        }
        if (i < fin && EsOp(t[i], ")")) {
            ++i;
            return;
        }
        Sintaxis(QStringLiteral("lista de campos mal formada"));
    }
}

bool EmpiezaRestriccion(const Token& k) {
    return Es(k, "CONSTRAINT") || Es(k, "PRIMARY") || Es(k, "UNIQUE") || Es(k, "FOREIGN") || Es(k, "REFERENCES");
}

// A constraint of CREATE or ALTER TABLE: "[CONSTRAINT name] PRIMARY KEY|UNIQUE [(fields)]";
// written after a field (campo not empty) it takes that field. Gives the index it makes.
DefinicionIndice Restriccion(const std::vector<Token>& t, size_t& i, size_t fin, const QString& campo,
                             const std::vector<DefinicionIndice>& previos) {
    DefinicionIndice ind;
    if (Es(t[i], "CONSTRAINT")) {
        if (i + 2 >= fin) Sintaxis(QStringLiteral("restricción incompleta"));
        ind.nombre = NombreDe(t[i + 1]);
        i += 2;
    }
    if (Es(t[i], "PRIMARY")) {
        if (i + 1 >= fin || !Es(t[i + 1], "KEY")) Sintaxis(QStringLiteral("se esperaba PRIMARY KEY"));
        i += 2;
        ind.primario = ind.unico = true;
        if (ind.nombre.isEmpty()) ind.nombre = QStringLiteral("PrimaryKey");
    } else if (Es(t[i], "UNIQUE")) {
        ++i;
        ind.unico = true;
        if (ind.nombre.isEmpty()) {
            const auto unicos =
                std::count_if(previos.begin(), previos.end(), [](const auto& p) { return !p.primario; });
            ind.nombre = QStringLiteral("Index_%1").arg(unicos + 1);
        }
    } else if (Es(t[i], "FOREIGN") || Es(t[i], "REFERENCES")) {
        NoAdmite(QStringLiteral("claves externas"));
    } else {
        Sintaxis(QStringLiteral("restricción no reconocida"));
    }
    if (campo.isEmpty()) {
        ListaCampos(t, i, fin, ind);
    } else {
        ind.campos = QStringList{campo};
        ind.descendentes = {false};
    }
    for (const auto& otro : previos)
        if (otro.primario && ind.primario) Sintaxis(QStringLiteral("más de una clave principal"));
    return ind;
}

// One field of CREATE TABLE or ALTER TABLE: name, type, NULL / NOT NULL, DEFAULT, and the
// constraints written after it, whose indexes go to indices.
DefinicionCampo CampoDDL(const std::vector<Token>& t, size_t& i, size_t fin, std::vector<DefinicionIndice>& indices) {
    if (i >= fin) Sintaxis(QStringLiteral("falta la definición del campo"));
    DefinicionCampo c;
    c.nombre = NombreDe(t[i++]);
    if (!NombreValido(c.nombre)) throw ErrorMotor(NumeroError::NombreNoValido, c.nombre);
    const DefinicionCampo tipo = TipoDDL(t, i, fin);
    c.tipo = tipo.tipo;
    c.tamano = tipo.tamano;
    c.atributos = tipo.atributos;
    c.semilla = tipo.semilla;
    while (i < fin && !EsOp(t[i], ",") && !EsOp(t[i], ")")) {
        if (Es(t[i], "NOT") && i + 1 < fin && Es(t[i + 1], "NULL")) {
            c.requerido = true;
            i += 2;
        } else if (Es(t[i], "NULL")) {
            ++i;
        } else if (Es(t[i], "DEFAULT")) {
            ++i;
            c.predeterminado = ValorPredeterminado(t, i, fin);
        } else if (EmpiezaRestriccion(t[i])) {
            indices.push_back(Restriccion(t, i, fin, c.nombre, indices));
        } else {
            Sintaxis(QStringLiteral("'%1' no se esperaba en la definición del campo %2").arg(t[i].texto, c.nombre));
        }
    }
    return c;
}

QString NombreTablaDDL(const std::vector<Token>& t, size_t& i, size_t fin) {
    if (i >= fin) Sintaxis(QStringLiteral("falta el nombre de la tabla"));
    QString nombre = NombreDe(t[i++]);
    if (!NombreValido(nombre)) throw ErrorMotor(NumeroError::NombreNoValido, nombre);
    return nombre;
}

void CreaTabla(const std::vector<Token>& t, size_t fin, Traduccion& salida) {
    size_t i = 2;
    salida.clase = ClaseSQL::CreaTabla;
    salida.tabla = NombreTablaDDL(t, i, fin);
    if (i >= fin || !EsOp(t[i], "(")) Sintaxis(QStringLiteral("se esperaba '(' tras el nombre de la tabla"));
    ++i;
    while (true) {
        if (i >= fin) Sintaxis(QStringLiteral("definición de tabla sin cerrar"));
        if (EmpiezaRestriccion(t[i])) {
            salida.indices.push_back(Restriccion(t, i, fin, {}, salida.indices));
        } else {
            const DefinicionCampo c = CampoDDL(t, i, fin, salida.indices);
            for (const auto& otro : salida.campos) {
                if (otro.nombre.compare(c.nombre, Qt::CaseInsensitive) == 0)
                    Sintaxis(QStringLiteral("campo repetido %1").arg(c.nombre));
                if ((otro.atributos & dbAutoIncrField) && (c.atributos & dbAutoIncrField))
                    Sintaxis(QStringLiteral("más de un campo autonumérico"));
            }
            salida.campos.push_back(c);
        }
        if (i < fin && EsOp(t[i], ",")) {
            ++i;
            continue;
        }
        if (i < fin && EsOp(t[i], ")")) {
            ++i;
            break;
        }
        Sintaxis(QStringLiteral("definición de tabla mal formada"));
    }
    if (i != fin) throw ErrorMotor(NumeroError::CaracteresTrasFin);
    if (salida.campos.empty()) Sintaxis(QStringLiteral("una tabla necesita al menos un campo"));
}

// ALTER TABLE T ADD [COLUMN] field | ADD constraint | DROP [COLUMN] F | DROP CONSTRAINT I
//                | ALTER [COLUMN] field
void AlteraTabla(const std::vector<Token>& t, size_t fin, Traduccion& salida) {
    size_t i = 2;
    salida.clase = ClaseSQL::AlteraTabla;
    salida.tabla = NombreTablaDDL(t, i, fin);
    if (i >= fin) Sintaxis(QStringLiteral("ALTER TABLE incompleto"));
    const Token& accion = t[i++];
    if (Es(accion, "ADD")) {
        if (i < fin && EmpiezaRestriccion(t[i])) {
            salida.alteracion = Alteracion::AgregaRestriccion;
            salida.indices.push_back(Restriccion(t, i, fin, {}, {}));
        } else {
            if (i < fin && Es(t[i], "COLUMN")) ++i;
            salida.alteracion = Alteracion::AgregaCampo;
            salida.campos.push_back(CampoDDL(t, i, fin, salida.indices));
        }
    } else if (Es(accion, "DROP")) {
        if (i < fin && Es(t[i], "CONSTRAINT")) {
            salida.alteracion = Alteracion::BorraRestriccion;
            if (++i >= fin) Sintaxis(QStringLiteral("falta el nombre de la restricción"));
            salida.nombreIndice = NombreDe(t[i++]);
        } else {
            if (i < fin && Es(t[i], "COLUMN")) ++i;
            salida.alteracion = Alteracion::BorraCampo;
            if (i >= fin) Sintaxis(QStringLiteral("falta el nombre del campo"));
            salida.campo = NombreDe(t[i++]);
        }
    } else if (Es(accion, "ALTER")) {
        if (i < fin && Es(t[i], "COLUMN")) ++i;
        salida.alteracion = Alteracion::CambiaCampo;
        salida.campos.push_back(CampoDDL(t, i, fin, salida.indices));
        if (!salida.indices.empty()) NoAdmite(QStringLiteral("restricciones en ALTER COLUMN"));
    } else {
        Sintaxis(QStringLiteral("se esperaba ADD, DROP o ALTER tras ALTER TABLE"));
    }
    if (i != fin) throw ErrorMotor(NumeroError::CaracteresTrasFin);
}

// CREATE [UNIQUE] INDEX I ON T (F [ASC|DESC], ...) [WITH PRIMARY | DISALLOW NULL | IGNORE NULL]
void CreaIndice(const std::vector<Token>& t, size_t fin, Traduccion& salida) {
    size_t i = 1;
    DefinicionIndice ind;
    if (Es(t[i], "UNIQUE")) {
        ind.unico = true;
        ++i;
    }
    if (i >= fin || !Es(t[i], "INDEX")) throw ErrorMotor(NumeroError::InstruccionNoValida);
    ++i;
    if (i + 2 >= fin) Sintaxis(QStringLiteral("CREATE INDEX incompleto"));
    ind.nombre = NombreDe(t[i++]);
    if (!Es(t[i], "ON")) Sintaxis(QStringLiteral("se esperaba ON"));
    ++i;
    salida.tabla = NombreDe(t[i++]);
    ListaCampos(t, i, fin, ind);
    if (i < fin && Es(t[i], "WITH")) {
        ++i;
        if (i >= fin) Sintaxis(QStringLiteral("falta la opción tras WITH"));
        while (i < fin) {
            if (Es(t[i], "PRIMARY")) {
                ind.primario = ind.unico = true;
                ++i;
            } else if ((Es(t[i], "DISALLOW") || Es(t[i], "IGNORE")) && i + 1 < fin && Es(t[i + 1], "NULL")) {
                (Es(t[i], "DISALLOW") ? ind.requerido : ind.ignoraNulos) = true;
                i += 2;
            } else {
                Sintaxis(QStringLiteral("se esperaba PRIMARY, DISALLOW NULL o IGNORE NULL tras WITH"));
            }
        }
    }
    if (i != fin) throw ErrorMotor(NumeroError::CaracteresTrasFin);
    if (!NombreValido(ind.nombre)) throw ErrorMotor(NumeroError::NombreNoValido, ind.nombre);
    salida.clase = ClaseSQL::CreaIndice;
    salida.indices.push_back(ind);
}

// A definition (CREATE, DROP, ALTER) read from its tokens.
void TraduceDefinicion(const QString& jet, Traduccion& salida) {
    std::vector<Token> t = Tokeniza(jet);
    while (!t.empty() && EsOp(t.back(), ";")) t.pop_back();
    const size_t fin = t.size();
    const Token& primero = t[0];
    if (Es(primero, "CREATE") && fin > 1 && Es(t[1], "TABLE")) {
        CreaTabla(t, fin, salida);
    } else if (Es(primero, "CREATE") && fin > 1 && (Es(t[1], "INDEX") || Es(t[1], "UNIQUE"))) {
        CreaIndice(t, fin, salida);
    } else if (Es(primero, "DROP") && fin > 2 && Es(t[1], "TABLE")) {
        if (fin != 3) throw ErrorMotor(NumeroError::CaracteresTrasFin);
        salida.clase = ClaseSQL::BorraTabla;
        salida.tabla = NombreDe(t[2]);
    } else if (Es(primero, "DROP") && fin > 4 && Es(t[1], "INDEX") && Es(t[3], "ON")) {
        if (fin != 5) throw ErrorMotor(NumeroError::CaracteresTrasFin);
        salida.clase = ClaseSQL::BorraIndice;
        salida.nombreIndice = NombreDe(t[2]);
        salida.tabla = NombreDe(t[4]);
    } else if (Es(primero, "ALTER") && fin > 1 && Es(t[1], "TABLE")) {
        AlteraTabla(t, fin, salida);
    } else {
        throw ErrorMotor(NumeroError::InstruccionNoValida);
    }
}

bool EsDefinicion(ClaseNodo clase) {
    switch (clase) {
        case ClaseNodo::CreaTabla:
        case ClaseNodo::BorraTabla:
        case ClaseNodo::CreaIndice:
        case ClaseNodo::BorraIndice:
        case ClaseNodo::AlteraTabla: return true;
        default: return false;
    }
}

} // namespace

namespace sql {

DefinicionCampo TipoDeclarado(const Nodo* tipo) {
    std::vector<Token> t{Token{Lex::Nombre, tipo->texto, true}};
    if (!tipo->hijos.empty()) {
        t.push_back(Token{Lex::Operador, QStringLiteral("("), false});
        for (size_t i = 0; i < tipo->hijos.size(); ++i) {
            if (i) t.push_back(Token{Lex::Operador, QStringLiteral(","), false});
            QString n = tipo->hijos[i]->texto;
            if (n.startsWith(u'-')) {
                t.push_back(Token{Lex::Operador, QStringLiteral("-"), false});
                n = n.mid(1);
            }
            t.push_back(Token{Lex::Numero, n, false});
        }
        t.push_back(Token{Lex::Operador, QStringLiteral(")"), false});
    }
    size_t i = 0;
    return TipoDDL(t, i, t.size());
}

} // namespace sql

Traduccion TraduceSQL(const QString& jet, const BuscaConsulta& consultas, const QString& prefijoAlias,
                      const BuscaConsultaAjena& ajenas, const BuscaCampos& campos) {
    Traduccion salida;
    ArbolJet arbol;
    LeeSentencia(jet, arbol);
    if (EsDefinicion(arbol.raiz->clase)) {
        TraduceDefinicion(jet, salida);
        return salida;
    }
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
    salida.sql = TraduceArbol(arbol.raiz, ctx, salida, true);
    return salida;
}

QString TraduceExpresion(const QString& jet, bool condicion, const QString& tabla,
                         const std::vector<DefinicionCampo>& campos) {
    ArbolJet arbol;
    LeeExpresion(jet, arbol);
    Recorre(arbol.raiz, [](const Nodo* n) {
        const bool referencia = n->clase == ClaseNodo::Nombre && n->citado && n->texto.startsWith(u';');
        if (n->clase == ClaseNodo::Consulta || referencia)
            NoAdmite(QStringLiteral("subconsultas o referencias en un criterio"));
        return true;
    });
    // The fields are those given, named alone or after the table's name.
    CamposLeidos leidos;
    std::vector<ParametroJet> ninguno;
    std::vector<ReferenciaBase> referencias;
    Resolucion res(nullptr, nullptr, &ninguno, &leidos);
    FuenteFrom filas;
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

int Traduccion::TipoCalculado(int columna) const {
    for (const auto& [c, tipo] : tiposCalculados)
        if (c == columna) return tipo;
    return 0;
}

QString FormaGuardada(const QString& sql, int tipo) {
    if (tipo == Tipo::dbCurrency) return QStringLiteral("jet_amoneda(") + sql + u')';
    if (tipo == Tipo::dbBoolean) return QStringLiteral("jet_asino(") + sql + u')';
    return sql;
}

std::optional<QString> FechaJet(const QString& texto) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(\\d{1,2})/(\\d{1,2})/(\\d{2,4})|(\\d{4})-(\\d{1,2})-(\\d{1,2}))?"
                       "\\s*(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(AM|PM)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(texto);
    if (!m.hasMatch() || texto.trimmed().isEmpty()) return std::nullopt;
    int anio = 1899, mes = 12, dia = 30;
    if (m.capturedLength(1)) {
        mes = m.captured(1).toInt();
        dia = m.captured(2).toInt();
        anio = m.captured(3).toInt();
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
            if (hora < 1 || hora > 12) return std::nullopt;
            hora = (hora % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
        }
    }
    const QDate fecha(anio, mes, dia);
    if (!fecha.isValid() || hora > 23 || minuto > 59 || segundo > 59) return std::nullopt;
    return QStringLiteral("%1 %2:%3:%4")
        .arg(fecha.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(hora, 2, 10, QChar(u'0'))
        .arg(minuto, 2, 10, QChar(u'0'))
        .arg(segundo, 2, 10, QChar(u'0'));
}

bool NombreValido(const QString& nombre) {
    if (nombre.trimmed().isEmpty() || nombre.size() > 64 || nombre.startsWith(u' ')) return false;
    for (const QChar c : nombre)
        if (c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']' || c.unicode() < 32) return false;
    return true;
}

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
        case Tipo::dbBinary: return QStringLiteral("BINARY(%1) BLOB").arg(campo.tamano > 0 ? campo.tamano : 255);
        case Tipo::dbText: return QStringLiteral("TEXT(%1)").arg(campo.tamano > 0 ? campo.tamano : 255);
        case Tipo::dbLongBinary: return QStringLiteral("LONGBINARY BLOB");
        case Tipo::dbMemo: return QStringLiteral("MEMO TEXT");
        case Tipo::dbGUID: return QStringLiteral("GUID TEXT");
        default: throw ErrorMotor(NumeroError::NoAdmitido, QStringLiteral("tipo de campo %1").arg(campo.tipo));
    }
}

std::optional<std::pair<int, long>> TipoDeAlmacen(const QString& declarado) {
    const QString d = declarado.trimmed().toUpper();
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
    if (d == QLatin1String("INTEGER")) return std::pair<int, long>{Tipo::dbLong, 4};
    return std::nullopt;
}

QString Cita(const QString& nombre) { return u'"' + QString(nombre).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

} // namespace jet
