// The window operations the logic needs. The logic never touches a widget: the Qt window, the
// text console, the unattended mode and the scripted test frontend all implement this seam.
#pragma once

#include <QString>

enum class Icono { Ninguno, Critico, Pregunta, Exclamacion, Informacion };
enum class Botones { Aceptar, SiNo };
enum class Respuesta { Aceptar, Si, No };

// Names each box, so a frontend can answer a question without reading its text.
enum class IdMensaje {
    Aviso,                  // any box with an OK button
    CrearDirectorio,        // "El directorio especificado no existe. ¿Desea crearlo?"
    CancelarActualizacion,  // "¿Desea cancelar la actualización del programa?"
    RepararBaseDatos,       // "¿Desea reparar la base de datos ?"
};

class Interfaz {
public:
    virtual ~Interfaz() = default;

    // --- The window ---
    virtual void OcultaVentana() = 0;
    // Enables Timer1; its tick must call frm_Instalacion::Timer1_Timer once.
    virtual void ActivaTemporizador(int milisegundos) = 0;
    // Places the window with CentraFormulario and shows it (not modal).
    virtual void MuestraVentana() = 0;
    // Lays the screen panels on top of each other and places their controls (start-up).
    virtual void ColocaPantallas() = 0;
    // LbTituloSuperior.
    virtual void PonTitulo(const QString& texto) = 0;

    // --- Screens: sspanPantallas(i) and Label1(i), i = 0..3 ---
    virtual void OcultaPantallas() = 0;
    virtual void MuestraPanel(int indice) = 0;
    virtual void PonTextoPantalla(int indice, const QString& texto) = 0;

    // --- Buttons SSCommand1(i): 0 forward, 1 exit ---
    virtual void PonTituloBoton(int indice, const QString& titulo) = 0;
    virtual void PonBotonVisible(int indice, bool visible) = 0;
    virtual void PonBotonActivo(int indice, bool activo) = 0;

    // --- Folder box txtDirectorioUbi and the folder browser ---
    virtual QString TextoCarpeta() = 0;
    virtual void PonTextoCarpeta(const QString& texto) = 0;
    virtual void FocoCarpeta() = 0;
    // Shows frm_BuscarCarpeta modally; returns DirectorioSeleccionado (empty unless accepted).
    virtual QString BuscaCarpeta() = 0;

    // --- Progress screen: BarraProgreso (0..100) and LbCopiando ---
    virtual void PonBarraVisible(bool visible) = 0;
    virtual void PonValorBarra(double valor) = 0;
    virtual void PonTextoCopiando(const QString& texto) = 0;

    // --- Pointer, yield, message boxes ---
    virtual void PonCursorEspera(bool espera) = 0;
    // Lets pending window events run.
    virtual void Cede() = 0;
    // Modal message box with the application's title as caption; returns the button pressed.
    virtual Respuesta Mensaje(const QString& texto, Icono icono, Botones botones,
                              IdMensaje id = IdMensaje::Aviso) = 0;
};
