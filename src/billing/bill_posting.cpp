#include "billing/bill_posting.h"

#include "billing/charge_bill_writer.h"
#include "billing/option_posting.h"

#include "accounts/postings.h"
#include "brokerage/engines.h"
#include "brokerage/trade_store.h"
#include "charges/taxes.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/pending_messages.h"
#include "common/refusal.h"
#include "masters/client_tables.h"
#include "masters/contract_rules.h"
#include "masters/working_days.h"
#include "platform/db.h"
#include "platform/session.h"
#include "schema/trn_brok.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tarvex::billing {

namespace {

// An orderly stop of the run: its message has been shown, the transaction rolls back.
struct Stop {};

QVariant nullable(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// The rows of the expiry day ("DLYEXP", "OPTEXP"), or the others.
QString expirySplit(bool expiry, const QString& a) {
    return expiry ? a + ".EXPIRYDATE = " + a + ".TRADE_DATE" : a + ".EXPIRYDATE IS DISTINCT FROM " + a + ".TRADE_DATE";
}

QString instrumentOf(const PostingTwin& w, const QString& a) {
    return a + ".INSTRUMENT_TYPE LIKE '" + w.instrumentLike + "'";
}

// The contract name of an instrument type, symbol and expiry: FUTCOMGOLD28JUN2024.
QString contractNameSql(const QString& instrument, const QString& symbol, const QString& expiry) {
    return "upper(" + instrument + " || " + symbol + " || to_char(" + expiry + ", 'DDMONYYYY'))";
}

}  // namespace

QString secondPrefix(const QString& billType) {
    if (billType == "DLYEXP") return "MTMEDY";
    if (billType == "OPTEXP") return "OPTEDY";
    return billType;
}

QString PostingTwin::billedRows(const QString& billType, const QString& a) const {
    // An option day's bill takes every option row; the charge calculator keeps the exercise rows to the expiry bill.
    if (option && !isExpiry(billType)) return instrumentOf(*this, a);
    return instrumentOf(*this, a) + " AND " + expirySplit(isExpiry(billType), a);
}

QString PostingTwin::markedRows(const QString& billType, const QString& a) const {
    return instrumentOf(*this, a) + " AND " + expirySplit(isExpiry(billType), a);
}

const PostingTwin& FuturesTwin() {
    static const PostingTwin twin = [] {
        PostingTwin w;
        w.instrumentLike = "FUT%";
        w.dailyType = "DLYMTM";
        w.expiryType = "DLYEXP";
        w.billedSundays = WorkedRestDaysOf(RestDayRun::FuturesBills);
        w.blankCodeMessage = "Blank Client Codes exist in Transacrions!";
        w.dailyLedgerNarr = "Daily Future MTM Bill(";
        w.expiryLedgerNarr = "Future Expiry Bill(";
        w.dailyStockNarr = "MTM Bill(";
        w.expiryStockNarr = "Expiry Bill(";
        w.ledgerScripCd = "DLYMTM";
        w.ledgerUserColumn = "LOGIN_USERID";
        w.staxTurnNarr = "VAT on T.TAX for ";
        const char* steps[5] = {"", "", "", "", ""};
        for (int i = 0; i < 5; ++i) w.cancelSteps[i] = steps[i];
        return w;
    }();
    return twin;
}

const PostingTwin& OptionTwin() {
    static const PostingTwin twin = [] {
        PostingTwin w;
        w.option = true;
        w.instrumentLike = "OPT%";
        w.dailyType = "OPTDLY";
        w.expiryType = "OPTEXP";
        // The option run alone also bills Sunday 03-11-2013.
        w.billedSundays = QList<QDate>{QDate(2013, 11, 3)} + WorkedRestDaysOf(RestDayRun::OptionBills);
        w.transactionFirst = true;
        w.repostQuestion = false;
        w.blankCodeMessage = "Blank Client Codes exist in TransacTions!";
        w.checksEveryClient = true;
        w.logsBills = false;
        w.dailyLedgerNarr = w.dailyStockNarr = "Daily Option Bill(";
        w.expiryLedgerNarr = w.expiryStockNarr = "Option Expiry Bill(";
        w.ledgerScripCd = "OPTDLY";
        w.ledgerUserColumn = "USERID";
        w.ledgerFileVersion = false;
        w.staxTurnNarr = "STAX on T.TAX for ";
        const char* steps[5] = {"50", "51", "52", "53", "55"};
        for (int i = 0; i < 5; ++i) w.cancelSteps[i] = steps[i];
        return w;
    }();
    return twin;
}

const PostingTwin* TwinOf(const QString& billType) {
    for (const PostingTwin* w : {&FuturesTwin(), &OptionTwin()})
        if (billType == w->dailyType || billType == w->expiryType) return w;
    return nullptr;
}

// One single-day run: its request, its transaction and its steps.
class BillPostingRun::Day {
public:
    Day(BillPostingRun& run, const BillPostingRequest& r)
        : run_(run), s_(run.s_), r_(r), w_(TwinOf(r.billType) ? *TwinOf(r.billType) : FuturesTwin()) {}

    RunOutcome go();
    // Shows what the run had to say, once go() has let go of the day and ended its transaction: a box left up
    // would keep every other workstation from the day.
    void tell();

private:
    QString T(const QString& name) const { return s_.table(name); }
    void step(const char* number) { s_.ErrStepNo = number; }
    void status(const QString& text) {
        if (run_.status_) run_.status_(text);
    }
    void say(const QString& text, const QString& caption = {}, MsgIcon icon = MsgIcon::None) {
        told_.say(text, caption, icon);
    }
    void refuse(const QString& text, const QString& caption = "Validate", MsgIcon icon = MsgIcon::Information) {
        say(text, caption, icon);
        run_.RunOk = false;
        throw Stop{};
    }
    bool exists(const QString& sql, const QVariantList& params) const {
        return s_.con3.firstRow(sql, params).has_value();
    }
    // $1 trade date, $2 exchange, $3 the selective client (NULL for all).
    QVariantList base() const { return {r_.tradeDate, r_.exchange, nullable(r_.client)}; }
    QVariantList family() const {
        QVariantList p = base();
        p << r_.billType << secondPrefix(r_.billType);
        return p;
    }
    bool dgcx() const { return r_.exchange == "DGCX"; }
    bool expiry() const { return w_.isExpiry(r_.billType); }

    void loadControlAccounts();
    bool dataLocked();  // true: the lock date closes the trade or the posting date to the user, and it was said
    bool openingChecks();  // false: the run ends before its transaction
    void dayChecks();
    bool dailyMtmPosted() const;
    bool clientHasBill() const;
    bool clientHasRows() const;
    void clearingBankCheck();
    void requireClearingBank(const QString& bank);
    QString accountOf(const QString& charge) const;
    void requireControlAccount(const QString& charge);
    void controlAccountCheck(const std::vector<charges::ChargeBill>& bills);
    void clientAccountCheck(const QStringList& clients);
    void missingRates(const QStringList& missing);
    void cancelEarlierBill();
    // The client's rows of the earlier bills (the ledger by TR_DATE, the stock book by VALUE_DATE), with the run's
    // parameters; the rows stand on their bills' posting dates.
    QString earlierBillRows(const char* dateColumn, const char* clientColumn, QVariantList& params) const;
    QList<QDate> earlierBillDates() const;
    void writeDeletionNotice();
    void positionTrades();
    void broughtForward(const QDate& previous);
    void expiryBillStillCloses();
    QString expiryBillStands() const {
        return "Expiry Bill Posted for " + dateText(r_.tradeDate) + "! Delete it before the Daily MTM Bill.";
    }
    void carriedForward();
    void closedOut();
    void brokerageOnExpiry();
    void brokcal();
    void rateChecks();
    void buildBills();
    void completeClientSettings();
    int topUpMinimumBrokerage();  // the bills topped up
    void postBillsToBooks();
    std::vector<StockLine> stockLines() const;
    void PostControlCharges();
    void complete();
    void copyBillsToLog(const QString& status);

