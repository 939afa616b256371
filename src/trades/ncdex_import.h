#pragma once

#include "trades/import_run.h"

#include <QString>
#include <QStringList>

namespace tarvex::trades {

// The import's file type and reader name of the older NCDEX comma-separated file.
inline constexpr const char* kOldNcdexFileType = "Old NCDEX Csv";
inline constexpr const char* kNcdexImportName = "NCDEXImport";
inline constexpr const char* kNcdexImportedMessage = "File Successfully Imported";

// The older NCDEX comma-separated reader: every side of every line (with "A" codes of NCDEX: the sides whose user
// id is a code, a code at a time) straight into the trade book, without staging, mapping, multipliers, brokerage
// or mirror rows. A side's client is its own client id when that is an account, else it waits empty. One
// transaction: a file with an unreadable line books nothing.
ImportResult NCDEXImport(Session& s, const ImportRequest& request, ImportProgress& progress);

// The book row of the line's buy side and of its sale side, under `clientCode`; what cannot be read is added to
// `errors`. The line has at least 36 fields.
BookRow ncdex_buy(const QStringList& fields, const QString& clientCode, QStringList& errors);
BookRow ncdex_sale(const QStringList& fields, const QString& clientCode, QStringList& errors);

}  // namespace tarvex::trades
