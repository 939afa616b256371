// Clientwise Margin and its NCDEX SPAN arithmetic on generated days: the open contracts, the margins per lot and
// posting rows of the run, and every scan, minimum, option value, spread charge, SPAN and exposure margin of each
// client and symbol, checked against the rules worked out here again, in exact decimals.
#include "margins/clientwise_margin.h"
#include "margins/ncdex_span.h"

#include "platform/db.h"
#include "support/row_lists.h"
#include "support/seeded_random.h"
#include "support/table_rows.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

namespace tarvex {
namespace {

using margins::SpanNewWork;
using test::expectSameRows;
using test::insertRow;

// The day falls on one of the generated expiries, so contracts that expire on the day itself are
// covered. The open contracts still hold them, while the scan and option values of the trades
// count later expiries only. The test body repeats this date as text, "05-01-2010" and
// '2010-01-05', so all of them must change together.
const QDate kNcdexAsOn(2010, 1, 5);
// One array value per column PARA01 to PARA16 of the parameter table.
constexpr int kNcdexScenarios = 16;

Decimal ncdexDec(const QString& text) { return Decimal::fromText(text); }
Decimal ncdexDec(long long value) { return Decimal::fromInteger(value); }
// Figures are compared as exact text, so a difference beyond the second decimal still fails and
// both values show in the message.
std::string ncdexStr(const Decimal& d) { return d.toExactText().toStdString(); }
// Month key such as "201001" for both 5 and 20 January 2010; the open contracts are matched to
// arrays and prices by it.
QString ncdexYearMonth(const QDate& d) { return d.toString("yyyyMM"); }
// An empty option type reads "F" on both sides of a match.
QString callPut(const QString& optionType) { return optionType.isEmpty() ? QString("F") : optionType.left(1); }

using Random = test::SeededRandom;

// A trade as stored in COTRNMAST. The quantity is signed, negative for a sale, and the strike
// stays zero for futures.
struct NcdexTrade {
    QString client{}, exchange{}, instrument{}, symbol{}, optionType{}, status{};
    QDate tradeDate{}, expiry{};
    Decimal strike{}, qty{}, multiplier{};
};

// A risk array of the NCDEX table: futures (no call/put) or an option series.
struct Array {
    // callPut is empty for a futures array and "C" or "P" for an option series, the first letter
    // of the trades' "CE" and "PE".
    QString symbol{}, index{}, callPut{};
    QDate expDate{};
    Decimal strike{}, price{};
    // Without a value the DELTA column is stored as NULL, and the series then adds lots but no
    // amount to the spread charge.
    std::optional<Decimal> delta{};
    // Amounts per unit of quantity, a loss on a bought position when positive; multiplied by the
    // signed quantity, the largest total is the worst one.
    std::array<Decimal, kNcdexScenarios> scenario{};
};

// One generated day, read twice: storeNcdexDay writes it to the tables and the rules below work
// from it directly, so a field changed here has to change in both places.
struct NcdexDay {
    std::vector<NcdexTrade> trades;
    std::vector<Array> arrays;
    // Keyed by symbol. A missing key means that no row is stored, and the charge or minimum built
    // on it drops out.
    std::map<QString, Decimal> shortOptionRates, optionSpreadRates, futureSpreadRates, optionPrices, percents;
    std::map<QString, std::map<QString, Decimal>> futurePrices;  // symbol, yyyyMM
    // An entry without a value is a row whose MGNLOT is NULL, which differs from no row: the
    // contract still gets a margin row, with an empty amount.
    std::map<QString, std::optional<Decimal>> marginPerLot;      // SYMBOLMST of NCDEX; absent: no row
    std::set<QString> parties;
};

const std::vector<QString> kNcdexSymbols{"GUAR", "SOYA", "CHANA", "HINDALCO"};
// One expiry before the as-on day, one on it and three after. Two fall in January 2010, so
// matching by month and matching by date give different answers.
const std::vector<QDate> kNcdexExpiries{QDate(2009, 12, 20), QDate(2010, 1, 5), QDate(2010, 1, 20), QDate(2010, 2, 19),
                                   QDate(2010, 3, 19)};
const std::vector<Decimal> kStrikes{ncdexDec(2000), ncdexDec(2100)};

// Every choice comes from the one seeded sequence, so a seed names a day. Adding, removing or
// reordering a draw changes all that is drawn after it.
NcdexDay generateNcdexDay(unsigned seed) {
    Random r(seed);
    NcdexDay d;
    // Quarters of a paisa; an array that loses, or gains, in every scenario now and then.
    const auto quarterPaise = [&](int lo, int hi) { return ncdexDec(r.pick(lo, hi)) * ncdexDec("0.0025"); };
    // Kinds 1 to 3 draw no negative value, 8 to 10 no positive one, and 4 to 7 both. A range of
    // 400000 gives values from -1000 to 1000 in steps of 0.0025.
    const auto array = [&](std::array<Decimal, kNcdexScenarios>& scenario, int range) {
        const int kind = r.pick(1, 10);
        for (auto& v : scenario) v = quarterPaise(kind <= 3 ? 0 : -range, kind >= 8 ? 0 : range);
    };
    for (const QString& symbol : kNcdexSymbols) {
        for (const QDate& expiry : kNcdexExpiries) {
            if (r.chance(80)) {
                // The exact expiry for the trades' scan, or another day of the month for the open contracts' only.
                Array a{.symbol = symbol, .index = "FUT", .expDate = r.chance(80) ? expiry : expiry.addDays(-1)};
                array(a.scenario, 400000);
                d.arrays.push_back(a);
            }
            for (const Decimal& strike : kStrikes)
                for (const char* cp : {"C", "P"})
                    if (r.chance(60)) {
                        Array a{.symbol = symbol, .index = "OPT", .callPut = cp, .expDate = expiry, .strike = strike};
                        // A zero price matters: the scan of the trades passes such a series over,
                        // while its spread charge still uses the delta.
                        a.price = r.chance(10) ? Decimal() : ncdexDec(r.pick(1, 99999)) * ncdexDec("0.01");
                        if (r.chance(90)) a.delta = ncdexDec(r.pick(-100, 100)) * ncdexDec("0.01");
                        array(a.scenario, 40000);
                        d.arrays.push_back(a);
                    }
            // Drawn apart from the arrays, so a month can have a price without an array or the
            // reverse. 5 and 20 January share the key "201001", and the later draw replaces the
            // earlier.
            if (r.chance(80)) d.futurePrices[symbol][ncdexYearMonth(expiry)] = ncdexDec(r.pick(100, 999999)) * ncdexDec("0.01");
        }
        // A quarter of the symbols go without each rate on average. Fractions such as 1.25 and
        // 0.75 make the rounding of the spread charge to whole units count.
        const std::vector<QString> rates{"2.5", "1.25", "40", "0.75"};
        if (r.chance(75)) d.shortOptionRates[symbol] = ncdexDec(r.among(rates));
        if (r.chance(75)) d.optionSpreadRates[symbol] = ncdexDec(r.among(rates));
        if (r.chance(75)) d.futureSpreadRates[symbol] = ncdexDec(r.among(rates));
        if (r.chance(70)) d.optionPrices[symbol] = ncdexDec(r.pick(1, 99999)) * ncdexDec("0.01");
        // 0.333333 gives products with many decimals, so the order of dividing and rounding in the
        // exposure margin shows.
        if (r.chance(80)) d.percents[symbol] = ncdexDec(r.among<QString>({"10", "2.5", "1.75", "0.333333"}));
        if (r.chance(85))
            d.marginPerLot[symbol] = r.chance(85) ? std::optional(ncdexDec(r.pick(1, 99999)) * ncdexDec("0.001")) : std::nullopt;
    }
    // Trades are drawn for N1 to N6 but only N1 to N5 get an account, so N6 tests the rules that
    // ask for one.
    for (int i = 1; i <= 5; ++i) d.parties.insert(QString("N%1").arg(i));
    const std::map<QString, int> multipliers{{"GUAR", 1}, {"SOYA", 10}, {"CHANA", 100}, {"HINDALCO", 5}};
    for (int i = 0; i < 180; ++i) {
        // The members of a braced list are evaluated in order, so these draws happen in the
        // sequence written and the day stays the same for a seed.
        NcdexTrade t{.client = QString("N%1").arg(r.pick(1, 6)),
                .exchange = r.chance(90) ? "NCDEX" : "MCX",
                .instrument = r.chance(60) ? "FUTAGR" : "OPTFUT",
                .symbol = r.among(kNcdexSymbols)};
        // A future carries "FX" or no option type at all. The two are separate open contracts, yet
        // callPut reads both as "F".
        t.optionType = t.instrument == "OPTFUT" ? (r.chance(50) ? "CE" : "PE") : (r.chance(50) ? "FX" : "");
        // "BF" and "CF" are left out of the open contracts and the scan; "12" counts there just as
        // "11" does.
        t.status = r.chance(88) ? "11" : r.among<QString>({"BF", "CF", "12"});
        // About a fifth of the trades are dated the day after. The open contracts and the scan
        // leave these out, whereas the option value and the short option rules of the trades do
        // not look at the trade date.
        t.tradeDate = kNcdexAsOn.addDays(r.chance(80) ? -r.pick(0, 1) : 1);
        t.expiry = r.among(kNcdexExpiries);
        if (t.instrument == "OPTFUT") t.strike = r.among(kStrikes);
        t.qty = ncdexDec(r.pick(1, 30));
        if (r.chance(55)) t.qty = -t.qty;
        // Now and then a trade has twice the usual multiplier, so that trades of one contract
        // disagree and the larger one has to win.
        t.multiplier = ncdexDec(multipliers.at(t.symbol) * (r.chance(5) ? 2 : 1));
        // HINDALCO is traded as HINDALC0 now and then: the run stores and prices it as HINDALCO.
        if (t.symbol == "HINDALCO" && r.chance(30)) t.symbol = "HINDALC0";
        d.trades.push_back(t);
    }
    return d;
}

// Writes the day into an empty company. Optional values that are absent become NULLs and missing
// map keys become missing rows, which the rules tell apart.
void storeNcdexDay(test::TestCompany& c, const NcdexDay& d) {
    for (const QString& p : d.parties) insertRow(c, "PARTYMST", {{"PAR_CODE", p}, {"PAR_NAME", "Party " + p}});
    for (const NcdexTrade& t : d.trades)
        insertRow(c, "COTRNMAST",
                  {{"TRADE_DATE", t.tradeDate},
                   {"EXCHANGE", t.exchange},
                   {"CLIENTCODE", t.client},
                   {"INSTRUMENT_TYPE", t.instrument},
                   {"SYMBOL", t.symbol},
                   {"EXPIRYDATE", t.expiry},
                   {"OPTIONTYPE", t.optionType},
                   {"STRIKEPRICE", t.strike.toSqlText()},
                   {"TRN_QTY", t.qty.toSqlText()},
                   {"MULTIPLIER", t.multiplier.toSqlText()},
                   {"TRADEPRICE", "100"},
                   {"TRADESTATUS", t.status}});
    // The order must match the parameter list built in the lambda below; the sixteen scenario
    // columns are appended after these ten.
    QStringList columns{"SYMBOL",      "INDEXTYPE",   "INSTRUMENT_TYPE", "EXPDATE",   "PRICE",
                        "STRIKEPRICE", "CALLPUTFLAG", "DELTA",           "SPREADVAL", "WDATE"};
    QStringList values;
    for (int i = 1; i <= columns.size(); ++i) values << QString("$%1").arg(i);
    // The placeholders continue from the ten fixed ones: PARA01 is $11 and PARA16 is $26.
    for (int i = 1; i <= kNcdexScenarios; ++i) {
        columns << QString("PARA%1").arg(i, 2, 10, QChar('0'));
        values << QString("$%1").arg(values.size() + 1);
    }
    const QString insert =
        "INSERT INTO system.REPCAT$_PARAM_FILE (" + columns.join(", ") + ") VALUES (" + values.join(", ") + ")";
    // Arrays, rates and prices all live in this one table and differ by INDEXTYPE, INSTRUMENT_TYPE
    // and the columns filled. An empty QVariant is stored as NULL, and without a scenario all
    // sixteen PARA columns are NULL.
    const auto row = [&](const QString& symbol, const QString& index, const QVariant& instrument, const QVariant& exp,
                         const QVariant& price, const QVariant& strike, const QVariant& cp, const QVariant& delta,
                         const QVariant& spread, const std::array<Decimal, kNcdexScenarios>* scenario) {
        QVariantList params{symbol, index, instrument, exp, price, strike, cp, delta, spread, QDate(2010, 1, 5)};
        for (int i = 0; i < kNcdexScenarios; ++i) params << (scenario ? QVariant((*scenario)[i].toSqlText()) : QVariant());
        c.db().exec(insert, params);
    };
    for (const Array& a : d.arrays)
        row(a.symbol, a.index, {}, a.expDate, a.price.toSqlText(), a.strike.toSqlText(),
            a.callPut.isEmpty() ? QVariant() : QVariant(a.callPut),
            a.delta ? QVariant(a.delta->toSqlText()) : QVariant(), {}, &a.scenario);
    for (const auto& [symbol, rate] : d.shortOptionRates)
        row(symbol, "OPT", "S", {}, {}, {}, {}, {}, rate.toSqlText(), {});
    // Like an option array, this row has no INSTRUMENT_TYPE; it differs by having no expiry or
    // scenarios and a SPREADVAL instead.
    for (const auto& [symbol, rate] : d.optionSpreadRates)
        row(symbol, "OPT", {}, {}, {}, {}, {}, {}, rate.toSqlText(), {});
    for (const auto& [symbol, rate] : d.futureSpreadRates)
        row(symbol, "FUT", "S", {}, {}, {}, {}, {}, rate.toSqlText(), {});
    for (const auto& [symbol, price] : d.optionPrices)
        row(symbol, "OPT", "C", {}, price.toSqlText(), {}, {}, {}, {}, {});
    // Dated the 15th, which is none of the expiries, so a price is found by its month and not by
    // an equal date.
    for (const auto& [symbol, months] : d.futurePrices)
        for (const auto& [month, price] : months)
            row(symbol, "FUT", "C", QDate::fromString(month + "15", "yyyyMMdd"), price.toSqlText(), {}, {}, {}, {}, {});
    for (const auto& [symbol, percent] : d.percents)
        insertRow(c, "COMTMPER", {{"INSTRUMENT", symbol}, {"MTMVALPER", percent.toSqlText()}});
    for (const auto& [symbol, perLot] : d.marginPerLot) {
        insertRow(c, "SYMBOLMST",
                  {{"SYMBOL1", symbol},
                   {"EXCHANGE", "NCDEX"},
                   {"MGNLOT", perLot ? QVariant(perLot->toSqlText()) : QVariant()}});
        // The same symbol in another exchange's master, which the run of NCDEX does not read (the run's own choice:
        // the written statement joins the master by symbol alone and would count such a position twice).
        insertRow(c, "SYMBOLMST", {{"SYMBOL1", symbol}, {"EXCHANGE", "MCX"}, {"MGNLOT", "7"}});
    }
    // A row from before the run in the exchange being run. It is not among the expected posting
    // rows, so the run has to clear it.
    insertRow(c, "FOMARGIN",
              {{"WDATE", kNcdexAsOn},
               {"EXCHANGE", "NCDEX"},
               {"CLIENTCD", "N1"},
               {"FILETYPE", "MG13"},
               {"MARGIN", "11"},
               {"TOTALMGN", "11"}});
    // The same client, day and file type in another exchange. The run must leave this row as it
    // is, and the expected posting rows begin with it.
    insertRow(c, "FOMARGIN",
              {{"WDATE", kNcdexAsOn},
               {"EXCHANGE", "MCX"},
               {"CLIENTCD", "N1"},
               {"FILETYPE", "MG13"},
               {"MARGIN", "12"},
               {"TOTALMGN", "12"}});
}

// ---- The rules ----

struct NcdexOpen {
    // One net position. Its symbol is the stored one, never HINDALC0, and its quantity is signed
    // and not zero once openContracts returns it.
    QString client{}, instrument{}, symbol{}, optionType{};
    QDate expiry{};
    Decimal strike{}, qty{}, multiplier{};
};

// Nets the trades per client, instrument, symbol, expiry, option type and strike. Ten bought as
// HINDALC0 at multiplier 5 and four sold as HINDALCO at multiplier 10 leave one contract of 6
// HINDALCO at multiplier 10.
std::vector<NcdexOpen> openContracts(const NcdexDay& d) {
    std::map<std::tuple<QString, QString, QString, QDate, QString, QString>, NcdexOpen> rows;
    for (const NcdexTrade& t : d.trades) {
        // A contract that expires on the as-on day is still open here.
        if (t.exchange != "NCDEX" || t.expiry < kNcdexAsOn || t.tradeDate > kNcdexAsOn || t.status == "BF" || t.status == "CF")
            continue;
        const QString symbol = t.symbol == "HINDALC0" ? QString("HINDALCO") : t.symbol;
        NcdexOpen& o = rows[{t.client, t.instrument, symbol, t.expiry, t.optionType, t.strike.toExactText()}];
        // The right side is built in full before it is assigned, so o.qty and o.multiplier are
        // still the totals so far; both start at zero for a new key.
        o = {t.client, t.instrument, symbol,        t.optionType,
             t.expiry, t.strike,     o.qty + t.qty, std::max(o.multiplier, t.multiplier)};
    }
    std::vector<NcdexOpen> out;
    // Dropped only after all trades are added, as a quantity can pass through zero on the way.
    for (const auto& [key, o] : rows)
        if (!o.qty.isZero()) out.push_back(o);
    return out;
}

// Totals by the flag of flagOf: '1' for the near expiry, '2' for the others. A flag without an
// entry has had nothing added.
struct Groups {
    std::map<char, std::array<Decimal, kNcdexScenarios>> sums;
    std::map<char, Decimal> minimum;  // negative
};

// The groups counted: the worst scenario total, or the minimum's size when larger; SOMFlag from the far months.
Decimal countGroups(const Groups& g, bool& somFlag) {
    // Flags are taken from both maps, because short options can give a minimum in a group with no
    // scenario totals; such a group counts against sixteen zeros.
    std::set<char> flags;
    for (const auto& [flag, s] : g.sums) flags.insert(flag);
    for (const auto& [flag, m] : g.minimum) flags.insert(flag);
    Decimal total;
    for (char flag : flags) {
        const auto s = g.sums.count(flag) ? g.sums.at(flag) : std::array<Decimal, kNcdexScenarios>{};
        const Decimal worst = *std::max_element(s.begin(), s.end());
        const Decimal m = g.minimum.count(flag) ? g.minimum.at(flag).abs() : Decimal();
        // A worst total of 120 against a minimum of -150 counts 150. Without a minimum m is zero,
        // so a group that gains in every scenario counts nothing instead of lowering the total.
        total += worst > m ? worst : m;
        // Equal sizes leave the flag false. With no group '2' the caller's value is not touched,
        // so it has to start as false.
        if (flag == '2') somFlag = m > worst;
    }
    return total;
}

// Without a near expiry every date falls in group '2'.
char flagOf(const QDate& expiry, const QDate& near) { return near.isValid() && expiry == near ? '1' : '2'; }

// The rules for one client and symbol. Some figures start from the raw trades and others from the
// open contracts, and the two differ in the rows they hold. The day and the contracts are borrowed
// and must outlive this object.
struct Client {
    const NcdexDay& d;
    QString client, symbol;
    QDate near;
    std::vector<const NcdexOpen*> open;

