// bdd's output for scripts: each value in CSV and JSON, the real Jet files' rows read back from
// both formats, headers on campos, the declined repair and the engine's number on failures.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "SalidaTabla.h"
#include "UnidadTemporal.h" // readable QString in failures
#include "db/jet/Dao.h"

namespace {

// Collects everything SalidaTabla hands to its callback into one buffer, calling Cabecera, then
// Fila once per row, then Termina. The tests compare the whole concatenation, so they hold however
// the writer splits its output into pieces.
QByteArray Escrito(FormatoSalida formato, const QStringList& nombres, const QList<QVariantList>& filas) {
    QByteArray texto;
    SalidaTabla salida(formato, [&](const QByteArray& pieza) { texto += pieza; });
    salida.Cabecera(nombres);
    for (const auto& fila : filas) salida.Fila(fila);
    // Termina comes after the last row. Every expected string below includes the closing text,
    // such as "]\n" for JSON and "[]\n" for an empty JSON table.
    salida.Termina();
    return texto;
}

// Each case is one value in a one-column table named V. The CSV expectation is the header line
// "V\r\n", the cell, then CR LF. The JSON expectation is an array holding one object per row.
TEST(SalidaTabla, CadaValorEnCadaFormato) {
    const QDateTime fecha(QDate(2024, 2, 29), QTime(13, 5, 9));
    // csv and json hold only the cell's text, without the header or the row's framing that the
    // assertions below add.
    struct Caso {
        const char* nombre;
        QVariant valor;
        QByteArray csv, json;
    } casos[] = {
        {"Null", QVariant(), "", "null"},
        {"empty text is told apart from Null", QString(""), "\"\"", "\"\""},
        {"plain text", QStringLiteral("Ferretería"), "Ferretería", "\"Ferretería\""},
        {"comma", QStringLiteral("a,b"), "\"a,b\"", "\"a,b\""},
        {"quotes doubled in CSV, escaped in JSON",
         QStringLiteral("di \"hola\""),
         "\"di \"\"hola\"\"\"",
         "\"di \\\"hola\\\"\""},
        {"line breaks", QStringLiteral("a\r\nb"), "\"a\r\nb\"", "\"a\\r\\nb\""},
        {"backslash and tab", QStringLiteral("C:\\x\ty"), "C:\\x\ty", "\"C:\\\\x\\ty\""},
        {"control character", QStringLiteral("a\x01"), "a\x01", "\"a\\u0001\""},
        {"integer", QVariant(int(-42)), "-42", "-42"},
        {"long integer", QVariant(qlonglong(9007199254740993LL)), "9007199254740993", "9007199254740993"},
        {"double in its shortest exact form", QVariant(0.1), "0.1", "0.1"},
        {"large double", QVariant(1.5e300), "1.5e+300", "1.5e+300"},
        {"not a number has no JSON form", QVariant(qQNaN()), "nan", "null"},
        {"Yes", QVariant(true), "-1", "true"},
        {"No", QVariant(false), "0", "false"},
        {"date and time", QVariant(fecha), "2024-02-29T13:05:09", "\"2024-02-29T13:05:09\""},
        {"binary", QVariant(QByteArray("\x00\xff", 2)), "00ff", "\"00ff\""},
    };
    // The two assertions are shared by every case, so SCOPED_TRACE names the case that failed.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // For "comma", the value a,b gives "V\r\n\"a,b\"\r\n". Null is an empty cell without
        // quotes, while empty text is a pair of quotes; LeeCsv relies on that difference to return
        // nullopt or "".
        EXPECT_EQ(Escrito(FormatoSalida::Csv, {"V"}, {{c.valor}}), "V\r\n" + c.csv + "\r\n");
        // For "integer" the whole output is "[\n{\"V\":-42}\n]\n". NaN has no JSON number, so it
        // is written as null, and Yes/No are true/false here while CSV writes -1 and 0.
        EXPECT_EQ(Escrito(FormatoSalida::Json, {"V"}, {{c.valor}}), "[\n{\"V\":" + c.json + "}\n]\n");
    }
}

