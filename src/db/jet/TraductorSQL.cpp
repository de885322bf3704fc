// Jet SQL to storage SQL: a tokenizer and a token-level rewrite. Only what has the same meaning
// on both sides passes through; Jet-only syntax is rewritten; the rest is refused.
#include "db/jet/TraductorSQL.h"

#include <QDate>
#include <QRegularExpression>

#include "db/jet/ErrorMotor.h"
#include "db/jet/ValoresJet.h"

namespace jet {

namespace {

enum class Lex { Nombre, NombreCitado, Referencia, Cadena, Numero, Fecha, Operador };

struct Token {
    Lex tipo;
    QString texto; // Nombre: as written; NombreCitado/Cadena/Fecha/Referencia: content
    bool espacioAntes = false;
};

[[noreturn]] void Sintaxis(const QString& detalle) { throw ErrorMotor(NumeroError::ErrorSintaxis, detalle); }

[[noreturn]] void NoAdmite(const QString& que) { throw ErrorMotor(NumeroError::NoAdmitido, que); }

bool EsInicioNombre(QChar c) { return c.isLetter() || c == u'_'; }
bool EsParteNombre(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

std::vector<Token> Tokeniza(const QString& s) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool espacio = false;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            espacio = true;
            ++i;
            continue;
        }
        Token t{Lex::Operador, {}, espacio};
        espacio = false;
        if (EsInicioNombre(c)) {
            qsizetype j = i + 1;
            while (j < n && EsParteNombre(s[j])) ++j;
            t.tipo = Lex::Nombre;
            t.texto = s.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit() &&
                                   (tokens.empty() || tokens.back().tipo == Lex::Operador))) {
            qsizetype j = i;
            while (j < n && s[j].isDigit()) ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit()) ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit()) ++k;
                    j = k;
                }
            }
            if (j < n && EsInicioNombre(s[j])) Sintaxis(QStringLiteral("número mal formado"));
            t.tipo = Lex::Numero;
            t.texto = s.mid(i, j - i);
            i = j;
        } else if (c == u'\'' || c == u'"') {
            QString valor;
            qsizetype j = i + 1;
            bool cerrada = false;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        valor += c;
                        j += 2;
                        continue;
                    }
                    cerrada = true;
                    ++j;
                    break;
                }
                valor += s[j++];
            }
            if (!cerrada) Sintaxis(QStringLiteral("falta el cierre de una cadena"));
            t.tipo = Lex::Cadena;
            t.texto = valor;
            i = j;
        } else if (c == u'[' || c == u'`') {
            const QChar cierre = c == u'[' ? QChar(u']') : QChar(u'`');
            const qsizetype j = s.indexOf(cierre, i + 1);
            if (j < 0) Sintaxis(QStringLiteral("falta el cierre de un nombre entre corchetes"));
            t.texto = s.mid(i + 1, j - i - 1);
            t.tipo = (c == u'[' && t.texto.startsWith(u';')) ? Lex::Referencia : Lex::NombreCitado;
            if (t.tipo == Lex::NombreCitado && t.texto.isEmpty())
                Sintaxis(QStringLiteral("nombre vacío entre corchetes"));
            i = j + 1;
        } else if (c == u'#') {
            const qsizetype j = s.indexOf(u'#', i + 1);
            if (j < 0) Sintaxis(QStringLiteral("falta el cierre de una fecha"));
            t.tipo = Lex::Fecha;
            t.texto = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else {
            static const QString dobles[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            t.tipo = Lex::Operador;
            bool doble = false;
            for (const auto& d : dobles) {
                if (s.mid(i, 2) == d) {
                    t.texto = d;
                    i += 2;
                    doble = true;
                    break;
                }
            }
            if (!doble) {
                if (!QStringLiteral("=<>+-*/&(),.;").contains(c))
                    Sintaxis(QStringLiteral("carácter no admitido '%1'").arg(c));
                t.texto = QString(c);
                ++i;
            }
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

bool Es(const Token& t, const char* palabra) {
    return t.tipo == Lex::Nombre && t.texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
}
bool EsOp(const Token& t, const char* op) { return t.tipo == Lex::Operador && t.texto == QLatin1String(op); }
bool EsNombreTabla(const Token& t) { return t.tipo == Lex::NombreCitado || t.tipo == Lex::Nombre; }

QString Literal(const QString& valor) {
    QString v = valor;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// Words that end a FROM clause at their depth.
bool TerminaFrom(const Token& t) {
    for (const char* p : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "ON", "SET", "VALUES", "LIMIT", "SELECT"})
        if (Es(t, p)) return true;
    return false;
}

struct Contexto {
    const BuscaConsulta* consultas = nullptr;
    std::vector<ReferenciaBase>* referencias = nullptr;
    int profundidad = 0; // nested query expansions
    QString prefijoAlias = QStringLiteral("ext");
};

QString AliasReferencia(Contexto& ctx, const QString& conexion) {
    ReferenciaBase ref;
    bool hayRuta = false;
    for (const QString& parte : conexion.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype igual = parte.indexOf(u'=');
        if (igual < 0) continue;
        const QString clave = parte.left(igual).trimmed().toUpper();
        const QString valor = parte.mid(igual + 1);
        if (clave == QLatin1String("DATABASE")) {
            ref.ruta = valor;
            hayRuta = true;
        } else if (clave == QLatin1String("PWD")) {
            ref.clave = valor;
        }
    }
    if (!hayRuta || ref.ruta.isEmpty()) Sintaxis(QStringLiteral("referencia a otra base de datos sin 'database='"));
    for (const auto& r : *ctx.referencias)
        if (r.ruta == ref.ruta && r.clave == ref.clave) return r.alias;
    ref.alias = ctx.prefijoAlias + QString::number(ctx.referencias->size());
    ctx.referencias->push_back(ref);
    return ref.alias;
}

QString TraduceInterno(const QString& jet, Contexto& ctx, Traduccion& salida, bool principal);

// Rewrites tokens [desde, hasta) of an expression, SELECT, INSERT, UPDATE or DELETE.
QString Emite(const std::vector<Token>& t, size_t desde, size_t hasta, Contexto& ctx) {
    QString sql;
    // Per parenthesis depth: inside a FROM clause, and whether a table name may come next.
    struct Nivel {
        bool enFrom = false;
        bool esperaTabla = false;
    };
    std::vector<Nivel> niveles(1);
    auto agrega = [&sql](const QString& pieza, bool espacio) {
        if (!sql.isEmpty() && !pieza.isEmpty()) {
            const QChar a = sql.back(), b = pieza.front();
            // Never let two tokens form a comment opener ("--", "/*").
            if (espacio || (a == u'-' && b == u'-') || (a == u'/' && b == u'*')) sql += u' ';
        }
        sql += pieza;
    };
    // A saved query named where a table may stand is expanded in place.
    auto expandeConsulta = [&](const Token& k) {
        if (!ctx.consultas || !*ctx.consultas) return false;
        const auto consulta = (*ctx.consultas)(k.texto);
        if (!consulta) return false;
        Traduccion sub;
        agrega(u'(' + TraduceInterno(*consulta, ctx, sub, false) + QStringLiteral(") AS ") + Cita(k.texto),
               k.espacioAntes);
        return true;
    };
    for (size_t i = desde; i < hasta; ++i) {
        const Token& k = t[i];
        Nivel& nivel = niveles.back();
        const bool esperaTabla = nivel.esperaTabla;
        nivel.esperaTabla = false;
        const bool siguientePunto = i + 1 < hasta && EsOp(t[i + 1], ".");
        const bool siguienteParentesis = i + 1 < hasta && EsOp(t[i + 1], "(");
        switch (k.tipo) {
            case Lex::Nombre: {
                if (Es(k, "TRUE")) {
                    agrega(QStringLiteral("-1"), k.espacioAntes);
                } else if (Es(k, "FALSE")) {
                    agrega(QStringLiteral("0"), k.espacioAntes);
                } else if (Es(k, "MOD")) {
                    agrega(QStringLiteral("%"), true);
                } else if (Es(k, "DISTINCTROW") || Es(k, "PIVOT") || Es(k, "TRANSFORM") || Es(k, "PARAMETERS") ||
                           Es(k, "ESCAPE") || Es(k, "OWNERACCESS")) {
                    NoAdmite(k.texto.toUpper());
                } else if (Es(k, "TOP")) {
                    NoAdmite(QStringLiteral("TOP fuera del principio de una consulta"));
                } else if (Es(k, "INTO") && i > desde && !Es(t[i - 1], "INSERT")) {
                    NoAdmite(QStringLiteral("INTO dentro de una subconsulta"));
                } else if (Es(k, "IN") && i + 1 < hasta && t[i + 1].tipo == Lex::Cadena) {
                    NoAdmite(QStringLiteral("IN con la ruta de otra base de datos"));
                } else {
                    if (esperaTabla && !siguientePunto && !siguienteParentesis && expandeConsulta(k)) break;
                    agrega(k.texto, k.espacioAntes);
                    if (Es(k, "FROM") || Es(k, "JOIN")) {
                        nivel.enFrom = true;
                        nivel.esperaTabla = true;
                    } else if (TerminaFrom(k)) {
                        nivel.enFrom = false;
                    }
                }
                break;
            }
            case Lex::NombreCitado:
                if (!NombreValido(k.texto)) throw ErrorMotor(NumeroError::NombreNoValido, k.texto);
                if (esperaTabla && !siguientePunto && expandeConsulta(k)) break;
                agrega(Cita(k.texto), k.espacioAntes);
                break;
            case Lex::Referencia: {
                if (!(i + 2 < hasta && EsOp(t[i + 1], ".") && EsNombreTabla(t[i + 2])))
                    Sintaxis(QStringLiteral("una referencia a otra base de datos debe ir seguida de '.' y una tabla"));
                const QString alias = AliasReferencia(ctx, k.texto);
                agrega(alias + u'.' + Cita(t[i + 2].texto), k.espacioAntes);
                i += 2;
                break;
            }
            case Lex::Cadena: agrega(Literal(k.texto), k.espacioAntes); break;
            case Lex::Fecha: {
                // Stored as Jet keeps dates: the day number.
                const auto fecha = FechaJet(k.texto);
                if (!fecha) Sintaxis(QStringLiteral("fecha no válida #%1#").arg(k.texto));
                agrega(QString::number(
                           DiaDeFecha(QDateTime::fromString(*fecha, QStringLiteral("yyyy-MM-dd HH:mm:ss"))), 'g', 17),
                       k.espacioAntes);
                break;
            }
            case Lex::Numero: agrega(k.texto, k.espacioAntes); break;
            case Lex::Operador:
                if (k.texto == QLatin1String(";")) {
                    throw ErrorMotor(NumeroError::CaracteresTrasFin);
                } else if (k.texto == QLatin1String("&")) {
                    agrega(QStringLiteral("||"), true);
                } else if (k.texto == QLatin1String("(")) {
                    agrega(k.texto, k.espacioAntes);
                    // A parenthesis inside FROM groups joins: a table name may follow.
                    niveles.push_back({nivel.enFrom, nivel.enFrom});
                } else if (k.texto == QLatin1String(")")) {
                    if (niveles.size() == 1) Sintaxis(QStringLiteral("paréntesis sin abrir"));
                    niveles.pop_back();
                    agrega(k.texto, k.espacioAntes);
                } else {
                    agrega(k.texto, k.espacioAntes);
                    if (k.texto == QLatin1String(",") && nivel.enFrom) nivel.esperaTabla = true;
                }
                break;
        }
    }
    if (niveles.size() != 1) Sintaxis(QStringLiteral("falta cerrar un paréntesis"));
    return sql;
}

// Index of the first token at depth 0 in [desde, hasta) that is the word, or hasta.
size_t BuscaNivel0(const std::vector<Token>& t, size_t desde, size_t hasta, const char* palabra) {
    int prof = 0;
    for (size_t i = desde; i < hasta; ++i) {
        if (EsOp(t[i], "("))
            ++prof;
        else if (EsOp(t[i], ")"))
            --prof;
        else if (prof == 0 && Es(t[i], palabra))
            return i;
    }
    return hasta;
}

QString NombreDe(const Token& t) {
    if (t.tipo == Lex::Nombre || t.tipo == Lex::NombreCitado) return t.texto;
    Sintaxis(QStringLiteral("se esperaba un nombre"));
}

// A top-level SELECT that reads plain columns (*, T.*, C, T.C) of one table: gives the index
// of its FROM, the table and its alias. Its rows can then be written back through their key.
struct BaseSeleccion {
    size_t from;
    QString tabla;
    QString alias;
};

std::optional<BaseSeleccion> BaseActualizable(const std::vector<Token>& t, size_t inicioLista) {
    const size_t fin = t.size();
    const size_t desde = BuscaNivel0(t, 0, fin, "FROM");
    if (desde == fin || desde + 1 >= fin) return std::nullopt;
    for (const char* p : {"DISTINCT", "GROUP", "HAVING", "UNION", "JOIN"})
        if (BuscaNivel0(t, 0, fin, p) != fin) return std::nullopt;
    for (size_t i = inicioLista; i < desde; ++i) {
        const Token& k = t[i];
        const bool nombre = (k.tipo == Lex::Nombre && !Es(k, "AS")) || k.tipo == Lex::NombreCitado;
        if (!(nombre || EsOp(k, "*") || EsOp(k, ",") || EsOp(k, "."))) return std::nullopt;
        if (nombre && i + 1 < desde && EsNombreTabla(t[i + 1])) return std::nullopt; // an alias without AS
    }
    size_t i = desde + 1;
    if (!EsNombreTabla(t[i])) return std::nullopt;
    BaseSeleccion base{desde, t[i].texto, t[i].texto};
    ++i;
    if (i < fin && Es(t[i], "AS")) ++i;
    if (i < fin && EsNombreTabla(t[i]) && !Es(t[i], "WHERE") && !Es(t[i], "ORDER")) base.alias = t[i++].texto;
    if (i < fin && !Es(t[i], "WHERE") && !Es(t[i], "ORDER")) return std::nullopt;
    return base;
}

DefinicionCampo TipoDDL(const std::vector<Token>& t, size_t& i, size_t fin) {
    DefinicionCampo c;
    if (i >= fin || t[i].tipo != Lex::Nombre) Sintaxis(QStringLiteral("se esperaba un tipo de campo"));
    const QString tipo = t[i].texto.toUpper();
    ++i;
    std::optional<long> tamano;
    if (i < fin && EsOp(t[i], "(")) {
        if (i + 2 >= fin || t[i + 1].tipo != Lex::Numero || !EsOp(t[i + 2], ")"))
            Sintaxis(QStringLiteral("tamaño de campo no válido"));
        bool ok = false;
        tamano = t[i + 1].texto.toLong(&ok);
        if (!ok || *tamano <= 0) Sintaxis(QStringLiteral("tamaño de campo no válido"));
        i += 3;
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
            if (tipo == QLatin1String("COUNTER") || tipo == QLatin1String("AUTOINCREMENT") ||
                tipo == QLatin1String("IDENTITY"))
                c.atributos = dbAutoIncrField;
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

QStringList ListaCampos(const std::vector<Token>& t, size_t& i, size_t fin) {
    if (i >= fin || !EsOp(t[i], "(")) Sintaxis(QStringLiteral("se esperaba '(' con la lista de campos"));
    ++i;
    QStringList campos;
    while (true) {
        if (i >= fin) Sintaxis(QStringLiteral("lista de campos sin cerrar"));
        campos << NombreDe(t[i++]);
        if (i < fin && (Es(t[i], "ASC") || Es(t[i], "DESC"))) {
            if (Es(t[i], "DESC")) NoAdmite(QStringLiteral("índices descendentes"));
            ++i;
        }
        if (i < fin && EsOp(t[i], ",")) {
            ++i;
            continue;
        }
        if (i < fin && EsOp(t[i], ")")) {
            ++i;
            return campos;
        }
        Sintaxis(QStringLiteral("lista de campos mal formada"));
    }
}

void CreaTabla(const std::vector<Token>& t, size_t fin, Traduccion& salida) {
    size_t i = 2;
    if (i >= fin) Sintaxis(QStringLiteral("falta el nombre de la tabla"));
    salida.clase = ClaseSQL::CreaTabla;
    salida.tabla = NombreDe(t[i++]);
    if (!NombreValido(salida.tabla)) throw ErrorMotor(NumeroError::NombreNoValido, salida.tabla);
    if (i >= fin || !EsOp(t[i], "(")) Sintaxis(QStringLiteral("se esperaba '(' tras el nombre de la tabla"));
    ++i;
    int unicos = 0;
    auto restriccion = [&](const QString& nombre, bool enCampo, const QString& campo) {
        DefinicionIndice ind;
        if (Es(t[i], "PRIMARY")) {
            if (i + 1 >= fin || !Es(t[i + 1], "KEY")) Sintaxis(QStringLiteral("se esperaba PRIMARY KEY"));
            i += 2;
            ind.primario = ind.unico = true;
            ind.nombre = nombre.isEmpty() ? QStringLiteral("PrimaryKey") : nombre;
        } else if (Es(t[i], "UNIQUE")) {
            ++i;
            ind.unico = true;
            ind.nombre = nombre.isEmpty() ? QStringLiteral("Index_%1").arg(++unicos) : nombre;
        } else if (Es(t[i], "FOREIGN") || Es(t[i], "REFERENCES")) {
            NoAdmite(QStringLiteral("claves externas"));
        } else {
            Sintaxis(QStringLiteral("restricción no reconocida"));
        }
        ind.campos = enCampo ? QStringList{campo} : ListaCampos(t, i, fin);
        for (const auto& otro : salida.indices)
            if (otro.primario && ind.primario) Sintaxis(QStringLiteral("más de una clave principal"));
        salida.indices.push_back(ind);
    };
    while (true) {
        if (i >= fin) Sintaxis(QStringLiteral("definición de tabla sin cerrar"));
        if (Es(t[i], "CONSTRAINT") || Es(t[i], "PRIMARY") || Es(t[i], "UNIQUE") || Es(t[i], "FOREIGN")) {
            QString nombre;
            if (Es(t[i], "CONSTRAINT")) {
                if (i + 2 >= fin) Sintaxis(QStringLiteral("restricción incompleta"));
                nombre = NombreDe(t[i + 1]);
                i += 2;
            }
            restriccion(nombre, false, {});
        } else {
            DefinicionCampo c;
            c.nombre = NombreDe(t[i++]);
            if (!NombreValido(c.nombre)) throw ErrorMotor(NumeroError::NombreNoValido, c.nombre);
            const DefinicionCampo tipo = TipoDDL(t, i, fin);
            c.tipo = tipo.tipo;
            c.tamano = tipo.tamano;
            c.atributos = tipo.atributos;
            while (i < fin && !EsOp(t[i], ",") && !EsOp(t[i], ")")) {
                if (Es(t[i], "NOT") && i + 1 < fin && Es(t[i + 1], "NULL")) {
                    c.requerido = true;
                    i += 2;
                } else if (Es(t[i], "NULL")) {
                    ++i;
                } else if (Es(t[i], "DEFAULT")) {
                    ++i;
                    c.predeterminado = ValorPredeterminado(t, i, fin);
                } else if (Es(t[i], "CONSTRAINT") || Es(t[i], "PRIMARY") || Es(t[i], "UNIQUE") ||
                           Es(t[i], "REFERENCES")) {
                    QString nombre;
                    if (Es(t[i], "CONSTRAINT")) {
                        if (i + 2 >= fin) Sintaxis(QStringLiteral("restricción incompleta"));
                        nombre = NombreDe(t[i + 1]);
                        i += 2;
                    }
                    restriccion(nombre, true, c.nombre);
                } else {
                    Sintaxis(
                        QStringLiteral("'%1' no se esperaba en la definición del campo %2").arg(t[i].texto, c.nombre));
                }
            }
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
    ind.campos = ListaCampos(t, i, fin);
    if (i < fin && Es(t[i], "WITH")) {
        ++i;
        if (i < fin && Es(t[i], "PRIMARY")) {
            ind.primario = ind.unico = true;
            ++i;
        } else {
            NoAdmite(QStringLiteral("WITH en CREATE INDEX salvo WITH PRIMARY"));
        }
    }
    if (i != fin) throw ErrorMotor(NumeroError::CaracteresTrasFin);
    if (!NombreValido(ind.nombre)) throw ErrorMotor(NumeroError::NombreNoValido, ind.nombre);
    salida.clase = ClaseSQL::CreaIndice;
    salida.indices.push_back(ind);
}

QString TraduceInterno(const QString& jet, Contexto& ctx, Traduccion& salida, bool principal) {
    if (++ctx.profundidad > 16)
        NoAdmite(QStringLiteral("consultas guardadas anidadas en exceso o que se llaman a sí mismas"));
    std::vector<Token> t = Tokeniza(jet);
    // One trailing ";" is allowed; anything after a ";" is not.
    while (!t.empty() && EsOp(t.back(), ";")) t.pop_back();
    const size_t fin = t.size();
    if (fin == 0) throw ErrorMotor(NumeroError::InstruccionNoValida);
    QString sql;
    const Token& primero = t[0];
    if (Es(primero, "SELECT")) {
        salida.clase = ClaseSQL::Seleccion;
        std::vector<Token> u = t;
        size_t inicioLista = 1;
        if (inicioLista < u.size() && (Es(u[inicioLista], "DISTINCT") || Es(u[inicioLista], "ALL"))) ++inicioLista;
        QString limite;
        if (inicioLista < u.size() && Es(u[inicioLista], "TOP")) {
            if (!principal) NoAdmite(QStringLiteral("TOP en una consulta guardada usada como tabla"));
            if (inicioLista + 1 >= u.size() || u[inicioLista + 1].tipo != Lex::Numero ||
                u[inicioLista + 1].texto.contains(u'.'))
                Sintaxis(QStringLiteral("TOP necesita un número entero"));
            if (inicioLista + 2 < u.size() && Es(u[inicioLista + 2], "PERCENT"))
                NoAdmite(QStringLiteral("TOP ... PERCENT"));
            if (BuscaNivel0(u, 0, u.size(), "UNION") != u.size()) NoAdmite(QStringLiteral("TOP con UNION"));
            limite = QStringLiteral(" LIMIT ") + u[inicioLista + 1].texto;
            u.erase(u.begin() + static_cast<long>(inicioLista), u.begin() + static_cast<long>(inicioLista) + 2);
        }
        const size_t into = BuscaNivel0(u, 0, u.size(), "INTO");
        if (into != u.size()) {
            if (!principal) NoAdmite(QStringLiteral("INTO en una consulta guardada usada como tabla"));
            if (into + 1 >= u.size()) Sintaxis(QStringLiteral("falta la tabla tras INTO"));
            salida.clase = ClaseSQL::SeleccionInto;
            salida.tabla = NombreDe(u[into + 1]);
            if (!NombreValido(salida.tabla)) throw ErrorMotor(NumeroError::NombreNoValido, salida.tabla);
            if (into + 2 < u.size() && Es(u[into + 2], "IN"))
                NoAdmite(QStringLiteral("INTO ... IN otra base de datos"));
            u.erase(u.begin() + static_cast<long>(into), u.begin() + static_cast<long>(into) + 2);
        }
        std::optional<BaseSeleccion> base;
        if (principal && salida.clase == ClaseSQL::Seleccion) base = BaseActualizable(u, inicioLista);
        if (base && ctx.consultas && *ctx.consultas && (*ctx.consultas)(base->tabla)) base.reset();
        if (base) {
            // The row key rides as a last, hidden column.
            salida.actualizable = true;
            salida.tablaBase = base->tabla;
            salida.aliasBase = base->alias;
            sql = Emite(u, 0, base->from, ctx) + QStringLiteral(", ") + Cita(base->alias) + QStringLiteral(".rowid ") +
                  Emite(u, base->from, u.size(), ctx) + limite;
        } else {
            sql = Emite(u, 0, u.size(), ctx) + limite;
        }
    } else if (Es(primero, "INSERT") || Es(primero, "UPDATE")) {
        salida.clase = ClaseSQL::Modificacion;
        sql = Emite(t, 0, fin, ctx);
    } else if (Es(primero, "DELETE")) {
        salida.clase = ClaseSQL::Modificacion;
        // Jet writes "DELETE * FROM T" or "DELETE T.* FROM T": drop what stands before FROM.
        const size_t from = BuscaNivel0(t, 0, fin, "FROM");
        if (from == fin) Sintaxis(QStringLiteral("DELETE sin FROM"));
        for (size_t i = 1; i < from; ++i)
            if (!(EsOp(t[i], "*") || EsOp(t[i], ".") || EsNombreTabla(t[i])))
                Sintaxis(QStringLiteral("DELETE mal formado"));
        sql = QStringLiteral("DELETE ") + Emite(t, from, fin, ctx);
    } else if (Es(primero, "CREATE") && fin > 1 && Es(t[1], "TABLE")) {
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
    } else if (Es(primero, "ALTER") || Es(primero, "CREATE") || Es(primero, "DROP") || Es(primero, "TRANSFORM") ||
               Es(primero, "PARAMETERS")) {
        NoAdmite(primero.texto.toUpper() + (fin > 1 ? u' ' + t[1].texto.toUpper() : QString()));
    } else {
        throw ErrorMotor(NumeroError::InstruccionNoValida);
    }
    --ctx.profundidad;
    return sql;
}

} // namespace

Traduccion TraduceSQL(const QString& jet, const BuscaConsulta& consultas, const QString& prefijoAlias) {
    Traduccion salida;
    Contexto ctx;
    ctx.prefijoAlias = prefijoAlias;
    ctx.consultas = &consultas;
    ctx.referencias = &salida.referencias;
    salida.sql = TraduceInterno(jet, ctx, salida, true);
    return salida;
}

QString TraduceExpresion(const QString& jet) {
    const std::vector<Token> t = Tokeniza(jet);
    if (t.empty()) Sintaxis(QStringLiteral("expresión vacía"));
    std::vector<ReferenciaBase> referencias;
    Contexto ctx;
    ctx.referencias = &referencias;
    for (const auto& k : t)
        if (Es(k, "SELECT") || k.tipo == Lex::Referencia)
            NoAdmite(QStringLiteral("subconsultas o referencias en un criterio"));
    return Emite(t, 0, t.size(), ctx);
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
