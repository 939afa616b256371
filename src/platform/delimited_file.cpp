#include "platform/delimited_file.h"

#include "platform/import_file.h"
#include "platform/text_codec.h"

#include <cstring>

namespace tarvex {

std::vector<DelimitedLine> ReadDelimitedFile(const QString& path, QChar separator, int headingLines) {
    const QByteArray bytes = ReadImportFile(path);
    std::vector<DelimitedLine> lines;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    qsizetype number = 0;
    while (start < size) {
        const auto* lf = static_cast<const char*>(std::memchr(data + start, '\n', static_cast<size_t>(size - start)));
        const qsizetype stop = lf ? lf - data : size;
        qsizetype length = stop - start;
        if (length > 0 && data[start + length - 1] == '\r') --length;
        ++number;
        if (number > headingLines) {
            DelimitedLine line;
            line.number = number;
            line.text = fromWindows1252(QByteArrayView(data + start, length));
            line.blank = line.text.trimmed().isEmpty();
            if (!line.blank) line.fields = line.text.split(separator);
            lines.push_back(std::move(line));
        }
        start = stop + 1;
    }
    return lines;
}

}  // namespace tarvex
