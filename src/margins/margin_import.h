#pragma once

#include "common/file_import.h"
#include "common/refusal.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace tarvex {
class Session;
}

namespace tarvex::margins {

// The two layouts of the exchanges' clearing margin file (MG13).
const FileLayout& DgcxLayout();   // dd-Mon-yyyy dates, the member in field 3, the client in field 5, the margin in 11
const FileLayout& NcdexLayout();  // dd-mm-yyyy dates, client, margin, initial margin (5), exposure margin (6)

enum class MarginReader { None, Dgcx, Ncdex };
// "DG" and "DGCX" are read by the DGCX layout, "NCDEX" by its own; the others have no reader.
MarginReader ReaderFor(const QString& exchange);

// The file the window proposes for an exchange and a dd-mm-yyyy date: NCDEX and MCX only, nothing for the others.
// The member id becomes part of a file name, so one that would make no plain file name (a separator) gives
// nothing.
std::optional<QString> DefaultMarginFile(const QString& folder, const QString& memberId, const QString& exchange,
                                         const QString& dateText);

// The first line whose number of fields differs from that of most lines of the file (the first line's on a tie):
// a number written with a comma ("1,500.50") moves every field after it, so a margin would be read as 1.
std::optional<RefusedLine> LineOfAnotherWidth(const std::vector<ImportedLine>& lines, QChar separator);

// "ACTUAL" reads a line's code as the account code; anything else as the client's short code at the exchange.
enum class ImportBasis { Actual, Short };
ImportBasis BasisOf(const QString& comboText);

struct MarginImportRequest {
    QString exchange{};
    QString tradeDate{};  // dd-mm-yyyy as the box holds it
    QString path{};
    ImportBasis basis = ImportBasis::Actual;
    bool deleteOnly = false;  // "Delete Previous import only"
};

// What the window shows while an import runs.
struct MarginImportProgress {
    std::function<void(const QString&)> label{};   // Label8
    std::function<void(qsizetype)> records{};      // Text4
    std::function<void(const QString&)> status{};  // Text2
};

struct MarginImportDone {
    QString message{};
    QString caption{};
    qsizetype lines = 0;       // lines of the file
    qsizetype written = 0;     // rows written
    qsizetype unresolved = 0;  // rows left without a client
};

// The import as one transaction under the day's import lock: the day's earlier "MG13" rows, the file's rows and
// their clients commit together, or nothing changes. Refusals name the line at fault; a database error (a short
// code two accounts share: SQLSTATE 21000) is thrown after the rollback.
Outcome<MarginImportDone> ImportMarginFile(Session& s, const MarginImportRequest& request,
                                           const MarginImportProgress& progress = {});

}  // namespace tarvex::margins
