#pragma once

#include "platform/db.h"
#include "platform/report/report_layout.h"

#include <QDate>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::reports {

// The confirmation window's filters and options as its boxes hold them; dates and the expiry as dd-mm-yyyy.
struct ConfFilters {
    QString exchange{};
    QString fromDate{}, toDate{};
    QString branch{};
    bool exchangeTrades = true;  // keep the legs booked to the firm's clearing-member code
    QString clearingCode{};      // that code, empty when the exchange has none
    QString userId{};
    QString dealFrom{}, dealTo{};
    QString clientFrom{}, clientTo{};
    bool ignoreBfCf = true;
    bool includeCl = false;
    QString contract{};
    QString group{};
    QString symbol{};
    QString expiry{};
    bool actualQty = false;     // quantities in lots
    bool mktRateBasis = false;  // values at the bare trade price, no brokerage or charges
    bool showTimeUser = true;
    bool showBrok = true;
};

struct ConfStatement {
    QString sql{};
    QVariantList params{};
};

// One row a confirmation leg, under the columns the grid, the layouts and the mail read by name; unsorted.
ConfStatement GetConfQry(const Session& s, const ConfFilters& filters);
// The grid's form: each row with its client's group (GRP, "*" when none), sorted by client, date and contract.
ConfStatement gridStatement(const ConfStatement& statement);

// The series the layouts print and group legs by (as SERIES): the contract, for an option with its strike and type.
QString confSeries(const QString& instrument, const QString& contract, const QString& strike, const QString& type);

// The two layouts: by date and contract, or by contract and date.
enum class ConfLayout { DateContract, ContractDate };
// The rows a layout prints, sorted by its groups: the columns the layouts print, the client's group (GRP) and the
// series (SERIES).
ConfStatement confirmationStatement(const ConfStatement& statement, ConfLayout layout);
report::ReportTable confirmationRows(Session& s, const ConfStatement& statement, ConfLayout layout);
// A client's block on a page of its own under "Page Break"; the charges print once, under the client's legs.
report::Report confirmationReport(report::ReportTable rows, ConfLayout layout, bool pageBreak);

// The contract-date window's rows in the "Contract DateWise" layout at 12 characters an inch: each exchange under
// its own firm heading, a signed quantity, the trade time, and the service tax of each leg summed per contract and
// client where the other window prints the period's bill charges.
report::Report contractDateConfirmationReport(report::ReportTable rows, bool pageBreak);

// The text of one layout, paginated (60 lines, 15 characters an inch), as a file's bytes.
QByteArray confirmationText(const report::Report& report);

// "Make Folder": one confirmation file per client of the rows ("TrdConf_" and the code, .txt) in the folder,
// each client's group shown through `progress` as it goes. A code that makes no safe file name, or a file that
// cannot be written, is named in `failed`; the others are written.
struct ClientFiles {
    int written = 0;
    QStringList failed{};
};
ClientFiles writeClientConfirmations(const report::ReportTable& rows, ConfLayout layout, bool pageBreak,
                                     const QString& folder, const std::function<void(const QString&)>& progress);

// The grid's lines as ShowData writes them below the title rows: the client blocks and the totals.
struct ConfGridLine {
    enum class Kind { Heading, Captions, Detail, ClientTotal, Blank, GrandTotal };
    Kind kind = Kind::Detail;
    QStringList cells{};  // columns 1 to 15
    bool bold = false;
};
const QStringList& confCaptions();
std::vector<ConfGridLine> confGridLines(const std::vector<Row>& rows);

// The distinct expiry dates (dd-MM-yyyy) of an exchange's trades of a day, as the database returns them.
QStringList confExpiryDates(Session& s, const QString& exchange, const QDate& tradeDate);

// The date-wise view: bought, sold and net quantity per client, symbol, expiry and trade date, every exchange.
struct DateWiseFilters {
    QString fromDate{}, toDate{};  // dd-mm-yyyy
    QString client{};
    bool ignoreCl = true;
    bool ignoreBfCf = true;
};
std::vector<Row> dateWiseRows(Session& s, const DateWiseFilters& filters);

}  // namespace tarvex::reports
