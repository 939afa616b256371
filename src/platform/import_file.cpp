#include "platform/import_file.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <stdexcept>

namespace tarvex {

namespace {

[[noreturn]] void refuse(const QString& text) { throw std::runtime_error(text.toStdString()); }

// A byte-order mark of UTF-16, or text whose first bytes hold zeros as UTF-16 does for every Latin letter.
bool looksLikeUtf16(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return true;
    return QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4096)).contains('\0');
}

}  // namespace

QByteArray ReadImportFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) refuse(QString("The file %1 does not exist.").arg(path));
    if (!info.isFile()) refuse(QString("%1 is not a regular file; nothing was imported.").arg(path));
    if (info.size() > kImportFileLimit)
        refuse(QString("The file %1 is larger than 2 GB; nothing was imported.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) refuse(QString("Cannot read the file %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.read(kImportFileLimit + 1);
    if (bytes.size() > kImportFileLimit)
        refuse(QString("The file %1 is larger than 2 GB; nothing was imported.").arg(path));
    if (looksLikeUtf16(bytes))
        refuse(QString("The file %1 is UTF-16 (Unicode) text; save it as ANSI or UTF-8 text and import it again.")
                   .arg(path));
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return bytes;
}

void FindLines(QByteArrayView bytes, qsizetype begin, qsizetype end, std::vector<LineStretch>& lines) {
    const char* data = bytes.data();
    qsizetype start = begin;
    while (start < end) {
        // The next LF, then any CR before it: CR LF and a lone CR end a line as LF does.
        const auto* lf = static_cast<const char*>(std::memchr(data + start, '\n', static_cast<size_t>(end - start)));
        qsizetype stop = lf ? lf - data : end;
        const auto* cr = static_cast<const char*>(std::memchr(data + start, '\r', static_cast<size_t>(stop - start)));
        if (cr && cr - data < stop - 1) {
            lines.push_back({start, cr - data - start});
            start = cr - data + 1;
            continue;
        }
        const qsizetype last = cr ? stop - 1 : stop;
        lines.push_back({start, last - start});
        start = stop + 1;
    }
}

qsizetype NextLineStart(QByteArrayView bytes, qsizetype at) {
    for (qsizetype i = at; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') return i + 1;
        if (bytes[i] == '\r') return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? i + 2 : i + 1;
    }
    return bytes.size();
}

QList<QStringView> TextLines(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r') continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.append(text.mid(start));
    return lines;
}

}  // namespace tarvex
