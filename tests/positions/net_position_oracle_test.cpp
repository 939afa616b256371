// The net position on a generated trade book, each figure of every row checked against an oracle worked out here
// leg by leg in exact decimals.
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/edit_grid.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "positions/client_net_confirmation.h"
#include "positions/client_net_position.h"
#include "positions/lot_report_window.h"
#include "positions/net_position_actual.h"
#include "positions/net_position_charges.h"
#include "positions/net_position_lots.h"
#include "positions/net_position_options.h"
#include "positions/net_position_summary.h"
#include "positions/net_position_summary_window.h"
#include "positions/net_position_query.h"
#include "support/seeded_random.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace tarvex {
namespace {

using positions::DateSelection;
using positions::NetPositionOptions;
using positions::ReportOrder;
using test::TestCompany;

// Seeds makeBook in each test here, and seed plus one draws the extra currency legs. The failure
// messages print it, so a mismatch can be drawn again. Another value gives another book
// throughout, and the floor of 40 contracts in the actual-basis test then has to be met by that
// book too.
constexpr unsigned kSeed = 20261221;

Decimal dec(const QString& text) { return Decimal::fromText(text); }

// The stax rates and stampPer are percentages, multiplied by 0.01 where an amount is made of them.
// The leg-by-leg oracles take staxPer for a leg dated after newStaxDate and staxPerOld up to and
// on that day. The report with charges picks one rate by Date From instead, and there the day
// itself already takes staxPer.
struct Exchange {
    QString code, clearing;
    Decimal staxPer, staxPerOld, stampPer;
    QDate newStaxDate;  // invalid: none
};

// Methods as the settings row holds them, empty text included. What empty means depends on the
// figure: oracleRows and the ordinary legs of oracleLotsRows read an empty brokerage or stax
// method as "Charge", while the brought-forward brokerage and the actual-basis service tax count
// nothing for it.
struct Settings {
    QString brokerage, stax, stamp;
};

struct Client {
    QString code, name, branch, group;
    std::map<QString, Settings> settings;  // by exchange; none: no settings row
    // When false the client still gets legs, margins and bills but no PARTYMST row, and
    // Book::client answers null for it. Reports that need the account drop its legs; the charges
    // as on a date and the summary keep them with an empty name.
    bool inMaster = true;
};

struct Contract {
    QString exchange, name, symbol;
    QDate expiry;
    Decimal multiplier;
    QString optionType;
    Decimal strike;
    bool currency = false;  // traded at a factor of the day
};

// The option type decides first: whatever is not "FX" is an option, and only a future is then
// split by its currency flag. The oracle with charges filters on the first three letters of the
// result, "FUT" or "OPT".
QString instrumentOf(const Contract& k) {
    return k.optionType != "FX" ? "OPTFUT" : k.currency ? "FUTCUR" : "FUTCOM";
}

struct Leg {
    QDate date;
    QString client;
    // Not owned. It points into Book::contracts, or into the static list of addCurrencyPairLegs,
    // and Book::price compares these addresses rather than names. Growing or copying the contracts
    // vector after legs exist would leave the pointers behind.
    const Contract* contract;
    QString symbol;  // as stored, a trailing blank now and then
    Decimal q, p;
    // Either may be missing. The oracles then read the brokerage as 0 and the factor as 1, but
    // some figures tell missing from zero: the summary and the lot report show an empty brokerage
    // when no leg holds one.
    std::optional<Decimal> b, f;
    QString status, userId, remark;
    std::optional<Decimal> unit;  // the lot count option posting stores, or a unit of another kind
};

struct Price {
    QDate day;
    const Contract* contract;
    Decimal close;
};

// A client may have none, one or two rows for the same day, exchange and type; the position shows
// their sum, so two rows must add up without doubling the position itself.
struct Margin {
    QDate day;
    QString exchange, type, client;
    Decimal total;
};

// The order is that of Bill::charges. The names serve as the columns of the COBILL insert, which
// has eight placeholders for them ($5 to $12), and in lower case as the columns read back from the
// range statement. A name more needs a placeholder more.
const QStringList kCharges{"BROK", "STAX", "NSETAX", "STAX_TURN", "STAMP", "STAX_STAMP", "TAX1", "STAX_TAX1"};

// The letters at the start of the number tell the kind of bill, and billSums picks by them: DLYMTM
// and DLYEXP count in the range report, a number starting with BILL does not. A missing charge
// adds 0.
struct Bill {
    QDate day;
    QString client, exchange, number;
    std::vector<std::optional<Decimal>> charges;  // of kCharges
};

// A contract may have several rows, and their order carries meaning: the oracles that need one lot
// keep overwriting as they loop, so the row entered last wins.
struct Lot {
    QString exchange, contract;
    Decimal lot;
};

// A transaction-fee row of MARGINTABLE: a client's own (or the exchange's default when client is empty), of one
// symbol or of none, current when it runs to 31-12-2050.
struct FeeRow {
    QString exchange, client, symbol;
    QDate to;
    Decimal rate;
    QDate from = QDate(2026, 1, 1);
};

// A ledger row as the postings write them.
struct LedgerRow {
    QString account, client, exchange;
    QDate day;
    QString type, billNo, scrip;
    std::optional<Decimal> credit, debit;
};

// A small random book over five days: two exchanges, clients of every brokerage and tax setting, futures of
// three expiries, a currency pair at the day's factor, options of several strikes under one name.
struct TaxSpan {
    QString exchange;
    QDate from, to;
};

// One book feeds both sides: storeBook writes it to the database and the oracles read it directly.
// Legs and prices hold pointers into contracts, which stay good when the book is moved, as a moved
// vector keeps its elements in place, but not when it is copied and the first book goes away.
struct Book {
    std::vector<Exchange> exchanges;
    std::vector<Client> clients;
    std::vector<Contract> contracts;
    std::vector<Leg> legs;
    std::vector<Price> prices;
    std::vector<Margin> margins;
    std::vector<Bill> bills;
    std::vector<Lot> lots;  // the contract master's rows in the order entered
    std::vector<FeeRow> fees;  // in the order entered
    std::vector<LedgerRow> ledger;
    std::map<QString, QString> feeApplied;  // client -> TRANSACTIONFEEAPPLIED on MCX
    std::vector<QDate> days;

    // Throws for an unknown code, and "All" is one. Oracles that call it with the exchange box,
    // those with charges and in lots, can therefore run for a single exchange only.
    const Exchange& exchange(const QString& code) const {
        for (const Exchange& e : exchanges)
            if (e.code == code) return e;
        throw std::invalid_argument("no exchange");
    }
    // Null means either that the code is unknown or that the client has no master row, as with
    // Z999; callers treat the two alike.
    const Client* client(const QString& code) const {
        for (const Client& c : clients)
            if (c.code == code) return c.inMaster ? &c : nullptr;
        return nullptr;
    }
    // Matches the contract by address, so the three series named GOLDMAROPT keep their own prices.
    // A missing price is told apart from a price of 0: valuing at the close reads it as 0, while
    // the automatic brought-forward set leaves the values out.
    std::optional<Decimal> price(const QDate& day, const Contract* k) const {
        for (const Price& p : prices)
            if (p.day == day && p.contract == k) return p.close;
        return std::nullopt;
    }
};

// Draws straight from std::mt19937, whose sequence the C++ standard fixes, and reduces by
// remainder. The standard distributions may differ between library implementations, which would
// give one seed different books.
class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    // Gives 0 to n - 1. n must be above 0, since the remainder by 0 is undefined; pick therefore
    // needs a list with something in it.
    int below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
    // Uses up one draw whatever the percentage, so changing a percentage in place moves the later
    // draws only through the branches it opens or closes.
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& list) { return list.at(static_cast<size_t>(below(static_cast<int>(list.size())))); }
    // A number of `places` places between lo and hi (whole units).
    Decimal number(int lo, int hi, int places) {
        long long scale = 1;
        for (int i = 0; i < places; ++i) scale *= 10;
        // Both ends can come out. For number(88, 90, 2) the scale is 100, the remainder by 201
        // gives 0 to 200, and the units run from 8800 to 9000, that is 88.00 to 90.00. The span
        // plus one must fit 32 bits: the widest here, 303000 to 420000 at four places, is
        // 1,170,000,001.
        const long long units = lo * scale + static_cast<long long>(engine_() % static_cast<unsigned>((hi - lo) * scale + 1));
        return Decimal::divide(Decimal::fromInteger(units), Decimal::fromInteger(scale), 12, RoundingMode::Truncate);
    }

    // below(n) ten-thousandths (places 4) or hundredths (places 2).
    Decimal fraction(int n, int places) {
        return Decimal::divide(Decimal::fromInteger(below(n)), Decimal::fromInteger(places == 4 ? 10000 : 100), 12,
                               RoundingMode::Truncate);
    }

private:
    std::mt19937 engine_;
};

// Everything comes from one engine in a fixed order, so a draw put in, taken out or moved changes
// all that is drawn after it. Contracts are filled before the legs and prices that point at them,
// and the lots before the units that are worked out from them.
Book makeBook(unsigned seed) {
    Random rnd(seed);
    Book book;
    for (int d = 9; d <= 13; ++d) book.days.push_back(QDate(2026, 3, d));
    // Both rate changes, 10-03 for MCX and 12-03 for NCDEX, lie inside the five trade days, so
    // legs fall on either side of them and on the day itself.
    book.exchanges = {{"MCX", "MCXCLR", dec("12.36"), dec("10.3"), dec("0.002"), QDate(2026, 3, 10)},
                      {"NCDEX", "NCDCLR", dec("18"), dec("15"), dec("0.01"), QDate(2026, 3, 12)}};
    // B001 has to stay second: the brokerage step below reads its settings by position. Between
    // them the clients bring an empty branch, an empty group, methods that charge nothing, a
    // missing settings row and a code without a master row.
    book.clients = {
        {"A001", "Alpha", "", "G1", {{"MCX", {"Charge", "Charge", "C"}}, {"NCDEX", {"Charge", "", "P"}}}},
        {"B001", "Beta", "BR1", "G2", {{"MCX", {"Pay", "Pay", "P"}}, {"NCDEX", {"Pay", "Charge", "C"}}}},
        {"C001", "Gamma", "HO", "G1", {{"MCX", {"None", "None", ""}}, {"NCDEX", {"Fixed", "Pay", ""}}}},
        // No method: charged as the bill charges it. No NCDEX settings row at all.
        {"D001", "Delta", "BR1", "", {{"MCX", {"", "", "C"}}}},
        {"MCXCLR", "MCX Clearing", "", "", {}},
        {"NCDCLR", "NCDEX Clearing", "", "", {{"NCDEX", {"Charge", "Charge", "C"}}}},
        {"Z999", "Not an account", "", "", {}, false},
    };
    const QDate mar11{2026, 3, 11}, mar31{2026, 3, 31}, apr30{2026, 4, 30};
    // GOLDM11 expires in the middle of the week, which brings the expiry tests into play. The
    // three GOLDMAROPT rows share a name and differ only in option type or strike, so a report
    // that groups by the name alone would merge them. GOLDM beside GOLD tells an exact symbol
    // match from a match on the first letters.
    book.contracts = {
        {"MCX", "GOLDM11", "GOLDM", mar11, dec("10"), "FX", Decimal()},
        {"MCX", "GOLDMAR", "GOLD", mar31, dec("10"), "FX", Decimal()},
        {"MCX", "GOLDAPR", "GOLD", apr30, dec("10"), "FX", Decimal()},
        {"MCX", "DINREUR", "DINREUR", mar31, dec("1000"), "FX", Decimal(), true},
        {"MCX", "GOLDMAROPT", "GOLD", mar31, dec("10"), "CE", dec("100")},
        {"MCX", "GOLDMAROPT", "GOLD", mar31, dec("10"), "CE", dec("110")},
        {"MCX", "GOLDMAROPT", "GOLD", mar31, dec("10"), "PE", dec("100")},
        {"NCDEX", "SOYAMAR", "SOYA", mar31, dec("0.5"), "FX", Decimal()},
        {"NCDEX", "SILVERMAR", "SILVER", mar31, dec("30"), "FX", Decimal()},
    };
    // One factor a day, shared by the DINREUR legs of that day. As the factor is part of a
    // position's key in oracleRows, legs of two days usually make two positions of the same
    // contract.
    std::map<QDate, Decimal> factor;
    for (const QDate& day : book.days) factor[day] = rnd.number(88, 90, 2);
    // Six entries of the fourteen are "11", so ordinary trades are the bulk while BF, CF, CL, AS,
    // EX and a missing status still turn up.
    const std::vector<QString> statuses{"11", "11", "11", "11", "11", "11", "12", "12", "CL", "AS", "EX", "BF", "CF", ""};
    const std::vector<QString> userIds{"U1", "U2", ""};
    for (int i = 0; i < 260; ++i) {
        Leg l;
        l.contract = &book.contracts.at(static_cast<size_t>(rnd.below(static_cast<int>(book.contracts.size()))));
        const Contract& k = *l.contract;
        l.date = rnd.pick(book.days);
        // Only GOLDM11 is touched, as the other contracts run to the end of March or beyond: a leg
        // drawn for 12-03 or 13-03 moves back to 11-03. No leg is traded after its expiry, and the
        // expiry day gets more of them.
        if (l.date > k.expiry) l.date = k.expiry;
        std::vector<QString> codes;
        for (const Client& c : book.clients) codes.push_back(c.code);
        l.client = rnd.pick(codes);
        // MCXCLR thus trades on MCX alone, but NCDCLR may hold MCX legs, where it is not that
        // exchange's clearing account. The reports differ on whether such legs stay, and these
        // legs show it.
        if (l.client == "MCXCLR" && k.exchange != "MCX") l.client = "NCDCLR";
        // About two SILVER legs in five are stored with a blank after the symbol. Reports that
        // read symbols without blanks must bring them into one position with the others.
        l.symbol = k.symbol + (k.symbol == "SILVER" && rnd.chance(40) ? " " : "");
        // The 0 is there on purpose: such a leg is neither a purchase nor a sale, yet its
        // brokerage still counts.
        static const std::vector<QString> quantities{"1", "1", "2", "3", "5", "0.5", "1.25", "10", "0"};
        l.q = dec(rnd.pick(quantities));
        if (rnd.chance(50)) l.q = -l.q;
        if (k.currency) {
            l.p = dec("1") + rnd.fraction(900, 4);
            l.f = factor[l.date];
        } else if (k.optionType != "FX") {
            l.p = rnd.number(0, 12, 2);  // a premium may be far below the brokerage on it
        } else {
            l.p = rnd.number(90, 210, rnd.chance(30) ? 4 : 2);
            if (rnd.chance(4)) l.p = -rnd.number(1, 40, 2);  // a future may close and trade below zero
        }
        // One leg in ten keeps no brokerage at all, which is stored apart from a brokerage of 0.
        if (!rnd.chance(10)) {
            Decimal brok = rnd.number(0, 40, 2);
            // The brokerage run stores what the firm pays a "Pay" client as a negative amount.
            const auto& settings = book.clients.at(1).settings;
            if (l.client == "B001" && settings.count(k.exchange) && settings.at(k.exchange).brokerage == "Pay")
                brok = -brok;
            else if (rnd.chance(3))
                brok = -brok;  // a brokerage taken back
            l.b = brok;
        }
        // A stored factor of 1 has to value a leg just as a missing one does, and in most reports
        // the two fall into the same position.
        if (!k.currency && rnd.chance(5)) l.f = dec("1");
        // Now and then a size far past the usual: a price and a quantity whose product needs more than 64 bits
        // in ten-thousandths.
        if (!k.currency && k.optionType == "FX" && rnd.chance(4)) {
            // Worked through: a quantity of 10 becomes 480005, or 4,800,050,000 ten-thousandths,
            // and a price near 420000 is about 4,200,000,000 of them. Their product is about
            // 2.0e19, past the 9.2e18 a signed 64-bit number holds, so arithmetic in scaled
            // integers would overflow where exact decimals do not.
            l.q = l.q * dec("48000.5");
            l.p = rnd.number(303000, 420000, 4);
        }
        l.status = rnd.pick(statuses);
        l.userId = rnd.pick(userIds);
        if (rnd.chance(3)) l.remark = "PS03";
        // A unit from -3 to 3 that need not agree with the quantity in size or sign. A unit of 0
        // is read as none by the oracle with charges.
        if (rnd.chance(20)) l.unit = Decimal::fromInteger(rnd.below(7) - 3);
        book.legs.push_back(l);
    }
    // The first price day, 06-03, lies before the first trade day, so a range starting on 09-03
    // still has an earlier day to look to for its previous price.
    for (const QDate& day : {QDate(2026, 3, 6), QDate(2026, 3, 9), QDate(2026, 3, 10), QDate(2026, 3, 11),
                             QDate(2026, 3, 12), QDate(2026, 3, 13)})
        for (const Contract& k : book.contracts) {
            // chance stands first so that it is drawn for expired contracts as well; the number of
            // draws then does not depend on the expiry dates. A pair of day and contract gets one
            // price at most, so the first match in Book::price is the only one.
            if (rnd.chance(20) || day > k.expiry) continue;  // some days lack a price
            Decimal close = k.currency ? dec("1") + rnd.fraction(900, 4)
                            : k.optionType != "FX" ? rnd.number(0, 15, 2)
                                                   : rnd.number(90, 210, 4);
            book.prices.push_back({day, &k, close});
        }
    for (const QDate& day : book.days)
        for (const Client& c : book.clients)
            for (const Exchange& e : book.exchanges)
                for (const QString type : {"MG13", "RS13"}) {
                    // One time in four there are two rows, otherwise none or one in equal parts:
                    // 25% two, 37.5% one, 37.5% none.
                    const int rows = rnd.below(4) == 0 ? 2 : rnd.below(2);
                    for (int i = 0; i < rows; ++i) book.margins.push_back({day, e.code, type, c.code, rnd.number(0, 5000, 2)});
                }
    int billNo = 0;
    // Bills run from 08-03 to 14-03, a day past the trade days at both ends, so that bills outside
    // the period are there to be left out.
    for (const QDate& day : {QDate(2026, 3, 8), QDate(2026, 3, 9), QDate(2026, 3, 10), QDate(2026, 3, 11),
                             QDate(2026, 3, 12), QDate(2026, 3, 13), QDate(2026, 3, 14)})
        for (const Client& c : book.clients)
            for (const Exchange& e : book.exchanges)
                for (const QString kind : {"DLYMTM", "DLYEXP", "BILL"}) {
                    if (!rnd.chance(kind == QString("DLYMTM") ? 45 : 15)) continue;
                    // The number is the kind followed by a running serial of at least four digits,
                    // such as DLYMTM0007. The serial counts only the bills made.
                    Bill bill{day, c.code, e.code, kind + QString::number(++billNo).rightJustified(4, '0'), {}};
                    for (int i = 0; i < kCharges.size(); ++i)
                        bill.charges.push_back(rnd.chance(20) ? std::nullopt : std::optional(rnd.number(0, 60, 2)));
                    book.bills.push_back(bill);
                }
    // A contract missing from the master, and one entered twice at two lots.
    for (const Contract& k : book.contracts)
        if (k.name != "SOYAMAR") book.lots.push_back({k.exchange, k.name, Decimal::fromInteger(1 + rnd.below(100))});
    book.lots.push_back({"MCX", "GOLDMAR", dec("7")});
    // Option posting's lot counts: the quantity over the lot (1000 for none), rounded.
    for (Leg& l : book.legs) {
        if (!rnd.chance(15)) continue;
        std::optional<Decimal> lot;
        for (const Lot& k : book.lots)
            if (k.exchange == l.contract->exchange && k.contract == l.contract->name) lot = k.lot;
        // A quantity of 10 in a lot of 7 is 1.43 and stores 1; -5 in the same lot is -0.71 and
        // stores -1. Small quantities in large lots store 0. This overwrites a unit drawn earlier
        // for the leg.
        l.unit = Decimal::divide(l.q, lot ? *lot : dec("1000"), 0, RoundingMode::HalfAwayFromZero);
    }
    // MCX only. "C" charges the fee, "P" turns it round in the lots report and gives none in the
    // report with charges. storeBook writes these by UPDATE, so a client named here needs an MCX
    // settings row.
    book.feeApplied = {{"A001", "C"}, {"B001", "C"}, {"C001", "P"}, {"D001", "C"}};
    const QDate current{2050, 12, 31};
    // The order is part of the data, as the later row wins among equals. A001 has two rows without
    // a symbol, 0.03 and then 0.035, and one for GOLD after them. The rows that ended on 28-02
    // must not be picked, which leaves D001 to the exchange's own rows.
    book.fees = {{"MCX", "", "", current, dec("0.05")},          {"MCX", "", "GOLD", current, dec("0.07")},
                 {"MCX", "", "", QDate(2026, 2, 28), dec("0.9")}, {"MCX", "A001", "", current, dec("0.03")},
                 {"MCX", "A001", "", current, dec("0.035")},      {"MCX", "B001", "DINREUR", current, dec("0.11")},
                 {"MCX", "B001", "", current, dec("0.06")},           {"MCX", "A001", "GOLD", current, dec("0.02")},
                 {"MCX", "D001", "", QDate(2026, 2, 28), dec("0.8")}, {"NCDEX", "", "", current, dec("0.4")},
                 // A rate of two days only (a leg's own fee goes by its trade date).
                 {"MCX", "C001", "", QDate(2026, 3, 11), dec("0.25"), QDate(2026, 3, 10)}};
    for (const QDate& day : book.days)
        for (const Client& c : book.clients)
            for (const Exchange& e : book.exchanges) {
                const auto amount = [&] { return rnd.chance(15) ? std::nullopt : std::optional(rnd.number(0, 90, 2)); };
                // The row is built, its amount drawn, before chance decides whether to keep it, so
                // a dropped row uses up the same draws as a kept one.
                const auto some = [&](LedgerRow row) {
                    if (rnd.chance(60)) book.ledger.push_back(row);
                };
                // The "J" row is like the "F" row but for its type, and the range charges must
                // pass it over. The F&OSTM row is dated 20 days back, outside any period tested,
                // and counts all the same. The FSTT row is offered twice a day so that several of
                // them have to be summed.
                some({"STAXCHG", c.code, e.code, day, "F", "", "", amount(), std::nullopt});
                some({"STAXCHG", c.code, e.code, day, "J", "", "", amount(), std::nullopt});
                some({"FEECTRL", c.code, e.code, day, "F", "", "", amount(), std::nullopt});
                some({c.code, "", e.code, day.addDays(-20), "", "", "F&OSTM", std::nullopt, amount()});
                some({c.code, "", e.code, day, "", "FSTT", "", std::nullopt, amount()});
                some({c.code, "", e.code, day, "", "FSTT", "", std::nullopt, amount()});
            }
    return book;
}

