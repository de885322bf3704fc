// Text helpers shared by every subsystem: the ANSI code page of the stored files and CR LF.
#pragma once

#include <QByteArray>
#include <QString>

inline const QString CRLF = QStringLiteral("\r\n");

// Windows-1252 <-> Unicode. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, unassigned in the code page,
// map to the control characters of the same value, as Windows does, so nothing is lost.
QString DecodificaWindows1252(const QByteArray& bytes);
// Characters outside the code page become "?".
QByteArray CodificaWindows1252(const QString& texto);

// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), Windows-1252 otherwise.
QString DecodificaUtf8OWindows1252(const QByteArray& bytes);

// CR LF line breaks (the system's own), and a lone CR, as plain "\n", for a terminal or a widget.
QString ConLineasLocales(const QString& texto);
// The text with its control characters made visible: C0 controls as their Unicode pictures
// ("\u241B" for ESC, "\u2400" for NUL), DEL as "\u2421", C1 controls as U+FFFD. Tab and line
// feed stay; carriage return stays only when `conservaRetorno` is true. For text from files or
// peers that reaches a terminal or a mail server, where a control would act instead of show.
QString SustituyeControles(const QString& texto, bool conservaRetorno = false);
