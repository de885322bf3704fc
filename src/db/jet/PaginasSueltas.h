// The rows of table pages that no tree of a damaged storage file reaches any more (their parent
// page is the damaged one), read straight from the file's pages: the repair's last way to the
// rows under a damaged interior page.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <set>
#include <vector>

namespace jet {

// One value of a row as the page keeps it: a storage type code (SQLITE_NULL, SQLITE_INTEGER,
// SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB) and its data.
struct ValorSuelto {
    int tipo = 0;
    qint64 entero = 0;
    double real = 0;
    QByteArray bytes; // text as UTF-8, or the blob
};

struct FilaSuelta {
    qint64 numero = 0; // the row number (rowid)
    std::vector<ValorSuelto> valores;
};

struct PaginaSuelta {
    int numero = 0;
    std::vector<FilaSuelta> filas;
};

// The table leaf pages of a storage file (its whole contents) that are not in `conocidas`
// (pages some intact tree or the free list reaches), with the rows that can be decoded from
// them; a page or a row that cannot be decoded is left out. Bounded by the file: a value's
// chain of overflow pages is followed at most once per page. Nothing for a file whose header
// is not the storage's or whose text is not UTF-8.
std::vector<PaginaSuelta> LeePaginasSueltas(const QByteArray& fichero, const std::set<int>& conocidas);

// The pages on the free list of a storage file (trunk and leaves), as far as it can be read.
std::set<int> PaginasLibres(const QByteArray& fichero);

} // namespace jet
