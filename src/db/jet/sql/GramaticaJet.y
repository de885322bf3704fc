// The Jet SQL grammar: its actions build the syntax tree (ArbolJet). Generated into the build
// tree by lemon; AnalizaJet.cpp feeds it the tokens of LexicoJet.
%name JetAnaliza
%token_prefix TK_
%extra_context {jet::sql::Analisis* an}
%token_type {const jet::sql::Token*}
%default_type {jet::sql::Nodo*}
// The parser's stack is the nesting limit: past it the statement is too complex (3360), and
// every later walk of the tree is bounded by the same depth.
%stack_size 207
%stack_overflow { an->desbordado = true; }
%syntax_error { an->Error(yyminor); }
%parse_failure { an->fallido = true; }

%include {
#include <cassert>
#include "db/jet/sql/AnalisisJet.h"
using jet::sql::ClaseNodo;
using jet::sql::Nodo;
#define NODO(...) an->arbol.Nuevo(__VA_ARGS__)
#define MAS(lista, x) an->arbol.Agrega(lista, x)
#define TEXTO(tk) ((tk)->texto)
}

// Words a name may be when the grammar has no use for them there.
%fallback ID PERCENT KEY COLUMN ADD DISALLOW IGNORE DEFAULT CONSTRAINT PRIMARY UNIQUE FOREIGN
    REFERENCES INDEX TABLE ASC DESC CREATE DROP ALTER.

%left XOR.
%left OR.
%left AND.
%right NOT.
%left EQ NE LT GT LE GE LIKE IN BETWEEN IS.
%left AMP.
%left PLUS MINUS.
%left MOD.
%left BACKSLASH.
%left STAR SLASH.
%right SIGNO.
%left CARET.
%left DOT BANG.

// Tokens that only the feeder sends or that no rule takes.
%token SENTENCIA EXPRESION NOADMITIDO.

entrada ::= SENTENCIA sentencia(S) fin. { an->arbol.raiz = S; }
entrada ::= EXPRESION expr(E). { an->arbol.raiz = E; }

fin ::= .
fin ::= SEMI.

sentencia(S) ::= consulta(C). { S = C; }
sentencia(S) ::= PARAMETERS declaraciones(D) SEMI ordinaria(O). { S = NODO(ClaseNodo::Parametros, {}, {D, O}); }
sentencia(S) ::= insercion(X). { S = X; }
sentencia(S) ::= actualizacion(X). { S = X; }
sentencia(S) ::= borrado(X). { S = X; }
sentencia(S) ::= ddl(X). { S = X; }

ordinaria(S) ::= consulta(C). { S = C; }
ordinaria(S) ::= insercion(X). { S = X; }
ordinaria(S) ::= actualizacion(X). { S = X; }
ordinaria(S) ::= borrado(X). { S = X; }

declaraciones(L) ::= declaracion(D). { L = NODO(ClaseNodo::Lista, QStringLiteral("PARAMETERS"), {D}); }
declaraciones(L) ::= declaraciones(A) COMMA declaracion(D). { L = MAS(A, D); }
declaracion(D) ::= nombre(N) tipo(T). { D = NODO(ClaseNodo::Declaracion, N->texto, {N, T}); }

// ---- SELECT, UNION, ORDER BY
consulta(C) ::= union(U) orden(O). { C = NODO(ClaseNodo::Consulta, {}, {U, O}); }

union(U) ::= seleccion(S). { U = S; }
union(U) ::= union(A) UNION seleccion(B). { U = NODO(ClaseNodo::Union, {}, {A, B}); }
union(U) ::= union(A) UNION ALL seleccion(B). { U = NODO(ClaseNodo::Union, QStringLiteral("ALL"), {A, B}); }
union(U) ::= union(A) UNION LP consulta(B) RP. { U = NODO(ClaseNodo::Union, {}, {A, B}); }
union(U) ::= union(A) UNION ALL LP consulta(B) RP. { U = NODO(ClaseNodo::Union, QStringLiteral("ALL"), {A, B}); }

