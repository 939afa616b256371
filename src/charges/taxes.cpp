#include "charges/taxes.h"

#include "charges/charge_tables.h"
#include "common/exchange_params.h"
#include "platform/session.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace tarvex {

namespace charges {

namespace {

constexpr auto kHalfUp = RoundingMode::HalfAwayFromZero;

Decimal mul(const Decimal& a, const Decimal& b) { return Decimal::multiply(a, b, Decimal::kPlaces, kHalfUp); }
Decimal percentOf(const Decimal& amount, const Decimal& rate) {
    return Decimal::divide(mul(amount, rate), Decimal::fromInteger(100), Decimal::kPlaces, kHalfUp);
}
Decimal cents(const Decimal& amount) { return amount.rounded(2, kHalfUp); }
Decimal ceilOf(const Decimal& amount) { return amount.rounded(0, RoundingMode::Ceil); }
Decimal floorOf(const Decimal& amount) { return amount.rounded(0, RoundingMode::Floor); }

bool startsWith(const QString& text, const char* prefix) { return text.startsWith(QLatin1String(prefix)); }
// A SQL comparison with an empty (NULL) side is never true.
bool sqlEquals(const QString& a, const QString& b) { return !a.isEmpty() && a == b; }
bool statusIn(const Trade& t, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (t.status == QLatin1String(c)) return true;
    return false;
}
// "TRADESTATUS NOT IN (...)": an empty status is excluded too.
bool statusNotIn(const Trade& t, std::initializer_list<const char*> codes) {
    return !t.status.isEmpty() && !statusIn(t, codes);
}
bool expiresThatDay(const Trade& t) { return t.expiry.isValid() && t.expiry == t.tradeDate; }
bool expiresLater(const Trade& t) { return t.expiry.isValid() && t.expiry != t.tradeDate; }

// The trades of a bill by bill type. A daily mark-to-market bill takes futures only, whatever the expiry-day
// flag: the day's option trades belong to the daily option bill, which charges them itself. The read of the trades
// (charge_tables.cpp) leaves out by bill type only rows this never takes.
bool inBill(const Trade& t, const QString& billType, const QString& expiryFlag) {
    const bool future = startsWith(t.instrument, "FUT");
    const bool option = startsWith(t.instrument, "OPT");
    if (billType == "DLYMTM") return future && (expiryFlag != "Y" || expiresLater(t));
    if (billType == "DLYEXP") return future && expiresThatDay(t);
    if (billType == "OPTDLY") return option && statusNotIn(t, {"EX", "AS"});
    if (billType == "OPTEXP") return option && statusIn(t, {"EX", "AS"});
    return true;
}

// The trades that bear stamp duty, the additional tax, postage and the transaction charges: no brought-forward
// or carried-forward rows.
bool chargedInBill(const Trade& t, const ChargeContext& c) {
    return inBill(t, c.run.billType, c.run.expiryFlag) && statusNotIn(t, {"BF", "CF"});
}

const Fixes* fixesOf(const ChargeContext& c, const QString& client) {
    const auto it = c.fixes.constFind(client);
    return it == c.fixes.cend() ? nullptr : &*it;
}

const std::vector<Trade>& tradesOf(const ChargeContext& c, const QString& client) {
    static const std::vector<Trade> none;
    const auto it = c.trades.constFind(client);
    return it == c.trades.cend() ? none : *it;
}

QString orN(const QString& v) { return v.isEmpty() ? QStringLiteral("N") : v; }
QString orC(const QString& v) { return v.isEmpty() ? QStringLiteral("C") : v; }

// Firms whose clients carry a service-tax switch of their own for stamp duty and for the additional tax; every
// other firm's clients follow their switch for transaction charges there too.
constexpr const char* kFirmsWithOwnStaxFlags[] = {"QEV", "ZOLB", "KARVU"};

bool ownStaxFlags(const QString& companyName) {
    for (const char* prefix : kFirmsWithOwnStaxFlags)
        if (companyName.startsWith(QLatin1String(prefix))) return true;
    return false;
}

QString stampStaxFlag(const ChargeContext& c, const Fixes& f) {
    return orC(c.ownStaxFlags ? f.STAXSTAMPFLAG : f.STAXTURNFLAG);
}
QString tax1StaxFlag(const ChargeContext& c, const Fixes& f) {
    return orC(c.ownStaxFlags ? f.STAXTAX1FLAG : f.STAXTURNFLAG);
}

// --- Gross amount, brokerage, transaction charges ---

Decimal mtmOf(const ChargeContext& c, const QString& client) {
    Decimal sum;
    for (const Trade& t : tradesOf(c, client))
        if (inBill(t, c.run.billType, c.run.expiryFlag))
            sum += mul(mul(mul(-t.qty, t.price), t.multiplier), t.multi1);
    return sum;
}

// A trade's currency factor as the bill values it: an option's value carries none.
Decimal valueFactorOf(const ChargeContext& c, const Trade& t) {
    return startsWith(c.run.billType, "OPT") ? Decimal::fromInteger(1) : t.multi1;
}

// The bill's rows grouped as the stock book takes them.
std::vector<ContractGroup> groupsOf(const ChargeContext& c, const QString& client) {
    std::vector<ContractGroup> groups;
    for (const Trade& t : tradesOf(c, client)) {
        if (!inBill(t, c.run.billType, c.run.expiryFlag)) continue;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const ContractGroup& x) {
            return x.symbol == t.symbol && x.instrument == t.instrument && x.expiry == t.expiry &&
                   x.multiplier == t.multiplier;
        });
        if (g == groups.end()) {
            groups.push_back({t.symbol, t.instrument, t.expiry, t.multiplier, {}, {}});
            g = groups.end() - 1;
        }
        g->value += mul(mul(mul(t.qty, t.price), t.multiplier), valueFactorOf(c, t));
        g->brok += t.brok;
    }
    std::sort(groups.begin(), groups.end(), [](const ContractGroup& a, const ContractGroup& b) {
        return std::tie(a.symbol, a.expiry, a.instrument, a.multiplier) <
               std::tie(b.symbol, b.expiry, b.instrument, b.multiplier);
    });
    return groups;
}

