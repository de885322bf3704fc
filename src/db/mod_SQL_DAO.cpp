// The Jet side of the database layer.
#include "db/mod_SQL_DAO.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

#include "db/mod_SQL_COMUN.h"
#include "engine/mod_Ficheros.h"
#include "engine/mod_TextoSQL.h"
#include "platform/ErrorPlataforma.h"
#include "platform/FinPrograma.h"
#include "platform/Plataforma.h"
#include "platform/Textos.h"
#include "ui/Interfaz.h"

namespace {

// Every engine call in this file goes through Bd or Rs, so an empty handle becomes an engine error
// (ObjetoNoValido) instead of a null dereference. Callers that catch jet::ErrorMotor therefore
// also treat an empty handle as a failure; for example, SQL_DAO_CampoEnRecordset returns false on
// an empty recordset.
jet::Database& Bd(const DatabaseDAO& bd) {
    if (!bd) throw jet::ErrorMotor(jet::NumeroError::ObjetoNoValido);
    return *bd;
}

jet::Recordset& Rs(const RecordsetDAO& rs) {
    if (!rs) throw jet::ErrorMotor(jet::NumeroError::ObjetoNoValido);
    return *rs;
}

// Appends a record to a log file through the platform's whole-file write: the log is written
// again with the record at its end and takes its name once flushed, so a crash leaves the old
// log or the new one, never part of a record.
void AnadeAlRegistro(Plataforma& plataforma, const QString& ruta, const QByteArray& registro) {
    QByteArray todo;
    // A missing log starts empty. Otherwise the whole old content is read first, because the write
    // below replaces the file rather than appending to it.
    if (ExisteFichero(plataforma, ruta)) {
        auto lectura = plataforma.AbreLectura(ruta);
        todo = lectura->readAll();
    }
    todo += registro;
    auto escritura = plataforma.CreaEscritura(ruta);
    escritura->Escribe(todo.constData(), static_cast<std::size_t>(todo.size()));
    escritura->Confirma();
}

void Aviso(const QString& texto) {
    SQL_CapaInterfaz().Mensaje(texto, Icono::Ninguno, Botones::Aceptar, IdMensaje::Aviso);
}

// Writes one record per engine error to <RutaDatos>\SQLLOG\SQL_ERROR.LOG (the folder made when
// missing) and, when asked, shows each error's text M in a box.
void RegistraErrores(const QString& origen, const std::vector<jet::ErrorJet>& errores, const QString& nombre,
                     bool mostrar) {
    CapaDatos& capa = SQL_Capa();
    Plataforma& plataforma = capa.plataforma;
    const QString carpeta = capa.RutaDatos + QStringLiteral("\\SQLLOG");
    // Reached on the first error ever logged. A later error finds the folder in place and only
    // goes on to the file.
    if (!ExisteDirectorio(plataforma, carpeta)) CreaDirectorio(plataforma, capa.interfaz, carpeta);
    const QString ruta = carpeta + QStringLiteral("\\SQL_ERROR.LOG");
    // Each error gets its own record, so the log file is rewritten once per error.
    for (const auto& error : errores) {
        // The description can hold a connection text, so the message is masked before it is either
        // logged or shown.
        const QString m = SQL_OcultaClave(QStringLiteral("Número de error: ") + QString::number(error.Number) + u'\r' +
                                          error.Description + CRLF + CRLF + QStringLiteral("Base datos: ") + nombre);
        const QDateTime ahora = plataforma.Ahora();
        const QString registro = CRLF + ahora.toString(QStringLiteral("dd/MM/yyyy")) + u';' +
                                 ahora.toString(QStringLiteral("HH:mm:ss")) + u';' + capa.EmpresaActual + u';' +
                                 QString::number(capa.TerminalActual) + CRLF + origen + CRLF + m + CRLF;
        // Encoded as Windows-1252 so that accented text such as "Número" is stored as single
        // bytes.
        AnadeAlRegistro(plataforma, ruta, CodificaWindows1252(registro));
        if (mostrar) Aviso(m);
    }
}

// The company id as an SQL text literal: doubled quotes keep it from changing the statement.
QString EmpresaEntreComillas() {
    // Example: company O'Hara becomes 'O''Hara'.
    return u'\'' + QString(SQL_Capa().EmpresaActual).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString TerminalTexto() { return QString::number(SQL_Capa().TerminalActual); }

// The filter applies only in multi-company mode and only to tables that have an IDEMPRESA column.
// SQL_DAO_CampoExiste turns any engine error into false, so a missing table also gets no filter.
bool FiltraEmpresa(const DatabaseDAO& bd, const QString& tabla) {
    return SQL_Capa().MultiEmpresa && SQL_DAO_CampoExiste(bd, tabla, QStringLiteral("IDEMPRESA"));
}

// True when the value can be read and, unless Null, turned into text.
bool ValorLegible(jet::Recordset& rs, const QString& campo) {
    const QVariant v = rs.Fields()[campo].Value();
    // A Null value counts as readable. A value that cannot become text makes the field count as
    // absent.
    if (!v.isNull() && !v.canConvert<QString>()) return false;
    // The converted text is discarded. The call only checks that the conversion goes through.
    if (!v.isNull()) (void)v.toString();
    return true;
}

} // namespace

QString SQL_MarcaClave() { return QStringLiteral("{INSTALADOR_CLAVE_BDD}"); }

QString SQL_OcultaClave(const QString& texto) {
    // The engine's own reading of a connection text: parts split at ";" (a reference ends at
    // "]"), "key=value" with the key trimmed of any blank, Unicode ones included, and compared
    // without case. Every "pwd" value is masked, and so are the parts after it that hold no "=",
    // which the engine skips but which a password containing ";" leaves behind.
    const qsizetype n = texto.size();
    const QStringView vista(texto);
    const auto finParte = [&](qsizetype k) {
        while (k < n && texto[k] != u';' && texto[k] != u']') ++k;
        return k;
    };
    const auto igualEn = [&](qsizetype desde, qsizetype hasta) {
        const qsizetype i = vista.sliced(desde, hasta - desde).indexOf(u'=');
        return i < 0 ? i : desde + i;
    };
    QString salida;
    qsizetype copiado = 0;
    for (qsizetype j = 0; j < n; ++j) {
        // A part starts only at index 0 or right after ";" or "[", so a "pwd=" inside another
        // value is left alone.
        if (j > 0 && texto[j - 1] != u';' && texto[j - 1] != u'[') continue;
        const qsizetype fin = finParte(j);
        const qsizetype igual = igualEn(j, fin);
        // Parts with no "=", and keys other than pwd, are copied through later unchanged.
        if (igual < 0 || vista.sliced(j, igual - j).trimmed().compare(u"pwd", Qt::CaseInsensitive) != 0) continue;
        qsizetype hasta = fin;
        // Example: in "x;PWD=a;b;c=1", the part "b" has no "=", so it is swallowed into the mask.
        // The loop stops at "c=1", and the output is "x;PWD=********;c=1".
        while (hasta < n && texto[hasta] == u';') {
            const qsizetype siguiente = finParte(hasta + 1);
            if (igualEn(hasta + 1, siguiente) >= 0) break;
            hasta = siguiente;
        }
        // Everything up to and including the "=" is kept, including the key's original case and
        // any blanks around it.
        salida += vista.sliced(copiado, igual + 1 - copiado);
        salida += QStringLiteral("********");
        copiado = hasta;
        // The loop's ++j then lands on hasta, which is ";" or "]" or the end. The next part's
        // start is tested against that character.
        j = hasta - 1;
    }
    salida += vista.sliced(copiado);
    return salida;
}

// --- Databases and statements ---

void SQL_DAO_DatabaseAbre(BaseDatos& bd, const QString& ruta, const QVariant&) {
    try {
        // The password setting goes into the connection text itself.
        const QString conexion = QStringLiteral(";pwd=") + SQL_ClaveBaseDatos();
        bd.dao = jet::DBEngine().Workspaces(0).OpenDatabase(ruta, false, false, conexion);
        (void)bd.dao->Name();
    } catch (const std::logic_error&) {
        // Logic errors pass through as they are, with no box and no program end.
        throw;
    } catch (const std::exception& e) {
        // A file that is only locked, or of a later format that the engine names, is neither
        // damaged nor missing: its error is logged and shown below the box's own lines.
        const auto* motor = dynamic_cast<const jet::ErrorMotor*>(&e);
        const bool explicable = motor && (motor->Numero() == jet::NumeroError::Bloqueado ||
                                          motor->Numero() == jet::NumeroError::VersionNoLeida);
        QStringList lineas = {
            QStringLiteral("Se ha producido un error al abrir la base de datos"),
            QString(),
            ruta,
            QString(),
            QStringLiteral("Puede que esté dañada o no exista."),
            QStringLiteral("Póngase en contacto con el servicio de soporte al programa."),
            QStringLiteral("El programa se cerrará."),
        };
        if (explicable) {
            try {
                // The log records the raw path as the database name and shows no box, because the
                // box below already lists the errors.
                RegistraErrores(QStringLiteral("SQL_DAO_DatabaseAbre;") + ruta, motor->Errores(), ruta, false);
            } catch (const ErrorPlataforma&) {
                // The box still tells it; the program ends after it either way.
            }
            lineas << QString();
            for (const auto& error : motor->Errores())
                lineas << QStringLiteral("Número de error: ") + QString::number(error.Number) + QStringLiteral(" - ") +
                              SQL_OcultaClave(error.Description);
        }
        Aviso(lineas.join(CRLF));
        // Every failure of the open that is not a logic error ends in this box followed by program
        // end.
        throw FinPrograma(CodigoSalida::ErrorInstalacion);
    }
}

void SQL_DAO_DatabaseCierra(BaseDatos& bd) {
    try {
        // Errors from Close are swallowed. The handle is reset either way, so bd always leaves
        // this call closed.
        if (bd.dao) bd.dao->Close();
    } catch (const std::exception&) {}
    bd.dao.reset();
    SQL_CapaInterfaz().Cede();
}

QString SQL_DAO_DatabaseNombre(const DatabaseDAO& bd) { return Bd(bd).Name(); }

bool SQL_DAO_DatabaseEjecuta(const DatabaseDAO& bd, const QString& sql, const QVariant&, bool mostrar) {
    jet::Database& base = Bd(bd);
    std::vector<jet::ErrorJet> errores; // the engine's Errors collection for this failure
    try {
        // dbFailOnError makes the engine throw on a failing statement. Only engine errors are
        // caught here; any other exception leaves the function.
        base.Execute(sql, jet::dbFailOnError);
        return true;
    } catch (const jet::ErrorMotor& e) {
        errores = e.Errores();
    }
    QString nombre;
    try {
        nombre = base.Name();
    } catch (const jet::ErrorMotor&) {
        // A closed database still gets its record, without a name.
    }
    // The statement is masked before logging. With mostrar true, each error is also shown in its
    // own box.
    RegistraErrores(QStringLiteral("SQL_DAO_DatabaseEjecuta;") + SQL_OcultaClave(sql), errores, nombre, mostrar);
    return false;
}

bool SQL_DAO_TablaBorra(const DatabaseDAO& bd, const QString& tabla) {
    jet::Database& base = Bd(bd);
    try {
        // Runs without dbFailOnError, unlike SQL_DAO_DatabaseEjecuta.
        base.Execute(QStringLiteral("DROP TABLE ") + tabla);
        return true;
    } catch (const jet::ErrorMotor& e) {
        // A missing table returns false silently, so dropping a table that does not exist needs no
        // check beforehand.
        if (e.Numero() != jet::NumeroError::TablaNoExiste)
            Aviso(SQL_OcultaClave(QString::number(e.Numero()) + QStringLiteral(": ") + e.Descripcion()));
        return false;
    }
}

// --- Recordsets ---

void SQL_DAO_RecordsetAbre(BaseDatos& bd, RecordsetDAO& rs, const QString& origen, const QVariant&) {
    // Replaces whatever recordset rs held. An empty bd.dao throws ObjetoNoValido.
    rs = Bd(bd.dao).OpenRecordset(origen, jet::dbOpenDynaset);
}

void SQL_DAO_RecordsetAbreVacio(BaseDatos& bd, RecordsetDAO& rs, const QString& tabla) {
    // The condition matches no row, so the recordset carries only the table's columns.
    SQL_DAO_RecordsetAbre(bd, rs, QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE 1=0"));
}

void SQL_DAO_RecordsetCierra(RecordsetDAO& rs) {
    try {
        if (rs) rs->Close();
    } catch (const std::exception&) {}
    rs.reset();
}

bool SQL_DAO_RecordsetAsignado(const RecordsetDAO& rs) { return rs != nullptr; }

// This reads RecordCount without moving to the last row, which is enough to tell zero rows from
// some.
bool SQL_DAO_RecordsetTieneRegistros(const RecordsetDAO& rs) { return Rs(rs).RecordCount() > 0; }

long SQL_DAO_RecordsetCuenta(const QVariant&, const RecordsetDAO& rs, const QString&) {
    try {
        // Moving to the end first makes RecordCount cover every row, not only those visited so
        // far. A failure here, such as on an empty recordset, is ignored. The cursor is left on
        // the last row.
        Rs(rs).MoveLast();
    } catch (const std::exception&) {}
    try {
        return Rs(rs).RecordCount();
    } catch (const std::exception&) {
        // Any failure reading the count, including an empty handle, gives 0.
        return 0;
    }
}

void SQL_DAO_RecordsetBuscaPrimero(const RecordsetDAO& rs, const QString& criterio) { Rs(rs).FindFirst(criterio); }

bool SQL_DAO_RecordsetSinCoincidencia(const RecordsetDAO& rs) { return Rs(rs).NoMatch(); }

void SQL_DAO_RecordsetLocalizaPrimero(const QString&, const RecordsetDAO& rs, const QString& criterio, qint32& posicion,
                                      const QVariant&) {
    Rs(rs).FindFirst(criterio);
    // The position is 1-based, with 0 meaning no match. Example: a match at AbsolutePosition 4
    // gives 5.
    posicion = rs->NoMatch() ? 0 : static_cast<qint32>(rs->AbsolutePosition() + 1);
}

void SQL_DAO_RecordsetLocalizaSiguiente(const QString&, const RecordsetDAO& rs, const QString& criterio,
                                        qint32& posicion, const QVariant&) {
    Rs(rs).FindNext(criterio);
    posicion = rs->NoMatch() ? 0 : static_cast<qint32>(rs->AbsolutePosition() + 1);
}

void SQL_DAO_RecordsetNuevo(const RecordsetDAO& rs) { Rs(rs).AddNew(); }
void SQL_DAO_RecordsetEdita(const RecordsetDAO& rs) { Rs(rs).Edit(); }
void SQL_DAO_RecordsetActualiza(const RecordsetDAO& rs) { Rs(rs).Update(jet::dbUpdateRegular, false); }

bool SQL_DAO_RecordsetActualizaEstado(const RecordsetDAO& rs) {
    CapaDatos& capa = SQL_Capa();
    // The error fields are cleared first, so a successful update leaves them as 0 and empty. A
    // non-engine exception leaves the function with them cleared.
    capa.ErrorNumero = 0;
    capa.ErrorDescripcion.clear();
    try {
        Rs(rs).Update(jet::dbUpdateRegular, false);
        return true;
    } catch (const jet::ErrorMotor& e) {
        capa.ErrorNumero = static_cast<qint32>(e.Numero());
        capa.ErrorDescripcion = e.Descripcion();
        return false;
    }
}

void SQL_DAO_RecordsetBorra(const RecordsetDAO& rs, const QVariant&) { Rs(rs).Delete(); }
QString SQL_DAO_RecordsetNombre(const RecordsetDAO& rs) { return Rs(rs).Name(); }

// --- Fields and tables ---

bool SQL_DAO_CampoExiste(const DatabaseDAO& bd, const QString& tabla, const QString& campo, const RecordsetDAO& rs) {
    try {
        // Without a recordset, the field is looked up in the table definition. With one, bd is not
        // used and the field is read from the recordset's current row.
        if (!rs) {
            (void)Bd(bd).TableDefs()[tabla]->Fields()[campo].Name();
            return true;
        }
        return ValorLegible(*rs, campo);
    } catch (const jet::ErrorMotor&) {
        return false;
    }
}

bool SQL_DAO_CampoEnRecordset(const RecordsetDAO& rs, const QString& campo) {
    try {
        return ValorLegible(Rs(rs), campo);
    } catch (const jet::ErrorMotor&) {
        return false;
    }
}

void SQL_DAO_CampoLongitud(const RecordsetDAO& rs, const QString& campo, qint32& longitud) {
    longitud = static_cast<qint32>(Rs(rs).Fields()[campo].Size());
}

bool SQL_DAO_TablaExiste(const QString& nombre, const DatabaseDAO& bd) {
    QString limpio = nombre;
    // Brackets are stripped before the name is used as a recordset source.
    limpio.remove(u'[').remove(u']');
    try {
        // Any engine error on opening counts as "no table", not only an unknown name.
        auto rs = Bd(bd).OpenRecordset(limpio);
        rs->Close();
        return true;
    } catch (const jet::ErrorMotor&) {
        return false;
    }
}

// --- Query definitions ---

bool SQL_DAO_ConsultaExiste(const QString& nombre, const DatabaseDAO& bd) {
    jet::QueryDefs& consultas = Bd(bd).QueryDefs();
    // Names are compared in upper case, so "Ventas" matches "VENTAS". The search walks every query
    // in turn.
    const QString buscado = nombre.toUpper();
    const int cuenta = consultas.Count();
    for (int i = 0; i < cuenta; ++i)
        if (consultas[i].Name().toUpper() == buscado) return true;
    return false;
}

void SQL_DAO_ConsultaBorra(const DatabaseDAO& bd, const QString& nombre) { Bd(bd).QueryDefs().Delete(nombre); }

void SQL_DAO_ConsultaCrea(const DatabaseDAO& bd, const QString& nombre, const QString& sql) {
    try {
        Bd(bd).CreateQueryDef(nombre, sql);
        return;
    } catch (const jet::ErrorMotor&) {}
    if (SQL_DAO_ConsultaExiste(nombre, bd))
        SQL_DAO_ConsultaBorra(bd, nombre);
    else if (SQL_DAO_TablaExiste(nombre, bd))
        SQL_DAO_TablaBorra(bd, nombre);
    bd->CreateQueryDef(nombre, sql);
}

void SQL_DAO_ConsultaVincula(const DatabaseDAO& bd, const QString& nombre, const QString& referencia, const QVariant&) {
    // The setting's password is saved as its marker; the query still opens the same file.
    QString vinculo = referencia;
    const QString clave = SQL_ClaveBaseDatos();
    // With an empty password there is nothing to replace. The match is exact in case and must end
    // at "]", so ";PWD=" or a password followed by another part stays as written.
    if (!clave.isEmpty())
        vinculo.replace(QStringLiteral(";pwd=") + clave + u']',
                        QStringLiteral(";pwd=") + SQL_MarcaClave() + u']',
                        Qt::CaseSensitive);
    // The text is formed as "select * from " + vinculo + nombre.
    Bd(bd).CreateQueryDef(nombre, QStringLiteral("select * from ") + vinculo + nombre);
}

// --- Company and terminal ---

void SQL_DAO_FiltroEmpresa(QString& sql, const DatabaseDAO& bd, const QString& tabla) {
    if (!FiltraEmpresa(bd, tabla)) return;
    // Example: company O'Hara on terminal 3 adds " IDEMPRESA = 'O''Hara' AND IDTERMINAL = 3" after
    // the connector that ConectorWhere returns.
    sql += ConectorWhere(sql) + QStringLiteral(" IDEMPRESA = ") + EmpresaEntreComillas() +
           QStringLiteral(" AND IDTERMINAL = ") + TerminalTexto();
}

void SQL_DAO_FiltroEmpresaInforme(QString& formula, const DatabaseDAO& bd, const QString& tabla) {
    if (!FiltraEmpresa(bd, tabla)) return;
    // Report formulas name fields as {tabla.IDEMPRESA}, so the same filter is written in that form
    // and joined with ConectorAnd.
    formula += ConectorAnd(formula) + u'{' + tabla + QStringLiteral(".IDEMPRESA}") + QStringLiteral(" = ") +
               EmpresaEntreComillas() + QStringLiteral(" AND ") + u'{' + tabla + QStringLiteral(".IDTERMINAL}") +
               QStringLiteral(" = ") + TerminalTexto();
}

void SQL_DAO_TablaVacia(const DatabaseDAO& bd, const QString& tabla) {
    QString sql = QStringLiteral("DELETE FROM ") + tabla;
    if (FiltraEmpresa(bd, tabla))
        sql += QStringLiteral(" WHERE IDEMPRESA = ") + EmpresaEntreComillas() + QStringLiteral(" AND IDTERMINAL = ") +
               TerminalTexto();
    // The boolean result is ignored. Failures are logged and shown by SQL_DAO_DatabaseEjecuta,
    // whose mostrar defaults to true.
    SQL_DAO_DatabaseEjecuta(bd, sql);
}

void SQL_DAO_RegistroMarcaEmpresa(const RecordsetDAO& rs) {
    const CapaDatos& capa = SQL_Capa();
    if (!capa.MultiEmpresa) return;
    try {
        // Each field is set in its own try, so a table that lacks IDTERMINAL still gets IDEMPRESA.
        Rs(rs).Fields()[QStringLiteral("IDEMPRESA")].SetValue(capa.EmpresaActual);
    } catch (const jet::ErrorMotor&) {}
    try {
        Rs(rs).Fields()[QStringLiteral("IDTERMINAL")].SetValue(static_cast<int>(capa.TerminalActual));
    } catch (const jet::ErrorMotor&) {}
}

void SQL_DAO_DatosInicializa(const RecordsetDAO& rs, const QString& tabla) {
    // The name must match exactly, in upper case. Other tables are left as they are.
    if (tabla != QLatin1String("DATOS1") && tabla != QLatin1String("DATOS2") && tabla != QLatin1String("DATOS3"))
        return;
    jet::Fields& campos = Rs(rs).Fields();
    for (int i = 0; i < campos.Count(); ++i) {
        jet::Field& campo = campos[i];
        // The first letter of the field name, case-sensitive, picks the blank value: N or C gets a
        // 16-bit zero, T or M gets empty text, F gets Null. Any other field is left untouched.
        const QString inicial = campo.Name().left(1);
        if (inicial == QLatin1String("N") || inicial == QLatin1String("C"))
            campo.SetValue(static_cast<qint16>(0));
        else if (inicial == QLatin1String("T") || inicial == QLatin1String("M"))
            campo.SetValue(QStringLiteral(""));
        else if (inicial == QLatin1String("F"))
            campo.SetValue(QVariant());
    }
}

// --- Data-source controls ---

void SQL_DAO_ControlDatosConecta(ControlDatos& control, const QString& ruta) {
    control.SetConnect(QStringLiteral(";PWD=") + SQL_ClaveBaseDatos());
    control.SetDatabaseName(ruta);
}

void SQL_DAO_ControlDatosOrigen(ControlDatos& control, const QString& ruta, const QString& origen) {
    control.SetDatabaseName(ruta);
    // Refresh runs after both settings are in place, so the control reopens with the new file and
    // source together.
    control.SetRecordSource(origen);
    control.Refresh();
}

QString SQL_DAO_ControlDatosFuente(const ControlDatos& control) { return control.RecordSource(); }

void SQL_DAO_ControlDatosRuta(const ControlDatos& control, QString& fichero, QString& carpeta) {
    // carpeta is passed before fichero, the reverse of this function's own parameter order.
    SQL_RutaDivide(control.DatabaseName(), carpeta, fichero);
}

// --- Whole files ---

bool SQL_DAO_DatabaseCrea(const QString& ruta) {
    auto bd = jet::DBEngine().CreateDatabase(ruta, QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
    // The new file's handle is released at once. A failure throws from CreateDatabase, so false is
    // never returned.
    bd.reset();
    return true;
}

bool SQL_DAO_DatabaseCompacta(const QString& origen, const QString& destino, const QVariant&, const QVariant&) {
    // The password is passed as the last argument. The result is always true, and a failure throws
    // instead.
    jet::DBEngine().CompactDatabase(origen, destino, {}, 0, QStringLiteral(";pwd=") + SQL_ClaveBaseDatos());
    return true;
}

void SQL_DAO_DatabaseRepara(const QString& ruta, const jet::AvanceReparacion& avance) {
    Interfaz& interfaz = SQL_CapaInterfaz();
    // Any answer other than Si leaves without touching the file.
    if (interfaz.Mensaje(QStringLiteral("¿Desea reparar la base de datos ?"),
                         Icono::Pregunta,
                         Botones::SiNo,
                         IdMensaje::RepararBaseDatos) != Respuesta::Si)
        return;
    jet::InformeReparacion informe;
    try {
        informe = jet::DBEngine().RepairDatabase(ruta, avance);
    } catch (const jet::ErrorMotor& e) {
        // Each engine error is shown in its own box, unmasked.
        for (const auto& error : e.Errores())
            Aviso(QStringLiteral("¡Falló Reparar!") + CRLF + QStringLiteral("Número de error: ") +
                  QString::number(error.Number) + QStringLiteral(" - ") + error.Description);
        return;
    }
    QString texto = QStringLiteral("Proceso terminado.");
    // When the file was rebuilt, the box also names the kept copy of the original and adds one
    // line per entry in informe.perdidas.
    if (informe.rehecha) {
        texto += CRLF + CRLF + QStringLiteral("La base de datos se ha rehecho con todo lo que se ha podido leer. ") +
                 QStringLiteral("El fichero original se conserva en ") + informe.copiaOriginal + u'.';
        for (const auto& linea : informe.perdidas) texto += CRLF + linea;
    }
    Aviso(texto);
}