    BillPostingRun& run_;
    Session& s_;
    const BillPostingRequest& r_;
    const PostingTwin& w_;
    bool staxTurn_ = false;
    bool nothingToPost_ = false;
    QList<QDate> cancelledDates_;  // the ledger dates the earlier bills are taken out of, read under the day's hold
    std::vector<charges::ChargeBill> bills_;  // as built, with their contract groups
    // Every ledger and stock-book row of the day's posting; its difference is the confirmation's trial figure.
    PostingBatch books_{s_};
    PendingMessages told_;
    bool remindOfExpiry_ = false;  // the expiry trades' reminder, shown with what the run has to say
};

void BillPostingRun::Day::tell() {
    // The reminder came before anything the run still had to say.
    if (remindOfExpiry_ && run_.dialogs_.expiryReminder) run_.dialogs_.expiryReminder();
    told_.show(s_.ui());
}

BillPostingRun::BillPostingRun(Session& s, RunDialogs dialogs, std::function<void(const QString&)> status)
    : s_(s), dialogs_(std::move(dialogs)), status_(std::move(status)) {}

RunOutcome BillPostingRun::run(const BillPostingRequest& request) {
    Day day(*this, request);
    const RunOutcome outcome = day.go();
    day.tell();
    return outcome;
}

RunOutcome BillPostingRun::Day::go() {
    run_.RunOk = true;
    RunOutcome outcome;
    // The day is the run's alone from before its transaction to after it: no import or trade entry commits
    // under the bills, and the one snapshot the run reads holds every trade committed before it.
    std::optional<DayLock> postingDayLock, dayLock, cancelledDaysLock;
    std::optional<Transaction> tx;
    const auto begin = [&] {
        // The ledger rows are dated on the posting date: one before the trade date is held as well, shared as a
        // trade writer shares it, so that a change of the lock date closing that day alone is refused while the bills
        // are written. Taken first, so that the other workstations are told the run by its trade date.
        if (!r_.deleteOnly && r_.postingDate.isValid() && r_.postingDate < r_.tradeDate) {
            postingDayLock.emplace(s_, DayUse::Trades, r_.exchange, r_.postingDate, r_.postingDate,
                                   "Bill Posting " + r_.billType);
            if (!postingDayLock->held()) refuse(postingDayLock->refusal(), "Message");
        }
        dayLock.emplace(s_, DayUse::Posting, r_.exchange, r_.tradeDate, r_.dateTo, "Bill Posting " + r_.billType);
        if (!dayLock->held()) refuse(dayLock->refusal(), "Message");
        // The earlier bills go from the dates they were posted on, which lie before the trade date when they were
        // posted on an earlier posting date: tested as the posting date is, and held off a change of the lock date.
        cancelledDates_ = earlierBillDates();
        cancelledDaysLock.emplace(s_, DayUse::Trades, LedgerDaysBefore(r_.exchange, r_.tradeDate, cancelledDates_),
                                  *dayLock);
        if (!cancelledDaysLock->held()) refuse(cancelledDaysLock->refusal(), "Message");
        tx.emplace(s_.con3);
        s_.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    };
    try {
        loadControlAccounts();
        if (w_.transactionFirst) begin();
        if (!openingChecks()) {
            outcome.nothingToPost = nothingToPost_;
            return outcome;
        }
        if (!tx) {
            begin();
            // Once more under the day's lock, which a change of the lock date takes too: the date may have been
            // moved over the day since the opening checks (while the repost question stood).
            if (dataLocked()) {
                tx.reset();
                return outcome;
            }
        }
        staxTurn_ = exchangeParams(s_).StaxTurnActivate == "Y";
        // The expiry bill closes out the positions the daily run brought forward: taking the daily bill out under
        // it would remove them, the expiry bill standing posted on positions gone.
        if (r_.deleteOnly && r_.billType == "DLYMTM" &&
            exists("SELECT 1 FROM " + T("COBILL") + " WHERE BDATE = $1::date AND EXCHANGE = $2::text"
                   " AND BILLNO LIKE 'DLYEXP%' AND ($3::text IS NULL OR CLIENTID = $3::text) LIMIT 1",
                   base()))
            refuse(expiryBillStands());
        if (!r_.deleteOnly) dayChecks();
        // Cancelling without a bill would only tell every workstation of a deletion that never was.
        if (r_.deleteOnly && !clientHasBill()) {
            tx.reset();
            outcome.nothingToDelete = true;
            if (!r_.multiDay)
                say("No " + r_.billType + " Bill" + (r_.client.isEmpty() ? "" : " of " + r_.client) +
                                    " for " + dateText(r_.tradeDate) + ": nothing to delete.",
                                "Information", MsgIcon::Information);
            return outcome;
        }
        s_.ui().setBusy(true);
        cancelEarlierBill();
        if (r_.deleteOnly) {
            writeDeletionNotice();
            tx->commit();
            s_.ui().setBusy(false);
            outcome.committed = true;
            if (!r_.multiDay)
                say("Posting Cancelled Successfully", "Information", MsgIcon::Information);
            return outcome;
        }
        step("0");
        positionTrades();
        rateChecks();
        buildBills();
        postBillsToBooks();
        PostControlCharges();
        complete();
        if (r_.multiDay) {
            tx->commit();
            outcome.committed = true;
        } else {
            outcome.trialDifference = books_.difference().toText(2);
            const bool ok = run_.dialogs_.confirm &&
                            run_.dialogs_.confirm(dateText(r_.tradeDate), r_.exchange, r_.billType, outcome.trialDifference);
            status({});
            if (ok) {
                tx->commit();
                outcome.committed = true;
            } else {
                tx.reset();
            }
        }
    } catch (const Stop&) {
        tx.reset();
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const DbError*>(&e);
        tx.reset();
        s_.ui().setBusy(false);
        if (db && IsCollision(*db))
            say("The day's data was changed by another user while the bills were posted. Nothing was"
                            " posted: run the posting again.",
                            "Message", MsgIcon::Information);
        else
            say((db ? db->text() : QString::fromUtf8(e.what())) + " at Line No: " + s_.ErrStepNo);
    }
    s_.ui().setBusy(false);
    return outcome;
}

void BillPostingRun::Day::loadControlAccounts() {
    QString* accounts[5] = {&run_.Tax1ControlAc, &run_.Tax1StaxControlAc, &run_.MinBrokControlAc,
                            &run_.MinBrokStaxControlAc, &run_.PostageControlAc};
    for (QString* a : accounts) a->clear();
    const auto read = [&](const char* type, QString* control, QString* staxControl) {
        const auto row = s_.con3.firstRow("SELECT CONTROLAC, STAX_CONTROLAC FROM " + T("TAX_DETAIL") +
                                              " WHERE TAXTYPE = $1::text AND EXCHANGE = $2::text ORDER BY CONTROLAC LIMIT 1",
                                          {QString(type), r_.exchange});
        if (!row) return;
        *control = row->text("CONTROLAC").trimmed();
        if (staxControl) *staxControl = row->text("STAX_CONTROLAC").trimmed();
    };
    read("TAX1", &run_.Tax1ControlAc, &run_.Tax1StaxControlAc);
    read("TOTMINBROK", &run_.MinBrokControlAc, &run_.MinBrokStaxControlAc);
    read("POSTAGE", &run_.PostageControlAc, nullptr);
}

bool BillPostingRun::Day::dataLocked() {
    // The posting date too: the bills' ledger rows are dated on it.
    bool locked = DataLocked(s_, r_.tradeDate, s_.LoginUserId, r_.exchange) ||
                  (!r_.deleteOnly && r_.postingDate.isValid() && DataLocked(s_, r_.postingDate, s_.LoginUserId, r_.exchange));
    // And the dates the earlier bills are taken out of, once read under the day's hold.
    for (const QDate& d : cancelledDates_) locked = locked || DataLocked(s_, d, s_.LoginUserId, r_.exchange);
    if (locked) {
        say(kDataLockedMessage, "Validate", MsgIcon::Critical);
        return true;
    }
    return false;
}

bool BillPostingRun::Day::openingChecks() {
    if (dataLocked()) return false;
    if (!r_.deleteOnly && !r_.client.isEmpty()) {
        if (!exists("SELECT 1 FROM " + T("PARTYMST") + " WHERE PAR_CODE = $1::text LIMIT 1", {r_.client})) {
            say("Invalid Client Code!", "Validate", MsgIcon::Information);
            run_.RunOk = false;
            return false;
        }
        // A client's run with nothing to bill and no bill to cancel would still mark the day posted and take its
        // deletion notice away.
        if (!clientHasRows() && !clientHasBill()) {
            nothingToPost_ = true;
            if (!r_.multiDay)
                say("No " + r_.billType + " trades of " + r_.client + " for " + dateText(r_.tradeDate) +
                                    ": nothing was posted.",
                                "Information", MsgIcon::Information);
            return false;
        }
    }
    if (w_.repostQuestion && !r_.deleteOnly && !r_.multiDay &&
        exists("SELECT 1 FROM " + T("COBILL") +
                   " WHERE BDATE = $1::date AND EXCHANGE = $2::text AND BILLNO LIKE $3::text || '%' LIMIT 1",
               {r_.tradeDate, r_.exchange, r_.billType}) &&
        !(run_.dialogs_.repost &&
          run_.dialogs_.repost("Bill Already posted for this Date and Exchange. Do you want to Repost"))) {
        run_.RunOk = false;
        return false;
    }
    const bool exempt = w_.billedSundays.contains(r_.tradeDate);
    if (!exempt && (r_.tradeDate.dayOfWeek() == Qt::Sunday ||
                    exists("SELECT 1 FROM " + T("HOLIDAY") + " WHERE EXCHANGE = $1::text AND HDATE = $2::date LIMIT 1",
                           {r_.exchange, r_.tradeDate}))) {
        say("Billing Not Allowed on Sunday or Holiday!", "Validate", MsgIcon::Information);
        run_.RunOk = false;
        return false;
    }
    if (!InFinancialYear(s_, r_.tradeDate)) {
        say("Trade Date should be in Financial Year!", "Validate", MsgIcon::Information);
        run_.RunOk = false;
        return false;
    }
    const ExchangeParamStore& p = LoadExchangeParams(s_, r_.exchange);
    if (p.StaxTurnActivate == "Y" && p.StaxTurnControlAc.isEmpty()) {
        say("Control A/c for Stax on Trxn Tax is Missing in Parameters!", "Validate", MsgIcon::Information);
        run_.RunOk = false;
        return false;
    }
    // The bills read the firm's switches from the one PARAMETERS row; none or several would bill on a guess.
    if (s_.con3.scalar("SELECT count(*) FROM " + T("PARAMETERS")).toInt() != 1) {
        say("Posting Parameters must be saved as exactly one row!", "Validate", MsgIcon::Information);
        run_.RunOk = false;
        return false;
    }
    return true;
}

void BillPostingRun::Day::dayChecks() {
    if (r_.client.isEmpty() || w_.checksEveryClient) {
        status("Checking Blank Codes");
        if (exists("SELECT 1 FROM " + T("COTRNMAST") +
                       " WHERE TRADE_DATE = $1::date AND EXCHANGE = $2::text AND COALESCE(CLIENTCODE, '') = '' LIMIT 1",
                   {r_.tradeDate, r_.exchange}))
            refuse(w_.blankCodeMessage);
    }
    // A trade without a multiplier (its contract was not in the master when it was imported) would leave its gain
    // or loss out of the bill and the stock book.
    if (const auto missing = s_.con3.firstRow(
            "SELECT t.SECURITYNAME FROM " + T("COTRNMAST") + " t WHERE t.TRADE_DATE = $1::date AND t.EXCHANGE = $2::text"
            " AND " + instrumentOf(w_, "t") + " AND COALESCE(t.MULTIPLIER, 0) = 0"
            " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text) ORDER BY t.SECURITYNAME LIMIT 1",
            {r_.tradeDate, r_.exchange, nullable(r_.client)}))
        refuse("Multiplier Not Found For:" + missing->text(0));
    // A currency pair's trade is valued at the day's euro or pound rate once Update Trade has put it in the trade:
    // billed before that, at the 1 it is imported with, or after the rate changed, its bill is out by the factor.
    // The rate is compared at the scale the trade keeps it. Update Trade leaves billed trades as they are: a day
    // billed at a rate since corrected is taken out first.
    if (const auto missing = s_.con3.firstRow(
            "SELECT t.SECURITYNAME, t.POSTINGFLAG FROM " + T("COTRNMAST") +
            " t LEFT JOIN (SELECT EURO, GBP FROM " + T("CONVPRICE") +
            " WHERE TRDATE = $1::date ORDER BY EURO LIMIT 1) r ON true WHERE t.TRADE_DATE = $1::date"
            " AND t.EXCHANGE = $2::text AND " + instrumentOf(w_, "t") + " AND t.SYMBOL IN ('DINREUR', 'DINRGBP')"
            " AND t.TRADESTATUS IN ('11', '12') AND ($3::text IS NULL OR t.CLIENTCODE = $3::text)"
            " AND COALESCE(t.MULTI1, 1) IS DISTINCT FROM"
            " round(CASE t.SYMBOL WHEN 'DINREUR' THEN r.EURO ELSE r.GBP END, 7)"
            " ORDER BY t.SECURITYNAME LIMIT 1",
            {r_.tradeDate, r_.exchange, nullable(r_.client)}))
        refuse("Conversion Rate Not Updated For:" + missing->text(0) +
               (missing->text(1) == "Y"
                    ? QString("! Its trades are billed: take the day's bills out (Delete Only), press Update Trade in"
                              " Conversion Price and post again.")
                    : QString("! Press Update Trade in Conversion Price.")));
    if (!r_.ignoreBrokerageCheck) {
        status("Checking without Brokerage Clients");
        // The exercise and assignment rows are the option expiry run's own, priced (or not) by it as the
        // close-outs are by the expiry run: neither twin lists them, or a futures repost after the option expiry
        // bill would name clients whose every trade is priced.
        const CheckQuery q = BrokerageCheckQuery(s_, r_.exchange, r_.tradeDate, r_.tradeDate,
                                                 "Brokerage Not Defined/Calculated",
                                                 w_.checksEveryClient ? QString() : r_.client, true);
        if (s_.con3.firstRow(q.sql, q.params) &&
            !(run_.dialogs_.brokerageCheck && run_.dialogs_.brokerageCheck(q))) {
            run_.RunOk = false;
            throw Stop{};
        }
    }
    if (r_.billType == "DLYEXP" &&
        exists("SELECT 1 FROM " + T("COTRNMAST") +
                   " WHERE TRADE_DATE = $1::date AND EXPIRYDATE IS NOT NULL AND EXPIRYDATE <> TRADE_DATE"
                   " AND EXCHANGE = $2::text AND INSTRUMENT_TYPE LIKE 'FUT%'"
                   " GROUP BY CLIENTCODE, SECURITYNAME HAVING SUM(TRN_QTY) <> 0 LIMIT 1",
               {r_.tradeDate, r_.exchange}))
        refuse("Position Should be Zero for Expiry Billing!");
    // The daily run brings the day's positions forward; closed out without them, expiring positions close wrong.
    if (r_.billType == "DLYEXP" && !dailyMtmPosted())
        refuse("Daily MTM Bill Not Posted for " + dateText(r_.tradeDate) + "! Post it before the Expiry Bill.");
    clearingBankCheck();
    if (r_.billType == "OPTEXP") {
        status("Checking Closing Rates");
        missingRates(MissingSettlementSymbols(s_, r_.tradeDate, r_.exchange, r_.client));
    }
}

// A bill of the run's family, dates and exchange for the selective client (any client when none is chosen).
bool BillPostingRun::Day::clientHasBill() const {
    return exists("SELECT 1 FROM " + T("COBILL") + " WHERE BDATE BETWEEN $1::date AND $6::date AND EXCHANGE = $2::text"
                  " AND ($3::text IS NULL OR CLIENTID = $3::text) AND (BILLNO LIKE $4::text || '%' OR BILLNO LIKE $5::text || '%') LIMIT 1",
                  QVariantList(family()) << (w_.option ? r_.dateTo : r_.tradeDate));
}

// Rows the run would bill for the selective client: its trades of the bill type on the day, the previous day's
// carried-forward positions a daily futures run brings forward, or the option positions an option expiry closes.
bool BillPostingRun::Day::clientHasRows() const {
    QString rows = "(t.TRADE_DATE = $1::date AND " + w_.billedRows(r_.billType, "t") + ")";
    QVariantList params = base();
    if (!w_.option && !expiry()) {
        rows += " OR (t.TRADE_DATE = $4::date AND t.TRADESTATUS = 'CF')";
        params << prevworkday(s_, r_.tradeDate, r_.exchange);
    }
    if (w_.option && expiry()) rows += " OR (" + instrumentOf(w_, "t") + " AND t.EXPIRYDATE = $1::date)";
    return exists("SELECT 1 FROM " + T("COTRNMAST") + " t WHERE t.EXCHANGE = $2::text AND t.CLIENTCODE = $3::text AND (" +
                      rows + ") LIMIT 1",
                  params);
}

// The clearing code's bill goes to the clearing bank: a day it trades (or brings positions into) needs one.
void BillPostingRun::Day::clearingBankCheck() {
    const QString clearingMember = GetCmId(s_, r_.exchange).trimmed();
    if (clearingMember.isEmpty()) return;
    if (!r_.client.isEmpty() && r_.client != clearingMember) return;
    const bool bringsForward = !w_.option && !expiry();
    QVariantList params{r_.tradeDate, r_.exchange, clearingMember};
    if (bringsForward) params << prevworkday(s_, r_.tradeDate, r_.exchange);
    if (exists("SELECT 1 FROM " + T("COTRNMAST") + " t WHERE t.EXCHANGE = $2::text AND t.CLIENTCODE = $3::text AND " +
                   instrumentOf(w_, "t") + " AND (t.TRADE_DATE = $1::date" +
                   (bringsForward ? " OR (t.TRADE_DATE = $4::date AND t.TRADESTATUS = 'CF')" : "") + ") LIMIT 1",
               params))
        requireClearingBank(GetClearingBank(s_, r_.exchange).trimmed());
}

// The clearing code's bill goes to the bank: on a code no account has it would fall out of every book.
void BillPostingRun::Day::requireClearingBank(const QString& bank) {
    if (bank.isEmpty()) refuse("Clearing Bank A/c not defined in Parameters for Exchange: " + r_.exchange);
    if (const auto refused = NoAccount(s_, bank, "Clearing Bank A/c", "Parameters of " + r_.exchange))
        refuse(refused->text);
}

// The control account of a charge of the bills.
QString BillPostingRun::Day::accountOf(const QString& charge) const {
    const ExchangeParamStore& p = exchangeParams(s_);
    if (charge == "STAX") return p.StaxChargeCode;
    if (charge == "NSETAX") return p.TrnFeeControlAc;
    if (charge == "STAX_TURN") return p.StaxTurnControlAc;
    if (charge == "STAMP") return GetStampControlAc(s_, r_.exchange).trimmed();
    if (charge == "STAX_STAMP") return GetStampStaxControlAc(s_, r_.exchange).trimmed();
    if (charge == "TAX1") return run_.Tax1ControlAc;
    if (charge == "STAX_TAX1") return run_.Tax1StaxControlAc;
    if (charge == "TOTMINBROK") return run_.MinBrokControlAc;
    if (charge == "STAX_TOTMINBROK") return run_.MinBrokStaxControlAc;
    if (charge == "POSTCHRG") return run_.PostageControlAc;
    return {};
}

// A charge some bill holds must reach its account: refused as soon as the bills are worked out, before any is
// written. The minimum-brokerage top-up, worked out later, is checked where it is posted.
void BillPostingRun::Day::controlAccountCheck(const std::vector<charges::ChargeBill>& bills) {
    using B = charges::ChargeBill;
    const std::pair<const char*, Decimal B::*> charged[] = {
        {"STAX", &B::STAX},   {"NSETAX", &B::NSETAX},         {"STAX_TURN", &B::STAX_TURN}, {"STAMP", &B::STAMP},
        {"STAX_STAMP", &B::STAX_STAMP}, {"TAX1", &B::TAX1}, {"STAX_TAX1", &B::STAX_TAX1},   {"POSTCHRG", &B::POSTCHRG}};
    for (const auto& [charge, member] : charged) {
        if (QString(charge) == "STAX_TURN" && !staxTurn_) continue;  // not posted without the switch
        const bool held = std::any_of(bills.begin(), bills.end(), [&](const B& b) { return !(b.*member).isZero(); });
        if (held) requireControlAccount(charge);
    }
}

// Empty, the charge would stay in the bills alone; on a code no account has, it would fall out of every book.
void BillPostingRun::Day::requireControlAccount(const QString& charge) {
    const QString account = accountOf(charge);
    if (account.isEmpty()) refuse("Control A/c Missing in Parameters for: " + charge);
    if (const auto refused = NoAccount(s_, account, "Control A/c", "for " + charge + " in Parameters of " + r_.exchange))
        refuse(refused->text);
}

// Each bill's net row goes to its client's account, the clearing code's to the clearing bank: a traded code no
// account holds would take its bill out of every ledger and balance.
void BillPostingRun::Day::clientAccountCheck(const QStringList& clients) {
    const auto missing = s_.con3.firstRow(
        "SELECT c.CODE FROM unnest($1::text[]) AS c(CODE) WHERE c.CODE <> $2::text AND NOT EXISTS (SELECT 1 FROM " +
            T("PARTYMST") + " p WHERE p.PAR_CODE = c.CODE) ORDER BY 1 LIMIT 1",
        {TextArrayParameter(clients), GetCmId(s_, r_.exchange).trimmed()});
    if (!missing) return;
    if (const auto refused = NoAccount(s_, missing->text(0), "Client Code", "Trades of " + dateText(r_.tradeDate)))
        refuse(refused->text);
}

// The day's daily run completed: its day-task flag, or its bills (the flag goes with an expiry bill's cancelling).
bool BillPostingRun::Day::dailyMtmPosted() const {
    return exists("SELECT 1 FROM " + T("DAYTASK") +
                      " WHERE DDATE = $1::date AND EXCHANGE = $2::text AND DLYMTM = 'OK' UNION ALL SELECT 1 FROM " +
                      T("COBILL") + " WHERE BDATE = $1::date AND EXCHANGE = $2::text AND BILLNO LIKE 'DLYMTM%' LIMIT 1",
                  {r_.tradeDate, r_.exchange});
}

void BillPostingRun::Day::missingRates(const QStringList& missing) {
    if (missing.isEmpty()) return;
    refuse(missing.size() > 5 ? QString("Closing Rates Not Found For given Date!")
                              : "Closing Rates Not Found For:" + missing.front());
}

void BillPostingRun::Day::copyBillsToLog(const QString& statusText) {
    ColumnValues columns;
    for (const char* copied : {"BDATE", "CLIENTID", "BILLNO", "CONSBILL", "BILLSLNO", "INDEXTYPE", "EXCHANGE",
                               "BILLTYPE", "BILLDATE", "BROK", "STAMP", "GROSSAMT", "NETAMT", "NSETAX", "STAX",
                               "STAX_TURN"})
        columns.push_back({copied, copied});
    SqlParams p;
    const QString rows = " FROM " + T("COBILL") + " WHERE BDATE = " + p.bind("date", r_.dateTo, "date") +
                         " AND EXCHANGE = " + p.bind("exchange", r_.exchange, "text") + " AND (BILLNO LIKE " +
                         p.bind("billType", r_.billType, "text") + " || '%' OR BILLNO LIKE " +
                         p.bind("family", secondPrefix(r_.billType), "text") + " || '%')";
    columns.push_back({"STATUS", p.bind("status", statusText, "text")});
    columns.push_back({"LOGIN_USERID", "upper(" + p.bind("user", nullable(s_.LoginUserId), "text") + ")"});
    columns.push_back({"CHNGDATE", "current_date"});
    columns.push_back({"CHNGTIME", "to_char(localtimestamp, 'HH24:MI:SS')"});
    columns.push_back({"MACHINEIP", p.bind("machineIp", nullable(s_.MachineIp), "text")});
    columns.push_back({"FILEVERSION", p.bind("fileVersion", nullable(s_.ProgramVersion), "text")});
    s_.con3.exec(insertSelectSql(T("COBILL_LOG"), columns, rows), p.values());
}

QString BillPostingRun::Day::earlierBillRows(const char* dateColumn, const char* clientColumn,
                                             QVariantList& params) const {
    // The option run cancels the whole range to the date to in one go; the futures run one date at a time.
    const QString dates = w_.option ? " BETWEEN $1::date AND $6::date" : " = $1::date";
    params = family();
    if (w_.option) params << r_.dateTo;
    const QString client = QString(clientColumn);
    // The client's ledger rows by the account or by the client's own bill number: the clearing code's net row stands
    // on the clearing bank.
    const QString ownBill = "'/' || $3::text || '-' || to_char(TR_DATE, 'DDMM')";
    const QString ofClient = client == "PARTY_CD" ? "PARTY_CD = $3::text OR ETAX_CLIENT = $3::text OR BILLNO IN"
                                                    " ($4::text || " + ownBill + ", $5::text || " + ownBill + ")"
                                                  : client + " = $3::text";
    return QString(dateColumn) + dates + " AND EXCHANGE = $2::text AND (BILLNO LIKE $4::text || '%' OR BILLNO LIKE"
           " $5::text || '%') AND ($3::text IS NULL OR " + ofClient + ")";
}

QList<QDate> BillPostingRun::Day::earlierBillDates() const {
    QVariantList params;
    const QString ledger = earlierBillRows("TR_DATE", "PARTY_CD", params);
    const QString stock = earlierBillRows("VALUE_DATE", "CLIENTCODE", params);
    QList<QDate> dates;
    for (const Row& r : s_.con3.rows("SELECT WDATE FROM " + T("PARTYTRN") + " WHERE " + ledger + " UNION SELECT WDATE FROM " +
                                         T("COSTOCKTRN") + " WHERE " + stock + " ORDER BY 1",
                                     params))
        if (!r.isNull(0)) dates << r.date(0);
    return dates;
}

void BillPostingRun::Day::cancelEarlierBill() {
    QVariantList params;
    const auto part = [&](int i, const QString& text) {
        if (!w_.cancelSteps[i].isEmpty()) step(w_.cancelSteps[i].toUtf8().constData());
        status(w_.option ? QString("Cancelling Previous Bill") : text);
    };
    if (w_.logsBills) copyBillsToLog("DELETE");
    part(0, "Cancelling Previous Bill(1)");
    const QString ledgerRows = earlierBillRows("TR_DATE", "PARTY_CD", params);
    books_.removeLedgerLines(ledgerRows, params);
    part(1, "Cancelling Previous Bill(2)");
    const QString stockRows = earlierBillRows("VALUE_DATE", "CLIENTCODE", params);
    books_.removeStockLines(stockRows, params);
    part(2, "Cancelling Previous Bill(3)");
    const QString billRows = earlierBillRows("BDATE", "CLIENTID", params);
    removeBills(s_, billRows, params);
    part(3, "Cancelling Previous Bill(4)");
    // Only the marks this bill type's completion sets, so the other bill of the day stays marked.
    s_.con3.exec("UPDATE " + T("COTRNMAST") +
                     " t SET POSTINGFLAG = NULL WHERE t.TRADE_DATE = $1::date AND t.EXCHANGE = $2::text"
                     " AND t.POSTINGFLAG IS NOT NULL AND " + w_.markedRows(r_.billType, "t") +
                     " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text)",
                 base());
    part(4, "Cancelling Previous Bill(5)");
    QString generated;
    if (!w_.option)
        generated = expiry() ? "TRADESTATUS = 'CL' AND EXPIRYDATE = TRADE_DATE AND COALESCE(BOOKTYPE, '') <> 'DL'"
                             : "TRADESTATUS IN ('BF', 'CF')";
    else if (expiry())
        generated = "TRADESTATUS IN ('AS', 'EX')";
    if (!generated.isEmpty())
        s_.con3.exec("DELETE FROM " + T("COTRNMAST") + " WHERE TRADE_DATE = $1::date AND EXCHANGE = $2::text AND"
                         " INSTRUMENT_TYPE LIKE '" + w_.instrumentLike + "' AND " + generated +
                         " AND ($3::text IS NULL OR CLIENTCODE = $3::text)",
                     base());
    if (w_.logsBills)
        s_.con3.exec("UPDATE " + T("DAYTASK") + " SET DLYMTM = NULL WHERE EXCHANGE = $1::text AND DDATE = $2::date",
                     {r_.exchange, r_.tradeDate});
}

void BillPostingRun::Day::writeDeletionNotice() {
    SqlParams p;
    const QString remark = p.bind("remark", w_.noticeRemark(r_.exchange), "text");
    const QString tradeDate = p.bind("tradeDate", r_.tradeDate, "date");
    const QString exchange = p.bind("exchange", r_.exchange, "text");
    const ColumnValues notice = {
        {"CHNGDATE", "current_date"},
        {"CHNGTIME", "to_char(localtimestamp, 'HH24:MI:SS')"},
        {"USERID", "upper(" + p.bind("user", nullable(s_.LoginUserId), "text") + ")"},
        {"MACHINEIP", p.bind("machineIp", nullable(s_.MachineIp), "text")},
        {"REMARK", remark},
        {"TRADEDATE", tradeDate},
        {"STATUS", "'DELETION'"},
        {"EXCHANGE", exchange},
    };
    s_.con3.exec(insertSelectSql(T("CURRENT_STATUS"), notice,
                                 " WHERE NOT EXISTS (SELECT 1 FROM " + T("CURRENT_STATUS") +
                                     " WHERE STATUS = 'DELETION' AND REMARK = " + remark + " AND TRADEDATE = " +
                                     tradeDate + " AND EXCHANGE = " + exchange + ")"),
                 p.values());
}

// PCF: the day's position trades.
void BillPostingRun::Day::positionTrades() {
    if (w_.option) {
        OptionPositionTrades(s_, r_, [this](const QString& text) { status(text); });
        return;
    }
    const QDate previous = prevworkday(s_, r_.tradeDate, r_.exchange);
    if (r_.billType == "DLYMTM") {
        broughtForward(previous);
        expiryBillStillCloses();
        carriedForward();
        return;
    }
    closedOut();
    if (r_.brokerageOnExpiry) brokerageOnExpiry();
}

// The columns every generated row carries, in the order the generating selects give them.
// A generated row of the trade book (BF, CF, CL): what sets one apart, as SQL over its source `a`; the rest is
// the same for all.
struct GeneratedRow {
    QString tradeDate, status, instrument, name, qty, price, netPrice, exchange, multi1;
};

ColumnValues generatedColumns(const Session& s, const GeneratedRow& g, const QString& a) {
    return {{"TRADE_DATE", g.tradeDate},     {"TRADESTATUS", g.status},
            {"INSTRUMENT_TYPE", g.instrument}, {"SYMBOL", a + ".SYMBOL"},
            {"EXPIRYDATE", a + ".EXPIRYDATE"}, {"STRIKEPRICE", "0"},
            {"OPTIONTYPE", "'FX'"},          {"SECURITYNAME", g.name},
            {"BOOKTYPE", "'01'"},            {"BOOKTYPENAME", "'RL'"},
            {"MKT_TYPE", "'01'"},            {"BUYSELLIND", "CASE WHEN " + g.qty + " < 0 THEN '2' ELSE '1' END"},
            {"TRN_QTY", g.qty},              {"TRADEPRICE", g.price},
            {"NETPRICE", g.netPrice},        {"CLIENTCODE", a + ".CLIENTCODE"},
            {"TRN_SLNO", "nextval('" + s.table("SYSDBSEQUENCE") + "')"},
            {"POSTINGFLAG", "'Y'"},          {"TRN_BROK", "0"},
            {"BROKROUND", "0"},              {"EXCHANGE", g.exchange},
            {"MULTIPLIER", a + ".MULTIPLIER"}, {"BROKTYPE", "'V'"},
            {"MULTI1", g.multi1}};
}

void BillPostingRun::Day::broughtForward(const QDate& previous) {
    status("Generating BF");
    step("10");
    // $1 the previous working day, $2 the exchange, $3 the selective client.
    const QString sources = " WHERE t.TRADESTATUS = 'CF' AND t.TRADE_DATE = $1::date AND t.EXCHANGE = $2::text"
                            " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text)" +
                            QString(dgcx() ? " AND t.INSTRUMENT_TYPE LIKE 'FUT%'" : "");
    const QString from = " FROM " + T("COTRNMAST") + " t";
    const QVariantList params = {previous, r_.exchange, nullable(r_.client)};
    // The rows this exchange brings forward: another exchange's carried positions are none of them.
    if (!exists("SELECT 1" + from + sources + " LIMIT 1", params)) {
        if (!(run_.dialogs_.proceedWithoutBf &&
              run_.dialogs_.proceedWithoutBf("No CF Trades Exists in Previous day(" + dateText(previous) +
                                             "),Do U Want to Proceed"))) {
            run_.RunOk = false;
            throw Stop{};
        }
    }
    const QString rates = "(SELECT EURO, GBP FROM " + T("CONVPRICE") + " WHERE TRDATE = $%1::date ORDER BY EURO LIMIT 1)";
    if (!dgcx() && exists("SELECT 1" + from + sources + " LIMIT 1", params)) {
        // A currency pair to bring forward needs its rate of the day: without it the pair would come back at 1.
        const auto rate = s_.con3.firstRow("SELECT EURO, GBP FROM " + rates.arg(1) + " r", {r_.tradeDate});
        const auto holds = [&](const char* symbol) {
            return exists("SELECT 1" + from + sources + " AND t.SYMBOL = '" + symbol + "' LIMIT 1", params);
        };
        const auto hasRate = [&](const char* column) { return rate && !rate->isNull(column); };
        if ((!hasRate("EURO") && holds("DINREUR")) || (!hasRate("GBP") && holds("DINRGBP")))
            refuse("Conversion Rates Not Found For: " + dateText(r_.tradeDate));
    }
    const QString instrument = dgcx() ? "'FUTCOM'" : "t.INSTRUMENT_TYPE";
    const QString multi1 = dgcx() ? "t.MULTI1"
                                  : "CASE t.SYMBOL WHEN 'DINREUR' THEN r.EURO WHEN 'DINRGBP' THEN r.GBP ELSE 1 END";
    const GeneratedRow bf{"$4::date", "'BF'", instrument, contractNameSql(instrument, "t.SYMBOL", "t.EXPIRYDATE"),
                          "-t.TRN_QTY", "t.TRADEPRICE", "t.NETPRICE", "t.EXCHANGE", multi1};
    s_.con3.exec(insertSelectSql(T("COTRNMAST"), generatedColumns(s_, bf, "t"),
                                 from + (dgcx() ? QString() : " LEFT JOIN " + rates.arg(4) + " r ON true") + sources +
                                     " ORDER BY t.TRN_SLNO"),
                 QVariantList(params) << r_.tradeDate);
}

// A posted expiry bill closed out the positions an earlier daily run brought forward. Brought forward otherwise
// now (the day before corrected since), they would stand open under it, an expired contract never closed and the
// expiry bill billing the old position: refused as taking the daily bill out under it is. Summed by symbol, the
// expiry date being the day: on SGX, VTQ, DGC and DGCX the close-out rows carry a contract name of their own.
void BillPostingRun::Day::expiryBillStillCloses() {
    if (exists("SELECT 1 FROM " + T("COTRNMAST") + " t WHERE t.TRADE_DATE = $1::date AND t.EXCHANGE = $2::text"
               " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text) AND t.EXPIRYDATE = t.TRADE_DATE"
               " AND t.INSTRUMENT_TYPE LIKE 'FUT%' AND EXISTS (SELECT 1 FROM " + T("COBILL") +
                   " b WHERE b.BDATE = t.TRADE_DATE AND b.EXCHANGE = t.EXCHANGE AND b.CLIENTID = t.CLIENTCODE"
                   " AND b.BILLNO LIKE 'DLYEXP%') GROUP BY t.CLIENTCODE, t.SYMBOL HAVING SUM(t.TRN_QTY) <> 0"
                   " LIMIT 1",
               base()))
        refuse(expiryBillStands());
}

void BillPostingRun::Day::carriedForward() {
    status("Generating CF");
    step("11");
    const bool dg = r_.exchange == "DG" || dgcx();
    const QString instrument = dg ? "'FUTCOM'" : "g.INSTRUMENT_TYPE";
    const QString name = dg ? contractNameSql("'FUTCOM'", "g.SYMBOL", "g.EXPIRYDATE") : "g.SECURITYNAME";
    const QString groupedBy = QString("t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, p.CLOSPRICE, t.MULTIPLIER, "
                                      "COALESCE(t.MULTI1, 1)") +
                              (dg ? "" : ", t.INSTRUMENT_TYPE, t.SECURITYNAME");
    const QString grouped =
        "SELECT t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, p.CLOSPRICE, t.MULTIPLIER, COALESCE(t.MULTI1, 1) AS MULTI1" +
        QString(dg ? "" : ", t.INSTRUMENT_TYPE, t.SECURITYNAME") + ", SUM(t.TRN_QTY) AS QTY FROM " + T("COTRNMAST") +
        " t JOIN " + T("CODAILYPRICE") +
        " p ON p.WDATE = t.TRADE_DATE AND p.EXCHANGE = t.EXCHANGE AND trim(p.CONTNAME) = t.SECURITYNAME"
        " AND p.EXPIRYDATE IS NOT NULL AND p.EXPIRYDATE <> t.TRADE_DATE AND p.CLOSPRICE IS NOT NULL"
        " WHERE t.TRADE_DATE = $1::date AND t.EXCHANGE = $2::text AND t.INSTRUMENT_TYPE LIKE 'FUT%'"
        " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text) GROUP BY " + groupedBy + " HAVING SUM(t.TRN_QTY) <> 0";
    step("12");
    const GeneratedRow cf{"$1::date", "'CF'", instrument, name, "-g.QTY", "g.CLOSPRICE", "g.CLOSPRICE", "$2::text",
                          "g.MULTI1"};
    s_.con3.exec(insertSelectSql(T("COTRNMAST"), generatedColumns(s_, cf, "g"),
                                 " FROM (" + grouped + ") g ORDER BY g.CLIENTCODE, g.SYMBOL, g.EXPIRYDATE"),
                 base());
}

void BillPostingRun::Day::closedOut() {
    const bool rebuilt = QStringList{"SGX", "VTQ", "DGC", "DGCX"}.contains(r_.exchange);
    const QString instrument = rebuilt ? "'FUTCOM'" : "g.INSTRUMENT_TYPE";
    const QString name = rebuilt ? contractNameSql("'FUTCOM'", "g.SYMBOL", "g.EXPIRYDATE") : "g.SECURITYNAME";
    // Grouped by MULTI1 too and carrying it, so that a rupee-converted contract closes at its own factor.
    const QString grouped =
        "SELECT t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, p.CLOSPRICE, t.MULTIPLIER, t.INSTRUMENT_TYPE, t.SECURITYNAME,"
        " COALESCE(t.MULTI1, 1) AS MULTI1, SUM(t.TRN_QTY) AS QTY FROM " + T("COTRNMAST") + " t JOIN " +
        T("COSYMBOLCLOSPRICE") +
        " p ON p.WDATE = t.TRADE_DATE AND p.SYMBOL = t.SYMBOL AND p.EXCHANGE = $2::text AND p.CLOSPRICE IS NOT NULL"
        " WHERE t.TRADE_DATE = $1::date AND t.EXPIRYDATE = t.TRADE_DATE AND t.EXCHANGE = $2::text"
        " AND t.INSTRUMENT_TYPE LIKE 'FUT%' AND ($3::text IS NULL OR t.CLIENTCODE = $3::text)"
        " GROUP BY t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, p.CLOSPRICE, t.MULTIPLIER, t.INSTRUMENT_TYPE,"
        " t.SECURITYNAME, COALESCE(t.MULTI1, 1) HAVING SUM(t.TRN_QTY) <> 0";
    const GeneratedRow cl{"$1::date", "'CL'", instrument, name, "-g.QTY", "g.CLOSPRICE", "g.CLOSPRICE", "$2::text",
                          "g.MULTI1"};
    s_.con3.exec(insertSelectSql(T("COTRNMAST"), generatedColumns(s_, cl, "g"),
                                 " FROM (" + grouped + ") g ORDER BY g.CLIENTCODE, g.SYMBOL, g.EXPIRYDATE"),
                 base());
}

QString LotSchemeSql(const Session& s, const QString& client) {
    // The introduction date of the client's one master row (its ties broken as the books break them), as the lot
    // brokerage run reads it.
    const QString master = OneClientRows(s, QString(kAccountRowColumns) + ", INTERNET_INTRODATE_FO");
    return "EXISTS (SELECT 1 FROM " + s.table("SCHEMEMST") + " sm WHERE sm.CLIENTCD = " + client +
           " AND sm.SCHEME = 'LOT' AND sm.DATEFR <= $1::date AND sm.DATETO >= $1::date) AND EXISTS (SELECT 1 FROM " +
           master + " pm WHERE pm.PAR_CODE = " + client +
           " AND COALESCE(pm.INTERNET_INTRODATE_FO, DATE '2050-12-31') <= $1::date)";
}

void BillPostingRun::Day::brokerageOnExpiry() {
    const QString closedOutRows = " FROM " + T("COTRNMAST") +
                                  " t WHERE t.TRADE_DATE = $1::date AND t.EXCHANGE = $2::text AND t.TRADESTATUS = 'CL'"
                                  " AND t.INSTRUMENT_TYPE LIKE 'FUT%' AND ($3::text IS NULL OR t.CLIENTCODE = $3::text)";
    QStringList clients;
    for (const Row& row : s_.con3.rows("SELECT DISTINCT t.CLIENTCODE" + closedOutRows + " AND NOT (" +
                                           LotSchemeSql(s_, "t.CLIENTCODE") + ") ORDER BY 1",
                                       base()))
        clients << row.text(0);
    // Only the futures close-outs: an option closed out that day is the option bills', priced and billed by them.
    CalcOptionBrokerage(s_, dateText(r_.tradeDate), r_.exchange, clients, w_.instrumentLike);
    brokcal();
}

void BillPostingRun::Day::brokcal() {
    LotBrokerage(s_, r_.tradeDate, r_.exchange, r_.client, "('CL')", w_.instrumentLike);
}

// The amount of the client's own "LOT" row valid on the day, else the common one, else 0; one update for all the
// clients.
void LotBrokerage(Session& s, const QDate& day, const QString& exchange, const QString& client,
                  const QString& statuses, const QString& instrumentLike) {
    const QString fix = s.table("FIXBROKMAST");
    const QString valid = " f.BROKTYPE = 'LOT' AND f.DATEFR <= $1::date AND f.DATETO >= $1::date";
    const QString ownRow = "SELECT 1 FROM " + fix + " f WHERE f.CLIENTCD = t.CLIENTCODE AND" + valid;
    const QString amount = "COALESCE(CASE WHEN EXISTS (" + ownRow + ") THEN (SELECT f.FIXAMT FROM " + fix +
                           " f WHERE f.CLIENTCD = t.CLIENTCODE AND" + valid +
                           " ORDER BY f.DATEFR DESC, f.FIXAMT LIMIT 1) ELSE (SELECT f.FIXAMT FROM " + fix +
                           " f WHERE f.CLIENTCD = 'ZZZZZZ' AND" + valid + " ORDER BY f.DATEFR DESC, f.FIXAMT LIMIT 1) END, 0)";
    const QString lotClients = "SELECT DISTINCT l.CLIENTCODE FROM " + s.table("COTRNMAST") +
                               " l WHERE l.TRADE_DATE = $1::date AND l.EXCHANGE = $2::text AND l.TRADESTATUS IN " +
                               statuses + " AND l.INSTRUMENT_TYPE LIKE '" + instrumentLike +
                               "' AND l.TRADEPRICE <> 0 AND ($3::text IS NULL OR l.CLIENTCODE = $3::text) AND " +
                               LotSchemeSql(s, "l.CLIENTCODE");
    // What the firm pays a "Pay" client is stored negative, as the brokerage run stores it; the method is read
    // as the brokerage run reads it.
    const QString sign = "CASE WHEN (SELECT x.BROKERAGEMETHOD FROM " + s.table("PARTYMST_FIXES") +
                         " x WHERE x.PARTY_CD = t.CLIENTCODE AND x.EXCHANGE = t.EXCHANGE"
                         " ORDER BY " + kPricingSettingsOrder + " LIMIT 1) = 'Pay' THEN -1 ELSE 1 END";
    const QVariantList params = {day, exchange, nullable(client)};
    if (!s.con3.firstRow(lotClients + " LIMIT 1", params)) return;
    // Divided last, so that a part lot's share is exact wherever it ends on a half of the fourth place: the
    // quotient taken first is cut, 27.02954999... for 2.5 / 3 of 32.43546.
    const QString charged = "abs(t.TRN_QTY) * " + amount + " * " + sign + " / COALESCE(NULLIF(c.MKTLOT, 0), 1)";
    // Of a contract the master lists twice, the lot of the row entered last.
    const QString priced = LatestContractRows(s, "MKTLOT") +
                           " c WHERE c.CONTNAME = t.SECURITYNAME AND c.EXCHANGE = t.EXCHANGE AND t.TRADE_DATE = $1::date"
                           " AND t.EXCHANGE = $2::text AND t.TRADESTATUS IN " + statuses +
                           " AND t.CLIENTCODE IN (" + lotClients + ")";
    // The largest brokerage the update would write, refused as the brokerage runs refuse it when the book cannot
    // hold it: the database's own overflow names no trade. A row without a quantity prices to nothing, never the
    // largest.
    if (const std::optional<Row> largest = s.con3.firstRow(
            "SELECT b.TRN_SLNO, b.TRADENO, b.CLIENTCODE, b.SECURITYNAME, b.BROK FROM (SELECT t.TRN_SLNO, t.TRADENO,"
            " t.CLIENTCODE, t.SECURITYNAME, round(" + charged + ", 4) AS BROK FROM " + s.table("COTRNMAST") +
                " t, " + priced + ") b ORDER BY abs(b.BROK) DESC NULLS LAST, b.TRN_SLNO LIMIT 1",
            params)) {
        brokerage::Trade t;
        t.serial = largest->integer(0);
        t.clientCode = largest->text(2);
        t.securityName = largest->text(3);
        t.trnBrok = largest->decimal(4);
        if (const std::optional<Decimal> beyond = brokerage::brokerageBeyondTheBook(t))
            brokerage::refuseBrokerageBeyondTheBook(t, *beyond, largest->text(1));
    }
    // Kept off this update by the transaction's own switch: a schema statement would end the run's transaction.
    schema::disableTrnBrokForTransaction(s);
    s.con3.exec("UPDATE " + s.table("COTRNMAST") + " t SET TRN_BROK = " + charged + ", BROKRECAL = 'Y' FROM " +
                    priced,
                params);
}

void BillPostingRun::Day::rateChecks() {
    if (w_.option) {  // the expiry bill's settlement prices were checked before the cancelling
        step("1");
        return;
    }
    const auto missingMessage = [&](const std::vector<Row>& missing) {
        if (missing.empty()) return;
        refuse(missing.size() > 5 ? QString("Closing Rates Not Found For given Date!")
                                  : "Closing Rates Not Found For:" + missing.front().text(0));
    };
    const auto doubled = [&](const QString& sql, const QVariantList& params) {
        status("Checking Duplicate Rates ");
        if (exists(sql, params)) refuse("Double Closing Rate Found for Contracts", "Error", MsgIcon::Critical);
    };
    const QVariantList dayParams = {r_.tradeDate, r_.exchange};
    if (r_.billType == "DLYMTM") {
        run_.expiryDay = exists("SELECT 1 FROM " + T("COTRNMAST") +
                                    " WHERE TRADE_DATE = $1::date AND EXCHANGE = $2::text AND EXPIRYDATE = $1::date LIMIT 1",
                                dayParams);
        remindOfExpiry_ = run_.expiryDay;
        status("Checking Closing Rates");
        // Names compared trimmed, as the CF rows were priced; an empty price, or 0, is no price.
        missingMessage(s_.con3.rows(
            "SELECT DISTINCT t.SECURITYNAME FROM " + T("COTRNMAST") +
                " t WHERE t.TRADE_DATE = $1::date AND t.EXCHANGE = $2::text AND t.INSTRUMENT_TYPE LIKE 'FUT%'"
                " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text) AND NOT EXISTS (SELECT 1 FROM " +
                T("CODAILYPRICE") +
                " p WHERE p.WDATE = $1::date AND p.EXCHANGE = $2::text AND trim(p.CONTNAME) = trim(t.SECURITYNAME)"
                " AND COALESCE(p.CLOSPRICE, 0) <> 0) ORDER BY 1",
            base()));
        doubled("SELECT 1 FROM " + T("CODAILYPRICE") +
                    " WHERE WDATE = $1::date AND EXCHANGE = $2::text AND CONTNAME LIKE 'FUT%'"
                    " GROUP BY trim(CONTNAME) HAVING count(*) > 1 LIMIT 1",
                dayParams);
    } else {
        status("Checking Closing Rates");
        // A settlement price of 0 is no price.
        missingMessage(s_.con3.rows(
            "SELECT DISTINCT t.SYMBOL FROM " + T("COTRNMAST") +
                " t WHERE t.EXCHANGE = $2::text AND t.TRADE_DATE = $1::date AND t.EXPIRYDATE = t.TRADE_DATE"
                " AND NOT EXISTS (SELECT 1 FROM " + T("COSYMBOLCLOSPRICE") +
                " p WHERE p.WDATE = $1::date AND p.EXCHANGE = $2::text AND p.SYMBOL = t.SYMBOL"
                " AND COALESCE(p.CLOSPRICE, 0) <> 0) ORDER BY 1",
            dayParams));
        doubled("SELECT 1 FROM " + T("COSYMBOLCLOSPRICE") +
                    " WHERE WDATE = $1::date AND EXCHANGE = $2::text GROUP BY SYMBOL HAVING count(*) > 1 LIMIT 1",
                dayParams);
    }
    step("1");
}

// The settings a client's row on an exchange holds, each with the value a row made for the day's run takes.
const ColumnValues kClientSettingDefaults = {
    {"TRANSACTIONFEEAPPLIED", "'N'"}, {"REGULARMARGINAPPLIED", "'Y'"}, {"SPECIALMARGINAPPLIED", "'Y'"},
    {"DELIVERYMARGINAPPLIED", "'Y'"}, {"SHORTCODE", "d.CLIENTCODE"},     {"STAMPDUTYAPPLIED", "'C'"},
    {"CONTRACTGENERATE", "'Y'"},      {"BROKERAGEMETHOD", "'Charge'"},   {"STAXMETHOD", "'Charge'"},
    {"BROKUPTODECIMAL", "4"},         {"MTMPOSTINGAPPLIED_MG13", "'Y'"}, {"INTROPER", "0"},
    {"INTRATEPER", "0"},              {"INTMIN", "0"},                   {"STAXTURNFLAG", "'N'"},
    {"CL_ENABLED", "'Y'"},            {"CSTT", "'Y'"},                   {"UCCFLAG", "'N'"},
    {"TAX1APPLIED", "'N'"},           {"POSEXP", "'Y'"},
};

void BillPostingRun::Day::completeClientSettings() {
    const QString fixes = T("PARTYMST_FIXES");
    // $1 trade date, $2 exchange, $3 the selective client.
    const QString dayClients = "SELECT DISTINCT t.CLIENTCODE FROM " + T("COTRNMAST") +
                               " t WHERE t.EXCHANGE = $2::text AND t.TRADE_DATE = $1::date"
                               " AND COALESCE(t.CLIENTCODE, '') <> '' AND " + w_.billedRows(r_.billType, "t") +
                               " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text)";
    const QString withoutRow = " AND NOT EXISTS (SELECT 1 FROM " + fixes +
                               " x WHERE x.PARTY_CD = d.CLIENTCODE AND x.EXCHANGE = $2::text)";
    // A client with settings on another exchange takes those; any other the defaults.
    ColumnValues copied = {{"EXCHANGE", "$2::text"}, {"PARTY_CD", "f.PARTY_CD"}};
    ColumnValues defaults = {{"EXCHANGE", "$2::text"}, {"PARTY_CD", "d.CLIENTCODE"}};
    for (const auto& [column, value] : kClientSettingDefaults) {
        copied.push_back({column, "f." + column});
        defaults.push_back({column, value});
    }
    s_.con3.exec(insertSelectSql(fixes, copied,
                                 " FROM (SELECT DISTINCT ON (f.PARTY_CD) f.* FROM " + fixes + " f JOIN (" + dayClients +
                                     ") d ON d.CLIENTCODE = f.PARTY_CD WHERE f.EXCHANGE <> $2::text" + withoutRow +
                                     " ORDER BY f.PARTY_CD, f.EXCHANGE) f"),
                 base());
    s_.con3.exec(insertSelectSql(fixes, defaults, " FROM (" + dayClients + ") d WHERE TRUE" + withoutRow), base());
}

void BillPostingRun::Day::buildBills() {
    step("1");
    status("Calculating Taxes");
    run_.RunPostingDate = r_.postingDate;
    QStringList clients;
    for (const Row& row : s_.con3.rows("SELECT DISTINCT t.CLIENTCODE FROM " + T("COTRNMAST") +
                                           " t WHERE t.EXCHANGE = $2::text AND t.TRADE_DATE = $1::date"
                                           " AND COALESCE(t.CLIENTCODE, '') <> '' AND " +
                                           w_.billedRows(r_.billType, "t") +
                                           " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text) ORDER BY 1",
                                       base()))
        clients << row.text(0);
    clientAccountCheck(clients);
    const auto switches = s_.con3.firstRow("SELECT COALESCE(NEWBILL_STAMP, 'N') AS NEWBILL_STAMP,"
                                           " COALESCE(NETAMOUNTROUND, 'N') AS NETAMOUNTROUND FROM " + T("PARAMETERS"));
    if (clients.isEmpty()) return;
    // Both runs: without a row the charge calculator gives the client no stamp duty and no service tax at all.
    completeClientSettings();

    charges::BillRun bills;
    bills.tradeDate = r_.tradeDate;
    bills.exchange = r_.exchange;
    bills.billType = r_.billType;
    bills.postingDate = run_.RunPostingDate;
    bills.staxTurn = staxTurn_;
    bills.expiryFlag = run_.expiryDay ? "Y" : "N";
    bills.newStamp = switches->text("NEWBILL_STAMP");
    step("13");
    const charges::BillWriter write = postedBillWriter();
    charges::SaveBills(s_, bills, clients, [&](Session& s, const std::vector<charges::ChargeBill>& built) {
        controlAccountCheck(built);
        write(s, built);
        bills_ = built;
    });
    step("33");
    const int toppedUp = topUpMinimumBrokerage();

    const QString runBills = "BDATE = $1::date AND EXCHANGE = $2::text AND BILLNO LIKE $4::text || '%'"
                             " AND ($3::text IS NULL OR CLIENTID = $3::text)";
    QVariantList params = base();
    params << r_.billType;
    // The bills were written with their net amount; only a bill with a top-up (written without one) changes.
    if (toppedUp > 0)
        reviseBills(s_,
                    {{"NETAMT",
                      "COALESCE(GROSSAMT, 0) - (COALESCE(STAX, 0) + COALESCE(BROK, 0) + COALESCE(NSETAX, 0) +"
                      " COALESCE(STAMP, 0) + COALESCE(STAX_TURN, 0) + COALESCE(STAX_STAMP, 0) + COALESCE(TAX1, 0) +"
                      " COALESCE(STAX_TAX1, 0) + COALESCE(TOTMINBROK, 0) + COALESCE(STAX_TOTMINBROK, 0) +"
                      " COALESCE(POSTCHRG, 0))"}},
                    runBills + " AND (TOTMINBROK IS NOT NULL OR STAX_TOTMINBROK IS NOT NULL)", params);
    if (switches->text("NETAMOUNTROUND") == "Y") {
        params << r_.dateTo;
        // The rounding remainder joins the top-up, so the net amount stays the gross less every charge.
        reviseBills(s_,
                    {{"NETAMT", "round(NETAMT)"},
                     {"TOTMINBROK",
                      "CASE WHEN NETAMT = round(NETAMT) THEN TOTMINBROK"
                      " ELSE COALESCE(TOTMINBROK, 0) + round(NETAMT - round(NETAMT), 2) END"}},
                    QString(runBills).replace("BDATE = $1::date", "BDATE BETWEEN $1::date AND $5::date"), params);
    }
    step("2");
}

int BillPostingRun::Day::topUpMinimumBrokerage() {
    const auto rateOf = [&](const QString& client, bool filledOnly) {
        return "(SELECT m.TAXPER FROM " + T("TAXMASTER") +
               " m WHERE m.TAXTYPE = 'TOTMINBROK' AND m.EXCHANGE = $2::text AND m.CLIENTCD = " + client +
               " AND m.DATEFROM <= $1::date AND m.DATETO >= $1::date" + (filledOnly ? " AND m.TAXPER IS NOT NULL" : "") +
               " ORDER BY m.DATEFROM DESC, m.ROW_ID DESC LIMIT 1)";
    };
    const QString minimum = "COALESCE(" + rateOf("COBILL.CLIENTID", true) + ", " + rateOf("'ZZZZZZ'", false) + ", 0)";
    // Without a minimum of the day on the exchange every bill's is 0: nothing to top up.
    if (!exists("SELECT 1 FROM " + T("TAXMASTER") + " m WHERE m.TAXTYPE = 'TOTMINBROK' AND m.EXCHANGE = $2::text"
                " AND m.DATEFROM <= $1::date AND m.DATETO >= $1::date LIMIT 1",
                {r_.tradeDate, r_.exchange}))
        return 0;
    const Decimal staxPercent = getstaxper(s_, r_.tradeDate, r_.exchange);
    QVariantList params = base();
    params << r_.billType << staxPercent.toSqlText();
    return reviseBills(s_,
                {{"TOTMINBROK", minimum + " - COALESCE(BROK, 0)"},
                 {"STAX_TOTMINBROK", "(" + minimum + " - COALESCE(BROK, 0)) * $5::numeric / 100"}},
                "BDATE = $1::date AND EXCHANGE = $2::text AND BILLNO LIKE $4::text || '%'"
                " AND ($3::text IS NULL OR CLIENTID = $3::text) AND EXISTS (SELECT 1 FROM " + T("PARTYMST") +
                    " pm WHERE pm.PAR_CODE = COBILL.CLIENTID AND pm.TOTMINBROK = 'Y') AND EXISTS (SELECT 1 FROM " +
                    T("COTRNMAST") +
                    " t WHERE t.CLIENTCODE = COBILL.CLIENTID AND t.TRADE_DATE = $1::date AND t.EXCHANGE = $2::text"
                    " AND " + instrumentOf(w_, "t") + " AND t.TRADESTATUS IN ('11', '12')) AND " + minimum +
                    " <> 0 AND COALESCE(BROK, 0) < " + minimum +
                    // Brokerage the firm pays (stored negative) is no shortfall to charge.
                    " AND COALESCE(BROK, 0) >= 0",
                params);
}

// posting: the bills' net rows in the ledger and the day's contracts in the stock book.
void BillPostingRun::Day::postBillsToBooks() {
    step("2");
    status("Posting Bills");
    const QString clearingMember = GetCmId(s_, r_.exchange).trimmed();
    const QString clearingBank = GetClearingBank(s_, r_.exchange).trimmed();
    const QString runBills = " WHERE b.BDATE = $1::date AND b.EXCHANGE = $2::text AND b.BILLNO LIKE $4::text || '%'"
                             " AND ($3::text IS NULL OR b.CLIENTID = $3::text)";
    QVariantList params = base();
    params << r_.billType;
    if (!clearingMember.isEmpty() &&
        exists("SELECT 1 FROM " + T("COBILL") + " b" + runBills + " AND b.CLIENTID = $5::text LIMIT 1",
               QVariantList(params) << clearingMember))
        requireClearingBank(clearingBank);
    const QString ledgerNarr = expiry() ? w_.expiryLedgerNarr : w_.dailyLedgerNarr;
    SqlParams p(params);  // $1 trade date, $2 exchange, $3 the selective client, $4 bill type
    const QString billType = "$4::text";
    const QString member = p.bind("clearingMember", nullable(clearingMember), "text");
    const QString bank = p.bind("clearingBank", nullable(clearingBank), "text");
    const QString narr = p.bind("narr", ledgerNarr, "text");
    const QString machine = p.bind("machineIp", nullable(s_.MachineIp), "text");
    const QString user = p.bind("user", nullable(s_.LoginUserId), "text");
    const QString version =
        p.bind("fileVersion", nullable(w_.ledgerFileVersion ? s_.ProgramVersion : QString()), "text");
    const QString scripCd = p.bind("scripCd", w_.ledgerScripCd, "text");
    books_.postLedgerLinesFrom(
        {
            {"PARTY_CD", "CASE WHEN b.CLIENTID = " + member + " THEN " + bank + " ELSE b.CLIENTID END"},
            {"WDATE", "b.BILLDATE"},
            {"NARR", narr + " || b.EXCHANGE || ') - ' || to_char(b.BDATE, 'DD-MM-YYYY')"},
            {"DEBIT", "CASE WHEN b.NETAMT < 0 THEN -b.NETAMT ELSE 0 END"},
            {"CREDIT", "CASE WHEN b.NETAMT > 0 THEN b.NETAMT ELSE 0 END"},
            {"BILLNO", billType + " || '/' || b.CLIENTID || '-' || to_char(b.BDATE, 'DDMM')"},
            {"SCRIPCD", scripCd},
            {"TRN_TYPE", "'F'"},
            {"TR_DATE", "b.BDATE"},
            {"VALUE_DATE", "b.BDATE"},
            {"TRN_FLAG", "'S'"},
            {"BROK", "b.BROK"},
            {"STAX", "b.STAX"},
            {"EXCHANGE", "b.EXCHANGE"},
            {"STAMP", "b.STAMP"},
            {"WNSETAX", "b.NSETAX"},
            {"STAXTURN", "b.STAX_TURN"},
            {"CHNGDATE", "current_date"},
            {"CHNGTIME", "to_char(localtimestamp, 'HH24:MI:SS')"},
            {"MACHINEIP", machine},
            {w_.ledgerUserColumn, "upper(" + user + ")"},
            {"FILEVERSION", version},
        },
        " FROM " + T("COBILL") + " b" + runBills + " ORDER BY b.CLIENTID", p.values());

    books_.postStockLines(stockLines());
}

// The bills' contract groups as the calculator valued them: the stock rows hold what the gross was made of, and the
// brokerage.
std::vector<StockLine> BillPostingRun::Day::stockLines() const {
    const QString narr = (expiry() ? w_.expiryStockNarr : w_.dailyStockNarr) + r_.exchange + ")-";
    std::vector<StockLine> lines;
    const auto cents = [](const Decimal& d) { return d.rounded(2, RoundingMode::HalfAwayFromZero); };
    for (const charges::ChargeBill& b : bills_) {
        // Each row's brokerage is its share of the bill's, cut where the running sum is: the rows add up to the
        // bill's brokerage on its ledger row, so the brokerage transfer moves the same amount out of both books.
        Decimal running;
        for (const charges::ContractGroup& g : b.groups) {
            const Decimal before = cents(running);
            running += g.brok;
            const Decimal brok = cents(running) - before;
            const Decimal amount = g.stored() + brok;
            StockLine l;
            l.WDATE = r_.postingDate;
            l.CREDIT = amount.isNegative() ? Decimal() : amount;
            l.DEBIT = amount.isNegative() ? -amount : Decimal();
            l.BILLNO = b.BILLNO;
            l.CLIENTCODE = b.CLIENTID;
            l.MULTIPLIER = g.multiplier;
            l.EXCHANGE = r_.exchange;
            l.SYMBOL = g.symbol;
            l.EXPIRYDATE = g.expiry;
            l.INSTRUMENT_TYPE = g.instrument;
            l.VALUE_DATE = r_.tradeDate;
            l.TRXTYPE = r_.billType;
            l.NARR = narr + b.CLIENTID + "-" + dateText(r_.tradeDate);
            l.BROK = brok;
            lines.push_back(std::move(l));
        }
    }
    return lines;
}

// Each charge of the day's bills credited (debited when negative) to its control account, one row per bill.
void BillPostingRun::Day::PostControlCharges() {
    step("3");
    ExchangeParamStore& p = LoadExchangeParams(s_, r_.exchange);
    // The narration's SQL, with pm the client's row; `word` is the placeholder of the member's narration word.
    using Narration = std::function<QString(const QString& word)>;
    struct Member {
        const char* step;
        QString charge;
        QString account;
        Narration narr;
        QString brok, stax, wnsetax;
        std::optional<QString> narrWord = {};  // bound where the narration names it
    };
    const QString name = "COALESCE(pm.PAR_NAME, '')";
    const auto before = [&name](const QString& text) -> Narration {
        return [text, &name](const QString&) { return text + name; };
    };
    const auto stampNarrRow =
        s_.con3.firstRow("SELECT STAMPDUTYNARR FROM " + T("PARA") + " WHERE EXCHANGE = $1::text LIMIT 1", {r_.exchange});
    const QString stampNarr = stampNarrRow ? stampNarrRow->text(0) : QString();
    std::vector<Member> members = {
        {"3", "STAX", accountOf("STAX"), before({}), "b.BROK", "b.STAX", "0"},
        {"4", "NSETAX", accountOf("NSETAX"), before({}), "b.NSETAX", "b.STAX_TURN", "b.NSETAX"},
    };
    if (staxTurn_)
        members.push_back({"5", "STAX_TURN", accountOf("STAX_TURN"),
                           [&name](const QString& word) { return word + " || " + name; }, "b.NSETAX", "b.STAX_TURN",
                           "0", w_.staxTurnNarr});
    step("6");
    p.StaxStampControlAc = accountOf("STAX_STAMP");
    members.push_back({"6", "STAMP", accountOf("STAMP"),
                       [&name](const QString& word) { return "COALESCE(" + word + ", '') || '-' || " + name; },
                       "b.STAMP", "b.STAX_STAMP", "0", stampNarr});
    members.push_back({"6", "STAX_STAMP", accountOf("STAX_STAMP"),
                       [&name](const QString& word) { return "'STAX on ' || " + word + " || ' for ' || " + name; },
                       "b.STAMP", "b.STAX_STAMP", {}, p.StampDutyNarr});
    members.push_back({"40", "TAX1", accountOf("TAX1"), before({}), "b.TAX1", "0", {}});
    members.push_back({"40", "STAX_TAX1", accountOf("STAX_TAX1"), before("'STAX on Clearing Charges for ' || "),
                       "b.TAX1", "b.STAX_TAX1", {}});
    members.push_back({"41", "TOTMINBROK", accountOf("TOTMINBROK"), before({}), "b.TOTMINBROK", "0", {}});
    members.push_back({"41", "STAX_TOTMINBROK", accountOf("STAX_TOTMINBROK"),
                       before("'STAX on TOTAL MIN BROK for ' || "), "b.TOTMINBROK", "b.STAX_TOTMINBROK", {}});
    members.push_back({"42", "POSTCHRG", accountOf("POSTCHRG"), before("'POSTCHRG - ' || "), "b.POSTCHRG", "0", {}});

    // $1 trade date, $2 exchange, $3 the selective client, $4 bill type, $5 date to.
    const QString runBills = " WHERE b.BDATE BETWEEN $1::date AND $5::date AND b.EXCHANGE = $2::text"
                             " AND b.BILLNO LIKE $4::text || '%' AND ($3::text IS NULL OR b.CLIENTID = $3::text)";
    QVariantList runParams = base();
    runParams << r_.billType << r_.dateTo;
    // The charges some bill of the run holds, in one read: a charge none holds has nothing to post.
    QStringList held;
    for (const Member& m : members) held << "COALESCE(bool_or(COALESCE(b." + m.charge + ", 0) <> 0), false)";
    s_.ErrStepNo = members.front().step;
    const auto holds = s_.con3.firstRow("SELECT " + held.join(", ") + " FROM " + T("COBILL") + " b" + runBills, runParams);

    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        s_.ErrStepNo = m.step;
        if (!holds->value(int(i)).toBool()) continue;
        // A charge the clients pay must reach its account.
        requireControlAccount(m.charge);
        const QString x = "b." + m.charge;
        const QString bills = " FROM " + T("COBILL") + " b LEFT JOIN " + OneClientRows(s_, "PAR_NAME") + " pm ON pm.PAR_CODE = b.CLIENTID" +
                              runBills + " AND COALESCE(" + x + ", 0) <> 0";
        SqlParams params(runParams);
        const QString word = m.narrWord ? params.bind("narrWord", *m.narrWord, "text") : QString();
        ColumnValues columns = {
            {"PARTY_CD", params.bind("account", m.account, "text")},
            {"WDATE", "b.BILLDATE"},
            {"DEBIT", "CASE WHEN " + x + " < 0 THEN -" + x + " ELSE 0 END"},
            {"CREDIT", "CASE WHEN " + x + " > 0 THEN " + x + " ELSE 0 END"},
            {"BILLNO", "b.BILLNO"},
            {"NARR", m.narr(word)},
            {"SCRIPCD", "$4::text"},
            {"TRN_TYPE", "'F'"},
            {"TR_DATE", "b.BDATE"},
            {"VALUE_DATE", "b.BDATE"},
            {"TRN_FLAG", "'S'"},
            {"BROK", m.brok},
            {"STAX", m.stax},
            {"EXCHANGE", "$2::text"},
            {"ETAX_CLIENT", "b.CLIENTID"},
        };
        if (!m.wnsetax.isEmpty()) columns.push_back({"WNSETAX", m.wnsetax});
        books_.postLedgerLinesFrom(columns, bills + " ORDER BY b.CLIENTID", params.values());
    }
    s_.ui().setBusy(false);
    step("7");
}