    // Matches the symbol as it was traded, so HINDALC0 trades are missing here although the open
    // contracts of HINDALCO include them. Exchange, dates and status are not tested; each caller
    // applies its own conditions.
    std::vector<const NcdexTrade*> trades() const {
        std::vector<const NcdexTrade*> out;
        for (const NcdexTrade& t : d.trades)
            if (t.client == client && t.symbol == symbol) out.push_back(&t);
        return out;
    }
    bool party() const { return d.parties.count(client) > 0; }
    static bool carried(const NcdexTrade* t) { return t->status == "BF" || t->status == "CF"; }

    // The trades' scan: futures at the array of their expiry, priced options at their series' array, and the short
    // option minimum of the symbol per short expiry and strike.
    Decimal scan(bool& somFlag) const {
        // Quantities are netted per array before any scenario is multiplied, so a position that
        // was closed again adds no group.
        std::map<const Array*, Decimal> q;
        for (const NcdexTrade* t : trades()) {
            // Unlike in openContracts, an expiry on the as-on day itself is already out.
            if (t->exchange != "NCDEX" || t->tradeDate > kNcdexAsOn || t->expiry <= kNcdexAsOn || carried(t)) continue;
            for (const Array& a : d.arrays)
                if (a.symbol == symbol && a.index == t->instrument.left(3) && a.expDate == t->expiry &&
                    (a.index == "FUT" ||
                     (!a.price.isZero() && a.strike == t->strike && a.callPut == callPut(t->optionType))))
                    q[&a] += t->qty;
        }
        Groups g;
        for (const auto& [a, qty] : q) {
            if (qty.isZero()) continue;
            auto& s = g.sums[flagOf(a->expDate, near)];
            for (int i = 0; i < kNcdexScenarios; ++i) s[i] += qty * a->scenario[i];
        }
        const auto rate = d.shortOptionRates.find(symbol);
        // The minimum needs both a rate and an account, so N6 gets its scenario totals without
        // one.
        if (rate != d.shortOptionRates.end() && party()) {
            // Calls and puts of one expiry and strike are netted together: 10 calls sold and 4
            // puts bought at 2000 give -6, and at a rate of 2.5 a minimum of -15. These trades are
            // not narrowed by exchange, trade date or status as those of the scan are.
            std::map<std::pair<QDate, QString>, Decimal> series;
            for (const NcdexTrade* t : trades())
                if (t->instrument.startsWith("OPT") && t->expiry > kNcdexAsOn)
                    series[{t->expiry, t->strike.toExactText()}] += t->qty;
            // Short strikes of a group add up, and a long strike does not reduce them.
            for (const auto& [key, qty] : series)
                if (qty.isNegative()) g.minimum[flagOf(key.first, near)] += qty * rate->second;
        }
        return countGroups(g, somFlag);
    }

