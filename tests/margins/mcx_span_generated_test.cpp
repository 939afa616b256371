// Span Calculation (MCX) on generated days: every lot, SPAN, benefit, posting row and exposure margin of the run
// checked against the rules worked out here again, in exact decimals, from the day's trades and risk arrays.
#include "margins/mcx_span.h"

#include "platform/db.h"
#include "support/seeded_random.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace tarvex {
namespace {

using margins::McxSpan;

// Trades dated after this day and contracts that expired before it drop out of the position, while
// a contract expiring on the day itself still counts. That is why kGeneratedExpiries holds both 4
// and 5 January.
const QDate kGeneratedAsOn(2010, 1, 5);
constexpr int kGeneratedScenarios = 16;

Decimal mcxDec(const QString& text) { return Decimal::fromText(text); }
Decimal mcxDec(long long value) { return Decimal::fromInteger(value); }
// Halves go away from zero, so 0.125 becomes 0.13 and -0.125 becomes -0.13. exposureMargin rounds
// its total half to even instead, so the two must not share this helper.
Decimal money(const Decimal& d) { return d.rounded(2, RoundingMode::HalfAwayFromZero); }
// Arrays and futures prices are keyed by this text, so a contract finds its row by year and month
// whatever the day. The year matters: a contract of February 2011 gives 201102 and does not meet
// the 201002 row.
QString mcxYearMonth(const QDate& d) { return d.toString("yyyyMM"); }

using Random = test::SeededRandom;

struct Symbol {
    QString name{};
    std::optional<int> lot{};  // units a lot in COCONTRACTS; none: the master lacks the symbol
    QString optionType{};      // of its futures trades: empty or "FX"
    bool options = false;      // also trades option series
};

// qty is signed and in units, long above zero and short below. Lots appear once openContracts has
// netted the trades and divided by the symbol's lot.
struct GeneratedTrade {
    QString client{}, symbol{}, instrument{}, optionType{}, exchange{}, status{};
    QDate tradeDate{}, expiry{};
    Decimal strike{}, qty{};
};

// One futures array (INDEXTYPE FUT, PRICE 0) of a symbol's month, and the month's price row.
struct MonthRisk {
    QDate expDate{};  // any day of the month
    // A value above zero is a loss to a long lot: scan multiplies it by the signed lots and takes
    // the largest sum as the worst case, so a short position turns its sign.
    std::array<Decimal, kGeneratedScenarios> scenario{};
};

// One day's input, held in memory so that storeMcxDay can write it to the tables while the rule
// functions below read the same values without going through the database.
struct GeneratedDay {
    std::vector<Symbol> symbols;
    std::vector<GeneratedTrade> trades;
    std::map<QString, std::map<QString, MonthRisk>> arrays;      // symbol, yyyyMM
    std::map<QString, std::map<QString, Decimal>> futurePrices;  // symbol, yyyyMM: PRICE <> 0
    std::map<QString, Decimal> optionPrices;                     // symbol: the OPT price row
    std::map<QString, Decimal> spreadRates;                      // symbol: SPREADVAL, may be 0
    std::map<QString, Decimal> exposurePercents;                 // COMTMPER
    struct Pair {
        QString symbol1{}, symbol2{};
        // ratio1 is stored in MARGINBENMST, but the rules here work from ratio2 alone: lots of the
        // second symbol to one lot of the first.
        long long ratio1 = 1, ratio2 = 1;
    };
    std::vector<Pair> pairs;
    // Clients with an account, C1 to C5. Trades are also drawn for C6, whose margins are
    // calculated and posted but left out of the margin lines.
    std::set<QString> parties;