void BillPostingRun::Day::complete() {
    step("7");
    // The futures run marks the whole range, the option run the trade date; each only its own split.
    const QString dates = w_.option ? "t.TRADE_DATE = $1::date" : "t.TRADE_DATE BETWEEN $1::date AND $4::date";
    s_.con3.exec("UPDATE " + T("COTRNMAST") + " t SET POSTINGFLAG = 'Y' WHERE " + dates +
                     " AND t.EXCHANGE = $2::text AND t.POSTINGFLAG IS DISTINCT FROM 'Y' AND " +
                     w_.markedRows(r_.billType, "t") + " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text)",
                 w_.option ? base() : QVariantList(base()) << r_.dateTo);
    step("8");
    if (w_.logsBills) {
        SqlParams p;
        const ColumnValues task = {{"EXCHANGE", p.bind("exchange", r_.exchange, "text")},
                                   {"DDATE", p.bind("tradeDate", r_.tradeDate, "date")},
                                   {"DLYMTM", "'OK'"}};
        if (s_.con3.execAffected("UPDATE " + T("DAYTASK") + " SET DLYMTM = 'OK' WHERE DDATE = " + p["tradeDate"] +
                                     " AND EXCHANGE = " + p["exchange"],
                                 p.values()) == 0) {
            s_.con3.exec(insertSelectSql(T("DAYTASK"), task, {}), p.values());
        }
        copyBillsToLog("NEW");
    }
    s_.con3.exec("DELETE FROM " + T("CURRENT_STATUS") +
                     " WHERE TRADEDATE = $1::date AND EXCHANGE = $2::text AND STATUS = 'DELETION' AND REMARK = $3::text",
                 {r_.tradeDate, r_.exchange, w_.noticeRemark(r_.exchange)});
}

