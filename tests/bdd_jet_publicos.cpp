// Public real Jet files (tests/fixtures/jet-publicos, see its README) for what the files made
// here do not hold: Jet 4 compressed Unicode text, numeric fields, a Jet 3 OLE value spread
// over a chain of long-value rows, and that chain damaged as a hostile file would damage it; a
// Jet 3 password; importing them, with the details that cannot come across listed and their
// tables copied.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "UnidadTemporal.h" // readable QString in failures
#include "db/jet/Dao.h"
#include "db/jet/mdb/CabeceraJet.h"
#include "db/jet/mdb/ImportaJet.h"
#include "platform/Textos.h"

using namespace jet;

namespace {

QByteArray LeeFichero(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Publico(const QString& nombre) { return QStringLiteral(CARPETA_FIXTURES "/jet-publicos/") + nombre; }

// Where test2V1997.mdb keeps its OLE value (see the README): the value's header in the row,
// and the long-value rows of its chain, page p's row 0 at byte FilaLarga(p).
constexpr qsizetype kCabeceraOle = 104401;
constexpr qsizetype FilaLarga(int pagina) { return pagina == 48 ? 99730 : pagina * 2048 + 12; }

// A long-value row's place as the chain names it: the row in the low byte, the page above.
QByteArray Lugar(int pagina) {
    const quint32 v = static_cast<quint32>(pagina) << 8;
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}
QByteArray Entero32(quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

class JetPublico : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(carpeta.isValid()); }

    QString Copia(const QString& nombre, const QByteArray& contenido) {
        const QString ruta = carpeta.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        return ruta;
    }
    std::shared_ptr<Database> Abre(const QString& ruta, const QString& clave = {}) {
        return DBEngine().Workspaces(0).OpenDatabase(ruta, false, false, QStringLiteral(";pwd=") + clave);
    }

    MotorJet motor; // the current engine for the test; host paths as they are
    QTemporaryDir carpeta;
};

} // namespace

TEST_F(JetPublico, TextoUnicodeComprimidoYCompleto) {
    auto bd = Abre(Publico(QStringLiteral("testUnicodeCompV2003.mdb")));
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT ID, Unicode FROM [Table] ORDER BY ID"));
    std::map<int, QString> textos;
    for (; !rs->Eof(); rs->MoveNext()) textos[rs->Fields()[0].Value().toInt()] = rs->Fields()[1].Value().toString();
    const std::pair<int, const char*> esperados[] = {
        {1, "only ascii chars"},
        {2, "ääkkösiä"},
        {3, "Мир"},
        {5, "漢字仮名交じり文"},
        {7, "ümlaut"},
    };
    for (const auto& [id, texto] : esperados) {
        SCOPED_TRACE(id);
        EXPECT_EQ(textos[id], QString::fromUtf8(texto));
    }
}

// A domain aggregate over a real file's table reads it again while the outer query is part-way
// through the same table.
TEST_F(JetPublico, AgregadosDeDominioSobreUnFicheroReal) {
    auto bd = Abre(Publico(QStringLiteral("testUnicodeCompV2003.mdb")));
    EXPECT_EQ(bd->OpenRecordset(QStringLiteral("SELECT DLookup('Unicode', 'Table', 'ID = 3')"))->Fields()[0].Value(),
              QVariant(QStringLiteral("Мир")));
    EXPECT_EQ(bd->OpenRecordset(QStringLiteral("SELECT DCount('*', 'Table')"))->Fields()[0].Value(),
              bd->OpenRecordset(QStringLiteral("SELECT Count(*) FROM [Table]"))->Fields()[0].Value());
    auto rs = bd->OpenRecordset(
        QStringLiteral("SELECT ID, Unicode, DLookup('Unicode', 'Table', 'ID = ' & ID) FROM [Table] ORDER BY ID"));
    int filas = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++filas) {
        SCOPED_TRACE(rs->Fields()[0].Value().toInt());
        EXPECT_EQ(rs->Fields()[2].Value(), rs->Fields()[1].Value());
    }
    EXPECT_GE(filas, 5);
}