// Writes the book in its own order, which matters for legs, lots and fees, where the oracles go by
// the order of entry. PARA is updated rather than inserted, so the company must already hold a row
// for each of the two exchanges.
void storeBook(TestCompany& company, const Book& book) {
    Db& db = company.db();
    // STAXCHG and FEECTRL written here are the accounts of the ledger rows made in makeBook, and
    // FEECTRL is also the tax type put into STAXMST below. The names have to change together.
    for (const Exchange& e : book.exchanges)
        db.exec("UPDATE " + company.table("PARA") +
                    " SET COMCMID = $1, STAXPER = $2, STAXPER_OLD = $3, STAMPDUTYPER = $4, NEWSTAXDATE = $5,"
                    " STAXCD = 'STAXCHG', NSETAXCD = 'FEECTRL' WHERE EXCHANGE = $6",
                {e.clearing, e.staxPer.toSqlText(), e.staxPerOld.toSqlText(), e.stampPer.toSqlText(),
                 e.newStaxDate.isValid() ? QVariant(e.newStaxDate) : QVariant(), e.code});
    for (const Client& c : book.clients) {
        if (c.inMaster)
            db.exec("INSERT INTO " + company.table("PARTYMST") +
                        " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT) VALUES ($1, $2, $3, $4)",
                    {c.code, c.name, c.branch, c.group});
        for (const auto& [exchange, s] : c.settings)
            db.exec("INSERT INTO " + company.table("PARTYMST_FIXES") +
                        " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD, STAXMETHOD, STAMPDUTYAPPLIED) VALUES ($1, $2, $3, $4, $5)",
                    {c.code, exchange, s.brokerage, s.stax, s.stamp});
    }
    // Numbers the legs in book order. oracleActualFigures walks book.legs as the order of entry,
    // so the serial has to rise with the position in the vector.
    int serial = 0;
    for (const Leg& l : book.legs) {
        const Contract& k = *l.contract;
        // $11 fills both TRADEPRICE and NETPRICE. Because the two are equal, the oracles can use
        // l.p wherever a report reads either one.
        db.exec("INSERT INTO " + company.table("COTRNMAST") +
                    " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE,"
                    " SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS, USERID, REMARK,"
                    " MULTI1, INSTRUMENT_TYPE, UNIT) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $11, $12, $13,"
                    " $14, $15, $16, $17, $18, $19)",
                {++serial, l.date, k.exchange, l.client, l.symbol, k.expiry, k.strike.toSqlText(), k.optionType, k.name,
                 l.q.toSqlText(), l.p.toSqlText(), k.multiplier.toSqlText(), l.b ? l.b->toSqlText() : QString(),
                 l.status, l.userId, l.remark, l.f ? l.f->toSqlText() : QString(), instrumentOf(k),
                 l.unit ? l.unit->toSqlText() : QString()});
    }
    for (const Price& p : book.prices) {
        const Contract& k = *p.contract;
        db.exec("INSERT INTO " + company.table("CODAILYPRICE") +
                    " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, CLOSPRICE)"
                    " VALUES ($1, $2, $3, $4, $5, $6, $7)",
                {p.day, k.exchange, k.name, k.expiry, k.strike.toSqlText(), k.optionType, p.close.toSqlText()});
    }
    for (const Margin& m : book.margins)
        db.exec("INSERT INTO " + company.table("FOMARGIN") +
                    " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, TOTALMGN) VALUES ($1, $2, $3, $4, $5)",
                {m.day, m.exchange, m.type, m.client, m.total.toSqlText()});
    for (const Bill& bill : book.bills) {
        QVariantList values{bill.day, bill.client, bill.exchange, bill.number};
        for (const auto& c : bill.charges) values << (c ? c->toSqlText() : QString());
        db.exec("INSERT INTO " + company.table("COBILL") + " (BDATE, CLIENTID, EXCHANGE, BILLNO, " + kCharges.join(", ") +
                    ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
                values);
    }
    for (const auto& [client, applied] : book.feeApplied)
        db.exec("UPDATE " + company.table("PARTYMST_FIXES") +
                    " SET TRANSACTIONFEEAPPLIED = $1 WHERE PARTY_CD = $2 AND EXCHANGE = 'MCX'",
                {applied, client});
    // DATEFROM takes $6 because the start date is last in the parameter list, after the end date
    // and the rate.
    for (const FeeRow& f : book.fees)
        db.exec("INSERT INTO " + company.table("MARGINTABLE") +
                    " (EXCHANGE, CLIENTCODE, SYMBOL, TYPE, DATEFROM, DATETO, TRANSACTION_FEE_PERLAKH)"
                    " VALUES ($1, $2, $3, 'NORMAL', $6, $4, $5)",
                {f.exchange, f.client, f.symbol, f.to, f.rate.toSqlText(), f.from});
    // The fee's tax type covers every day but MCX's 12-03-2026: a trade of a day it does not cover has no lots.
    db.exec("DELETE FROM " + company.table("STAXMST"));
    // oracleLotsRows holds the same spans in taxSpans; a change here has to be made there too, or
    // the ordinary legs of the lots report will differ.
    for (const auto& [exchange, from, to] : std::vector<std::tuple<QString, QDate, QDate>>{
             {"MCX", QDate(2026, 1, 1), QDate(2026, 3, 11)}, {"MCX", QDate(2026, 3, 13), QDate(2050, 12, 31)},
             {"NCDEX", QDate(2026, 1, 1), QDate(2050, 12, 31)}})
        db.exec("INSERT INTO " + company.table("STAXMST") + " (EXCHANGE, TAXTYPE, DATEFROM, DATETO, TAXPER)"
                    " VALUES ($1, 'FEECTRL', $2, $3, 1)",
                {exchange, from, to});
    // $4 goes into both WDATE and TR_DATE, so the book cannot tell which of the two dates a report
    // reads.
    for (const LedgerRow& r : book.ledger)
        db.exec("INSERT INTO " + company.table("PARTYTRN") +
                    " (PARTY_CD, ETAX_CLIENT, EXCHANGE, WDATE, TR_DATE, TRN_TYPE, CREDIT, DEBIT, BILLNO, SCRIPCD)"
                    " VALUES ($1, $2, $3, $4, $4, $5, $6, $7, $8, $9)",
                {r.account, r.client, r.exchange, r.day, r.type, r.credit ? r.credit->toSqlText() : QString(),
                 r.debit ? r.debit->toSqlText() : QString(), r.billNo, r.scrip});
    for (const Lot& l : book.lots)
        db.exec("INSERT INTO " + company.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, MKTLOT) VALUES ($1, $2, $3)",
                {l.exchange, l.contract, l.lot.toSqlText()});
}

// Empty text or another layout gives an invalid QDate, which compares below any valid one. An
// empty From box would thus let every day through, so oracles that must return nothing for it test
// isValid first.
QDate dayOf(const QString& box) { return QDate::fromString(box, "dd-MM-yyyy"); }

// ---- The oracle: the position per client and contract worked out leg by leg from the settings. ----

struct Figures {
    Decimal purQty, purValue, saleQty, saleValue, netQty, mtm, brok, stax, turnover, stamp;
    void add(const Figures& o) {
        purQty += o.purQty, purValue += o.purValue, saleQty += o.saleQty, saleValue += o.saleValue;
        netQty += o.netQty, mtm += o.mtm, brok += o.brok, stax += o.stax, turnover += o.turnover, stamp += o.stamp;
    }
};

// What a position row is keyed by; the factor is a key, the closing price follows from the contract.
struct Key {
    QString userId, client, exchange, symbol;
    QDate expiry;
    QString optionType;
    Decimal strike, multiplier, factor, close;
    auto tie() const { return std::tie(userId, client, exchange, symbol, expiry, optionType, strike, multiplier, factor, close); }
    bool operator<(const Key& o) const { return tie() < o.tie(); }
};

// False for "None" and "Fixed", where a leg's value is shown without its brokerage.
bool charged(const QString& method) { return method.isEmpty() || method == "Charge" || method == "Pay"; }

