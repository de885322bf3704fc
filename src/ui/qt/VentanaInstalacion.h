// The wizard window frm_Instalacion: its controls, named and placed as designed. It holds no
// logic; InterfazQt drives it and forwards its events to the wizard.
#pragma once

#include <QFrame>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class VentanaInstalacion : public QWidget {
    Q_OBJECT
public:
    explicit VentanaInstalacion(QWidget* padre = nullptr);

    // The start-up arrangement of the screen panels and their controls.
    void ColocaPantallas();

    QLabel* LbTituloSuperior;
    QLabel* Label3;
    QFrame* SSPanel2;
    QFrame* sspanTab;
    std::array<QFrame*, 4> sspanPantallas;
    std::array<QLabel*, 4> Label1;
    QLineEdit* txtDirectorioUbi;
    QPushButton* cmdExaminar;
    QProgressBar* BarraProgreso;
    QLabel* LbCopiando;
    std::array<QPushButton*, 2> SSCommand1;
    QTimer* Timer1;

signals:
    // The frame's close button was used; the window itself stays open.
    void CierrePedido();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    QPixmap fondo_;
};