    // The name must be one of symbols: the search result is dereferenced without a test for the
    // end.
    const Symbol& symbol(const QString& name) const {
        return *std::find_if(symbols.begin(), symbols.end(), [&](const Symbol& s) { return s.name == name; });
    }
};

// Expired the day before, expiring on the day, the near expiry of the second run, two further
// months, and a February of the next year that must not pick up this year's February array or
// price.
const std::vector<QDate> kGeneratedExpiries{QDate(2010, 1, 4),  QDate(2010, 1, 5),  QDate(2010, 2, 19),
                                   QDate(2010, 3, 19), QDate(2010, 4, 20), QDate(2011, 2, 18)};

// All choices come from one generator in a fixed order, so a draw added, removed or moved changes
// what follows it for the same seed. Missing rows are drawn on purpose: a rate, percent, price or
// array may be absent, and the rules must cope with that.
GeneratedDay generateMcxDay(unsigned seed) {
    Random r(seed);
    GeneratedDay d;
    // The lots differ so that one quantity of units gives different lot counts. SILVER has none,
    // which leaves its MKTLOT empty in the run. CRUDE and COPPER also trade options, and COPPER's
    // futures carry the option type FX beside its CE and PE series.
    d.symbols = {{"GOLD", 10, r.chance(50) ? "FX" : ""},
                 {"GOLDM", 1, r.chance(50) ? "FX" : ""},
                 {"ZINC", 5, r.chance(50) ? "FX" : ""},
                 {"ZINCM", 2, r.chance(50) ? "FX" : ""},
                 {"CRUDE", 4, "", true},
                 {"COPPER", 2, "FX", true},
                 {"SILVER", std::nullopt, ""}};
    // Pairs sharing a symbol: the walks of GOLD, and of ZINCM, add up. Stored, and walked, in the order of their
    // symbols, so that every run walks them alike.
    d.pairs = {{"GOLD", "GOLDM", 1, 10},
               {"GOLD", "ZINCM", 1, r.among<long long>({1, 4})},
               {"ZINC", "ZINCM", r.pick(1, 3), r.among<long long>({2, 3, 5})}};
    // The fractional rates make the spread charge end in fractions that must be rounded, such as 3
    // lots at 0.5 giving 1.5 and so 2. A stored 0 must act like a symbol with no rate row.
    const std::vector<QString> rates{"250", "270.5", "12.25", "0.5", "0"};
    for (const Symbol& s : d.symbols) {
        if (r.chance(80)) d.spreadRates[s.name] = mcxDec(r.among(rates));
        if (r.chance(80)) d.exposurePercents[s.name] = mcxDec(r.among<QString>({"3", "2.5", "1.75", "0.333333"}));
        // CRUDE always gets an option price, so one symbol with option series can reach the option
        // part of the exposure margin whatever the other draws give.
        if (s.name == "CRUDE" || r.chance(60)) d.optionPrices[s.name] = mcxDec(r.pick(1, 99999)) * mcxDec("0.01");
        // Arrays and prices exist for January to April 2010 at most, so a contract of 2011 has
        // neither.
        for (int month = 1; month <= 4; ++month) {
            const QDate first(2010, month, 1);
            if (r.chance(85)) {
                // Adding 0 to 27 days to the first stays within the month even in February. The
                // day seldom equals the contract's expiry, so a lookup by exact date would miss
                // the array.
                MonthRisk m{.expDate = first.addDays(r.pick(0, 27))};
                // Quarters of a paisa a lot: a scan's worst often ends in half a paisa.
                for (auto& v : m.scenario) v = mcxDec(r.pick(-360000, 360000)) * mcxDec("0.0025");
                d.arrays[s.name][mcxYearMonth(first)] = m;
            }
            // Prices run from 1.00 to 9999.99 and are drawn apart from the arrays, so a month can
            // have a price without an array or an array without a price.
            if (r.chance(80)) d.futurePrices[s.name][mcxYearMonth(first)] = mcxDec(r.pick(100, 999999)) * mcxDec("0.01");
        }
    }
    for (int i = 1; i <= 5; ++i) d.parties.insert(QString("C%1").arg(i));

    // Builds a trade that may have to be ignored. The first draw for the date has four values, -2
    // to 1, and a 1 dates the trade the day after the as-on date. Another exchange and the
    // statuses BF and CF also take it out of the position, while status 12 counts just as 11 does.
    const auto add = [&](const QString& client, const Symbol& s, const QDate& expiry, const Decimal& qty, bool option) {
        GeneratedTrade t{.client = client,
                .symbol = s.name,
                .instrument = option ? "OPTFUT" : "FUTCOM",
                .optionType = option ? (r.chance(50) ? "CE" : "PE") : s.optionType,
                .exchange = r.chance(95) ? "MCX" : "NCDEX",
                .status = r.chance(88) ? "11" : r.among<QString>({"BF", "CF", "12"}),
                .tradeDate = kGeneratedAsOn.addDays(r.pick(-2, 1) < 1 ? r.pick(-1, 0) : 1),
                .expiry = expiry,
                .strike = option ? mcxDec(r.chance(50) ? 4000 : 4100) : Decimal(),
                .qty = qty};
        d.trades.push_back(t);
    };
    for (int i = 0; i < 160; ++i) {
        const Symbol& s = d.symbols[static_cast<size_t>(r.pick(0, int(d.symbols.size()) - 1))];
        // SILVER has no lot, so 3 merely scales its quantities. The position it leads to has units
        // but no lot count.
        const int lot = s.lot.value_or(3);
        // Half lots on both signs, and now and then a few units less than half a lot.
        Decimal qty = r.chance(85) ? Decimal::multiply(mcxDec(r.pick(1, 16) * lot), mcxDec("0.5"), 4, RoundingMode::Truncate)
                                   : mcxDec(r.pick(1, 2));
        // With a lot of 5, a draw of 3 gives 7.5 units, which is 1.5 lots. Long that becomes 2
        // lots and short -2, so both signs test the rounding away from zero.
        if (r.chance(50)) qty = -qty;
        // C6 comes up here although parties ends at C5, which gives the run a client without an
        // account.
        const QString client = QString("C%1").arg(r.pick(1, 6));
        const QDate expiry = r.among(kGeneratedExpiries);
        // The second draw is made for symbols with option series alone, because the test on
        // s.options comes first and cuts it short.
        const bool option = s.options && r.chance(50);
        add(client, s, expiry, qty, option);
    }
    // One client held at the GOLD/GOLDM ratio exactly, long against short.
    std::erase_if(d.trades, [](const GeneratedTrade& t) { return t.client == "C5" && t.symbol.startsWith("GOLD"); });
    // 20 units of GOLD at a lot of 10 are 2 lots, and -20 of GOLDM at a lot of 1 are -20, exactly
    // ten to one. The expiries differ because the ratio is judged on the symbol's net lots, not
    // month by month. These trades bypass add, so no draw can take them out of the position.
    for (const auto& [symbol, expiry, qty] : {std::tuple{"GOLD", kGeneratedExpiries[2], 20}, {"GOLDM", kGeneratedExpiries[3], -20}})
        d.trades.push_back({.client = "C5",
                            .symbol = symbol,
                            .instrument = "FUTCOM",
                            .optionType = d.symbol(symbol).optionType,
                            .exchange = "MCX",
                            .status = "11",
                            .tradeDate = kGeneratedAsOn,
                            .expiry = expiry,
                            .qty = mcxDec(qty)});
    return d;
}

// The name has to tell apart every series of a symbol, since storeMcxDay writes one contract row
// per name. A CRUDE call of 4000 in February reads CRUDE20100219CE4000.
QString contractName(const GeneratedTrade& t) {
    return t.symbol + t.expiry.toString("yyyyMMdd") + t.optionType + t.strike.toText(0);
}

// Writes the day into the tables that the calculation reads. Optional parts of the day become
// absent rows, not rows with empty figures, and a spread rate of 0 is stored as a row of its own.
void storeMcxDay(test::TestCompany& c, const GeneratedDay& d) {
    Db& db = c.db();
    for (const QString& p : d.parties)
        db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, $2::text)",
                {p, "Party " + p});
    // Names already written to COCONTRACTS. Many trades share a contract, and each contract is to
    // be stored once.
    std::set<QString> contracts;
    for (const GeneratedTrade& t : d.trades) {
        db.exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE,"
                    " SECURITYNAME, TRN_QTY, TRADEPRICE, TRADESTATUS) VALUES ($1::date, $2::text, $3::text, $4::text,"
                    " $5::text, $6::date, $7::text, $8::numeric, $9::text, $10::numeric, 100, $11::text)",
                {t.tradeDate, t.exchange, t.client, t.instrument, t.symbol, t.expiry, t.optionType,
                 t.strike.toSqlText(), contractName(t), t.qty.toSqlText(), t.status});
        const auto lot = d.symbol(t.symbol).lot;
        // The lot is tested first, so a symbol without one gets no contract row. Otherwise insert
        // reports true the first time a name is seen, and later trades of the contract skip the
        // statement.
        if (lot && contracts.insert(contractName(t)).second)
            db.exec("INSERT INTO " + c.table("COCONTRACTS") +
                        " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, MKTLOT) VALUES"
                        " ('MCX', $1::text, $2::text, $3::text, $4::date, $5::numeric)",
                    {contractName(t), t.instrument, t.symbol, t.expiry, *lot});
    }
    const QString risk = c.table("REPCAT$_PARAM_FILE_MCX");
    QStringList paraColumns, paraValues;
    for (int i = 1; i <= kGeneratedScenarios; ++i) {
        // Padded to two digits, so the columns run from PARA01 to PARA16.
        paraColumns << QString("PARA%1").arg(i, 2, 10, QChar('0'));
        // The first three placeholders are the symbol, the expiry date and the call/put flag, so
        // scenario 1 is bound as $4 and scenario 16 as $19. Another parameter ahead of the
        // scenarios means a change to this offset.
        paraValues << QString("$%1::numeric").arg(i + 3);
    }
    for (const auto& [symbol, months] : d.arrays)
        for (const auto& [month, m] : months) {
            // The empty QVariant is the call/put flag, left null for a futures array. The order of
            // this list must match $1 to $3, with the scenarios following.
            QVariantList params{symbol, m.expDate, QVariant()};
            for (const Decimal& v : m.scenario) params << v.toSqlText();
            db.exec("INSERT INTO " + risk +
                        " (EXCHANGE, WDATE, SYMBOL, INSTRUMENT_TYPE, INDEXTYPE, EXPDATE, PRICE,"
                        " STRIKEPRICE, CALLPUTFLAG, " +
                        paraColumns.join(", ") +
                        ") VALUES ('MCX', '2010-01-05', $1::text, 'C',"
                        " 'FUT', $2::date, 0, 0, $3::text, " +
                        paraValues.join(", ") + ")",
                    params);
        }
    // Inserts a parameter row that has no scenario values. The instrument letter and index type
    // tell its uses apart: C with FUT for a futures price, C with OPT for the option price, and S
    // for the spread rate.
    const auto plain = [&](const QString& symbol, const QString& instrument, const QString& index, const QDate& exp,
                           const QVariant& price, const QVariant& spread) {
        db.exec("INSERT INTO " + risk +
                    " (EXCHANGE, WDATE, SYMBOL, INSTRUMENT_TYPE, INDEXTYPE, EXPDATE, PRICE, SPREADVAL,"
                    " STRIKEPRICE) VALUES ('MCX', '2010-01-05', $1::text, $2::text, $3::text, $4::date, $5::numeric,"
                    " $6::numeric, 0)",
                {symbol, instrument, index, exp, price, spread});
    };
    // Price rows are dated the 15th while the contracts expire on other days, so they too can be
    // found by month and year alone.
    for (const auto& [symbol, months] : d.futurePrices)
        for (const auto& [month, price] : months)
            plain(symbol, "C", "FUT", QDate::fromString(month + "15", "yyyyMMdd"), price.toSqlText(), {});
    // The option price row has no expiry date: one price serves all the option series of a symbol.
    for (const auto& [symbol, price] : d.optionPrices) plain(symbol, "C", "OPT", {}, price.toSqlText(), {});
    for (const auto& [symbol, rate] : d.spreadRates) plain(symbol, "S", "FUT", {}, {}, rate.toSqlText());
    for (const auto& [symbol, percent] : d.exposurePercents)
        db.exec("INSERT INTO " + c.table("COMTMPER") + " (INSTRUMENT, MTMVALPER) VALUES ($1::text, $2::numeric)",
                {symbol, percent.toSqlText()});
    for (const GeneratedDay::Pair& p : d.pairs)
        db.exec("INSERT INTO " + c.table("MARGINBENMST") +
                    " (EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2) VALUES"
                    " ('MCX', $1::text, $2::numeric, $3::text, $4::numeric)",
                {p.symbol1, p.ratio1, p.symbol2, p.ratio2});
    // Margins of the day that a run for posting replaces, and of another day and exchange that it keeps.
    db.exec("INSERT INTO " + c.table("FOMARGIN") +
            " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN, TOTALMGN) VALUES"
            " ('2010-01-05', 'MCX', 'MG13', 'C1', 11, 11), ('2010-01-05', 'MCX', 'RS13', 'C2', 12, 12),"
            " ('2010-01-04', 'MCX', 'MG13', 'C1', 13, 13), ('2010-01-05', 'NCDEX', 'MG13', 'C1', 14, 14)");
}

