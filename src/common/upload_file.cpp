/*
 * Gathers an upload file in memory: addRecord checks every field before it appends the joined
 * record to bytes_, and save hands those bytes to one atomic write.
 */
#include "common/upload_file.h"

#include "platform/files.h"
#include "platform/text_codec.h"

namespace tarvex {

UploadFile::UploadFile(QChar separator) : separator_(separator) {}

std::optional<Refusal> UploadFile::addRecord(const QString& recordName, const QStringList& fields) {
    // Both counts start at zero: with two records accepted, a bad fields[1] is reported as record
    // 3, field 2.
    const auto refused = [&](qsizetype field, const QString& why) {
        return Refusal{QStringLiteral("Record %1 (%2), field %3 %4; no file was written.")
                           .arg(records_ + 1)
                           .arg(recordName)
                           .arg(field + 1)
                           .arg(why),
                       "Validate", MsgIcon::Exclamation};
    };
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& value = fields[i];
        if (value.contains(separator_)) return refused(i, QStringLiteral("holds the separator \"%1\"").arg(separator_));
        if (value.contains('\r') || value.contains('\n')) return refused(i, "holds a line break");
        if (!hasWindows1252Form(value)) return refused(i, "holds a character the file cannot carry");
    }
    // Reached only when all fields passed; "A" and "B" under '|' become A|B, with no separator
    // before the CR LF.
    bytes_ += toWindows1252(fields.join(separator_));
    bytes_ += "\r\n";
    ++records_;
    return std::nullopt;
}

bool UploadFile::save(const QString& path, QString* error) const { return writeFileAtomically(path, bytes_, error); }

}  // namespace tarvex
