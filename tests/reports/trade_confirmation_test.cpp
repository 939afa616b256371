/*
 * Runs the trade confirmation's statement on a small test company and checks which legs it
 * returns, what they are worth and how they print. Day stores a fixed set of legs and bills; a
 * test adjusts the filters, GetConfQry turns them into SQL with its parameters, and rows, legs and
 * legOf hand back the result. The report tests pass the same statement on through
 * confirmationRows, confirmationReport and confirmationText and match the printed lines. Each test
 * constructs its own Day or ConfirmationDay, and updates of legs come after the legs are stored,
 * as they find them by TRN_SLNO.
 */
#include "reports/trade_confirmation.h"

#include "reports/confirmation_fixture.h"
#include "support/golden_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace tarvex {
namespace {

using reports::ConfFilters;
using reports::GetConfQry;

// The day most cases read: legs 1 to 10, A001's bills of the period and around it.
struct Day : test::ConfirmationDay {
    // Legs 1 to 5 and 9 pass the default filters; the others are there to be left out: leg 6 is a
    // close-out (CL), leg 7 a BF leg, leg 8 carries PS03 and leg 10 falls after the period, which
    // ends on 03-04. The expected numbers are worked from these rows, so a changed leg shifts leg
    // sets, row counts and charge sums.
    Day() {
        leg(1, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "100.5", "0.25", "11", "D1");
        leg(2, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "-4", "101", "0.25", "11", "D2");
        leg(3, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "100.5", "0.25", "11", "D1");  // as leg 1
        leg(4, "02-04-2024", "A001", "FUTCOM SILVER 05JUN2024", "5", "70", QVariant());  // no brokerage, no lot
        leg(5, "02-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "-20", "99", "0.5");
        leg(6, "02-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "3", "99", "0.5", "CL");
        leg(7, "01-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "2", "98", "0.5", "BF");
        leg(8, "03-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "1", "100", "0.25", "11", "PS03");
        leg(9, "03-04-2024", "CM01", "FUTCOM GOLD 05JUN2024", "-10", "100", "0");
        leg(10, "05-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "1", "100", "0.25");
        bill("01-04-2024", "A001", "DLYMTM/1", "10", "1");
        bill("02-04-2024", "A001", "DLYMTM/2", "20", "2");
        bill("03-04-2024", "A001", "DLYEXP/1", "5", "0.5");
        bill("02-04-2024", "A001", "BILL/7", "100", "100");    // no day bill
        bill("10-04-2024", "A001", "DLYMTM/9", "100", "100");  // after the period
    }
    std::vector<Row> rows(const ConfFilters& f) {
        const reports::ConfStatement q = GetConfQry(s, f);
        return company.db().rows(q.sql + " ORDER BY TRN_SLNO", q.params);
    }
    // A set hides a leg that comes twice, so the tests about doubled rows also compare the number
    // of rows.
    std::set<int> legs(const ConfFilters& f) {
        std::set<int> out;
        for (const Row& r : rows(f)) out.insert(r.text("TRN_SLNO").toInt());
        return out;
    }
};

// Returns a reference into the caller's vector, so the vector must be a named local that outlives
// it; a temporary from d.rows(f) would leave the reference dangling.
const Row& legOf(const std::vector<Row>& rows, int slno) {
    for (const Row& r : rows)
        if (r.text("TRN_SLNO").toInt() == slno) return r;
    throw std::runtime_error("no leg " + std::to_string(slno));
}

// A number column as exact text without trailing zeros; "null" for NULL.
std::string num(const Row& r, const char* column) {
    return r.isNull(column) ? "null" : Decimal::fromText(r.text(column)).toExactText().toStdString();
}

// A From without its To selects nothing, rather than everything from there on, and so does an
// empty exchange. The last case types SQL into the symbol box: as a bound value it matches no
// symbol, whereas pasted into the statement its OR would let legs through.
TEST(TradeConfirmationQuery, TheFiltersChooseTheLegs) {
    Day d;
    const struct {
        const char* what;
        std::function<void(ConfFilters&)> set;
        std::set<int> legs;
    } cases[] = {
        {"defaults: no close-outs, no BF/CF, no PS03", [](ConfFilters&) {}, {1, 2, 3, 4, 5, 9}},
        {"client range", [](ConfFilters& f) { f.clientFrom = f.clientTo = "A001"; }, {1, 2, 3, 4}},
        {"client range without its To", [](ConfFilters& f) { f.clientFrom = "A001"; }, {}},
        {"deal range", [](ConfFilters& f) { f.dealFrom = f.dealTo = "D1"; }, {1, 3}},
        {"deal range without its To", [](ConfFilters& f) { f.dealFrom = "D1"; }, {}},
        {"without the firm's own legs",
         [](ConfFilters& f) {
             // Both settings are needed to drop leg 9: the switch leaves the firm's own legs out
             // and the clearing code says whose they are. The next case has the switch without a
             // code, and leg 9 stays.
             f.exchangeTrades = false;
             f.clearingCode = "CM01";
         },
         {1, 2, 3, 4, 5}},
        {"no clearing code leaves every leg in", [](ConfFilters& f) { f.exchangeTrades = false; }, {1, 2, 3, 4, 5, 9}},
        {"close-outs included", [](ConfFilters& f) { f.includeCl = true; }, {1, 2, 3, 4, 5, 6, 9}},
        {"BF/CF kept", [](ConfFilters& f) { f.ignoreBfCf = false; }, {1, 2, 3, 4, 5, 7, 9}},
        {"branch", [](ConfFilters& f) { f.branch = "B2"; }, {5}},
        {"group", [](ConfFilters& f) { f.group = "G1"; }, {1, 2, 3, 4}},
        {"symbol", [](ConfFilters& f) { f.symbol = "SILVER"; }, {4}},
        {"contract", [](ConfFilters& f) { f.contract = "FUTCOM SILVER 05JUN2024"; }, {4}},
        {"expiry", [](ConfFilters& f) { f.expiry = "05-06-2024"; }, {1, 2, 3, 4, 5, 9}},
        {"user id", [](ConfFilters& f) { f.userId = "U2"; }, {}},
        {"no exchange", [](ConfFilters& f) { f.exchange.clear(); }, {}},
        {"a box's text stays a value", [](ConfFilters& f) { f.symbol = "GOLD' OR '1'='1"; }, {}},
    };
    for (const auto& c : cases) {
        ConfFilters f = d.filters();
        c.set(f);
        EXPECT_EQ(d.legs(f), c.legs) << c.what;
    }
}

// Some trade files leave blanks about the symbol ("GOLD ", " GOLD"): such a leg is picked by its symbol typed, and
// shows, sorts and is summed in the date-wise view as its symbol, as though stored trimmed.
TEST(TradeConfirmationQuery, ASymbolStoredWithBlanksIsOfItsSymbol) {
    Day d;
    const auto shown = [&](const ConfFilters& f) {
        QStringList out;
        // No ORDER BY is added, so the list keeps the statement's own order and comparing lists
        // checks the sorting too. The quotes make a leftover blank visible.
        const reports::ConfStatement q = reports::gridStatement(GetConfQry(d.s, f));
        for (const Row& r : d.company.db().rows(q.sql, q.params)) out << r.text("TRN_SLNO") + " '" + r.text("SYMBOL") + "'";
        return out;
    };
    const auto dateWise = [&] {
        QStringList out;
        // A001's legs 1, 2 and 3 of 01-04 sum to 10 - 4 + 10 = 16. Were leg 2 grouped under a
        // stored "GOLD ", the day would split into one line of 20 and one of -4.
        for (const Row& r : reports::dateWiseRows(d.s, {.fromDate = "01-04-2024", .toDate = "05-04-2024"}))
            out << QStringList{r.text("CLIENTCODE"), "'" + r.text("SYMBOL") + "'", r.text("TRADE_DATE"), r.text("NETQTY")}
                       .join(' ');
        return out;
    };
    ConfFilters gold = d.filters();
    gold.symbol = "GOLD";
    const QStringList every = shown(d.filters()), golden = shown(gold), days = dateWise();
    // The five are legs 1, 2, 3, 5 and 9, the default six less the silver leg 4. Without this
    // check two empty lists would compare as equal.
    ASSERT_EQ(golden.size(), 5);
    // A001's sale of 01-04 and B002's sale.
    for (const auto& [slno, symbol] : std::vector<std::pair<int, QString>>{{2, "GOLD "}, {5, " GOLD"}})
        d.company.db().exec("UPDATE " + d.company.table("COTRNMAST") + " SET SYMBOL = $2 WHERE TRN_SLNO = $1",
                            {slno, symbol});
    EXPECT_EQ(shown(d.filters()), every);
    EXPECT_EQ(shown(gold), golden);
    gold.symbol = " GOLD ";
    EXPECT_EQ(shown(gold), golden) << "the typed symbol read without its blanks";
    EXPECT_EQ(dateWise(), days);
}

// Leg 1 buys 10 at 100.5 with 0.25 brokerage: net price 100.5 + 0.25 / 10 = 100.525, value 1005 +
// 0.25 = 1005.25. Leg 2 sells 4 at 101: net price 101 - 0.25 / 4 = 100.9375, value 404 - 0.25 =
// 403.75. A buy's value stands in PVALUE and a sale's in SVALUE.
TEST(TradeConfirmationQuery, PricesValuesAndLotsOfEachLeg) {
    Day d;
    const std::vector<Row> rows = d.rows(d.filters());
    const Row& buy = legOf(rows, 1);
    EXPECT_EQ(num(buy, "TRN_QTY"), "10");
    EXPECT_EQ(num(buy, "BUYQTY"), "10");
    EXPECT_EQ(num(buy, "SALEQTY"), "0");
    EXPECT_EQ(num(buy, "NETPRICE"), "100.525");
    EXPECT_EQ(num(buy, "BROK"), "0.25");
    EXPECT_EQ(num(buy, "PVALUE"), "1005.25");
    EXPECT_EQ(num(buy, "SVALUE"), "0");
    EXPECT_EQ(buy.text("USERID_TIME"), "Y");
    EXPECT_EQ(buy.text("COMPANY"), "Test Commodities Ltd");
    const Row& sale = legOf(rows, 2);
    EXPECT_EQ(num(sale, "TRN_QTY"), "-4");
    EXPECT_EQ(num(sale, "SALEQTY"), "4");
    EXPECT_EQ(num(sale, "NETPRICE"), "100.9375");
    EXPECT_EQ(num(sale, "SVALUE"), "403.75");
    // Missing brokerage makes the net price NULL, but the value must not vanish with it: 5 x 70 =
    // 350.
    const Row& noBrok = legOf(rows, 4);
    EXPECT_EQ(num(noBrok, "BROK"), "null");
    EXPECT_EQ(num(noBrok, "NETPRICE"), "null");
    EXPECT_EQ(num(noBrok, "PVALUE"), "350");
    EXPECT_EQ(rows.size(), 6u) << "legs 1 and 3 agree in every column and stay two rows";

    // Counting in lots changes TRN_QTY, where leg 1's 10 units become 10 / 100 = 0.1, while BUYQTY
    // and the value stay in units. A lot of 0 cannot be divided by, so leg 4 gets NULL.
    ConfFilters lots = d.filters();
    lots.actualQty = true;
    const std::vector<Row> inLots = d.rows(lots);
    EXPECT_EQ(num(legOf(inLots, 1), "TRN_QTY"), "0.1");
    EXPECT_EQ(num(legOf(inLots, 1), "BUYQTY"), "10");
    EXPECT_EQ(num(legOf(inLots, 1), "PVALUE"), "1005.25");
    EXPECT_EQ(num(legOf(inLots, 4), "TRN_QTY"), "null") << "a lot of 0 gives no lot quantity";

    // On the market rate basis brokerage and charges read 0 and a value is bare price times
    // quantity: 10 x 100.5 = 1005, 4 x 101 = 404.
    ConfFilters bare = d.filters();
    bare.mktRateBasis = true;
    bare.showTimeUser = bare.showBrok = false;
    const std::vector<Row> atMarket = d.rows(bare);
    EXPECT_EQ(num(legOf(atMarket, 1), "BROK"), "0");
    EXPECT_EQ(num(legOf(atMarket, 1), "PVALUE"), "1005");
    EXPECT_EQ(num(legOf(atMarket, 2), "SVALUE"), "404");
    EXPECT_EQ(num(legOf(atMarket, 1), "STAX"), "0");
    EXPECT_EQ(legOf(atMarket, 1).text("USERID_TIME"), "N");
    EXPECT_EQ(legOf(atMarket, 1).text("SHOW_BROK"), "N");
}

// The contract master may list a contract twice: each leg still comes once, in lots of the row entered last.
TEST(TradeConfirmationQuery, AContractListedTwiceGivesEachLegOnce) {
    Day d;
    // The second master row differs in its lot, 10 against 100, so TRN_QTY tells which one was
    // used: leg 1 shows 10 / 10 = 1 instead of 0.1. A join that took both rows would return the
    // five gold legs twice, 11 rows instead of 6.
    d.company.db().exec("INSERT INTO " + d.s.table("COCONTRACTS") +
                        " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT, INSTRUMENT_TYPE) VALUES ('MCX',"
                        " 'FUTCOM GOLD 05JUN2024', 'GOLD', DATE '2024-06-05', 10, 'FUTCOM')");
    for (const bool atMarket : {false, true}) {
        SCOPED_TRACE(atMarket ? "market rate basis" : "with the charges");
        ConfFilters f = d.filters();
        f.mktRateBasis = atMarket;
        f.actualQty = true;
        const std::vector<Row> rows = d.rows(f);
        EXPECT_EQ(rows.size(), 6u);
        EXPECT_EQ(d.legs(f), (std::set<int>{1, 2, 3, 4, 5, 9}));
        EXPECT_EQ(num(legOf(rows, 1), "TRN_QTY"), "1");
        EXPECT_EQ(num(legOf(rows, 1), "PVALUE"), atMarket ? "1005" : "1005.25");
    }
}

// An old company may hold a client's code twice in the master, or its settings twice for the exchange.
TEST(TradeConfirmationQuery, AClientStoredTwiceGivesEachLegOnce) {
    Day d;
    const ConfFilters f = d.filters();
    const std::set<int> legs = d.legs(f);
    // The count must be above zero, or the comparisons below would also hold for a statement that
    // returns nothing.
    const size_t count = d.rows(f).size();
    ASSERT_GT(count, 0u);
    for (const char* table : {"PARTYMST", "PARTYMST_FIXES"}) {
        SCOPED_TRACE(table);
        // Selecting the table into itself doubles its rows. Nothing is undone between the passes,
        // so the second runs with both tables doubled.
        d.company.db().exec("INSERT INTO " + d.s.table(table) + " SELECT * FROM " + d.s.table(table));
        EXPECT_EQ(d.rows(f).size(), count);
        EXPECT_EQ(d.legs(f), legs);
    }
}

// A leg's brokerage is stored as its whole amount: the net price moves the trade price by the brokerage of one
// unit of price, the way the brokerage sets the leg's value; "Pay" brokerage, stored negative, moves it back.
TEST(TradeConfirmationQuery, TheNetPriceIsThePriceMovedByTheBrokerageOfOneUnit) {
    // The net price is the price plus brokerage / (quantity x multiplier) for a buy, and minus it
    // for a sale. 10 bought at 110 with 320 give 110 + 32 = 142; 4 at 100 with 30 and a multiplier
    // of 10 give 100 + 30 / 40 = 100.75 and a value of 4 x 100 x 10 + 30 = 4030. A quantity of 0
    // leaves nothing to divide by: the whole 2 comes off the price, as for a sale, giving 98.
    test::ConfirmationDay d;
    const struct {
        const char* what;
        const char* qty;
        const char* price;
        QVariant brok;
        const char* multiplier;
        const char* net;
        const char* value;
    } cases[] = {
        {"a buy", "10", "110", "320", "1", "142", "1420"},
        {"a sale", "-10", "110", "320", "1", "78", "780"},
        {"a buy the firm pays brokerage on", "10", "110", "-320", "1", "78", "780"},
        {"a sale the firm pays brokerage on", "-10", "110", "-320", "1", "142", "1420"},
        {"a multiplier of 10", "4", "100", "30", "10", "100.75", "4030"},
        {"to four places", "3", "100", "1", "1", "100.3333", "301"},
        {"no quantity: the whole brokerage", "0", "100", "2", "1", "98", "0"},
        {"no brokerage", "5", "70", QVariant(), "1", "null", "350"},
    };
    // Leg numbers follow the order of the cases; the counter restarts before each pass so that
    // insert, update and check meet at the same leg.
    int slno = 0;
    for (const auto& c : cases) d.leg(++slno, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", c.qty, c.price, c.brok);
    slno = 0;
    for (const auto& c : cases)
        d.company.db().exec("UPDATE " + d.s.table("COTRNMAST") + " SET MULTIPLIER = $1::numeric WHERE TRN_SLNO = $2",
                            {c.multiplier, ++slno});
    const reports::ConfStatement q = GetConfQry(d.s, d.filters());
    const std::vector<Row> rows = d.company.db().rows(q.sql + " ORDER BY TRN_SLNO", q.params);
    slno = 0;
    for (const auto& c : cases) {
        const Row& r = legOf(rows, ++slno);
        EXPECT_EQ(num(r, "NETPRICE"), c.net) << c.what;
        // A quantity of 0 has no minus sign, so that case reads PVALUE.
        const bool sale = QString(c.qty).startsWith('-');
        EXPECT_EQ(num(r, sale ? "SVALUE" : "PVALUE"), c.value) << c.what;
    }
}

// A rupee-converted contract's leg is worth its price times its currency factor, as its bill and contract note
// value it; a leg without a factor counts it as 1.
TEST(TradeConfirmationQuery, ALegIsValuedAtItsCurrencyFactor) {
    Day d;
    // Leg 3 equals leg 1 but gets no factor, so the two differ by the factor alone.
    d.company.db().exec("UPDATE " + d.s.table("COTRNMAST") + " SET MULTI1 = 3 WHERE TRN_SLNO IN (1, 2)");
    for (const bool atMarket : {false, true}) {
        SCOPED_TRACE(atMarket ? "Mkt Rate Basis" : "with brokerage");
        ConfFilters f = d.filters();
        f.mktRateBasis = atMarket;
        const std::vector<Row> rows = d.rows(f);
        EXPECT_EQ(num(legOf(rows, 1), "PVALUE"), atMarket ? "3015" : "3015.25");  // 10 x 100.5 x 3 + 0.25
        EXPECT_EQ(num(legOf(rows, 2), "SVALUE"), atMarket ? "1212" : "1211.75");  // 4 x 101 x 3 - 0.25
        EXPECT_EQ(num(legOf(rows, 3), "PVALUE"), atMarket ? "1005" : "1005.25");
        EXPECT_EQ(num(legOf(rows, 1), "NETPRICE"), "100.525") << "a price stays a price";
    }
}

// A client's whole charge is repeated on its legs, not shared out among them, so whoever adds legs
// up must count it once per client. A001's three day bills in the period give 10 + 20 + 5 = 35 and
// 1 + 2 + 0.5 = 3.5. Had BILL/7 or DLYMTM/9 slipped in, the 35 would read 135.
TEST(TradeConfirmationQuery, EveryLegCarriesItsClientsDayBillChargesOfThePeriod) {
    Day d;
    const std::vector<Row> rows = d.rows(d.filters());
    for (int slno : {1, 2, 3, 4}) {
        const Row& r = legOf(rows, slno);
        EXPECT_EQ(num(r, "STAX"), "35") << slno;
        EXPECT_EQ(num(r, "NSETAX"), "3") << slno;
        EXPECT_EQ(num(r, "STAMP"), "3.5") << slno;
        EXPECT_EQ(num(r, "STAX_TURN"), "6") << slno;
        EXPECT_EQ(num(r, "TAX1"), "9") << slno;
        EXPECT_EQ(num(r, "STAX_TAX1"), "12") << slno;
    }
    EXPECT_EQ(num(legOf(rows, 5), "STAX"), "0") << "a client without day bills";

    // The two grouped layers, bill by bill, over the trade layer, give the same rows and charges.
    ConfFilters plain = d.filters();
    // The charges are now worked out a second way. The market rate statement serves as the
    // innermost layer, and the layers put the bills' sums in place of its charge columns.
    plain.mktRateBasis = true;
    const reports::ConfStatement tradeLayer = GetConfQry(d.s, plain);
    const QStringList charges{"STAX", "NSETAX", "STAMP", "STAX_TURN", "TAX1", "STAX_TAX1"};
    QStringList kept;
    for (const Row& r : d.rows(plain)) {
        // One row is enough to learn the column names, hence the break after it.
        for (const QString& c : r.columns().names())
            if (!charges.contains(c, Qt::CaseInsensitive)) kept << c;
        break;
    }
    // Joins a statement to the bills whose number begins with the prefix and sums their charges
    // per leg. Grouping by the kept columns, TRN_SLNO among them, holds the otherwise equal legs 1
    // and 3 apart. The left join with COALESCE gives a client without bills 0 instead of losing
    // its legs.
    const auto layer = [&](const QString& inner, const QString& prefix, bool addInner) {
        QStringList select, group;
        for (const QString& c : kept) {
            select << "A." + c;
            group << "A." + c;
        }
        for (const QString& c : charges) {
            select << "SUM(COALESCE(C." + c + ", 0))" + QString(addInner ? " + COALESCE(A." + c + ", 0)" : "") + " AS " + c;
            // The inner charge stands outside the SUM, so it must be grouped by; inside, it would
            // be counted once for each bill joined.
            if (addInner) group << "A." + c;
        }
        return "SELECT " + select.join(", ") + " FROM (" + inner + ") A LEFT JOIN " + d.s.table("COBILL") +
               " C ON C.CLIENTID = A.CLNT AND C.EXCHANGE = A.EXCHANGE AND C.BDATE BETWEEN A.FDATE AND A.TDATE AND"
               " C.BILLNO LIKE '" + prefix + "%' GROUP BY " + group.join(", ");
    };
    // The trade layer with brokerage, as the layers wrap it: the bare statement's values do not matter here.
    const QString grouped = layer(layer(tradeLayer.sql, "DLYMTM", false), "DLYEXP", true);
    // For A001 the DLYMTM layer yields 10 + 20 = 30 and the DLYEXP layer adds 5. The layers bring
    // no placeholders of their own, so the trade layer's parameters fit the whole. Both results
    // are ordered by TRN_SLNO, which lets the loop compare them by position.
    const std::vector<Row> reference = d.company.db().rows(grouped + " ORDER BY TRN_SLNO", tradeLayer.params);
    ASSERT_EQ(reference.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (const QString& c : charges) {
            const QByteArray name = c.toLatin1();
            EXPECT_EQ(num(rows[i], name.constData()), num(reference[i], name.constData())) << c.toStdString() << " " << i;
        }
}

// A client's option bills are day bills too: their charges stand beside the futures bills' (B002 has only those).
TEST(TradeConfirmationQuery, OptionDayBillsChargesCountWithTheFuturesBills) {
    // B002's two option bills give 7 + 3 = 10 in STAX and 0.7 + 0.3 = 1 in STAMP. A001's joins its
    // three futures bills: 35 + 4 = 39 and 3.5 + 0.4 = 3.9. NSETAX goes up by 1 a bill, so it
    // shows how many were counted.
    Day d;
    d.bill("02-04-2024", "B002", "OPTDLY/B002-0204", "7", "0.7");
    d.bill("03-04-2024", "B002", "OPTEXP/B002-0304", "3", "0.3");
    d.bill("02-04-2024", "A001", "OPTDLY/A001-0204", "4", "0.4");
    d.bill("04-04-2024", "B002", "OPTDLY/B002-0404", "100", "100");  // after the period
    const std::vector<Row> rows = d.rows(d.filters());
    for (const auto& [slno, stax, stamp, nsetax] : {std::tuple{5, "10", "1", "2"}, std::tuple{1, "39", "3.9", "4"}}) {
        const Row& r = legOf(rows, slno);
        EXPECT_EQ(num(r, "STAX"), stax) << slno;
        EXPECT_EQ(num(r, "STAMP"), stamp) << slno;
        EXPECT_EQ(num(r, "NSETAX"), nsetax) << slno;
    }
}

// Legs valued at a half paisa each print 100.01; the client's total under them adds what they print.
TEST(TradeConfirmationReport, TotalsAddThePrintedLegs) {
    // Three buys at 100.005 are worth 300.015 unrounded and would total 300.02; the expected
    // 300.03 is 3 x 100.01. Likewise the two sales make 200.02, not 200.01.
    test::ConfirmationDay d;
    for (int slno : {1, 2, 3}) d.leg(slno, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "1", "100.005", "0");
    d.leg(4, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "-1", "100.005", "0");
    d.leg(5, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "-1", "100.005", "0");
    for (const auto layout : {reports::ConfLayout::DateContract, reports::ConfLayout::ContractDate}) {
        const QString text = QString::fromLatin1(reports::confirmationText(reports::confirmationReport(
            reports::confirmationRows(d.s, GetConfQry(d.s, d.filters()), layout), layout, false)));
        const QStringList totals = text.split("\r\n").filter(QRegularExpression("^(Client Total|Total|Sub Total) "));
        ASSERT_FALSE(totals.isEmpty()) << text.toStdString();
        // With one client, one contract and one day, a total line of any kind covers all five
        // legs, so one pattern fits them.
        for (const QString& line : totals)
            EXPECT_TRUE(line.contains(QRegularExpression(" 300\\.03 +200\\.02$"))) << line.toStdString();
    }
}

// Trade files may hold parts of a lot (an NCDEX 7.5): the confirmation prints each quantity and its totals at the
// places they have, a whole one without places, in both layouts.
TEST(TradeConfirmationReport, QuantitiesPrintAtThePlacesTheyHave) {
    // The buys add up to 7.5 + 10 = 17.5 and the sale is 2.25. The 10 must print bare although its
    // column also holds 7.5, so the places go by the quantity, not by the column.
    test::ConfirmationDay d;
    d.leg(1, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "7.5", "100", "0");
    d.leg(2, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "-2.25", "101", "0");
    d.leg(3, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "102", "0");
    for (const auto layout : {reports::ConfLayout::DateContract, reports::ConfLayout::ContractDate}) {
        const QString text = QString::fromLatin1(reports::confirmationText(reports::confirmationReport(
            reports::confirmationRows(d.s, GetConfQry(d.s, d.filters()), layout), layout, false)));
        const QStringList lines = text.split("\r\n");
        // A leg's line holds its price; the quantities stand before it.
        for (const char* leg : {" 7\\.5 +0 +100\\.0000 ", " 0 +2\\.25 +101\\.0000 ", " 10 +0 +102\\.0000 "})
            EXPECT_EQ(lines.filter(QRegularExpression(leg)).size(), 1) << leg << "\n" << text.toStdString();
        const QStringList totals = lines.filter(QRegularExpression("^(Client Total|Total|Sub Total) "));
        ASSERT_FALSE(totals.isEmpty()) << text.toStdString();
        for (const QString& line : totals) EXPECT_TRUE(line.contains(QRegularExpression(" 17\\.5 +2\\.25 "))) << line.toStdString();
    }
}

// An option contract's name holds neither strike nor type: each leg prints its series, and the contract-wise layout
// totals each series apart.
TEST(TradeConfirmationReport, AnOptionLegPrintsItsSeries) {
    test::ConfirmationDay d;
    d.company.db().exec("INSERT INTO " + d.s.table("COCONTRACTS") +
                        " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT, INSTRUMENT_TYPE) VALUES ('MCX',"
                        " 'OPTCOM GOLD 05JUN2024', 'GOLD', DATE '2024-06-05', 1, 'OPTCOM')");
    d.leg(1, "01-04-2024", "A001", "OPTCOM GOLD 05JUN2024", "2", "350.5", "0");
    d.leg(2, "01-04-2024", "A001", "OPTCOM GOLD 05JUN2024", "-1", "120.25", "0");
    d.leg(3, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "1", "100", "0");
    // The strike and type are written after the legs are stored, as leg() is given neither. One
    // strike is whole and one has a fraction, to show that 72000 prints without places and 71000.5
    // with the one it has.
    d.company.db().exec("UPDATE " + d.s.table("COTRNMAST") + " SET INSTRUMENT_TYPE = 'OPTCOM', STRIKEPRICE ="
                        " CASE TRN_SLNO WHEN 1 THEN 72000 ELSE 71000.5 END, OPTIONTYPE = CASE TRN_SLNO WHEN 1 THEN"
                        " 'CE' ELSE 'PE' END WHERE TRN_SLNO IN (1, 2)");
    for (const auto layout : {reports::ConfLayout::DateContract, reports::ConfLayout::ContractDate}) {
        const bool byDate = layout == reports::ConfLayout::DateContract;
        SCOPED_TRACE(byDate ? "date and contract" : "contract and date");
        const QStringList lines = QString::fromLatin1(reports::confirmationText(reports::confirmationReport(
            reports::confirmationRows(d.s, GetConfQry(d.s, d.filters()), layout), layout, false))).split("\r\n");
        const QString text = lines.join('\n');
        // The pattern closes right after the series, with a blank or the line's end, so an option
        // printed under its bare contract name would not match. Escaping keeps the point of
        // 71000.5 from matching any character.
        for (const char* series : {"OPTCOM GOLD 05JUN2024 72000 CE", "OPTCOM GOLD 05JUN2024 71000.5 PE",
                                   "FUTCOM GOLD 05JUN2024"})
            EXPECT_EQ(lines.filter(QRegularExpression(QString(byDate ? "^01-04-2024 %1 " : "^Contract : %1$")
                                                          .arg(QRegularExpression::escape(series)))).size(), 1)
                << series << "\n" << text.toStdString();
        // Totalled by contract name alone, the two options would share one line and only two sub
        // totals would be left.
        if (!byDate) {
            EXPECT_EQ(lines.filter(QRegularExpression("^Sub Total ")).size(), 3) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace tarvex