// ---- The rules, from the day's trades ----

struct GeneratedOpen {
    QString client{}, symbol{}, instrument{}, optionType{};
    QDate expiry{};
    Decimal strike{};
    std::optional<long long> lots{};    // MKTLOT
    // Empty until a walk reaches the row. A walk that has nothing left for the row stores 0, and
    // the comparison keeps the two apart as "-" and "0".
    std::optional<long long> offset{};  // MGN_QTY
    // Set when the symbol is part of an exact pair. Those lots have earned their benefit, so
    // netLots can leave them out for the walks.
    bool flagged = false;
};

// Nets the day's trades into open contracts, the rows expected in NETPOS. An empty client means
// all clients. The filter keeps MCX trades dated up to the as-on day, of contracts not yet
// expired, whose status is neither BF nor CF.
std::vector<GeneratedOpen> openContracts(const GeneratedDay& d, const QString& client) {
    // Client, instrument, symbol, expiry, option type and strike together make one contract. Two
    // trades that differ in one of these are netted apart.
    std::map<std::tuple<QString, QString, QString, QDate, QString, QString>, Decimal> sums;
    for (const GeneratedTrade& t : d.trades)
        if (t.exchange == "MCX" && t.expiry >= kGeneratedAsOn && t.tradeDate <= kGeneratedAsOn && t.status != "BF" && t.status != "CF" &&
            (client.isEmpty() || t.client == client))
            sums[{t.client, t.instrument, t.symbol, t.expiry, t.optionType, t.strike.toExactText()}] += t.qty;
    std::vector<GeneratedOpen> out;
    for (const auto& [k, qty] : sums) {
        // A contract whose units cancel out disappears. One whose units are merely fewer than half
        // a lot stays, with a lot count of 0: 2 units at a lot of 10 keep their row.
        if (qty.isZero()) continue;
        GeneratedOpen o{.client = std::get<0>(k),
               .symbol = std::get<2>(k),
               .instrument = std::get<1>(k),
               .optionType = std::get<4>(k),
               .expiry = std::get<3>(k),
               .strike = mcxDec(std::get<5>(k))};
        // The net units over the lot, stored in a whole-number column: a half away from zero.
        if (const auto lot = d.symbol(o.symbol).lot)
            o.lots = Decimal::divide(qty, mcxDec(*lot), 0, RoundingMode::HalfAwayFromZero).toInteger();
        out.push_back(o);
    }
    // The walks place benefit lots in this order, so within a symbol the earliest expiry is filled
    // first, and for the same expiry FUTCOM comes before OPTFUT.
    std::sort(out.begin(), out.end(), [](const GeneratedOpen& a, const GeneratedOpen& b) {
        return std::tie(a.client, a.symbol, a.expiry, a.instrument) <
               std::tie(b.client, b.symbol, b.expiry, b.instrument);
    });
    return out;
}

