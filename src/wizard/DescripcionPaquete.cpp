#include "wizard/DescripcionPaquete.h"

#include "platform/Textos.h"

void LectorSetupLst::Alimenta(const QByteArray& trozo) {
    qsizetype i = 0;
    if (inicio_) {
        // The BOM can only be judged once three bytes are in; Setup.lst files are never that short
        // in a way that matters, so a first piece shorter than the BOM is taken as it comes.
        if (trozo.startsWith("\xEF\xBB\xBF")) {
            utf8_ = true;
            i = 3;
        }
        inicio_ = false;
    }
    for (; i < trozo.size(); ++i) {
        const char c = trozo[i];
        if (c == '\n' && crPendiente_) {
            crPendiente_ = false;
            continue;
        }
        crPendiente_ = (c == '\r');
        if (c == '\r' || c == '\n') {
            LineaCompleta();
            continue;
        }
        if (linea_.size() < kLineaMaxima) {
            linea_.append(c);
        }
    }
}

void LectorSetupLst::LineaCompleta() {
    QString linea = utf8_ ? QString::fromUtf8(linea_) : DecodificaWindows1252(linea_);
    linea_.clear();
    Procesa(linea);
}

void LectorSetupLst::Procesa(const QString& linea) {
    if (destinoValor_ != nullptr) {
        *destinoValor_ = linea;
        destinoValor_ = nullptr;
        return;
    }
    const QString mayusculas = linea.toUpper();
    if (mayusculas == QLatin1String("[PROGRAMA]")) {
        destinoValor_ = &descripcion_.NombrePrograma;
    } else if (mayusculas == QLatin1String("[VERSION]")) {
        destinoValor_ = &descripcion_.VersionPaquete;
    } else if (mayusculas == QLatin1String("[REVISION]")) {
        destinoValor_ = &descripcion_.RevisionPaquete;
    } else if (mayusculas == QLatin1String("[FECHA VERSION]")) {
        destinoValor_ = &descripcion_.FechaVersionPaquete;
    }
}

DescripcionPaquete LectorSetupLst::Termina() {
    if (!linea_.isEmpty()) LineaCompleta();
    // A header on the last line has no value line: its member is left empty.
    if (destinoValor_ != nullptr) {
        destinoValor_->clear();
        destinoValor_ = nullptr;
    }
    return descripcion_;
}

namespace {

// Mid$(texto, posicion, 1): empty past the end.
QString Caracter(const QString& texto, qsizetype posicion) { return texto.mid(posicion, 1); }

} // namespace

QString ConstruyeTitulo(const QString& codigoPrograma, const DescripcionPaquete& d) {
    QString titulo = QStringLiteral("INSTALACION ") + d.NombrePrograma;
    const QString& v = d.VersionPaquete;
    if (codigoPrograma != QLatin1String("ZELKOVA")) {
        titulo += QStringLiteral(" v") + Caracter(v, 0) + "." + Caracter(v, 1) + "." + v.right(1) +
                  QStringLiteral(" (") + d.RevisionPaquete + ")";
    } else if (v.size() == 3) {
        titulo += QStringLiteral(" v") + v[0] + "." + v[1] + "." + v[2];
    } else if (v.size() == 4) {
        titulo += QStringLiteral(" v") + v[0] + "." + v[1] + "." + v[2] + "." + v[3];
    }
    return titulo + QStringLiteral(" del ") + d.FechaVersionPaquete;
}
