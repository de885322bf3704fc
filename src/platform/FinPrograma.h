// "End the program": unwinds to main, which turns it into the process exit status.
// Nothing below main calls exit(), so tests can see every end.
#pragma once

#include <stdexcept>

// Exit statuses of the installer, the same in every frontend.
enum class CodigoSalida : int {
    Terminada = 0,           // the finish screen was reached
    FalloArranque = 1,       // a start-up check failed (second copy, product, archive, Setup.lst)
    CanceladaUsuario = 2,    // the user answered Yes to the cancel question
    ErrorInstalacion = 3,    // the installation stopped with an error (no script, platform error, database)
    CarpetaRechazada = 4,    // unattended: the destination folder was not accepted
    TerminadaConErrores = 5, // the finish screen was reached, but steps failed
    DeshechaTodoONada = 6,   // all-or-nothing: a step failed and every change was undone
    FirmaRechazada = 7,      // a build with public keys: the archive or Setup.lst is not signed for this package
    ErrorUso = 64,           // wrong command line
};

class FinPrograma : public std::exception {
public:
    explicit FinPrograma(CodigoSalida codigo) : codigo_(codigo) {}
    CodigoSalida Codigo() const { return codigo_; }
    int Estado() const { return static_cast<int>(codigo_); }
    const char* what() const noexcept override { return "fin del programa"; }

private:
    CodigoSalida codigo_;
};