// Up to four sets of legs are added into one map of positions: the day's trades, the first BF
// rows, the last CF rows and the automatic brought-forward nets. The open and zero filters come
// after that, on the combined net: 5 brought forward and 5 sold make a zero position. The switches
// are asked through the options' own accessors, so which box counts in which date mode is taken
// from there.
QStringList oracleRows(const Book& book, const NetPositionOptions& o) {
    const QDate from = dayOf(o.dateFrom), to = dayOf(o.dateTo), closDay = dayOf(o.closPriceDate);
    const bool asOn = o.dates() == DateSelection::AsOnDate;
    const bool all = o.exchange == "All";
    // Filters of every set.
    const auto common = [&](const Leg& l) -> const Client* {
        const Contract& k = *l.contract;
        if (l.remark == "PS03") return nullptr;
        if (!all && k.exchange != o.exchange) return nullptr;
        if (!o.contract.isEmpty() && k.name != o.contract) return nullptr;
        if (!o.clientFrom.isEmpty() && (l.client < o.clientFrom || l.client > o.clientTo)) return nullptr;
        if (!o.userId.isEmpty() && l.userId != o.userId) return nullptr;
        const Client* c = book.client(l.client);
        if (!c) return nullptr;
        if (!o.branch.isEmpty() && c->branch != o.branch) return nullptr;
        if (!o.group.isEmpty() && c->group != o.group) return nullptr;
        // Only the clearing account of the leg's own exchange is left out: an MCX leg of NCDCLR
        // stays even when the clearing accounts are not asked for.
        if (!o.showExchange && l.client == book.exchange(k.exchange).clearing) return nullptr;
        return c;
    };
    // A client without a row for the exchange gets empty methods, read further down as "Charge".
    const auto settingsOf = [](const Client& c, const QString& exchange) {
        return c.settings.count(exchange) ? c.settings.at(exchange) : Settings{};
    };
    const auto keyOf = [&](const Leg& l, const Decimal& close) {
        const Contract& k = *l.contract;
        return Key{o.useridWise ? l.userId : QString(), l.client, k.exchange, l.symbol.trimmed(), k.expiry,
                   k.optionType, k.strike, k.multiplier, l.f.value_or(dec("1")), close};
    };
    std::map<Key, Figures> positions;
    // Filled under the trimmed key along with each set, since the rows below look the client up
    // with at(), which throws for a position nobody entered here.
    std::map<Key, const Client*> owners;
    const auto priceOr0 = [&](const QDate& day, const Contract* k) { return book.price(day, k).value_or(Decimal()); };

    // The day's trades.
    for (const Leg& l : book.legs) {
        const Client* c = common(l);
        if (!c) continue;
        // As on a date, legs of any earlier day count while their contract has not expired before
        // it; a contract expiring on the day itself is still in. A date range goes by the trade
        // date alone and ignores the expiry.
        if (asOn ? (l.date > from || l.contract->expiry < from) : (l.date < from || l.date > to)) continue;
        // A leg without a status is left out by either test.
        if (!o.includeBfCf() && (l.status.isEmpty() || l.status == "BF" || l.status == "CF")) continue;
        if (!o.includeCl && (l.status.isEmpty() || l.status == "CL")) continue;
        const Contract& k = *l.contract;
        const Exchange& e = book.exchange(k.exchange);
        const Settings s = settingsOf(*c, k.exchange);
        const Decimal f = l.f.value_or(dec("1")), b = l.b.value_or(Decimal()), cl = priceOr0(closDay, l.contract);
        // Signed like the quantity: a sale of 2 at 100 with multiplier 10 and factor 1 gives
        // -2000.
        const Decimal v = l.q * l.p * k.multiplier * f;
        Figures x;
        x.netQty = l.q;
        const bool bought = l.q > Decimal(), sold = l.q < Decimal();
        if (bought) x.purQty = l.q;
        if (sold) x.saleQty = -l.q;
        // With a brokerage of 30 and a close of 105, on 2 at 100 times 10: the purchase value is
        // 2030 and the mark-to-market 2100 - 2030 = 70; a sale shows 1970 and -2100 + 1970 = -130.
        // On the market rate basis the values are 2000 and the results 100 and -100. The
        // mark-to-market takes the brokerage off for any method; only the shown values ask whether
        // it is charged.
        if (o.mktRateBasis) {
            if (bought) x.purValue = v;
            if (sold) x.saleValue = v.abs();
            x.mtm = l.q * cl * k.multiplier * f - v;
        } else {
            if (bought) x.purValue = charged(s.brokerage) ? (v + b).abs() : v;
            if (sold) x.saleValue = charged(s.brokerage) ? (v + b).abs() : v.abs();
            x.mtm = l.q * f * cl * k.multiplier - (v + b);
        }
        // No method is "Charge"; a "Pay" client's brokerage is stored below zero and shows so.
        if (s.brokerage.isEmpty() || s.brokerage == "Charge") x.brok = b;
        if (s.brokerage == "Pay") x.brok = -b.abs();
        const QString staxMethod = s.stax.isEmpty() ? "Charge" : s.stax;
        if (staxMethod == "Charge" || staxMethod == "Pay") {
            // An MCX leg of 10-03 still takes 10.3 and one of 11-03 takes 12.36. A brokerage of 30
            // at 12.36 gives 3.708. The brokerage goes in with its stored sign, so an amount
            // stored negative gives a negative tax.
            const Decimal rate = e.newStaxDate.isValid() && l.date > e.newStaxDate ? e.staxPer : e.staxPerOld;
            x.stax = b * rate * dec("0.01");
        }
        // Turnover and stamp are taken without the day's factor in this report. Turnover counts
        // statuses 11, 12 and CL, stamp only 11: 2000 at a stampPer of 0.002 gives 0.04, turned
        // negative for a stamp setting of "P".
        const Decimal qpm = (l.q * l.p * k.multiplier).abs();
        if (l.status == "11" || l.status == "12" || l.status == "CL") x.turnover = qpm;
        if (l.status == "11") {
            if (s.stamp == "C") x.stamp = qpm * e.stampPer * dec("0.01");
            if (s.stamp == "P") x.stamp = -(qpm * e.stampPer * dec("0.01"));
        }
        const Key key = keyOf(l, cl);
        positions[key].add(x);
        owners[key] = c;
    }
    // The first brought-forward and the last carried-forward sets: the day's BF or CF rows, valued with the
    // factor as bill posting writes them, priced by their own series.
    for (const bool first : {true, false}) {
        if (first ? !o.firstBf() : !o.lastCf()) continue;
        // A map of its own for each pass, because the sale value is made absolute once per group
        // and not per leg. Sales of -1970 and +400, the second at a price below zero, give 1570,
        // where adding absolute values would give 2370.
        std::map<Key, Figures> set;  // by the set's keys, the symbol as stored
        for (const Leg& l : book.legs) {
            const Client* c = common(l);
            if (!c) continue;
            if (l.status != (first ? "BF" : "CF") || l.date != (first ? from : to)) continue;
            const Contract& k = *l.contract;
            const Decimal f = l.f.value_or(dec("1")), b = l.b.value_or(Decimal()), cl = priceOr0(closDay, l.contract);
            const Decimal vb = l.q * l.p * k.multiplier * f + b;
            Figures x;
            x.netQty = l.q;
            if (l.q > Decimal()) x.purQty = l.q, x.purValue = vb;
            if (l.q < Decimal()) x.saleQty = -l.q, x.saleValue = vb;  // summed signed, its sum taken absolute
            x.mtm = l.q * cl * k.multiplier * f - vb;
            // The brokerage of the first BF set follows the stax method as stored, and an empty
            // method counts nothing, unlike the day's trades. The CF set adds no brokerage;
            // neither set adds tax, turnover or stamp.
            const QString staxMethod = settingsOf(*c, k.exchange).stax;
            if (first && staxMethod == "Charge") x.brok = b;
            if (first && staxMethod == "Pay") x.brok = -b.abs();  // paid, stored negative, shows negative
            Key key = keyOf(l, cl);
            // The owner is entered while the key still has its trimmed symbol, the form in which
            // the position is looked up later. Only then does the key take the symbol as stored.
            owners[key] = c;
            key.symbol = l.symbol;
            set[key].add(x);
        }
        for (const auto& [key, sums] : set) {
            Key k = key;
            Figures x = sums;
            x.saleValue = x.saleValue.abs();
            k.symbol = k.symbol.trimmed();
            positions[k].add(x);
        }
    }
    // The automatically brought-forward positions, at the last price before Date From: of the box with one
    // exchange, of each leg's own exchange under "All".
    if (o.autoBf()) {
        // Nets the quantities of the legs before Date From first and values only the net. Closing
        // legs count here whatever the CL box says. The leg kept beside the net is the last one
        // met; any would do, as the key settles the contract.
        std::map<Key, std::pair<Decimal, const Leg*>> open;  // by the set's keys, the symbol as stored
        for (const Leg& l : book.legs) {
            const Client* c = common(l);
            if (!c) continue;
            if (l.date >= from || l.contract->expiry < from || l.status.isEmpty() || l.status == "BF" ||
                l.status == "CF")
                continue;
            Key k = keyOf(l, priceOr0(closDay, l.contract));
            k.symbol = l.symbol;
            open[k].first += l.q;
            open[k].second = &l;
            owners[keyOf(l, k.close)] = c;
        }
        for (const auto& [k, net] : open) {
            // Five bought and five sold before the range leave nothing to bring forward, so no
            // empty position is made of them.
            if (net.first.isZero()) continue;
            const Leg& l = *net.second;
            // Starts invalid, below any real date, so the first price day found replaces it. Under
            // "All" it is the last price day of the exchange, not of the contract: a contract
            // without a price on that day has none, even if an earlier day had one.
            QDate prevDay;
            if (all) {
                for (const Price& p : book.prices)
                    if (p.contract->exchange == l.contract->exchange && p.day < from && p.day > prevDay) prevDay = p.day;
            } else {
                prevDay = dayOf(o.prevPriceDate);
            }
            const std::optional<Decimal> r = book.price(prevDay, l.contract);
            const Decimal mf = k.multiplier * k.factor;
            Figures x;
            x.netQty = net.first;
            if (net.first > Decimal()) x.purQty = net.first;
            if (net.first < Decimal()) x.saleQty = -net.first;
            // Without a previous price the values add nothing; the quantities still count.
            if (r) {
                // The net is valued at the previous price and without brokerage. A net of 3 at a
                // previous price of 100, a close of 105 and a multiplier of 10 has a purchase
                // value of 3000 and a mark-to-market of 3150 - 3000 = 150.
                if (net.first > Decimal()) x.purValue = net.first * *r * mf;
                if (net.first < Decimal()) x.saleValue = -(net.first * *r * mf);
                x.mtm = net.first * k.close * mf - net.first * *r * mf;
            }
            Key position = k;
            position.symbol = k.symbol.trimmed();
            positions[position].add(x);
        }
    }

    // Margins of Date From, summed over the client's rows of the day.
    QStringList rows;
    for (const auto& [k, x] : positions) {
        if (o.openOnly() && x.netQty.isZero()) continue;
        if (o.zeroOnly() && !x.netQty.isZero()) continue;
        Decimal margin;
        // The margin belongs to the client and exchange and is not shared out, so it repeats in
        // full on each of the client's positions there.
        for (const Margin& m : book.margins)
            if (m.day == from && m.client == k.client && m.exchange == k.exchange && m.type == o.marginType) margin += m.total;
        const Client& c = *owners.at(k);
        // A purchase value of 2030 for a net of 2 at multiplier 10 and factor 1 averages 101.5. A
        // net of 0 has no average and shows 0, which also keeps the division from a zero divisor.
        const Decimal avg = x.netQty.isZero() ? Decimal()
                                              : Decimal::divide((x.saleValue - x.purValue).abs(),
                                                                (x.netQty * k.multiplier * k.factor).abs(), 8,
                                                                RoundingMode::HalfAwayFromZero);
        // An empty branch is shown as HO, but the branch filter above compares the stored value,
        // so a box of HO would not find this client here.
        const QString branch = c.branch.isEmpty() ? "HO" : c.branch;
        // Ordering by name or by code puts the same text into both order columns; branch order
        // uses the branch and then the group.
        const QString order1 = o.order == ReportOrder::ClientName ? c.name : o.order == ReportOrder::ClientCode ? c.code : branch;
        const QString order2 = o.order == ReportOrder::ClientName ? c.name : o.order == ReportOrder::ClientCode ? c.code : c.group;
        // With the financial balance, each row carries the client's ledger balance of the exchange over every
        // date, and the user id box in place of the legs' user id; the average keeps its factor.
        Decimal balance;
        if (o.showFinancialBal)
            for (const LedgerRow& r : book.ledger)
                if (r.account == k.client && r.exchange == k.exchange)
                    balance += r.credit.value_or(Decimal()) - r.debit.value_or(Decimal());
        // The fields stand in the order of kColumns, and the two lists have to be changed
        // together. The exposure is net quantity times multiplier times close, without the factor.
        rows << QStringList{order1, order2, o.showFinancialBal ? o.userId : k.userId, balance.toExactText(), k.client,
                            c.name, branch, c.group, k.symbol,
                            k.expiry.toString("dd-MM-yyyy"), k.exchange, k.multiplier.toExactText(),
                            x.purQty.toExactText(), x.purValue.toExactText(), x.saleQty.toExactText(),
                            x.saleValue.toExactText(), x.netQty.toExactText(), avg.toExactText(),
                            (x.saleValue - x.purValue).toExactText(), k.close.toExactText(), x.mtm.toExactText(),
                            x.brok.toExactText(), x.stax.toExactText(), x.turnover.toExactText(), x.stamp.toExactText(),
                            (x.netQty * k.multiplier * k.close).abs().toExactText(), margin.toExactText(),
                            k.optionType, k.strike.toExactText()}
                    .join("|");
    }
    // Sorted as text, since expectSameRows compares two sorted lists and the order of the report's
    // own rows is not tested here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

const QStringList kColumns{"RepOrder1", "RepOrder2", "USERID", "finbal", "CODE", "NAME", "BRANCH", "GROUPCLIENT", "symbol",
                           "EXPIRYDATE", "EXCHANGE", "MULTIPLIER", "purqty", "pur_value", "saleqty", "sale_value",
                           "net_qty", "avgrate", "net_value", "close_rate", "mtm", "brok", "stax", "turnover", "stamp",
                           "expo", "totalmgn", "optiontype", "strikeprice"};

// Turns the statement's rows into the text form of oracleRows. The names are looked up by their
// exact spelling, and both statements must return each of them: an unknown name gives index -1.
QStringList statementRows(TestCompany& company, const NetPositionOptions& o) {
    const positions::Statement st =
        o.useridWise ? positions::getquery_userid(company.session(), o) : positions::GetQuery(company.session(), o);
    QStringList rows;
    for (const Row& r : company.db().rows(st.sql, st.params)) {
        QStringList fields;
        for (const QString& name : kColumns) {
            const int i = r.columns().indexOf(name);
            const Column& col = r.columns().at(i);
            if (name == "avgrate") {
                // The average is a division whose number of places the database chooses, so both
                // sides are brought to eight. A null figure is written as NULL and so cannot pass
                // for a 0 of the oracle.
                fields << (r.isNull(i) ? QString("NULL") : r.decimal(i).rounded(8, RoundingMode::HalfAwayFromZero).toExactText());
            } else if (col.kind == ValueKind::Numeric) {
                fields << (r.isNull(i) ? QString("NULL") : r.decimal(i).toExactText());
            } else if (col.kind == ValueKind::Date) {
                fields << r.date(i).toString("dd-MM-yyyy");
            } else {
                fields << r.text(i);
            }
        }
        rows << fields.join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// "Date Range(With Taxes)": the range's legs at traded values with brokerage, futures at their close, beside the
// client's charges of the period's daily bills. A call and a put of one strike stay two rows.
QStringList oracleRangeRows(const Book& book, const NetPositionOptions& o) {
    const QDate from = dayOf(o.dateFrom), to = dayOf(o.dateTo), closDay = dayOf(o.closPriceDate);
    const bool all = o.exchange == "All";
    struct RangeKey {
        QString exchange, client, symbol;
        QDate expiry;
        QString contract;
        Decimal strike, multiplier, close;
        QString optionType;
        auto tie() const { return std::tie(exchange, client, symbol, expiry, contract, strike, multiplier, close, optionType); }
        bool operator<(const RangeKey& o) const { return tie() < o.tie(); }
    };
    std::map<RangeKey, Figures> positions;
    for (const Leg& l : book.legs) {
        const Contract& k = *l.contract;
        // The two conditions cannot hold together, as inRange leaves out status BF, so a
        // brought-forward leg counts once. Brought-forward legs of later days are not taken.
        const bool inRange =
            l.date >= from && l.date <= to && !l.status.isEmpty() && l.status != "BF" && l.status != "CF";
        const bool firstBf = o.firstBf() && l.status == "BF" && l.date == from;
        if (!inRange && !firstBf) continue;
        if (!all && k.exchange != o.exchange) continue;
        // Only the first client box counts: with A001 to Z999 typed, the report is of A001 alone.
        if (!o.clientFrom.isEmpty() && l.client != o.clientFrom) continue;
        // The typed box and the legs' symbols are read without their blanks.
        if (!o.symbol.trimmed().isEmpty() && l.symbol.trimmed() != o.symbol.trimmed()) continue;
        const Client* c = book.client(l.client);
        if (!c) continue;
        // The filter works on the shown branch, so HO finds clients whose branch is empty as well
        // as those stored as HO. oracleRows compares the stored value instead.
        if (!o.branch.isEmpty() && (c->branch.isEmpty() ? "HO" : c->branch) != o.branch) continue;
        if (!o.group.isEmpty() && c->group != o.group) continue;
        // Options are valued at a close of 0, so their mark-to-market is just the net value.
        const Decimal close = k.optionType == "FX" ? book.price(closDay, &k).value_or(Decimal()) : Decimal();
        const Decimal qpm = l.q * l.p * k.multiplier, b = l.b.value_or(Decimal());
        Figures x;
        x.netQty = l.q;
        // For 2 at 100 times 10 with a brokerage of 30, a purchase is worth 2030 and a sale 2000 -
        // 30 = 1970.
        if (l.q > Decimal()) x.purQty = l.q, x.purValue = qpm + b;
        if (l.q < Decimal()) x.saleQty = -l.q, x.saleValue = qpm.abs() - b;
        positions[{k.exchange, l.client, l.symbol.trimmed(), k.expiry, k.name, k.strike, k.multiplier, close,
                   k.optionType}].add(x);
    }
    // No value means that no bill of the kind was found, which is different from bills adding up
    // to 0. Under "All" the client's bills of both exchanges are summed, whatever exchange the row
    // is of.
    const auto billSums = [&](const QString& client, const QString& exchange, const QString& kind) {
        std::optional<std::vector<Decimal>> sums;
        for (const Bill& bill : book.bills) {
            if (bill.client != client || bill.day < from || bill.day > to || !bill.number.startsWith(kind)) continue;
            if (!all && bill.exchange != exchange) continue;
            if (!sums) sums.emplace(kCharges.size());
            for (size_t i = 0; i < bill.charges.size(); ++i) (*sums)[i] += bill.charges[i].value_or(Decimal());
        }
        return sums;
    };
    QStringList rows;
    for (const auto& [k, x] : positions) {
        const auto daily = billSums(k.client, k.exchange, "DLYMTM");
        if (!daily) continue;  // bills not posted: no row
        const auto expiry = billSums(k.client, k.exchange, "DLYEXP");
        // Stays empty for a contract without a master row, such as SOYAMAR; rangeStatementRows
        // turns the null of the statement into the same empty text.
        QString lot;
        for (const Lot& l : book.lots)
            if (l.exchange == k.exchange && l.contract == k.contract) lot = l.lot.toExactText();
        const Decimal net = x.saleValue - x.purValue;
        const Decimal avg = x.netQty.isZero() ? Decimal()
                                              : Decimal::divide(net.abs(), (x.netQty * k.multiplier).abs(), 8,
                                                                RoundingMode::HalfAwayFromZero);
        // The mark-to-market is the open quantity at the close plus the net value: for the
        // purchase above and a close of 105, 2100 - 2030 = 70. The field order is that of the
        // columns in rangeStatementRows.
        QStringList fields{k.exchange, k.client, book.client(k.client)->name, k.symbol, k.expiry.toString("dd-MM-yyyy"),
                           k.contract, k.strike.toExactText(), k.multiplier.toExactText(), x.purQty.toExactText(),
                           x.purValue.toExactText(), x.saleQty.toExactText(), x.saleValue.toExactText(),
                           x.netQty.toExactText(), net.toExactText(), k.close.toExactText(),
                           (x.netQty * k.multiplier * k.close + net).toExactText(), avg.toExactText(), lot};
        for (qsizetype i = 0; i < kCharges.size(); ++i)
            fields << ((*daily)[size_t(i)] + (expiry ? (*expiry)[size_t(i)] : Decimal())).toExactText();
        rows << fields.join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList rangeStatementRows(TestCompany& company, const NetPositionOptions& o) {
    QStringList columns{"Exchange", "CODE", "NAME", "SYMBOL", "EXPIRYDATE", "SECURITYNAME", "STRK", "MULTIPLIER",
                        "PURQTY", "PUR_VALUE", "SALEQTY", "SALE_VALUE", "NET_QTY", "NET_VALUE", "CLOSE_RATE", "MTM",
                        "AvgRate", "Mktlot"};
    // The statement returns the charges under lower-case names, and the lookup below goes by the
    // exact spelling.
    for (const QString& c : kCharges) columns << c.toLower();
    const positions::Statement st = positions::GetQueryRange(company.session(), o);
    QStringList rows;
    for (const Row& r : company.db().rows(st.sql, st.params)) {
        QStringList fields;
        for (const QString& name : columns) {
            const int i = r.columns().indexOf(name);
            const Column& col = r.columns().at(i);
            if (r.isNull(i)) {
                fields << QString();
            } else if (name == "AvgRate") {
                fields << r.decimal(i).rounded(8, RoundingMode::HalfAwayFromZero).toExactText();
            } else if (col.kind == ValueKind::Numeric) {
                fields << r.decimal(i).toExactText();
            } else if (col.kind == ValueKind::Date) {
                fields << r.date(i).toString("dd-MM-yyyy");
            } else {
                fields << r.text(i);
            }
        }
        rows << fields.join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// "Net Position(conetpos.rpt)": the as-on statement's charges worked out from the legs, the range's from the
// ledger. A currency pair's values, turnover and mark-to-market are at its factor, as its bill has them; its
// average rate and exposure stay in its price. A UNIT that is the lot count option posting stores counts as the
// quantity. Each strike is a position of its own. The figures the design totals are at the paisa they print.
Decimal paisa(const Decimal& d) { return d.rounded(2, RoundingMode::HalfAwayFromZero); }

// `userFlag` and `restriction`: the session's branch restriction ("BRANCH" a branch, "SUBBRANCH" a group).
QStringList oracleChargesRows(const Book& book, const positions::ChargesOptions& o, const QString& userFlag = {},
                              const QString& restriction = {}) {
    const QDate from = dayOf(o.dateFrom), to = dayOf(o.dateTo), closDay = dayOf(o.closPriceDate);
    const Exchange& e = book.exchange(o.exchange);
    // As on a date, a position goes by symbol and expiry with the contract left empty; over a
    // range it is the other way round. One key type serves both modes because the unused fields
    // are the same for each leg.
    struct ChargesKey {
        QString client, symbol;
        QDate expiry;
        QString contract;  // the range's key; empty as on the date
        Decimal multiplier;
        QString optionType;
        Decimal strike, close;
        auto tie() const { return std::tie(client, symbol, expiry, contract, multiplier, optionType, strike, close); }
        bool operator<(const ChargesKey& o) const { return tie() < o.tie(); }
    };
    // nu is the net in units and nq in quantities; they part when a leg carries a unit of another
    // kind. nf is the quantity times the factor, which lets a currency pair's close be taken at
    // the factor of each leg. nv is sales less purchases, brokerage included.
    struct Sums {
        Decimal pu, pv, su, sv, nu, nq, nv, nf, qc, qnp, vb, b, tv;
    };
    std::map<ChargesKey, Sums> positions;
    for (const Leg& l : book.legs) {
        const Contract& k = *l.contract;
        if (k.exchange != o.exchange) continue;
        if (!o.client.isEmpty() && l.client != o.client) continue;
        if (o.index == positions::IndexType::Future && !instrumentOf(k).startsWith("FUT")) continue;
        if (o.index == positions::IndexType::Option && !instrumentOf(k).startsWith("OPT")) continue;
        const Client* account = book.client(l.client);
        // A user tied to a branch or group sees no legs of a code without a master row, since
        // there is nothing to match the restriction against.
        if (userFlag == "BRANCH" && (!account || account->branch != restriction)) continue;
        if (userFlag == "SUBBRANCH" && (!account || account->group != restriction)) continue;
        // The two modes differ in what passes. A range needs the client in the master and, without
        // BF/CF, takes any other status that is not empty. As on a date, Z999 stays in with an
        // empty name, and without BF/CF only 11, 12 and CL pass. With BF/CF ticked either mode
        // takes any status, an empty one included.
        if (o.dateRange) {
            if (l.date < from || l.date > to) continue;
            if (!o.includeBfCf && (l.status.isEmpty() || l.status == "BF" || l.status == "CF")) continue;
            if (!book.client(l.client)) continue;
        } else {
            if (k.expiry < from || l.date > from) continue;
            if (!o.includeBfCf && l.status != "11" && l.status != "12" && l.status != "CL") continue;
        }
        const bool future = k.optionType == "FX";
        const Decimal close = o.dateRange && !future ? Decimal() : book.price(closDay, &k).value_or(Decimal());
        const Decimal f = l.f.value_or(dec("1")), b = l.b.value_or(Decimal()), v = l.q * l.p * k.multiplier;
        // The unit quantity, as on the date only.
        Decimal u = l.q;
        if (!o.dateRange && l.unit && !l.unit->isZero()) {
            // With lots of 7 and a quantity of 10, 10 / 7 rounds to 1: a unit of 1 is read as the
            // lot count, and the quantity 10 stands, while a unit of 3 is taken as 3. Any of the
            // contract's rows may explain the unit, not only the latest. A contract without rows
            // has nothing to explain it, so its unit counts as it is.
            std::vector<Decimal> lots;
            for (const Lot& m : book.lots)
                if (m.exchange == k.exchange && m.contract == k.name) lots.push_back(m.lot.isZero() ? dec("1000") : m.lot);
            bool lotCount = false;
            for (const Decimal& lot : lots)
                lotCount = lotCount || *l.unit == Decimal::divide(l.q, lot, 0, RoundingMode::HalfAwayFromZero);
            if (!lotCount) u = *l.unit;
        }
        // The legs' symbols are read without their blanks.
        Sums& x = positions[{l.client, o.dateRange ? QString() : l.symbol.trimmed(), o.dateRange ? QDate() : k.expiry,
                             o.dateRange ? k.name : QString(), k.multiplier, k.optionType, k.strike, close}];
        // The units go to the side of the unit's own sign, while the values below go by the sign
        // of the quantity. Over a range u is the quantity, so the two agree.
        if (u > Decimal()) x.pu += o.dateRange ? l.q : u;
        if (u < Decimal()) x.su -= o.dateRange ? l.q : u;
        x.nu += o.dateRange ? l.q : u;
        x.nq += l.q;
        if (l.q > Decimal()) x.pv += v * f + b, x.nv -= v * f + b;
        if (l.q < Decimal()) x.sv += v.abs() * f - b, x.nv += v.abs() * f - b;
        // A leg of quantity 0 belongs to neither side, but its brokerage still lowers the net
        // value.
        if (l.q.isZero()) x.nv -= b;
        x.nf += l.q * f;
        x.qc += l.q * close;
        x.qnp += l.q * l.p;
        x.vb += v + b;
        x.b += b;
        // Here the size comes from the quantity alone and the price keeps its sign, so a trade
        // below zero lowers the turnover. Closing legs are not counted.
        if (l.status == "11" || l.status == "12") x.tv += l.q.abs() * l.p * k.multiplier * f;
    }
    // The fee rate as the charge calculator picks it: the client's current row of the symbol, else its current
    // row without one, else the exchange's so; the row entered last of each.
    const auto feeOf = [&](const QString& client, const QString& symbol) {
        const auto applied = book.feeApplied.find(client);
        if (o.exchange != "MCX" || applied == book.feeApplied.end() || applied->second != "C") return Decimal();
        for (const QString& who : {client, QString()}) {
            std::optional<Decimal> ofSymbol, plain, any;
            for (const FeeRow& f : book.fees) {
                if (f.exchange != o.exchange || f.client != who || f.to != QDate(2050, 12, 31)) continue;
                if (f.symbol == symbol && !f.symbol.isEmpty()) ofSymbol = f.rate;
                if (f.symbol.isEmpty()) plain = f.rate;
                any = f.rate;
            }
            if (ofSymbol) return *ofSymbol;
            if (plain) return *plain;
            if (any) return *any;
        }
        return Decimal();
    };
    const auto ledgerSum = [&](const QString& client, const std::function<bool(const LedgerRow&)>& picks, bool credit) {
        Decimal sum;
        for (const LedgerRow& r : book.ledger)
            if (r.exchange == o.exchange && picks(r)) sum += (credit ? r.credit : r.debit).value_or(Decimal());
        return sum;
        Q_UNUSED(client);
    };
    const auto inPeriod = [&](const LedgerRow& r) { return r.day >= from && r.day <= to; };
    // One rate for the whole report, chosen by Date From: as on 09-03 MCX takes 10.3, and as on
    // 10-03, the day of the change, already 12.36.
    const Decimal staxRate = e.newStaxDate.isValid() && from < e.newStaxDate ? e.staxPerOld : e.staxPer;
    QStringList rows;
    for (const auto& [k, x] : positions) {
        // Open is judged on the net in units, not in quantities, so a position whose quantities
        // net to 0 may still show when its units do not.
        if (o.openOnly && x.nu.isZero()) continue;
        const Client* c = book.client(k.client);
        // Over a range the average includes the multiplier's values and the brokerage: 2030 / 20 =
        // 101.5. As on a date it is the plain average price, 200 / 2 = 100. The division keeps 12
        // places before the rounding to two, so that it does not round twice at the paisa.
        const Decimal avg = x.nq.isZero() ? Decimal()
                            : o.dateRange ? paisa(Decimal::divide(x.vb.abs(), (x.nq * k.multiplier).abs(), 12, RoundingMode::HalfAwayFromZero))
                                          : paisa(Decimal::divide(x.qnp.abs(), x.nq.abs(), 12, RoundingMode::HalfAwayFromZero));
        const Decimal mtm = paisa(x.nf * k.multiplier * k.close + x.nv);
        QStringList fields{k.client, c ? c->name : QString()};
        if (o.dateRange) {
            // The first exposure is for futures with an open quantity, the second for options sold
            // short. As the close of an option is 0 over a range, the second comes to 0 here.
            const Decimal expo = (x.nq * k.multiplier * k.close).abs();
            fields << k.contract << k.strike.toExactText() << k.multiplier.toExactText() << x.pu.toExactText()
                   << x.pv.toExactText() << x.su.toExactText() << x.sv.toExactText() << x.nu.toExactText()
                   << x.nv.toExactText() << paisa(k.optionType == "FX" && !x.nq.isZero() ? expo : Decimal()).toExactText()
                   << paisa(k.strike > Decimal() && x.nq < Decimal() ? expo : Decimal()).toExactText()
                   << k.close.toExactText() << avg.toExactText() << mtm.toExactText();
            const QString code = k.client;
            // Four ledger sums in the order of the last four range columns. The first two take
            // credits of the two tax accounts that name the client and have type F; the other two
            // take debits on the client's own account. The last one has no date test, so rows from
            // before the period count in full.
            fields << ledgerSum(code, [&](const LedgerRow& r) { return r.client == code && r.account == "STAXCHG" && inPeriod(r) && r.type == "F"; }, true).toExactText()
                   << ledgerSum(code, [&](const LedgerRow& r) { return r.client == code && r.account == "FEECTRL" && inPeriod(r) && r.type == "F"; }, true).toExactText()
                   << ledgerSum(code, [&](const LedgerRow& r) { return r.account == code && r.billNo == "FSTT" && inPeriod(r); }, false).toExactText()
                   << ledgerSum(code, [&](const LedgerRow& r) { return r.account == code && r.scrip == "F&OSTM"; }, false).toExactText();
        } else {
            // The service tax is shown once as brokerage times the percentage, undivided, and once
            // as the amount: a brokerage of 30 at 12.36 gives 370.8 and then 3.71. The fee's
            // charge is made of the turnover in the same way.
            const Decimal fee = feeOf(k.client, k.symbol), stax = x.b * staxRate;
            fields << k.symbol << k.expiry.toString("dd-MM-yyyy") << o.exchange << k.multiplier.toExactText()
                   << x.pu.toExactText() << x.pv.toExactText() << x.su.toExactText() << x.sv.toExactText()
                   << x.nu.toExactText() << x.nv.toExactText()
                   << paisa(k.optionType == "FX" && !x.nq.isZero() ? x.qc.abs() : Decimal()).toExactText()
                   << avg.toExactText() << k.close.toExactText() << mtm.toExactText() << paisa(x.b).toExactText()
                   << stax.toExactText() << x.tv.toExactText() << fee.toExactText()
                   << paisa(stax * dec("0.01")).toExactText() << paisa(x.tv * fee * dec("0.01")).toExactText();
        }
        rows << fields.join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A report's rows as text, the named columns in order: a number as it stands (the `toEightPlaces` columns, divided
// by the lot, rounded to eight places), a date dd-mm-yyyy, anything else as its text; sorted.
QStringList sortedRows(const report::ReportTable& table, const QStringList& columns,
                       const QStringList& toEightPlaces = {}) {
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList fields;
        for (const QString& name : columns) {
            const int i = table.columnIndex(name);
            const QVariant value = table.row(r).at(i);
            const report::ColumnType type = table.columns().at(size_t(i)).type;
            if (type == report::ColumnType::Number && !value.isNull()) {
                const Decimal d = *Decimal::fromVariant(value);
                fields << (toEightPlaces.contains(name) ? d.rounded(8, RoundingMode::HalfAwayFromZero) : d).toExactText();
            } else if (type == report::ColumnType::Date) {
                fields << value.toDate().toString("dd-MM-yyyy");
            } else {
                fields << value.toString();
            }
        }
        rows << fields.join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The two column lists follow the field order of oracleChargesRows for the same mode, so a field
// added there needs its column at the same place here.
QStringList chargesRows(TestCompany& company, const positions::ChargesOptions& o) {
    const QStringList columns =
        o.dateRange ? QStringList{"CODE", "NAME", "SECURITYNAME", "STRK", "MULTIPLIER", "PURQTY", "PUR_VALUE",
                                  "SALEQTY", "SALE_VALUE", "NET_QTY", "NET_VALUE", "FUT_EXPO", "OPT_EXPO",
                                  "CLOSE_RATE", "AVGRATE", "MTM", "BROK", "NSETAX", "STT", "OTHER"}
                    : QStringList{"CODE", "NAME", "SYMBOL", "EXPIRYDATE", "EXCHANGE", "MULTIPLIER", "PURQTY",
                                  "PUR_VALUE", "SALEQTY", "SALE_VALUE", "NET_QTY", "NET_VALUE", "FUT_EXPO", "AVGRATE",
                                  "CLOSE_RATE", "MTM", "BROK", "STAX", "TURNOVER", "TURNPER", "STAX_AMT", "TURN_CHG"};
    return sortedRows(positions::chargesNetposfo(company.session(), o).table, columns);
}

// "Net Position Summary": the position rows per client, contract, user id, factor and series, summed by the
// summary's kind and shown at the grid's places. A line of several positions shows the average of all its legs;
// with "Include BF/CF" the first day's brought-forward legs count once; the turnover adds each leg's size.
QStringList oracleSummaryRows(const Book& book, const positions::SummaryOptions& o) {
    using positions::SummaryKind;
    const QDate from = dayOf(o.dateFrom), to = dayOf(o.dateTo), closDay = dayOf(o.closDate);
    struct Position {
        QString client, name, symbol;
        QDate expiry;
        QString exchange, userId;
        Decimal close, multiplier;
        std::optional<Decimal> factor;
        QString branch, group, optionType;
        Decimal strike;
        bool firstDay;  // of the first day's brought-forward part
        auto tie() const {
            return std::tie(client, name, symbol, expiry, exchange, userId, close, multiplier, factor, branch, group,
                            optionType, strike, firstDay);
        }
        bool operator<(const Position& o) const { return tie() < o.tie(); }
    };
    struct Sums {
        Decimal pu, pv, su, sv, nq, nv, mtm, tv, qp;
        std::optional<Decimal> brok;
    };
    std::map<Position, Sums> positions;
    // With BF/CF included, the brought-forward legs of the first day are already among the
    // period's legs. The separate part is therefore used only without them; otherwise these legs
    // would count twice.
    const bool withFirstDay = !o.asOn && o.firstBf && !o.includeBfCf;
    for (const Leg& l : book.legs) {
        const Contract& k = *l.contract;
        // As on a date, a contract expiring on that day is already gone here, where oracleRows
        // still keeps it.
        const bool period = o.asOn ? l.date <= from && k.expiry > from : l.date >= from && l.date <= to;
        const bool firstDay = withFirstDay && l.status == "BF" && l.date == from;
        // A leg is tried for the period first and for the first day's part second. It cannot pass
        // both: when the second part is in use, the period takes no BF leg.
        for (const bool part : {false, true}) {
            if (part ? !firstDay : !period) continue;
            if (!part) {
                // The AS/EX box counts only while BF/CF is not ticked. A leg without a status
                // never passes.
                QStringList statuses{"11", "12", "CL"};
                if (o.includeBfCf) statuses << "BF" << "CF";
                else if (o.includeAsEx) statuses << "AS" << "EX";
                if (!statuses.contains(l.status)) continue;
            }
            // The typed letters and the legs' symbols are read without their blanks.
            const QString symbol = l.symbol.trimmed();
            // The two currency pairs appear only among the period's legs and only with BF/CF
            // included.
            if ((part || !o.includeBfCf) && (symbol == "DINREUR" || symbol == "DINRGBP")) continue;
            if (o.exchange != "ALL" && k.exchange != o.exchange) continue;
            if (l.client == book.exchange(k.exchange).clearing) continue;
            const Client* c = book.client(l.client);
            if (!o.group.isEmpty() && (!c || c->group != o.group)) continue;
            if (!o.client.isEmpty() && l.client != o.client) continue;
            if (!o.branch.isEmpty() && (!c || c->branch != o.branch)) continue;
            // Letters from the start of the symbol are enough: SIL finds SILVER, and GOLD would
            // find GOLDM as well.
            if (!o.symbol.trimmed().isEmpty() && !symbol.startsWith(o.symbol.trimmed())) continue;
            if (!o.expiry.isEmpty() && k.expiry != dayOf(o.expiry)) continue;
            const Decimal close = book.price(closDay, &k).value_or(Decimal());
            // With BF/CF included a missing factor stays missing in the key, so legs without one
            // and legs storing 1 form two positions. That shows in the sale value, made absolute
            // for each position.
            std::optional<Decimal> factor = l.f;
            if (part || !o.includeBfCf) factor = factor.value_or(dec("1"));
            const QString branch = !c || c->branch.isEmpty() ? "BL" : c->branch;
            Sums& x = positions[{l.client, c ? c->name : QString(), symbol, k.expiry, k.exchange, l.userId, close,
                                 k.multiplier, factor, branch, c ? c->group : QString(), k.optionType, k.strike, part}];
            const Decimal f = l.f.value_or(dec("1")), v = l.q * l.p * k.multiplier * f;
            if (l.q > Decimal()) x.pu += l.q, x.pv += v;
            if (l.q < Decimal()) x.su -= l.q, x.sv += v;  // the abs of the position's sum, taken below
            x.nq += l.q;
            x.nv -= l.q * l.p * k.multiplier;
            // The close is used only for a strike of 0, so options are valued at nothing and show
            // what was paid or received. The brokerage comes off here and is added back in one of
            // the grid's columns below.
            x.mtm += l.q * (k.strike.isZero() ? close : Decimal()) * k.multiplier * f - v - l.b.value_or(Decimal());
            // Turnover takes status 11 alone, without the factor, and nothing from the first day's
            // part.
            if (!part && l.status == "11") x.tv += (l.q * l.p * k.multiplier).abs();
            x.qp += l.q * l.p;
            if (l.b) x.brok = x.brok.value_or(Decimal()) + *l.b;
        }
    }
    struct Line {
        QStringList key;
        Sums sums;
        bool any = false;
    };
    std::map<QStringList, Sums> lines;
    const auto four = [](const Decimal& d) { return d.rounded(4, RoundingMode::HalfAwayFromZero).toText(4); };
    // Copies of key and sums, because the sale value is turned absolute here before positions are
    // joined into lines. Joining first would let sales of opposite sign in two positions cancel.
    for (auto [k, x] : positions) {
        x.sv = x.sv.abs();
        QStringList key;
        // Summarised goes before symbol-wise, and both go before the summary's kind. The fields
        // dropped from the key, such as factor and user id, are what the line adds over.
        if (o.summarised) {
            key = {k.client, k.name, k.branch, k.group};
        } else if (o.symbolWise) {
            key = {k.client, k.name, k.symbol, k.expiry.toString("dd-MM-yyyy"), k.strike.toExactText(), k.optionType,
                   k.branch, k.group};
        } else {
            // The consolidated kind has neither code nor name, so its lines join the same contract
            // over the clients of a branch and group.
            const QString code = o.kind == SummaryKind::ClientWise ? k.client : o.kind == SummaryKind::UserIdWise ? k.userId : QString();
            key = {code, o.kind == SummaryKind::ClientWise ? k.name : QString(), k.symbol, k.expiry.toString("dd-MM-yyyy"),
                   k.exchange, k.strike.toExactText(), k.optionType, k.close.toExactText(), k.branch, k.group};
        }
        Sums& line = lines[key];
        line.pu += x.pu, line.pv += x.pv, line.su += x.su, line.sv += x.sv, line.nq += x.nq, line.nv += x.nv;
        line.mtm += x.mtm, line.tv += x.tv, line.qp += x.qp;
        if (x.brok) line.brok = line.brok.value_or(Decimal()) + *x.brok;
    }
    QStringList rows;
    for (const auto& [key, x] : lines) {
        QStringList cells;
        if (o.summarised) {
            cells = {key[0], key[1], x.nq.toExactText(), four(x.mtm), key[2], key[3]};
        } else if (o.symbolWise) {
            cells = {key[0], key[1], key[2], key[3], key[4], key[5], x.nq.toExactText(), four(x.mtm), key[6], key[7]};
        } else {
            const Decimal avg = x.nq.isZero() ? Decimal()
                                              : Decimal::divide(x.qp.abs(), x.nq.abs(), 4, RoundingMode::HalfAwayFromZero);
            // The mark-to-market before brokerage is made of two figures already rounded, the one
            // to four places and the other to two: 12.34565 and 30 give 12.3457 + 30.00 = 42.3457.
            const Decimal mtm4 = x.mtm.rounded(4, RoundingMode::HalfAwayFromZero);
            const Decimal brok2 = x.brok.value_or(Decimal()).rounded(2, RoundingMode::HalfAwayFromZero);
            cells = {key[0], key[1], key[2], key[3], key[4], key[5], key[6], x.pu.toExactText(), four(x.pv),
                     x.su.toExactText(), four(x.sv), x.nq.toExactText(), four(x.nv), four(avg), four(dec(key[7])),
                     (mtm4 + brok2).toText(4), x.brok ? four(*x.brok) : QString(), four(x.mtm), four(x.tv), key[8], key[9]};
        }
        rows << cells.join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The grid's rows, each cell as shown; a number written without places (a quantity, a strike) read as its value.
QStringList summaryGridRows(TestCompany& company, const positions::SummaryOptions& o) {
    const positions::SummaryGrid grid = positions::netPositionSummary(company.session(), o);
    // These columns come without fixed places, so their cells are parsed and written again in the
    // oracle's form. The other cells are compared letter for letter, trailing zeros included.
    const std::set<QString> asStored{"Pur Qty", "Sale Qty", "Net Qty", "StrikePrice", "Strike Price"};
    QStringList rows;
    for (const QStringList& row : grid.rows) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i)
            cells << (asStored.count(grid.headings.value(i)) && !row[i].isEmpty() ? dec(row[i]).toExactText() : row[i]);
        rows << cells.join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// "Net Position(Actual Qty)": lots are the position's units over the contract's latest market lot, values in
// money at the legs' factors; a "Pay" client's brokerage counts at its size; the fee goes by each leg's trade
// date; each series is a position of its own; mark-to-market, brokerage, service tax and stamp duty are at the
// paisa the report prints.
QStringList oracleLotsRows(const Book& book, const NetPositionOptions& o) {
    const QDate from = dayOf(o.dateFrom), to = dayOf(o.dateTo), closDay = dayOf(o.closPriceDate);
    const Exchange& e = book.exchange(o.exchange);
    // The same spans as storeBook writes to STAXMST. They decide whether an ordinary leg appears
    // at all, not just its tax.
    const std::vector<TaxSpan> taxSpans{{"MCX", QDate(2026, 1, 1), QDate(2026, 3, 11)},
                                        {"MCX", QDate(2026, 3, 13), QDate(2050, 12, 31)},
                                        {"NCDEX", QDate(2026, 1, 1), QDate(2050, 12, 31)}};
    struct LotsKey {
        QString client, symbol;
        QDate expiry;
        Decimal multiplier, close, lot, strike;
        QString optionType;
        auto tie() const { return std::tie(client, symbol, expiry, multiplier, close, lot, strike, optionType); }
        bool operator<(const LotsKey& o) const { return tie() < o.tie(); }
    };
    struct Sums {
        Decimal pu, su, nu, nqf, pv, sv, expo, mtm, brok, stax, tv, stamp, fee;
    };
    std::map<LotsKey, Sums> combined;
    enum class LegSet { Ordinary, FirstBf, LastCf };
    for (const LegSet legSet : {LegSet::Ordinary, LegSet::FirstBf, LegSet::LastCf}) {
        if ((legSet == LegSet::FirstBf && !o.firstBf()) || (legSet == LegSet::LastCf && !o.lastCf())) continue;
        std::map<LotsKey, Sums> groups;  // the set's groups, the symbol as stored
        for (const Leg& l : book.legs) {
            const Contract& k = *l.contract;
            if (k.exchange != o.exchange || l.remark == "PS03") continue;
            if (!o.expiryDate.isEmpty() && k.expiry != dayOf(o.expiryDate)) continue;
            const Client* c = book.client(l.client);
            if (!o.branch.isEmpty() && (!c || c->branch != o.branch)) continue;
            if (!o.group.isEmpty() && (!c || c->group != o.group)) continue;
            if (!o.contract.isEmpty() && k.name != o.contract) continue;
            if (!o.clientFrom.isEmpty() && (l.client < o.clientFrom || l.client > o.clientTo)) continue;
            if (!o.symbol.trimmed().isEmpty() && l.symbol.trimmed() != o.symbol.trimmed()) continue;
            if (!o.showExchange && l.client == e.clearing) continue;
            // The client's settings of the exchange and the contract's master row are required.
            const Client* withSettings = nullptr;
            for (const Client& any : book.clients)
                if (any.code == l.client && any.settings.count(k.exchange)) withSettings = &any;
            if (!withSettings) continue;
            std::optional<Decimal> lot;
            for (const Lot& m : book.lots)
                if (m.exchange == k.exchange && m.contract == k.name) lot = m.lot;
            // SOYAMAR has no lot, so its legs leave the report altogether. That also keeps the
            // division into lots from lacking a divisor.
            if (!lot) continue;
            if (legSet == LegSet::Ordinary) {
                if (o.dates() == DateSelection::AsOnDate ? (l.date > from || k.expiry < from) : (l.date < from || l.date > to))
                    continue;
                if (!o.includeBfCf() && (l.status.isEmpty() || l.status == "BF" || l.status == "CF")) continue;
                if (!o.includeCl && (l.status.isEmpty() || l.status == "CL")) continue;
                // An MCX leg of 12-03 falls between the two spans and is left out. The BF and CF
                // sets do not pass through this test, so their legs of that day stay.
                bool covered = false;
                for (const TaxSpan& t : taxSpans) covered = covered || (t.exchange == k.exchange && l.date >= t.from && l.date <= t.to);
                if (!covered) continue;
            } else if (legSet == LegSet::FirstBf ? (l.status != "BF" || l.date != from) : (l.status != "CF" || l.date != to)) {
                continue;
            }
            const Settings s = withSettings->settings.at(k.exchange);
            const QString method = s.brokerage.isEmpty() ? "Charge" : s.brokerage;
            const Decimal close = book.price(closDay, &k).value_or(Decimal());
            const Decimal f = l.f.value_or(dec("1")), b = l.b.value_or(Decimal());
            const Decimal value = l.q * l.p * k.multiplier * f;  // NETPRICE is the trade price in this book
            Sums& x = groups[{l.client, l.symbol, k.expiry, k.multiplier, close, *lot, k.strike, k.optionType}];
            if (l.q > Decimal()) x.pu += l.q;
            if (l.q < Decimal()) x.su -= l.q;
            x.nu += l.q;
            x.nqf += l.q * f;
            if (legSet == LegSet::Ordinary) {
                // A "Pay" client's brokerage is taken off by its size whichever sign it is stored
                // with; "Charge" adds it as stored; another method leaves the value alone. For a
                // value of 2000 and a stored -30, "Pay" gives 1970.
                const Decimal adjusted = method == "Pay" ? value - b.abs() : method == "Charge" ? value + b : value;
                if (l.q > Decimal()) x.pv += o.mktRateBasis ? value : adjusted.abs();
                if (l.q < Decimal()) x.sv += o.mktRateBasis ? value.abs() : adjusted.abs();
                // On the market rate basis the brokerage stays out of the mark-to-market as well,
                // where oracleRows differs only in how it writes the same figure. Otherwise it
                // comes off as stored, whatever the method.
                x.mtm += l.q * f * close * k.multiplier - value - (o.mktRateBasis ? Decimal() : b);
                x.brok += method == "Charge" ? b : method == "Pay" ? -b.abs() : Decimal();
                const Decimal staxBase = s.stax.isEmpty() || s.stax == "Charge" ? b : s.stax == "Pay" ? -b.abs() : Decimal();
                const Decimal rate = e.newStaxDate.isValid() && l.date > e.newStaxDate ? e.staxPer : e.staxPerOld;
                x.stax += staxBase * rate * dec("0.01");
                // Turnover leaves closing legs out and, like the stamp below, is taken at the
                // leg's factor, where oracleRows takes both without it.
                const Decimal turnover = l.status == "11" || l.status == "12" ? value.abs() : Decimal();
                x.tv += turnover;
                if (l.status == "11" && (s.stamp == "C" || s.stamp == "P")) {
                    const Decimal stamp = value.abs() * e.stampPer * dec("0.01");
                    x.stamp += s.stamp == "C" ? stamp : -stamp;
                }
                // One fee row a leg: the client's own covering the day, else the exchange's; the latest entered.
                std::optional<Decimal> own, common;
                for (const FeeRow& r : book.fees) {
                    if (r.exchange != k.exchange || r.from > l.date || r.to < l.date) continue;
                    if (r.client == l.client) own = r.rate;
                    if (r.client.isEmpty()) common = r.rate;
                }
                const Decimal rateOfRow = own ? *own : common.value_or(Decimal());
                const auto applied = book.feeApplied.find(l.client);
                const QString flag = k.exchange == "MCX" && applied != book.feeApplied.end() ? applied->second : QString();
                const Decimal fee = flag == "C" ? rateOfRow : flag == "P" ? -rateOfRow : Decimal();
                x.fee += turnover * fee * dec("0.01");
            } else {
                // Brought and carried legs are valued without brokerage. They add nothing to tax,
                // turnover, stamp or fee, and their brokerage follows the stax method with an
                // empty one counting nothing.
                if (l.q > Decimal()) x.pv += value;
                if (l.q < Decimal()) x.sv += value;  // the abs of the group's sum, taken below
                x.mtm += l.q * f * close * k.multiplier - value;
                x.brok += s.stax == "Charge" ? b : s.stax == "Pay" ? -b.abs() : Decimal();
            }
        }
        for (const auto& [key, sums] : groups) {
            Sums x = sums;
            if (legSet != LegSet::Ordinary) x.sv = x.sv.abs();
            if (legSet == LegSet::Ordinary) x.expo = (x.nu * key.close * key.multiplier).abs();
            // A group that fails is dropped before joining. With "open only", ordinary legs
            // netting to 0 leave the report even though brought-forward legs of the same position
            // are open; the position then shows the brought-forward figures alone.
            if (o.openOnly() && x.nu.isZero()) continue;
            if (o.zeroOnly() && !x.nu.isZero()) continue;
            LotsKey k = key;
            k.symbol = k.symbol.trimmed();
            Sums& y = combined[k];
            y.pu += x.pu, y.su += x.su, y.nu += x.nu, y.nqf += x.nqf, y.pv += x.pv, y.sv += x.sv, y.expo += x.expo;
            y.mtm += x.mtm, y.brok += x.brok, y.stax += x.stax, y.tv += x.tv, y.stamp += x.stamp, y.fee += x.fee;
        }
    }
    // Ten units in a lot of 7 are 1.42857143 lots. Only the three quantities are divided; the
    // average is worked out from units.
    const auto lots = [](const Decimal& units, const Decimal& lot) {
        return Decimal::divide(units, lot, 8, RoundingMode::HalfAwayFromZero).toExactText();
    };
    QStringList rows;
    for (const auto& [k, x] : combined) {
        if (o.openOnly() && x.nu.isZero()) continue;
        if (o.zeroOnly() && !x.nu.isZero()) continue;
        const Client* c = book.client(k.client);
        const QString branch = !c || c->branch.isEmpty() ? "HO" : c->branch;
        // The divisor uses the quantities at their factors, so the average of a currency pair
        // comes back to its own price. The net is tested in plain units, which also decide open or
        // zero.
        const Decimal avg = x.nu.isZero() ? Decimal()
                                          : Decimal::divide((x.sv - x.pv).abs(), (x.nqf * k.multiplier).abs(), 8,
                                                            RoundingMode::HalfAwayFromZero);
        rows << QStringList{k.client, c ? c->name : QString(), branch, c ? c->group : QString(), k.symbol,
                            k.expiry.toString("dd-MM-yyyy"), k.multiplier.toExactText(), lots(x.pu, k.lot),
                            x.pv.toExactText(), lots(x.su, k.lot), x.sv.toExactText(), lots(x.nu, k.lot),
                            avg.toExactText(), (x.sv - x.pv).toExactText(), k.close.toExactText(),
                            paisa(x.mtm).toExactText(), paisa(x.brok).toExactText(), paisa(x.stax).toExactText(),
                            x.tv.toExactText(), paisa(x.stamp).toExactText(), x.fee.toExactText(), x.expo.toExactText()}
                    .join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList lotsReportRows(TestCompany& company, const NetPositionOptions& o) {
    const QStringList columns{"CODE", "NAME", "BRANCH", "GROUPCLIENT", "symbol", "EXPIRYDATE", "MULTIPLIER", "purqty",
                              "pur_value", "saleqty", "sale_value", "net_qty", "AVGRATE", "net_value", "close_rate",
                              "mtm", "brok", "stax", "turnover", "stamp", "turnper", "expo"};
    // AVGRATE is not divided by the lot but is a quotient too, so it needs the same rounding to
    // eight places.
    const QStringList divided{"purqty", "saleqty", "net_qty", "AVGRATE"};
    const Outcome<report::Report> report = positions::lotsNetposfo(company.session(), o);
    return sortedRows(report.value().table, columns, divided);
}

// "Client Net": each account's net units per symbol and expiry on the date, over every exchange chosen, the
// exchanges' clearing member codes left out unless asked for.
QStringList oracleClientNetRows(const Book& book, const positions::ClientNetRequest& r) {
    std::map<std::tuple<QString, QString, QDate>, Decimal> nets;
    for (const Leg& l : book.legs) {
        const Contract& k = *l.contract;
        if (l.date > r.onDate || k.expiry < r.onDate) continue;
        if (l.status.isEmpty() || l.status == "BF" || l.status == "CF" || l.status == "CL") continue;
        if (r.exchange != "All" && k.exchange != r.exchange) continue;
        if (!r.client.isEmpty() && l.client != r.client) continue;
        // The typed box and the legs' symbols are read without their blanks.
        if (!r.symbol.trimmed().isEmpty() && l.symbol.trimmed() != r.symbol.trimmed()) continue;
        // The clearing code of any exchange is left out, on whichever exchange the leg was traded.
        // An MCX leg of NCDCLR therefore goes too, where the position itself would keep it.
        bool clearing = false;
        for (const Exchange& e : book.exchanges) clearing = clearing || e.clearing == l.client;
        if (clearing && !r.clearingCodes) continue;
        if (!book.client(l.client)) continue;
        nets[{l.client, l.symbol.trimmed(), k.expiry}] += l.q;
    }
    QStringList rows;
    for (const auto& [key, net] : nets) {
        const auto& [client, symbol, expiry] = key;
        if (net.isZero()) continue;
        rows << QStringList{client, book.client(client)->name, symbol, expiry.toString("dd-MM-yyyy"), net.toExactText()}
                    .join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList clientNetRows(TestCompany& company, const positions::ClientNetRequest& r) {
    const report::Report report = positions::clntnetpos(company.session(), r);
    QStringList rows;
    for (int i = 0; i < report.table.rowCount(); ++i) {
        const QVariantList& row = report.table.row(i);
        rows << QStringList{row.at(0).toString(), row.at(1).toString(), row.at(2).toString(),
                            row.at(3).toDate().toString("dd-MM-yyyy"), Decimal::fromVariant(row.at(4))->toExactText()}
                    .join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// "Net Position on Actual Basis": a contract's legs walked in entry order, the smaller side squared first in,
// first out. The crossing leg's excess comes off at the value's own basis (net price times multiplier), and the
// open remainder (that excess and the later legs of the larger side) is averaged weighted by its quantities and
// valued with the multiplier, so that the open value is the legs' own; a "Pay" client's service tax goes by the
// size of the brokerage stored negative. Each leg takes the price of its own series.
std::vector<QString> oracleActualFigures(const Book& book, const positions::ActualOptions& o, const QString& contract) {
    const Exchange& e = book.exchange(o.exchange);
    std::vector<const Leg*> rows;
    Decimal bought, sold;
    for (const Leg& l : book.legs) {
        const Contract& k = *l.contract;
        if (k.exchange != o.exchange || l.client != o.client || k.name != contract) continue;
        const bool statusOk = !l.status.isEmpty() && l.status != "BF" && l.status != "CF";
        // Over a range closing legs count and the expiry does not matter. As on a date closing
        // legs are out, and the contract must not have expired before the first date.
        const bool period = statusOk && (o.dateRange ? l.date >= o.dateFrom && l.date <= o.dateTo
                                                     : k.expiry >= o.dateFrom && l.date <= o.dateTo && l.status != "CL");
        const bool brought = o.firstBf && l.status == "BF" && l.date == o.dateFrom;
        if (!period && !brought) continue;
        // Only one of the two can be true for a leg, since the period takes no BF leg, so a
        // quantity is added once.
        for (const bool part : {period, brought}) {
            if (!part) continue;
            if (l.q > Decimal()) bought += l.q;
            if (l.q < Decimal()) sold -= l.q;
        }
        // The walk's period rows need the client's settings of the exchange; its brought-forward rows do not.
        bool settings = false;
        // The totals above are taken before this test. A client without settings for the exchange,
        // such as D001 on NCDEX, thus has quantities but no period legs to walk, and its values
        // stay 0.
        for (const Client& any : book.clients) settings = settings || (any.code == l.client && any.settings.count(k.exchange));
        if ((period && settings) || brought) rows.push_back(&l);
    }
    // In entry order (the book's legs are stored in it); a brought-forward row bears no service tax.
    std::vector<std::pair<const Leg*, bool>> walk;
    for (const Leg* l : rows) walk.push_back({l, l->status == "BF"});
    Decimal squaredQty, balanceQty, purchaseValue, saleValue, averageRate, balanceValue, closingRate, multiplier = dec("1"),
                                                                                                  serviceTax;
    Decimal openQty, openValue;
    if (!walk.empty()) {
        const Leg& first = *walk.front().first;
        // The closing rate and multiplier come from the first leg walked. With nothing to walk
        // they stay at 0 and 1.
        closingRate = book.price(o.closingDate, first.contract).value_or(Decimal());
        multiplier = first.contract->multiplier;
    }
    // An empty stax method counts nothing here, unlike in oracleRows. "Pay" uses the brokerage's
    // size and always yields a tax of 0 or below.
    const auto staxOf = [&](const Leg& l, bool broughtRow) {
        if (broughtRow) return Decimal();
        Settings s;
        for (const Client& any : book.clients)
            if (any.code == l.client && any.settings.count(l.contract->exchange)) s = any.settings.at(l.contract->exchange);
        Decimal b = l.b.value_or(Decimal());
        b = s.stax == "Charge" ? b : s.stax == "Pay" ? -b.abs() : Decimal();
        const Decimal rate = e.newStaxDate.isValid() && l.date > e.newStaxDate ? e.staxPer : e.staxPerOld;
        return b * rate * dec("0.01");
    };
    // A purchase's value as it stands, a sale's turned round: a sale at a price below zero costs the client, and
    // its actual P/L (sale less purchase value) shows it so, where the absolute value would show it as a gain.
    const auto valueOf = [](const Leg& l) {
        const Decimal v = l.q * l.p * l.contract->multiplier;
        return l.q < Decimal() ? -v : v;
    };
    // Equal sides are squared in full: the values are plain sums and the balance, average and
    // balance value stay 0. A contract with no quantity on either side ends here as well.
    if (bought == sold) {
        for (const auto& [l, brought] : walk) {
            if (l->q > Decimal()) purchaseValue += valueOf(*l);
            if (l->q < Decimal()) saleValue += valueOf(*l);
            serviceTax += staxOf(*l, brought);
        }
        squaredQty = bought;
    } else {
        const bool boughtMore = bought > sold;
        const Decimal smaller = boughtMore ? sold : bought;
        // With one side only there is nothing to square, so the purchase and sale values stay 0
        // and the whole quantity is open, negative for sales.
        if (smaller.isZero()) {
            balanceQty = boughtMore ? bought : -sold;
            for (const auto& [l, brought] : walk) {
                openQty += l->q.abs();
                openValue += l->q.abs() * l->p;
                serviceTax += staxOf(*l, brought);
            }
        } else {
            // Take purchases of 3 at 100 and 5 at 110, sales of 5, multiplier 10. The first
            // purchase brings running to 3 and the value to 3000. The second brings 8 and 8500,
            // which is 3 past the 5 to square, so 3 x 110 x 10 comes off and leaves 5200. The 3
            // left open average 110.
            Decimal running;
            bool squared = false;
            for (const auto& [l, brought] : walk) {
                const bool largerSide = boughtMore ? l->q > Decimal() : l->q < Decimal();
                const Decimal qty = largerSide ? l->q.abs() : Decimal();
                Decimal& squaredValue = boughtMore ? purchaseValue : saleValue;
                running += qty;
                if (largerSide && !squared) squaredValue += valueOf(*l);
                if (!largerSide && !l->q.isZero()) (boughtMore ? saleValue : purchaseValue) += valueOf(*l);
                // Reads squared as the earlier legs left it, so this line must stand before the
                // flag is set. The leg that reaches the smaller side exactly is wholly squared,
                // and only later legs of the larger side count as open; the crossing leg gives
                // just its excess, below.
                if (!qty.isZero() && squared) openQty += qty, openValue += qty * l->p;
                if (running == smaller) {
                    squared = true;
                } else if (running > smaller && !squared) {
                    squared = true;
                    const Decimal excess = running - smaller;
                    squaredValue -= excess * l->p * l->contract->multiplier;  // NETPRICE is the trade price here
                    openQty += excess, openValue += excess * l->p;
                }
                serviceTax += staxOf(*l, brought);
            }
            balanceQty = bought - sold;
        }
        squaredQty = smaller;
        // The balance value is worked out from the open value itself and not from the rounded
        // average, so the average's rounding does not grow with the quantity. Three open at a
        // value of 330 with multiplier 10 give 3 x 330 x 10 / 3 = 3300. Nothing open leaves both
        // at 0.
        if (!openQty.isZero()) {
            averageRate = Decimal::divide(openValue, openQty, 8, RoundingMode::HalfAwayFromZero);
            balanceValue = Decimal::divide(balanceQty * openValue * multiplier, openQty, 6, RoundingMode::HalfAwayFromZero);
        }
    }
    return {squaredQty.toExactText(), sold.toExactText(), balanceQty.toExactText(), purchaseValue.toExactText(),
            saleValue.toExactText(), averageRate.toExactText(), balanceValue.toExactText(), closingRate.toExactText(),
            multiplier.toExactText(), serviceTax.toExactText()};
}

// The average and the balance value are quotients and are brought to the oracle's eight and six
// places. The other figures must agree exactly.
std::vector<QString> actualFigures(const positions::ActualFigures& f) {
    const auto at = [](const Decimal& d, int places) { return d.rounded(places, RoundingMode::HalfAwayFromZero).toExactText(); };
    return {f.squaredQty.toExactText(), f.soldQty.toExactText(), f.balanceQty.toExactText(), f.purchaseValue.toExactText(),
            f.saleValue.toExactText(), at(f.averageRate, 8), at(f.balanceValue, 6), f.closingRate.toExactText(),
            f.multiplier.toExactText(), f.serviceTax.toExactText()};
}

// set changes only what the case is about; the test lays the common options first and then calls
// it.
struct Case {
    const char* name;
    std::function<void(NetPositionOptions&)> set;
};

// Both lists must be sorted, as set_difference needs it. It counts repeated rows, so a row that
// comes twice where the oracle has it once shows up as extra. Only the rows that differ are
// printed, the oracle's first.
void expectSameRows(const char* name, const QStringList& expected, const QStringList& actual) {
    if (expected == actual) return;
    QStringList missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    ADD_FAILURE() << "seed " << kSeed << ", " << name << "\n  oracle: " << missing.join("\n  oracle: ").toStdString()
                  << "\n  query:  " << extra.join("\n  query:  ").toStdString();
}

// Prices are those of the day itself. A case that moves the date has to move closPriceDate too if
// it wants that day's prices.
NetPositionOptions asOn(const QString& exchange, const QString& day) {
    NetPositionOptions o;
    o.exchange = exchange;
    o.chooseDates(DateSelection::AsOnDate);
    o.dateFrom = day;
    o.closPriceDate = day;
    return o;
}

// The book is stored once and the cases only read it, so their order does not matter. Each starts
// again from as on 11-03 for MCX.
TEST(NetPositionOracle, EveryFigureOfAGeneratedBookMatchesTheOracle) {
    TestCompany company;
    const Book book = makeBook(kSeed);
    storeBook(company, book);
    // Sets the closing price date to the end of the range, so a case that wants another day's
    // prices has to set them after calling this.
    const auto range = [](NetPositionOptions& o, const QString& from, const QString& to) {
        o.chooseDates(DateSelection::DateRange);
        o.dateFrom = from;
        o.dateTo = to;
        o.closPriceDate = to;
    };
    const std::vector<Case> cases{
        {"as on, MCX", [](NetPositionOptions&) {}},
        {"as on the short future's expiry, All, BF/CF, CL, the clearing accounts",
         [](NetPositionOptions& o) {
             o.exchange = "All";
             o.setIncludeBfCf(true);
             o.includeCl = true;
             o.showExchange = true;
         }},
        {"as on the day after the short future's expiry, mkt rate, RS13", [](NetPositionOptions& o) {
             o.dateFrom = o.closPriceDate = "12-03-2026";
             o.mktRateBasis = true;
             o.marginType = "RS13";
         }},
        {"range, All, 1st BF and Last CF, prices of a middle day", [&](NetPositionOptions& o) {
             o.exchange = "All";
             range(o, "10-03-2026", "12-03-2026");
             o.setFirstBf(true);
             o.setLastCf(true);
             o.closPriceDate = "11-03-2026";
         }},
        {"range, MCX, Auto BF, CL, open only, by branch and group", [&](NetPositionOptions& o) {
             range(o, "11-03-2026", "13-03-2026");
             o.setAutoBf(true);
             o.prevPriceDate = "10-03-2026";
             o.includeCl = true;
             o.setOpenOnly(true);
             o.order = ReportOrder::BranchGroupClient;
         }},
        {"range, All, every set, mkt rate, by user id", [&](NetPositionOptions& o) {
             o.exchange = "All";
             range(o, "10-03-2026", "13-03-2026");
             o.setFirstBf(true);
             o.setLastCf(true);
             o.setAutoBf(true);
             o.mktRateBasis = true;
             o.useridWise = true;
             o.order = ReportOrder::ClientName;
         }},
        {"range, All, Auto BF, zero only, the clearing accounts", [&](NetPositionOptions& o) {
             o.exchange = "All";
             range(o, "09-03-2026", "13-03-2026");
             o.setAutoBf(true);
             o.setZeroOnly(true);
             o.showExchange = true;
         }},
        {"as on, NCDEX, Auto BF kept ticked", [&](NetPositionOptions& o) {
             o.exchange = "NCDEX";
             o.dateFrom = o.closPriceDate = "12-03-2026";
             o.setAutoBf(true);
             o.prevPriceDate = "11-03-2026";
         }},
        {"range, All, the financial balance, one user id, Auto BF", [&](NetPositionOptions& o) {
             o.exchange = "All";
             range(o, "10-03-2026", "12-03-2026");
             o.showFinancialBal = true;
             o.userId = "U1";
             o.setAutoBf(true);
         }},
        {"as on, the financial balance by user id", [](NetPositionOptions& o) {
             o.showFinancialBal = true;
             o.useridWise = true;
         }},
        {"range, All, clients B to D of group G1, by user id", [&](NetPositionOptions& o) {
             o.exchange = "All";
             range(o, "09-03-2026", "13-03-2026");
             o.clientFrom = "B001";
             o.clientTo = "D001";
             o.group = "G1";
             o.useridWise = true;
             o.includeCl = true;
         }},
    };
    // Oracle and statement get the very same options, so a switch the options turn off by
    // themselves is off for both.
    for (const Case& c : cases) {
        NetPositionOptions o = asOn("MCX", "11-03-2026");
        c.set(o);
        expectSameRows(c.name, oracleRows(book, o), statementRows(company, o));
    }
}

TEST(NetPositionOracle, TheDateRangeWithTaxesOfAGeneratedBookMatchesTheOracle) {
    TestCompany company;
    const Book book = makeBook(kSeed);
    storeBook(company, book);
    const std::vector<Case> cases{
        {"All, 1st BF", [](NetPositionOptions& o) { o.setFirstBf(true); }},
        {"MCX", [](NetPositionOptions& o) {
             o.exchange = "MCX";
             o.dateFrom = "11-03-2026";
         }},
        {"NCDEX, 1st BF, prices of a middle day", [](NetPositionOptions& o) {
             o.exchange = "NCDEX";
             o.setFirstBf(true);
             o.closPriceDate = "11-03-2026";
         }},
        {"All, branch HO", [](NetPositionOptions& o) { o.branch = "HO"; }},
        {"All, one client of group G1, one symbol", [](NetPositionOptions& o) {
             // The range's upper box is filled to show that it plays no part: the rows are of A001
             // alone, and of GOLD without GOLDM.
             o.clientFrom = "A001";
             o.clientTo = "Z999";
             o.group = "G1";
             o.symbol = "GOLD";
         }},
        {"All, the symbol stored with a blank", [](NetPositionOptions& o) { o.symbol = "SILVER "; }},
    };
    for (const Case& c : cases) {
        // Bills exist for days on either side of 10-03 to 13-03, and the range has to leave them
        // out. The case is applied last, so the dates it sets replace these.
        NetPositionOptions o;
        o.exchange = "All";
        o.chooseDates(DateSelection::DateRangeWithTaxes);
        o.dateFrom = "10-03-2026";
        o.dateTo = o.closPriceDate = "13-03-2026";
        c.set(o);
        expectSameRows(c.name, oracleRangeRows(book, o), rangeStatementRows(company, o));
    }
}

TEST(NetPositionOracle, TheNetPositionWithChargesOfAGeneratedBookMatchesTheOracle) {
    TestCompany company;
    const Book book = makeBook(kSeed);
    storeBook(company, book);
    using positions::ChargesOptions;
    using positions::IndexType;
    // A case here may also restrict the user, which belongs to the session and not to the options;
    // both default to no restriction.
    struct ChargesCase {
        const char* name;
        std::function<void(ChargesOptions&)> set;
        QString userFlag = {}, restriction = {};
    };
    const std::vector<ChargesCase> cases{
        {"as on, MCX", [](ChargesOptions&) {}},
        {"as on the new tax rate's day, BF/CF, futures", [](ChargesOptions& o) {
             // The day of MCX's rate change itself. Here the report already takes the new rate;
             // the case for 09-03 further down covers the old one.
             o.dateFrom = "10-03-2026";
             o.includeBfCf = true;
             o.index = IndexType::Future;
         }},
        {"as on, open only, options, prices of another day", [](ChargesOptions& o) {
             o.openOnly = true;
             o.index = IndexType::Option;
             o.closPriceDate = "12-03-2026";
         }},
        {"as on, NCDEX, one client", [](ChargesOptions& o) {
             o.exchange = "NCDEX";
             o.dateFrom = o.closPriceDate = "12-03-2026";
             o.client = "A001";
         }},
        {"as on the day before the new rate, BF/CF", [](ChargesOptions& o) {
             o.dateFrom = o.closPriceDate = "09-03-2026";
             o.includeBfCf = true;
         }},
        {"range, MCX", [](ChargesOptions& o) { o.dateRange = true; }},
        {"range, MCX, BF/CF, open only", [](ChargesOptions& o) {
             o.dateRange = true;
             o.includeBfCf = true;
             o.openOnly = true;
             o.dateFrom = "09-03-2026";
         }},
        {"range, NCDEX, futures", [](ChargesOptions& o) {
             o.dateRange = true;
             o.exchange = "NCDEX";
             o.index = IndexType::Future;
         }},
        {"range, one client, options", [](ChargesOptions& o) {
             o.dateRange = true;
             o.client = "B001";
             o.index = IndexType::Option;
         }},
        {"as on, a user of branch BR1", [](ChargesOptions&) {}, "BRANCH", "BR1"},
        {"range, a user of sub-branch G1", [](ChargesOptions& o) { o.dateRange = true; }, "SUBBRANCH", "G1"},
    };
    for (const ChargesCase& c : cases) {
        ChargesOptions o;
        o.exchange = "MCX";
        o.dateFrom = o.closPriceDate = "11-03-2026";
        o.dateTo = "13-03-2026";
        c.set(o);
        // The company is shared by the cases, so the three session fields are written for each
        // one, empty where unused. Otherwise the restriction of one case would carry over into the
        // next.
        company.session().USERFLAG = c.userFlag;
        company.session().BRANCHNAME = c.userFlag == "BRANCH" ? c.restriction : QString();
        company.session().subbranchname = c.userFlag == "SUBBRANCH" ? c.restriction : QString();
        expectSameRows(c.name, oracleChargesRows(book, o, c.userFlag, c.restriction), chargesRows(company, o));
    }
}

TEST(NetPositionOracle, TheNetPositionSummaryOfAGeneratedBookMatchesTheOracle) {
    TestCompany company;
    const Book book = makeBook(kSeed);
    storeBook(company, book);
    using positions::SummaryKind;
    using positions::SummaryOptions;
    struct SummaryCase {
        const char* name;
        std::function<void(SummaryOptions&)> set;
    };
    const std::vector<SummaryCase> cases{
        {"as on, client wise", [](SummaryOptions&) {}},
        {"as on the short future's expiry, AS/EX, consolidated", [](SummaryOptions& o) {
             o.dateFrom = o.closDate = "11-03-2026";
             o.includeAsEx = true;
             o.kind = SummaryKind::Consolidated;
         }},
        {"range, first BF, by user id", [](SummaryOptions& o) {
             o.asOn = false;
             o.kind = SummaryKind::UserIdWise;
         }},
        {"range, first BF and BF/CF, client wise", [](SummaryOptions& o) {
             o.asOn = false;
             o.includeBfCf = true;
         }},
        {"range, first BF, MCX, summarised", [](SummaryOptions& o) {
             o.asOn = false;
             o.exchange = "MCX";
             o.summarised = true;
         }},
        {"range, BF/CF, symbol-wise", [](SummaryOptions& o) {
             o.asOn = false;
             o.includeBfCf = true;
             o.symbolWise = true;
         }},
        {"range, group G1, symbol SIL, prices of a middle day", [](SummaryOptions& o) {
             o.asOn = false;
             o.group = "G1";
             o.symbol = "SIL";
             o.closDate = "11-03-2026";
         }},
        {"range, branch BR1, one expiry, consolidated", [](SummaryOptions& o) {
             o.asOn = false;
             o.firstBf = false;
             o.branch = "BR1";
             o.expiry = "31-03-2026";
             o.kind = SummaryKind::Consolidated;
         }},
        {"as on, one client, NCDEX", [](SummaryOptions& o) {
             o.client = "B001";
             o.exchange = "NCDEX";
         }},
    };
    for (const SummaryCase& c : cases) {
        // Prices are those of 12-03 unless a case says otherwise. The dates are set before the
        // case runs so that a case may replace them.
        SummaryOptions o;
        o.dateFrom = "10-03-2026";
        o.dateTo = o.closDate = "12-03-2026";
        c.set(o);
        expectSameRows(c.name, oracleSummaryRows(book, o), summaryGridRows(company, o));
    }
}

TEST(NetPositionOracle, TheNetPositionInLotsOfAGeneratedBookMatchesTheOracle) {
    TestCompany company;
    const Book book = makeBook(kSeed);
    storeBook(company, book);
    const auto range = [](NetPositionOptions& o, const QString& from, const QString& to) {
        o.chooseDates(DateSelection::DateRange);
        o.dateFrom = from;
        o.dateTo = o.closPriceDate = to;
    };
    const std::vector<Case> cases{
        {"as on, MCX", [](NetPositionOptions&) {}},
        {"as on the uncovered day, CL, BF/CF, the clearing account", [](NetPositionOptions& o) {
             // The tax type does not cover this day on MCX: ordinary legs of 12-03 drop out, while
             // those of earlier days remain in the position.
             o.dateFrom = o.closPriceDate = "12-03-2026";
             o.includeCl = true;
             o.setIncludeBfCf(true);
             o.showExchange = true;
         }},
        {"range, 1st BF and Last CF, mkt rate", [&](NetPositionOptions& o) {
             range(o, "10-03-2026", "13-03-2026");
             o.setFirstBf(true);
             o.setLastCf(true);
             o.mktRateBasis = true;
         }},
        {"range, 1st BF, CL, open only", [&](NetPositionOptions& o) {
             range(o, "09-03-2026", "12-03-2026");
             o.setFirstBf(true);
             o.includeCl = true;
             o.setOpenOnly(true);
         }},
        {"range, Last CF, zero only, prices of a middle day", [&](NetPositionOptions& o) {
             range(o, "09-03-2026", "13-03-2026");
             // With "zero only" a group must net to 0 within its own set first. An open
             // brought-forward group is dropped even if the period's legs would close it.
             o.setFirstBf(true);
             o.setLastCf(true);
             o.setZeroOnly(true);
             o.closPriceDate = "11-03-2026";
         }},
        {"range, NCDEX, the clearing account, clients A to C", [&](NetPositionOptions& o) {
             o.exchange = "NCDEX";
             range(o, "09-03-2026", "13-03-2026");
             o.includeCl = true;
             o.showExchange = true;
             o.clientFrom = "A001";
             o.clientTo = "C999";
         }},
        {"range, group G1, one contract", [&](NetPositionOptions& o) {
             range(o, "09-03-2026", "13-03-2026");
             o.group = "G1";
             o.contract = "GOLDMAROPT";
         }},
    };
    for (const Case& c : cases) {
        NetPositionOptions o = asOn("MCX", "11-03-2026");
        c.set(o);
        expectSameRows(c.name, oracleLotsRows(book, o), lotsReportRows(company, o));
    }
}

TEST(NetPositionOracle, TheClientNetOfAGeneratedBookMatchesTheOracle) {
    TestCompany company;
    const Book book = makeBook(kSeed);
    storeBook(company, book);
    using positions::ClientNetRequest;
    const std::vector<std::pair<const char*, ClientNetRequest>> cases{
        {"All, on the short future's expiry", {"All", QDate(2026, 3, 11)}},
        {"MCX, the clearing codes", {"MCX", QDate(2026, 3, 12), {}, {}, true}},
        {"All, one client", {"All", QDate(2026, 3, 13), "B001"}},
        {"NCDEX, a symbol typed with a blank, the clearing codes", {"NCDEX", QDate(2026, 3, 10), {}, "SILVER ", true}},
    };
    for (const auto& [name, request] : cases) expectSameRows(name, oracleClientNetRows(book, request), clientNetRows(company, request));
}

TEST(NetPositionOracle, TheActualBasisOfAGeneratedBookMatchesTheOracle) {
    TestCompany company;
    const Book book = makeBook(kSeed);
    storeBook(company, book);
    using positions::ActualOptions;
    std::vector<ActualOptions> runs;
    // Five clients on two exchanges with three settings of dates and switches make 30 runs. Among
    // them are pairs without a settings row, such as D001 on NCDEX.
    for (const QString client : {"A001", "B001", "C001", "D001", "NCDCLR"})
        for (const QString exchange : {"MCX", "NCDEX"}) {
            runs.push_back({exchange, client, QDate(2026, 3, 10), QDate(2026, 3, 12), QDate(2026, 3, 12), false, false});
            runs.push_back({exchange, client, QDate(2026, 3, 10), QDate(2026, 3, 13), QDate(2026, 3, 11), true, true});
            runs.push_back({exchange, client, QDate(2026, 3, 9), QDate(2026, 3, 11), QDate(2026, 3, 13), true, false});
        }
    const QStringList names{"squared", "sold", "balance", "purchase value", "sale value", "average", "balance value",
                            "closing rate", "multiplier", "service tax"};
    int contracts = 0;
    for (const ActualOptions& o : runs)
        for (const QString& contract : positions::actualContracts(company.session(), o)) {
            ++contracts;
            const std::vector<QString> expected = oracleActualFigures(book, o, contract);
            const std::vector<QString> actual = actualFigures(positions::NETPOSACT(company.session(), o, contract));
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "seed " << kSeed << ", " << o.client.toStdString() << " "
                                                  << o.exchange.toStdString() << " " << contract.toStdString()
                                                  << (o.dateRange ? " range" : " as on") << (o.firstBf ? " 1st BF" : "")
                                                  << ": " << names[qsizetype(i)].toStdString();
        }
    // The contracts to compare come from actualContracts, so with none listed the loops above
    // would pass without comparing anything. The floor makes sure that a fair number was really
    // compared.
    EXPECT_GT(contracts, 40);
}


// ---- The lot report, the currency pairs and the client net confirmation of the book with more currency pairs. ----

// Both pairs on two exchanges and two expiries beside the book's DINREUR, at the day's euro or pound rate or at
// none, and a pair the summary does not take.
void addCurrencyPairLegs(Book& book, unsigned seed) {
    const QDate mar31{2026, 3, 31}, apr30{2026, 4, 30};
    // Static because the legs keep pointers into it and must be able to do so for as long as any
    // book exists.
    static const std::vector<Contract> pairs{
        {"MCX", "DINRGBP", "DINRGBP", mar31, dec("1000"), "FX", Decimal(), true},
        {"MCX", "DINREURAPR", "DINREUR", apr30, dec("1000"), "FX", Decimal(), true},
        {"NCDEX", "DINRGBP", "DINRGBP", mar31, dec("1000"), "FX", Decimal(), true},
        {"MCX", "DINRUSD", "DINRUSD", mar31, dec("1000"), "FX", Decimal(), true},
    };
    test::SeededRandom rnd(seed);
    // Drawn apart from the factors in makeBook, so the euro rate of a day differs as a rule from
    // that of the book's own DINREUR legs. The same pair then meets two factors on one day.
    std::map<QDate, Decimal> euro, pound;
    for (const QDate& day : book.days) {
        euro[day] = dec("88") + Decimal::fromInteger(rnd.pick(0, 200)) / dec("100");
        pound[day] = dec("105") + Decimal::fromInteger(rnd.pick(0, 300)) / dec("100");
    }
    std::vector<QString> codes;
    for (const Client& c : book.clients) codes.push_back(c.code);
    const std::vector<QString> statuses{"11", "11", "11", "12", "12", "CL", "BF", "CF", "AS", "EX", ""};
    const std::vector<QString> quantities{"1", "2", "3", "5", "0.5", "1.25", "10", "0"};
    for (int i = 0; i < 120; ++i) {
        Leg l;
        l.contract = &pairs.at(size_t(rnd.pick(0, int(pairs.size()) - 1)));
        l.date = rnd.among(book.days);
        l.client = rnd.among(codes);
        l.symbol = l.contract->symbol;
        l.q = dec(rnd.among(quantities));
        if (rnd.chance(50)) l.q = -l.q;
        l.p = rnd.chance(3) ? Decimal() : dec("1") + Decimal::fromInteger(rnd.pick(0, 9999)) / dec("10000");
        // The pound rate serves DINRGBP alone; DINRUSD takes the euro's, which does no harm as
        // that pair is there to be left out. About one leg in seven has no factor and is valued at
        // 1.
        if (!rnd.chance(15)) l.f = l.contract->symbol == "DINRGBP" ? pound[l.date] : euro[l.date];
        if (!rnd.chance(10)) {
            l.b = Decimal::fromInteger(rnd.pick(0, 4000)) / dec("100");
            if (rnd.chance(10)) l.b = -*l.b;
        }
        l.status = rnd.among(statuses);
        book.legs.push_back(l);
    }
}

// Built on first use and shared by the tests that follow. The books inside are handed on by return
// and not copied, so the legs' pointers into the contracts stay good.
const Book& pairBook() {
    static const Book book = [] {
        Book b = makeBook(kSeed);
        addCurrencyPairLegs(b, kSeed + 1);
        return b;
    }();
    return book;
}

bool billPostingLeg(const Leg& l) { return l.status == "BF" || l.status == "CF" || l.status == "CL"; }

// A figure as the window shows it, read as a number: empty stays empty.
QString figureOf(const QString& shown) {
    // Text that is not a number comes back unchanged, so gridRows can pass codes, names and dates
    // through the same function as figures.
    const std::optional<Decimal> d = Decimal::parse(shown);
    return d ? d->toExactText() : shown;
}

QString figureOf(const std::optional<Decimal>& d) { return d ? d->toExactText() : QString(); }

// Lot Report: per client of the exchange and dates, the ordinary legs' sizes and brokerage, and each carried
// leg's size to CF and its quantity less its size to QTY. A leg without a status counts nowhere. The brokerage is
// empty where no leg of the client holds one and it has no carried leg (whose half adds a 0).
QStringList oracleLotRows(const Book& book, const QString& exchange, const QDate& from, const QDate& to) {
    struct Lots {
        Decimal qty, cf;
        std::optional<Decimal> brok;
    };
    std::map<QString, Lots> per;
    for (const Leg& l : book.legs) {
        if (l.date < from || l.date > to || !book.client(l.client)) continue;
        // "All" takes every exchange, as the window reads it.
        if (exchange != "All" && l.contract->exchange != exchange) continue;
        if (l.status == "CF") {
            Lots& s = per[l.client];
            // A carried purchase of 5 adds 0 to the quantity and 5 to cf; a carried sale of 5 adds
            // -5 - 5 = -10 and 5.
            s.qty += l.q - l.q.abs();
            s.cf += l.q.abs();
            s.brok = s.brok.value_or(Decimal());
        } else if (!l.status.isEmpty() && !billPostingLeg(l)) {
            Lots& s = per[l.client];
            s.qty += l.q.abs();
            if (l.b) s.brok = s.brok.value_or(Decimal()) + *l.b;
        }
    }
    QStringList rows;
    for (const auto& [client, s] : per)
        rows << QStringList{client, book.client(client)->name, s.qty.toExactText(), s.cf.toExactText(), figureOf(s.brok)}
                    .join("|");
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Multi Curr: per client, pair, expiry and exchange, the traded legs (11, 12 and closing) in the quantities,
// values and brokerage, every leg of any status valued into the mark-to-market; a value is quantity x price x
// multiplier x the leg's factor (1 where none). The exchange box and the other settings play no part.
QStringList oracleCurrencyPairRows(const Book& book, const QString& fromBox, const QString& toBox, const QString& client) {
    struct Pair {
        Decimal purQty, purValue, saleQty, saleValue, netQty, mtm, brok;
    };
    const QDate from = dayOf(fromBox), to = dayOf(toBox);
    std::map<std::tuple<QString, QString, QDate, QString>, Pair> per;
    for (const Leg& l : book.legs) {
        const Contract& k = *l.contract;
        if (l.symbol != "DINREUR" && l.symbol != "DINRGBP") continue;
        if (!from.isValid() || !to.isValid() || l.date < from || l.date > to || !book.client(l.client)) continue;
        if (!client.isEmpty() && l.client != client) continue;
        Pair& s = per[{l.client, l.symbol, k.expiry, k.exchange}];
        const Decimal value = l.q * l.p * k.multiplier * l.f.value_or(dec("1"));
        // Comes before the status test on purpose: legs of any status count in the mark-to-market,
        // and only then are the others left out. Buying 2 at 1.05 times 1000 at a rate of 89 gives
        // -186900; selling 2 at 1.06 at that rate adds 188680, leaving 1780.
        s.mtm -= value;
        if (l.status != "11" && l.status != "12" && l.status != "CL") continue;
        if (l.q > Decimal()) s.purQty += l.q, s.purValue += value;
        // Sales keep their minus sign here in both quantity and value, where the other reports
        // turn them positive.
        if (l.q < Decimal()) s.saleQty += l.q, s.saleValue += value;
        s.netQty += l.q;
        s.brok += l.b.value_or(Decimal());
    }
    QStringList rows;
    for (const auto& [key, s] : per) {
        const auto& [code, symbol, expiry, exchange] = key;
        // Two columns follow from the mark-to-market: the net value is the same figure with its
        // sign turned, and the last is what remains after brokerage. The empty field is a column
        // the window leaves blank for the pairs.
        rows << QStringList{code, book.client(code)->name, symbol, expiry.toString("dd-MM-yyyy"), exchange,
                            s.purQty.toExactText(), s.purValue.toExactText(), s.saleQty.toExactText(),
                            s.saleValue.toExactText(), s.netQty.toExactText(), (-s.mtm).toExactText(), QString(),
                            s.mtm.toExactText(), s.brok.toExactText(), (s.mtm - s.brok).toExactText()}
                    .join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Net Position Cum Confirmation: per client, symbol and trade day of the exchange, the sizes of the sales, the
// purchases and the net, bill posting's legs and legs without a status left out, and unless asked for the leg's
// own exchange's clearing code. A side without legs is empty; a day netting to 0 stays. Symbols are read without
// their blanks, as the window lists them.
struct ConfirmationDay {
    std::optional<Decimal> sale, buy;
    Decimal net;
};

// Used for the rows and for the block totals alike, so both are worked out from the same legs.
// Grouping is by trade day, without the expiry.
std::map<std::tuple<QString, QString, QDate>, ConfirmationDay> confirmationDays(
    const Book& book, const positions::ClientConfirmationRequest& r) {
    using Day = ConfirmationDay;
    const QDate from = dayOf(r.fromDate), to = dayOf(r.toDate);
    std::map<std::tuple<QString, QString, QDate>, Day> per;
    for (const Leg& l : book.legs) {
        const Contract& k = *l.contract;
        // The dates are tested for being valid because an empty From date would otherwise compare
        // below every leg's date and let them all through.
        if (!from.isValid() || !to.isValid() || l.date < from || l.date > to || !book.client(l.client)) continue;
        // "All" takes every exchange, as the window reads it.
        if (r.exchange != "All" && k.exchange != r.exchange) continue;
        if (l.status.isEmpty() || billPostingLeg(l)) continue;
        // Looks at the leg's own exchange only, so NCDCLR keeps its MCX legs here, while the
        // Client Net report leaves them out.
        if (!r.exchangeTrades && l.client == book.exchange(k.exchange).clearing) continue;
        if (!r.client.isEmpty() && l.client != r.client) continue;
        if (!r.symbol.isEmpty() && l.symbol.trimmed() != r.symbol) continue;
        Day& s = per[{l.client, l.symbol.trimmed(), l.date}];
        // The side is created by its first leg, so a day with purchases only has no sale figure at
        // all, which is not the same as 0. A leg of quantity 0 creates the day but neither side.
        if (l.q < Decimal()) s.sale = s.sale.value_or(Decimal()) + l.q.abs();
        if (l.q > Decimal()) s.buy = s.buy.value_or(Decimal()) + l.q;
        s.net += l.q;
    }
    return per;
}

QStringList oracleConfirmationRows(const Book& book, const positions::ClientConfirmationRequest& r) {
    QStringList rows;
    for (const auto& [key, s] : confirmationDays(book, r)) {
        const auto& [client, symbol, day] = key;
        rows << QStringList{client, book.client(client)->name, symbol, figureOf(s.sale), figureOf(s.buy),
                            s.net.toExactText(), day.toString("dd-MM-yyyy")}
                    .join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The Total line of each block, in the blocks' order (by client, or by symbol): bought, sold and net.
QStringList oracleConfirmationTotals(const Book& book, const positions::ClientConfirmationRequest& r) {
    std::map<QString, std::array<Decimal, 3>> blocks;
    for (const auto& [key, s] : confirmationDays(book, r)) {
        // Blocks start at zeros and come out in the map's order of codes or symbols. That order is
        // part of the test, so these totals are not sorted afterwards.
        std::array<Decimal, 3>& t = blocks[r.symbolWise ? std::get<1>(key) : std::get<0>(key)];
        t[0] += s.buy.value_or(Decimal()), t[1] += s.sale.value_or(Decimal()), t[2] += s.net;
    }
    QStringList totals;
    for (const auto& [block, t] : blocks)
        totals << QStringList{t[0].toExactText(), t[1].toExactText(), t[2].toExactText()}.join("|");
    return totals;
}

// The Total lines the pages print, a column without any figure read as 0.
QStringList printedConfirmationTotals(const report::Report& report) {
    const auto figure = [](const QString& printed) { return printed.isEmpty() ? QString("0") : figureOf(printed); };
    const report::Document doc = report::paginate(report);
    QStringList totals;
    // Reads the printed text by position: three fields of 14 characters starting at 52, 67 and 82,
    // one character apart, for bought, sold and net. A change of the report's column widths has to
    // be followed here.
    for (int page = 0; page < doc.pageCount(); ++page)
        for (const QString& line : report::pageLines(doc, page))
            if (line.startsWith("Total"))
                totals << QStringList{figure(line.mid(52, 14).trimmed()), figure(line.mid(67, 14).trimmed()),
                                      figure(line.mid(82, 14).trimmed())}
                              .join("|");
    return totals;
}

// Both row numbers are included. A last row below the first gives no rows, which is how an empty
// grid comes out.
QStringList gridRows(const EditGrid& grid, int firstRow, int lastRow, int columns) {
    QStringList rows;
    for (int r = firstRow; r <= lastRow; ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) cells << figureOf(grid.text(r, c));
        rows << cells.join("|");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(NetPositionOracle, TheLotReportOfAGeneratedBookMatchesTheOracle) {
    TestCompany company;
    const Book& book = pairBook();
    storeBook(company, book);
    lot window(company.session());
    const struct {
        const char* name;
        QString exchange;
        QDate from, to;
    } cases[] = {
        {"MCX, the week", "MCX", QDate(2026, 3, 9), QDate(2026, 3, 13)},
        {"NCDEX, three days", "NCDEX", QDate(2026, 3, 10), QDate(2026, 3, 12)},
        {"All, the week", "All", QDate(2026, 3, 9), QDate(2026, 3, 13)},
        {"MCX, one day", "MCX", QDate(2026, 3, 11), QDate(2026, 3, 11)},
        {"NCDEX, the dates the wrong way round", "NCDEX", QDate(2026, 3, 12), QDate(2026, 3, 10)},
    };
    // One window serves the cases in turn, so a run must also clear away the rows of the one
    // before. The last case, whose dates are reversed, expects an empty grid after one that was
    // filled.
    for (const auto& k : cases) {
        window.Combo1->setCurrentText(k.exchange);
        window.DTP1->setDate(k.from);
        window.DTP2->setDate(k.to);
        window.Command1->click();
        expectSameRows(k.name, oracleLotRows(book, k.exchange, k.from, k.to),
                       gridRows(*window.Grid1, 0, window.Grid1->rowCount() - 1, 5));
    }
    // No case may have brought up a message, the one with reversed dates included.
    EXPECT_TRUE(company.ui().texts().isEmpty());
}

TEST(NetPositionOracle, TheCurrencyPairsOfAGeneratedBookMatchTheOracle) {
    TestCompany company;
    const Book& book = pairBook();
    storeBook(company, book);
    frmnetpossum window(company.session());
    window.Check5->setChecked(true);
    const struct {
        const char* name;
        QString from, to, client;
        bool otherBoxes;
    } cases[] = {
        {"the week", "09-03-2026", "13-03-2026", {}, false},
        {"three days, the other boxes set", "10-03-2026", "12-03-2026", {}, true},
        {"one day, one client", "11-03-2026", "11-03-2026", "B001", false},
        {"the clearing account", "09-03-2026", "13-03-2026", "MCXCLR", true},
        {"no To date", "09-03-2026", "", {}, false},
    };
    // otherBoxes fills the exchange, symbol and expiry boxes with values that would narrow the
    // rows if they were read. The oracle is not given them, so any effect they had would show as
    // missing rows.
    for (const auto& k : cases) {
        window.Text1->setText(k.from);
        window.Text2->setText(k.to);
        window.Text5->setText(k.client);
        window.Combo1->setCurrentText(k.otherBoxes ? "NCDEX" : "ALL");
        window.Text9->setText(k.otherBoxes ? "GOLD" : "");
        window.Text4->setText(k.otherBoxes ? "09-03-2026" : "");
        window.Show();
        const EditGrid& grid = *window.grid1;
        // A heading and the empty last row are there even when nothing is found. ASSERT leaves the
        // test here, as the cells read below would not exist in a smaller grid.
        ASSERT_GE(grid.rowCount(), 2) << k.name;
        EXPECT_EQ(grid.text(0, 0), "Code") << k.name;
        EXPECT_EQ(grid.text(0, 14), "Net MTM") << k.name;
        EXPECT_TRUE(grid.text(grid.rowCount() - 1, 0).isEmpty()) << k.name << ": one empty row at the end";
        const QStringList expected = oracleCurrencyPairRows(book, k.from, k.to, k.client);
        // Row 0 is the heading and the last row is the empty one, so the data runs from 1 to
        // rowCount - 2. With two rows that is 1 to 0, and no data rows result.
        expectSameRows(k.name, expected, gridRows(grid, 1, grid.rowCount() - 2, 15));
        if (k.to.isEmpty()) {
            // Makes sure that the case without a To date compares two empty results, as it is
            // meant to.
            EXPECT_TRUE(expected.isEmpty());
        }
    }
    EXPECT_TRUE(company.ui().texts().isEmpty());
}

TEST(NetPositionOracle, TheClientNetConfirmationOfAGeneratedBookMatchesTheOracle) {
    TestCompany company;
    const Book& book = pairBook();
    storeBook(company, book);
    using positions::ClientConfirmationRequest;
    const std::vector<std::pair<const char*, ClientConfirmationRequest>> cases{
        {"MCX, client-wise", {"MCX", "09-03-2026", "13-03-2026"}},
        {"MCX, symbol-wise, the exchange's trades", {"MCX", "09-03-2026", "13-03-2026", {}, {}, true, true}},
        {"NCDEX, the exchange's trades", {"NCDEX", "10-03-2026", "12-03-2026", {}, {}, false, true}},
        {"NCDEX, symbol-wise", {"NCDEX", "09-03-2026", "13-03-2026", {}, {}, true}},
        {"All", {"All", "09-03-2026", "13-03-2026"}},
        {"MCX, one client and symbol", {"MCX", "09-03-2026", "12-03-2026", "A001", "GOLD"}},
        {"MCX, another exchange's clearing code", {"MCX", "09-03-2026", "13-03-2026", "NCDCLR"}},
        {"no Date From", {"MCX", "", "13-03-2026"}},
    };
    for (const auto& [name, request] : cases) {
        const report::Report report = positions::ClientNet(company.session(), request);
        QStringList rows, order;
        for (int i = 0; i < report.table.rowCount(); ++i) {
            const QVariantList& row = report.table.row(i);
            const auto figure = [](const QVariant& v) { return v.isNull() ? QString() : Decimal::fromVariant(v)->toExactText(); };
            rows << QStringList{row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), figure(row.at(3)),
                                figure(row.at(4)), figure(row.at(5)), row.at(6).toDate().toString("dd-MM-yyyy")}
                        .join("|");
            // The block key is taken in the report's own order, before the rows are sorted for
            // comparing. Afterwards it could no longer be seen whether the report had kept its
            // blocks together.
            order << row.at(request.symbolWise ? 2 : 0).toString();
        }
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << name << ": by " << (request.symbolWise ? "symbol" : "client");
        std::sort(rows.begin(), rows.end());
        expectSameRows(name, oracleConfirmationRows(book, request), rows);
        // Compared as one joined text, so the number and the order of the blocks count as well as
        // the figures.
        EXPECT_EQ(printedConfirmationTotals(report).join("; ").toStdString(),
                  oracleConfirmationTotals(book, request).join("; ").toStdString())
            << "seed " << kSeed << ", " << name << ": the blocks' totals";
    }
}

TEST(NetPositionOracle, TheClientNetOfTheBookWithMorePairsMatchesTheOracle) {
    // Runs the same oracle and report as the earlier client net test, now on the book whose pairs
    // trade on two exchanges and at two expiries, so nets of one symbol have to be kept apart by
    // expiry and joined over the exchanges.
    TestCompany company;
    const Book& book = pairBook();
    storeBook(company, book);
    using positions::ClientNetRequest;
    const std::vector<std::pair<const char*, ClientNetRequest>> cases{
        {"All, the pairs' week", {"All", QDate(2026, 3, 13)}},
        {"MCX, another exchange's clearing code", {"MCX", QDate(2026, 3, 12), "NCDCLR"}},
        {"NCDEX, the clearing codes", {"NCDEX", QDate(2026, 3, 11), {}, {}, true}},
    };
    for (const auto& [name, request] : cases) expectSameRows(name, oracleClientNetRows(book, request), clientNetRows(company, request));
}

}  // namespace
}  // namespace tarvex