    Decimal scanNcdex(bool& somFlag) const {
        // A contract takes every futures array of its month, so one expiring on 20 January is also
        // multiplied by an array dated 4 or 5 January. The contract's expiry is part of the key
        // because the group follows that date, not the array's.
        std::map<std::pair<QDate, const Array*>, Decimal> q;
        for (const NcdexOpen* o : open)
            if (o->instrument.startsWith("FUT"))
                for (const Array& a : d.arrays)
                    if (a.symbol == symbol && a.index == "FUT" && ncdexYearMonth(a.expDate) == ncdexYearMonth(o->expiry))
                        q[{o->expiry, &a}] += o->qty;
        // No minimum is entered, so a group counts its worst total or zero, and the flag is set
        // when the worst total of the far months is below zero.
        Groups g;
        for (const auto& [key, qty] : q) {
            if (qty.isZero()) continue;
            auto& s = g.sums[flagOf(key.first, near)];
            for (int i = 0; i < kNcdexScenarios; ++i) s[i] += qty * key.second->scenario[i];
        }
        return countGroups(g, somFlag);
    }

    // Of several net short expiries the earliest, so that the choice is the same on every run.
    Decimal som() const {
        const auto rate = d.shortOptionRates.find(symbol);
        if (rate == d.shortOptionRates.end()) return {};
        // All strikes, calls and puts of an expiry are netted into one quantity, which is coarser
        // than the minimum in scan.
        std::map<QDate, Decimal> perExpiry;
        for (const NcdexTrade* t : trades())
            if (t->instrument.startsWith("OPT") && t->expiry > kNcdexAsOn) perExpiry[t->expiry] += t->qty;
        // The map runs in date order and the first short expiry ends the search: -3 in January and
        // -8 in February at a rate of 40 give -120. The result is negative or zero.
        for (const auto& [expiry, qty] : perExpiry)
            if (qty.isNegative()) return qty * rate->second;
        return {};
    }

