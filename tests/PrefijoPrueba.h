// A Wine prefix laid out by hand in a temporary folder: drive_c, dosdevices links and the
// registry files as text written by the test. No wine is needed.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// What a fresh 32-bit prefix's system.reg says of the common files folder.
inline const QByteArray kSistemaReg32 =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
    "#time=1da0b0c0d0e0f00\n"
    "\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"\n"
    "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n";

// The same on a 64-bit prefix, with the 32-bit view of the key.
inline const QByteArray kSistemaReg64 =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
    "\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"\n"
    "\"CommonFilesDir (x86)\"=\"C:\\\\Program Files (x86)\\\\Common Files\"\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
    "\"CommonFilesDir\"=\"C:\\\\Program Files (x86)\\\\Common Files\"\n";

inline const QByteArray kCabeceraUsuario =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win32\n"
    "\n";

class PrefijoPrueba {
public:
    // `win64`: a 64-bit prefix, with windows/syswow64 beside windows/system32.
    explicit PrefijoPrueba(bool win64 = false) {
        QDir raiz(Carpeta());
        raiz.mkpath(QStringLiteral("drive_c/windows/system32"));
        if (win64) raiz.mkpath(QStringLiteral("drive_c/windows/syswow64"));
        raiz.mkpath(QStringLiteral("dosdevices"));
        Enlace(QStringLiteral("c:"), QStringLiteral("../drive_c"));
        Enlace(QStringLiteral("z:"), QStringLiteral("/"));
        Escribe(QStringLiteral("system.reg"), win64 ? kSistemaReg64 : kSistemaReg32);
        Escribe(QStringLiteral("user.reg"), kCabeceraUsuario);
    }

    // Host folder of the prefix; `relativa` below it.
    QString Carpeta(const QString& relativa = QString()) const {
        const QString base = temporal_.path() + QStringLiteral("/prefijo");
        return relativa.isEmpty() ? base : base + u'/' + relativa;
    }
    // Host path in the temporary folder, outside the prefix.
    QString Fuera(const QString& relativa) const { return temporal_.path() + u'/' + relativa; }

    void Enlace(const QString& nombre, const QString& destino) const {
        const QString enlace = Carpeta(QStringLiteral("dosdevices/") + nombre);
        QFile::remove(enlace);
        ASSERT_TRUE(QFile::link(destino, enlace)) << enlace.toStdString();
    }
    // A FIFO under `relativa`, replacing what is there.
    void PonFifo(const QString& relativa) const {
        const QString ruta = Carpeta(relativa);
        QFile::remove(ruta);
        ASSERT_EQ(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0) << ruta.toStdString();
    }
    // A symbolic link `relativa` in the prefix leading to `destino`.
    void PonEnlace(const QString& relativa, const QString& destino) const {
        const QString ruta = Carpeta(relativa);
        QFile::remove(ruta);
        ASSERT_TRUE(QFile::link(destino, ruta)) << ruta.toStdString();
    }
    void Escribe(const QString& relativa, const QByteArray& contenido) const {
        const QString ruta = Carpeta(relativa);
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
        f.write(contenido);
    }
    // Adds a key of the family's settings to user.reg, values given as the file writes them.
    void PonClaveAjustes(const QByteArray& aplicacionYSeccion, const QByteArray& valores) const {
        QFile f(Carpeta(QStringLiteral("user.reg")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[Software\\\\VB and VBA Program Settings\\\\" + aplicacionYSeccion + "] 1700000000\n#time=1\n" +
                valores + "\n");
    }
    // SHA-256 of both registry files with their modification times: unchanged after a run.
    QByteArray HuellaRegistro() const {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char* nombre : {"user.reg", "system.reg"}) {
            QFile f(Carpeta(QString::fromLatin1(nombre)));
            // A FIFO or a device put there by a test is not opened: that would block or never end.
            if (QFileInfo(f).isFile() && f.open(QIODevice::ReadOnly)) hash.addData(f.readAll());
            hash.addData(QByteArray::number(QFileInfo(f).lastModified().toMSecsSinceEpoch()));
        }
        return hash.result().toHex();
    }

private:
    QTemporaryDir temporal_;
};
