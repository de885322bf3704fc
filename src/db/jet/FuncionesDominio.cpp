// Jet's domain aggregates: DLookup, DCount, DSum, ... run a query of their own over a table or
// saved query, on the connection of the statement that calls them; Eval runs one of a single
// expression. Their three texts come from
// outside the engine, so each is read as Jet SQL on its own (one expression, one name) before
// they make one SELECT, which the engine's translation turns into the storage's SQL; the
// statement it gives must be one read-only statement, and calls inside calls are bounded.
#include "db/jet/ArgumentosJet.h"

#include <memory>

namespace jet::funciones {

namespace {

// Domain aggregates inside the criteria or domains of others, at most.
constexpr int kDominiosAnidados = 8;

std::optional<QString> Leida(sqlite3* db, const char* sql, const QString& nombre) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt; // a file without saved queries
    }
    const QByteArray n = nombre.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    std::optional<QString> r;
    if (sqlite3_step(st) == SQLITE_ROW) r = TextoAlmacen(sqlite3_column_value(st, 0));
    sqlite3_finalize(st);
    return r;
}

std::optional<QString> TablaDe(sqlite3* db, const QString& nombre) {
    return Leida(db, "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", nombre);
}

std::optional<QString> ConsultaDe(sqlite3* db, const QString& nombre) {
    return Leida(db, "SELECT sql FROM main.MSysConsultas WHERE nombre = ?1 COLLATE NOCASE", nombre);
}

// The rows of a domain, as a FROM clause names them: a table of the file or a saved query. The
// engine's tables and the storage's own are no domain, as they are no table of the file.
QString DominioDe(sqlite3* db, QString nombre) {
    nombre = nombre.trimmed();
    if (nombre.startsWith(u'[') && nombre.endsWith(u']')) nombre = nombre.mid(1, nombre.size() - 2);
    if (!NombreValido(nombre) || nombre.isEmpty())
        throw Fallo{NumeroError::NombreNoValido, TextoError(NumeroError::NombreNoValido, nombre)};
    if (!nombre.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) &&
        !nombre.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
        if (const auto t = TablaDe(db, nombre)) return u'[' + *t + u']';
        if (ConsultaDe(db, nombre)) return u'[' + nombre + u']';
    }
    throw Fallo{NumeroError::TablaNoEncontrada, TextoError(NumeroError::TablaNoEncontrada, nombre)};
}

// The fields of a table with the types its declared columns keep, so the query's arithmetic,
// sums of currency and dates follow them.
std::vector<DefinicionCampo> CamposDe(sqlite3* db, const QString& tabla) {
    std::vector<DefinicionCampo> campos;
    const auto real = TablaDe(db, tabla);
    if (!real) return campos;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = (QStringLiteral("SELECT * FROM main.") + Cita(*real) + QStringLiteral(" LIMIT 0")).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            DefinicionCampo c;
            c.nombre = QString::fromUtf8(sqlite3_column_name(st, i));
            const char* declarado = sqlite3_column_decltype(st, i);
            if (const auto t = TipoDeAlmacen(QString::fromUtf8(declarado ? declarado : ""))) {
                c.tipo = t->first;
                c.tamano = t->second;
            }
            campos.push_back(c);
        }
    }
    sqlite3_finalize(st);
    return campos;
}

// One text argument read as a single Jet expression: anything after it (a second statement, a
// closing parenthesis that would end the caller's), a subquery or another file is refused.
QString Expresion(const QString& jet) {
    try {
        TraduceExpresion(jet, false);
    } catch (const ErrorMotor& e) {
        throw Fallo{e.Numero(), e.Descripcion()};
    }
    return u'(' + jet + u')';
}

// Raises the call count of the connection for the life of one domain query.
class Anidada {
public:
    explicit Anidada(ErrorFuncion& ranura) : ranura_(ranura) {
        if (ranura_.consultasDeDominio >= kDominiosAnidados) throw Fallo{NumeroError::ConsultaCompleja};
        ++ranura_.consultasDeDominio;
    }
    ~Anidada() { --ranura_.consultasDeDominio; }
    Anidada(const Anidada&) = delete;
    Anidada& operator=(const Anidada&) = delete;

private:
    ErrorFuncion& ranura_;
};