Decimal brokOf(const ChargeContext& c, const QString& client) {
    Decimal sum;
    for (const Trade& t : tradesOf(c, client))
        if (inBill(t, c.run.billType, c.run.expiryFlag)) sum += t.brok;
    return sum;
}

// The fee per unit of one trade: the client's own row (of the trade's symbol, else without a symbol, else the one
// stored last) when there is one, else the common row of the symbol; nullopt when the symbol has no common row,
// or the row found holds no per-unit fee.
std::optional<Decimal> feePerUnit(const ChargeContext& c, const QString& client, const Trade& t) {
    const QString type = t.brokflag == "SD" ? QStringLiteral("SAME DAY") : QStringLiteral("NORMAL");
    const FeeRow* common = nullptr;
    const FeeRow* ownOfSymbol = nullptr;
    const FeeRow* ownWithoutSymbol = nullptr;
    const FeeRow* ownLast = nullptr;
    for (const FeeRow& f : c.commonFees) {  // highest ROW_ID first
        if (f.TYPE == type && sqlEquals(f.SYMBOL, t.symbol)) {
            common = &f;
            break;
        }
    }
    if (!common) return std::nullopt;
    const auto own = c.ownFees.constFind(client);
    if (own != c.ownFees.cend()) {
        for (const FeeRow& f : *own) {  // highest ROW_ID first
            if (f.TYPE != type) continue;
            if (!ownLast) ownLast = &f;
            if (!ownOfSymbol && sqlEquals(f.SYMBOL, t.symbol)) ownOfSymbol = &f;
            if (!ownWithoutSymbol && f.SYMBOL.isEmpty()) ownWithoutSymbol = &f;
        }
    }
    const FeeRow* chosen = ownOfSymbol ? ownOfSymbol : ownWithoutSymbol ? ownWithoutSymbol : ownLast;
    return chosen ? chosen->PERUNIT : common->PERUNIT;
}

// The transaction charge of the bill; closeOutsFree leaves out the close-outs ("CL").
Decimal turnChargeOf(const ChargeContext& c, const QString& client, bool closeOutsFree) {
    const Fixes* f = fixesOf(c, client);
    if (!f) return {};
    const QString applied = f->TRANSACTIONFEEAPPLIED;
    if (applied != "C" && applied != "P") return {};
    Decimal sum;
    for (const Trade& t : tradesOf(c, client)) {
        if (!chargedInBill(t, c)) continue;
        if (closeOutsFree && t.status == "CL") continue;
        const std::optional<Decimal> fee = feePerUnit(c, client, t);
        if (fee) sum += mul(*fee, t.qty.abs());
    }
    return applied == "P" ? -sum : sum;
}

bool turnTaxOffOnExpiry(const ChargeContext& c) { return c.TURNTAXONEXP == "N"; }

Decimal turnTaxOf(const ChargeContext& c, const QString& client) {
    return turnChargeOf(c, client, c.run.billType == "DLYEXP" && turnTaxOffOnExpiry(c));
}

// --- Service tax on brokerage and transaction charges ---

