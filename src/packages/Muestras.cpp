// Sample packages and archive checks.
#include "packages/Muestras.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "engine/mod_Zip.h"
#include "packages/CatalogoPaquetes.h"
#include "packages/Guiones.h"
#include "platform/Textos.h"

namespace {

// Sample content: batch files say which file they are; executables carry three bytes the
// install step overwrites with the executable signature.
QByteArray ContenidoMuestra(const QString& miembro) {
    // The content depends only on the member's name. For example, "A.bat" becomes a batch file
    // that echoes "A", and a name ending in "_" (a stored executable) starts with three
    // placeholder bytes.
    const QByteArray nombre = miembro.toUtf8();
    if (miembro.endsWith(QStringLiteral(".bat"), Qt::CaseInsensitive))
        return "@echo off\r\nrem muestra: " + nombre + "\r\necho " + nombre + "\r\n";
    if (miembro.endsWith(u'_')) return "XXX muestra de ejecutable " + nombre + "\r\n";
    return "muestra: " + nombre + "\r\n";
}

} // namespace

// Rows are matched by archive name, so products that share one ZIP each add their scripts'
// members. contains() keeps only the first occurrence, in order.
QStringList MiembrosNecesarios(const FilaCatalogo& fila) {
    QStringList miembros;
    const QString archivo = QString::fromUtf8(fila.FicheroZip);
    for (const FilaCatalogo& otra : CatalogoPaquetes()) {
        if (QString::fromUtf8(otra.FicheroZip) != archivo) continue;
        // Every script with the row's identifier counts here, whatever its version condition,
        // because BuscaGuion's version test is not applied.
        for (const Guion& g : TablaGuiones()) {
            if (QString::fromUtf8(g.idPaquete) != QString::fromUtf8(otra.IdPaquete)) continue;
            for (const QString& m : MiembrosGuion(g))
                if (!miembros.contains(m)) miembros << m;
        }
    }
    return miembros;
}

void EscribeZip(const QString& rutaHost, const std::vector<std::pair<QString, QByteArray>>& miembros) {
    int error = 0;
    // ZIP_TRUNCATE replaces an archive already at the path instead of adding to it.
    zip_t* za = zip_open(rutaHost.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const std::string texto = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error("no se puede crear " + rutaHost.toStdString() + ": " + texto);
    }
    for (const auto& [nombre, datos] : miembros) {
        // The buffers outlive zip_close: `miembros` is held by the caller until we return.
        zip_source_t* fuente = zip_source_buffer(za, datos.constData(), datos.size(), 0);
        if (!fuente || zip_file_add(za, nombre.toUtf8().constData(), fuente, ZIP_FL_ENC_UTF_8) < 0) {
            // A source that was created but not added still belongs to this code and is freed
            // here. zip_discard then drops the archive without writing anything.
            if (fuente) zip_source_free(fuente);
            const std::string texto = zip_strerror(za);
            zip_discard(za);
            throw std::runtime_error("no se puede añadir " + nombre.toStdString() + ": " + texto);
        }
    }
    // The file is actually written at zip_close. If that fails, the handle is still open and is
    // released with zip_discard.
    if (zip_close(za) != 0) {
        const std::string texto = zip_strerror(za);
        zip_discard(za);
        throw std::runtime_error("no se puede escribir " + rutaHost.toStdString() + ": " + texto);
    }
}

QStringList ConstruyeMuestra(const FilaCatalogo& fila, const QString& carpetaHost, const QString& version) {
    const QStringList miembros = MiembrosNecesarios(fila);
    // A row with no script raises before any folder or file is created.
    if (miembros.isEmpty())
        throw std::runtime_error(std::string("no hay guion para el paquete \"") + fila.IdPaquete + "\"");
    if (!QDir().mkpath(carpetaHost))
        throw std::runtime_error("no se puede crear la carpeta " + carpetaHost.toStdString());

    std::vector<std::pair<QString, QByteArray>> contenido;
    for (const QString& m : miembros) contenido.emplace_back(m, ContenidoMuestra(m));
    EscribeZip(carpetaHost + u'/' + QString::fromUtf8(fila.FicheroZip), contenido);

    // Setup.lst gets a fixed revision of 1 and a fixed date. Only the program code and the version
    // vary, and the text is stored as Windows-1252.
    const QString setup = QStringLiteral("[PROGRAMA]\r\n") + QString::fromUtf8(fila.CodigoPrograma) +
                          QStringLiteral("\r\n[VERSION]\r\n") + version +
                          QStringLiteral("\r\n[REVISION]\r\n1\r\n[FECHA VERSION]\r\n01/01/2026\r\n");
    QFile fichero(carpetaHost + QStringLiteral("/Setup.lst"));
    // Opening, writing and flushing are each checked; any failure raises with the file's path.
    if (!fichero.open(QIODevice::WriteOnly | QIODevice::Truncate) || fichero.write(CodificaWindows1252(setup)) < 0 ||
        !fichero.flush())
        throw std::runtime_error("no se puede escribir " + fichero.fileName().toStdString());
    return miembros;
}

// A nonzero codigo returns an empty list, so an empty result means "nothing missing" only when
// codigo is 0.
QStringList MiembrosAusentes(const FilaCatalogo& fila, const QString& archivoHost, qint16& codigo) {
    ArchivoZip zip;
    codigo = zip.Abre(archivoHost);
    if (codigo != 0) return {};
    QStringList ausentes;
    for (const QString& m : MiembrosNecesarios(fila))
        if (zip.BuscaMiembro(m) < 0) ausentes << m;
    return ausentes;
}
