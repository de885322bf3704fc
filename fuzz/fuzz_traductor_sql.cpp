// The Jet SQL translator over arbitrary text: it either translates or refuses with an engine
// error; it never crashes, and what it emits never carries a second statement or a comment.
#include <cstddef>
#include <cstdint>

#include "db/jet/ErrorMotor.h"
#include "db/jet/TraductorSQL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));
    const jet::BuscaConsulta consultas = [](const QString& nombre) -> std::optional<QString> {
        if (nombre.compare(QLatin1String("Q"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("SELECT A FROM [;database=x.mdb;pwd=y].T WHERE B LIKE 'a*'");
        if (nombre.compare(QLatin1String("BUCLE"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("SELECT * FROM BUCLE");
        return std::nullopt;
    };
    try {
        const jet::Traduccion t = jet::TraduceSQL(texto, consultas);
        // Outside string literals, the emitted text holds no ";" and no comment opener.
        bool enCadena = false, enNombre = false;
        for (qsizetype i = 0; i < t.sql.size(); ++i) {
            const QChar c = t.sql[i];
            if (!enNombre && c == u'\'')
                enCadena = !enCadena;
            else if (!enCadena && c == u'"')
                enNombre = !enNombre;
            else if (!enCadena && !enNombre) {
                if (c == u';') __builtin_trap();
                if (i + 1 < t.sql.size() &&
                    ((c == u'-' && t.sql[i + 1] == u'-') || (c == u'/' && t.sql[i + 1] == u'*')))
                    __builtin_trap();
            }
        }
    } catch (const jet::ErrorMotor&) {}
    try {
        jet::TraduceExpresion(texto);
    } catch (const jet::ErrorMotor&) {}
    // The search for an unknown name after a refusal reads any text; it never raises.
    const jet::BuscaCampos campos = [](const QString& tabla) {
        std::vector<jet::DefinicionCampo> c;
        if (tabla.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
            c = {{.nombre = QStringLiteral("A")}, {.nombre = QStringLiteral("B")}};
        return c;
    };
    jet::BuscaNombreDesconocido(
        texto, consultas, campos, [](const jet::ReferenciaBase&, const QString&) { return false; });
    jet::BuscaCampoDesconocido(texto, QStringLiteral("T"), campos(QStringLiteral("T")));
    jet::FechaJet(texto);
    return 0;
}