Decimal staxPerOf(const ChargeContext& c, const QDate& date) {
    if (!c.paraFound) return {};
    if (c.NEWSTAXDATE.isValid() && date < c.NEWSTAXDATE) return c.STAXPER_OLD.value_or(Decimal());
    return c.STAXPER.value_or(Decimal());
}

Decimal staxBrokOf(const ChargeContext& c, const QString& client) {
    const Fixes* f = fixesOf(c, client);
    if (!f) return {};
    // Trades of contracts expiring that day bear their service tax in the expiry bill.
    const QString flag = c.run.billType == "DLYMTM" ? QStringLiteral("Y") : c.run.expiryFlag;
    Decimal sum;
    for (const Trade& t : tradesOf(c, client)) {
        if (!inBill(t, c.run.billType, flag)) continue;
        if (f->STAXMETHOD == "Charge") sum += t.brok;
        else if (f->STAXMETHOD == "Pay") sum -= t.brok.abs();
    }
    return cents(percentOf(sum, staxPerOf(c, c.run.tradeDate)));
}

Decimal staxTurnOf(const ChargeContext& c, const QString& client) {
    const Fixes* f = fixesOf(c, client);
    if (!f || orC(f->STAXTURNFLAG) == "N") return {};
    return percentOf(turnChargeOf(c, client, turnTaxOffOnExpiry(c)), c.staxTurnRate);
}

// --- Stamp duty ---

const Party& partyOf(const ChargeContext& c, const QString& client) {
    const auto it = c.parties.constFind(client);
    if (it == c.parties.cend() || !it->branchFound || !c.paraFound)
        throw DbError("P0002", "Stamp duty cannot be computed for client " + client +
                                   ": no branch row (BRANCHMST) for the client's branch, or no client or exchange "
                                   "parameters row.");
    return *it;
}

Decimal oldStampOf(const ChargeContext& c, const QString& client) {
    const Party& p = partyOf(c, client);
    const Decimal percent = p.STAMPDUTYPER ? *p.STAMPDUTYPER
                            : p.BRSTAMPDUTYPER ? *p.BRSTAMPDUTYPER
                                               : c.PARA_STAMPDUTYPER.value_or(Decimal());
    const Fixes* f = fixesOf(c, client);
    Decimal sum;
    if (f && (f->STAMPDUTYAPPLIED == "C" || f->STAMPDUTYAPPLIED == "P")) {
        for (const Trade& t : tradesOf(c, client))
            // A percentage of the value traded, valued as the bill's gross values it (a currency pair at its factor),
            // without its sign: a close-out at a settlement below zero is traded value too.
            if (chargedInBill(t, c))
                sum += percentOf(mul(mul(mul(t.qty, t.price), t.multiplier), valueFactorOf(c, t)).abs(), percent);
        if (f->STAMPDUTYAPPLIED == "P") sum = -sum;
    }
    Decimal amount = orN(c.STAMPDUTY_ROUND) == "Y" ? ceilOf(sum) : sum;
    if (!p.STAMP_MAX.isZero() && amount > p.STAMP_MAX) amount = p.STAMP_MAX;
    return amount;
}

// The first step of client, state, branch and common that has a valid rate row of the type; within a step the
// row stored last.
const RateRow* steppedRate(const ChargeContext& c, const QString& client, const QString& taxType) {
    const auto it = c.parties.constFind(client);
    const QString state = it == c.parties.cend() ? QString() : it->STATECODE;
    const QString branch = it == c.parties.cend() || it->BRANCHIND.isEmpty() ? QStringLiteral("HO") : it->BRANCHIND;
    const auto first = [&](auto matches) -> const RateRow* {
        for (const RateRow& r : c.rates)  // highest ROW_ID first
            if (r.TAXTYPE == taxType && matches(r)) return &r;
        return nullptr;
    };
    if (auto r = first([&](const RateRow& r) {
            return r.CLIENTCD == client && (r.CODETYPE.isEmpty() || r.CODETYPE == "CLIENT");
        }))
        return r;
    if (auto r = first([&](const RateRow& r) { return sqlEquals(r.CLIENTCD, state) && r.CODETYPE == "STATE"; }))
        return r;
    if (auto r = first([&](const RateRow& r) { return r.CLIENTCD == branch && r.CODETYPE == "BRANCH"; })) return r;
    return first([&](const RateRow& r) { return r.CLIENTCD == "ZZZZZZ"; });
}

