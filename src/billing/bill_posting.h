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

// The bill-number family of a bill type: the older prefix its bills may carry ("DLYEXP": "MTMEDY").
QString secondPrefix(const QString& billType);

// What the futures and the option runs do differently, as data; the run frame is the same for both.
struct PostingTwin {
    bool option = false;
    QString instrumentLike;        // the trade-book rows of the twin: "FUT%" or "OPT%"
    QString dailyType, expiryType;  // the two bill types
    QList<QDate> billedSundays;     // trade dates billed whatever their weekday or holiday
    bool transactionFirst = false;  // begun before the opening checks, so their refusals roll back
    bool repostQuestion = true;
    QString blankCodeMessage;
    bool checksEveryClient = false;  // blank-code and brokerage checks not narrowed to the selective client
    bool logsBills = true;           // COBILL_LOG copies and the DAYTASK flag
    QString dailyLedgerNarr, expiryLedgerNarr, dailyStockNarr, expiryStockNarr;
    QString ledgerScripCd;
    QString ledgerUserColumn;  // LOGIN_USERID or USERID
    bool ledgerFileVersion = true;
    QString staxTurnNarr;
    QString cancelSteps[5];  // the step numbers of the cancelling's five parts

    bool isExpiry(const QString& billType) const { return billType == expiryType; }
    QString noticeRemark(const QString& exchange) const { return option ? QString("OPTBILL") : exchange + "BILL"; }
    // The trade-book rows (alias `a`) a bill type takes for its clients and its posted marks.
    QString billedRows(const QString& billType, const QString& a) const;
    QString markedRows(const QString& billType, const QString& a) const;
};
const PostingTwin& FuturesTwin();
const PostingTwin& OptionTwin();
// The twin of a bill type; null for a type neither twin bills.
const PostingTwin* TwinOf(const QString& billType);

// What one single-day run bills: the window's controls as the run reads them.
struct BillPostingRequest {
    QString exchange;           // Combo1
    QDate tradeDate;            // DTP1
    QDate dateTo;               // DTP2; every run the window starts has it equal to the trade date
    QDate postingDate;          // DTP3
    QString billType;           // RunBillType: "DLYMTM", "DLYEXP", "OPTDLY" or "OPTEXP"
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
    std::function<void()> expiryReminder;  // shown once the run has let go of the day and its transaction
    // MessageFrm: true only for "OK".
    std::function<bool(const QString& tdate, const QString& exchange, const QString& billType,
                       const QString& trialDifference)>
        confirm;
};

// How a single-day run ended.
struct RunOutcome {
    bool committed = false;   // the day's work is in the database
    QString trialDifference;  // the exact sum, when the run got that far
    bool nothingToDelete = false;  // "Delete Only" without a bill of the day (of the client): nothing changed
    bool nothingToPost = false;    // a client with nothing of the bill type to bill or cancel: nothing changed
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

// brokcal: the fixed per-lot brokerage of the lot-scheme clients' generated rows of the day (TRADESTATUS in
// `statuses`, an SQL list), for the clients with such a row at a price other than 0; `client` empty for all.
void LotBrokerage(Session& s, const QDate& day, const QString& exchange, const QString& client,
                  const QString& statuses, const QString& instrumentLike);
// A client on the lot scheme on the trade date ($1), as the SQL `client` names it.
QString LotSchemeSql(const Session& s, const QString& client);

// The distinct priced dates (CODAILYPRICE.WDATE) of the exchange from `from` to `to`, ascending.
QList<QDate> PricedDates(Session& s, const QString& exchange, const QDate& from, const QDate& to);

// The day loop (Command5_Click): one run for a lone date, else one per priced date of the range (and per date with
// trades of the bill type, or with its bills when it only deletes) with the posting date worked out for each,
// stopping at the first date not committed. Returns the closing message for a range (empty for a lone date), which
// says so when the range has no date to run.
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