    // Signed value at the price of the series with the same expiry date: 10 bought and 4 sold at
    // 12.50 give 75. Trades of other exchanges and of the day after count too.
    Decimal nov() const {
        Decimal value;
        for (const NcdexTrade* t : trades())
            if (t->expiry > kNcdexAsOn && !carried(t))
                for (const Array& a : d.arrays)
                    if (a.symbol == symbol && a.index == "OPT" && t->instrument.startsWith("OPT") &&
                        a.callPut == t->optionType.left(1) && a.expDate == t->expiry && a.strike == t->strike)
                        value += t->qty * a.price;
        return value;
    }

    // Matched by month, so a contract of 20 January also takes the price of the 5 January series
    // with the same strike and side: 10 lots at 4 and 6 are worth 100.
    Decimal novNcdex() const {
        Decimal value;
        for (const NcdexOpen* o : open)
            if (o->expiry > kNcdexAsOn && o->instrument.startsWith("OPT"))
                for (const Array& a : d.arrays)
                    if (a.symbol == symbol && a.index == "OPT" && a.callPut == o->optionType.left(1) &&
                        ncdexYearMonth(a.expDate) == ncdexYearMonth(o->expiry) && a.strike == o->strike)
                        value += o->qty * a.price;
        return value;
    }

    // Charges the rate on the part of the long and short totals that offset each other. With +30,
    // -12 and -10 at 1.25 the smaller total is 22, and 27.5 rounds to 28. With one side empty the
    // charge is zero.
    static Decimal spread(const std::map<QDate, Decimal>& net, const Decimal& rate) {
        Decimal shortTotal, longTotal;
        for (const auto& [expiry, amount] : net) (amount.isNegative() ? shortTotal : longTotal) += amount.abs();
        return (rate * std::min(shortTotal, longTotal)).rounded(0, RoundingMode::HalfAwayFromZero);
    }
    // The near expiry takes no part in spreads; without a valid one nothing is left out.
    bool leftOut(const QDate& expiry) const { return near.isValid() && expiry == near; }

