// The maker's database tool: creates databases, sets their password, runs statements and
// lists rows and fields, all through the database layer and its password setting.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <iostream>

#include "db/jet/mdb/ImportaJet.h"
#include "db/mod_SQL_COMUN.h"
#include "platform/FinPrograma.h"
#include "platform/PlataformaPosix.h"
#include "platform/PrefijoWine.h"
#include "ui/desatendido/InterfazDesatendida.h"

namespace {

const char* const kAyuda =
    "Uso: bdd [--prefijo-wine CARPETA] [--unidad LETRA=CARPETA]... ORDEN RUTA [ARGUMENTO]\n"
    "\n"
    "Herramienta de bases de datos del instalador. RUTA es una ruta del sistema (relativa o\n"
    "absoluta) del fichero de base de datos, o una ruta de Windows si empieza por una letra de\n"
    "unidad (C:\\Programas\\...); la clave de las bases de datos es la variable de entorno\n"
    "INSTALADOR_CLAVE_BDD, la misma que usa el instalador.\n"
    "\n"
    "Órdenes:\n"
    "  crear RUTA              Crea una base de datos vacía (sin clave).\n"
    "  clave RUTA              Pone, cambia o (con una clave nueva vacía) quita la clave. La\n"
    "                          clave nueva se lee de la variable de entorno\n"
    "                          INSTALADOR_CLAVE_NUEVA o, si no está definida, de la primera línea\n"
    "                          de la entrada estándar; nunca de la línea de órdenes. No puede\n"
    "                          contener \";\" ni empezar o acabar en blanco. La base se abre con la\n"
    "                          clave de INSTALADOR_CLAVE_BDD.\n"
    "  ejecutar RUTA \"SQL\"     Ejecuta una instrucción; si falla, se anota en SQL_ERROR.LOG de\n"
    "                          \\SQLLOG en la unidad C:, se muestra en la salida de errores y el\n"
    "                          estado de salida es 1.\n"
    "  consultar RUTA \"SELECT\" Una línea con los nombres de los campos y una por registro,\n"
    "                          valores separados por tabuladores; Null se escribe vacío, Sí/No\n"
    "                          como -1/0, las fechas como AAAA-MM-DD HH:MM:SS; dentro de un valor,\n"
    "                          \\ se escribe \\\\, el tabulador \\t y los saltos \\r y \\n.\n"
    "  campos RUTA TABLA       Una línea por campo: nombre, código de tipo DAO y tamaño,\n"
    "                          separados por tabuladores.\n"
    "  importar RUTA DESTINO   Copia todas las tablas de RUTA (un fichero Jet .MDB real, o una\n"
    "                          base de este motor) a DESTINO, una base nueva de este motor:\n"
    "                          campos, tipos, tamaños, predeterminados, índices y filas. DESTINO\n"
    "                          lleva la clave de INSTALADOR_CLAVE_BDD. Lo que no se pudo copiar\n"
    "                          se lista en la salida de errores y el estado de salida es 1.\n"
    "\n"
    "Opciones:\n"
    "  --prefijo-wine CARPETA  Las unidades son las del prefijo de Wine (su dosdevices).\n"
    "  --unidad LETRA=CARPETA  Asocia una letra de unidad a una carpeta; sin ella, C: es\n"
    "                          ${XDG_DATA_HOME:-$HOME/.local/share}/instalador/C y Z: es /.\n"
    "  --help                  Muestra esta ayuda.\n"
    "\n"
    "Estado de salida: 0 bien; 1 la orden falló o el prefijo de Wine no se puede usar;\n"
    "3 la base de datos no se pudo abrir;\n"
    "64 uso incorrecto.\n";

int Uso(const QString& error) {
    std::cerr << "bdd: " << error.toStdString() << "\nPruebe «bdd --help».\n";
    return static_cast<int>(CodigoSalida::ErrorUso);
}

QString Escapa(const QString& valor) {
    QString s;
    for (const QChar c : valor) {
        if (c == u'\\') s += QStringLiteral("\\\\");
        else if (c == u'\t') s += QStringLiteral("\\t");
        else if (c == u'\r') s += QStringLiteral("\\r");
        else if (c == u'\n') s += QStringLiteral("\\n");
        else s += c;
    }
    return s;
}

QString Texto(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toHex());
    default: return Escapa(v.toString());
    }
}

void Escribe(const QString& linea) { std::cout << linea.toStdString() << '\n'; }

QString UnidadCPorDefecto() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/instalador/C");
}