// With no rows, JSON writes only "[]\n", without the names. CSV and TSV still write their header
// line, CSV ending it in CR LF and TSV in LF alone.
TEST(SalidaTabla, CabecerasYTablasVacias) {
    EXPECT_EQ(Escrito(FormatoSalida::Json, {"A", "B"}, {}), "[]\n");
    EXPECT_EQ(Escrito(FormatoSalida::Csv, {"A", "B"}, {}), "A,B\r\n");
    EXPECT_EQ(Escrito(FormatoSalida::Tsv, {"A", "B"}, {}), "A\tB\n");
    // A header name containing a comma is quoted just like a cell.
    EXPECT_EQ(Escrito(FormatoSalida::Csv, {"precio, con IVA", "B"}, {{1, 2}}), "\"precio, con IVA\",B\r\n1,2\r\n");
    // Keys are escaped like JSON strings, Null becomes null, and rows are separated by ",\n".
    EXPECT_EQ(Escrito(FormatoSalida::Json, {"A\"", "B"}, {{1, QVariant()}, {2, 3}}),
              "[\n{\"A\\\"\":1,\"B\":null},\n{\"A\\\"\":2,\"B\":3}\n]\n");
    // In TSV a tab inside a value is written as backslash-t so it cannot split the field, and Null
    // is an empty field. So x<tab>y followed by Null gives "x\\ty\t".
    EXPECT_EQ(Escrito(FormatoSalida::Tsv, {"A", "B"}, {{QStringLiteral("x\ty"), QVariant()}}), "A\tB\nx\\ty\t\n");
    // FormatoDeNombre matches the name case-sensitively: "json" is known and "JSON" gives nullopt.
    EXPECT_EQ(FormatoDeNombre("json"), FormatoSalida::Json);
    EXPECT_EQ(FormatoDeNombre("JSON"), std::nullopt);
}

// RFC 4180 read back: each cell is its text, or nullopt for an empty cell without quotes.
QList<QList<std::optional<QString>>> LeeCsv(const QByteArray& texto) {
    // Rows of cells, with the header line at filas[0].
    QList<QList<std::optional<QString>>> filas;
    QList<std::optional<QString>> fila;
    QByteArray celda;
    // entreComillas is true inside a quoted section. conComillas records that the cell had quotes
    // at all, so "" yields an empty string rather than nullopt.
    bool entreComillas = false, conComillas = false;
    // Closes the current cell. For the line ,"" the first cell is nullopt (empty, never quoted)
    // and the second is "" (quoted).
    const auto cierraCelda = [&] {
        fila << (conComillas || !celda.isEmpty() ? std::optional<QString>(QString::fromUtf8(celda)) : std::nullopt);
        celda.clear();
        conComillas = false;
    };
    // Works byte by byte. UTF-8 text such as "Ferretería" passes through intact because no byte of
    // a multi-byte sequence equals a quote, a comma or CR.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (entreComillas) {
            // Inside quotes, a doubled quote is one literal quote, and i skips the second one.
            if (c == '"' && i + 1 < texto.size() && texto[i + 1] == '"') {
                celda += '"';
                ++i;
            } else if (c == '"') {
                entreComillas = false;
            } else {
                celda += c;
            }
        } else if (c == '"') {
            entreComillas = conComillas = true;
        } else if (c == ',') {
            cierraCelda();
        } else if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
            cierraCelda();
            filas << fila;
            fila.clear();
            ++i;
        } else {
            celda += c;
        }
    }
    // After the last byte, still being inside quotes means the text ended in an open quoted cell.
    EXPECT_FALSE(entreComillas) << "an open quote at the end";
    // The writer ends every line with CR LF. A leftover cell or row means the last line was not
    // terminated, and that row is not in the result.
    EXPECT_TRUE(fila.isEmpty() && celda.isEmpty()) << "the last line has no CR LF";
    return filas;
}

