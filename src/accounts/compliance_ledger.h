#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

// Which stored rows a calculation or a show covers, as the window's boxes hold them.
struct ComplianceSelection {
    QString exchange = QStringLiteral("ALL");  // "ALL": every exchange
    QDate from;  // a box without a date finds nothing
    QDate to;
    QString client;  // empty: every client
};

// What a calculation stored: how many rows, and the last of them by exchange, date and client.
struct ComplianceCalculation {
    int rows = 0;
    QString lastClient;
    QDate lastDate;
};

// "Calculate(F9)": for each exchange, margin date and client of FOMARGIN in the selection, one PCRTABLE row with
// the day's margin (MCX: TOTALMGN; NCDEX: MARGIN plus MTMVALUE; any other exchange 0; several margin rows of the
// day add up) and the client's ledger balance at the end of that day (credit less debit, margin memos "M" left
// out; under one exchange only that exchange's rows). One transaction: the margin rows and the clients' ledger
// sums are read in two set-based statements, the balances worked out in memory and the rows written by COPY; a
// row already stored for the same exchange, client and date is replaced. Throws DbError.
ComplianceCalculation CalculateCompliance(Session& s, const ComplianceSelection& sel);

enum class ComplianceLayout { Detail, ClientWise, DateWise };

// One grid row. In the total layouts the exchange is the chosen one (empty under "ALL"); the client-wise rows
// carry no date, the date-wise rows no code or name.
struct ComplianceRow {
    QString exchange;
    QString code;
    QDate date;
    QString name;
    Decimal balance;
    Decimal margin;
};

// The margin the balance falls short of: 0 when the balance covers it.
Decimal ShortFall(const Decimal& balance, const Decimal& margin);

// "Show(F8)": the stored rows of clients with an account in the selection, as detail rows (by code, date and
// exchange), totals per client (by code) or per date (by date). Under "ALL" a client's balance of a day counts
// once in the totals, however many exchanges have a row that day. Throws DbError.
std::vector<ComplianceRow> ShowCompliance(Session& s, const ComplianceSelection& sel, ComplianceLayout layout);

// The grid's seven headers.
extern const QStringList kComplianceHeaders;

// Writes the grid (its header, then its rows) to "Comp_lgr.xlsx" in the program folder and the export's log to
// "Compliance.log" beside it; the workbook's path. Throws std::runtime_error with the reason, after logging it.
QString ExportCompliance(const std::vector<QStringList>& gridRows);

}  // namespace tarvex