seleccion(S) ::= SELECT predicado(P) top(T) columnas(L) into(I) from(F) donde(W) grupo(G) teniendo(H). {
    S = NODO(ClaseNodo::Seleccion, {}, {P, T, L, I, F, W, G, H});
}

predicado(P) ::= . { P = NODO(ClaseNodo::Vacio); }
predicado(P) ::= ALL. { P = NODO(ClaseNodo::Predicado, QStringLiteral("ALL")); }
predicado(P) ::= DISTINCT. { P = NODO(ClaseNodo::Predicado, QStringLiteral("DISTINCT")); }
predicado(P) ::= DISTINCTROW. { P = NODO(ClaseNodo::Predicado, QStringLiteral("DISTINCTROW")); }

top(T) ::= . { T = NODO(ClaseNodo::Vacio); }
// Jet's TOP always keeps the rows tied with the last one: there is no WITH TIES.
top(T) ::= TOP NUMERO(N) porciento(P). { T = NODO(ClaseNodo::Top, TEXTO(N), {P}); }
porciento(P) ::= . { P = NODO(ClaseNodo::Vacio); }
porciento(P) ::= PERCENT. { P = NODO(ClaseNodo::Marca, QStringLiteral("PERCENT")); }

columnas(L) ::= columna(C). { L = NODO(ClaseNodo::Lista, QStringLiteral("SELECT"), {C}); }
columnas(L) ::= columnas(A) COMMA columna(C). { L = MAS(A, C); }
columna(C) ::= STAR. { C = NODO(ClaseNodo::Todas); }
columna(C) ::= expr(E) alias(A). { C = NODO(ClaseNodo::Columna, {}, {E, A}); }

alias(A) ::= . { A = NODO(ClaseNodo::Vacio); }
alias(A) ::= AS nombre(N). { A = N; }
alias(A) ::= nombre(N). { A = N; }

into(I) ::= . { I = NODO(ClaseNodo::Vacio); }
into(I) ::= INTO destino(D). { I = D; }

from(F) ::= . { F = NODO(ClaseNodo::Vacio); }
from(F) ::= FROM tablas(T). { F = T; }

tablas(L) ::= tablaref(T). { L = NODO(ClaseNodo::Lista, QStringLiteral("FROM"), {T}); }
tablas(L) ::= tablas(A) COMMA tablaref(T). { L = MAS(A, T); }

tablaref(T) ::= tablaprim(P). { T = P; }
tablaref(T) ::= tablaref(A) union_tablas(J) tablaprim(B) ON expr(E). { T = NODO(ClaseNodo::Combinacion, J->texto, {A, B, E}); }

union_tablas(J) ::= JOIN. { J = NODO(ClaseNodo::Combinacion, QStringLiteral("INNER")); }
union_tablas(J) ::= INNER JOIN. { J = NODO(ClaseNodo::Combinacion, QStringLiteral("INNER")); }
union_tablas(J) ::= LEFT JOIN. { J = NODO(ClaseNodo::Combinacion, QStringLiteral("LEFT")); }
union_tablas(J) ::= LEFT OUTER JOIN. { J = NODO(ClaseNodo::Combinacion, QStringLiteral("LEFT")); }
union_tablas(J) ::= RIGHT JOIN. { J = NODO(ClaseNodo::Combinacion, QStringLiteral("RIGHT")); }
union_tablas(J) ::= RIGHT OUTER JOIN. { J = NODO(ClaseNodo::Combinacion, QStringLiteral("RIGHT")); }

tablaprim(T) ::= fuente(F) alias(A). { T = NODO(ClaseNodo::Tabla, {}, {F, A}); }
tablaprim(T) ::= LP consulta(C) RP alias(A). { T = NODO(ClaseNodo::SubconsultaFrom, {}, {C, A}); }
tablaprim(T) ::= LP tablaref(R) RP. { T = R; }

