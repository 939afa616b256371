#pragma once

#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tarvex {

class Session;

// What a bank book covers, as the window's boxes hold it.
struct BankBookOptions {
    QString exchange = QStringLiteral("All");  // "All": every exchange
    QDate from;
    QDate to;
    QString bank;       // the chosen bank's code; every condition on the bank uses it
    QString bankName;   // as the bank box shows it
    QString voucherNo;  // narrows the lines, never the opening
    bool orderByDate = false;
    bool newLayout = false;  // BankBookRp_New_1
    bool format2 = false;    // from the voucher lines instead of the bank's ledger rows
};

// The names of the bank accounts (sub-group beginning "Bank"), empty names left out, in the database's order.
QStringList BankNames(Session& s);
// The code of the account of that name, a bank account first, then the lowest code; empty when there is none.
QString BankCode(Session& s, const QString& name);
// The financial year of the exchange's PARA row; a date it leaves empty stays as given.
void BookFinancialYear(Session& s, const QString& exchange, QDate& from, QDate& to);

// The fourteen columns every book hands its layout.
extern const QStringList kBankBookColumns;

struct BankBookStatement {
    QString sql;
    QVariantList params;
};

// The opening line (only when the bank has rows before the period), then the lines of the period. Unordered
// by date, the lines keep the order of their parts, each part by the order its rows were written in.
BankBookStatement BankBookQuery(const Session& s, const BankBookOptions& o);

// The layouts: the running balance is the running sum of TOTAL within the bank. Without a balance (the cash
// book, which has no opening line) the layout prints the period's debits and credits and their totals only.
report::Layout BankBookRp(const QString& title, const QString& period, bool withBalance = true);
report::Layout BankBookRp_New_1(const QString& period);
// "dd-MMM-yyyy To dd-MMM-yyyy": the period text of a book.
QString BookPeriodText(const QDate& from, const QDate& to);
// The book as paginated text, 60 lines a page at `cpi` characters an inch, to report.txt; the file's path.
QString ExportBookText(report::Report book, int cpi);

// What a cash book covers: one account, of any kind, and an exchange ("All": every exchange).
struct CashBookOptions {
    QString exchange = QStringLiteral("All");
    QDate from;
    QDate to;
    QString account;
};

// Every voucher row of the account in the period, each beside the one voucher line that mirrors it (rows and
// lines numbered within the match key, so none repeats); a row no line mirrors is listed with an empty contra.
// The first ten columns of the bank book, by voucher date.
BankBookStatement CashBookQuery(const Session& s, const CashBookOptions& o);
// ShowCashBook: the rows in BankBookRp titled "Cash Book". Throws DbError.
report::Report ShowCashBook(Session& s, const CashBookOptions& o);
// CashBookExport: as paginated text (60 lines a page, 16 characters an inch) to report.txt; the report and its path.
QString CashBookExport(const report::Report& book);

// ShowBankBook: the query's rows in the chosen layout, titled "Financial Ledger ". Throws DbError.
report::Report ShowBankBook(Session& s, const BankBookOptions& o);
// BankBookExport: the book as paginated text (60 lines a page, 12 characters an inch) to report.txt; its path.
QString BankBookExport(Session& s, const BankBookOptions& o);

}  // namespace tarvex
