#pragma once

#include "common/refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// -- The earlier "Voucher Release": every unposted line of one date, type and exchange at once --

struct DayVoucherLine {
    QString type{};
    QString client{};
    QString narration{};
    QString chequeNo{};
    QString debit{};
    QString credit{};
    QString branch{};
    QString userId{};
    long long rowId = 0;
};

// show_vou's list: the unposted, live lines of the exchange, of the date unless `allDates`, of the type unless
// "All", in the order they were entered.
std::vector<DayVoucherLine> DayVoucherLines(Session& s, const QString& exchange, const QDate& date, bool allDates,
                                            const QString& type);
// The voucher date of a listed line; invalid when the line is gone.
QDate DayVoucherLineDate(Session& s, long long rowId);

// The exchange list: "NCDEX" and "MCX", then the default exchange and the exchange in use when they are others,
// so that the window can show the one in use.
QStringList DayReleaseExchanges(const QString& defaultExchange, const QString& exchangeInUse);

inline constexpr const char* kDayReleasedMessage = "Voucher Releases Successfully";

// Releases the day's unposted, live lines of the type and exchange in one transaction: the voucher lock tested,
// the lines locked, a number per bank or cash line or one for all journal lines, two ledger rows per bank or
// cash line (the account, then the bank or cash account under the account's code) or one per journal line, each
// line marked by its ROW_ID. Refused, drawing no number, when nothing is left to release. Returns the numbers
// given, in line order.
Outcome<QStringList> ReleaseDayVouchers(Session& s, const QString& exchange, const QDate& date, const QString& type);

}  // namespace tarvex
