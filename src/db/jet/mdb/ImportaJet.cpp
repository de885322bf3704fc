#include "db/jet/mdb/ImportaJet.h"

namespace jet::mdb {

namespace {

// The definition of one table for the destination; a default the engine cannot keep is
// dropped with a warning.
std::shared_ptr<TableDef> Definicion(Database& destino, TableDef& tabla, QStringList& avisos) {
    auto nueva = destino.CreateTableDef(tabla.Name());
    for (int i = 0; i < tabla.Fields().Count(); ++i) {
        const Field& f = tabla.Fields()[i];
        Field copia = nueva->CreateField(f.Name(), f.Type(), f.Size());
        copia.SetAttributes(f.Attributes());
        copia.SetRequired(f.Required());
        if (!f.DefaultValue().isEmpty()) {
            try {
                copia.SetDefaultValue(f.DefaultValue());
            } catch (const ErrorMotor& e) {
                avisos << QStringLiteral("%1.%2: valor predeterminado %3 no copiado (%4)")
                              .arg(tabla.Name(), f.Name(), f.DefaultValue(), e.Descripcion());
            }
        }
        nueva->Fields().Append(copia);
    }
    for (int i = 0; i < tabla.Indexes().Count(); ++i) nueva->Indexes().Append(tabla.Indexes()[i]);
    return nueva;
}

long CopiaFilas(Database& origen, Database& destino, const QString& tabla, QStringList& avisos) {
    auto lectura = origen.OpenRecordset(tabla, dbOpenSnapshot);
    auto escritura = destino.OpenRecordset(tabla, dbOpenDynaset);
    long copiadas = 0;
    for (; !lectura->Eof(); lectura->MoveNext()) {
        try {
            escritura->AddNew();
            for (int i = 0; i < lectura->Fields().Count(); ++i)
                escritura->Fields()[i].SetValue(lectura->Fields()[i].Value());
            escritura->Update();
            ++copiadas;
        } catch (const ErrorMotor& e) {
            escritura->CancelUpdate();
            avisos << QStringLiteral("%1: fila %2 no copiada (%3)").arg(tabla).arg(copiadas + 1).arg(e.Descripcion());
        }
    }
    return copiadas;
}

} // namespace

InformeImportacion ImportaBase(Database& origen, Database& destino) {
    InformeImportacion informe;
    const int n = origen.TableDefs().Count();
    for (int t = 0; t < n; ++t) {
        auto tabla = origen.TableDefs()[t];
        try {
            destino.TableDefs().Append(Definicion(destino, *tabla, informe.avisos));
        } catch (const ErrorMotor& e) {
            informe.avisos << QStringLiteral("%1: tabla no copiada (%2)").arg(tabla->Name(), e.Descripcion());
            continue;
        }
        ++informe.tablas;
        informe.filas += CopiaFilas(origen, destino, tabla->Name(), informe.avisos);
    }
    return informe;
}

} // namespace jet::mdb
