#include "platform/Registro.h"

#include <QFile>

Registro::Registro(const QString& rutaHost, std::function<QDateTime()> reloj)
    : fichero_(std::make_unique<QFile>(rutaHost)), reloj_(std::move(reloj)) {
    fichero_->open(QIODevice::WriteOnly | QIODevice::Append);
}

Registro::~Registro() = default;

bool Registro::Abierto() const { return fichero_->isOpen(); }

QString Registro::Error() const { return fichero_->errorString(); }

void Registro::Anota(const QString& suceso, const QString& detalle) {
    if (!Abierto()) return;
    const QString momento = reloj_().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QString linea = momento + u' ' + suceso;
    if (!detalle.isEmpty()) linea += u' ' + EnUnaLinea(detalle);
    linea += u'\n';
    fichero_->write(linea.toUtf8());
    fichero_->flush();
}

QString EnUnaLinea(const QString& texto) {
    QString linea;
    linea.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == u'\r')
            linea += QStringLiteral("\\r");
        else if (c == u'\n')
            linea += QStringLiteral("\\n");
        else if (c == u'\t')
            linea += QStringLiteral("\\t");
        else
            linea += c;
    }
    return linea;
}
