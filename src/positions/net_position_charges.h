#pragma once

#include "platform/decimal.h"
#include "platform/report/paginator.h"
#include "platform/report/report_layout.h"
#include "positions/net_position_query.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvex {
class Session;
}

namespace tarvex::positions {

enum class IndexType { Both, Future, Option };

// The settings of "Net Position(conetpos.rpt)", as typed: dates are dd-mm-yyyy texts, and a text that is no
// date (an empty "Date(To)", an empty "Clos. Price Date") binds as no date, so it matches nothing.
struct ChargesOptions {
    QString exchange{};
    QString dateFrom{};       // "Business Date(Fr)"
    QString dateTo{};         // "Date(To)", "Date Range" only
    QString closPriceDate{};  // "Clos. Price Date"
    QString client{};         // empty: every client
    IndexType index = IndexType::Both;
    bool includeBfCf = false;  // "Include BF/CF Transactions"
    bool openOnly = false;     // "Open Position only"
    bool dateRange = false;    // "Date Range"; else "As on date"
};

// "As on date": per client and contract the position on the business date with the charges of its own legs;
// `staxRate` is the service-tax percentage of the business date. Columns of netPositionChargesAsOnColumns().
Statement netPositionChargesAsOn(Session& s, const ChargesOptions& o, const Decimal& staxRate);
// "Date Range": the position of the period with the client's charges that the ledger holds for it (the
// service-tax account's and the fee account's credits, the "FSTT" and "F&OSTM" debits), repeated on each of
// the client's rows. Columns of netPositionChargesRangeColumns().
// Both read the accounts once, to split the legs into client ranges (clientRanges).
Statement netPositionChargesRange(Session& s, const ChargesOptions& o, const QString& staxCd,
                                  const QString& nseTaxCd);
const QStringList& netPositionChargesAsOnColumns();
const QStringList& netPositionChargesRangeColumns();

// The design of the date selection: COMNETPOSNEW ("As on date") or conetposdtnew ("Date Range").
report::Layout netPositionChargesLayout(const ChargesOptions& o, const QString& firm);

// netposfo: the service-tax rate or the exchange's two accounts, the statement of the date selection, its rows
// in the design, read in one snapshot. Throws DbError.
report::Report chargesNetposfo(Session& s, const ChargesOptions& o);

// The design as the engine's plain text: the report without pages (the page header once, no form feed), CR LF.
QByteArray plainText(const report::Document& doc);

// CONETPOS_EXPORT: the report of the settings as paginated text (60 lines, 12 characters an inch) in
// report.txt; returns the laid-out report for a further export. Throws DbError and std::runtime_error.
report::Document chargesExport(Session& s, const ChargesOptions& o);

// The file the window removes when it closes: BRANCHNAME + "conetposNew.TXT" in the program's folder; nothing
// while BRANCHNAME is empty or the name is no plain file name.
std::optional<QString> closingFilePath(const Session& s);

}  // namespace tarvex::positions