using Rows = std::vector<GeneratedOpen*>;

// Null means that the symbol or the month has no array, and such a position is not valued. The
// pointer leads into the day and is good for as long as the day lives.
const MonthRisk* arrayOf(const GeneratedDay& d, const QString& symbol, const QDate& expiry) {
    const auto s = d.arrays.find(symbol);
    if (s == d.arrays.end()) return nullptr;
    const auto m = s->second.find(mcxYearMonth(expiry));
    return m == s->second.end() ? nullptr : &m->second;
}

// Worst loss over the sixteen scenarios, with months netted scenario by scenario before the worst
// is taken. With offsets it values the benefit lots (MGN_QTY) instead of the lots held. A valid
// near expiry is scanned on its own, so its losses are not offset by gains in later months.
Decimal scan(const GeneratedDay& d, const Rows& rows, const QDate& near, bool offsets) {
    struct Group {
        std::optional<long long> lots;
        long long q = 0;
        const MonthRisk* risk = nullptr;
        QDate expiry;
    };
    std::map<std::pair<QDate, QString>, Group> groups;  // expiry, strike (one array a month)
    for (const GeneratedOpen* o : rows) {
        const MonthRisk* risk = arrayOf(d, o->symbol, o->expiry);
        // Options, and futures of a month without an array, add nothing to the scan.
        if (o->instrument.left(3) != "FUT" || !risk) continue;
        Group& g = groups[{o->expiry, o->strike.toExactText()}];
        g.risk = risk;
        g.expiry = o->expiry;
        // lots stays empty if no row of the group has a lot count. It is gathered even when the
        // benefit lots are being valued, because it decides below whether the group counts at all.
        if (o->lots) g.lots = g.lots.value_or(0) + *o->lots;
        g.q += offsets ? o->offset.value_or(0) : o->lots.value_or(0);
    }
    std::map<int, std::array<Decimal, kGeneratedScenarios>> sums;
    for (const auto& [key, g] : groups) {
        // The test is on the lots held, not on q: a group whose lots net to zero is skipped in
        // both modes.
        if (g.lots.value_or(0) == 0) continue;
        // Key 1 is the near expiry and key 2 everything else. Without a near expiry all groups
        // fall under 2 and offset one another.
        auto& sum = sums[near.isValid() && g.expiry == near ? 1 : 2];
        for (int i = 0; i < kGeneratedScenarios; ++i) sum[i] += mcxDec(g.q) * g.risk->scenario[i];
    }
    Decimal total;
    for (const auto& [flag, sum] : sums) {
        // Each part adds its own largest sum, and a part that gains in every scenario adds nothing
        // instead of lowering the other. Long 2 lots with a highest value of 800 add 1600.
        const Decimal worst = *std::max_element(sum.begin(), sum.end());
        if (worst > Decimal()) total += worst;
    }
    return total;
}