// The new password: INSTALADOR_CLAVE_NUEVA when it is set (empty too), else the first line of
// the standard input without its line end.
QString ClaveNueva() {
    if (qEnvironmentVariableIsSet("INSTALADOR_CLAVE_NUEVA")) return qEnvironmentVariable("INSTALADOR_CLAVE_NUEVA");
    std::string linea;
    std::getline(std::cin, linea);
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    return QString::fromLocal8Bit(linea.data(), qsizetype(linea.size()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacion(argc, argv);
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

    ConfiguracionPosix conf;
    conf.pausasReales = false;
    std::map<QChar, QString> unidades;
    QString prefijoWine;
    QStringList posicionales;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::cout << kAyuda;
            return 0;
        }
        if (a == QLatin1String("--unidad")) {
            if (i + 1 >= args.size()) return Uso(QStringLiteral("La opción --unidad espera LETRA=CARPETA."));
            const QString v = args[++i];
            const qsizetype igual = v.indexOf(u'=');
            if (igual != 1 || !v[0].isLetter()) return Uso(QStringLiteral("La opción --unidad espera LETRA=CARPETA."));
            unidades[v[0].toUpper()] = QDir(v.mid(2)).absolutePath();
        } else if (a == QLatin1String("--prefijo-wine")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return Uso(QStringLiteral("La opción --prefijo-wine espera la carpeta de un prefijo de Wine."));
            prefijoWine = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return Uso(QStringLiteral("Opción desconocida: ") + a);
        } else {
            posicionales << a;
        }
    }
    if (posicionales.size() < 2) return Uso(QStringLiteral("Falta la orden o la ruta."));
    const QString orden = posicionales[0];
    // The new password never travels on the command line, where every process could read it.
    const int esperados = orden == QLatin1String("crear") || orden == QLatin1String("clave") ? 2 : 3;
    if (!QStringList{"crear", "clave", "ejecutar", "consultar", "campos", "importar"}.contains(orden))
        return Uso(QStringLiteral("Orden desconocida: ") + orden);
    if (posicionales.size() != esperados) return Uso(QStringLiteral("Número de argumentos incorrecto para ") + orden);
    if (!prefijoWine.isEmpty()) {
        try {
            for (const QString& aviso : ConfiguraPrefijoWine(prefijoWine, conf))
                std::cerr << "bdd: " << aviso.toStdString() << '\n';
        } catch (const ErrorPrefijoWine& e) {
            std::cerr << "bdd: " << e.Mensaje().toStdString() << '\n';
            return 1;
        }
    }
    // --unidad changes a letter of the prefix too.
    for (const auto& [letra, carpeta] : unidades) conf.unidades[letra] = carpeta;
    if (!conf.unidades.count(QChar(u'C'))) {
        conf.unidades[QChar(u'C')] = UnidadCPorDefecto();
        QDir().mkpath(conf.unidades[QChar(u'C')]);
    }
    conf.directorioAplicacionHost = QDir::currentPath();

    PlataformaPosix plataforma(conf);
    InterfazDesatendida interfaz(std::cout, std::cerr);
    const auto capa = SQL_CapaInicia(plataforma, interfaz);
    const QString ruta = EsRutaConUnidad(posicionales[1])
        ? posicionales[1]
        : plataforma.RutaWindows(QFileInfo(posicionales[1]).absoluteFilePath());
    const QString argumento = posicionales.value(2);

    try {
        if (orden == QLatin1String("crear")) {
            SQL_DatabaseCrea(ruta);
            return 0;
        }
        BaseDatos bd;
        SQL_DatabaseAbre(bd, ruta);
        if (orden == QLatin1String("clave")) {
            bd.dao->NewPassword(SQL_ClaveBaseDatos(), ClaveNueva());
        } else if (orden == QLatin1String("ejecutar")) {
            const bool bien = SQL_DatabaseEjecuta(bd.dao, argumento);
            SQL_DatabaseCierra(bd);
            return bien ? 0 : 1;
        } else if (orden == QLatin1String("consultar")) {
            RecordsetDAO rs;
            SQL_RecordsetAbre(bd, rs, argumento);
            QStringList nombres;
            for (int i = 0; i < rs->Fields().Count(); ++i) nombres << rs->Fields()[i].Name();
            Escribe(nombres.join(u'\t'));
            for (; !rs->Eof(); rs->MoveNext()) {
                QStringList valores;
                for (int i = 0; i < rs->Fields().Count(); ++i) valores << Texto(rs->Fields()[i].Value());
                Escribe(valores.join(u'\t'));
            }
            SQL_RecordsetCierra(rs);
        } else if (orden == QLatin1String("importar")) {
            const QString destino = plataforma.RutaWindows(QFileInfo(argumento).absoluteFilePath());
            SQL_DatabaseCrea(destino);
            BaseDatos nueva;
            SQL_DatabaseAbre(nueva, destino);
            if (!SQL_ClaveBaseDatos().isEmpty()) nueva.dao->NewPassword(QString(), SQL_ClaveBaseDatos());
            const auto informe = jet::mdb::ImportaBase(*bd.dao, *nueva.dao);
            SQL_DatabaseCierra(nueva);
            SQL_DatabaseCierra(bd);
            Escribe(QStringLiteral("Tablas copiadas: %1; filas copiadas: %2").arg(informe.tablas).arg(informe.filas));
            for (const auto& aviso : informe.avisos) std::cerr << "bdd: " << aviso.toStdString() << '\n';
            return informe.avisos.isEmpty() ? 0 : 1;
        } else {
            auto tabla = bd.dao->TableDefs()[argumento];
            for (int i = 0; i < tabla->Fields().Count(); ++i) {
                const jet::Field& f = tabla->Fields()[i];
                Escribe(f.Name() + u'\t' + QString::number(f.Type()) + u'\t' + QString::number(f.Size()));
            }
        }
        SQL_DatabaseCierra(bd);
        return 0;
    } catch (const FinPrograma& fin) {
        return fin.Estado();
    } catch (const jet::ErrorMotor& e) {
        std::cerr << "bdd: " << e.Numero() << ": " << SQL_OcultaClave(e.Descripcion()).toStdString() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "bdd: " << e.what() << '\n';
        return 1;
    }
}
