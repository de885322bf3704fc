// The rows that bdd prints, in the three formats a script may ask for: tab-separated text (the
// default), CSV as RFC 4180 writes it, and JSON, one array of objects with typed values.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

enum class FormatoSalida { Tsv, Csv, Json };

// "tsv", "csv" or "json"; nullopt for anything else.
std::optional<FormatoSalida> FormatoDeNombre(const QString& nombre);

class SalidaTabla {
public:
    // `escribe` receives the output in UTF-8, a piece at a time.
    SalidaTabla(FormatoSalida formato, std::function<void(const QByteArray&)> escribe);
    void Cabecera(const QStringList& nombres);
    void Fila(const QVariantList& valores);
    // Closes the JSON array; the other formats have nothing to close.
    void Termina();

    // One value as each format writes it (without the CSV quotes).
    static QString TextoTsv(const QVariant& valor);
    static QByteArray Json(const QVariant& valor);

private:
    FormatoSalida formato_;
    std::function<void(const QByteArray&)> escribe_;
    QList<QByteArray> claves_; // each field's name written as a JSON key
    bool primera_ = true;
};
