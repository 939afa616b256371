#include "brokerage/engines.h"
#include "brokerage/recalculation.h"
#include "brokerage/trade_store.h"

#include "platform/db.h"
#include "trade_book.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tarvex {
namespace {

using namespace test;


struct Slab {
    const char* owner;  // "C1", "COMMON", "ZZZZZZ"
    bool forSymbol;
    const char* basis;
    const char* tag;  // FIXMIN: the rate this slab gives a trade at 100 with a lot of 1
    const char* kind = "NN";
    const char* to = "2050-12-31";
    const char* from = "2000-01-01";
};

// Each case on an exchange of its own, so that "COMMON" slabs of one case price nothing of another.
void addTaggedSlab(TestCompany& c, const QString& exchange, const Slab& s) {
    SlabRow row;
    row.exchange = exchange;
    row.client = s.owner;
    row.symbol = s.forSymbol ? "GOLD" : "";
    row.basis = s.basis;
    row.kind = s.kind;
    row.to = s.to;
    row.from = s.from;
    row.fixedBrok = "0";  // a "Value" slab then gives its minimum, a "Unit" slab its amount a lot
    row.fixMin = s.tag;
    addSlab(c, row);
}

TEST(CalcBrokerage, FindsTheSlabLevelByLevel) {
    TestCompany c;
    struct Case {
        std::vector<Slab> slabs;
        const char* brokRound;  // the tag of the slab that priced, 0 for none
        const char* brokType;
    };
    const Case cases[] = {
        {{{"C1", true, "Value", "1"}, {"C1", true, "Unit", "2"}}, "2", "U"},  // a unit slab wins at every level
        {{{"C1", true, "Value", "1"}, {"C1", false, "Value", "3"}}, "1", "V"},
        {{{"C1", false, "Value", "3"}, {"C1", false, "Unit", "4"}}, "4", "U"},
        {{{"C1", false, "Value", "3"}, {"COMMON", true, "Value", "5"}}, "3", "V"},
        {{{"COMMON", true, "Value", "5"}, {"COMMON", false, "Value", "6"}}, "5", "V"},
        {{{"COMMON", false, "Value", "6"}}, "6", "V"},
        {{{"ZZZZZZ", false, "Value", "7"}}, "0", ""},                         // not this engine's default code
        {{{"C1", false, "Value", "3"}, {"C1", false, "Value", "8"}}, "8", "V"},  // the highest ROW_ID
        {{{"C1", true, "Value", "9", "SD"}}, "0", ""},
        {{{"C1", false, "Value", "10", "NN", "2023-12-31"}}, "0", ""},  // no longer valid on the day
        {{{"C1", false, "Value", "11", "NN", "2024-05-02"}}, "11", "V"},  // valid to the day itself
        {{{"C1", false, "Value", "12", "NN", "2050-12-31", "2024-05-02"}}, "12", "V"},  // valid from the day itself
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString exchange = caseExchange(static_cast<int>(i));
        addClient(c, {.code = "C1", .exchange = exchange});
        for (const Slab& s : cases[i].slabs) addTaggedSlab(c, exchange, s);
        trades.push_back(addTrade(c, {.qty = "1", .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcBrokerage(c.session(), "COTRNMAST", "C1", kEngineDay, caseExchange(static_cast<int>(i)));
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Brokerage b = brokerageOf(c, trades[i]);
        EXPECT_EQ(b.brokRound, cases[i].brokRound) << "case " << i;
        EXPECT_EQ(b.brokType, cases[i].brokType) << "case " << i;
        EXPECT_EQ(b.brokRecal, QString(cases[i].brokType).isEmpty() ? "" : "Y") << "case " << i;
    }
}

// Some trade files leave blanks about the symbol: a trade stored "GOLD " or " GOLD" takes GOLD's slab (its
// minimum 1 here), not the client's slab of every symbol (3), as the trade stored "GOLD" does.
TEST(CalcBrokerage, ASymbolStoredWithBlanksTakesItsSymbolsSlab) {
    TestCompany c;
    const QStringList stored{"GOLD", "GOLD ", " GOLD", " GOLD "};
    std::vector<long long> trades;
    for (int i = 0; i < stored.size(); ++i) {
        const QString exchange = caseExchange(i);
        addClient(c, {.code = "C1", .exchange = exchange});
        for (const Slab& s : {Slab{"C1", true, "Value", "1"}, Slab{"C1", false, "Value", "3"}})
            addTaggedSlab(c, exchange, s);
        trades.push_back(addTrade(c, {.symbol = stored[i], .qty = "1", .exchange = exchange}));
    }
    committed(c, [&] {
        for (int i = 0; i < stored.size(); ++i)
            CalcBrokerage(c.session(), "COTRNMAST", "C1", kEngineDay, caseExchange(i));
    });
    for (int i = 0; i < stored.size(); ++i)
        EXPECT_EQ(brokerageOf(c, trades[i]).brokRound.toStdString(), "1") << '"' << stored[i].toStdString() << '"';
}

TEST(CalcBrokerage, PricesByMethodAndDecimals) {
    TestCompany c;
    struct Case {
        const char* method;    // "-" for no settings row
        const char* decimals;  // BROKUPTODECIMAL, "" for empty
        const char* basis;
        const char* rate;  // FIXEDBROK of a "Value" slab, FIXMIN of a "Unit" slab (lot 10)
        const char* qty;
        const char* multiplier;
        Brokerage expected;  // from TRN_BROK 7, NETPRICE 55 and a price of 100
    };
    const Case cases[] = {
        {"Charge", "2", "Value", "0.125", "10", "1", {"1.3", "100.13", "0.12", "V", "Y", ""}},
        {"Charge", "2", "Value", "0.125", "-10", "1", {"1.3", "99.87", "0.12", "V", "Y", ""}},
        {"Pay", "2", "Value", "0.125", "10", "1", {"-1.3", "99.87", "0.12", "V", "Y", ""}},
        {"Pay", "2", "Value", "0.125", "-10", "1", {"-1.3", "100.13", "0.12", "V", "Y", ""}},
        {"Ignore", "2", "Value", "0.125", "10", "1", {"0", "55", "0.12", "V", "Y", ""}},
        {"", "2", "Value", "0.125", "10", "1", {"1.3", "100.13", "0.12", "V", "Y", ""}},  // empty is "Charge"
        {"charge", "2", "Value", "0.125", "10", "1", {"7", "55", "0.12", "V", "Y", ""}},  // exact text only
        {"-", "", "Value", "0.125", "10", "1", {"7", "55", "0.12", "V", "Y", ""}},
        {"Charge", "2", "Value", "0.125", "10", "3", {"3.9", "100.13", "0.12", "V", "Y", ""}},
        {"Charge", "0", "Value", "0.12345", "10", "1", {"1.2", "100.12", "0.12", "V", "Y", ""}},
        {"Charge", "1", "Value", "0.12345", "10", "1", {"1.2", "100.12", "0.12", "V", "Y", ""}},
        {"Charge", "", "Value", "0.12345", "10", "1", {"1.2", "100.12", "0.12", "V", "Y", ""}},
        {"Charge", "3", "Value", "0.12345", "10", "1", {"1.23", "100.12", "0.123", "V", "Y", ""}},
        {"Charge", "4", "Value", "0.12345", "10", "1", {"1.24", "100.12", "0.1234", "V", "Y", ""}},
        {"Charge", "4", "Unit", "1.25", "10", "3", {"1.25", "100", "0.125", "U", "Y", ""}},  // no multiplier
        {"Pay", "4", "Unit", "1.25", "10", "1", {"-1.3", "100", "0.125", "U", "Y", ""}},   // rate to 2 places
        {"Ignore", "4", "Unit", "1.25", "10", "1", {"0", "100", "0.125", "U", "Y", ""}},
        {"Charge", "2", "Unit", "1.25", "-10", "1", {"1.3", "100", "0.12", "U", "Y", ""}},
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        const QString exchange = caseExchange(static_cast<int>(i));
        const QString method = k.method;
        addClient(c, {.code = "C1", .method = method == "-" ? "" : method, .decimals = k.decimals,
                      .settings = method != "-", .exchange = exchange});
        SlabRow slab{.basis = k.basis, .exchange = exchange};
        (QString(k.basis) == "Value" ? slab.fixedBrok : slab.fixMin) = k.rate;
        addSlab(c, slab);
        addContract(c, "FUTCOMGOLD28JUN2024", "GOLD", "10", "2024-06-28", exchange);
        trades.push_back(addTrade(c, {.qty = k.qty, .multiplier = k.multiplier, .trnBrok = "7", .netPrice = "55",
                                      .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcBrokerage(c.session(), "COTRNMAST", "C1", kEngineDay, caseExchange(static_cast<int>(i)));
    });
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(brokerageOf(c, trades[i]), cases[i].expected)
            << "case " << i << ": " << cases[i].method << ", decimals " << cases[i].decimals;
}

// Worked tie: a rate of exactly 0.125 is shown half-even and charged as the database rounds it.
TEST(CalcBrokerage, ShowsTheRateHalfEvenAndChargesItRoundedByTheDatabase) {
    TestCompany c;
    addClient(c, {});
    addSlab(c, {.fixedBrok = "0.02"});
    const long long buy = addTrade(c, {.qty = "100", .price = "625"});
    committed(c, [&] { CalcBrokerage(c.session(), "COTRNMAST", "C1", kEngineDay, kExchange); });
    EXPECT_EQ(brokerageOf(c, buy), (Brokerage{"13", "625.13", "0.12", "V", "Y", ""}));
}

TEST(CalcBrokerage, MinimumAndBlockSizeEdges) {
    TestCompany c;
    struct Case {
        SlabRow slab;
        const char* lot;  // the contract's MKTLOT; nullptr: no contract
        Brokerage expected;
    };
    const Case cases[] = {
        // The percentage gives less than the minimum a unit: the minimum.
        {{.fixedBrok = "0.02", .fixMin = "2"}, "1", {"20", "102", "2", "V", "Y", ""}},
        {{.fixedBrok = "0", .fixMin = "2"}, "1", {"20", "102", "2", "V", "Y", ""}},
        // A contract missing from the master, or without a lot, counts one unit a lot.
        {{.basis = "Unit", .fixMin = "3"}, nullptr, {"30", "100", "3", "U", "Y", ""}},
        {{.basis = "Unit", .fixMin = "3"}, "", {"30", "100", "3", "U", "Y", ""}},
        // A lot of 0 leaves the trade unpriced for the brokerage check.
        {{.basis = "Unit", .fixMin = "3"}, "0", {"7", "55", "", "", "", ""}},
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString exchange = caseExchange(static_cast<int>(i));
        addClient(c, {.exchange = exchange});
        SlabRow slab = cases[i].slab;
        slab.exchange = exchange;
        addSlab(c, slab);
        if (cases[i].lot) addContract(c, "FUTCOMGOLD28JUN2024", "GOLD", cases[i].lot, "2024-06-28", exchange);
        trades.push_back(addTrade(c, {.brokRecal = "Y", .trnBrok = "7", .netPrice = "55", .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcBrokerage(c.session(), "COTRNMAST", "C1", kEngineDay, caseExchange(static_cast<int>(i)));
    });
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(brokerageOf(c, trades[i]), cases[i].expected) << "case " << i;
}

TEST(CalcBrokerage, ClearsTheDaysNoBrokerageRemarksButNotBilledRows) {
    TestCompany c;
    addClient(c, {});
    addSlab(c, {.fixedBrok = "0.125"});
    const long long priced = addTrade(c, {.remark = "N"});
    const long long otherClient = addTrade(c, {.client = "C2", .remark = "N", .trnBrok = "4"});
    const long long posted = addTrade(c, {.client = "C2", .postingFlag = "Y", .remark = "N", .trnBrok = "4"});
    const long long otherDay = addTrade(c, {.client = "C2", .date = "2024-05-03", .remark = "N", .trnBrok = "4"});
    committed(c, [&] { CalcBrokerage(c.session(), "COTRNMAST", "C1", kEngineDay, kExchange); });
    // The client's own such row keeps its price net of brokerage and its rate.
    EXPECT_EQ(brokerageOf(c, priced), (Brokerage{"0", "100.13", "0.12", "V", "Y", ""}));
    EXPECT_EQ(brokerageOf(c, otherClient).trnBrok, "0");
    EXPECT_EQ(brokerageOf(c, posted).trnBrok, "4");
    EXPECT_EQ(brokerageOf(c, otherDay).trnBrok, "4");

    // Priced in memory for a caller that then writes the rows to the book (trade entry's recoding, the import),
    // such a row comes out as the engine leaves it in the book, without brokerage.
    brokerage::Trade t;
    t.tradeDate = QDate(2024, 5, 2);
    t.clientCode = "C1";
    t.tradeStatus = "11";
    t.securityName = "FUTCOMGOLD28JUN2024";
    t.symbol = "GOLD";
    t.remark = "N";
    t.qty = Decimal::fromInteger(10);
    t.tradePrice = Decimal::fromInteger(100);
    t.multiplier = Decimal::fromInteger(1);
    brokerage::Trade unmarked = t;
    unmarked.remark.clear();
    std::vector<brokerage::Trade> parsed{t, unmarked};
    committed(c, [&] { PriceTrades(c.session(), kExchange, QDate(2024, 5, 2), parsed); });
    const auto text = [](const std::optional<Decimal>& d) { return d ? d->toExactText() : QString(); };
    EXPECT_EQ(text(parsed[0].trnBrok), "0");
    EXPECT_EQ(text(parsed[0].netPrice), "100.13");
    EXPECT_EQ(text(parsed[1].trnBrok), "1.3");
}

// The client's settings of the exchange priced; billed rows and carried positions untouched; no row zeroed for
// being first.
TEST(CalcBrokerage, PricesOnlyOpenRowsWithTheSettingsOfItsExchange) {
    TestCompany c;
    c.session().exchange = "NCDEX";  // the toolbar shows another exchange
    addClient(c, {.code = "C1"});
    addClient(c, {.code = "C3", .settings = false});
    addSlab(c, {.fixedBrok = "0.125"});
    addSlab(c, {.client = "C3", .fixedBrok = "0.125"});
    const long long open = addTrade(c, {});
    const long long closedOut = addTrade(c, {.status = "CL"});
    const long long posted = addTrade(c, {.postingFlag = "Y", .trnBrok = "9", .netPrice = "55"});
    const long long broughtForward = addTrade(c, {.status = "BF", .trnBrok = "9", .netPrice = "55"});
    const long long carriedForward = addTrade(c, {.status = "CF", .trnBrok = "9", .netPrice = "55"});
    const long long noStatus = addTrade(c, {.status = "", .trnBrok = "9", .netPrice = "55"});
    const long long unsettled = addTrade(c, {.client = "C3", .trnBrok = "9", .netPrice = "55"});
    committed(c, [&] {
        CalcBrokerage(c.session(), "COTRNMAST", "C1", kEngineDay, kExchange);
        CalcBrokerage(c.session(), "COTRNMAST", "C3", kEngineDay, kExchange);
    });
    const Brokerage priced{"1.3", "100.13", "0.12", "V", "Y", ""};
    EXPECT_EQ(brokerageOf(c, open), priced);
    EXPECT_EQ(brokerageOf(c, closedOut), priced);
    const Brokerage untouched{"9", "55", "", "", "", ""};
    for (long long row : {posted, broughtForward, carriedForward, noStatus}) EXPECT_EQ(brokerageOf(c, row), untouched);
    EXPECT_EQ(brokerageOf(c, unsettled), (Brokerage{"9", "55", "0.12", "V", "Y", ""}));
}

TEST(CalcBrokerage, PricesAStagingTableAndRefusesOtherNames) {
    TestCompany c;
    addClient(c, {});
    addSlab(c, {.fixedBrok = "0.125"});
    const QString staging = addStagingTable(c, "DGCX02052024");
    const long long staged = addTrade(c, {.table = staging});
    const long long booked = addTrade(c, {.trnBrok = "9"});
    committed(c, [&] { CalcBrokerage(c.session(), staging, "C1", kEngineDay, kExchange); });
    EXPECT_EQ(brokerageOf(c, staged, staging), (Brokerage{"1.3", "100.13", "0.12", "V", "Y", ""}));
    EXPECT_EQ(brokerageOf(c, booked).trnBrok, "9");

    const QString before = tradeBookDigest(c);
    for (const char* name : {"PARA", "COTRNMAST; DELETE FROM PARA", "DGCX3105202", "DGCX31022024", "cotrnmast x"}) {
        Transaction tx(c.db());
        EXPECT_THROW(CalcBrokerage(c.session(), name, "C1", kEngineDay, kExchange), std::invalid_argument) << name;
    }
    EXPECT_EQ(tradeBookDigest(c), before);
}

TEST(CalcBrokerage, RunsOnlyInsideTheCallersTransaction) {
    TestCompany c;
    addClient(c, {});
    addSlab(c, {.fixedBrok = "0.125"});
    const long long trade = addTrade(c, {.trnBrok = "9"});
    EXPECT_THROW(CalcBrokerage(c.session(), "COTRNMAST", "C1", kEngineDay, kExchange), DbError);
    {
        Transaction tx(c.db());
        CalcBrokerage(c.session(), "COTRNMAST", "C1", kEngineDay, kExchange);
    }  // rolled back
    EXPECT_EQ(brokerageOf(c, trade).trnBrok, "9");
}

// Another user changes or removes one of a pricing's rows between its read and its write. Where the caller's
// transaction sees later changes (read committed, as the engines' callers run) the rows are held from the read,
// so the other user waits; under repeatable read (the recalculation runs) the write is refused whole and the other
// user's change stays.
TEST(CalcBrokerage, NoWriteGoesOverRowsAnotherUserChangedSinceTheRead) {
    const struct {
        const char* what;
        const char* change;  // on the second row, by the other user
        bool runIsolation;
    } cases[] = {
        {"changed, read committed", "UPDATE %1 SET TRN_QTY = 7 WHERE ROW_ID = $1::bigint", false},
        {"removed, read committed", "DELETE FROM %1 WHERE ROW_ID = $1::bigint", false},
        {"changed, repeatable read", "UPDATE %1 SET TRN_QTY = 7 WHERE ROW_ID = $1::bigint", true},
        {"removed, repeatable read", "DELETE FROM %1 WHERE ROW_ID = $1::bigint", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TestCompany c;
        addClient(c, {});
        const long long first = addTrade(c, {});
        const long long second = addTrade(c, {});
        Db other = c.openSecondConnection("other");
        other.exec("SET lock_timeout = '300ms'");
        QString afterOther;
        bool otherChanged = false;
        {
            Transaction tx(c.db());
            if (k.runIsolation) brokerage::useRunIsolation(c.session());
            brokerage::TradeSelection day;
            day.exchange = kExchange;
            day.from = day.to = QDate(2024, 5, 2);
            brokerage::TradeRows rows;
            brokerage::readTrades(c.session(), c.table("COTRNMAST"), day, rows);
            ASSERT_EQ(rows.size(), 2u);
            for (brokerage::Trade& t : rows) {
                t.trnBrok = Decimal::fromInteger(5);
                t.changed = true;
            }
            try {
                other.exec(QString(k.change).arg(c.table("COTRNMAST")), {second});
                otherChanged = true;
            } catch (const DbError&) {
                // held by the pricing
            }
            afterOther = tradeBookDigest(c, other);
            if (otherChanged) {
                EXPECT_THROW(brokerage::writeTrades(c.session(), c.table("COTRNMAST"), kExchange, rows), DbError);
            } else {
                brokerage::writeTrades(c.session(), c.table("COTRNMAST"), kExchange, rows);
                tx.commit();
            }
        }
        EXPECT_EQ(otherChanged, k.runIsolation);
        if (otherChanged) {
            EXPECT_EQ(tradeBookDigest(c), afterOther);
        } else {
            EXPECT_EQ(brokerageOf(c, first).trnBrok, "5");
            EXPECT_EQ(brokerageOf(c, second).trnBrok, "5");
            EXPECT_EQ(qtyOf(c, second), "10");
        }
    }
}

// Trade import prices its parsed trades in memory; the rows must come out as the engine leaves them in a table.
TEST(CalcBrokerage, BatchPricingEqualsTheEngineOnTheTable) {
    TestCompany c;
    addClient(c, {.code = "C1"});
    addClient(c, {.code = "C2", .method = "Pay", .decimals = "4"});
    addClient(c, {.code = "C3", .settings = false});
    addSlab(c, {.client = "C1", .fixedBrok = "0.12345"});
    addSlab(c, {.client = "C2", .basis = "Unit", .fixMin = "1.25"});
    addSlab(c, {.client = "COMMON", .fixedBrok = "0.02", .fixMin = "0.1"});
    addContract(c, "FUTCOMGOLD28JUN2024", "GOLD", "10");
    const QString staging = addStagingTable(c, "DGCX02052024");
    struct Row {
        const char* client;
        const char* qty;
        const char* price;
        const char* multiplier;
    };
    const Row rows[] = {{"C1", "10", "734.50", "1"}, {"C1", "-3", "625", "2.5"}, {"C2", "25", "100", "1"},
                        {"C2", "-7", "99.95", "1"},  {"C3", "1", "100", "1"},    {"C4", "-10", "734.5", "1"}};
    std::vector<long long> ids;
    std::vector<brokerage::Trade> parsed;
    for (const Row& r : rows) {
        ids.push_back(addTrade(c, {.client = r.client, .qty = r.qty, .price = r.price, .multiplier = r.multiplier,
                                   .table = staging}));
        brokerage::Trade t;
        t.tradeDate = QDate(2024, 5, 2);
        t.clientCode = r.client;
        t.tradeStatus = "11";
        t.securityName = "FUTCOMGOLD28JUN2024";
        t.symbol = "GOLD";
        t.qty = Decimal::fromText(r.qty);
        t.tradePrice = Decimal::fromText(r.price);
        t.netPrice = t.tradePrice;
        t.multiplier = Decimal::fromText(r.multiplier);
        parsed.push_back(t);
    }
    committed(c, [&] {
        PriceTrades(c.session(), kExchange, QDate(2024, 5, 2), parsed);
        for (const char* client : {"C1", "C2", "C3", "C4"}) CalcBrokerage(c.session(), staging, client, kEngineDay, kExchange);
    });
    const auto text = [](const std::optional<Decimal>& d) { return d ? d->toExactText() : QString(); };
    for (size_t i = 0; i < parsed.size(); ++i) {
        const Brokerage stored = brokerageOf(c, ids[i], staging);
        const brokerage::Trade& t = parsed[i];
        EXPECT_EQ(Brokerage({text(t.trnBrok), text(t.netPrice), text(t.brokRound), t.brokType, t.brokRecal, ""}),
                  stored)
            << "row " << i;
    }
}

}  // namespace
}  // namespace tarvex
