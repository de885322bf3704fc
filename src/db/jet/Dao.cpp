// The engine object, workspace, database, table and query definitions, fields and indexes.
#include "db/jet/Dao.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

#include "db/jet/Almacen.h"
#include "db/jet/ValoresJet.h"

namespace jet {

namespace {

// Byte width of the fixed-size types, for example 8 for dbCurrency. Text, memo, binary and any
// unlisted type give 0, so their callers supply a length themselves.
long TamanoFijo(int tipo) {
    switch (tipo) {
        case Tipo::dbBoolean:
        case Tipo::dbByte: return 1;
        case Tipo::dbInteger: return 2;
        case Tipo::dbLong:
        case Tipo::dbSingle: return 4;
        case Tipo::dbCurrency:
        case Tipo::dbDouble:
        case Tipo::dbDate: return 8;
        case Tipo::dbGUID: return 16;
        default: return 0;
    }
}

// Value of a "key=value" part of a connection text (";pwd=..."), case ignored.
std::optional<QString> ParteConexion(const QString& conexion, const QString& clave) {
    // Only the first '=' of a part splits it, so a value may hold '=' but not ';'. For example,
    // ";pwd=abc" gives the parts "" and "pwd=abc". The empty part has no '=' and is skipped; the
    // second matches "PWD" with case ignored and gives "abc", untrimmed.
    for (const QString& parte : conexion.split(u';')) {
        const qsizetype igual = parte.indexOf(u'=');
        if (igual >= 0 && parte.left(igual).trimmed().compare(clave, Qt::CaseInsensitive) == 0)
            return parte.mid(igual + 1);
    }
    // Telling "no such key" apart from "pwd=", which gives an empty text rather than nullopt.
    return std::nullopt;
}

// Detaches the other files of a statement when it ends, whatever happens.
class Adjuntos {
public:
    // The files are attached in the constructor and their aliases kept, so the destructor detaches
    // them even when preparing or stepping raises. If Adjunta itself raises, nothing is kept to
    // detach.
    Adjuntos(Conexion& c, const std::vector<ReferenciaBase>& refs) : c_(c), alias_(c.Adjunta(refs)) {}
    ~Adjuntos() { c_.Separa(alias_); }

private:
    Conexion& c_;
    std::vector<QString> alias_;
};

} // namespace

// --- Field ---

Field::Field(const QString& nombre, int tipo, long tamano) {
    def_.nombre = nombre;
    def_.tipo = tipo;
    // An explicit positive size wins. Otherwise text defaults to 50 and other types to their fixed
    // width. For example, Field("n", dbLong) gets 4 and Field("m", dbMemo) gets 0.
    def_.tamano = tamano > 0 ? tamano : (tipo == Tipo::dbText ? 50 : TamanoFijo(tipo));
}

void Field::ExigeNueva() const {
    // Definition properties change only on a field that belongs to no recordset and to no table
    // already in a database. Otherwise PropiedadNoModificable is raised with the field's name.
    if (rs_ || (td_ && td_->Existe())) throw ErrorMotor(NumeroError::PropiedadNoModificable, def_.nombre);
}

QString Field::DefaultValue() const { return def_.predeterminado; }

int Field::Type() const {
    // A computed column takes its type from the first row: read it now if still unknown.
    if (def_.tipo == 0 && rs_) rs_->Asegura(0);
    return def_.tipo;
}

long Field::Size() const {
    // Same rule as Type: a column whose type is still 0 gets its size from the first row.
    if (def_.tipo == 0 && rs_) rs_->Asegura(0);
    return def_.tamano;
}

void Field::SetName(const QString& nombre) {
    ExigeNueva();
    def_.nombre = nombre;
}
void Field::SetType(int tipo) {
    ExigeNueva();
    def_.tipo = tipo;
    // Text and binary keep their current size because they carry a declared length. Every other
    // type resets it, so switching to dbDouble sets 8 and switching to dbMemo sets 0.
    if (tipo != Tipo::dbText && tipo != Tipo::dbBinary) def_.tamano = TamanoFijo(tipo);
}
void Field::SetSize(long tamano) {
    ExigeNueva();
    def_.tamano = tamano;
}
void Field::SetAttributes(long atributos) {
    ExigeNueva();
    def_.atributos = atributos;
}
void Field::SetRequired(bool requerido) {
    ExigeNueva();
    def_.requerido = requerido;
}

void Field::SetDefaultValue(const QString& valor) {
    // A recordset column can never take a default. On an existing table the file is changed first,
    // so if that raises, def_ keeps the old value.
    if (rs_) throw ErrorMotor(NumeroError::PropiedadNoModificable, def_.nombre);
    PredeterminadoAlmacen(valor); // refuse what the engine cannot store, now
    if (td_ && td_->Existe()) td_->CambiaPredeterminado(*this, valor);
    def_.predeterminado = valor;
}

ValorCampo Field::ValorGuardado() const {
    // Asks the owning recordset for column indice_. A field built by hand or read from a table
    // definition has no recordset and raises ObjetoNoValido.
    if (!rs_) throw ErrorMotor(NumeroError::ObjetoNoValido);
    return rs_->Valor(indice_);
}

void Field::SetValue(const QVariant& valor) {
    if (!rs_) throw ErrorMotor(NumeroError::ObjetoNoValido);
    // Whether an edit or an add is in progress is checked by the recordset, not here.
    rs_->PonValor(indice_, valor);
}

// --- Fields ---

int Fields::Busca(const QString& nombre) const {
    // Linear scan with case ignored, so the first of any equal names wins and "ID" finds "id".
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Name().compare(nombre, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// Kept out of line and [[noreturn]] so the inline operator[] in the header stays small.
void Fields::FueraDeRango(int indice) { throw ErrorMotor(NumeroError::ElementoNoEncontrado, QString::number(indice)); }

Field& Fields::operator[](const QString& nombre) {
    const int i = Busca(nombre);
    if (i < 0) throw ErrorMotor(NumeroError::ElementoNoEncontrado, nombre);
    return items_[static_cast<size_t>(i)];
}
// Reuses the non-const lookup; nothing is modified through the cast.
const Field& Fields::operator[](const QString& nombre) const { return const_cast<Fields&>(*this)[nombre]; }

void Fields::Append(const Field& campo) {
    // Checks run in this order: name validity, then duplicates with case ignored, then the hook.
    // The field is stored only after all three pass.
    if (!NombreValido(campo.Name())) throw ErrorMotor(NumeroError::NombreNoValido, campo.Name());
    if (Busca(campo.Name()) >= 0) throw ErrorMotor(NumeroError::ObjetoYaExiste, campo.Name());
    // For a table already in a database, Vincula sets this hook to add the column to the file. If
    // that raises, the in-memory list is left without the field.
    if (alAgregar_) alAgregar_(campo);
    items_.push_back(campo);
}

// --- Index ---

void Index::SetFields(const jet::Fields& campos) {
    // Only each field's name and descending bit are copied, as text fields. The list is built in
    // full before it replaces campos_, so a duplicate name makes Append raise and leaves the old
    // fields in place.
    jet::Fields nuevos;
    for (int i = 0; i < campos.Count(); ++i) {
        Field f(campos[i].Name(), Tipo::dbText);
        f.def_.atributos = campos[i].Attributes() & dbDescending;
        nuevos.Append(f);
    }
    campos_ = nuevos;
}

DefinicionIndice Index::Definicion() const {
    DefinicionIndice d;
    d.nombre = nombre_;
    // A primary index is always stored as unique, even when unico_ was never set.
    d.unico = unico_ || primario_;
    d.primario = primario_;
    // The raw flag goes here, not Required(), which also counts primario_; the primary flag
    // travels in its own member.
    d.requerido = requerido_;
    d.ignoraNulos = ignoraNulos_;
    for (int i = 0; i < campos_.Count(); ++i) {
        d.campos << campos_[i].Name();
        // Parallel to campos: the k-th flag belongs to the k-th name.
        d.descendentes << ((campos_[i].Attributes() & dbDescending) != 0);
    }
    return d;
}

Index& Indexes::operator[](int indice) {
    // Valid indexes run from 0 to Count()-1; anything else raises ElementoNoEncontrado with the
    // number as text.
    if (indice < 0 || indice >= Count()) throw ErrorMotor(NumeroError::ElementoNoEncontrado, QString::number(indice));
    return items_[static_cast<size_t>(indice)];
}

Index& Indexes::operator[](const QString& nombre) {
    for (auto& i : items_)
        if (i.Name().compare(nombre, Qt::CaseInsensitive) == 0) return i;
    throw ErrorMotor(NumeroError::ElementoNoEncontrado, nombre);
}

void Indexes::Append(const Index& indice) {
    if (!NombreValido(indice.Name())) throw ErrorMotor(NumeroError::NombreNoValido, indice.Name());
    for (const auto& i : items_)
        if (i.Name().compare(indice.Name(), Qt::CaseInsensitive) == 0)
            throw ErrorMotor(NumeroError::ObjetoYaExiste, indice.Name());
    // td_ is set by the TableDef's constructor. Once the table exists, the index is created in the
    // file before it is stored, so a failure there leaves the list unchanged.
    if (td_ && td_->Existe()) td_->AgregaIndice(indice);
    items_.push_back(indice);
}

// --- TableDef ---

TableDef::TableDef(const QString& nombre) : nombre_(nombre) { indices_.td_ = this; }

void TableDef::SetName(const QString& nombre) {
    // An existing table cannot be renamed through its definition; only a definition not yet
    // appended takes a new name.
    if (Existe()) throw ErrorMotor(NumeroError::PropiedadNoModificable, QStringLiteral("Name"));
    nombre_ = nombre;
}

Field TableDef::CreateField(const QString& nombre, int tipo, long tamano) const {
    // The field is detached: it joins the table only through Fields().Append.
    Field f(nombre, tipo, tamano);
    return f;
}

Index TableDef::CreateIndex(const QString& nombre) const {
    Index i;
    i.SetName(nombre);
    return i;
}

void TableDef::CambiaPredeterminado(const Field& campo, const QString& valor) {
    // Reads the table's current column definitions and changes the default of the column with that
    // name, case ignored. The whole list is then written back; when no column matches, it is
    // written back unchanged.
    auto campos = conexion_->CamposTabla(nombre_);
    for (auto& c : campos)
        if (c.nombre.compare(campo.Name(), Qt::CaseInsensitive) == 0) c.predeterminado = valor;
    conexion_->CambiaDefinicion(nombre_, campos);
}

void TableDef::AgregaIndice(const Index& indice) { conexion_->CreaIndice(nombre_, indice.Definicion()); }

// --- TableDefs ---

int TableDefs::Count() {
    // The count comes from the connection's table list on every call, so tables created or dropped
    // by SQL show up at once.
    conexion_->Vigente();
    return static_cast<int>(conexion_->Tablas().size());
}

std::shared_ptr<TableDef> TableDefs::operator[](const QString& nombre) {
    conexion_->Vigente();
    const auto real = conexion_->NombreTabla(nombre);
    // A name the connection cannot resolve raises ElementoNoEncontrado; otherwise the stored
    // spelling is used from here on.
    if (!real) throw ErrorMotor(NumeroError::ElementoNoEncontrado, nombre);
    // Each call builds a new TableDef from the file. In-memory changes to one object are never
    // seen by another read of the same table.
    auto td = std::make_shared<TableDef>(*real);
    for (const auto& c : conexion_->CamposTabla(*real)) {
        Field f;
        f.def_ = c;
        // Pushed straight into items_, bypassing Append: no name check, and no hook runs while the
        // stored columns are loaded.
        td->campos_.items_.push_back(f);
    }
    for (const auto& d : conexion_->IndicesTabla(*real)) {
        Index i;
        i.SetName(d.nombre);
        i.SetUnique(d.unico);
        i.SetPrimary(d.primario);
        i.SetRequired(d.requerido);
        i.SetIgnoreNulls(d.ignoraNulos);
        for (qsizetype k = 0; k < d.campos.size(); ++k) {
            Field f(d.campos[k], Tipo::dbText);
            f.def_.atributos = d.Descendente(k) ? dbDescending : 0;
            // This Index has no hook and no table, so Append only checks the name and stores it.
            i.Fields().Append(f);
        }
        td->indices_.items_.push_back(i);
    }
    // Linking comes last. It marks every loaded field as belonging to an existing table, so its
    // definition setters now refuse, and it installs the hook, so only later appends reach the
    // file.
    td->Vincula(conexion_);
    return td;
}

std::shared_ptr<TableDef> TableDefs::operator[](int indice) {
    conexion_->Vigente();
    const QStringList tablas = conexion_->Tablas();
    if (indice < 0 || indice >= tablas.size())
        throw ErrorMotor(NumeroError::ElementoNoEncontrado, QString::number(indice));
    // The position is resolved against the table list read now, then looked up by name, which
    // reads the list again.
    return (*this)[tablas[indice]];
}

void TableDefs::Append(const std::shared_ptr<TableDef>& tabla) {
    conexion_->Vigente();
    conexion_->ExigeEscritura();
    // Refuses a null pointer and any definition already tied to a database, including one read
    // from TableDefs. For the null case the error carries an empty name.
    if (!tabla || tabla->Existe()) throw ErrorMotor(NumeroError::ObjetoYaExiste, tabla ? tabla->Name() : QString());
    std::vector<DefinicionCampo> campos;
    for (int i = 0; i < tabla->Fields().Count(); ++i) campos.push_back(tabla->Fields()[i].Definicion());
    std::vector<DefinicionIndice> indices;
    for (int i = 0; i < tabla->Indexes().Count(); ++i) indices.push_back(tabla->Indexes()[i].Definicion());
    // All columns and indexes go to the file in one CreaTabla call. Linking happens only after it
    // succeeds, so a failed creation leaves the definition new and still editable.
    conexion_->CreaTabla(tabla->Name(), campos, indices);
    tabla->Vincula(conexion_);
}

void TableDefs::Delete(const QString& nombre) {
    conexion_->Vigente();
    conexion_->ExigeEscritura();
    const auto real = conexion_->NombreTabla(nombre);
    if (!real) throw ErrorMotor(NumeroError::ElementoNoEncontrado, nombre);
    // The connection's reads are released before the drop, as the DROP TABLE path of Execute also
    // does.
    conexion_->SueltaLecturas();
    // The main. prefix limits the drop to this database's own table, never a table of an attached
    // file with the same name.
    conexion_->EjecutaInterno(QStringLiteral("DROP TABLE main.") + Cita(*real));
    conexion_->Modificada();
}

void TableDef::Vincula(const std::shared_ptr<Conexion>& c) {
    conexion_ = c;
    for (auto& f : campos_.items_) f.td_ = this;
    TableDef* p = this;
    // The hook captures this TableDef's pointer and sends each appended field's definition to the
    // named table.
    campos_.alAgregar_ = [p](const Field& campo) { p->conexion_->AgregaCampo(p->nombre_, campo.Definicion()); };
}

// --- QueryDef ---

void QueryDef::Vincula(const std::shared_ptr<Conexion>& conexion) {
    conexion_ = conexion;
    // The list is rebuilt from the translated SQL. Values given before are dropped, and every
    // parameter starts with no value.
    parametros_.clear();
    for (const auto& p : conexion_->Traduce(sql_).parametros) {
        jet::Parameter nuevo;
        nuevo.nombre_ = p.nombre;
        nuevo.tipo_ = p.tipo;
        parametros_.push_back(nuevo);
    }
}

jet::Parameter& QueryDef::Parameters(int indice) {
    if (indice < 0 || indice >= ParameterCount())
        throw ErrorMotor(NumeroError::ElementoNoEncontrado, QString::number(indice));
    return parametros_[static_cast<size_t>(indice)];
}

jet::Parameter& QueryDef::Parameters(const QString& nombre) {
    for (auto& p : parametros_)
        if (p.Name().compare(nombre, Qt::CaseInsensitive) == 0) return p;
    throw ErrorMotor(NumeroError::ElementoNoEncontrado, nombre);
}

Traduccion QueryDef::ConValores() const {
    if (!conexion_) throw ErrorMotor(NumeroError::ObjetoNoValido);
    conexion_->Vigente();
    Traduccion tr = conexion_->Traduce(sql_);
    for (const auto& p : parametros_) {
        // Values are taken in declaration order and stop at the first parameter not given. With A,
        // B, C where only A and C are set, valores holds just A, and ExigeParametros then raises
        // "se esperaba 2".
        if (!p.dado_) break;
        tr.valores.push_back(p.valor_);
    }
    return tr;
}

// --- QueryDefs ---

int QueryDefs::Count() {
    Sentencia st(conexion_->Prepara(QStringLiteral("SELECT COUNT(*) FROM main.MSysConsultas"), true));
    // No row from the count query gives 0 rather than an error.
    if (!conexion_->Fila(st)) return 0;
    return sqlite3_column_int(st, 0);
}

QueryDef QueryDefs::operator[](int indice) {
    Sentencia st(conexion_->Prepara(
        QStringLiteral("SELECT nombre, sql FROM main.MSysConsultas ORDER BY rowid LIMIT 1 OFFSET ?1"), true));
    sqlite3_bind_int(st, 1, indice);
    if (indice < 0 || !conexion_->Fila(st))
        throw ErrorMotor(NumeroError::ElementoNoEncontrado, QString::number(indice));
    QueryDef q;
    q.nombre_ = TextoColumna(st, 0);
    q.sql_ = TextoColumna(st, 1);
    q.Vincula(conexion_);
    return q;
}

QueryDef QueryDefs::operator[](const QString& nombre) {
    const auto real = conexion_->NombreConsulta(nombre);
    if (!real) throw ErrorMotor(NumeroError::ElementoNoEncontrado, nombre);
    QueryDef q;
    q.nombre_ = *real;
    // A known name without stored SQL gives an empty text here, not an error.
    q.sql_ = conexion_->Consulta(*real).value_or(QString());
    q.Vincula(conexion_);
    return q;
}

void QueryDefs::Delete(const QString& nombre) {
    conexion_->ExigeEscritura();
    // The row is matched by SQL equality on the stored name. sqlite3_changes then tells whether a
    // row went: 0 rows means ElementoNoEncontrado.
    Sentencia st(conexion_->Prepara(QStringLiteral("DELETE FROM main.MSysConsultas WHERE nombre = ?1"), true));
    EnlazaTexto(st, 1, nombre);
    if (sqlite3_step(st) != SQLITE_DONE) conexion_->LanzaAlmacen(sqlite3_errcode(conexion_->Db()));
    if (sqlite3_changes(conexion_->Db()) == 0) throw ErrorMotor(NumeroError::ElementoNoEncontrado, nombre);
    conexion_->Modificada();
}

// --- Database ---

Database::Database(std::shared_ptr<Conexion> conexion) : conexion_(std::move(conexion)) {
    // The database and both collections share one connection object.
    tablas_.conexion_ = conexion_;
    consultas_.conexion_ = conexion_;
}

// Destroying the database calls Cierra on the connection, which recordsets and definitions opened
// from it also hold.
Database::~Database() { Close(); }

QString Database::Name() const {
    conexion_->Vigente();
    return conexion_->Nombre();
}

void Database::Close() { conexion_->Cierra(); }

namespace {

void ExigeParametros(const Traduccion& tr) {
    // Only the count is checked. With two parameters declared and none given, the error text is
    // "se esperaba 2".
    if (tr.valores.size() < tr.parametros.size())
        throw ErrorMotor(NumeroError::ParametrosInsuficientes,
                         QStringLiteral("se esperaba %1").arg(tr.parametros.size() - tr.valores.size()));
}

void AlteraTabla(Conexion& c, const Traduccion& tr) {
    // AgregaCampo and CambiaCampo use the first field definition of the translation, and
    // AgregaRestriccion uses its first index. A statement translated to Ninguna raises
    // InstruccionNoValida.
    switch (tr.alteracion) {
        case Alteracion::AgregaCampo: c.AgregaCampo(tr.tabla, tr.campos.front(), tr.indices); break;
        case Alteracion::BorraCampo: c.BorraCampo(tr.tabla, tr.campo); break;
        case Alteracion::CambiaCampo: c.CambiaCampo(tr.tabla, tr.campos.front()); break;
        case Alteracion::AgregaRestriccion: c.CreaIndice(tr.tabla, tr.indices.front()); break;
        case Alteracion::BorraRestriccion: c.BorraIndice(tr.tabla, tr.nombreIndice); break;
        case Alteracion::Ninguna: throw ErrorMotor(NumeroError::InstruccionNoValida);
    }
}

// Declared ahead because Ejecuta dispatches to it before its definition.
long EjecutaSeleccionInto(Conexion* c, const Traduccion& tr);

// Runs one translated action statement; gives the rows it changed.
long Ejecuta(Conexion* c, const Traduccion& tr) {
    ExigeParametros(tr);
    // The write check comes first for every class but a plain SELECT. A SELECT is then refused
    // with SeleccionNoEjecutable, even on a writable database.
    if (tr.clase != ClaseSQL::Seleccion) c->ExigeEscritura();
    long filas = 0;
    switch (tr.clase) {
        case ClaseSQL::Seleccion: throw ErrorMotor(NumeroError::SeleccionNoEjecutable);
        case ClaseSQL::SeleccionInto: filas = EjecutaSeleccionInto(c, tr); break;
        case ClaseSQL::Modificacion: {
            // Declared before the statement, so by reverse destruction the statement is gone
            // before the files are detached.
            Adjuntos adjuntos(*c, tr.referencias);
            Sentencia st(c->Prepara(tr));
            EnlazaParametros(st, tr);
            int rc;
            // Any rows the statement yields are stepped past and discarded; the loop ends on
            // SQLITE_DONE or an error code.
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
            // The connection is marked changed before rc is checked, so a statement that fails
            // partway still counts as a change.
            c->Modificada();
            if (rc != SQLITE_DONE) c->LanzaAlmacen(rc);
            // Rows changed by this statement, its last completed INSERT, UPDATE or DELETE.
            filas = sqlite3_changes(c->Db());
            break;
        }
        case ClaseSQL::CreaTabla: c->CreaTabla(tr.tabla, tr.campos, tr.indices); break;
        case ClaseSQL::BorraTabla: {
            const auto real = c->NombreTabla(tr.tabla);
            // Here an unknown table is TablaNoExiste, while TableDefs::Delete raises
            // ElementoNoEncontrado.
            if (!real) throw ErrorMotor(NumeroError::TablaNoExiste, tr.tabla);
            c->SueltaLecturas();
            Sentencia st(c->Prepara(QStringLiteral("DROP TABLE main.") + Cita(*real)));
            if (sqlite3_step(st) != SQLITE_DONE) c->LanzaAlmacen(sqlite3_errcode(c->Db()));
            c->Modificada();
            break;
        }
        case ClaseSQL::CreaIndice: c->CreaIndice(tr.tabla, tr.indices.front()); break;
        case ClaseSQL::BorraIndice: c->BorraIndice(tr.tabla, tr.nombreIndice); break;
        case ClaseSQL::AlteraTabla: AlteraTabla(*c, tr); break;
    }
    return filas;
}

long EjecutaSeleccionInto(Conexion* c, const Traduccion& tr) {
    long filas = 0;
    // The new name must be free both as a table and as a saved query.
    if (c->NombreTabla(tr.tabla)) throw ErrorMotor(NumeroError::TablaYaExiste, tr.tabla);
    if (c->NombreConsulta(tr.tabla)) throw ErrorMotor(NumeroError::ObjetoYaExiste, tr.tabla);
    // The attachments stay for the whole function, the INSERT in the transaction included.
    Adjuntos adjuntos(*c, tr.referencias);
    std::vector<DefinicionCampo> campos;
    {
        // The new table takes the declared types of the source's columns.
        Sentencia sel(c->Prepara(tr));
        EnlazaParametros(sel, tr);
        const int n = sqlite3_column_count(sel);
        std::vector<int> sinTipo;
        for (int i = 0; i < n; ++i) {
            // Inside these loops c names a column definition; outside them, as in LanzaAlmacen
            // below, it is the connection.
            DefinicionCampo c;
            c.nombre = QString::fromUtf8(sqlite3_column_name(sel, i));
            const char* decl = sqlite3_column_decltype(sel, i);
            // A declared column type maps to a (type, size) pair; without one, the translator's
            // computed type is tried, and only then is the column left to the first row.
            const auto tipo = decl ? TipoDeAlmacen(QString::fromUtf8(decl)) : std::nullopt;
            if (tipo) {
                c.tipo = tipo->first;
                c.tamano = tipo->second;
            } else if (const int calculado = tr.TipoCalculado(i)) {
                c.tipo = calculado; // a date or currency
                c.tamano = 8;
            } else {
                sinTipo.push_back(i);
            }
            campos.push_back(c);
        }
        if (!sinTipo.empty()) {
            // Computed columns: the first row's values decide.
            const int rc = sqlite3_step(sel);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) c->LanzaAlmacen(rc);
            for (int i : sinTipo) {
                auto& c = campos[static_cast<size_t>(i)];
                // A query with no rows, or a NULL first value, falls to the default branch.
                const int clase = rc == SQLITE_ROW ? sqlite3_column_type(sel, i) : SQLITE_NULL;
                switch (clase) {
                    case SQLITE_INTEGER:
                        c.tipo = Tipo::dbLong;
                        c.tamano = 4;
                        break;
                    case SQLITE_FLOAT:
                        c.tipo = Tipo::dbDouble;
                        c.tamano = 8;
                        break;
                    case SQLITE_BLOB:
                        c.tipo = Tipo::dbLongBinary;
                        c.tamano = 0;
                        break;
                    default:
                        // Byte length in UTF-8, not characters. A 200-character accented text over
                        // 255 bytes becomes memo; 255 bytes or fewer gives text of size 255, and a
                        // NULL gives text too.
                        c.tipo = sqlite3_column_bytes(sel, i) > 255 ? Tipo::dbMemo : Tipo::dbText;
                        c.tamano = c.tipo == Tipo::dbText ? 255 : 0;
                }
            }
        }
    }
    // Creating the table and filling it run as one transaction, so a failing INSERT leaves no
    // empty table behind.
    c->EnTransaccion([&] {
        c->CreaTabla(tr.tabla, campos, {});
        // The translated SELECT follows the quoted target name, and its columns fill the new table
        // by position. For example, "SELECT a, b FROM t" fills the table's first two columns.
        Sentencia ins(c->Prepara(QStringLiteral("INSERT INTO main.") + Cita(tr.tabla) + u' ' + tr.sql));
        EnlazaParametros(ins, tr);
        const int rc = sqlite3_step(ins);
        if (rc != SQLITE_DONE) c->LanzaAlmacen(rc);
        // Stored through the captured reference, since the lambda returns nothing.
        filas = sqlite3_changes(c->Db());
    });
    c->Modificada();
    return filas;
}

} // namespace

void Database::Execute(const QString& sql, int) {
    conexion_->Vigente();
    // Reset before running, so if Ejecuta raises, RecordsAffected reads 0 rather than the previous
    // count.
    filasAfectadas_ = 0;
    filasAfectadas_ = Ejecuta(conexion_.get(), conexion_->Traduce(sql));
}

namespace {

std::shared_ptr<Recordset> AbreRecordset(const std::shared_ptr<Conexion>& c, const QString& nombre, Traduccion tr,
                                         int tipo) {
    // Only a plain SELECT opens, so SELECT INTO is refused here as well. Only dbOpenSnapshot asks
    // for read-only; any other type, 0 included, passes false.
    if (tr.clase != ClaseSQL::Seleccion)
        throw ErrorMotor(NumeroError::NoAdmitido,
                         QStringLiteral("abrir un recordset sobre una instrucción que no es SELECT"));
    ExigeParametros(tr);
    return std::make_shared<Recordset>(c, nombre, std::move(tr), tipo == dbOpenSnapshot);
}

} // namespace

std::shared_ptr<Recordset> Database::OpenRecordset(const QString& origen, int tipo) {
    conexion_->Vigente();
    static const QRegularExpression palabra(QStringLiteral("^\\s*([A-Za-z]+)\\b"));
    // The first run of letters after leading blanks, upper-cased. When nothing matches it is
    // empty, and so never one of the keywords.
    const QString primera = palabra.match(origen).captured(1).toUpper();
    static const QStringList instrucciones = {QStringLiteral("SELECT"),
                                              QStringLiteral("TRANSFORM"),
                                              QStringLiteral("PARAMETERS"),
                                              QStringLiteral("INSERT"),
                                              QStringLiteral("UPDATE"),
                                              QStringLiteral("DELETE"),
                                              QStringLiteral("CREATE"),
                                              QStringLiteral("DROP"),
                                              QStringLiteral("ALTER")};
    QString sql;
    // A keyword with a space is taken as a statement. "SELECT * FROM t" runs as is; a bare
    // "Select" is a name. A statement whose words are parted only by tabs or line breaks also goes
    // down the name path.
    if (instrucciones.contains(primera) && origen.trimmed().contains(u' ')) {
        sql = origen;
    } else if (auto consulta = conexion_->Consulta(origen)) {
        sql = *consulta;
    } else {
        if (!NombreValido(origen)) throw ErrorMotor(NumeroError::NombreNoValido, origen);
        sql = QStringLiteral("SELECT * FROM [") + origen + u']';
    }
    return AbreRecordset(conexion_, origen, conexion_->Traduce(sql), tipo);
}

void QueryDef::Execute(int) {
    filasAfectadas_ = 0;
    // Same reset as Database::Execute. A definition not tied to a connection raises ObjetoNoValido
    // from ConValores.
    filasAfectadas_ = Ejecuta(conexion_.get(), ConValores());
}

std::shared_ptr<Recordset> QueryDef::OpenRecordset(int tipo) {
    return AbreRecordset(conexion_, nombre_, ConValores(), tipo);
}

std::shared_ptr<TableDef> Database::CreateTableDef(const QString& nombre) {
    conexion_->Vigente();
    // The definition stays detached; nothing reaches the file until TableDefs().Append.
    return std::make_shared<TableDef>(nombre);
}

QueryDef Database::CreateQueryDef(const QString& nombre, const QString& sql) {
    conexion_->Vigente();
    conexion_->Traduce(sql); // a statement the engine cannot run is refused now
    QueryDef q;
    q.nombre_ = nombre;
    q.sql_ = sql;
    q.Vincula(conexion_);
    if (nombre.isEmpty()) return q; // a temporary definition is not saved
    // The checks run only for named definitions, in this order: write permission, name validity,
    // then no table or query already holding that name.
    conexion_->ExigeEscritura();
    if (!NombreValido(nombre)) throw ErrorMotor(NumeroError::NombreNoValido, nombre);
    if (conexion_->NombreTabla(nombre) || conexion_->NombreConsulta(nombre))
        throw ErrorMotor(NumeroError::ObjetoYaExiste, nombre);
    Sentencia st(
        conexion_->Prepara(QStringLiteral("INSERT INTO main.MSysConsultas (nombre, sql) VALUES (?1, ?2)"), true));
    EnlazaTexto(st, 1, nombre);
    EnlazaTexto(st, 2, sql);
    if (sqlite3_step(st) != SQLITE_DONE) conexion_->LanzaAlmacen(sqlite3_errcode(conexion_->Db()));
    conexion_->Modificada();
    return q;
}

void Database::NewPassword(const QString& antigua, const QString& nueva) { conexion_->PonClave(antigua, nueva); }

void Database::EnTransaccion(const std::function<void()>& trabajo) {
    conexion_->Vigente();
    // Checked before the work starts, so a read-only database refuses even work that writes
    // nothing.
    conexion_->ExigeEscritura();
    conexion_->EnTransaccion(trabajo);
}

// --- Workspace and engine ---

std::shared_ptr<Database> Workspace::OpenDatabase(const QString& ruta, bool, bool soloLectura,
                                                  const QString& conexion) {
    // The exclusive flag is ignored, and only the PWD part of the connection text is used. The
    // database registers with the current engine, which AbiertaEnProceso searches.
    auto bd =
        std::make_shared<Database>(Conexion::Abre(ruta, soloLectura, ParteConexion(conexion, QStringLiteral("PWD"))));
    DBEngine().Registra(bd);
    return bd;
}

Workspace& MotorJet::Workspaces(int indice) {
    // Only workspace 0 exists.
    if (indice != 0) throw ErrorMotor(NumeroError::ElementoNoEncontrado, QString::number(indice));
    return espacio_;
}

std::shared_ptr<Database> MotorJet::CreateDatabase(const QString& ruta, const QString& configuracion, int) {
    // Unlike OpenDatabase, the new database is not registered, so AbiertaEnProceso does not find
    // it.
    return std::make_shared<Database>(Conexion::Crea(ruta, configuracion));
}

void MotorJet::CompactDatabase(const QString& origen, const QString& destino, const QString&, int,
                               const QString& conexionOrigen) {
    // The source opens read-only with its own password. The destination's settings and options are
    // not used here.
    auto c = Conexion::Abre(origen, true, ParteConexion(conexionOrigen, QStringLiteral("PWD")));
    c->CompactaEn(destino);
}

InformeReparacion MotorJet::RepairDatabase(const QString& ruta, const AvanceReparacion& avance) {
    return ReparaFichero(ruta, avance);
}

void MotorJet::PonTraductorRutas(std::function<QString(const QString&)> traductor) {
    traductor_ = std::move(traductor);
}

QString MotorJet::RutaHost(const QString& ruta) const { return traductor_ ? traductor_(ruta) : ruta; }

void MotorJet::PonClaveMarcada(const QString& marca, std::function<QString()> clave) {
    marcaClave_ = marca;
    claveMarcada_ = std::move(clave);
}

std::optional<QString> MotorJet::ResuelveClave(const std::optional<QString>& clave) const {
    // The marker is replaced only when a password is given, a callback is set, the marker is not
    // empty, and the two texts are equal with case counted; otherwise the password passes through
    // unchanged.
    if (clave && claveMarcada_ && !marcaClave_.isEmpty() && *clave == marcaClave_) return claveMarcada_();
    return clave;
}

namespace {
QString Canonica(const MotorJet& motor, const QString& ruta) {
    try {
        // canonicalFilePath gives an empty text for a path that does not exist, and a raising
        // translator is mapped to empty too. Either way AbiertaEnProceso answers false.
        return QFileInfo(motor.RutaHost(ruta)).canonicalFilePath();
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

void MotorJet::Registra(const std::shared_ptr<Database>& bd) {
    // Weak pointers never keep a connection alive, and expired ones are pruned on each
    // registration so the list does not grow.
    std::erase_if(abiertas_, [](const std::weak_ptr<Conexion>& c) { return c.expired(); });
    abiertas_.push_back(bd->conexion_);
}

bool MotorJet::AbiertaEnProceso(const QString& ruta) {
    const QString buscada = Canonica(*this, ruta);
    if (buscada.isEmpty()) return false;
    for (const auto& debil : abiertas_) {
        const auto c = debil.lock();
        // Canonical host paths match different spellings of one file. A connection that is still
        // alive but closed does not count.
        if (c && !c->Cerrada() && Canonica(*this, c->Nombre()) == buscada) return true;
    }
    return false;
}

MotorJet& DBEngine() {
    MotorJet* motor = Ambito<MotorJet>::Actual();
    // Without a current engine this raises std::logic_error, not ErrorMotor.
    if (!motor) throw std::logic_error("no hay ningún motor de base de datos en uso");
    return *motor;
}

void EnlazaParametros(sqlite3_stmt* st, const Traduccion& tr) {
    ExigeParametros(tr);
    // Parameters bind in declaration order from 1, and values beyond the declared parameters are
    // never bound.
    for (size_t i = 0; i < tr.parametros.size(); ++i) {
        const QVariant& v = tr.valores[i];
        const int n = static_cast<int>(i) + 1;
        // A null QVariant binds SQL NULL, whatever the declared type.
        if (v.isNull()) {
            sqlite3_bind_null(st, n);
            continue;
        }
        bool ok = true;
        switch (tr.parametros[i].tipo) {
            case Tipo::dbText:
            case Tipo::dbMemo:
            case Tipo::dbGUID: EnlazaTexto(st, n, v.toString()); break;
            // True is stored as -1 and false as 0.
            case Tipo::dbBoolean: sqlite3_bind_int(st, n, v.toBool() ? -1 : 0); break;
            case Tipo::dbByte:
            case Tipo::dbInteger:
            case Tipo::dbLong: sqlite3_bind_int64(st, n, v.toLongLong(&ok)); break;
            case Tipo::dbDate: {
                QDateTime fecha = v.toDateTime();
                // Text goes through FechaJet and is read back in "yyyy-MM-dd HH:mm:ss" form. An
                // unreadable text leaves an invalid date, which binds 0 and then raises
                // TiposNoCoinciden.
                if (v.typeId() == QMetaType::QString) {
                    const auto texto = FechaJet(v.toString());
                    fecha = texto ? QDateTime::fromString(*texto, QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QDateTime();
                }
                ok = fecha.isValid();
                sqlite3_bind_double(st, n, ok ? DiaDeFecha(fecha) : 0);
                break;
            }
            case Tipo::dbBinary:
            case Tipo::dbLongBinary: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since b ends with this block.
                sqlite3_bind_blob(st, n, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case Tipo::dbCurrency: {
                const auto moneda = RedondeaMoneda(v.toDouble(&ok));
                // A number that rounds to nothing raises Desbordamiento. Non-numeric input instead
                // binds 0 and raises TiposNoCoinciden below.
                if (ok && !moneda) throw ErrorMotor(NumeroError::Desbordamiento);
                sqlite3_bind_double(st, n, moneda.value_or(0));
                break;
            }
            // Single, double and any other type bind as a double.
            default: sqlite3_bind_double(st, n, v.toDouble(&ok));
        }
        // The error is raised after the bind, so the statement is left partly bound for its owner
        // to discard.
        if (!ok) throw ErrorMotor(NumeroError::TiposNoCoinciden);
    }
}

} // namespace jet