QList<QDate> PricedDates(Session& s, const QString& exchange, const QDate& from, const QDate& to) {
    QList<QDate> dates;
    for (const Row& row : s.con3.rows("SELECT DISTINCT WDATE FROM " + s.table("CODAILYPRICE") +
                                          " WHERE EXCHANGE = $1::text AND WDATE BETWEEN $2::date AND $3::date ORDER BY 1",
                                      {exchange, from, to}))
        dates << row.date(0);
    return dates;
}

namespace {

// The dates of a range to run: the priced dates, and for a posting also the dates with trades of the bill type's
// instruments (generated rows aside), so that a traded day without its prices is refused rather than left unbilled;
// for "Delete Only" also the dates with a bill of the type, so that a billed day whose prices have gone is cancelled
// too.
QList<QDate> RangeDates(Session& s, const BillPostingRequest& r, const QDate& to) {
    QList<QDate> dates = PricedDates(s, r.exchange, r.tradeDate, to);
    const PostingTwin* twin = TwinOf(r.billType);
    if (!twin) return dates;
    const std::vector<Row> more =
        r.deleteOnly
            ? s.con3.rows("SELECT DISTINCT BDATE FROM " + s.table("COBILL") +
                              " WHERE EXCHANGE = $1::text AND BDATE BETWEEN $2::date AND $3::date"
                              " AND (BILLNO LIKE $4::text || '%' OR BILLNO LIKE $5::text || '%')",
                          {r.exchange, r.tradeDate, to, r.billType, secondPrefix(r.billType)})
            : s.con3.rows("SELECT DISTINCT TRADE_DATE FROM " + s.table("COTRNMAST") +
                              " WHERE EXCHANGE = $1::text AND TRADE_DATE BETWEEN $2::date AND $3::date"
                              " AND INSTRUMENT_TYPE LIKE $4::text"
                              " AND COALESCE(TRADESTATUS, '') NOT IN ('BF', 'CF', 'CL', 'AS', 'EX')",
                          {r.exchange, r.tradeDate, to, twin->instrumentLike});
    for (const Row& row : more)
        if (!dates.contains(row.date(0))) dates << row.date(0);
    std::sort(dates.begin(), dates.end());
    return dates;
}

}  // namespace