fuente(F) ::= nombre(N). { F = N; }
fuente(F) ::= nombre(A) DOT nombre(B). { F = NODO(ClaseNodo::Calificado, QStringLiteral("."), {A, B}); }
fuente(F) ::= referencia(R) DOT nombre(B). { F = NODO(ClaseNodo::Calificado, QStringLiteral("."), {R, B}); }
fuente(F) ::= nombre(N) IN CADENA. { F = N; an->NoAdmite(QStringLiteral("IN con la ruta de otra base de datos")); }

referencia(R) ::= REFERENCIA(K). { R = NODO(ClaseNodo::Nombre, TEXTO(K)); R->citado = true; }

destino(D) ::= fuente(F). { D = NODO(ClaseNodo::Tabla, {}, {F, NODO(ClaseNodo::Vacio)}); }

donde(W) ::= . { W = NODO(ClaseNodo::Vacio); }
donde(W) ::= WHERE expr(E). { W = E; }

grupo(G) ::= . { G = NODO(ClaseNodo::Vacio); }
grupo(G) ::= GROUP BY exprs(L). { G = L; }

teniendo(H) ::= . { H = NODO(ClaseNodo::Vacio); }
teniendo(H) ::= HAVING expr(E). { H = E; }

orden(O) ::= . { O = NODO(ClaseNodo::Vacio); }
orden(O) ::= ORDER BY ordenes(L). { O = L; }
ordenes(L) ::= ordena(X). { L = NODO(ClaseNodo::Lista, QStringLiteral("ORDER"), {X}); }
ordenes(L) ::= ordenes(A) COMMA ordena(X). { L = MAS(A, X); }
ordena(X) ::= expr(E) sentido(S). { X = NODO(ClaseNodo::Orden, {}, {E, S}); }
sentido(S) ::= . { S = NODO(ClaseNodo::Vacio); }
sentido(S) ::= ASC. { S = NODO(ClaseNodo::Marca, QStringLiteral("ASC")); }
sentido(S) ::= DESC. { S = NODO(ClaseNodo::Marca, QStringLiteral("DESC")); }

// ---- INSERT, UPDATE, DELETE
insercion(X) ::= INSERT INTO destino(D) campos(C) VALUES LP exprs(V) RP. { X = NODO(ClaseNodo::Insercion, {}, {D, C, V}); }
insercion(X) ::= INSERT INTO destino(D) campos(C) consulta(Q). { X = NODO(ClaseNodo::Insercion, {}, {D, C, Q}); }
campos(C) ::= . { C = NODO(ClaseNodo::Vacio); }
campos(C) ::= LP nombres(L) RP. { C = L; }
nombres(L) ::= campo(N). { L = NODO(ClaseNodo::Lista, QStringLiteral("CAMPOS"), {N}); }
nombres(L) ::= nombres(A) COMMA campo(N). { L = MAS(A, N); }
campo(C) ::= nombre(N). { C = N; }
campo(C) ::= nombre(A) DOT nombre(B). { C = NODO(ClaseNodo::Calificado, QStringLiteral("."), {A, B}); }
campo(C) ::= nombre(A) BANG nombre(B). { C = NODO(ClaseNodo::Calificado, QStringLiteral("!"), {A, B}); }

actualizacion(X) ::= UPDATE predicado(P) tablas(T) SET asignaciones(A) donde(W). {
    X = NODO(ClaseNodo::Actualizacion, {}, {T, A, W, P});
}
asignaciones(L) ::= asignacion(A). { L = NODO(ClaseNodo::Lista, QStringLiteral("SET"), {A}); }
asignaciones(L) ::= asignaciones(B) COMMA asignacion(A). { L = MAS(B, A); }
asignacion(A) ::= campo(C) EQ expr(E). { A = NODO(ClaseNodo::Asignacion, {}, {C, E}); }