Decimal newStampOf(const ChargeContext& c, const QString& client) {
    const Fixes* f = fixesOf(c, client);
    if (!f || !c.stampDetail.found) return {};
    const QString applied = orN(f->STAMPDUTYAPPLIED);
    if (applied == "N") return {};
    const RateRow* rate = steppedRate(c, client, "STAMPDUTY");
    if (!rate || !rate->TAXPER) return {};
    const bool closeOutsFree = c.run.billType == "DLYEXP" && orN(c.stampDetail.ONEXP) == "N";
    Decimal units;
    for (const Trade& t : tradesOf(c, client))
        if (chargedInBill(t, c) && !(closeOutsFree && t.status == "CL")) units += t.qty.abs();
    Decimal amount = cents(mul(units, *rate->TAXPER));
    if (orN(c.stampDetail.ROUNDOFF) == "Y") amount = applied == "P" ? floorOf(amount) : ceilOf(amount);
    if (!rate->MAX_TAX.isZero() && amount > rate->MAX_TAX) amount = rate->MAX_TAX;
    return applied == "P" ? -amount : amount;
}

// --- Additional tax and postage ---

Decimal tax1Of(const ChargeContext& c, const QString& client) {
    const Fixes* f = fixesOf(c, client);
    if (!f || !c.tax1Detail.found) return {};
    const QString applied = orN(f->TAX1APPLIED);
    if (applied == "N") return {};
    // The client's own row, whatever its code type, else the common row; no state or branch step.
    const auto rowOf = [&c](const QString& code) -> const RateRow* {
        for (const RateRow& r : c.rates)  // highest ROW_ID first
            if (r.TAXTYPE == "TAX1" && r.CLIENTCD == code) return &r;
        return nullptr;
    };
    const RateRow* rate = rowOf(client);
    if (!rate) rate = rowOf("ZZZZZZ");
    if (!rate || !rate->TAXPER) return {};
    const bool closeOutsFree = c.run.billType == "DLYEXP" && orN(c.tax1Detail.ONEXP) == "N";
    Decimal amount;
    for (const Trade& t : tradesOf(c, client))
        if (chargedInBill(t, c) && !(closeOutsFree && t.status == "CL") && sqlEquals(t.symbol, rate->SYMBOL))
            amount += cents(mul(t.qty.abs(), *rate->TAXPER));
    if (orN(c.tax1Detail.ROUNDOFF) == "Y") amount = ceilOf(amount);
    return applied == "P" ? -amount : amount;
}

Decimal postageOf(const ChargeContext& c, const QString& client) {
    const RateRow* rate = steppedRate(c, client, "POSTAGE");
    if (!rate) return {};
    for (const Trade& t : tradesOf(c, client))
        if (chargedInBill(t, c) && t.status != "CL") return rate->TAXPER.value_or(Decimal());
    return {};
}

// --- Service tax on stamp duty and on the additional tax ---

bool stampStaxDue(const ChargeContext& c, const QString& client) {
    const Fixes* f = fixesOf(c, client);
    return f && stampStaxFlag(c, *f) != "N" && orN(f->STAMPDUTYAPPLIED) != "N";
}

// Taxed as billed, after the rounding and the ceiling, so the tax follows the duty the client is charged.
Decimal staxStampOf(const ChargeContext& c, const QString& client) {
    if (!stampStaxDue(c, client)) return {};
    return percentOf(oldStampOf(c, client), c.staxStampRate);
}

Decimal staxStampNewOf(const ChargeContext& c, const QString& client) {
    if (!stampStaxDue(c, client)) return {};
    return percentOf(newStampOf(c, client), c.staxStampRate);
}

Decimal staxTax1Of(const ChargeContext& c, const QString& client) {
    const Fixes* f = fixesOf(c, client);
    if (!f || tax1StaxFlag(c, *f) == "N") return {};
    const Decimal tax1 = tax1Of(c, client);
    Decimal stax = percentOf(tax1.abs(), c.staxTax1Rate);
    if (orN(c.tax1Detail.ROUNDOFF) == "Y") stax = ceilOf(stax);
    return tax1.isNegative() ? -stax : stax;
}