// exit code, standard output as raw bytes, and standard error decoded from UTF-8.
struct Salida {
    int estado;
    QByteArray salida;
    QString errores;
};

// Runs the bdd executable at RUTA_BDD, passing the password in INSTALADOR_CLAVE_BDD rather than as
// an argument. XDG_DATA_HOME points under carpeta, so the XDG data directory used is inside the
// test's folder.
Salida Bdd(const QStringList& args, const QString& clave, const QString& carpeta, const QByteArray& entrada = {}) {
    QProcess p;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("INSTALADOR_CLAVE_BDD"), clave);
    entorno.insert(QStringLiteral("XDG_DATA_HOME"), carpeta + QStringLiteral("/xdg"));
    p.setProcessEnvironment(entorno);
    p.setWorkingDirectory(carpeta);
    p.start(QStringLiteral(RUTA_BDD), args);
    // Standard input gets entrada and is then closed, so a prompt sees end of input once entrada
    // is used up. With empty entrada the prompt meets end of input at once, as in "repair declined
    // by an empty input".
    p.write(entrada);
    p.closeWriteChannel();
    // Waits up to 60 s. On a timeout this expectation fails and the test goes on with whatever
    // exit code and output QProcess reports.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

// A value read by the engine against its JSON form and its CSV cell.
void ComparaValor(const QVariant& v, const QJsonValue& json, const std::optional<QString>& csv) {
    // An invalid or null value must be JSON null and a CSV cell with no quotes, which is what
    // LeeCsv turns into nullopt.
    if (!v.isValid() || v.isNull()) {
        EXPECT_TRUE(json.isNull());
        EXPECT_EQ(csv, std::nullopt);
        return;
    }
    // Any other value needs a cell. An ASSERT here returns only from ComparaValor, so the test
    // goes on to the next value.
    ASSERT_TRUE(csv.has_value());
    switch (v.typeId()) {
        case QMetaType::Bool:
            EXPECT_EQ(json, QJsonValue(v.toBool()));
            // In CSV, Yes/No is written as -1 or 0.
            EXPECT_EQ(*csv, v.toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            ASSERT_TRUE(json.isDouble());
            // Doubles are compared exactly. This works because the writer prints the shortest form
            // that reads back as the same double, as with 0.1 in CadaValorEnCadaFormato.
            EXPECT_EQ(json.toDouble(), v.toDouble());
            EXPECT_EQ(csv->toDouble(), v.toDouble());
            break;
        case QMetaType::QDateTime:
            // Dates are compared after parsing the ISO 8601 text back, not as strings.
            EXPECT_EQ(QDateTime::fromString(json.toString(), Qt::ISODate), v.toDateTime());
            EXPECT_EQ(QDateTime::fromString(*csv, Qt::ISODate), v.toDateTime());
            break;
        case QMetaType::QString:
            EXPECT_EQ(json, QJsonValue(v.toString()));
            EXPECT_EQ(*csv, v.toString());
            break;
        case QMetaType::QByteArray:
            // Binary is hex text in both formats, decoded before comparing.
            EXPECT_EQ(QByteArray::fromHex(json.toString().toLatin1()), v.toByteArray());
            EXPECT_EQ(QByteArray::fromHex(csv->toLatin1()), v.toByteArray());
            break;
        // Every type not listed above is taken as an integer. QJsonValue holds numbers as doubles,
        // so the check is isDouble, read back through toInteger.
        default: // the integers
            ASSERT_TRUE(json.isDouble()) << v.typeName();
            EXPECT_EQ(json.toInteger(), v.toLongLong());
            EXPECT_EQ(csv->toLongLong(), v.toLongLong());
    }
}

// For each fixture table except the MSys* ones, runs bdd once with JSON and once with CSV, putting
// --formato in a different position and spelling each time. It then walks the engine's own
// recordset and compares every value with both outputs.
TEST(BddFormatos, LosFicherosJetRealesVuelvenIgualesDeJsonYCsv) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    struct Fichero {
        const char* nombre;
        const char* clave;
    } ficheros[] = {
        {"GENERAL.MDB", "Prueba.Clave"},
        {"SOLO_DEM.MDB", "Prueba.Clave"},
        {"CMC0100_ST.MDB", "Prueba.Clave"},
        {"CMC0100_ML.MDB", "Prueba.Clave"},
        {"CMC0100_TP.MDB", "Prueba.Clave"},
        {"SIN_CLAVE.MDB", ""},
    };
    // Counts compared values, so the last assertion proves that the loops compared something.
    std::size_t valores = 0;
    for (const Fichero& f : ficheros) {
        const QString ruta = QStringLiteral(CARPETA_FIXTURES "/jet/") + QString::fromUtf8(f.nombre);
        const QString clave = QString::fromUtf8(f.clave);
        // One MotorJet per fixture, alive while that file's database and recordsets are read.
        jet::MotorJet motor;
        auto bd = jet::DBEngine().Workspaces(0).OpenDatabase(ruta, false, false, QStringLiteral(";pwd=") + clave);
        for (int t = 0; t < bd->TableDefs().Count(); ++t) {
            const QString tabla = bd->TableDefs()[t]->Name();
            // System tables, named MSys followed by anything in any case, are skipped.
            if (tabla.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive)) continue;
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(f.nombre), tabla).toStdString());
            // The name is bracketed so the query keeps working for table names that are not plain
            // identifiers.
            const QString sql = QStringLiteral("SELECT * FROM [%1]").arg(tabla);
            const Salida json = Bdd({"consultar", ruta, sql, "--formato", "json"}, clave, tmp.path());
            const Salida csv = Bdd({"consultar", "--formato=csv", ruta, sql}, clave, tmp.path());
            ASSERT_EQ(json.estado, 0) << json.errores.toStdString();
            ASSERT_EQ(csv.estado, 0) << csv.errores.toStdString();
            QJsonParseError error;
            const QJsonArray filasJson = QJsonDocument::fromJson(json.salida, &error).array();
            ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
            const auto filasCsv = LeeCsv(csv.salida);
            // CSV output always has at least its header row, even for an empty table.
            ASSERT_FALSE(filasCsv.isEmpty());

            auto rs = bd->OpenRecordset(sql);
            QStringList nombres;
            for (int i = 0; i < rs->Fields().Count(); ++i) nombres << rs->Fields()[i].Name();
            QList<std::optional<QString>> cabecera;
            for (const QString& n : nombres) cabecera << n;
            // The first CSV row must be exactly the field names, each one present text.
            EXPECT_EQ(filasCsv[0], cabecera);
            qsizetype fila = 0;
            // fila indexes the JSON array directly and the CSV rows one further on, past the
            // header.
            for (; !rs->Eof(); rs->MoveNext(), ++fila) {
                ASSERT_LT(fila, filasJson.size());
                ASSERT_LT(fila + 1, filasCsv.size());
                const QJsonObject objeto = filasJson[fila].toObject();
                // The object has one key per field. Two fields with the same name would collapse
                // into one key and fail here.
                EXPECT_EQ(objeto.keys().size(), nombres.size());
                for (int i = 0; i < nombres.size(); ++i) {
                    SCOPED_TRACE(QStringLiteral("fila %1, %2").arg(fila).arg(nombres[i]).toStdString());
                    // QList::value returns nullopt past the end of a short CSV row, so a missing
                    // cell is compared as Null.
                    ComparaValor(rs->Fields()[i].Value(), objeto.value(nombres[i]), filasCsv[fila + 1].value(i));
                    ++valores;
                }
            }
            // After the recordset ends, both outputs must hold exactly that many rows: JSON with
            // no extras, and CSV with the header plus the rows.
            EXPECT_EQ(filasJson.size(), fila);
            EXPECT_EQ(filasCsv.size(), fila + 1);
        }
    }
    EXPECT_GT(valores, 0u) << "the fixtures hold rows";
}