// Charge for futures lots held long in some months against short in others. The rows must all be
// of one symbol and there must be at least one, since the rate is looked up by the first. It
// always works on the lots held, not on the benefit lots.
Decimal intra(const GeneratedDay& d, const Rows& rows, const QDate& near) {
    // Expiries are counted over all instruments, options included, whereas the netting below takes
    // futures alone. An option month can therefore satisfy the count without adding spread lots.
    std::set<QDate> expiries;
    for (const GeneratedOpen* o : rows)
        if (!(near.isValid() && o->expiry == near)) expiries.insert(o->expiry);
    const auto rate = d.spreadRates.find(rows.front()->symbol);
    // No charge for a single expiry, a missing rate or a rate of 0.
    if (expiries.size() <= 1 || rate == d.spreadRates.end() || rate->second.isZero()) return {};
    std::map<QDate, std::optional<long long>> net;
    for (const GeneratedOpen* o : rows) {
        // The contract row of the month: compared by month and year, as the scan does, so that a month of next
        // year never matches this year's row.
        if (o->instrument.left(3) != "FUT" || o->expiry < kGeneratedAsOn || (near.isValid() && o->expiry == near) ||
            !arrayOf(d, o->symbol, o->expiry))
            continue;
        if (o->lots) net[o->expiry] = net[o->expiry].value_or(0) + *o->lots;
    }
    // Both totals are kept positive. Months net to one side each, and the smaller total is the
    // number of lots that stand against another month.
    long long shortLots = 0, longLots = 0;
    for (const auto& [expiry, lots] : net) {
        if (lots.value_or(0) < 0) shortLots -= *lots;
        if (lots.value_or(0) > 0) longLots += *lots;
    }
    // Rounded to whole units of money: 3 lots at 270.5 are 811.5 and charge 812.
    return (mcxDec(std::min(shortLots, longLots)) * rate->second).rounded(0, RoundingMode::HalfAwayFromZero);
}

// With offsets the scan values the benefit lots, but the spread charge is still that of the full
// position and no longer leaves the near expiry out.
Decimal spanMargin(const GeneratedDay& d, const Rows& rows, const QDate& near, bool offsets) {
    return scan(d, rows, near, offsets) + intra(d, rows, offsets ? QDate() : near);
}

struct Margin {
    Decimal span{};
    // Empty if no pair earned a benefit, which the comparison shows as "-", distinct from a
    // benefit of 0.00.
    std::optional<Decimal> benefit{};
};

// Rows without a lot count add nothing. With unflaggedOnly the lots of exact pairs are left out.
long long netLots(const Rows& rows, bool unflaggedOnly) {
    long long sum = 0;
    for (const GeneratedOpen* o : rows)
        if (!unflaggedOnly || !o->flagged) sum += o->lots.value_or(0);
    return sum;
}

// Spreads toPlace lots over the rows in order, each up to the lots it still has free. Placing 2
// over rows of 1, 4 and 3 gives 1, 1 and 0. If the rows run out first, the remainder is dropped.
void walk(const Rows& rows, long long toPlace) {
    bool open = true;
    for (GeneratedOpen* o : rows) {
        // A row with no lots is passed over, and its offset stays as it was.
        if (o->lots.value_or(0) == 0) continue;
        // Once the last lot is placed, the rows that follow are set to 0, whatever an earlier walk
        // had put there.
        if (!open) {
            o->offset = 0;
            continue;
        }
        // held comes from an earlier walk of another pair with the same symbol. The offset carries
        // the sign of the lots, so a short row counts down towards -lots.
        const long long held = o->offset.value_or(0), lots = *o->lots, sign = lots < 0 ? -1 : 1;
        const long long freeLots = std::abs(lots) - std::abs(held);
        // With nothing to place, the first row with lots already meets this test and closes the
        // walk, so the rows get 0 and not an empty offset.
        if (freeLots >= toPlace) {
            o->offset = held + sign * toPlace;
            open = false;
        } else {
            o->offset = held + sign * freeLots;
            toPlace -= freeLots;
        }
    }
}

