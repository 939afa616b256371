#pragma once

#include <QByteArray>
#include <QString>

namespace tarvex {

// Import files and the company list are 8-bit text in the Windows-1252 code page.
QString fromWindows1252(QByteArrayView bytes);
// A character the code page lacks is written as "?".
QByteArray toWindows1252(const QString& text);
// Appends the text's bytes with its control characters left out, line breaks too; returns the bytes written.
qsizetype appendPrintableWindows1252(QByteArray& out, QStringView text);
// True when every character has a byte of its own in the code page, so the text reads back as written.
bool hasWindows1252Form(const QString& text);

// The text without C0 control characters (0 to 31): data written into a text report or shown on a printer must
// not carry codes of its own. Line breaks go too; the caller splits lines first where they count.
QString withoutControlCharacters(const QString& text);

}  // namespace tarvex
