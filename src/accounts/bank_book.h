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
// The code of the first account of that name; empty when there is none.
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

// The layouts: the running balance is the running sum of TOTAL within the bank.
report::Layout BankBookRp(const QString& title, const QString& period);
report::Layout BankBookRp_New_1(const QString& period);
// "dd-MMM-yyyy To dd-MMM-yyyy": the period text of a book.
QString BookPeriodText(const QDate& from, const QDate& to);

// ShowBankBook: the query's rows in the chosen layout, titled "Financial Ledger ". Throws DbError.
report::Report ShowBankBook(Session& s, const BankBookOptions& o);
// BankBookExport: the book as paginated text (60 lines a page, 12 characters an inch) to report.txt; its path.
QString BankBookExport(Session& s, const BankBookOptions& o);

}  // namespace tarvex