    Decimal intra() const {
        // This count decides whether a spread is looked for at all. It is wider than the legs
        // below, since it keeps carried trades and an expiry on the as-on day.
        std::set<QDate> expiries;
        for (const NcdexTrade* t : trades())
            if (t->tradeDate <= kNcdexAsOn && t->expiry >= kNcdexAsOn && !leftOut(t->expiry)) expiries.insert(t->expiry);
        const auto rate = d.optionSpreadRates.find(symbol);
        if (expiries.size() <= 1 || rate == d.optionSpreadRates.end()) return {};
        // Per expiry, kind and delta: futures count their lots, options their lots times the delta.
        std::map<std::tuple<QDate, QString, QString>, std::pair<Decimal, Decimal>> legs;  // qty, amount
        for (const NcdexTrade* t : trades()) {
            if (t->expiry <= kNcdexAsOn || carried(t) || leftOut(t->expiry)) continue;
            for (const Array& a : d.arrays)
                if (a.symbol == symbol && a.index == t->instrument.left(3) &&
                    a.callPut.isEmpty() == (a.index == "FUT") &&
                    (a.index == "FUT" ? callPut(t->optionType) == "F" : a.callPut == callPut(t->optionType)) &&
                    a.strike == t->strike && a.expDate == t->expiry) {
                    // Calls and puts with an equal delta share a leg, and a missing delta is kept
                    // apart from a delta of zero. Ten lots at a delta of -0.35 add -3.5 to the
                    // amount, so a bought put can stand on the short side.
                    auto& leg = legs[{t->expiry, a.index, a.delta ? a.delta->toExactText() : "-"}];
                    leg.first += t->qty;
                    leg.second += a.index == "FUT" ? t->qty : t->qty * a.delta.value_or(Decimal());
                }
        }
        // Legs of one expiry are netted before the long and short sides are compared, so offsets
        // inside an expiry are not charged.
        std::map<QDate, Decimal> net;
        for (const auto& [key, leg] : legs)
            if (!leg.first.isZero()) net[std::get<0>(key)] += leg.second;
        if (net.empty()) return {};
        return spread(net, rate->second);
    }