QDate PostingDateOf(Session& s, const QString& exchange, const QDate& tradeDate) {
    return nextworkday(s, tradeDate, exchange, GetMtmDays(s, exchange));
}

DayLoopOutcome RunDayLoop(Session& s, BillPostingRun& run, BillPostingRequest request, const QDate& dateTo) {
    DayLoopOutcome outcome;
    if (request.tradeDate == dateTo) {
        request.dateTo = dateTo;
        request.multiDay = false;
        const RunOutcome one = run.run(request);
        if (one.committed) outcome.posted << request.tradeDate;
        else if (!one.nothingToDelete && !one.nothingToPost) outcome.stoppedAt = request.tradeDate;
        return outcome;
    }
    request.multiDay = true;
    const QList<QDate> dates = RangeDates(s, request, dateTo);
    const QString range = dateText(request.tradeDate) + " to " + dateText(dateTo);
    if (dates.isEmpty()) {
        // Nothing ran: no success to report.
        outcome.closingMessage = request.deleteOnly
                                     ? "No bill of " + range + " to cancel: nothing was cancelled."
                                     : "No day of " + range + " has trades or closing prices: nothing was posted.";
        return outcome;
    }
    for (const QDate& date : dates) {
        request.tradeDate = date;
        request.dateTo = date;
        request.postingDate = PostingDateOf(s, request.exchange, date);
        const RunOutcome one = run.run(request);
        if (one.nothingToDelete || one.nothingToPost) continue;
        if (!one.committed) {
            outcome.stoppedAt = date;
            break;
        }
        outcome.posted << date;
    }
    const QString done = request.deleteOnly ? "Posting Cancelled Successfully" : "Bills Posted Successfully";
    if (!outcome.stoppedAt.isValid() && outcome.posted.isEmpty() && !request.client.isEmpty()) {
        // Every date passed over: the client had nothing of the bill type in the range.
        outcome.closingMessage = "No bill of " + request.client + " from " + range +
                                 (request.deleteOnly ? ": nothing was cancelled." : ": nothing was posted.");
    } else if (!outcome.stoppedAt.isValid() && outcome.posted.isEmpty() && request.deleteOnly) {
        outcome.closingMessage = "No bill of " + range + " to cancel: nothing was cancelled.";
    } else if (!outcome.stoppedAt.isValid()) {
        outcome.closingMessage = done;
    } else {
        QStringList dates;
        for (const QDate& d : outcome.posted) dates << dateText(d);
        outcome.closingMessage = (dates.isEmpty() ? QString("No date was posted.")
                                                  : (request.deleteOnly ? "Cancelled: " : "Posted: ") + dates.join(", ") + ".") +
                                 " Stopped at: " + dateText(outcome.stoppedAt);
    }
    return outcome;
}

}  // namespace tarvex::billing

