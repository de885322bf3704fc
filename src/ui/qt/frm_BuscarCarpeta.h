// The folder browser: a drive list and the folder tree of the current drive, in Windows paths
// through Plataforma. Created anew for each use; DirectorioSeleccionado is its result.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class Plataforma;
class Interfaz;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frm_BuscarCarpeta : public QDialog {
    Q_OBJECT
public:
    // The message box of a drive that is not ready goes through the frontend's Interfaz.
    frm_BuscarCarpeta(Plataforma& plataforma, Interfaz& interfaz, QWidget* padre = nullptr);

    // Empty unless the dialog was closed with its accept button.
    QString DirectorioSeleccionado;

    // Folder whose subfolders the tree shows (the list's current folder), e.g. "C:\Programas".
    QString CarpetaActual() const { return carpetaActual_; }

    QComboBox* lstDiscos;
    QTreeWidget* lstDirectorios;
    std::array<QPushButton*, 2> SSCommand1;

    void lstDiscos_Change();
    void SSCommand1_Click(int indice);
    // Makes a folder the list's current folder (double click on an entry).
    void AbreCarpeta(const QString& carpeta);

private:
    // Lists the folder tree down to the folder; false when the drive cannot be read.
    bool MuestraCarpeta(const QString& carpeta);
    QChar UnidadElegida() const;

    Plataforma& plataforma_;
    Interfaz& interfaz_;
    QString carpetaActual_;
};