// SYMBOLMARGIN of the run, by client and symbol; the open contracts get their MGN_QTY and BEN_FLAG.
std::map<std::pair<QString, QString>, Margin> symbolMargins(const GeneratedDay& d, std::vector<GeneratedOpen>& open, const QDate& near) {
    // Pointers into open, so that flags and offsets set here reach the caller's rows. The vector
    // must not grow while they are in use.
    std::map<QString, std::map<QString, Rows>> byClient;
    for (GeneratedOpen& o : open) byClient[o.client][o.symbol].push_back(&o);
    std::map<std::pair<QString, QString>, Margin> out;
    const Decimal share = mcxDec("0.75");
    for (auto& [client, symbols] : byClient) {
        // A symbol the client does not hold gives no rows, hence 0 net lots, and its pair is
        // passed over by the tests below.
        const auto rowsOf = [&](const QString& symbol) {
            const auto it = symbols.find(symbol);
            return it == symbols.end() ? Rows{} : it->second;
        };
        // SPAN is worked out for all symbols first, since the exact pairs take their benefit from
        // it. A symbol whose positions cannot be valued still gets a row, with 0.
        for (const auto& [symbol, rows] : symbols) out[{client, symbol}].span = money(spanMargin(d, rows, near, false));
        for (const GeneratedDay::Pair& p : d.pairs) {
            const long long l1 = netLots(rowsOf(p.symbol1), false), l2 = netLots(rowsOf(p.symbol2), false);
            // An exact pair needs opposite signs and precisely ratio2 lots of the second symbol to
            // one of the first: 2 against -20 at ten to one qualifies, 3 against -25 does not.
            if (l1 == 0 || l2 == 0 || (l1 < 0) == (l2 < 0) || std::abs(l2) != p.ratio2 * std::abs(l1)) continue;
            for (const QString& symbol : {p.symbol1, p.symbol2}) {
                if (out.count({client, symbol}))
                    out[{client, symbol}].benefit = money(out[{client, symbol}].span * share);
                for (GeneratedOpen* o : rowsOf(symbol)) o->flagged = true;
            }
        }
        // The exact pairs must all be done before this pass. A flag covers all rows of a client's
        // symbol, so a flagged symbol nets to 0 here and none of its other pairs walk.
        for (const GeneratedDay::Pair& p : d.pairs) {
            const long long l1 = netLots(rowsOf(p.symbol1), true), l2 = netLots(rowsOf(p.symbol2), true);
            if (l1 == 0 || l2 == 0 || (l1 < 0) == (l2 < 0)) continue;
            // Whole units of the second symbol, rounded down: 25 lots at ten to one are 2 units,
            // so 20 lots are walked there and 2 in the first symbol, even if the first holds fewer
            // than 2.
            const long long units = std::abs(l2) / p.ratio2;
            walk(rowsOf(p.symbol1), units);
            walk(rowsOf(p.symbol2), p.ratio2 * units);
        }
        // Runs after the last walk, because pairs that share a symbol add to the same offsets. A
        // symbol whose offsets are all 0 keeps an empty benefit, and exact pairs have no offsets,
        // so theirs is not overwritten. The near expiry plays no part here.
        for (const auto& [symbol, rows] : symbols)
            if (std::any_of(rows.begin(), rows.end(), [](const GeneratedOpen* o) { return o->offset.value_or(0) != 0; }))
                out[{client, symbol}].benefit = money(spanMargin(d, rows, {}, true) * share);
    }
    return out;
}

// The exposure margin of a client and symbol from the net lots of the run.
Decimal exposureMargin(const GeneratedDay& d, const Rows& rows, bool nearGiven) {
    const QString symbol = rows.front()->symbol;
    const Decimal lot = mcxDec(d.symbol(symbol).lot.value_or(1));
    // A symbol without a percent row is charged at 0, so its exposure margin is 0.
    const auto pct = d.exposurePercents.count(symbol) ? d.exposurePercents.at(symbol) : Decimal();
    const auto priceOf = [&](const QDate& expiry) -> std::optional<Decimal> {
        const auto s = d.futurePrices.find(symbol);
        if (s == d.futurePrices.end() || !s->second.count(mcxYearMonth(expiry))) return std::nullopt;
        return s->second.at(mcxYearMonth(expiry));
    };
    std::map<QDate, std::optional<Decimal>> futures;
    std::map<std::tuple<QDate, QString, QString>, Decimal> series;
    for (const GeneratedOpen* o : rows) {
        if (o->expiry < kGeneratedAsOn || !o->lots) continue;
        // Units are rebuilt from the rounded lots, not taken from the trades: 25 units at a lot of
        // 10 are 3 lots and count as 30 here.
        if (o->instrument.startsWith("FUT"))
            futures[o->expiry] = futures[o->expiry].value_or(Decimal()) + mcxDec(*o->lots) * lot;
        if (o->instrument.startsWith("OPT"))
            series[{o->expiry, o->optionType, o->strike.toExactText()}] += mcxDec(*o->lots) * lot;
    }
    // Expiries that net to zero take no slot, so the later ones move up. The slot number, not the
    // date, decides which legs are paired.
    std::vector<std::pair<QDate, Decimal>> legs;  // slot 1 first
    for (const auto& [expiry, q] : futures)
        if (q && !q->isZero()) legs.push_back({expiry, *q});
    const auto divided = [](const Decimal& a, int by) {
        return Decimal::divide(a, mcxDec(by), 12, RoundingMode::HalfAwayFromZero);
    };
    Decimal charge;
    const int count = int(legs.size());
    // Pairs opposite legs across months, the nearest combinations of each slot first. A given near
    // expiry keeps slot 1 out of the pairing, though the loop for what is left still charges it.
    // The order matters, since each pairing uses up units that later ones would find.
    for (int a = nearGiven ? 2 : 1; a <= 6; ++a)
        for (int b = a + 1; b <= 7 && b - a <= 5; ++b) {
            if (a > count || b > count) continue;
            // References, so the units paired here are taken out of the legs themselves and the
            // next loop sees what remains.
            Decimal& qa = legs[size_t(a - 1)].second;
            Decimal& qb = legs[size_t(b - 1)].second;
            if (qa.isZero() || qb.isZero() || qa.isNegative() == qb.isNegative()) continue;
            const Decimal spread = std::min(qa.abs(), qb.abs());
            qa = qa.isNegative() ? qa + spread : qa - spread;
            qb = qb.isNegative() ? qb + spread : qb - spread;
            // Paired units are charged at the later leg's price over 30, a third of the rate for
            // unpaired ones. At 3 percent, 2 units and a price of 100 this gives 20. Without a
            // price the units are still used up, but nothing is charged.
            if (const auto price = priceOf(legs[size_t(b - 1)].first)) charge += divided(pct * spread * *price, 30);
        }
    // What the pairing left over is charged at its own month's price over 10: 1 unit at 3 percent
    // and a price of 100 gives 30.
    for (int i = 1; i <= std::min(count, 6); ++i) {
        const auto& [expiry, q] = legs[size_t(i - 1)];
        if (const auto price = priceOf(expiry); price && !q.isZero()) charge += divided(pct * q.abs() * *price, 10);
    }
    // Net short series alone are gathered. A long series of the same expiry does not reduce them.
    std::map<QDate, Decimal> shortByExpiry;
    for (const auto& [key, q] : series)
        if (q.isNegative()) shortByExpiry[std::get<0>(key)] += q;
    Decimal shortTotal;
    int slot = 0;
    // The map runs in date order, so the six earliest expiries with short options count.
    for (const auto& [expiry, q] : shortByExpiry)
        if (++slot <= 6) shortTotal += q.abs();
    if (d.optionPrices.count(symbol)) charge += divided(pct * shortTotal * d.optionPrices.at(symbol), 100);
    // The one rounding to two decimals comes at the very end and goes half to even, so a charge of
    // 0.125 ends as 0.12.
    return charge.rounded(2, RoundingMode::HalfEven);
}

