#pragma once

#include "common/refusal.h"
#include "platform/named_sql.h"
#include "platform/report/report_layout.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tarvex {

class MailPort;
class Row;
class Session;

namespace billing {

// The window a bill data set is built for: "Daily MTM Bills", "Future Expiry Bills" or "All Bills".
enum class BillWindow { DailyMtm, Expiry, All };
enum class BillDesign { Default, Format1 };  // the designs comtmbills and Bill_Format1
enum class BillKind { DailyMtm, Expiry };    // which bills one select takes

// The window's inputs as the data set reads them.
struct BillInputs {
    BillWindow window = BillWindow::DailyMtm;
    QString exchange;
    QDate from, to;  // the expiry window bills one date: both hold it
    QString branch, group;
    QString firstClient, lastClient;  // a first code without a last one selects nothing
    BillDesign design = BillDesign::Default;  // the expiry window always prints comtmbills
    std::optional<BillKind> kind;             // All Bills: one kind, or none for "ALL Bills"
    std::optional<QStringList> clients;       // a per-client run: these clients in place of the range
};

// The footer and the charge narrations, read before the data set and bound into it.
struct BillTexts {
    QString footer, tax1Narr, totNarr, postNarr;
};
BillTexts ReadBillTexts(Session& s, const QString& exchange);

// One select, or several joined by " UNION ALL ", with its values bound by name.
struct BillStatement {
    QString sql;
    SqlParams params;
};

// The data set's fields in the design's order, for the window. The data set's rows carry, after them, the bill's
// posted net amount under kBillNetField.
QStringList BillFields(BillWindow window, BillDesign design);
inline constexpr const char* kBillNetField = "bill_netamt";

// The select of one kind of bill for the inputs, `kind` the value of `flag`, appended to `lead`.
BillStatement BILL(const Session& s, BillStatement lead, int kind, BillKind which, const BillInputs& in, const BillTexts& texts);
// The whole data set's statement of the window, ordered.
BillStatement BillDataSet(const Session& s, const BillInputs& in, const BillTexts& texts);

// The data set's rows, read in one snapshot with the texts.
std::vector<Row> ReadBillRows(Session& s, const BillInputs& in);

// The firms whose bills carry the logo.
bool FirmShowsLogo(const QString& companyName);

// What every bill of a run shares: the logo (empty but for the firms that print it) and the printer and sheet.
struct BillLook {
    QByteArray logo;
    report::PrintSetup print;
};
BillLook LoadBillLook(Session& s, const BillInputs& in);

// The bill report of the rows: one client's bill of one day a group, sorted by `gr` with the rows' order kept
// inside it; each bill starts a page, counts its own pages and ends with its charges and net amount.
// The layout of a window and design is made once: each call lays out one set of rows (in a per-client run, one
// client's), from any thread.
class BillReporter {
public:
    BillReporter(const BillInputs& in, BillDesign design, const BillLook& look);
    report::Report operator()(std::vector<Row> rows) const;
    // The report's text export (report::renderText) laid out straight from the rows, the layout not copied.
    QByteArray text(const std::vector<Row>& rows) const;

private:
    QString title_;
    report::Layout layout_;
    report::Layout empty_;  // no bill: the heading alone
    QStringList shown_;     // the data set's columns the layout reads
    struct Reading;
    struct Readings;
    std::shared_ptr<const Reading> readingOf(const Columns& columns) const;
    report::ReportTable withNetAmount(const std::vector<Row>& rows) const;
    std::shared_ptr<Readings> readings_;  // the last result's reading, shared by the threads that lay bills out
};
report::Report comtmbills(const BillInputs& in, std::vector<Row> rows, const BillLook& look);
report::Report Bill_Format1(const BillInputs& in, std::vector<Row> rows, const BillLook& look);
// The report of the window's inputs: the data set read and laid out in the chosen design.
report::Report showmbills(Session& s, const BillInputs& in);

// The text export: report.txt with no target, the target itself in a batch, else the program folder's
// "Bill_" (the expiry window: "ExpBill_") code ".txt". Returns the path written; throws on a failure.
QString comtm_Export(Session& s, const BillInputs& in, const QString& target, bool batch);
// The export folder's "DailyBill_" ddmmyyyy "_" code ".PDF". Returns the path written; throws on a failure.
QString comtm_Export_PDF(Session& s, const BillInputs& in, const QString& folder, const QString& client);

// One client of the mailing and folder list.
struct BillAddressee {
    QString client;
    QString email;
};
// The clients billed on the first date, each once, narrowed by branch, group and client range; with
// `withMailOnly` only those with a mail address.
std::vector<BillAddressee> BillMailingList(Session& s, const BillInputs& in, bool withMailOnly);

// How a per-client run ended: its closing message and the last client of its list.
struct BillRun {
    QString message;
    QString caption = QStringLiteral("Message");
    int done = 0;
    QStringList failed;  // "code (reason)"
    QString lastClient;
    std::optional<Refusal> refusal;
};
// The files of a per-client run: the mail run's text bills ("Bill_", "ExpBill_"), scratch files in the run's own
// temporary folder (saved whole, not synced: the port keeps its own copies), or PDFs ("DailyBill_") kept in the
// user's folder, each saved and synced.
enum class BillFileForm { ScratchText, Pdf };
// Each listed client's bill written into the folder from one statement for every listed client; each file equals
// the export of that client alone.
struct BillFile {
    QString client;
    QString path;
    QString failure;  // empty when written
};
std::vector<BillFile> WriteBillFiles(Session& s, const BillInputs& in, const std::vector<BillAddressee>& list,
                                     const QString& folder, BillFileForm form);
// Each listed client's text bill mailed through the port from a temporary folder.
BillRun MailBills(Session& s, const BillInputs& in, MailPort& port);
// Each listed client's PDF bill written into the folder.
BillRun ExportBillsToFolder(Session& s, const BillInputs& in, const QString& folder);

}  // namespace billing
}  // namespace tarvex
