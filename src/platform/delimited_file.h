#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

// One line of a delimited file, as the file holds it.
struct DelimitedLine {
    qsizetype number = 0;  // its line in the file, the first line 1 (heading lines counted)
    bool blank = false;    // empty or blanks only; kept so the caller can count it
    QString text{};        // the whole line, without its line end
    QStringList fields{};  // split at every separator (no quoting); none for a blank line
};

// The lines of an import file after its heading lines: read as Windows-1252, split at LF with a CR before it
// dropped, a last line without its end kept. Numbers in the fields are the caller's to read. A file that cannot
// be read (missing, no regular file, too large, UTF-16) is std::runtime_error naming it.
std::vector<DelimitedLine> ReadDelimitedFile(const QString& path, QChar separator, int headingLines);

}  // namespace tarvex