namespace tarvex::billing {

namespace {

std::vector<QStringList> twoColumns(Session& s, const QString& sql, const QVariantList& params) {
    std::vector<QStringList> out;
    for (const Row& r : s.con3.rows(sql, params)) out.push_back({r.text(0), r.text(1)});
    return out;
}

QString tradedOn(const Session& s) {
    return " AND p.PAR_CODE IN (SELECT t.CLIENTCODE FROM " + s.table("COTRNMAST") +
           " t WHERE t.TRADE_DATE = $1::date AND t.EXCHANGE = $2::text)";
}

}  // namespace

std::vector<QStringList> InvalidBranchAccounts(Session& s, const QDate& tradeDate, const QString& exchange) {
    return twoColumns(s,
                      "SELECT p.PAR_CODE, COALESCE(NULLIF(p.BRANCHIND, ''), 'HO') FROM " + OneAccountRows(s) +
                          " p WHERE NOT EXISTS (SELECT 1 FROM " + s.table("BRANCHMST") +
                          " b WHERE b.CODE = COALESCE(NULLIF(p.BRANCHIND, ''), 'HO'))" + tradedOn(s) + " ORDER BY 1",
                      {tradeDate, exchange});
}

std::vector<QStringList> AccountsWithoutSettings(Session& s, const QDate& tradeDate, const QString& exchange) {
    return twoColumns(s,
                      "SELECT p.PAR_CODE, p.PAR_NAME FROM " + OneAccountRows(s) +
                          " p WHERE NOT EXISTS (SELECT 1 FROM " + s.table("PARTYMST_FIXES") +
                          " f WHERE f.PARTY_CD = p.PAR_CODE AND f.EXCHANGE = $2::text)" + tradedOn(s) + " ORDER BY 1",
                      {tradeDate, exchange});
}

}  // namespace tarvex::billing
