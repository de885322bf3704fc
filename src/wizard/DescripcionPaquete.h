// Setup.lst, the package description beside the installer, and the title built from it.
#pragma once

#include <QByteArray>
#include <QString>

struct DescripcionPaquete {
    QString NombrePrograma;      // [PROGRAMA]
    QString VersionPaquete;      // [VERSION]
    QString RevisionPaquete;     // [REVISION]
    QString FechaVersionPaquete; // [FECHA VERSION]
};

// Reads Setup.lst fed in pieces of any size, with memory bounded whatever the file's size.
// Lines end in CR LF (a lone CR or LF also ends a line); text is Windows-1252, or UTF-8 when
// the file starts with a UTF-8 BOM. A line whose upper-case form equals a header exactly is a
// header; the next line is its value, unchanged and never taken as a header. A header on the
// last line gets an empty value. Lines longer than kLineaMaxima characters keep their first
// kLineaMaxima characters.
class LectorSetupLst {
public:
    static constexpr qsizetype kLineaMaxima = 64 * 1024;

    void Alimenta(const QByteArray& trozo);
    DescripcionPaquete Termina();

private:
    void LineaCompleta();
    void Procesa(const QString& linea);

    DescripcionPaquete descripcion_;
    QByteArray linea_;
    bool inicio_ = true;
    bool utf8_ = false;
    bool crPendiente_ = false; // the last byte seen was CR: a following LF ends nothing
    QString* destinoValor_ = nullptr;
};

// "INSTALACION " + name + the version part + " del " + date. For every package but ZELKOVA the
// version part is " v" + 1st + "." + 2nd + "." + last character + " (" + revision + ")"; for
// ZELKOVA a version of 3 or 4 characters is written with dots between them, any other length
// gives no version part, and no revision is shown.
QString ConstruyeTitulo(const QString& codigoPrograma, const DescripcionPaquete& descripcion);