TEST_F(JetPublico, CamposNumericosYMemo) {
    auto bd = Abre(Publico(QStringLiteral("fixedNumericTestV2000.mdb")));
    auto rs = bd->OpenRecordset(QStringLiteral("test"));
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields()[QStringLiteral("col1")].Value(), QVariant(QStringLiteral("some data")));
    const double numeros[] = {1, 0, 0, 4, -1, 1};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 2);
        EXPECT_EQ(rs->Fields()[i + 1].Value().toDouble(), numeros[i]);
    }
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
}

TEST_F(JetPublico, UnValorOleEnUnaCadenaDeFilasLargasSeLeeEntero) {
    auto bd = Abre(Publico(QStringLiteral("test2V1997.mdb")));
    auto rs = bd->OpenRecordset(QStringLiteral("SELECT RESERVED_BINARY_DATA FROM MSP_PROJECTS"));
    ASSERT_FALSE(rs->Eof());
    const QByteArray esperado = LeeFichero(Publico(QStringLiteral("test2BinData.dat")));
    ASSERT_EQ(esperado.size(), 22970);
    EXPECT_EQ(rs->Fields()[0].Value().toByteArray(), esperado);
}

// A damaged chain is a damaged value (3049), found without reading more than the file holds.
TEST_F(JetPublico, UnaCadenaDeFilasLargasDanadaEsUnValorDanado) {
    const QByteArray bueno = LeeFichero(Publico(QStringLiteral("test2V1997.mdb")));
    struct Caso {
        const char* nombre;
        std::vector<std::pair<qsizetype, QByteArray>> cambios;
        const char* texto;
    };
    const Caso casos[] = {
        {"vuelve a una fila ya leída", {{FilaLarga(40), Lugar(38)}}, "bucle"},
        // 16 MiB declared and the last row pointing back to the first: read round and round,
        // it would fill the declared length with the same bytes.
        {"longitud enorme y el final unido al principio",
         {{kCabeceraOle, Entero32(0x00FFFFFF)}, {FilaLarga(48), Lugar(37)}},
         "bucle"},
        {"más bytes que su longitud", {{kCabeceraOle, Entero32(22000)}}, "más largo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QByteArray danado = bueno;
        for (const auto& [donde, bytes] : c.cambios) danado.replace(donde, bytes.size(), bytes);
        auto bd = Abre(Copia(QStringLiteral("CADENA.MDB"), danado));
        auto rs = bd->OpenRecordset(QStringLiteral("SELECT RESERVED_BINARY_DATA FROM MSP_PROJECTS"));
        try {
            const QByteArray leido = rs->Fields()[0].Value().toByteArray();
            ADD_FAILURE() << "se leyeron " << leido.size() << " bytes sin error";
        } catch (const ErrorMotor& e) {
            EXPECT_EQ(e.Numero(), NumeroError::Danada);
            EXPECT_TRUE(e.Descripcion().contains(QString::fromUtf8(c.texto))) << e.Descripcion().toStdString();
        }
    }
}

// Every table comes across with its rows; what cannot (an index whose field the file does not
// resolve, a default of a function the engine lacks) is listed by table and field, and the
// rest of its table is copied. OLE values come whole.
TEST_F(JetPublico, ImportarTraeCadaTablaYListaLoQueNoPuede) {
    struct Caso {
        const char* fichero;
        std::map<QString, long> filas; // rows per table
        std::vector<const char*> avisos;
    };
    const Caso casos[] = {
        {"delColTestV2000.mdb", {{QStringLiteral("Table1"), 2}}, {"Table1: índice id2 no copiado"}},
        {"testV1997.mdb",
         {{QStringLiteral("Table1"), 2},
          {QStringLiteral("Table2"), 0},
          {QStringLiteral("Table3"), 0},
          {QStringLiteral("Table4"), 0}},
         {"Table4.data: valor predeterminado GenGUID() no copiado"}},
        {"test2V1997.mdb", {{QStringLiteral("MSP_PROJECTS"), 1}}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fichero);
        auto origen = Abre(Publico(QString::fromUtf8(c.fichero)));
        const QString ruta = carpeta.filePath(QStringLiteral("COPIA_") + QString::fromUtf8(c.fichero));
        auto destino = DBEngine().CreateDatabase(ruta, QStringLiteral(";LANGID=0x0C0A;CP=1252;COUNTRY=0"));
        const auto informe = mdb::ImportaBase(*origen, *destino);
        destino->Close();
        EXPECT_EQ(informe.tablas, static_cast<int>(c.filas.size()));
        ASSERT_EQ(informe.avisos.size(), static_cast<qsizetype>(c.avisos.size()))
            << informe.avisos.join(QStringLiteral(" | ")).toStdString();
        for (size_t i = 0; i < c.avisos.size(); ++i)
            EXPECT_TRUE(informe.avisos[static_cast<qsizetype>(i)].startsWith(QString::fromUtf8(c.avisos[i])))
                << informe.avisos[static_cast<qsizetype>(i)].toStdString();
        auto copia = Abre(ruta);
        for (const auto& [tabla, filas] : c.filas) {
            SCOPED_TRACE(tabla.toStdString());
            auto rs = copia->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(tabla));
            EXPECT_EQ(rs->Fields()[0].Value().toInt(), filas);
        }
    }
    auto copia = Abre(carpeta.filePath(QStringLiteral("COPIA_test2V1997.mdb")));
    auto rs = copia->OpenRecordset(QStringLiteral("SELECT RESERVED_BINARY_DATA FROM MSP_PROJECTS"));
    EXPECT_EQ(rs->Fields()[0].Value().toByteArray(), LeeFichero(Publico(QStringLiteral("test2BinData.dat"))));
}

