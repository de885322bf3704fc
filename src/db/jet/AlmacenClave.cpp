// The database password: only a salted, slow hash is stored, checked when a file is opened or
// referenced by a statement.
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include "db/jet/Almacen.h"
#include "db/jet/Dao.h"
#include "db/jet/ErrorMotor.h"

namespace jet {

namespace {

constexpr int kIteraciones = 60000;

} // namespace

QByteArray DerivaClave(const QString& clave, const QByteArray& sal, int iteraciones) {
    // PBKDF2 with one block: the output is as long as the hash.
    const QByteArray secreto = clave.toUtf8();
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secreto);
    mac.addData(sal);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iteraciones; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < t.size(); ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    return t;
}

void Conexion::CompruebaClave(const QString& esquema, const std::optional<QString>& clave, const QString& ruta) {
    CompruebaFormato(esquema, ruta);
    Interno in(*this);
    Sentencia st(Prepara(QStringLiteral("SELECT nombre, valor FROM %1.MSysPropiedades WHERE nombre IN "
                                        "('Clave', 'Sal', 'Iteraciones')")
                             .arg(esquema),
                         true));
    QByteArray hash, sal;
    int iteraciones = kIteraciones;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString n = TextoColumna(st, 0);
        const QByteArray v(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
        if (n == QLatin1String("Clave"))
            hash = v;
        else if (n == QLatin1String("Sal"))
            sal = v;
        else
            iteraciones = sqlite3_column_int(st, 1);
    }
    if (rc != SQLITE_DONE) LanzaAlmacen(rc);
    if (hash.isEmpty()) return; // no password: any password opens it
    // A password already found good for this stored hash by this engine is not hashed the
    // slow way again (statements that reference another file check it every time).
    MotorJet& motor = DBEngine();
    const QByteArray huella = QCryptographicHash::hash(
        hash + sal + QByteArray::number(iteraciones) + '\0' + clave.value_or(QString()).toUtf8(),
        QCryptographicHash::Sha256);
    if (motor.ClaveYaComprobada(huella)) return;
    const QByteArray dado = DerivaClave(clave.value_or(QString()), sal, iteraciones);
    // Constant-time comparison.
    unsigned char diferencia = dado.size() == hash.size() ? 0 : 1;
    for (qsizetype i = 0; i < std::min(dado.size(), hash.size()); ++i)
        diferencia |= static_cast<unsigned char>(dado[i] ^ hash[i]);
    if (diferencia != 0) throw ErrorMotor(NumeroError::ClaveNoValida);
    motor.AnotaClaveBuena(huella);
}

void Conexion::PonClave(const QString& antigua, const QString& nueva) {
    ExigeEscritura();
    Vigente();
    CompruebaClave(QStringLiteral("main"), antigua, nombre_);
    // Connection texts cut the password at ";" and its setting is read trimmed: a password that
    // cannot come back the same way would leave the file closed to every password.
    if (nueva.contains(u';') || nueva != nueva.trimmed()) throw ErrorMotor(NumeroError::ClaveNoValida);
    Interno in(*this);
    EjecutaInterno(QStringLiteral("DELETE FROM MSysPropiedades WHERE nombre IN ('Clave', 'Sal', 'Iteraciones')"));
    if (nueva.isEmpty()) return;
    QByteArray sal(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(sal.data()), 4);
    Sentencia st(Prepara(QStringLiteral("INSERT INTO MSysPropiedades VALUES ('Clave', ?1), ('Sal', ?2), "
                                        "('Iteraciones', ?3)"),
                         true));
    const QByteArray hash = DerivaClave(nueva, sal, kIteraciones);
    sqlite3_bind_blob(st, 1, hash.constData(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, sal.constData(), static_cast<int>(sal.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, kIteraciones);
    if (sqlite3_step(st) != SQLITE_DONE) LanzaAlmacen(sqlite3_errcode(db_));
}

} // namespace jet
