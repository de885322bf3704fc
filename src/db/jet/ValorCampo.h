// A field's value as a recordset hands it over. Reading a record builds no QVariant: Null, whole
// numbers, numbers, Yes/No and text are kept as they came from the row and converted only when
// asked, and the text of a value asked for once (Value().toString()) is moved out, not copied.
// Anything else (dates, bytes, what the caller set) is kept as its QVariant. Taken as a QVariant
// it is exactly the variant the value stands for (Null is an invalid QVariant), and every
// conversion that is not the value's own type is the QVariant's.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <limits>
#include <new>
#include <utility>

namespace jet {

// A tagged union in which clase_ says which union member is alive. Entero, Largo and Booleano
// share entero_, with Booleano stored as 0 or 1, and Doble uses doble_. texto_ and otro_ are built
// in place with placement new and destroyed only by Limpia, so each assignment clears through
// Limpia before Copia or Mueve builds the new member.
class ValorCampo {
public:
    ValorCampo() noexcept {} // Null
    // An invalid QVariant stays Null rather than becoming Otro, so isValid and Variante agree with
    // the variant given.
    explicit ValorCampo(const QVariant& v) {
        if (!v.isValid()) return;
        new (&otro_) QVariant(v);
        clase_ = Clase::Otro;
    }
    explicit ValorCampo(QVariant&& v) {
        if (!v.isValid()) return;
        new (&otro_) QVariant(std::move(v));
        clase_ = Clase::Otro;
    }
    // A whole number reads as int when it fits, as qlonglong otherwise.
    static ValorCampo Entero(qint64 v) {
        ValorCampo r;
        // For example, 3000000000 is outside int and becomes Largo, while 5 stays Entero. This is
        // why Variante can cast Entero back to int without loss.
        const bool cabe = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        r.clase_ = cabe ? Clase::Entero : Clase::Largo;
        r.entero_ = v;
        return r;
    }
    static ValorCampo Doble(double v) {
        ValorCampo r;
        r.clase_ = Clase::Doble;
        r.doble_ = v;
        return r;
    }
    static ValorCampo Booleano(bool v) {
        ValorCampo r;
        r.clase_ = Clase::Booleano;
        r.entero_ = v ? 1 : 0;
        return r;
    }
    static ValorCampo Texto(QString&& v) {
        ValorCampo r;
        // The union's QString is not alive until this placement new. Setting clase_ to Texto is
        // what makes Limpia destroy it later.
        new (&r.texto_) QString(std::move(v));
        r.clase_ = Clase::Texto;
        return r;
    }

    // The value starts as Null from the member initializer, which Copia relies on because it
    // builds over the union without destroying anything.
    ValorCampo(const ValorCampo& o) { Copia(o); }
    ValorCampo(ValorCampo&& o) noexcept { Mueve(std::move(o)); }
    // The self check matters: Limpia would destroy the string or variant that Copia is about to
    // read.
    ValorCampo& operator=(const ValorCampo& o) {
        if (this != &o) {
            Limpia();
            Copia(o);
        }
        return *this;
    }
    ValorCampo& operator=(ValorCampo&& o) noexcept {
        if (this != &o) {
            Limpia();
            Mueve(std::move(o));
        }
        return *this;
    }
    ~ValorCampo() { Limpia(); }

    // Builds a fresh variant on each call. The fixed kinds map to int, qlonglong, double, bool or
    // QString, and Null maps to an invalid QVariant.
    QVariant Variante() const& {
        switch (clase_) {
            case Clase::Nulo: return {};
            case Clase::Entero: return QVariant(static_cast<int>(entero_));
            case Clase::Largo: return QVariant(static_cast<qlonglong>(entero_));
            case Clase::Doble: return QVariant(doble_);
            case Clase::Booleano: return QVariant(entero_ != 0);
            case Clase::Texto: return QVariant(texto_);
            case Clase::Otro: return otro_;
        }
        return {};
    }
    // On an rvalue the string or variant is moved into the result. The object keeps its kind with
    // a moved-from member, which its destructor still destroys. Text goes into a QVariant first
    // made from an empty QString and then given the moved string.
    QVariant Variante() && {
        if (clase_ == Clase::Otro) return std::move(otro_);
        if (clase_ == Clase::Texto) {
            QVariant v{QString()};
            v.setValue(std::move(texto_));
            return v;
        }
        // The other kinds hold nothing worth moving, so they use the copying overload.
        return Variante();
    }
    operator QVariant() const& { return Variante(); }
    // Converting a temporary, for example std::move(valor), into a QVariant takes this moving
    // path.
    operator QVariant() && { return std::move(*this).Variante(); }