// A file that cannot be read to its end (here a damaged value in its only row) stops the import
// with the reader's error and leaves the destination without any of its tables: one unit.
TEST_F(JetPublico, ImportarUnFicheroIlegibleNoDejaNadaAMedias) {
    QByteArray danado = LeeFichero(Publico(QStringLiteral("test2V1997.mdb")));
    danado.replace(FilaLarga(40), 4, Lugar(38));
    auto origen = Abre(Copia(QStringLiteral("ILEGIBLE.MDB"), danado));
    const QString ruta = carpeta.filePath(QStringLiteral("COPIA_ILEGIBLE.MDB"));
    auto destino = DBEngine().CreateDatabase(ruta, QStringLiteral(";LANGID=0x0C0A;CP=1252;COUNTRY=0"));
    try {
        mdb::ImportaBase(*origen, *destino);
        ADD_FAILURE() << "se importó sin error";
    } catch (const ErrorMotor& e) {
        EXPECT_EQ(e.Numero(), NumeroError::Danada);
    }
    EXPECT_EQ(destino->TableDefs().Count(), 0);
}

// No public Jet 3 file has a password: testV1997.mdb is given one here, written into its
// header the way Jet 3 keeps it (ANSI text under the header's mask), and read back.
TEST_F(JetPublico, LaClaveDeUnFicheroJet3) {
    const QString clave = QStringLiteral("Año.97");
    QByteArray bytes = LeeFichero(Publico(QStringLiteral("testV1997.mdb")));
    ASSERT_GT(bytes.size(), mdb::kBytesCabecera);
    auto* cabecera = reinterpret_cast<unsigned char*>(bytes.data()) + mdb::kInicioCifrado;
    mdb::CifraCabecera(cabecera, 126);
    QByteArray texto = CodificaWindows1252(clave);
    texto.resize(20, '\0');
    bytes.replace(mdb::kPosClave, 20, texto);
    mdb::CifraCabecera(cabecera, 126);
    const QString ruta = Copia(QStringLiteral("CLAVE97.MDB"), bytes);

    const auto leida = mdb::LeeCabecera(bytes.left(mdb::kBytesCabecera));
    EXPECT_EQ(leida.formato, mdb::FormatoJet::Jet3);
    EXPECT_EQ(leida.clave, clave);
    struct Caso {
        const char* nombre;
        QString clave;
        long error;
    };
    const Caso casos[] = {
        {"su clave", clave, 0},
        {"sin clave", QString(), NumeroError::ClaveNoValida},
        {"otras mayúsculas", QStringLiteral("AÑO.97"), NumeroError::ClaveNoValida},
        {"la misma sin acento", QStringLiteral("Ano.97"), NumeroError::ClaveNoValida},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        long error = 0;
        try {
            auto bd = Abre(ruta, c.clave);
            auto rs = bd->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Table1"));
            EXPECT_EQ(rs->Fields()[0].Value().toInt(), 2) << "its rows read as in the file without a password";
        } catch (const ErrorMotor& e) {
            error = e.Numero();
        }
        EXPECT_EQ(error, c.error);
    }
}
