#pragma once

#include "accounts/bank_book.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>

namespace tarvex {

class Session;

// What a journal book covers: one exchange (there is no "All"), a period, and optionally one voucher.
struct JBookOptions {
    QString exchange;
    QDate from;
    QDate to;
    QString voucherNo;
};

// The nine columns the journal book hands its layout.
extern const QStringList kJBookColumns;

// The live lines of the posted journal vouchers of the exchange in the period, by voucher date, then number.
BankBookStatement JBookQuery(const Session& s, const JBookOptions& o);
// The layout: each voucher's lines together, the period's debits and credits totalled at the end.
report::Layout JBook(const QString& period);
// ShowJBook: the rows in JBook, titled "Journal Voucher". Throws DbError.
report::Report ShowJBook(Session& s, const JBookOptions& o);
// JBookExport: the book as paginated text (60 lines a page, 15 characters an inch) to report.txt; its path.
QString JBookExport(Session& s, const JBookOptions& o);

}  // namespace tarvex