borrado(X) ::= DELETE predicado(P) borrados(L) FROM tablas(T) donde(W). {
    X = NODO(ClaseNodo::Borrado, {}, {L, T, W, P});
}
borrados(L) ::= . { L = NODO(ClaseNodo::Vacio); }
borrados(L) ::= STAR. { L = NODO(ClaseNodo::Todas); }
borrados(L) ::= listaborrados(X). { L = X; }
listaborrados(L) ::= borra(B). { L = NODO(ClaseNodo::Lista, QStringLiteral("DELETE"), {B}); }
listaborrados(L) ::= listaborrados(A) COMMA borra(B). { L = MAS(A, B); }
borra(B) ::= campo(C). { B = C; }
borra(B) ::= nombre(A) DOT STAR. { B = NODO(ClaseNodo::Calificado, QStringLiteral("."), {A, NODO(ClaseNodo::Todas)}); }

// ---- DDL
ddl(X) ::= CREATE TABLE nombre(N) LP definiciones(D) RP. { X = NODO(ClaseNodo::CreaTabla, {}, {N, D}); }
ddl(X) ::= DROP TABLE nombre(N). { X = NODO(ClaseNodo::BorraTabla, {}, {N}); }
ddl(X) ::= CREATE unico(U) INDEX nombre(N) ON nombre(T) LP campos_indice(C) RP opciones(O). {
    X = NODO(ClaseNodo::CreaIndice, U ? QStringLiteral("UNIQUE") : QString(), {N, T, C, O});
}
ddl(X) ::= DROP INDEX nombre(N) ON nombre(T). { X = NODO(ClaseNodo::BorraIndice, {}, {N, T}); }
ddl(X) ::= ALTER TABLE nombre(T) ADD columna_opt definicion_campo(D). { X = NODO(ClaseNodo::AlteraTabla, QStringLiteral("ADD"), {T, D}); }
ddl(X) ::= ALTER TABLE nombre(T) ADD restriccion_tabla(R). { X = NODO(ClaseNodo::AlteraTabla, QStringLiteral("ADD"), {T, R}); }
ddl(X) ::= ALTER TABLE nombre(T) DROP columna_opt nombre(N). { X = NODO(ClaseNodo::AlteraTabla, QStringLiteral("DROP"), {T, N}); }
ddl(X) ::= ALTER TABLE nombre(T) DROP CONSTRAINT nombre(N). {
    X = NODO(ClaseNodo::AlteraTabla, QStringLiteral("DROP"), {T, NODO(ClaseNodo::Restriccion, QStringLiteral("CONSTRAINT"), {N})});
}
ddl(X) ::= ALTER TABLE nombre(T) ALTER columna_opt definicion_campo(D). { X = NODO(ClaseNodo::AlteraTabla, QStringLiteral("ALTER"), {T, D}); }

%type unico {bool}
unico(U) ::= . { U = false; }
unico(U) ::= UNIQUE. { U = true; }
columna_opt ::= .
columna_opt ::= COLUMN.

definiciones(L) ::= definicion(D). { L = NODO(ClaseNodo::Lista, QStringLiteral("DEFINICIONES"), {D}); }
definiciones(L) ::= definiciones(A) COMMA definicion(D). { L = MAS(A, D); }
definicion(D) ::= definicion_campo(C). { D = C; }
definicion(D) ::= restriccion_tabla(R). { D = R; }

definicion_campo(D) ::= nombre(N) tipo(T) propiedades(P). { D = NODO(ClaseNodo::DefineCampo, {}, {N, T, P}); }
tipo(T) ::= ID(K). { T = NODO(ClaseNodo::TipoCampo, TEXTO(K)); }
tipo(T) ::= ID(K) LP entero(A) RP. { T = NODO(ClaseNodo::TipoCampo, TEXTO(K), {A}); }
tipo(T) ::= ID(K) LP entero(A) COMMA entero(B) RP. { T = NODO(ClaseNodo::TipoCampo, TEXTO(K), {A, B}); }
entero(E) ::= NUMERO(N). { E = NODO(ClaseNodo::Numero, TEXTO(N)); }
entero(E) ::= MINUS NUMERO(N). { E = NODO(ClaseNodo::Numero, u'-' + TEXTO(N)); }
entero(E) ::= PLUS NUMERO(N). { E = NODO(ClaseNodo::Numero, TEXTO(N)); }

