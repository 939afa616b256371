#pragma once

#include "common/refusal.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>

namespace tarvex {
class Session;
}

namespace tarvex::margins {

// The dates of one SPAN call: the as-on date and the near expiry (invalid when none is given).
struct SpanDates {
    QDate asOn{};
    QDate nearExpiry{};
};

// The typed dd-mm-yyyy texts of a call; an as-on date that is no date, or a near expiry typed but no date, is
// refused ("Invalid Date").
Outcome<SpanDates> ReadSpanDates(const QString& asOnDate, const QString& nearExpiry);

// The NCDEX SPAN arithmetic of the client-wise margin window for one client and symbol: the scan of the position
// over the sixteen risk scenarios of the NCDEX risk table (each symbol's parameters of the latest day on or before
// the as-on date), the short option minimum, the net option value and the calendar spread charge. The first
// family reads the trade book, the second (_NCDEX) the open contracts that the client-wise run left in
// NETPOS_NCDEX. With a near expiry its positions form a group of their own and take no part in the spread charge.
// Nothing is written. An empty scenario value or rate counts 0.
class SpanNewWork {
public:
    explicit SpanNewWork(Session& s) : s_(s) {}

    // Scanning risk of the trades with the short option minimum: per expiry group the worst scenario loss, or
    // the minimum when that is larger.
    Decimal scan(const QString& client, const QString& symbol, const SpanDates& dates);
    // Scanning risk of the futures of NETPOS_NCDEX (risk arrays matched by month and year).
    Decimal scan_NCDEX(const QString& client, const QString& symbol, const SpanDates& dates);
    // The short option minimum of the earliest short expiry (negative, or 0).
    Decimal SOM(const QString& client, const QString& symbol, const SpanDates& dates);
    // Net option value: net quantity times the option's price over the option series (long positive).
    Decimal NOV(const QString& client, const QString& symbol, const SpanDates& dates);
    Decimal NOV_NCDEX(const QString& client, const QString& symbol, const SpanDates& dates);
    // Calendar spread charge: the rate times the smaller of the short and long totals over the expiries,
    // rounded by DbRound to whole units.
    Decimal INTRA(const QString& client, const QString& symbol, const SpanDates& dates);
    Decimal INTRA_NCDEX(const QString& client, const QString& symbol, const SpanDates& dates);
    // scan_NCDEX - NOV_NCDEX + INTRA_NCDEX, the spread charge left out when the scan set SOMFlag.
    Decimal SpanMargin(const QString& client, const QString& symbol, const SpanDates& dates);
    // The exposure margin of the client and symbol (NcdexMTMValue).
    Outcome<Decimal> MTMValue(const QString& client, const QString& symbol, const QString& asOnDate,
                              const QString& nearExpiry);

    // Set by each scan from its own far-month group: the short option minimum above the worst loss (for
    // scan_NCDEX: every scenario a gain); false when the scan finds no such group.
    bool SOMFlag = false;

private:
    Decimal countGroups(const QString& groupsSql, const QVariantList& params);
    Decimal spreadCharge(const QString& countSql, const QString& rateSql, const QString& legsSql,
                         const QVariantList& params);

    Session& s_;
};

}  // namespace tarvex::margins
