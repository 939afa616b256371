#pragma once

#include "accounts/bank_book.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>

namespace tarvex {

class Session;

// What a day book covers: one exchange's trade legs of one day, of one contract when named.
struct DayBookOptions {
    QString exchange;
    QDate date;
    QString contract;           // SECURITYNAME exactly; empty for every contract
    bool includeBfCf = false;   // the brought- and carried-forward legs of bill posting
};

// The report's columns, one row per leg.
extern const QStringList kDayBookColumns;

// The day's legs whose client has an account, closed-out legs ("CL") never, in trade serial order.
BankBookStatement DayBookQuery(const Session& s, const DayBookOptions& o);
// The layout: one line a leg, the day's quantities, values and brokerage totalled at the end.
report::Layout DayBookRp(const DayBookOptions& o);
// ShowDayBook: the rows in DayBookRp, titled "Day Book". Throws DbError.
report::Report ShowDayBook(Session& s, const DayBookOptions& o);
// DayBookExp: the book as paginated text (60 lines a page, 12 characters an inch) to report.txt; its path.
QString DayBookExp(const report::Report& book);

}  // namespace tarvex