propiedades(L) ::= . { L = NODO(ClaseNodo::Lista, QStringLiteral("PROPIEDADES")); }
propiedades(L) ::= propiedades(A) propiedad(P). { L = MAS(A, P); }
propiedad(P) ::= NOT NULL. { P = NODO(ClaseNodo::Restriccion, QStringLiteral("NOTNULL")); }
propiedad(P) ::= NULL. { P = NODO(ClaseNodo::Restriccion, QStringLiteral("NULL")); }
propiedad(P) ::= DEFAULT valor(V). { P = NODO(ClaseNodo::Restriccion, QStringLiteral("DEFAULT"), {V}); }
propiedad(P) ::= nombre_restriccion(N) clave(C). { C->hijos.insert(C->hijos.begin(), N); P = C; }

valor(V) ::= NUMERO(N). { V = NODO(ClaseNodo::Numero, TEXTO(N)); }
valor(V) ::= MINUS NUMERO(N). { V = NODO(ClaseNodo::Numero, u'-' + TEXTO(N)); }
valor(V) ::= PLUS NUMERO(N). { V = NODO(ClaseNodo::Numero, TEXTO(N)); }
valor(V) ::= CADENA(N). { V = NODO(ClaseNodo::Cadena, TEXTO(N)); }
valor(V) ::= FECHA(N). { V = NODO(ClaseNodo::Fecha, TEXTO(N)); }
valor(V) ::= TRUE. { V = NODO(ClaseNodo::Logico, QStringLiteral("TRUE")); }
valor(V) ::= FALSE. { V = NODO(ClaseNodo::Logico, QStringLiteral("FALSE")); }
valor(V) ::= NULL. { V = NODO(ClaseNodo::Nulo); }

nombre_restriccion(N) ::= . { N = NODO(ClaseNodo::Vacio); }
nombre_restriccion(N) ::= CONSTRAINT nombre(X). { N = X; }
clave(C) ::= PRIMARY KEY. { C = NODO(ClaseNodo::Restriccion, QStringLiteral("PRIMARY")); }
clave(C) ::= UNIQUE. { C = NODO(ClaseNodo::Restriccion, QStringLiteral("UNIQUE")); }
clave(C) ::= REFERENCES nombre(T) campos(L). {
    C = NODO(ClaseNodo::Restriccion, QStringLiteral("FOREIGN"), {T, L});
    an->NoAdmite(QStringLiteral("claves externas"));
}

restriccion_tabla(R) ::= nombre_restriccion(N) clave_tabla(C). { C->hijos.insert(C->hijos.begin(), N); R = C; }
clave_tabla(C) ::= PRIMARY KEY LP campos_indice(L) RP. { C = NODO(ClaseNodo::Restriccion, QStringLiteral("PRIMARY"), {L}); }
clave_tabla(C) ::= UNIQUE LP campos_indice(L) RP. { C = NODO(ClaseNodo::Restriccion, QStringLiteral("UNIQUE"), {L}); }
clave_tabla(C) ::= FOREIGN KEY LP campos_indice(L) RP REFERENCES nombre(T) campos(R). {
    C = NODO(ClaseNodo::Restriccion, QStringLiteral("FOREIGN"), {L, T, R});
    an->NoAdmite(QStringLiteral("claves externas"));
}

campos_indice(L) ::= campo_indice(C). { L = NODO(ClaseNodo::Lista, QStringLiteral("INDICE"), {C}); }
campos_indice(L) ::= campos_indice(A) COMMA campo_indice(C). { L = MAS(A, C); }
campo_indice(C) ::= nombre(N) sentido(S). { C = NODO(ClaseNodo::Orden, {}, {N, S}); }