// D<aggregate>(expression, domain[, criteria]); DLookup has no aggregate and gives the first
// row's value (Null when no row qualifies). Eval(expression) is the same query without a domain.
void Consulta(const Args& a, const char* agregado, bool conDominio) {
    auto* ranura = static_cast<ErrorFuncion*>(sqlite3_user_data(a.ctx));
    if (!ranura) throw Fallo{NumeroError::NoAdmitido}; // a connection the engine does not own
    if (a.Nulo(0) || (conDominio && a.Nulo(1))) throw Fallo{NumeroError::UsoNoValidoNulo};
    const Anidada nivel(*ranura);
    sqlite3* db = sqlite3_context_db_handle(a.ctx);

    const QString expresion = a.Texto(0).trimmed();
    const bool todas = expresion == QLatin1String("*");
    if (todas && QByteArray(agregado) != "Count") throw Fallo{NumeroError::ErrorSintaxis};
    QString jet = QStringLiteral("SELECT ");
    const QString valor = todas ? QStringLiteral("*") : Expresion(expresion);
    jet += *agregado ? QString::fromLatin1(agregado) + u'(' + valor + u')' : valor;
    if (conDominio) {
        jet += QStringLiteral(" FROM ") + DominioDe(db, a.Texto(1));
        if (a.Hay(2) && !a.Texto(2).trimmed().isEmpty()) jet += QStringLiteral(" WHERE ") + Expresion(a.Texto(2));
    }

    const BuscaConsulta consultas = [db](const QString& n) { return ConsultaDe(db, n); };
    const BuscaCampos campos = [db](const QString& t) { return CamposDe(db, t); };
    Traduccion tr;
    try {
        tr = TraduceSQL(jet, consultas, QStringLiteral("dom%1_").arg(ranura->consultasDeDominio), {}, campos);
    } catch (const ErrorMotor& e) {
        throw Fallo{e.Numero(), e.Descripcion()};
    }
    // A saved query may name another file or ask for parameters: neither can be given here.
    if (tr.clase != ClaseSQL::Seleccion || !tr.referencias.empty()) throw Fallo{NumeroError::NoAdmitido};
    if (!tr.parametros.empty()) throw Fallo{NumeroError::ParametrosInsuficientes};

    const QByteArray sql = tr.sql.toUtf8();
    sqlite3_stmt* crudo = nullptr;
    const char* resto = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &crudo, &resto);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(crudo, sqlite3_finalize);
    if (rc != SQLITE_OK || !st) {
        // A table was checked with the domain; a field it does not hold is, as in Jet, a
        // parameter without a value.
        const QString detalle = QString::fromUtf8(sqlite3_errmsg(db));
        if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_ERROR)
            if (const auto desconocido = BuscaNombreDesconocido(jet, consultas, campos))
                throw Fallo{desconocido->Number, desconocido->Description};
        throw Fallo{NumeroError::ErrorSintaxis, TextoError(NumeroError::ErrorSintaxis, detalle)};
    }
    if (!QByteArray(resto).trimmed().isEmpty() || !sqlite3_stmt_readonly(st.get()))
        throw Fallo{NumeroError::NoAdmitido};

    const long antes = std::exchange(ranura->numero, 0);
    const int paso = sqlite3_step(st.get());
    const long numero = std::exchange(ranura->numero, antes);
    QString texto = std::exchange(ranura->texto, {});
    if (paso == SQLITE_ROW) return sqlite3_result_value(a.ctx, sqlite3_column_value(st.get(), 0));
    if (paso == SQLITE_DONE) return a.DevuelveNulo();
    // The inner statement's own error: the one a function of it left, else the storage's.
    const int codigo = sqlite3_extended_errcode(db) & 0xff;
    if (numero != 0) throw Fallo{numero, std::move(texto)};
    throw Fallo{codigo == SQLITE_BUSY || codigo == SQLITE_LOCKED ? NumeroError::Bloqueado : NumeroError::ErrorSintaxis};
}

template <const char* kAgregado>
void DeDominio(const Args& a) {
    Consulta(a, kAgregado, true);
}

void Eval(const Args& a) { Consulta(a, "", false); }

constexpr char kNinguno[] = "", kCount[] = "Count", kSum[] = "Sum", kAvg[] = "Avg", kMin[] = "Min", kMax[] = "Max",
               kFirst[] = "First", kLast[] = "Last", kStDev[] = "StDev", kStDevP[] = "StDevP", kVar[] = "Var",
               kVarP[] = "VarP";

// Not deterministic: what they give depends on the rows, which the calling statement may change.
constexpr FuncionJet kFunciones[] = {
    // clang-format off
    {.nombre = "DLookup", .almacen = "jet_dlookup", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kNinguno>, false>, .determinista = false},
    {.nombre = "DCount", .almacen = "jet_dcount", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kCount>, false>, .determinista = false, .tipo = Tipo::dbLong},
    {.nombre = "DSum", .almacen = "jet_dsum", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kSum>, false>, .determinista = false},
    {.nombre = "DAvg", .almacen = "jet_davg", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kAvg>, false>, .determinista = false},
    {.nombre = "DMin", .almacen = "jet_dmin", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kMin>, false>, .determinista = false},
    {.nombre = "DMax", .almacen = "jet_dmax", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kMax>, false>, .determinista = false},
    {.nombre = "DFirst", .almacen = "jet_dfirst", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kFirst>, false>, .determinista = false},
    {.nombre = "DLast", .almacen = "jet_dlast", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kLast>, false>, .determinista = false},
    {.nombre = "DStDev", .almacen = "jet_dstdev", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kStDev>, false>, .determinista = false, .tipo = Tipo::dbDouble},
    {.nombre = "DStDevP", .almacen = "jet_dstdevp", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kStDevP>, false>, .determinista = false, .tipo = Tipo::dbDouble},
    {.nombre = "DVar", .almacen = "jet_dvar", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kVar>, false>, .determinista = false, .tipo = Tipo::dbDouble},
    {.nombre = "DVarP", .almacen = "jet_dvarp", .minimo = 2, .maximo = 3, .funcion = Llama<DeDominio<kVarP>, false>, .determinista = false, .tipo = Tipo::dbDouble},
    {.nombre = "Eval", .almacen = "jet_eval", .minimo = 1, .maximo = 1, .funcion = Llama<Eval, false>, .determinista = false},
    // clang-format on
};

} // namespace

std::span<const FuncionJet> FuncionesDominio() { return kFunciones; }

} // namespace jet::funciones
