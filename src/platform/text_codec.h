#pragma once

#include <QByteArray>
#include <QString>

namespace tarvex {

// Import files and the company list are 8-bit text in the Windows-1252 code page.
QString fromWindows1252(const QByteArray& bytes);
QByteArray toWindows1252(const QString& text);

}  // namespace tarvex