// ---- Reading back and comparing ----

QString lots(const std::optional<long long>& v) { return v ? QString::number(*v) : QString("-"); }

// The fields and their order must match those of storedOpen, as the rows are compared as text.
QStringList expectedOpen(const std::vector<GeneratedOpen>& open) {
    QStringList out;
    for (const GeneratedOpen& o : open)
        out << QStringList{o.client,
                           o.symbol,
                           o.instrument,
                           o.expiry.toString(Qt::ISODate),
                           o.optionType.isEmpty() ? "-" : o.optionType,
                           o.strike.toText(2),
                           lots(o.lots),
                           lots(o.offset),
                           o.flagged ? "Y" : "-"}
                   .join(' ');
    out.sort();
    return out;
}

// Reads the whole of NETPOS without a filter, so rows left over from an earlier run would show up
// as a difference.
QStringList storedOpen(test::TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT CODE, SYMBOL, INSTRUMENT_TYPE, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, MKTLOT,"
                                    " MGN_QTY, BEN_FLAG FROM " +
                                    c.table("NETPOS")))
        out << QStringList{r.text(0),
                           r.text(1),
                           r.text(2),
                           r.date(3).toString(Qt::ISODate),
                           r.isNull(4) ? "-" : r.text(4),
                           r.decimal(5).toText(2),
                           r.isNull(6) ? "-" : QString::number(r.integer(6)),
                           r.isNull(7) ? "-" : QString::number(r.integer(7)),
                           r.text(8) == "Y" ? "Y" : "-"}
                   .join(' ');
    out.sort();
    return out;
}

// The fixed 0.00 is MTMVALUE, which the run is expected to store as zero.
QStringList expectedMargins(const std::map<std::pair<QString, QString>, Margin>& margins) {
    QStringList out;
    for (const auto& [key, m] : margins)
        out << key.first + " " + key.second + " " + m.span.toText(2) + " 0.00 " +
                   (m.benefit ? m.benefit->toText(2) : "-");
    out.sort();
    return out;
}

QStringList storedMargins(test::TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT CLIENTCD, SYMBOL, SPAN, MTMVALUE, SPAN_BEN FROM " +
                                    c.table("SYMBOLMARGIN") + " WHERE WDATE = '2010-01-05'"))
        out << r.text(0) + " " + r.text(1) + " " + r.decimal(2).toText(2) + " " + r.decimal(3).toText(2) + " " +
                   (r.isNull(4) ? "-" : r.decimal(4).toText(2));
    out.sort();
    return out;
}

// Takes all days and exchanges, so the rows that a run must leave alone are compared along with
// the ones it writes.
QStringList generatedPostingRows(test::TestCompany& c) {
    QStringList out;
    for (const Row& r :
         c.db().rows("SELECT WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN, MTMVALUE, TOTALMGN, INITMARGIN FROM " +
                     c.table("FOMARGIN")))
        out << QStringList{r.date(0).toString(Qt::ISODate),
                           r.text(1),
                           r.text(2),
                           r.text(3),
                           r.decimal(4).toText(2),
                           r.isNull(5) ? "-" : r.decimal(5).toText(2),
                           r.decimal(6).toText(2),
                           r.isNull(7) ? "-" : r.decimal(7).toText(2)}
                   .join(' ');
    out.sort();
    return out;
}