opciones(O) ::= . { O = NODO(ClaseNodo::Lista, QStringLiteral("WITH")); }
opciones(O) ::= WITH lista_opciones(L). { O = L; }
lista_opciones(L) ::= opcion(X). { L = NODO(ClaseNodo::Lista, QStringLiteral("WITH"), {X}); }
lista_opciones(L) ::= lista_opciones(A) opcion(X). { L = MAS(A, X); }
opcion(X) ::= PRIMARY. { X = NODO(ClaseNodo::Marca, QStringLiteral("PRIMARY")); }
opcion(X) ::= DISALLOW NULL. { X = NODO(ClaseNodo::Marca, QStringLiteral("DISALLOW")); }
opcion(X) ::= IGNORE NULL. { X = NODO(ClaseNodo::Marca, QStringLiteral("IGNORE")); }

// ---- Names
nombre(N) ::= ID(K). { N = NODO(ClaseNodo::Nombre, TEXTO(K)); }
nombre(N) ::= NOMBRECITADO(K). { N = NODO(ClaseNodo::Nombre, TEXTO(K)); N->citado = true; }

// ---- Expressions
exprs(L) ::= expr(E). { L = NODO(ClaseNodo::Lista, QStringLiteral("EXPR"), {E}); }
exprs(L) ::= exprs(A) COMMA expr(E). { L = MAS(A, E); }

expr(E) ::= primario(P). { E = P; }
expr(E) ::= expr(A) XOR expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("XOR"), {A, B}); }
expr(E) ::= expr(A) OR expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("OR"), {A, B}); }
expr(E) ::= expr(A) AND expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("AND"), {A, B}); }
expr(E) ::= NOT expr(A). { E = NODO(ClaseNodo::Unario, QStringLiteral("NOT"), {A}); }
expr(E) ::= expr(A) EQ(O) expr(B). { E = NODO(ClaseNodo::Binario, TEXTO(O), {A, B}); }
expr(E) ::= expr(A) NE(O) expr(B). { E = NODO(ClaseNodo::Binario, TEXTO(O), {A, B}); }
expr(E) ::= expr(A) LT(O) expr(B). { E = NODO(ClaseNodo::Binario, TEXTO(O), {A, B}); }
expr(E) ::= expr(A) GT(O) expr(B). { E = NODO(ClaseNodo::Binario, TEXTO(O), {A, B}); }
expr(E) ::= expr(A) LE(O) expr(B). { E = NODO(ClaseNodo::Binario, TEXTO(O), {A, B}); }
expr(E) ::= expr(A) GE(O) expr(B). { E = NODO(ClaseNodo::Binario, TEXTO(O), {A, B}); }
expr(E) ::= expr(A) LIKE expr(B). [LIKE] { E = NODO(ClaseNodo::Como, {}, {A, B}); }
expr(E) ::= expr(A) NOT LIKE expr(B). [LIKE] { E = NODO(ClaseNodo::Como, QStringLiteral("NOT"), {A, B}); }
expr(E) ::= expr(A) BETWEEN expr(B) AND expr(C). [BETWEEN] { E = NODO(ClaseNodo::Entre, {}, {A, B, C}); }
expr(E) ::= expr(A) NOT BETWEEN expr(B) AND expr(C). [BETWEEN] { E = NODO(ClaseNodo::Entre, QStringLiteral("NOT"), {A, B, C}); }
expr(E) ::= expr(A) IN LP exprs(L) RP. [IN] { E = NODO(ClaseNodo::En, {}, {A, L}); }
expr(E) ::= expr(A) NOT IN LP exprs(L) RP. [IN] { E = NODO(ClaseNodo::En, QStringLiteral("NOT"), {A, L}); }
expr(E) ::= expr(A) IN LP consulta(Q) RP. [IN] { E = NODO(ClaseNodo::En, {}, {A, NODO(ClaseNodo::Subconsulta, {}, {Q})}); }
expr(E) ::= expr(A) NOT IN LP consulta(Q) RP. [IN] { E = NODO(ClaseNodo::En, QStringLiteral("NOT"), {A, NODO(ClaseNodo::Subconsulta, {}, {Q})}); }
expr(E) ::= expr(A) IS NULL. [IS] { E = NODO(ClaseNodo::EsNulo, {}, {A}); }
expr(E) ::= expr(A) IS NOT NULL. [IS] { E = NODO(ClaseNodo::EsNulo, QStringLiteral("NOT"), {A}); }
expr(E) ::= expr(A) AMP expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("&"), {A, B}); }
expr(E) ::= expr(A) PLUS expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("+"), {A, B}); }
expr(E) ::= expr(A) MINUS expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("-"), {A, B}); }
expr(E) ::= expr(A) MOD expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("MOD"), {A, B}); }
expr(E) ::= expr(A) BACKSLASH expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("\\"), {A, B}); }
expr(E) ::= expr(A) STAR expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("*"), {A, B}); }
expr(E) ::= expr(A) SLASH expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("/"), {A, B}); }
expr(E) ::= MINUS expr(A). [SIGNO] { E = NODO(ClaseNodo::Unario, QStringLiteral("-"), {A}); }
expr(E) ::= PLUS expr(A). [SIGNO] { E = NODO(ClaseNodo::Unario, QStringLiteral("+"), {A}); }
expr(E) ::= expr(A) CARET expr(B). { E = NODO(ClaseNodo::Binario, QStringLiteral("^"), {A, B}); }