ChargeBill billOf(const ChargeContext& c, const QString& client) {
    const BillRun& run = c.run;
    const bool newPattern = IsNewStampPattern(run.newStamp);
    ChargeBill b;
    b.BDATE = run.tradeDate;
    b.CLIENTID = client;
    b.BILLNO = BillNumber(run.billType, client, run.tradeDate);
    b.EXCHANGE = run.exchange;
    b.BILLTYPE = run.billType;
    b.BILLDATE = run.postingDate;
    b.STAX = cents(staxBrokOf(c, client));
    b.NSETAX = cents(turnTaxOf(c, client));
    b.BROK = cents(brokOf(c, client));
    // The gross is what the stock rows hold, each contract's gain or loss to the paisa, not the day's sum rounded
    // once: a bill rounded over all its contracts would miss its own stock rows by paise. The brokerage stays out of
    // that rounding, so a contract's gross is its gain or loss whatever the brokerage's fourth place.
    b.groups = groupsOf(c, client);
    for (const ContractGroup& g : b.groups) b.GROSSAMT -= g.stored();
    b.STAMP = cents(newPattern ? newStampOf(c, client) : oldStampOf(c, client));
    b.STAX_TURN = run.staxTurn ? cents(staxTurnOf(c, client)) : Decimal();
    b.STAX_STAMP = cents(newPattern ? staxStampNewOf(c, client) : staxStampOf(c, client));
    b.TAX1 = cents(tax1Of(c, client));
    b.STAX_TAX1 = cents(staxTax1Of(c, client));
    b.POSTCHRG = cents(postageOf(c, client));
    return b;
}

BillRun oneBill(const QDate& tradeDate, const QString& exchange, const QString& billType, const QString& expiryFlag) {
    BillRun run;
    run.tradeDate = tradeDate;
    run.exchange = exchange;
    run.billType = billType;
    run.expiryFlag = expiryFlag;
    return run;
}

ChargeContext contextOf(Session& s, const BillRun& run, const QStringList& clients, bool staxTurn) {
    ChargeContext c = LoadChargeContext(s, run, clients, staxTurn);
    c.ownStaxFlags = ownStaxFlags(s.CompanyName);
    return c;
}

template <class Op>
Decimal oneClient(Session& s, const QDate& tradeDate, const QString& client, const QString& exchange,
                  const QString& billType, const QString& expiryFlag, Op op, bool staxTurn = false) {
    const ChargeContext c = contextOf(s, oneBill(tradeDate, exchange, billType, expiryFlag), {client}, staxTurn);
    return op(c, client);
}

}  // namespace

QString BillNumber(const QString& billType, const QString& client, const QDate& tradeDate) {
    return billType + "/" + client + "-" + tradeDate.toString("ddMM");
}

std::vector<ChargeBill> BillsOf(Session& s, const BillRun& run, const QStringList& clients) {
    requireTransaction(s.con3, "The charge calculator");
    const ChargeContext c = contextOf(s, run, clients, run.staxTurn);
    std::vector<ChargeBill> bills;
    bills.reserve(static_cast<size_t>(clients.size()));
    for (const QString& client : clients) bills.push_back(billOf(c, client));
    return bills;
}

void SaveBills(Session& s, const BillRun& run, const QStringList& clients, const BillWriter& write) {
    write(s, BillsOf(s, run, clients));
}

}  // namespace charges

using charges::ChargeContext;

Decimal getmtm(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
               const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::mtmOf);
}
Decimal getbrok(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::brokOf);
}
Decimal getturntax(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                   const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::turnTaxOf);
}
Decimal getstaxbrok(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                    const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::staxBrokOf);
}
Decimal getstaxturn(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                    const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::staxTurnOf, true);
}
Decimal getstamp(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                 const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag,
                              [](const ChargeContext& c, const QString& cl) { return charges::oldStampOf(c, cl); });
}
Decimal getstampnew(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                    const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::newStampOf);
}
Decimal getstaxstamp(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                     const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::staxStampOf);
}
Decimal getstaxstampnew(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                        const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::staxStampNewOf);
}
Decimal gettax1(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::tax1Of);
}
Decimal getstaxtax1(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                    const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::staxTax1Of);
}
Decimal getpostage(Session& s, const QDate& d, const QString& client, const QString& ex, const QString& bt,
                   const QString& flag) {
    return charges::oneClient(s, d, client, ex, bt, flag, charges::postageOf);
}

Decimal getstaxper(Session& s, const QDate& date, const QString& exchange) {
    const ChargeContext c = charges::LoadExchangeRates(s, exchange);
    return charges::staxPerOf(c, date);
}

void savebill(Session& s, const charges::BillWriter& write, const QDate& tradeDate, const QString& client,
              const QString& exchange, const QString& billType, const QDate& postingDate, bool staxTurn,
              const QString& expiryFlag, const QString& newStamp) {
    charges::BillRun run;
    run.tradeDate = tradeDate;
    run.exchange = exchange;
    run.billType = billType;
    run.postingDate = postingDate;
    run.staxTurn = staxTurn;
    run.expiryFlag = expiryFlag;
    run.newStamp = newStamp;
    charges::SaveBills(s, run, {client}, write);
}

}  // namespace tarvex
