/*
 * Turns ticked cheque lines into a bank upload file. ExportNeftFile checks the date and the lines,
 * gathers the records in an UploadFile in memory, then works out the name and saves once; each
 * failure comes back as a Refusal before or instead of the path.
 */
#include "accounts/transfer_advice.h"

#include "common/entry_helpers.h"
#include "common/upload_file.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/session.h"

namespace tarvex {

namespace {

constexpr const char* kDefaultPrefix = "QX71";

QString neftPrefix(Session& s) {
    // A blank or missing prefix falls back to the default, since the text is trimmed before the
    // test.
    const QString prefix =
        s.con3.scalarText("SELECT NEFTFILEPREFIX FROM " + s.table("PARAMETERS") + " LIMIT 1").trimmed();
    return prefix.isEmpty() ? QString(kDefaultPrefix) : prefix;
}

Refusal refused(const QString& text, const QString& field = {}) {
    return {text, "Validate", MsgIcon::Exclamation, field};
}

}  // namespace

QString NeftFileName(const QString& prefix, const QString& date) {
    // The year is not in the name, so 05-04-2021 and 05-04-2022 give the same file name.
    return prefix + QString(date).remove('-').left(4) + ".001";
}

QStringList NeftFileFields(const ChequeLine& l, const QString& date) {
    QStringList f;
    f << "N" << "" << l.acNo.trimmed() << l.debit.toText(2) << l.clientName;
    // The bank reads by position, so the blanks count: 5 fields, 8 blanks, the client code as
    // 14th, 8 blanks, then 6 from the date on, 28 in all.
    for (int i = 0; i < 8; ++i) f << "";
    f << l.clientCode;
    for (int i = 0; i < 8; ++i) f << "";
    f << QString(date).replace('-', '/') << "" << l.ifsc.trimmed() << l.bankName.trimmed() << l.bankAddress.trimmed()
      << l.email.trimmed();
    return f;
}

Outcome<QString> ExportNeftFile(Session& s, const QString& date, const std::vector<ChequeLine>& ticked) {
    const QString day = date.trimmed();
    if (day.isEmpty()) return Refusal{"Date is mandatory.", {}, MsgIcon::None, "Text2"};
    if (!isDateText(day)) return Refusal{"Invalid Date", {}, MsgIcon::None, "Text2"};
    if (ticked.empty()) return refused("No row is ticked: no NEFT file was written.");
    UploadFile file(',');
    for (const ChequeLine& l : ticked) {
        if (l.acNo.trimmed().isEmpty() || l.ifsc.trimmed().isEmpty())
            return refused("Client " + l.clientCode + " (" + l.clientName +
                           ") has no bank account number or IFSC: no NEFT file was written.");
        // Leaving in mid-loop is harmless to the disk, as nothing is written before save.
        if (std::optional<Refusal> bad = file.addRecord(l.clientCode, NeftFileFields(l, day))) return *bad;
    }
    const QString name = NeftFileName(neftPrefix(s), day);
    // The prefix comes from a table, so the finished name is checked before it becomes a path.
    const std::optional<QString> path = safeFilePath(programFolder(), name);
    if (!path) return refused("The NEFT file prefix makes no plain file name: " + name);
    QString error;
    if (!file.save(*path, &error)) return refused("The NEFT file could not be written: " + error);
    return *path;
}

}  // namespace tarvex