    bool isValid() const { return clase_ != Clase::Nulo; }
    // An empty text is still not null. Only Null, or an Otro whose variant reports null, counts as
    // null.
    bool isNull() const { return clase_ == Clase::Otro ? otro_.isNull() : clase_ == Clase::Nulo; }
    int typeId() const { return metaType().id(); }
    int userType() const { return typeId(); }
    QMetaType metaType() const {
        switch (clase_) {
            case Clase::Nulo: return {};
            case Clase::Entero: return QMetaType::fromType<int>();
            case Clase::Largo: return QMetaType::fromType<qlonglong>();
            case Clase::Doble: return QMetaType::fromType<double>();
            case Clase::Booleano: return QMetaType::fromType<bool>();
            case Clase::Texto: return QMetaType::fromType<QString>();
            case Clase::Otro: return otro_.metaType();
        }
        return {};
    }

    QString toString() const& { return clase_ == Clase::Texto ? texto_ : Variante().toString(); }
    // Moves the text out and leaves a moved-from string behind with the kind still Texto, so later
    // reads must not expect the original text.
    QString toString() && { return clase_ == Clase::Texto ? std::move(texto_) : Variante().toString(); }
    // Only Entero skips the QVariant. Largo, text and the rest convert as QVariant::toInt does,
    // and that call sets ok.
    int toInt(bool* ok = nullptr) const {
        if (clase_ != Clase::Entero) return Variante().toInt(ok);
        if (ok) *ok = true;
        return static_cast<int>(entero_);
    }
    // Both whole-number kinds read entero_ directly.
    qlonglong toLongLong(bool* ok = nullptr) const {
        if (clase_ != Clase::Entero && clase_ != Clase::Largo) return Variante().toLongLong(ok);
        if (ok) *ok = true;
        return entero_;
    }
    double toDouble(bool* ok = nullptr) const {
        if (clase_ != Clase::Doble) return Variante().toDouble(ok);
        if (ok) *ok = true;
        return doble_;
    }
    bool toBool() const { return clase_ == Clase::Booleano ? entero_ != 0 : Variante().toBool(); }
    uint toUInt(bool* ok = nullptr) const { return Variante().toUInt(ok); }
    qulonglong toULongLong(bool* ok = nullptr) const { return Variante().toULongLong(ok); }
    float toFloat(bool* ok = nullptr) const { return Variante().toFloat(ok); }
    QDateTime toDateTime() const { return Variante().toDateTime(); }
    QDate toDate() const { return Variante().toDate(); }
    QTime toTime() const { return Variante().toTime(); }
    QByteArray toByteArray() const { return Variante().toByteArray(); }
    template <typename T>
    T value() const {
        return Variante().template value<T>();
    }
    template <typename T>
    bool canConvert() const {
        return Variante().template canConvert<T>();
    }
    bool canConvert(QMetaType tipo) const { return Variante().canConvert(tipo); }

    // Equality compares the variants, so two values are equal exactly when QVariant comparison
    // says so, whatever kinds hold them.
    friend bool operator==(const ValorCampo& a, const ValorCampo& b) { return a.Variante() == b.Variante(); }
    friend bool operator==(const ValorCampo& a, const QVariant& b) { return a.Variante() == b; }

private:
    enum class Clase : unsigned char { Nulo, Entero, Largo, Doble, Booleano, Texto, Otro };

    // Destroys only the non-trivial member that is alive and marks the value Null, which leaves
    // the union ready for Copia or Mueve to build over.
    void Limpia() noexcept {
        if (clase_ == Clase::Texto)
            texto_.~QString();
        else if (clase_ == Clase::Otro)
            otro_.~QVariant();
        clase_ = Clase::Nulo;
    }
    // Expects this value to hold nothing alive. Nulo, Entero, Largo and Booleano all copy entero_.
    void Copia(const ValorCampo& o) {
        if (o.clase_ == Clase::Texto)
            new (&texto_) QString(o.texto_);
        else if (o.clase_ == Clase::Otro)
            new (&otro_) QVariant(o.otro_);
        else if (o.clase_ == Clase::Doble)
            doble_ = o.doble_;
        else
            entero_ = o.entero_;
        clase_ = o.clase_;
    }
    // The source keeps its kind and a moved-from member, so its own destructor still runs Limpia
    // on it.
    void Mueve(ValorCampo&& o) noexcept {
        if (o.clase_ == Clase::Texto)
            new (&texto_) QString(std::move(o.texto_));
        else if (o.clase_ == Clase::Otro)
            new (&otro_) QVariant(std::move(o.otro_));
        else if (o.clase_ == Clase::Doble)
            doble_ = o.doble_;
        else
            entero_ = o.entero_;
        clase_ = o.clase_;
    }

    Clase clase_ = Clase::Nulo;
    union {
        // The initializer makes entero_ the union's first live member, so a Null value holds 0
        // there.
        qint64 entero_ = 0;
        double doble_;
        QString texto_;
        QVariant otro_;
    };
};

} // namespace jet
