// The DDL statements read from the syntax tree into table, field and index definitions.
#include "db/jet/sql/DefinicionJet.h"

#include <algorithm>
#include <optional>

#include "db/jet/ErrorMotor.h"

namespace jet::sql {

namespace {

// Never returns, so a function whose last step calls it, like ValorPredeterminado, needs no return
// after it.
[[noreturn]] void Sintaxis(const QString& detalle) { throw ErrorMotor(NumeroError::ErrorSintaxis, detalle); }

[[noreturn]] void NoAdmite(const QString& que) { throw ErrorMotor(NumeroError::NoAdmitido, que); }

// An exact, case-sensitive comparison, so it matches only the node's texto as the grammar stored
// it.
bool EsTexto(const Nodo* n, const char* texto) { return n->texto.compare(QLatin1String(texto)) == 0; }

// Jet's type names: one row per type, its names separated by blanks.
struct FilaTipo {
    // Each name is padded with one blank on both sides, so BuscaTipo matches whole names only: "
    // INT " is not found inside " INTEGER ".
    const char* nombres;
    int tipo;
    // The size a field gets when its type is written without one.
    long tamano;
    // Whether a size may be written, as in TEXT(50); for the other types a size is a syntax error.
    bool admiteTamano;
};

constexpr FilaTipo kTipos[] = {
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

const FilaTipo* BuscaTipo(const QString& nombre) {
    // nombre must already be upper case, as DefineTipo passes it. The first row that holds the
    // padded name wins, and null means no row names it.
    const QString buscado = u' ' + nombre + u' ';
    for (const auto& f : kTipos)
        if (QLatin1String(f.nombres).contains(buscado)) return &f;
    return nullptr;
}

// A whole number written in a type, its sign in the text.
long Entero(const Nodo* n) {
    bool ok = false;
    // A text that is not a whole number, such as "1.5", fails the conversion and is refused as a
    // syntax error.
    const long valor = n->texto.toLong(&ok);
    if (!ok) Sintaxis(QStringLiteral("se esperaba un número entero"));
    return valor;
}

QString Nombre(const Nodo* n) {
    if (n->clase != ClaseNodo::Nombre) Sintaxis(QStringLiteral("se esperaba un nombre"));
    return n->texto;
}

// A name that becomes an object of the file.
QString NombreNuevo(const Nodo* n) {
    QString nombre = Nombre(n);
    // The name must also pass NombreValido, or the statement fails with NombreNoValido naming it.
    if (!NombreValido(nombre)) throw ErrorMotor(NumeroError::NombreNoValido, nombre);
    return nombre;
}

// The literal a DEFAULT gives, as the engine's expression text.
QString ValorPredeterminado(const Nodo* v) {
    switch (v->clase) {
        case ClaseNodo::Numero:
        case ClaseNodo::Logico: return v->texto;
        case ClaseNodo::Nulo: return QStringLiteral("NULL");
        // Inner double quotes are doubled, so the string a"b becomes "a""b".
        case ClaseNodo::Cadena: return u'"' + QString(v->texto).replace(u'"', QStringLiteral("\"\"")) + u'"';
        case ClaseNodo::Fecha:
            // A date is kept only when FechaJet accepts its text; otherwise it falls through to
            // the refusal below.
            if (FechaJet(v->texto)) return u'#' + v->texto + u'#';
            break;
        default: break;
    }
    NoAdmite(QStringLiteral("DEFAULT que no es un valor literal"));
}

// The fields of an index or table constraint (a list of Orden nodes), each ascending or
// descending.
void CamposIndice(const Nodo* lista, DefinicionIndice& indice) {
    for (const Nodo* o : lista->hijos) {
        indice.campos << Nombre(o->hijos[0]);
        // The Orden's second child is DESC (true) or ASC or Vacio (false), so campos and
        // descendentes stay the same length, one entry per field.
        indice.descendentes << (o->hijos[1]->clase == ClaseNodo::Marca && EsTexto(o->hijos[1], "DESC"));
    }
}

// A PRIMARY KEY or UNIQUE constraint: [name, fields] after a table, [name] after a field, whose
// name campo it then takes. previos: the indexes the statement made before it, which number
// the unnamed unique ones.
DefinicionIndice Restriccion(const Nodo* r, const QString& campo, const std::vector<DefinicionIndice>& previos) {
    DefinicionIndice ind;
    // A constraint written without a name gets a default name below.
    if (r->hijos[0]->clase != ClaseNodo::Vacio) ind.nombre = Nombre(r->hijos[0]);
    if (EsTexto(r, "PRIMARY")) {
        ind.primario = ind.unico = true;
        if (ind.nombre.isEmpty()) ind.nombre = QStringLiteral("PrimaryKey");
    } else if (EsTexto(r, "UNIQUE")) {
        ind.unico = true;
        if (ind.nombre.isEmpty()) {
            const auto unicos =
                std::count_if(previos.begin(), previos.end(), [](const auto& p) { return !p.primario; });
            // Unnamed unique indexes are counted by the non-primary indexes already made, named or
            // not: after PrimaryKey and one unique index, this one becomes Index_2.
            ind.nombre = QStringLiteral("Index_%1").arg(unicos + 1);
        }
    } else {
        // FOREIGN is refused by the grammar already; nothing else reaches here.
        NoAdmite(QStringLiteral("claves externas"));
    }
    if (campo.isEmpty()) {
        CamposIndice(r->hijos[1], ind);
    } else {
        // A constraint written after a field covers just that field, ascending.
        ind.campos = QStringList{campo};
        ind.descendentes = {false};
    }
    // Only indexes in previos are compared, so a second primary key is caught only within what the
    // caller passes.
    if (ind.primario && std::any_of(previos.begin(), previos.end(), [](const auto& p) { return p.primario; }))
        Sintaxis(QStringLiteral("más de una clave principal"));
    return ind;
}

// A field of CREATE or ALTER TABLE ([name, type, properties]); the indexes of the constraints
// written after it go to indices.
DefinicionCampo Campo(const Nodo* d, std::vector<DefinicionIndice>& indices) {
    const QString nombre = NombreNuevo(d->hijos[0]);
    DefinicionCampo c = DefineTipo(*d->hijos[1]);
    c.nombre = nombre;
    // NOTNULL and DEFAULT set properties of the field, NULL changes nothing, and any other
    // property is a constraint whose index is added after those already in indices.
    for (const Nodo* p : d->hijos[2]->hijos) {
        if (EsTexto(p, "NOTNULL"))
            c.requerido = true;
        else if (EsTexto(p, "DEFAULT"))
            c.predeterminado = ValorPredeterminado(p->hijos[0]);
        else if (!EsTexto(p, "NULL"))
            indices.push_back(Restriccion(p, c.nombre, indices));
    }
    return c;
}

void CreaTabla(const Nodo& s, Traduccion& salida) {
    salida.clase = ClaseSQL::CreaTabla;
    salida.tabla = NombreNuevo(s.hijos[0]);
    for (const Nodo* d : s.hijos[1]->hijos) {
        if (d->clase == ClaseNodo::Restriccion) {
            // salida.indices is passed as previos, so the order in which constraints are written
            // decides the numbers in their default names.
            salida.indices.push_back(Restriccion(d, {}, salida.indices));
            continue;
        }
        const DefinicionCampo c = Campo(d, salida.indices);
        // Names are compared without case, and at most one autonumber field is allowed per table.
        for (const auto& otro : salida.campos) {
            if (otro.nombre.compare(c.nombre, Qt::CaseInsensitive) == 0)
                Sintaxis(QStringLiteral("campo repetido %1").arg(c.nombre));
            if ((otro.atributos & dbAutoIncrField) && (c.atributos & dbAutoIncrField))
                Sintaxis(QStringLiteral("más de un campo autonumérico"));
        }
        salida.campos.push_back(c);
    }
    // A table made only of constraints is refused.
    if (salida.campos.empty()) Sintaxis(QStringLiteral("una tabla necesita al menos un campo"));
}

// CREATE [UNIQUE] INDEX I ON T (F [ASC|DESC], ...) [WITH PRIMARY | DISALLOW NULL | IGNORE NULL]
void CreaIndice(const Nodo& s, Traduccion& salida) {
    DefinicionIndice ind;
    ind.unico = EsTexto(&s, "UNIQUE");
    ind.nombre = Nombre(s.hijos[0]);
    salida.tabla = Nombre(s.hijos[1]);
    CamposIndice(s.hijos[2], ind);
    // Options other than PRIMARY and DISALLOW (that is, IGNORE NULL) set ignoraNulos.
    for (const Nodo* o : s.hijos[3]->hijos) {
        if (EsTexto(o, "PRIMARY"))
            ind.primario = ind.unico = true;
        else if (EsTexto(o, "DISALLOW"))
            ind.requerido = true;
        else
            ind.ignoraNulos = true;
    }
    // The index name is checked only after its fields have been read, so an error in a field is
    // reported first.
    if (!NombreValido(ind.nombre)) throw ErrorMotor(NumeroError::NombreNoValido, ind.nombre);
    salida.clase = ClaseSQL::CreaIndice;
    salida.indices.push_back(ind);
}

// ALTER TABLE T ADD [COLUMN] field | ADD constraint | DROP [COLUMN] F | DROP CONSTRAINT I
//                | ALTER [COLUMN] field
void AlteraTabla(const Nodo& s, Traduccion& salida) {
    salida.clase = ClaseSQL::AlteraTabla;
    salida.tabla = NombreNuevo(s.hijos[0]);
    const Nodo* que = s.hijos[1];
    if (EsTexto(&s, "ADD") && que->clase == ClaseNodo::Restriccion) {
        salida.alteracion = Alteracion::AgregaRestriccion;
        // Empty previos: an unnamed unique constraint here is always named Index_1, and the
        // table's existing indexes are not compared against it.
        salida.indices.push_back(Restriccion(que, {}, {}));
    } else if (EsTexto(&s, "ADD")) {
        salida.alteracion = Alteracion::AgregaCampo;
        salida.campos.push_back(Campo(que, salida.indices));
    } else if (EsTexto(&s, "DROP") && que->clase == ClaseNodo::Restriccion) {
        salida.alteracion = Alteracion::BorraRestriccion;
        salida.nombreIndice = Nombre(que->hijos[0]);
    } else if (EsTexto(&s, "DROP")) {
        salida.alteracion = Alteracion::BorraCampo;
        salida.campo = Nombre(que);
    } else {
        salida.alteracion = Alteracion::CambiaCampo;
        salida.campos.push_back(Campo(que, salida.indices));
        // Campo has already gathered any constraints written with the field; if there were any,
        // the statement is refused.
        if (!salida.indices.empty()) NoAdmite(QStringLiteral("restricciones en ALTER COLUMN"));
    }
}

} // namespace

DefinicionCampo DefineTipo(const Nodo& tipo) {
    DefinicionCampo c;
    const QString nombre = tipo.texto.toUpper();
    const bool autonumerico = nombre == QLatin1String("COUNTER") || nombre == QLatin1String("AUTOINCREMENT") ||
                              nombre == QLatin1String("IDENTITY");
    std::optional<long> tamano;
    // Sizes are checked before the type is looked up, so "FOO(0)" is refused for its size rather
    // than for its unknown type.
    if (!tipo.hijos.empty()) {
        const long primero = Entero(tipo.hijos[0]);
        if (autonumerico) {
            // An autonumber takes exactly two numbers: COUNTER(100, 5) gives seed 100, step 5,
            // size 4 from its row.
            if (tipo.hijos.size() != 2) Sintaxis(QStringLiteral("se esperaba COUNTER(inicio, incremento)"));
            const long incremento = Entero(tipo.hijos[1]);
            if (incremento == 0) Sintaxis(QStringLiteral("un autonumérico con incremento 0"));
            c.semilla = primero;
            c.incremento = incremento;
        } else {
            // Any other type takes one positive size: TEXT(50) gives 50, while TEXT(0) or TEXT(1,
            // 2) is an error.
            if (tipo.hijos.size() != 1 || primero <= 0) Sintaxis(QStringLiteral("tamaño de campo no válido"));
            tamano = primero;
        }
    }
    const FilaTipo* f = BuscaTipo(nombre);
    if (!f) NoAdmite(QStringLiteral("tipo de campo %1").arg(nombre));
    if (tamano && !f->admiteTamano) Sintaxis(QStringLiteral("el tipo %1 no lleva tamaño").arg(nombre));
    c.tipo = f->tipo;
    // With no size written, the row's default applies, as with TEXT giving 255.
    c.tamano = tamano.value_or(f->tamano);
    // An explicit size over 255, such as TEXT(300), is refused.
    if (c.tipo == Tipo::dbText && c.tamano > 255)
        Sintaxis(QStringLiteral("un campo de texto tiene como máximo 255 caracteres"));
    if (autonumerico) c.atributos = dbAutoIncrField;
    return c;
}

bool TraduceDefinicion(const Nodo& sentencia, Traduccion& salida) {
    // For a node that is not DDL, this returns false and leaves salida as it was, so the caller
    // can try other translations.
    switch (sentencia.clase) {
        case ClaseNodo::CreaTabla: CreaTabla(sentencia, salida); return true;
        case ClaseNodo::CreaIndice: CreaIndice(sentencia, salida); return true;
        case ClaseNodo::AlteraTabla: AlteraTabla(sentencia, salida); return true;
        case ClaseNodo::BorraTabla:
            salida.clase = ClaseSQL::BorraTabla;
            // Tables and indexes that are dropped are named with Nombre, not NombreNuevo, so their
            // names are not checked with NombreValido.
            salida.tabla = Nombre(sentencia.hijos[0]);
            return true;
        case ClaseNodo::BorraIndice:
            salida.clase = ClaseSQL::BorraIndice;
            salida.nombreIndice = Nombre(sentencia.hijos[0]);
            salida.tabla = Nombre(sentencia.hijos[1]);
            return true;
        default: return false;
    }
}

} // namespace jet::sql
