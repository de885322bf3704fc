#include "db/jet/mdb/ImportaJet.h"

namespace jet::mdb {

namespace {

// Rows copied between two calls of the progress callback.
constexpr long kFilasAviso = 2000;

// Jet's names for the two values of a Yes/No field, as a default may give them.
const char* const kSi[] = {"yes", "true", "on", "sí", "si", "verdadero"};
const char* const kNo[] = {"no", "false", "off", "falso"};

// A Yes/No default given by name becomes the value it names; anything else stays as it is.
QString Predeterminado(const Field& f) {
    const QString v = f.DefaultValue().trimmed();
    if (f.Type() != Tipo::dbBoolean) return v;
    QString nombre = v.startsWith(u'=') ? v.mid(1).trimmed() : v;
    if (nombre.size() >= 2 && nombre.startsWith(u'"') && nombre.endsWith(u'"'))
        nombre = nombre.mid(1, nombre.size() - 2);
    for (const char* s : kSi)
        if (nombre.compare(QString::fromUtf8(s), Qt::CaseInsensitive) == 0) return QStringLiteral("-1");
    for (const char* s : kNo)
        if (nombre.compare(QString::fromUtf8(s), Qt::CaseInsensitive) == 0) return QStringLiteral("0");
    return v;
}

// The table with its fields and nothing that could refuse it: defaults and indexes are added
// one by one afterwards, so a detail the engine cannot keep costs that detail only.
void CreaTabla(Database& destino, TableDef& tabla) {
    auto nueva = destino.CreateTableDef(tabla.Name());
    for (int i = 0; i < tabla.Fields().Count(); ++i) {
        const Field& f = tabla.Fields()[i];
        Field copia = nueva->CreateField(f.Name(), f.Type(), f.Size());
        copia.SetAttributes(f.Attributes());
        copia.SetRequired(f.Required());
        nueva->Fields().Append(copia);
    }
    destino.TableDefs().Append(nueva);
}

void CopiaPredeterminados(Database& destino, TableDef& tabla, QStringList& avisos) {
    auto nueva = destino.TableDefs()[tabla.Name()];
    for (int i = 0; i < tabla.Fields().Count(); ++i) {
        const Field& f = tabla.Fields()[i];
        if (f.DefaultValue().isEmpty()) continue;
        try {
            nueva->Fields()[f.Name()].SetDefaultValue(Predeterminado(f));
        } catch (const ErrorMotor& e) {
            avisos << QStringLiteral("%1.%2: valor predeterminado %3 no copiado (%4)")
                          .arg(tabla.Name(), f.Name(), f.DefaultValue(), e.Descripcion());
        }
    }
}

void CopiaIndices(Database& destino, TableDef& tabla, QStringList& avisos) {
    auto nueva = destino.TableDefs()[tabla.Name()];
    for (int i = 0; i < tabla.Indexes().Count(); ++i) {
        Index& indice = tabla.Indexes()[i];
        try {
            nueva->Indexes().Append(indice);
        } catch (const ErrorMotor& e) {
            avisos << QStringLiteral("%1: índice %2 no copiado (%3)").arg(tabla.Name(), indice.Name(), e.Descripcion());
        }
    }
}

long CopiaFilas(Database& origen, Database& destino, const QString& tabla, QStringList& avisos,
                const AvanceImportacion& avance) {
    auto lectura = origen.OpenRecordset(tabla, dbOpenSnapshot);
    auto escritura = destino.OpenRecordset(tabla, dbOpenDynaset);
    long copiadas = 0, leidas = 0;
    for (; !lectura->Eof(); lectura->MoveNext()) {
        ++leidas;
        try {
            escritura->AddNew();
            for (int i = 0; i < lectura->Fields().Count(); ++i)
                escritura->Fields()[i].SetValue(lectura->Fields()[i].Value());
            escritura->Update();
            ++copiadas;
        } catch (const ErrorMotor& e) {
            escritura->CancelUpdate();
            avisos << QStringLiteral("%1: fila %2 no copiada (%3)").arg(tabla).arg(leidas).arg(e.Descripcion());
        }
        if (avance && leidas % kFilasAviso == 0) avance(tabla, leidas);
    }
    return copiadas;
}

} // namespace

InformeImportacion ImportaBase(Database& origen, Database& destino, const AvanceImportacion& avance) {
    InformeImportacion informe;
    // One unit: a file that cannot be read (a damaged page) leaves the destination empty, and
    // the rows reach the disk together.
    destino.EnTransaccion([&] {
        const int n = origen.TableDefs().Count();
        for (int t = 0; t < n; ++t) {
            auto tabla = origen.TableDefs()[t];
            try {
                CreaTabla(destino, *tabla);
            } catch (const ErrorMotor& e) {
                informe.avisos << QStringLiteral("%1: tabla no copiada (%2)").arg(tabla->Name(), e.Descripcion());
                continue;
            }
            ++informe.tablas;
            CopiaPredeterminados(destino, *tabla, informe.avisos);
            const long filas = CopiaFilas(origen, destino, tabla->Name(), informe.avisos, avance);
            informe.filas += filas;
            informe.porTabla.emplace_back(tabla->Name(), filas);
            // After the rows: one pass to build each index instead of one insert per row.
            CopiaIndices(destino, *tabla, informe.avisos);
        }
    });
    return informe;
}

} // namespace jet::mdb
