#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace tarvex {

// The largest file an import reads.
inline constexpr qint64 kImportFileLimit = qint64(2) << 30;

// The bytes of an import file, read once: refused (std::runtime_error naming the file) when it cannot be read,
// is no regular file (a device, a pipe, a folder), is larger than kImportFileLimit or is UTF-16 text. A UTF-8
// byte-order mark is dropped.
QByteArray ReadImportFile(const QString& path);

// The stretch of one line in a text, without its line end.
struct LineStretch {
    qsizetype begin, length;
};
// The lines of the bytes from `begin` to `end` (which end at a line end or the text's): CR, LF and CR LF each end
// a line; a last line without an end counts.
void FindLines(QByteArrayView bytes, qsizetype begin, qsizetype end, std::vector<LineStretch>& lines);
// The first place at or after `at` where a line begins, for cutting a text into stretches of whole lines.
qsizetype NextLineStart(QByteArrayView bytes, qsizetype at);
// The lines of a decoded text by the same rule; a last line end gives no empty line.
QList<QStringView> TextLines(QStringView text);

}  // namespace tarvex