// Every line of one side missing from the other, so a mismatch names its row.
void expectSame(const QStringList& stored, const QStringList& expected, const char* what, unsigned seed) {
    // The two lists name the rows that differ. The comparison of sizes is still needed, because a
    // row stored twice is contained in both sides and would go unnoticed.
    QStringList onlyStored, onlyExpected;
    for (const QString& l : stored)
        if (!expected.contains(l)) onlyStored << l;
    for (const QString& l : expected)
        if (!stored.contains(l)) onlyExpected << l;
    EXPECT_TRUE(onlyStored.isEmpty() && onlyExpected.isEmpty() && stored.size() == expected.size())
        << what << ", seed " << seed << "\n stored:   " << onlyStored.join("\n           ").toStdString()
        << "\n expected: " << onlyExpected.join("\n           ").toStdString();
}

// For each seed the day is stored once and calculated three times, and after each run the tables,
// the margin lines and the exposure margins are compared with the rules. The expected rows are
// rebuilt from the trades for every run, except the posting rows, which carry over.
TEST(McxSpanGenerated, EveryFigureOfTheRunFollowsTheRules) {
    for (unsigned seed : {20101u, 20102u, 20103u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        test::TestCompany c;
        const GeneratedDay d = generateMcxDay(seed);
        storeMcxDay(c, d);
        // Runs of the day in turn: all clients, all clients with a near expiry, one client.
        std::map<QString, QString> posted;  // client: its SH13 row
        // The runs share one database, so each must replace what the one before it left in the
        // work tables. 19 February is one of the generated expiries, so the near expiry meets real
        // positions.
        const struct {
            QDate near;
            QString client;
        } runs[] = {{{}, {}}, {QDate(2010, 2, 19), {}}, {{}, "C2"}};
        for (const auto& run : runs) {
            SCOPED_TRACE(("near " + run.near.toString(Qt::ISODate) + " client " + run.client).toStdString());
            const auto done = margins::CalculateMcxSpan(
                c.session(),
                {.asOnDate = "05-01-2010",
                 .client = run.client,
                 .nearExpiry = run.near.isValid() ? run.near.toString("dd-MM-yyyy") : QString(),
                 .forPosting = true},
                [](const QString&) { return true; });
            ASSERT_FALSE(done.refused()) << done.refusal().text.toStdString();

            std::vector<GeneratedOpen> open = openContracts(d, run.client);
            const auto margins = symbolMargins(d, open, run.near);
            expectSame(storedOpen(c), expectedOpen(open), "NETPOS", seed);
            expectSame(storedMargins(c), expectedMargins(margins), "SYMBOLMARGIN", seed);

            std::map<QString, Decimal> perClient;
            for (const auto& [key, m] : margins) perClient[key.first] += m.span - m.benefit.value_or(Decimal());
            // A run for all clients replaces all the day's MCX posting rows. A run for one client
            // replaces that client's alone, so the rows the second run posted for the others are
            // still expected after the third.
            if (run.client.isEmpty())
                posted.clear();
            else
                posted.erase(run.client);
            for (const auto& [client, total] : perClient)
                posted[client] = "2010-01-05 MCX SH13 " + client + " " + total.toText(2) + " 0.00 " + total.toText(2) +
                                 " " + total.toText(2);
            // The seeded rows of the day before and of NCDEX must outlast all the runs, while the
            // MG13 and RS13 rows of the day itself are gone after the first.
            QStringList expected{"2010-01-04 MCX MG13 C1 13.00 - 13.00 -", "2010-01-05 NCDEX MG13 C1 14.00 - 14.00 -"};
            for (const auto& [client, line] : posted) expected << line;
            expectSame(generatedPostingRows(c), expected, "FOMARGIN", seed);
            // Show and the report: SPAN less the benefit per client (and symbol), clients with an account only.
            for (bool bySymbol : {false, true}) {
                std::map<std::pair<QString, QString>, Decimal> sums;
                for (const auto& [key, m] : margins)
                    if (d.parties.count(key.first))
                        sums[{key.first, bySymbol ? key.second : QString()}] += m.span - m.benefit.value_or(Decimal());
                QStringList shown, expectedLines;
                for (const auto& [key, span] : sums)
                    expectedLines << QStringList{key.first, "Party " + key.first, key.second, span.toText(2), "0.00",
                                                 span.toText(2)}
                                         .join('|');
                for (const margins::SpanMarginLine& l : margins::McxMarginLines(c.session(), kGeneratedAsOn, bySymbol))
                    shown << QStringList{l.code, l.name, l.symbol, l.span.toText(2), l.exposure.toText(2),
                                         l.total.toText(2)}
                                 .join('|');
                expectSame(shown, expectedLines, "margin lines", seed);
            }

            // The exposure margin of every client and symbol of the run, on its lots.
            std::map<std::pair<QString, QString>, Rows> bySymbol;
            // Grouped after symbolMargins has finished with the same rows. The exposure margin
            // reads their lots but not their offsets or flags.
            for (GeneratedOpen& o : open) bySymbol[{o.client, o.symbol}].push_back(&o);
            const McxSpan work(c.session());
            for (const auto& [key, rows] : bySymbol) {
                // The rules here depend on whether a near expiry is given, not on which one, so
                // any text that is not empty stands for it.
                const auto value = work.MTMValue(key.first, key.second, "05-01-2010", run.near.isValid() ? "x" : "");
                ASSERT_FALSE(value.refused()) << value.refusal().text.toStdString();
                // Compared as exact text, so a difference in the last decimal fails and the
                // message shows both figures.
                EXPECT_EQ(value.value().toExactText().toStdString(),
                          exposureMargin(d, rows, run.near.isValid()).toExactText().toStdString())
                    << "exposure of " << key.first.toStdString() << " " << key.second.toStdString() << ", seed "
                    << seed;
            }
        }
    }
}

}  // namespace
}  // namespace tarvex
