// Symbol Wise Margin (Per Lot) on generated risk parameters of both exchanges: every figure of every row checked
// against the rules worked out here again, in exact decimals.
#include "margins/symbol_margin.h"

#include "platform/db.h"
#include "support/seeded_random.h"
#include "support/table_rows.h"
#include "support/test_company.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>

namespace tarvex {
namespace {

using test::insertRow;

constexpr int kSymbolScenarios = 16;

Decimal symbolDec(const QString& text) { return Decimal::fromText(text); }
Decimal symbolDec(long long value) { return Decimal::fromInteger(value); }

using Random = test::SeededRandom;

struct Futures {
    QString symbol{};
    QDate expDate{};
    std::array<std::optional<Decimal>, kSymbolScenarios> scenario{};
};

struct Market {
    std::vector<Futures> futures;
    std::map<QString, Decimal> prices, lots, percents;
    std::map<QString, std::map<int, Decimal>> multipliers;  // symbol, month: of the one contract of the month
};

const QStringList kSymbolSymbols{"ALU", "COPPER", "GOLD", "LEAD", "NICKEL", "SILVER", "ZINC"};
const std::vector<QDate> kMonths{QDate(2010, 2, 1), QDate(2010, 3, 1), QDate(2010, 4, 1)};

Market generate(Random& r) {
    Market m;
    for (const QString& symbol : kSymbolSymbols) {
        // A round price and scenario values in five paise: the span percentage then often ends in a half.
        const bool round = r.chance(40);
        for (const QDate& month : kMonths) {
            if (r.chance(80)) {
                Futures f{.symbol = symbol, .expDate = month.addDays(r.pick(17, 19))};
                const bool gap = r.chance(5);  // a scenario value left empty
                for (int i = 0; i < kSymbolScenarios; ++i)
                    if (!(gap && i == 7))
                        f.scenario[size_t(i)] = round ? symbolDec(r.pick(-20000, 20000)) * symbolDec("0.05")
                                                      : symbolDec(r.pick(-400000, 400000)) * symbolDec("0.0025");
                m.futures.push_back(f);
            }
            if (r.chance(85))
                m.multipliers[symbol][month.month()] =
                    QList<Decimal>{symbolDec(1), symbolDec(10), symbolDec("0.5"), symbolDec(100)}[r.pick(0, 3)];
        }
        if (r.chance(85)) m.prices[symbol] = round ? symbolDec(1000) : symbolDec(r.pick(100, 9999999)) * symbolDec("0.01");
        if (r.chance(85)) m.lots[symbol] = symbolDec(QList<int>{1, 5, 10, 30, 100}[r.pick(0, 4)]);
        m.percents[symbol] = QList<Decimal>{symbolDec(5), symbolDec("2.5"), symbolDec("1.75"), symbolDec("3.333")}[r.pick(0, 3)];
    }
    return m;
}

void store(test::TestCompany& c, const Market& m, const QString& exchange) {
    const QString table = exchange == "MCX" ? c.table("REPCAT$_PARAM_FILE_MCX") : QString("system.REPCAT$_PARAM_FILE");
    QStringList columns{"SYMBOL", "INDEXTYPE", "INSTRUMENT_TYPE", "EXPDATE", "PRICE", "WDATE"};
    QStringList values{"$1", "$2", "$3", "$4", "$5", "$6"};
    for (int i = 1; i <= kSymbolScenarios; ++i) {
        columns << QString("PARA%1").arg(i, 2, 10, QChar('0'));
        values << QString("$%1").arg(i + 6);
    }
    const QString insert = "INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" + values.join(", ") + ")";
    for (const Futures& f : m.futures) {
        QVariantList params{f.symbol, "FUT", "C", f.expDate, "0", QDate(2010, 1, 5)};
        for (const auto& v : f.scenario) params << (v ? QVariant(v->toSqlText()) : QVariant());
        c.db().exec(insert, params);
    }
    for (const auto& [symbol, price] : m.prices) {
        QVariantList params{symbol, "OPT", "C", QVariant(), price.toSqlText(), QDate(2010, 1, 5)};
        for (int i = 0; i < kSymbolScenarios; ++i) params << QVariant();
        c.db().exec(insert, params);
    }
    for (const auto& [symbol, months] : m.multipliers)
        for (const auto& [month, multiplier] : months)
            insertRow(c, "COCONTRACTS",
                      {{"EXCHANGE", exchange},
                       {"CONTNAME", symbol + QString::number(month)},
                       {"SYMBOL", symbol},
                       {"EXPIRYDATE", QDate(2010, month, 20)},
                       {"COMULTIPLIER", multiplier.toSqlText()}});
    if (exchange != "MCX") return;  // the lot sizes and percentages serve both exchanges
    for (const QString& symbol : kSymbolSymbols)
        insertRow(c, "COMTMPER",
                  {{"INSTRUMENT", symbol},
                   {"LOTSIZE", m.lots.count(symbol) ? QVariant(m.lots.at(symbol).toSqlText()) : QVariant()},
                   {"MTMVALPER", m.percents.at(symbol).toSqlText()}});
}

// A figure written unrounded, compared to the micro-unit.
QString fine(const Decimal& d) { return d.rounded(6, RoundingMode::HalfAwayFromZero).toText(6); }
QString fine(const QString& cell) { return fine(Decimal::fromText(cell)); }
Decimal quotient(const Decimal& a, const Decimal& b) {
    return Decimal::divide(a, b, 12, RoundingMode::HalfAwayFromZero);
}

// The rows of the exchange: per symbol with a price, a lot size and a contract in the futures row's month, the
// scenario sums of a lot over the futures rows (for MCX those of the near expiry only).
QStringList expectedRows(const Market& m, bool mcx, const QDate& near) {
    std::map<QString, std::array<std::optional<Decimal>, kSymbolScenarios>> sums;
    std::map<QString, Decimal> multiplier;
    std::map<QString, bool> gap;
    for (const Futures& f : m.futures) {
        if (mcx && f.expDate != near) continue;
        const auto contract = m.multipliers.find(f.symbol);
        if (!m.prices.count(f.symbol) || !m.lots.count(f.symbol) || contract == m.multipliers.end() ||
            !contract->second.count(f.expDate.month()))
            continue;
        // One contract a month and the same multiplier in every month would be one row; the generator gives each
        // month its own, so a symbol of two multipliers is two rows.
        const Decimal mult = contract->second.at(f.expDate.month());
        const QString key = f.symbol + "|" + mult.toExactText();
        multiplier[key] = mult;
        auto& s = sums[key];
        for (int i = 0; i < kSymbolScenarios; ++i)
            if (f.scenario[size_t(i)])
                s[size_t(i)] = s[size_t(i)].value_or(Decimal()) + m.lots.at(f.symbol) * *f.scenario[size_t(i)];
    }
    QStringList out;
    for (const auto& [key, s] : sums) {
        const QString symbol = key.section('|', 0, 0);
        const Decimal lot = m.lots.at(symbol), price = m.prices.at(symbol), mult = multiplier.at(key);
        std::optional<Decimal> worst;
        bool empty = false;
        for (const auto& v : s) {
            if (!v)
                empty = true;
            else if (!worst || *v > *worst)
                worst = v;
        }
        const Decimal span = empty ? Decimal() : *worst;
        const Decimal lotValue = price * lot * mult;
        const Decimal spanPercent = (quotient(span, lotValue) * symbolDec(100)).rounded(2, RoundingMode::HalfEven);
        QStringList cells{symbol,     mcx ? near.toString("dd-MM-yyyy") : QString(),
                          fine(lot),  fine(price),
                          fine(span), spanPercent.toText(2)};
        if (mcx) {
            cells << fine(quotient(span, lot));
        } else {
            const Decimal x = m.percents.at(symbol);
            const Decimal exposure = quotient(x * lotValue, symbolDec(100)).rounded(2, RoundingMode::HalfEven);
            cells << exposure.toText(2) << fine(x) << fine(x + spanPercent) << fine(span + exposure)
                  << fine(quotient(span + exposure, lot));
        }
        out << cells.join('|');
    }
    return out;
}

// The rows as written, the unrounded figures to the micro-unit; the rounded ones (the span percentage, for NCDEX
// the exposure margin) as they stand.
QStringList shownRows(const margins::SymbolMarginRun& run) {
    QStringList out;
    for (QStringList cells : run.rows) {
        const bool mcx = cells.size() == 7;
        for (int i = 2; i < cells.size(); ++i)
            if (i != 5 && (mcx || i != 6)) cells[i] = fine(cells[i]);
        out << cells.join('|');
    }
    return out;
}

TEST(SymbolMarginGenerated, EveryFigureOfAGeneratedMarketFollowsTheRules) {
    for (unsigned seed : {22207u, 22208u, 22209u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Random r(seed);
        const Market mcx = generate(r);
        Market ncdex = generate(r);
        ncdex.lots = mcx.lots;
        ncdex.percents = mcx.percents;
        test::TestCompany c;
        store(c, mcx, "MCX");
        store(c, ncdex, "NCDEX");
        for (const QString& choice : margins::NearExpiryChoices(c.session(), "MCX")) {
            const QDate near = QLocale::c().toDate(choice, "dd-MMM-yyyy");
            if (!near.isValid()) continue;
            const auto run = margins::SymbolMarginPerLot(c.session(), "MCX", choice);
            EXPECT_FALSE(run.stop.has_value());
            EXPECT_EQ(shownRows(run).join('\n').toStdString(), expectedRows(mcx, true, near).join('\n').toStdString())
                << "MCX near " << choice.toStdString();
        }
        const auto run = margins::SymbolMarginPerLot(c.session(), "NCDEX", {});
        EXPECT_FALSE(run.stop.has_value());
        EXPECT_EQ(shownRows(run).join('\n').toStdString(), expectedRows(ncdex, false, {}).join('\n').toStdString())
            << "NCDEX";
    }
}

}  // namespace
}  // namespace tarvex
