// Helpers of the window tests: waiting without QTest's own test runner, answering real modal
// boxes from a timer, and real screenshots when CARPETA_CAPTURAS is set (scripts/capturas.sh).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& texto, std::ostream* salida) { *salida << '"' << texto.toStdString() << '"'; }
inline void PrintTo(const QStringList& textos, std::ostream* salida) {
    *salida << '[' << textos.join(QStringLiteral("|")).toStdString() << ']';
}
QT_END_NAMESPACE

// Runs events until the condition holds; false after the time limit.
inline bool EsperaHasta(const std::function<bool()>& condicion, int milisegundos = 5000) {
    QElapsedTimer reloj;
    reloj.start();
    while (!condicion()) {
        if (reloj.elapsed() > milisegundos) return false;
        QTest::qWait(5);
    }
    return true;
}

// Calls `accion` once with the next modal widget of type T, as soon as it is up. The object
// must outlive the modal box; its destructor reports a box that never came.
template <typename T>
class AlAparecer {
public:
    explicit AlAparecer(std::function<void(T*)> accion) : accion_(std::move(accion)) {
        reloj_ = std::make_unique<QTimer>();
        reloj_->setInterval(5);
        QObject::connect(reloj_.get(), &QTimer::timeout, [this] {
            if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
                reloj_->stop();
                hecho_ = true;
                accion_(w);
                // An action cut short by a failed assertion must not leave the test waiting.
                if (w->isVisible()) {
                    ADD_FAILURE() << "la ventana modal sigue abierta";
                    w->reject();
                }
            }
        });
        reloj_->start();
    }
    ~AlAparecer() { EXPECT_TRUE(hecho_) << "no apareció la ventana modal esperada"; }
    bool Hecho() const { return hecho_; }

private:
    std::function<void(T*)> accion_;
    std::unique_ptr<QTimer> reloj_;
    bool hecho_ = false;
};

// Closes a modal window nobody answers within the time limit, so that an unexpected box fails
// the test instead of hanging the run.
class Vigilante {
public:
    explicit Vigilante(int milisegundos) {
        reloj_.setInterval(100);
        QObject::connect(&reloj_, &QTimer::timeout, [this, milisegundos] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != visto_) {
                visto_ = modal;
                desde_.start();
            } else if (auto* dialogo = qobject_cast<QDialog*>(modal); dialogo && desde_.elapsed() > milisegundos) {
                ADD_FAILURE() << "ventana modal sin respuesta: " << dialogo->windowTitle().toStdString() << " "
                              << dialogo->objectName().toStdString();
                dialogo->reject();
            }
        });
        reloj_.start();
    }

private:
    QTimer reloj_;
    QWidget* visto_ = nullptr;
    QElapsedTimer desde_;
};

// What a message box showed.
struct CajaVista {
    QString titulo;
    QString texto;
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    QStringList botones;
};

inline CajaVista LeeCaja(QMessageBox* caja) {
    CajaVista vista{caja->windowTitle(), caja->text(), caja->icon(), {}};
    for (QAbstractButton* b : caja->buttons()) vista.botones << b->text();
    vista.botones.sort();
    return vista;
}

// A real screenshot of the whole screen into $CARPETA_CAPTURAS/<nombre>.png; nothing otherwise.
inline void Captura(const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("CARPETA_CAPTURAS");
    if (carpeta.isEmpty()) return;
    QTest::qWait(200); // let the X server paint what was just shown
    QDir().mkpath(carpeta);
    const QPixmap imagen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(imagen.save(QDir(carpeta).filePath(nombre + ".png"))) << nombre.toStdString();
}
