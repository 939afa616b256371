#pragma once

#include "platform/db.h"

#include <QString>
#include <QStringList>

// The stored SPAN risk parameters: NCDEX's table lives in the system schema, MCX's in the company's. Either may
// hold the files of several days; a read takes each symbol's latest day on or before its date, so a table of one
// day gives its figures as they stand and older files never add up.
namespace tarvex::margins {

inline QString NcdexRiskTable() { return QStringLiteral("system.REPCAT$_PARAM_FILE"); }

// The sixteen risk scenarios of a parameter row: `pattern` once for each, "%N" standing for its number as two
// digits (01 to 16), joined by ", ".
inline QString ScenarioList(const QString& pattern) {
    QStringList out;
    for (int i = 1; i <= 16; ++i) out << QString(pattern).replace("%N", QString("%1").arg(i, 2, 10, QChar('0')));
    return out.join(", ");
}

// A condition on `wdate` (a row's WDATE) keeping the symbol's latest parameter day on or before `day`; an empty
// `day` takes the latest day of all.
inline QString LatestParamsCondition(const QString& table, const QString& symbol, const QString& day,
                                     const QString& wdate = QStringLiteral("WDATE")) {
    return wdate + " = (SELECT max(l.WDATE) FROM " + table + " l WHERE l.SYMBOL = " + symbol +
           (day.isEmpty() ? QString() : " AND l.WDATE <= " + day) + ")";
}

// The statements of one figure read one committed margin run: a read-only snapshot of their own, or the
// caller's transaction when one is open.
template <class Work>
auto InRunSnapshot(Db& db, Work work) {
    if (db.inTransaction()) return work();
    Transaction tx(db);
    db.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    auto result = work();
    tx.commit();
    return result;
}

}  // namespace tarvex::margins
