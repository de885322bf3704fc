// Reads a real Jet 3 or Jet 4 database file through mdbtools, read-only: the user tables with
// their fields and indexes, and their rows one at a time. mdbtools trusts its input, so every
// position and length it hands back is checked here before use; damage is an ErrorMotor.
// Nothing is read before it is asked for: opening reads the catalogue and the table
// definitions, never a row.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/jet/ErrorMotor.h"
#include "db/jet/TraductorSQL.h"
#include "db/jet/mdb/CabeceraJet.h"

struct S_MdbTableDef;

namespace jet::mdb {

// True when a property blob of the catalogue was found damaged (and left unread) since the last
// call that reset it.
bool PropiedadesDanadas(bool reinicia = true);

struct TablaJet {
    QString nombre;
    std::vector<DefinicionCampo> campos;
    std::vector<DefinicionIndice> indices;
    std::vector<int> tiposFichero; // the file's own type code of each field
    S_MdbTableDef* def = nullptr;
};

// One value of a row in the storage's terms: integers (yes/no as -1/0), reals (currency
// included), text as UTF-8 (dates as "YYYY-MM-DD HH:MM:SS"), bytes.
struct ValorJet {
    enum class Clase { Nulo, Entero, Real, Texto, Binario };
    Clase clase = Clase::Nulo;
    qint64 entero = 0;
    double real = 0;
    std::string bytes;
};

class BaseJet {
public:
    // Opens the file at host path for reading only. nombre is the path as the caller gave
    // it, for messages. With a password given, it is checked against the header before
    // anything else is read. Raises ErrorMotor when the file is not a Jet 3/4 file, is
    // damaged or the password is wrong.
    static std::shared_ptr<BaseJet> Abre(const QString& host, const QString& nombre,
                                         const std::optional<QString>& clave);
    ~BaseJet();
    BaseJet(const BaseJet&) = delete;
    BaseJet& operator=(const BaseJet&) = delete;

    const CabeceraJet& Cabecera() const { return cabecera_; }
    const std::vector<TablaJet>& Tablas() const { return tablas_; }
    // The table of that name (case ignored); null when none.
    const TablaJet* Tabla(const QString& nombre) const;
    const QString& Nombre() const { return nombre_; }

    // Rows decoded and pages read since the file was opened (the header and catalogue count
    // as pages).
    long FilasLeidas() const { return filasLeidas_; }
    long PaginasLeidas() const;

    // An error met by a reader below the storage engine, kept until the engine raises it.
    void PonPendiente(const ErrorMotor& e) { pendiente_ = e.Errores(); }
    std::optional<std::vector<ErrorJet>> TomaPendiente();

    // The "damaged" engine error for this file, with what was found.
    [[noreturn]] void Danada(const QString& detalle) const;

private:
    friend class CursorJet;
    BaseJet() = default;
    void LeeTablas();

    void* mdb_ = nullptr; // MdbHandle
    QString nombre_;
    CabeceraJet cabecera_;
    std::vector<TablaJet> tablas_;
    long filasLeidas_ = 0;
    std::optional<std::vector<ErrorJet>> pendiente_;
};

// A forward reader over one table. Several may be open on one file at once: each keeps its
// own place and makes sure the shared page buffer holds its page before it looks at it.
class CursorJet {
public:
    CursorJet(std::shared_ptr<BaseJet> base, int tabla);

    // Back to before the first row.
    void Inicia();
    // Moves to the next live row; false past the last one.
    bool Siguiente();
    // Moves to the row with that key; false when there is no live row there.
    bool Posiciona(qint64 clave);
    // The current row's key: its page and its slot on that page.
    qint64 Clave() const { return static_cast<qint64>(pagina_) * 256 + fila_; }
    // A value of the current row, decoded when first asked for.
    const ValorJet& Valor(int columna);

private:
    bool LeeFila(unsigned fila);
    // The table's next data page after `desde` (0: from the start), read into the page
    // buffer; 0 past the last one.
    unsigned long SiguientePaginaDatos(unsigned long desde);
    void AseguraPagina();
    void Decodifica(int columna, ValorJet& v);
    std::string TextoJet(const unsigned char* datos, size_t largo) const;
    // The bytes of a memo or OLE value, wherever the file keeps them; a damaged value (a chain
    // that loops or holds more than its length) is an error.
    std::string BytesLargos(int inicio, int largo);

    std::shared_ptr<BaseJet> base_;
    const TablaJet* tabla_;
    bool iniciado_ = false;
    unsigned long pagina_ = 0;
    unsigned fila_ = 0;
    unsigned siguiente_ = 0;
    struct Campo {
        int inicio = 0;
        int largo = 0;
        bool nulo = true;
    };
    std::vector<Campo> campos_;
    std::vector<ValorJet> valores_;
    std::vector<bool> decodificado_;
};

} // namespace jet::mdb