// Builds its own file. crear makes it, clave sets the password read from standard input, and the
// table is then created using that password. Every case below runs against this file.
TEST(BddFormatos, CamposConCabeceraYOrdenesParaGuiones) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString ruta = tmp.filePath(QStringLiteral("F.MDB"));
    const QString clave = QStringLiteral("Clave.Buena");
    // crear and clave run with an empty password in the environment, because the file has no
    // password until clave finishes.
    ASSERT_EQ(Bdd({"crear", ruta}, QString(), tmp.path()).estado, 0);
    ASSERT_EQ(Bdd({"clave", ruta}, QString(), tmp.path(), clave.toUtf8() + "\n").estado, 0);
    ASSERT_EQ(Bdd({"ejecutar", ruta, "CREATE TABLE T (ID LONG, NOMBRE TEXT(20))"}, clave, tmp.path()).estado, 0);
    // A case without --formato gets tab-separated output with a header line. ID is 4 with size 4
    // and NOMBRE is 10 with size 20, from TEXT(20). The three campos cases are the same table in
    // TSV, CSV and JSON.
    struct Caso {
        const char* nombre;
        QStringList args;
        QString clave;
        QByteArray entrada;
        int estado;
        QByteArray salida;   // exact, when given
        const char* errores; // contained in the error output, when given
    } casos[] = {
        {"campos with a header",
         {"campos", ruta, "T"},
         clave,
         {},
         0,
         "campo\ttipo\ttamaño\nID\t4\t4\nNOMBRE\t10\t20\n",
         nullptr},
        {"campos as CSV",
         {"campos", ruta, "T", "--formato", "csv"},
         clave,
         {},
         0,
         "campo,tipo,tamaño\r\nID,4,4\r\nNOMBRE,10,20\r\n",
         nullptr},
        {"campos as JSON",
         {"campos", ruta, "T", "--formato", "json"},
         clave,
         {},
         0,
         "[\n{\"campo\":\"ID\",\"tipo\":4,\"tamaño\":4},\n{\"campo\":\"NOMBRE\",\"tipo\":10,\"tamaño\":20}\n]\n",
         nullptr},
        {"an unknown format",
         {"consultar", ruta, "SELECT * FROM T", "--formato", "xml"},
         clave,
         {},
         64,
         {},
         "tsv, csv o json"},
        {"a format for an order that prints no rows",
         {"ejecutar", ruta, "DELETE FROM T", "--formato", "csv"},
         clave,
         {},
         64,
         {},
         "--formato"},
        {"a wrong password says the engine's number",
         {"consultar", ruta, "SELECT * FROM T"},
         "Otra",
         {},
         3,
         {},
         "bdd: 3031: No es una contraseña válida."},
        {"a missing file says the engine's number",
         {"campos", tmp.filePath("NO.MDB"), "T"},
         clave,
         {},
         3,
         {},
         "bdd: 3024: "},
        {"repair declined", {"reparar", ruta}, clave, "n\n", 2, {}, nullptr},
        {"repair declined by an empty input", {"reparar", ruta}, clave, {}, 2, {}, nullptr},
        {"repair accepted", {"reparar", ruta}, clave, "s\n", 0, {}, nullptr},
    };
    // The cases share one file and run in order, with the accepted repair last.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const Salida r = Bdd(c.args, c.clave, tmp.path(), c.entrada);
        EXPECT_EQ(r.estado, c.estado) << r.errores.toStdString();
        // A salida left as {} is a null QByteArray, which means standard output is not checked for
        // that case.
        if (!c.salida.isNull()) {
            EXPECT_EQ(r.salida, c.salida);
        }
        // A null errores means standard error is not checked; otherwise its text only has to
        // appear somewhere in the error output.
        if (c.errores) {
            EXPECT_TRUE(r.errores.contains(QString::fromUtf8(c.errores))) << r.errores.toStdString();
        }
    }
}

} // namespace
