#pragma once

#include "common/refusal.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvex {

// A file that goes to a bank, an exchange or a depository: records of fields joined by a separator, each ended
// by CR LF, one byte a character in Windows-1252, with no quoting. A value that would change the record's shape
// (the separator, a CR or LF inside it) or that the code page cannot hold is refused, never written changed.
class UploadFile {
public:
    explicit UploadFile(QChar separator);

    // Adds one record, or refuses it, naming the record (1 = the first, and the caller's name for it, a client
    // code) and the field (1 = the first); a refused record adds nothing.
    std::optional<Refusal> addRecord(const QString& recordName, const QStringList& fields);

    int records() const { return records_; }
    QByteArray bytes() const { return bytes_; }
    // The whole file through a save file, or, on failure, the file as it was.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    QChar separator_;
    int records_ = 0;
    QByteArray bytes_;
};

}  // namespace tarvex