primario(E) ::= NUMERO(K). { E = NODO(ClaseNodo::Numero, TEXTO(K)); }
primario(E) ::= CADENA(K). { E = NODO(ClaseNodo::Cadena, TEXTO(K)); }
primario(E) ::= FECHA(K). { E = NODO(ClaseNodo::Fecha, TEXTO(K)); }
primario(E) ::= NULL. { E = NODO(ClaseNodo::Nulo); }
primario(E) ::= TRUE. { E = NODO(ClaseNodo::Logico, QStringLiteral("TRUE")); }
primario(E) ::= FALSE. { E = NODO(ClaseNodo::Logico, QStringLiteral("FALSE")); }
primario(E) ::= LP exprs(L) RP. { E = NODO(ClaseNodo::Parentesis, {}, {L}); }
primario(E) ::= LP consulta(Q) RP. { E = NODO(ClaseNodo::Subconsulta, {}, {Q}); }
primario(E) ::= EXISTS LP consulta(Q) RP. { E = NODO(ClaseNodo::Existe, {}, {Q}); }
primario(E) ::= funcion(K) LP RP. { E = NODO(ClaseNodo::Llamada, TEXTO(K)); }
primario(E) ::= funcion(K) LP exprs(L) RP. { E = NODO(ClaseNodo::Llamada, TEXTO(K), {L}); }
primario(E) ::= funcion(K) LP STAR RP. { E = NODO(ClaseNodo::Llamada, TEXTO(K), {NODO(ClaseNodo::Todas)}); }
primario(E) ::= funcion(K) LP DISTINCT exprs(L) RP. {
    E = NODO(ClaseNodo::Llamada, TEXTO(K), {L, NODO(ClaseNodo::Marca, QStringLiteral("DISTINCT"))});
}
primario(E) ::= referido(R). { E = R; }

%type funcion {const jet::sql::Token*}
funcion(F) ::= ID(K). { F = K; }
funcion(F) ::= LEFT(K). { F = K; }
funcion(F) ::= RIGHT(K). { F = K; }

referido(R) ::= nombre(N). { R = N; }
referido(R) ::= referido(A) DOT nombre(B). { R = NODO(ClaseNodo::Calificado, QStringLiteral("."), {A, B}); }
referido(R) ::= referido(A) BANG nombre(B). { R = NODO(ClaseNodo::Calificado, QStringLiteral("!"), {A, B}); }
referido(R) ::= referido(A) DOT STAR. { R = NODO(ClaseNodo::Calificado, QStringLiteral("."), {A, NODO(ClaseNodo::Todas)}); }
referido(R) ::= referencia(A) DOT nombre(B). { R = NODO(ClaseNodo::Calificado, QStringLiteral("."), {A, B}); }
