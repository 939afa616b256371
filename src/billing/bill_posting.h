#pragma once

#include "brokerage/brokerage_check.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QStringList>

#include <functional>
#include <vector>

namespace tarvex {

class Session;

namespace billing {

// What one single-day run bills: the window's controls as the run reads them.
struct BillPostingRequest {
    QString exchange;           // Combo1
    QDate tradeDate;            // DTP1
    QDate dateTo;               // DTP2; every run the window starts has it equal to the trade date
    QDate postingDate;          // DTP3
    QString billType;           // RunBillType: "DLYMTM" or "DLYEXP"
    QString client;             // Text1, empty for every client
    bool deleteOnly = false;    // Check1
    bool brokerageOnExpiry = true;      // Check2
    bool ignoreBrokerageCheck = false;  // Check4
    bool multiDay = false;      // MultiDayRun
};

// The questions and windows a run shows while its transaction is open. The posting window shows its windows,
// the command line answers from its switches.
struct RunDialogs {
    std::function<bool(const QString& question)> repost;            // Yes: cancel and post again
    std::function<bool(const QString& question)> proceedWithoutBf;  // Yes: go on without brought-forward rows
    std::function<bool(const CheckQuery& clients)> brokerageCheck;  // "Continue" in this very showing
    std::function<void()> expiryReminder;
    // MessageFrm: true only for "OK".
    std::function<bool(const QString& tdate, const QString& exchange, const QString& billType,
                       const QString& trialDifference)>
        confirm;
};

// How a single-day run ended.
struct RunOutcome {
    bool committed = false;   // the day's work is in the database
    QString trialDifference;  // the exact sum, when the run got that far
};

// The single-day run of the futures bill posting (Command1_Click): one transaction, committed once ("Delete
// Only", one date of a range, "OK") or rolled back (every stop, "CANCEL", any failure). One object serves a
// window for all its runs: the expiry-day flag and the control accounts live here between them.
class BillPostingRun {
public:
    BillPostingRun(Session& s, RunDialogs dialogs, std::function<void(const QString&)> status = {});

    RunOutcome run(const BillPostingRequest& request);

    bool RunOk = true;
    bool expiryDay = false;  // Check3 "Expiry Day": set by a Daily MTM run that gets past its position trades
    QDate RunPostingDate;
    QString Tax1ControlAc, Tax1StaxControlAc, MinBrokControlAc, MinBrokStaxControlAc, PostageControlAc;

private:
    class Day;
    Session& s_;
    RunDialogs dialogs_;
    std::function<void(const QString&)> status_;
};

// The distinct priced dates (CODAILYPRICE.WDATE) of the exchange from `from` to `to`, ascending.
QList<QDate> PricedDates(Session& s, const QString& exchange, const QDate& from, const QDate& to);

// The day loop (Command5_Click): one run for a lone date, else one per priced date of the range with the posting
// date worked out for each, stopping at the first date not committed. Returns the closing message for a range
// (empty for a lone date).
struct DayLoopOutcome {
    QList<QDate> posted;
    QDate stoppedAt;  // invalid when no date stopped the loop
    QString closingMessage;
};
DayLoopOutcome RunDayLoop(Session& s, BillPostingRun& run, BillPostingRequest request, const QDate& dateTo);

// The posting date of a trade date: nextworkday with the exchange's mark-to-market days.
QDate PostingDateOf(Session& s, const QString& exchange, const QDate& tradeDate);

}  // namespace billing
}  // namespace tarvex

namespace tarvex::billing {

// The master check of the posting window: the day's trading accounts whose branch is no BRANCHMST code ("HO"
// for none), or that have no settings row for the exchange; two columns each, by account code.
std::vector<QStringList> InvalidBranchAccounts(Session& s, const QDate& tradeDate, const QString& exchange);
std::vector<QStringList> AccountsWithoutSettings(Session& s, const QDate& tradeDate, const QString& exchange);

}  // namespace tarvex::billing