    // Works on the futures spread rate and the open contracts, including those that expire on the
    // as-on day, which intra leaves out of its legs.
    Decimal intraNcdex() const {
        // Options count towards the number of expiries here, though only futures enter the net
        // quantities below.
        std::set<QDate> expiries;
        for (const NcdexOpen* o : open)
            if (!leftOut(o->expiry)) expiries.insert(o->expiry);
        const auto rate = d.futureSpreadRates.find(symbol);
        if (expiries.size() <= 1 || rate == d.futureSpreadRates.end()) return {};
        std::map<QDate, Decimal> net;
        for (const NcdexOpen* o : open)
            if (o->instrument.startsWith("FUT") && !leftOut(o->expiry)) net[o->expiry] += o->qty;
        std::erase_if(net, [](const auto& e) { return e.second.isZero(); });
        return spread(net, rate->second);
    }

    // Futures are first set off between expiries at half the percentage, then the remainder and
    // the short options are charged in full. A symbol without a percentage comes to zero.
    Decimal exposure() const {
        const Decimal pct = d.percents.count(symbol) ? d.percents.at(symbol) : Decimal();
        // Looked up by month, so the contracts of 5 and 20 January share one price.
        const auto priceOf = [&](const QDate& expiry) -> std::optional<Decimal> {
            const auto s = d.futurePrices.find(symbol);
            if (s == d.futurePrices.end() || !s->second.count(ncdexYearMonth(expiry))) return std::nullopt;
            return s->second.at(ncdexYearMonth(expiry));
        };
        // Both sums are needed: net units decide whether the expiry is open, while the charge uses
        // units times multiplier. As multipliers can differ, the second may be non-zero when the
        // first is zero.
        std::map<QDate, std::pair<Decimal, Decimal>> futures;  // net units, units times multiplier
        std::map<std::tuple<QDate, QString, QString>, Decimal> series;
        for (const NcdexOpen* o : open) {
            if (o->instrument.startsWith("FUT")) {
                futures[o->expiry].first += o->qty;
                futures[o->expiry].second += o->qty * o->multiplier;
            } else if (o->instrument.startsWith("OPT")) {
                series[{o->expiry, o->optionType, o->strike.toExactText()}] += o->qty;
            }
        }
        // Six places in expiry order, the unused ones holding zero, which both loops skip. Four of
        // the generated expiries can still be open, so they fit; more than six would write past
        // the end.
        std::vector<std::pair<QDate, Decimal>> legs(6, {QDate(2000, 1, 1), Decimal()});
        size_t n = 0;
        for (const auto& [expiry, f] : futures)
            if (!f.first.isZero()) legs[n++] = {expiry, f.second};
        // Twelve decimals are kept at each step and the total is rounded once at the end.
        const auto divided = [](const Decimal& a, int by) {
            return Decimal::divide(a, ncdexDec(by), 12, RoundingMode::HalfAwayFromZero);
        };
        Decimal charge;
        // With a near expiry the first leg is not set off, whatever its date: the rule asks
        // whether a near expiry is given, not which one. That leg is still charged in the loop
        // below.
        for (size_t i = near.isValid() ? 1 : 0; i < 6; ++i)
            for (size_t k = i + 1; k < 6; ++k) {
                Decimal& a = legs[i].second;
                Decimal& b = legs[k].second;
                if (a.isZero() || b.isZero() || a.isNegative() == b.isNegative()) continue;
                const Decimal s = std::min(a.abs(), b.abs());
                // Both sides shrink by the matched size before the next pair is tried: +30 against
                // -12 leaves 18 and 0, and the 18 can meet a later short leg.
                a = a.isNegative() ? a + s : a - s;
                b = b.isNegative() ? b + s : b - s;
                // Priced at the later leg's month and divided by 200, so 12 matched at 2.5 percent
                // and a price of 200 cost 30. Without a price the legs are still set off, at no
                // charge.
                if (const auto price = priceOf(legs[k].first)) charge += divided(s * pct * *price, 200);
            }
        // What is left pays the full percentage at its own price: 18 at 2.5 percent and 200 cost
        // 90.
        for (const auto& [expiry, q] : legs)
            if (const auto price = priceOf(expiry); price && !q.isZero())
                charge += divided(q.abs() * pct * *price, 100);
        // Bought series neither cost anything nor reduce the sold ones. The quantity is not
        // multiplied, and one price per symbol serves every strike and expiry.
        Decimal shortTotal;
        for (const auto& [key, q] : series)
            if (q.isNegative()) shortTotal += q.abs();
        if (d.optionPrices.count(symbol)) charge += divided(shortTotal * pct * d.optionPrices.at(symbol), 100);
        // Half to even, unlike the margins per lot: 12.345 becomes 12.34.
        return charge.rounded(2, RoundingMode::HalfEven);
    }
};

// An absent amount reads "-", the same mark that rows gives a NULL cell.
QString text(const std::optional<Decimal>& d) { return d ? d->toText(2) : QString("-"); }

// Turns each row into one line with its cells parted by spaces, to be compared with the expected
// lines. A NULL stays visible as "-" and so cannot pass for zero.
QStringList rows(test::TestCompany& c, const QString& sql) {
    QStringList out;
    for (const Row& r : c.db().rows(sql)) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << (r.isNull(i) ? QString("-") : r.text(i));
        out << cells.join(' ');
    }
    return out;
}

TEST(NcdexSpanGenerated, TheRunAndEveryFigureOfAClientAndSymbolFollowTheRules) {
    for (unsigned seed : {22101u, 22102u, 22103u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // A new company for each seed keeps one day's rows out of the next.
        test::TestCompany c;
        const NcdexDay d = generateNcdexDay(seed);
        storeNcdexDay(c, d);
        // The client is left empty, and the rows expected below cover every client. The callback
        // agrees to whatever it is asked.
        const auto done = margins::CalculateClientwiseMargin(
            c.session(), {.exchange = "NCDEX", .asOnDate = "05-01-2010", .client = {}, .forPosting = true},
            [](const QString&) { return true; });
        ASSERT_FALSE(done.refused()) << done.refusal().text.toStdString();

        // The open contracts; a row per contract at its symbol's margin per lot; a posting row per client.
        const std::vector<NcdexOpen> open = openContracts(d);
        QStringList expectedOpen, expectedMargins;
        // An entry without a value means that the client has contracts but no known margin so far.
        std::map<QString, std::optional<Decimal>> perClient;
        for (const NcdexOpen& o : open) {
            // The cells follow the column order of the query below. An empty option type is
            // expected to read back as NULL, hence the "-".
            expectedOpen << QStringList{o.client,
                                        o.instrument,
                                        o.symbol,
                                        o.expiry.toString(Qt::ISODate),
                                        o.optionType.isEmpty() ? "-" : o.optionType,
                                        o.strike.toText(2),
                                        o.qty.toText(0),
                                        o.multiplier.toText(0)}
                                .join(' ');
            const auto perLot = d.marginPerLot.find(o.symbol);
            // Without a master row for NCDEX the contract is open but gets no margin row, and it
            // does not bring its client into the posting.
            if (perLot == d.marginPerLot.end()) continue;
            std::optional<Decimal> span;
            // Each contract is rounded before it is added: 7 sold at 12.345 give 86.415, counted
            // as 86.42. Rounding the client's sum instead could differ by paise.
            if (perLot->second) span = (o.qty * *perLot->second).abs().rounded(2, RoundingMode::HalfAwayFromZero);
            expectedMargins << o.client + " " + o.symbol + " " + text(span) + " 0.00";
            // The entry is made even when the amount is unknown, so a client whose margins are all
            // NULL still gets a posting row with "-".
            auto& sum = perClient[o.client];
            if (span) sum = sum.value_or(Decimal()) + *span;
        }
        expectSameRows("NETPOS_NCDEX", seed, expectedOpen,
                       rows(c, "SELECT CODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE::numeric(14,2),"
                               " NET_QTY, MULTIPLIER FROM " + c.table("NETPOS_NCDEX")));
        expectSameRows("SYMBOLMARGIN", seed, expectedMargins,
                       rows(c, "SELECT CLIENTCD, SYMBOL, SPAN, MTMVALUE FROM " + c.table("SYMBOLMARGIN") +
                                   " WHERE WDATE = '2010-01-05'"));
        // The MCX row stored beforehand must survive, and the old NCDEX row must be gone.
        QStringList expectedPosting{"2010-01-05 MCX MG13 N1 12.00 - 12.00 -"};
        // N6 is posted as well, although it has no account; the lines shown further down leave it
        // out.
        for (const auto& [client, sum] : perClient)
            expectedPosting << "2010-01-05 NCDEX SH13 " + client + " " + text(sum) + " 0.00 " + text(sum) + " " +
                                   text(sum);
        expectSameRows("FOMARGIN", seed, expectedPosting,
                       rows(c, "SELECT WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN, MTMVALUE, TOTALMGN, INITMARGIN"
                               " FROM " + c.table("FOMARGIN")));
        // Show and the report: the margins per lot per client (and symbol), clients with an account only.
        for (bool bySymbol : {false, true}) {
            std::map<std::pair<QString, QString>, Decimal> sums;
            for (const NcdexOpen& o : open) {
                const auto perLot = d.marginPerLot.find(o.symbol);
                if (perLot == d.marginPerLot.end() || !d.parties.count(o.client)) continue;
                // Without bySymbol the symbol in the key is empty, so all symbols of a client fall
                // into one line. A NULL margin counts as zero here, so its line shows 0.00 and not
                // "-".
                sums[{o.client, bySymbol ? o.symbol : QString()}] +=
                    perLot->second ? (o.qty * *perLot->second).abs().rounded(2, RoundingMode::HalfAwayFromZero)
                                   : Decimal();
            }
            QStringList shown, expectedLines;
            for (const auto& [key, span] : sums)
                expectedLines << QStringList{key.first, "Party " + key.first, key.second, span.toText(2),
                                             "0.00",    span.toText(2)}
                                     .join('|');
            for (const margins::SpanMarginLine& l : margins::ClientwiseMarginLines(c.session(), kNcdexAsOn, bySymbol))
                shown << QStringList{l.code,           l.name, l.symbol, l.span.toText(2), l.exposure.toText(2),
                                     l.total.toText(2)}
                             .join('|');
            expectSameRows("margin lines", seed, expectedLines, shown);
        }

        // Every figure of each client and symbol of the run, with and without a near expiry.
        std::map<std::pair<QString, QString>, std::vector<const NcdexOpen*>> bySymbol;
        // These point into the vector of open contracts, which is constant and lives until the end
        // of the seed's pass.
        for (const NcdexOpen& o : open) bySymbol[{o.client, o.symbol}].push_back(&o);
        for (const auto& [key, contracts] : bySymbol)
            for (const QDate& near : {QDate(), QDate(2010, 1, 20)}) {
                const Client k{d, key.first, key.second, near, contracts};
                const margins::SpanDates dates{.asOn = kNcdexAsOn, .nearExpiry = near};
                const std::string where = (key.first + " " + key.second + " near " + near.toString(Qt::ISODate) +
                                           ", seed " + QString::number(seed))
                                              .toStdString();
                // Each call on a window just opened, whose flag is still false.
                bool flag = false;
                // The expected flag is kept next to the figure because the object under test
                // reports it in a member, not in its result.
                const Decimal scanned = k.scan(flag);
                SpanNewWork w1(c.session());
                EXPECT_EQ(ncdexStr(w1.scan(key.first, key.second, dates)), ncdexStr(scanned)) << "scan of " << where;
                EXPECT_EQ(w1.SOMFlag, flag) << "SOMFlag of the scan of " << where;
                bool ncdexFlag = false;
                // Kept for SpanMargin below, which is expected to be built from this scan and its
                // flag.
                const Decimal scannedNcdex = k.scanNcdex(ncdexFlag);
                SpanNewWork w2(c.session());
                EXPECT_EQ(ncdexStr(w2.scan_NCDEX(key.first, key.second, dates)), ncdexStr(scannedNcdex))
                    << "scan_NCDEX of " << where;
                EXPECT_EQ(w2.SOMFlag, ncdexFlag) << "SOMFlag of scan_NCDEX of " << where;
                // The remaining figures do not check SOMFlag, so one object serves them all.
                SpanNewWork w(c.session());
                EXPECT_EQ(ncdexStr(w.SOM(key.first, key.second, dates)), ncdexStr(k.som())) << "SOM of " << where;
                EXPECT_EQ(ncdexStr(w.NOV(key.first, key.second, dates)), ncdexStr(k.nov())) << "NOV of " << where;
                EXPECT_EQ(ncdexStr(w.NOV_NCDEX(key.first, key.second, dates)), ncdexStr(k.novNcdex()))
                    << "NOV_NCDEX of " << where;
                EXPECT_EQ(ncdexStr(w.INTRA(key.first, key.second, dates)), ncdexStr(k.intra())) << "INTRA of " << where;
                EXPECT_EQ(ncdexStr(w.INTRA_NCDEX(key.first, key.second, dates)), ncdexStr(k.intraNcdex()))
                    << "INTRA_NCDEX of " << where;
                // The NCDEX scan less the option value, plus the futures spread charge unless the
                // scan set the flag: 1200, an option value of -300 and a charge of 40 give 1540,
                // or 1500 when it is set.
                SpanNewWork w3(c.session());
                EXPECT_EQ(ncdexStr(w3.SpanMargin(key.first, key.second, dates)),
                          ncdexStr(scannedNcdex - k.novNcdex() + (ncdexFlag ? Decimal() : k.intraNcdex())))
                    << "SpanMargin of " << where;
                // The last argument tells only whether there is a near expiry, so "x" does as well
                // as a date.
                const auto exposure = w.MTMValue(key.first, key.second, "05-01-2010", near.isValid() ? "x" : "");
                ASSERT_FALSE(exposure.refused()) << exposure.refusal().text.toStdString();
                EXPECT_EQ(ncdexStr(exposure.value()), ncdexStr(k.exposure())) << "MTMValue of " << where;
            }
    }
}

}  // namespace
}  // namespace tarvex
