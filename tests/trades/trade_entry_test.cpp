/*
 * Runs the day's trade grid from the listing to the stored row, against a company database set up
 * anew for each fixture test. Legs put straight into the book come back from LoadDayTrades as rows
 * of text with an id and a version. A test changes cells, marks the row as edited and hands rows
 * and queued deletions to SaveTrades, which asks its callback before it writes; the book is then
 * read by SQL. Other tests price rows, re-code clients, list duplicates or drive the window. Id
 * and version must travel back as listed, or the save is refused.
 */
#include "import_fixture.h"

#include "brokerage/engines.h"
#include "common/data_lock.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "support/company_rows.h"
#include "support/stored_twice.h"
#include "support/workstations.h"
#include "trades/trade_entry.h"
#include "trades/trade_entry_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include <mutex>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;
using namespace tarvex::trades;

namespace {

// A fixed day for the stored legs; the window opens on today's date, so its tests type 03-06-2024
// into the date box before listing.
const QDate kDay(2024, 6, 3);
// The name is read by position: six characters of instrument, then the symbol, then nine
// characters of expiry.
const QString kFut = "FUTCOMGOLD05JUL2024";  // symbol GOLD

// One stored trade leg, with defaults that make a plain unbilled purchase of 10 at 100, so a test
// names just what differs. Designated initialisers must follow the order of the fields here. An
// empty client, posting flag, number or id is stored as null by addLeg.
struct Leg {
    QString client{}, contract = kFut, qty = "10", price = "100";
    QString status = "11", instrument = "FUTCOM", exchange = "NCDEX";
    QString posted{}, tradeNo = "1", orderNo = "1", userId{}, orgClient{}, ctcl{}, remark{};
    QDate day = kDay;
};

// Inserts a leg directly, past the checks of the save, and returns the serial number that the
// tests use as row id. Brokerage starts at 0 and the net price equals the trade price. BUYSELLIND
// is 1 even for a negative quantity, so a 2 read back later was written by the code under test.
long long addLeg(TestCompany& c, const Leg& l) {
    // The symbol is cut out of the contract name: from character 7, for the name's length less 15
    // (6 of instrument and 9 of expiry). FUTCOMGOLD05JUL2024 has 19 characters, which leaves the 4
    // of GOLD. The expiry date is fixed and does not follow the name.
    return c.db()
        .scalar("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, TRN_QTY,"
                    " TRADEPRICE, NETPRICE, TRN_BROK, MULTIPLIER, TRADESTATUS, POSTINGFLAG, TRADENO, ORDERNO, USERID,"
                    " ORGCLIENTID, CTCLID, REMARK, OPTIONTYPE, STRIKEPRICE, TRADE_TIME, BUYSELLIND)"
                    " VALUES ($1::date, $2::text, NULLIF($3::text, ''), $4::text, $5::text,"
                    " substr($4::text, 7, length($4::text) - 15), DATE '2024-07-05', $6::numeric, $7::numeric,"
                    " $7::numeric, 0, 1, $8::text, NULLIF($9::text, ''), NULLIF($10::text, '')::numeric,"
                    " NULLIF($11::text, '')::numeric, NULLIF($12::text, ''), NULLIF($13::text, ''),"
                    " NULLIF($14::text, ''), NULLIF($15::text, ''), 'FX', 0, '10:00:00', '1') RETURNING TRN_SLNO",
                {l.day, l.exchange, l.client, l.contract, l.instrument, l.qty, l.price, l.status, l.posted,
                 l.tradeNo, l.orderNo, l.userId, l.orgClient, l.ctcl, l.remark})
        .toLongLong();
}

// Lists the contract on MCX and then sets its lot by name, so other rows of that name get the same
// lot. An empty lot is stored as null, and the grid then shows units.
void setLot(TestCompany& c, const QString& contract, const QString& lot) {
    addContractRow(c, "MCX", contract, "1");
    c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET MKTLOT = NULLIF($2::text, '')::numeric WHERE CONTNAME = $1::text",
                {contract, lot});
}

// Sums up a listing as client:quantity in listing order; a null client shows as an empty part, as
// in :5.
QStringList clientsListed(TestCompany& c, const DayTradeFilter& f) {
    QStringList out;
    for (const EntryRow& r : LoadDayTrades(c.session(), f)) out << r[kClient] + ":" + r[kQty];
    return out;
}

// Gives each test a company with two exchanges, both cleared by CLR, and the accounts A1 and B2.
// Codes such as ZZ or NOSUCH are no accounts, and tests rely on that.
struct TradeEntry : ::testing::Test {
    TestCompany c;
    void SetUp() override {
        c.session().LoginUserId = "ADMIN";
        addExchange(c, "NCDEX", "CLR");
        addExchange(c, "MCX", "CLR");
        for (const char* code : {"A1", "B2"}) addAccount(c, code);
    }
    DayTradeFilter filter(const QString& exchange = "NCDEX") {
        DayTradeFilter f;
        f.exchange = exchange;
        f.tradeDate = kDay;
        return f;
    }
};

TEST_F(TradeEntry, LoadListsOnlyTheEditableLegsTheFiltersChoose) {
    // This leg carries a value in each searchable column, so one search per field can find it
    // alone.
    addLeg(c, {.client = "A1", .qty = "10", .tradeNo = "11", .orderNo = "21", .userId = "U1", .orgClient = "O1",
               .ctcl = "C1", .remark = "D1"});
    addLeg(c, {.client = "B2", .qty = "-4", .price = "250.5", .tradeNo = "12", .orderNo = "22"});
    // Quantity 0 is listed and counts on the buying side: it reappears under Buy Qty and not under
    // Sale Qty.
    addLeg(c, {.client = "A1", .qty = "0", .tradeNo = "13"});
    // Each leg from here on has one reason to be left out of the default list (billed, status,
    // instrument, clearing account, no client, another day) and a quantity unlike the listed ones,
    // so one that slips in shows by its number.
    addLeg(c, {.client = "A1", .qty = "7", .posted = "Y"});
    for (const char* status : {"BF", "CF", "CL"}) addLeg(c, {.client = "A1", .qty = "8", .status = status});
    addLeg(c, {.client = "A1", .qty = "9", .instrument = "OPTCOM"});
    addLeg(c, {.client = "CLR", .qty = "-10"});
    addLeg(c, {.client = "", .qty = "5"});
    addLeg(c, {.client = "A1", .qty = "6", .day = kDay.addDays(1)});

    struct Case {
        const char* why;
        std::function<void(DayTradeFilter&)> set;
        QStringList expected;
    };
    // Numbers are compared as numbers: a search for 250.50 finds the price stored as 250.5. A
    // search that is chosen but left empty lists nothing instead of falling back to the whole day,
    // and nullClients overrides the client box.
    const Case cases[] = {
        {"plain: no billed, BF/CF/CL, other instrument, clearing, null client or other day", [](DayTradeFilter&) {},
         {"A1:10", "B2:-4", "A1:0"}},
        {"options only", [](DayTradeFilter& f) { f.instrumentType = "OPTCOM"; }, {"A1:9"}},
        {"null client codes, the client box ignored", [](DayTradeFilter& f) { f.nullClients = true; f.client = "A1"; },
         {":5"}},
        {"clearing account's legs too", [](DayTradeFilter& f) { f.clearingRows = true; },
         {"A1:10", "B2:-4", "A1:0", "CLR:-10"}},
        {"client box", [](DayTradeFilter& f) { f.client = "B2"; }, {"B2:-4"}},
        {"TradeNo", [](DayTradeFilter& f) { f.search1 = "TradeNo"; f.search1Value = "12"; }, {"B2:-4"}},
        {"Qty", [](DayTradeFilter& f) { f.search1 = "Qty"; f.search1Value = "-4"; }, {"B2:-4"}},
        {"TradePrice", [](DayTradeFilter& f) { f.search1 = "TradePrice"; f.search1Value = "250.50"; }, {"B2:-4"}},
        {"OrderNo", [](DayTradeFilter& f) { f.search1 = "OrderNo"; f.search1Value = "21"; }, {"A1:10"}},
        {"UserId", [](DayTradeFilter& f) { f.search1 = "UserId"; f.search1Value = "U1"; }, {"A1:10"}},
        {"OrgClientId", [](DayTradeFilter& f) { f.search1 = "OrgClientId"; f.search1Value = "O1"; }, {"A1:10"}},
        {"Ctclid, second search", [](DayTradeFilter& f) { f.search2 = "Ctclid"; f.search2Value = "C1"; }, {"A1:10"}},
        {"Deal No, first search", [](DayTradeFilter& f) { f.search1 = "Deal No"; f.search1Value = "D1"; }, {"A1:10"}},
        {"Deal No, second search", [](DayTradeFilter& f) { f.search2 = "Deal No"; f.search2Value = "D1"; }, {"A1:10"}},
        {"an empty search value lists nothing", [](DayTradeFilter& f) { f.search1 = "UserId"; }, {}},
        {"a value that names an injection is only a value",
         [](DayTradeFilter& f) { f.search1 = "UserId"; f.search1Value = "U1' OR '1'='1"; }, {}},
        {"buys keep quantity 0", [](DayTradeFilter& f) { f.side = "Buy Qty"; }, {"A1:10", "A1:0"}},
        {"sales", [](DayTradeFilter& f) { f.side = "Sale Qty"; }, {"B2:-4"}},
    };
    for (const Case& k : cases) {
        DayTradeFilter f = filter();
        k.set(f);
        EXPECT_EQ(clientsListed(c, f), k.expected) << k.why;
    }
    // A text search that matches nothing gives an empty list, but a quantity that is no number
    // cannot be compared at all and throws.
    DayTradeFilter bad = filter();
    bad.search1 = "Qty";
    bad.search1Value = "ten";
    EXPECT_THROW(LoadDayTrades(c.session(), bad), std::invalid_argument);
}

TEST_F(TradeEntry, LoadOnMcxShowsLotsOfListedContractsOfEveryInstrument) {
    // 30 units at a lot of 10 are shown as 3, while kUnits keeps the 30 that the book holds. The
    // second contract has a null lot, so its 7 stays 7.
    setLot(c, "FUTCOMSILV05JUL2024", "10");
    setLot(c, "OPTCOMSILV05JUL2024", "");
    addLeg(c, {.client = "A1", .contract = "FUTCOMSILV05JUL2024", .qty = "30", .exchange = "MCX"});
    // An option is listed here although the filter says nothing about instruments; on NCDEX the
    // same default leaves options out.
    addLeg(c, {.client = "A1", .contract = "OPTCOMSILV05JUL2024", .qty = "7", .instrument = "OPTCOM", .exchange = "MCX"});
    addLeg(c, {.client = "B2", .contract = "FUTCOMMISS05JUL2024", .qty = "30", .exchange = "MCX"});
    const std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter("MCX"));
    ASSERT_EQ(rows.size(), 2u);  // the contract missing from the master is not listed
    EXPECT_EQ(rows[0][kQty], "3");
    EXPECT_EQ(rows[0][kUnits], "30");
    EXPECT_EQ(rows[1][kQty], "7") << "a contract without a lot shows units";
    // The listing must fill the row id and the version, as SaveTrades needs them to find the
    // stored row and to notice a change made to it since.
    EXPECT_EQ(rows[0][kRowId], rows[0][kControlNo]);
    EXPECT_FALSE(rows[0][kVersion].isEmpty());
}

TEST(TradeEntryTotals, BothTotalsAreExactSums) {
    struct Case {
        std::vector<QString> qty;
        const char *bought, *sold;
    };
    // Sales add up as a positive number: -3.5 and -2.5 give 6 sold. Blank and unreadable cells
    // count as nothing, so a half-typed grid still has totals.
    const Case cases[] = {
        {{"10", "-3.5", "-2.5"}, "10", "6"},
        {{"-1.5", "-2.5"}, "0", "4"},
        {{"-1.5", "-1.25", "-0.5"}, "0", "3.25"},
        {{"1.5", "2.5"}, "4", "0"},
        {{"1.5", "1.25", "", "abc", "0"}, "2.75", "0"},
    };
    for (const Case& k : cases) {
        const QtyTotals t = QuantityTotals(k.qty);
        EXPECT_EQ(t.bought.toExactText(), k.bought);
        EXPECT_EQ(t.sold.toExactText(), k.sold);
    }
}

TEST(TradeEntryBrokerage, RowPriceByMethodSlabAndRounding) {
    const auto dec = [](const char* t) { return Decimal::fromText(t); };
    // Prices are compared as texts, which also tells a price passed through as typed (100.00) from
    // one worked out anew (100.1). An expected nullopt means that no price is worked out for the
    // row.
    struct Case {
        const char* why;
        QString method;
        std::optional<int> decimals;
        std::vector<BrokSlab> slabs;
        QString exchange, qty, price, multiplier;
        std::optional<RowPrice> expected;
    };
    // The rate of 0.1 is a percentage: on a price of 100 it makes 0.1 a unit, so 10 units carry 1,
    // a purchase nets 100.1 and a sale 99.9.
    const BrokSlab value{"C", "GOLD", "Value", dec("0.1"), std::nullopt};
    const BrokSlab unit{"C", "GOLD", "Unit", dec("9"), dec("1.5")};  // 1.5 a lot of 3; FIXEDBROK is not read
    // Off MCX the amount belongs to a lot of 3: 50 / 3 is rounded to 16.67 first, and 3 units make
    // 50.01. On MCX the quantity is in lots, so 2 lots are 100 units at 50 / 50 each, which makes
    // 100.
    const BrokSlab unitOf50{"C", "GOLD", "Unit", dec("9"), dec("50")};
    // The order of roundings decides these figures. The rate per unit comes first: 12.5 at 0.1% is
    // 0.0125, which becomes 0.01 with 2 places, 0.013 with 3 and 0.0125 with 4, giving 1, 1.3 and
    // 1.25 on 100 units. The amount is rounded after that, a charged 0.025 to even (0.02), a paid
    // one away from zero (-0.03). A minimum replaces a smaller rate: 0.5 instead of 0.1 on 2 units
    // gives 1. A charged purchase keeps four places in its net price, a charged sale two.
    const Case cases[] = {
        {"Charge, purchase: rate 0.1, net to 4 places", "Charge", 2, {value}, "NCDEX", "10", "100", "1",
         RowPrice{"1", "100.1"}},
        {"Charge, sale: net less the rate", "Charge", 2, {value}, "NCDEX", "-10", "100", "1", RowPrice{"1", "99.9"}},
        {"Pay: negative brokerage, purchase below the price", "Pay", 2, {value}, "NCDEX", "10", "100", "2",
         RowPrice{"-2", "99.9"}},
        {"Pay, sale above the price", "Pay", 2, {value}, "NCDEX", "-10", "100", "1", RowPrice{"-1", "100.1"}},
        {"Unit: rate times units, price kept", "Charge", 2, {unit}, "NCDEX", "-3", "100.00", "1",
         RowPrice{"1.5", "100.00"}},
        {"Unit, Pay: paid, so negative", "Pay", 2, {unit}, "NCDEX", "-3", "100.00", "1", RowPrice{"-1.5", "100.00"}},
        {"Unit, Ignore: none", "Ignore", 2, {unit}, "NCDEX", "3", "100.00", "1", RowPrice{"0", "100.00"}},
        {"Ignore, value slab: none, the price as traded", "Ignore", 2, {value}, "NCDEX", "-10", "100.125", "1",
         RowPrice{"0", "100.125"}},
        {"Unit, an empty method: charged, as the run reads it", "", 2, {unit}, "NCDEX", "3", "100", "1",
         RowPrice{"1.5", "100"}},
        {"value slab, an empty method: charged", "", 2, {value}, "NCDEX", "10", "100", "1", RowPrice{"1", "100.1"}},
        {"no slab, an empty method: 0 and the price", "", 2, {}, "NCDEX", "-1", "100.125", "1", RowPrice{"0", "100.12"}},
        {"Unit, Pay, no amount: no minus sign", "Pay", 2, {{"C", "GOLD", "Unit", dec("9"), std::nullopt}}, "NCDEX",
         "3", "100", "1", RowPrice{"0", "100"}},
        {"Unit on MCX: the amount for each lot", "Charge", 2, {unitOf50}, "MCX", "2", "100", "1", RowPrice{"100", "100"}},
        {"Unit, Pay on MCX", "Pay", 2, {unitOf50}, "MCX", "-2", "100", "1", RowPrice{"-100", "100"}},
        {"Unit off MCX: per unit of a lot of 3, the rate to 2 places first", "Charge", 2, {unitOf50}, "NCDEX", "3", "100",
         "1", RowPrice{"50.01", "100"}},
        {"Unit, Pay: the rate to 2 places", "Pay", 4, {unitOf50}, "NCDEX", "3", "100", "1", RowPrice{"-50.01", "100"}},
        // Paid under a unit slab, the amount is kept to the book's four places, not to paise, as the run stores it.
        {"Unit, Pay, part of a unit: 2.5 x 16.67", "Pay", 2, {unitOf50}, "NCDEX", "2.5", "100", "1",
         RowPrice{"-41.675", "100"}},
        {"Unit, Pay, to four places: 0.0125 x 16.67", "Pay", 2, {unitOf50}, "NCDEX", "0.0125", "100", "1",
         RowPrice{"-0.2084", "100"}},
        {"no slab: 0 and the price", "Charge", 2, {}, "NCDEX", "10", "100.123", "1", RowPrice{"0", "100.123"}},
        {"no slab, sale: price to 2 places half to even", "Charge", 2, {}, "NCDEX", "-1", "100.125", "1",
         RowPrice{"0", "100.12"}},
        {"the minimum per unit", "Charge", 2, {{"C", "GOLD", "Value", dec("0.1"), dec("0.5")}}, "NCDEX", "2", "100", "1",
         RowPrice{"1", "100.5"}},
        {"lower-case charge writes nothing", "charge", 2, {value}, "NCDEX", "10", "100", "1", std::nullopt},
        {"decimals 0 count as 2: 0.0125 to 0.01", "Charge", 0, {value}, "NCDEX", "100", "12.5", "1",
         RowPrice{"1", "12.51"}},
        {"decimals 1 count as 2", "Charge", 1, {value}, "NCDEX", "100", "12.5", "1", RowPrice{"1", "12.51"}},
        {"empty decimals count as 2", "Charge", std::nullopt, {value}, "NCDEX", "100", "12.5", "1",
         RowPrice{"1", "12.51"}},
        {"decimals 3: rate 0.013 (half away)", "Charge", 3, {value}, "NCDEX", "100", "12.5", "1",
         RowPrice{"1.3", "12.513"}},
        {"decimals 4: rate 0.0125", "Charge", 4, {value}, "NCDEX", "100", "12.5", "1", RowPrice{"1.25", "12.5125"}},
        {"a client unit slab for the symbol before its general value slab", "Charge", 4,
         {{"C", "GOLD", "Unit", dec("0"), std::nullopt}, {"C", "", "Value", dec("0.125"), std::nullopt}}, "NCDEX", "1",
         "100", "1", RowPrice{"0", "100"}},
        {"Pay: a rate of 0.0125 keeps four places", "Pay", 4, {{"C", "", "Value", dec("0.0125"), std::nullopt}},
         "NCDEX", "1", "100", "1", RowPrice{"-0.01", "99.99"}},
        {"Charge: the same rate, amount to 2 places", "Charge", 4, {{"C", "", "Value", dec("0.0125"), std::nullopt}},
         "NCDEX", "1", "100", "1", RowPrice{"0.01", "100.0125"}},
        {"half paisa, Charge sale: net 99.9875 to 99.99", "Charge", 4, {{"C", "", "Value", dec("0.0125"), std::nullopt}},
         "NCDEX", "-1", "100", "1", RowPrice{"0.01", "99.99"}},
        {"Pay amount -0.025 rounds away to -0.03", "Pay", 4, {{"C", "", "Value", dec("0.025"), std::nullopt}}, "NCDEX",
         "1", "100", "1", RowPrice{"-0.03", "99.98"}},
        {"Charge amount 0.025 rounds to even 0.02", "Charge", 4, {{"C", "", "Value", dec("0.025"), std::nullopt}},
         "NCDEX", "1", "100", "1", RowPrice{"0.02", "100.025"}},
        {"MCX: quantity in lots times the lot", "Charge", 2, {value}, "MCX", "2", "100", "1", RowPrice{"10", "100.1"}},
    };
    for (const Case& k : cases) {
        // The day's brokerage data is filled by hand, so BrokRecal is tested on its own, without
        // the loading that LoadDayBrokerage does.
        DayBrokerage day;
        day.exchange = k.exchange;
        day.clients["C"] = {k.method, k.decimals};
        day.slabs = k.slabs;
        day.mcxLots[kFut] = dec("50");
        // mcxLots turns lots into units on MCX; blocks holds the lot that a unit slab's amount is
        // spread over. On MCX both are 50 here, so the two steps cancel out and the slab's amount
        // counts once a lot.
        day.blocks[kFut] = k.exchange == "MCX" ? dec("50") : dec("3");
        const std::optional<RowPrice> got = BrokRecal(day, "C", kFut, k.qty, k.price, k.multiplier);
        // The assertion comes before any access: past it both sides hold a value or neither does,
        // and the next line skips the empty pairs.
        ASSERT_EQ(got.has_value(), k.expected.has_value()) << k.why;
        if (!got) continue;
        EXPECT_EQ(got->brok, k.expected->brok) << k.why;
        EXPECT_EQ(got->netPrice, k.expected->netPrice) << k.why;
    }
    // A client without a settings row gets no price at all; a client with settings but no slab
    // gets brokerage 0.
    DayBrokerage none;
    none.exchange = "NCDEX";
    EXPECT_FALSE(BrokRecal(none, "C", kFut, "10", "100", "1")) << "no settings row";
}

TEST(TradeEntryBrokerage, SlabOrderClientSymbolThenClientThenCommonUnitFirst) {
    // An empty symbol makes a slab that applies to all symbols of its client; COMMON is the
    // fallback for clients whose own slabs do not match.
    const auto slab = [](const char* client, const char* symbol, const char* type, const char* rate) {
        // A unit slab's amount is its FIXMIN; a value slab's rate its FIXEDBROK.
        const Decimal amount = Decimal::fromText(rate);
        return BrokSlab{client, symbol, type, amount, QString(type) == "Unit" ? std::optional(amount) : std::nullopt};
    };
    struct Case {
        const char* why;
        std::vector<BrokSlab> slabs;
        const char* brok;
    };
    // One unit at a price of 100 makes each rate its own result: 1% gives 1, and a unit slab of 5
    // gives 5 because no lot is set in blocks. The digit in brok therefore names the slab that was
    // chosen.
    const Case cases[] = {
        {"client unit slab for the symbol before its value slab",
         {slab("C", "GOLD", "Value", "1"), slab("C", "GOLD", "Unit", "5")}, "5"},
        {"client general value before common symbol", {slab("COMMON", "GOLD", "Value", "2"), slab("C", "", "Value", "3")}, "3"},
        {"common symbol before common general", {slab("COMMON", "", "Value", "4"), slab("COMMON", "GOLD", "Value", "2")}, "2"},
        {"client general unit before its general value", {slab("C", "", "Value", "1"), slab("C", "", "Unit", "9")}, "9"},
        {"client general unit before common symbol",
         {slab("COMMON", "GOLD", "Value", "2"), slab("C", "", "Unit", "9")}, "9"},
        {"common symbol unit before its value",
         {slab("COMMON", "GOLD", "Value", "2"), slab("COMMON", "GOLD", "Unit", "7")}, "7"},
        {"common general unit", {slab("COMMON", "", "Value", "4"), slab("COMMON", "", "Unit", "6")}, "6"},
        {"another client's slab is not used", {slab("D", "GOLD", "Value", "9")}, "0"},
    };
    for (const Case& k : cases) {
        DayBrokerage day;
        day.exchange = "NCDEX";
        day.clients["C"] = {"Charge", 2};
        day.slabs = k.slabs;
        EXPECT_EQ(BrokRecal(day, "C", kFut, "1", "100", "1")->brok, k.brok) << k.why;
    }
    DayBrokerage day;
    day.exchange = "NCDEX";
    day.clients["C"] = {"Charge", 2};
    // The GOLD slab would give 1. SHORT cannot hold six characters of instrument and nine of
    // expiry around a symbol, so the slab for all symbols applies and gives 2.
    day.slabs = {slab("C", "GOLD", "Value", "1"), slab("C", "", "Value", "2")};
    EXPECT_EQ(BrokRecal(day, "C", "SHORT", "1", "100", "1")->brok, "2") << "a short name has no symbol";
}

TEST_F(TradeEntry, DaySlabsAreTheNormalOnesInForceOnBothBounds) {
    addClientSettings(c, "A1", "NCDEX");
    const auto slab = [&](const QDate& from, const QDate& to, const char* kind) {
        c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                        " (EXCHANGE, SLB_CLIENTCD, SLB_SYMBOL, SLBFROM, SLBTO, SLB_BROKTYPE, BROKTYPE, FIXEDBROK)"
                        " VALUES ('NCDEX', 'A1', 'GOLD', $1::date, $2::date, $3::text, 'Value', 1)",
                    {from, to, kind});
    };
    // Just the first of these three may be loaded: it starts and ends on the day itself, so both
    // bounds count as inside. The second ended the day before, and the third is in force but of
    // kind SD rather than NN.
    slab(kDay, kDay, "NN");
    slab(kDay.addDays(-5), kDay.addDays(-1), "NN");
    slab(kDay, kDay, "SD");
    const DayBrokerage day = LoadDayBrokerage(c.session(), "NCDEX", kDay);
    EXPECT_EQ(day.slabs.size(), 1u);
    EXPECT_EQ(day.clients.at("A1").method, "Charge");
}

TEST_F(TradeEntry, AClientWithCopiedSettingsRowsIsReadAsTheBrokerageRunReadsIt) {
    // Pay is inserted before Charge, and the row stored last has to decide. Without one fixed
    // choice a keyed price could differ from the one the brokerage run writes.
    for (const char* method : {"Pay", "Charge"})
        c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                        " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD) VALUES ('A1', 'NCDEX', $1::text)",
                    {method});
    EXPECT_EQ(LoadDayBrokerage(c.session(), "NCDEX", kDay).clients.at("A1").method, "Charge");
}

TEST_F(TradeEntry, RowChecksNameTheFirstFailureOfAnyRow) {
    // This row passes as it stands, even twice over, so a message in a case below comes from the
    // one cell that the case changes.
    EntryRow good = BlankEntryRow();
    good[kClient] = "A1";
    good[kContract] = kFut;
    good[kMultiplier] = "1";
    good[kOptionType] = "FX";
    good[kStrike] = "0";
    good[kQty] = "1";
    good[kPrice] = "100";
    good[kBrok] = "0";
    EXPECT_FALSE(ValidTradeRows(c.session(), {good, good}));
    struct Case {
        int column;
        QString value;
        const char* message;
    };
    // The faulty row stands third, after two good ones, and rows count from 1 in the messages. The
    // texts are compared to the letter, down to the two blanks in the strike price message.
    const Case cases[] = {
        {kClient, "", "Invalid Client Entered in Row 3"},
        {kClient, "NOSUCH", "Invalid Client Entered in Row 3"},
        {kContract, "", "Contract can not blank"},
        {kMultiplier, "", "Multiplier can not blank"},
        {kOptionType, "", "Optiontype can not blank"},
        {kStrike, "", "Strikeprice  can not blank"},
        {kQty, "", "Qty can not blank"},
        {kPrice, "", "Trade Price can not blank"},
        {kBrok, "", "Brokerage is Missing!"},
        {kQty, "1X", "Amount must be numeric"},
        // A number cell holds a number whole: the save would book the digits before a separator or a letter.
        {kQty, "1,000", "Amount must be numeric"},
        {kQty, "1e3", "Amount must be numeric"},
        {kPrice, "1,250.50", "Trade price \"1,250.50\" in Row 3 is no number"},
        {kPrice, "12O5", "Trade price \"12O5\" in Row 3 is no number"},
        {kMultiplier, "1x", "Multiplier \"1x\" in Row 3 is no number"},
        {kStrike, "5O", "Strike price \"5O\" in Row 3 is no number"},
        {kBrok, "2,5", "Brokerage \"2,5\" in Row 3 is no number"},
        {kNetPrice, "1OO", "Net price \"1OO\" in Row 3 is no number"},
        {kTradeNo, "T123", "Trade No \"T123\" in Row 3 is no number"},
        {kOrderNo, "9O1", "Order No \"9O1\" in Row 3 is no number"},
        // Finer than the book's column keeps, a number would be stored rounded.
        {kQty, "1.00001", "Qty \"1.00001\" in Row 3 has more decimal places than the 4 the trade book keeps"},
        {kPrice, "100.12345", "Trade price \"100.12345\" in Row 3 has more decimal places than the 4 the trade book keeps"},
        {kMultiplier, "1.0000000001", "Multiplier \"1.0000000001\" in Row 3 has more decimal places than the 9 the trade book keeps"},
        {kBrok, "2.00005", "Brokerage \"2.00005\" in Row 3 has more decimal places than the 4 the trade book keeps"},
        {kTradeNo, "12.5", "Trade No \"12.5\" in Row 3 has more decimal places than the 0 the trade book keeps"},
        // Wider than the book's column holds, the server would refuse the whole save without naming the row.
        {kTradeNo, "123456789012345678901",
         "Trade No \"123456789012345678901\" in Row 3 has more whole digits than the 20 the trade book holds"},
        {kOrderNo, "-123456789012345678901",
         "Order No \"-123456789012345678901\" in Row 3 has more whole digits than the 20 the trade book holds"},
        // A multiplier of 0 values the trade at nothing; a negative one turns a buy into a sale.
        {kMultiplier, "0", "Multiplier must be above 0 in Row 3"},
        {kMultiplier, "0.000", "Multiplier must be above 0 in Row 3"},
        {kMultiplier, "-10", "Multiplier must be above 0 in Row 3"},
    };
    for (const Case& k : cases) {
        EntryRow bad = good;
        bad[k.column] = k.value;
        EXPECT_EQ(ValidTradeRows(c.session(), {good, good, bad}).value_or("passed"), k.message);
    }
}

namespace {

// Builds a row as the user would key it, without a row id, a version or an edited mark, so the
// save inserts it. Symbol and expiry are not set either, since the save takes them from the
// contract name.
EntryRow typedRow(const QString& client, const QString& contract, const QString& qty) {
    EntryRow r = BlankEntryRow();
    r[kClient] = client;
    r[kContract] = contract;
    r[kMultiplier] = "1";
    r[kOptionType] = "FX";
    r[kStrike] = "0";
    r[kQty] = qty;
    r[kPrice] = "100";
    r[kBrok] = "2.5";
    r[kNetPrice] = "100.25";
    r[kDealNo] = "DL9";
    return r;
}

QStringList book(TestCompany& c) {
    return bookRows(c, "CLIENTCODE, EXCHANGE, TRADE_DATE, SECURITYNAME, SYMBOL, EXPIRYDATE, TRN_QTY, BUYSELLIND,"
                       " TRN_BROK, NETPRICE, TRADESTATUS, BOOKTYPE, MKT_TYPE, REMARK");
}

}  // namespace

TEST_F(TradeEntry, SaveInsertsUpdatesAndDeletesInOneConfirmedTransaction) {
    // The three legs take the three ways through the save: one listed and left alone, one edited,
    // one removed.
    const long long kept = addLeg(c, {.client = "A1", .qty = "10"});
    const long long edited = addLeg(c, {.client = "A1", .qty = "4", .tradeNo = "2"});
    const long long removed = addLeg(c, {.client = "B2", .qty = "-3", .tradeNo = "3"});
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter());
    ASSERT_EQ(rows.size(), 3u);
    // The quantity turns from 4 to -6, so the stored side must turn to 2 as well. The contract is
    // typed in small letters and has to come back as kFut.
    rows[1][kQty] = "-6";
    rows[1][kClient] = "B2";
    rows[1][kContract] = "futcomgold05jul2024";
    // The mark is set by hand here, as there is no grid to note that the row was changed.
    rows[1][kEdited] = "1";
    // Copied before pop_back removes the row: the deletion needs both its id and its version.
    const EntryRow deleted = rows[2];
    rows.pop_back();
    rows.push_back(typedRow("A1", kFut, "-5"));
    SaveRequest req{"NCDEX", kDay, "ADMIN", rows, {{deleted[kRowId], deleted[kVersion]}}};

    const QStringList before = book(c);
    // The callback stands in for the question to the user. After No the request is still good, as
    // the stored versions did not move, so the same one is saved next.
    const SaveOutcome cancelled = SaveTrades(c.session(), req, [] { return false; });
    EXPECT_EQ(cancelled.status, SaveStatus::Cancelled);
    EXPECT_EQ(book(c), before) << "Cancel leaves the book as it was, deletions included";

    EXPECT_EQ(SaveTrades(c.session(), req, [] { return true; }).status, SaveStatus::Saved);
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST") + " WHERE TRN_SLNO = $1::numeric", {removed}).toInt(), 0);
    const std::optional<Row> upd = c.db().firstRow("SELECT CLIENTCODE, SECURITYNAME, TRN_QTY, BUYSELLIND, TRADE_DATE, EXCHANGE FROM " +
                                                   c.table("COTRNMAST") + " WHERE TRN_SLNO = $1::numeric", {edited});
    ASSERT_TRUE(upd);
    EXPECT_EQ(upd->text(0), "B2");
    EXPECT_EQ(upd->text(1), kFut);
    EXPECT_EQ(upd->decimal("TRN_QTY").toExactText(), "-6");
    EXPECT_EQ(upd->text(3), "2");
    EXPECT_EQ(upd->date(4), kDay);
    EXPECT_EQ(upd->text(5), "NCDEX");
    // The test does not know the new row's serial; it is the one above the removed leg's that
    // belongs to neither of the other two.
    const std::optional<Row> added = c.db().firstRow(
        "SELECT TRN_QTY, BUYSELLIND, TRADESTATUS, BOOKTYPE, MKT_TYPE, REMARK, SYMBOL, EXPIRYDATE, TRN_BROK, TRN_SLNO FROM " +
        c.table("COTRNMAST") + " WHERE TRN_SLNO > $1::numeric AND TRN_SLNO <> ALL(ARRAY[$2, $3]::numeric[])",
        {removed, edited, kept});
    ASSERT_TRUE(added);
    EXPECT_EQ(added->decimal("TRN_QTY").toExactText(), "-5");
    EXPECT_EQ(added->text(1), "2");
    // The three codes are read as one text: status 11, book type RL, market type 01. typedRow sets
    // none of them.
    EXPECT_EQ(added->text(2) + added->text(3) + added->text(4), "11RL01");
    EXPECT_EQ(added->text(5), "DL9") << "a new row's deal number is kept";
    EXPECT_EQ(added->text(6), "GOLD");
    EXPECT_EQ(added->date(7), QDate(2024, 7, 5));
    EXPECT_EQ(added->decimal("TRN_BROK").toExactText(), "2.5");
}

// A trade saved and then deleted in the grid leaves the company as before it was saved.
TEST_F(TradeEntry, ATradeSavedAndDeletedLeavesTheCompanyAsBefore) {
    addLeg(c, {.client = "A1", .qty = "10"});
    const RowsLeftOut kept{{}, {"*.TRN_SLNO"}};
    const CompanyRows before = companyRows(c, kept);
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter());
    rows.push_back(typedRow("B2", kFut, "-5"));
    ASSERT_EQ(SaveTrades(c.session(), {"NCDEX", kDay, "ADMIN", rows, {}}, [] { return true; }).status,
              SaveStatus::Saved);
    // The listing is read again because the deletion needs the id and version that the insert gave
    // the row; the typed row has neither.
    rows = LoadDayTrades(c.session(), filter());
    ASSERT_EQ(rows.size(), 2u);
    const auto added = std::find_if(rows.begin(), rows.end(), [](const EntryRow& r) { return r[kClient] == "B2"; });
    ASSERT_NE(added, rows.end());
    const QueuedDeletion deletion{(*added)[kRowId], (*added)[kVersion]};
    rows.erase(added);
    ASSERT_EQ(SaveTrades(c.session(), {"NCDEX", kDay, "ADMIN", rows, {deletion}}, [] { return true; }).status,
              SaveStatus::Saved);
    EXPECT_EQ(rowChanges(before, companyRows(c, kept)), "");
}

TEST_F(TradeEntry, SaveOnMcxStoresUnitsAndKeepsUnchangedLotsExact) {
    setLot(c, kFut, "3");
    addLeg(c, {.client = "A1", .qty = "10", .exchange = "MCX"});  // 3.333... lots
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter("MCX"));
    ASSERT_EQ(rows.size(), 1u);
    // Just the brokerage is edited. Working back from a rounded 3.33 lots would turn 10 units into
    // 9.99, so an untouched quantity has to keep the units of the listing.
    rows[0][kBrok] = "1";
    rows[0][kEdited] = "1";
    rows.push_back(typedRow("A1", kFut, "2"));
    ASSERT_EQ(SaveTrades(c.session(), {"MCX", kDay, "ADMIN", rows, {}}, [] { return true; }).status, SaveStatus::Saved);
    // The listed row keeps its 10 units, and the typed 2 lots are stored as 2 x 3 = 6.
    EXPECT_EQ(bookRows(c, "TRN_QTY::numeric(15,2)"), (QStringList{"10.00", "6.00"}));

    // A contract that is not in the master has no row to take a lot from, so its lots cannot be
    // turned into units; the save names it and writes nothing.
    std::vector<EntryRow> missing{typedRow("A1", "FUTCOMNONE05JUL2024", "1")};
    const SaveOutcome refused = SaveTrades(c.session(), {"MCX", kDay, "ADMIN", missing, {}}, [] { return true; });
    EXPECT_EQ(refused.status, SaveStatus::Refused);
    EXPECT_TRUE(refused.message.contains("FUTCOMNONE05JUL2024"));
    EXPECT_EQ(bookRows(c, "TRN_QTY::numeric(15,2)").size(), 2);
}

// A listed MCX row moved to a contract of another lot, its Qty left as shown, is stored as those lots of the new
// contract (the units its brokerage was priced on), not as the units it had under the old one.
TEST_F(TradeEntry, OnMcxARowMovedToAContractOfAnotherLotStoresItsLotsInTheNewLot) {
    const QString august = "FUTCOMGOLD05AUG2024";
    setLot(c, kFut, "10");
    setLot(c, august, "100");
    addLeg(c, {.client = "A1", .qty = "30", .exchange = "MCX"});
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter("MCX"));
    ASSERT_EQ(rows.size(), 1u);
    // 30 units are 3 lots of 10 in July. The shown 3 stays while the contract changes to one of
    // 100 a lot, so the book must hold 3 x 100 = 300; keeping the units of the listing would leave
    // 30.
    ASSERT_EQ(rows[0][kQty], "3");
    rows[0][kContract] = august;
    rows[0][kEdited] = "1";
    ASSERT_EQ(SaveTrades(c.session(), {"MCX", kDay, "ADMIN", rows, {}}, [] { return true; }).status, SaveStatus::Saved);
    EXPECT_EQ(bookRows(c, "SECURITYNAME, TRN_QTY::numeric(15,2)"), (QStringList{august + " 300.00"}));
}

// The master may list a contract twice: the grid shows each trade once, and the grid, a keyed row's brokerage and
// the save all count in the lot of the row entered last (10 before 5), as entered and when the older row was
// edited since (so stored after it).
TEST_F(TradeEntry, OnMcxAContractListedTwiceCountsInTheLotEnteredLast) {
    for (const bool olderEdited : {false, true}) {
        SCOPED_TRACE(olderEdited ? "the older row edited since" : "as entered");
        for (const char* table : {"COCONTRACTS", "COTRNMAST"}) c.db().exec("DELETE FROM " + c.table(table));
        for (const char* lot : {"10", "5"})
            c.db().exec("INSERT INTO " + c.table("COCONTRACTS") +
                            " (EXCHANGE, CONTNAME, COMULTIPLIER, MKTLOT) VALUES ('MCX', $1::text, 1, $2::numeric)",
                        {kFut, lot});
        // The lot is set to the value it already has. PostgreSQL still writes a new version of the
        // row, so a read in storage order may now meet 10 last, yet the row inserted last must
        // win.
        if (olderEdited) c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET MKTLOT = 10 WHERE MKTLOT = 10");
        addLeg(c, {.client = "A1", .qty = "30", .exchange = "MCX"});
        std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter("MCX"));
        EXPECT_EQ(rows.size(), 1u);
        ASSERT_FALSE(rows.empty());
        // 30 units at the lot of 5 show as 6; a lot of 10 would show 3. The typed 2 lots below
        // become 10 units by the same lot.
        EXPECT_EQ(rows[0][kQty], "6");
        EXPECT_EQ(LoadDayBrokerage(c.session(), "MCX", kDay).mcxLots.at(kFut).toExactText(), "5");
        rows.push_back(typedRow("A1", kFut, "2"));
        ASSERT_EQ(SaveTrades(c.session(), {"MCX", kDay, "ADMIN", rows, {}}, [] { return true; }).status,
                  SaveStatus::Saved);
        EXPECT_EQ(bookRows(c, "TRN_QTY::numeric(15,2)"), (QStringList{"30.00", "10.00"}));
    }
}

// The client master may hold a code twice (an old company's copied row): the grid shows each trade once, and
// saving the grid as loaded changes nothing in the book.
TEST_F(TradeEntry, AClientStoredTwiceInTheMasterShowsEachTradeOnce) {
    setLot(c, kFut, "10");
    addLeg(c, {.client = "A1", .qty = "30", .exchange = "MCX"});
    // A listing that joined the client master row by row would now show the trade twice, and a
    // save of both rows could touch the book twice.
    test::storeAccountsTwice(c, {"A1"});
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter("MCX"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][kQty], "3");
    ASSERT_EQ(SaveTrades(c.session(), {"MCX", kDay, "ADMIN", rows, {}}, [] { return true; }).status, SaveStatus::Saved);
    EXPECT_EQ(bookRows(c, "TRN_QTY::numeric(15,2)"), QStringList{"30.00"});
}

// A currency pair's factor (the day's euro rate) stays with the pair: a euro pair's trade corrected to another
// contract drops it, else the GOLD trade it became would be billed at 89.6 times its value; a correction that
// keeps the symbol keeps the rate, and another contract's factor of 1 stays as imported.
TEST_F(TradeEntry, ACorrectedContractKeepsTheCurrencyFactorOnlyWithItsSymbol) {
    const QString euro = "FUTCOMDINREUR05JUL2024";
    setLot(c, euro, "1");
    setLot(c, kFut, "1");
    addLeg(c, {.client = "A1", .contract = euro, .exchange = "MCX"});
    addLeg(c, {.client = "A1", .contract = euro, .exchange = "MCX", .tradeNo = "2"});
    // The two euro trades stored so far get the factor 89.6. The GOLD trade is added after this
    // update and gets its factor of 1 by its own, since addLeg stores none.
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET MULTI1 = 89.6");
    setLot(c, "FUTCOMSILVER05JUL2024", "1");
    addLeg(c, {.client = "A1", .exchange = "MCX", .tradeNo = "3"});
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET MULTI1 = 1 WHERE SYMBOL = 'GOLD'");
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter("MCX"));
    ASSERT_EQ(rows.size(), 3u);
    // Trade 1 moves to another symbol, trade 2 keeps its symbol and changes its price, trade 3
    // moves with a factor of 1. So the expected factors are none (shown as -), 89.6 and 1.
    rows[0][kContract] = kFut;
    rows[1][kPrice] = "101";
    rows[2][kContract] = "FUTCOMSILVER05JUL2024";
    for (EntryRow& r : rows) r[kEdited] = "1";
    ASSERT_EQ(SaveTrades(c.session(), {"MCX", kDay, "ADMIN", rows, {}}, [] { return true; }).status, SaveStatus::Saved);
    EXPECT_EQ(bookRows(c, "TRADENO, SYMBOL, trim_scale(TRADEPRICE), COALESCE(trim_scale(MULTI1)::text, '-')"),
              (QStringList{"1 GOLD 100 -", "2 DINREUR 101 89.6", "3 SILVER 100 1"}));
}

// A client deleted on another workstation while the save was being confirmed takes no trade: the save is
// refused as for a code that is no account, and so is a re-code to it.
TEST_F(TradeEntry, AClientDeletedMeanwhileTakesNoTrade) {
    const long long leg = addLeg(c, {.client = "A1", .qty = "10"});
    Db other = c.openSecondConnection(uniqueName("other"));
    // Passed as the confirm callback, this deletes B2 after the save has begun and before it
    // writes, so a check of the client made just once, ahead of the question, would let the trade
    // through.
    const auto deleteB2 = [&] {
        other.exec("DELETE FROM " + c.table("PARTYMST") + " WHERE PAR_CODE = 'B2'");
        return true;
    };
    const SaveOutcome refused =
        SaveTrades(c.session(), {"NCDEX", kDay, "ADMIN", {typedRow("B2", kFut, "-5")}, {}}, deleteB2);
    EXPECT_EQ(refused.status, SaveStatus::Refused);
    EXPECT_EQ(refused.message, "Invalid Client Entered in Row 1");
    const std::optional<int> recoded =
        RecodeTrades(c.session(), "NCDEX", kDay, "ADMIN", "B2", {QString::number(leg)}, services(c).brokerage);
    // The result is 0 legs moved, not an empty optional, and A1 keeps its trade.
    EXPECT_EQ(recoded, 0);
    EXPECT_EQ(bookRows(c, "CLIENTCODE, TRN_QTY::int"), QStringList{"A1 10"});
}

TEST_F(TradeEntry, SaveRefusesALockedDayAndRowsChangedMeanwhile) {
    addLeg(c, {.client = "A1", .qty = "10"});
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter());
    rows[0][kQty] = "11";
    rows[0][kEdited] = "1";

    // The lock date is the trade day itself, and the user's unlock days are set to 0, so no
    // allowance reaches past it.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'NCDEX'", {kDay});
    c.db().exec("UPDATE " + c.table("USERFILE") + " SET NCDEXUNLOCKDAYS = 0 WHERE upper(USERID) = 'ADMIN'");
    const SaveOutcome locked = SaveTrades(c.session(), {"NCDEX", kDay, "ADMIN", rows, {}}, [] { return true; });
    EXPECT_EQ(locked.status, SaveStatus::Refused);
    EXPECT_EQ(locked.message, kDataLockedMessage);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'NCDEX'");

    Db other = c.openSecondConnection(uniqueName("other"));
    // Changing the price on another connection gives the stored row a version unlike the one
    // listed.
    other.exec("UPDATE " + c.table("COTRNMAST") + " SET TRADEPRICE = 101");
    // A typed row travels with the conflicting one. It is correct by itself, yet the refusal must
    // hold it back too, as the save is one unit.
    std::vector<EntryRow> withNew = rows;
    withNew.push_back(typedRow("A1", kFut, "1"));
    const SaveOutcome conflict = SaveTrades(c.session(), {"NCDEX", kDay, "ADMIN", withNew, {}}, [] { return true; });
    EXPECT_EQ(conflict.status, SaveStatus::Refused);
    EXPECT_TRUE(conflict.message.contains(rows[0][kRowId]));
    EXPECT_EQ(bookRows(c, "TRN_QTY::int, TRADEPRICE::int"), (QStringList{"10 101"})) << "nothing written";

    // Now the row is gone entirely. Deleting it again is refused rather than passed over, so the
    // user learns that the listing is out of date.
    other.exec("DELETE FROM " + c.table("COTRNMAST"));
    const SaveOutcome gone = SaveTrades(c.session(), {"NCDEX", kDay, "ADMIN", {}, {{rows[0][kRowId], rows[0][kVersion]}}},
                                        [] { return true; });
    EXPECT_EQ(gone.status, SaveStatus::Refused) << "a deletion of a row removed meanwhile";
}

// The deletion list takes typed text: an entry the grid never listed (no version) deleted a trade by a typed
// number, or failed the save in the server's words when it was no number. It is refused, nothing written.
TEST_F(TradeEntry, SaveRefusesADeletionTypedIntoTheListRatherThanListed) {
    const long long stored = addLeg(c, {.client = "A1", .qty = "10"});
    const QStringList before = book(c);
    // The second entry is the number of a stored trade, so it is the missing version that refuses
    // it, not an unknown number.
    for (const QString& typed : {QString("SILVER+5"), QString::number(stored)}) {
        SCOPED_TRACE(typed.toStdString());
        const SaveOutcome out = SaveTrades(c.session(), {"NCDEX", kDay, "ADMIN", {}, {{typed, {}}}}, [] { return true; });
        EXPECT_EQ(out.status, SaveStatus::Refused);
        EXPECT_EQ(out.message, "The deletion list holds " + typed +
                                   ", which the grid did not list: nothing was saved. Refresh(F2) empties the list.");
        EXPECT_EQ(book(c), before);
    }
}

// A listed trade is written only under its own day and exchange: boxes changed after the listing would hold another
// day (its lock date and a posting of the listed day then never seen) while the listed rows are rewritten or deleted.
TEST_F(TradeEntry, SaveRefusesListedRowsOfAnotherDayOrExchangeThanTheOneItHolds) {
    addLeg(c, {.client = "A1", .qty = "10"});
    // The rows are listed under NCDEX and kDay, while the requests below name another day or
    // exchange. A lock check on the requested day would find nothing in the way, so the refusal
    // has to come from comparing the rows with the request.
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter());
    ASSERT_EQ(rows.size(), 1u);
    rows[0][kQty] = "11";
    rows[0][kEdited] = "1";
    // The listed day is locked, and another workstation posts it.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'NCDEX'", {kDay});
    c.db().exec("UPDATE " + c.table("USERFILE") + " SET NCDEXUNLOCKDAYS = 0 WHERE upper(USERID) = 'ADMIN'");
    Session other = anotherWorkstation(c, "poster", uniqueName("other"));
    const DayLock posting(other, DayUse::Posting, "NCDEX", kDay, kDay, "Bill Posting DLYMTM");
    ASSERT_TRUE(posting.held());
    setLot(c, kFut, "1");  // the contract is MCX's too
    const struct {
        const char* why;
        SaveRequest request;
    } cases[] = {
        {"the next day in the date box", {"NCDEX", kDay.addDays(1), "ADMIN", rows, {}}},
        {"another exchange in its box", {"MCX", kDay, "ADMIN", rows, {}}},
        {"a deletion under the next day", {"NCDEX", kDay.addDays(1), "ADMIN", {}, {{rows[0][kRowId], rows[0][kVersion]}}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        const SaveOutcome outcome = SaveTrades(c.session(), k.request, [] { return true; });
        EXPECT_EQ(outcome.status, SaveStatus::Refused);
        EXPECT_TRUE(outcome.message.contains(rows[0][kRowId])) << outcome.message.toStdString();
        EXPECT_EQ(bookRows(c, "TRN_QTY::int"), QStringList{"10"}) << "nothing written";
    }
}

// Workstations that listed the same trade save their own change of it at once: one change is saved whole, every
// other is refused as changed meanwhile, none is lost under another.
TEST_F(TradeEntry, WorkstationsSavingOneListedTradeAtOnceSaveOneChange) {
    addLeg(c, {.client = "A1", .qty = "10"});
    const std::vector<EntryRow> listed = LoadDayTrades(c.session(), filter());
    ASSERT_EQ(listed.size(), 1u);
    constexpr int kWorkstations = 4;
    std::mutex lock;
    // The start value counts as neither saved nor refused, so a workstation that returned no
    // result would break the counts below.
    std::vector<SaveStatus> statuses(kWorkstations, SaveStatus::Cancelled);
    const std::vector<std::string> failures = runOnWorkstationsAtOnce(c, kWorkstations, "entry", [&](Session& ws, int w) {
        // The workstations all start from the same listed version. The first save to commit
        // changes it, and the others then no longer match.
        std::vector<EntryRow> rows = listed;
        // Quantities 20 to 23 tell the workstations apart, so the one stored at the end must
        // belong to the workstation that was told Saved.
        rows[0][kQty] = QString::number(20 + w);
        rows[0][kEdited] = "1";
        const SaveOutcome saved = SaveTrades(ws, {"NCDEX", kDay, "ADMIN", rows, {}}, [] { return true; });
        const std::lock_guard<std::mutex> g(lock);
        statuses[static_cast<size_t>(w)] = saved.status;
    });
    ASSERT_TRUE(failures.empty()) << failures.front();
    const auto winner = std::find(statuses.begin(), statuses.end(), SaveStatus::Saved);
    ASSERT_NE(winner, statuses.end());
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), SaveStatus::Saved), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), SaveStatus::Refused), kWorkstations - 1);
    EXPECT_EQ(bookRows(c, "TRN_QTY::int"), QStringList{QString::number(20 + (winner - statuses.begin()))});
}

// A posting holding the listed day refuses each writer of the grid, naming the posting, with nothing written: a save
// of a typed, an edited or a deleted row, and a re-code. Once the posting ends, each goes through.
TEST_F(TradeEntry, EveryWriterOfTheListedDayIsRefusedWhileAPostingHoldsIt) {
    addClientSettings(c, "B2", "NCDEX");
    const long long leg = addLeg(c, {.client = "A1", .qty = "10"});
    // The first leg as the grid lists it now.
    const auto listed = [&] {
        // Listed anew for each use, because a writer that went through has changed the row's
        // version.
        for (const EntryRow& row : LoadDayTrades(c.session(), filter()))
            if (row[kRowId] == QString::number(leg)) return row;
        // ASSERT cannot be used in a lambda that returns a value, so the failure is recorded and a
        // row of blank cells keeps the callers' indexing in range.
        ADD_FAILURE() << "the leg is not listed";
        return EntryRow(kEntryColumns);
    };
    const auto edited = [&] {
        EntryRow row = listed();
        row[kQty] = "11";
        row[kEdited] = "1";
        return SaveRequest{"NCDEX", kDay, "ADMIN", {row}, {}};
    };
    const auto deleted = [&] {
        const EntryRow row = listed();
        return SaveRequest{"NCDEX", kDay, "ADMIN", {}, {{row[kRowId], row[kVersion]}}};
    };
    // Turns an outcome into the refusal text, empty for a saved request, so that the writers can
    // be compared alike.
    const auto save = [&](const SaveRequest& request) {
        const SaveOutcome outcome = SaveTrades(c.session(), request, [] { return true; });
        return outcome.status == SaveStatus::Saved ? QString() : outcome.message;
    };
    // The order matters: the last writer removes the leg that the ones before it work on.
    const struct {
        const char* why;
        std::function<QString()> run;  // the refusal, empty when it went through
    } writers[] = {
        {"a typed row", [&] { return save({"NCDEX", kDay, "ADMIN", {typedRow("B2", kFut, "-5")}, {}}); }},
        {"an edited row", [&] { return save(edited()); }},
        {"a re-code",
         [&] {
             // A re-code reports the held day by throwing, where SaveTrades returns a refusal; the
             // text must be the same for both.
             try {
                 RecodeTrades(c.session(), "NCDEX", kDay, "ADMIN", "B2", {QString::number(leg)}, services(c).brokerage);
                 return QString();
             } catch (const DbError& e) {
                 return e.text();
             }
         }},
        {"a deleted row", [&] { return save(deleted()); }},
    };
    Session other = anotherWorkstation(c, "poster", uniqueName("other"));
    for (const auto& w : writers) {
        SCOPED_TRACE(w.why);
        const QStringList before = bookRows(c, "TRN_SLNO, CLIENTCODE, TRN_QTY::int");
        {
            // The lock lives in this block, so its destructor ends the posting before the writer
            // is run for the second time.
            const DayLock posting(other, DayUse::Posting, "NCDEX", kDay, kDay, "Bill Posting DLYMTM");
            ASSERT_TRUE(posting.held());
            EXPECT_EQ(w.run(), "Another run is using this day: Bill Posting DLYMTM of NCDEX " +
                                   kDay.toString("dd-MM-yyyy") + " by poster. Try again when it has ended.");
            EXPECT_EQ(bookRows(c, "TRN_SLNO, CLIENTCODE, TRN_QTY::int"), before) << "nothing written";
            // A refused writer must also have closed its transaction, or later work on this
            // connection would run inside it.
            EXPECT_FALSE(c.db().inTransaction());
        }
        EXPECT_EQ(w.run(), QString());
        EXPECT_NE(bookRows(c, "TRN_SLNO, CLIENTCODE, TRN_QTY::int"), before);
    }
}

// "Save These Entries?" is asked while nothing is held: no transaction is open, a posting could take the day; a
// change another user makes to a listed row meanwhile is found before anything is written.
TEST_F(TradeEntry, TheSaveQuestionHoldsNothingAndWhatChangedMeanwhileIsCaught) {
    addLeg(c, {.client = "A1", .qty = "10"});
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter());
    rows[0][kQty] = "11";
    rows[0][kEdited] = "1";
    Session other = anotherWorkstation(c, "dealer", uniqueName("other"));
    // The callback stands in for the user thinking over the question. The day's lock taken inside
    // it by the other session is released at the end of that statement, so the refusal afterwards
    // comes from the changed price and not from a held day.
    const SaveOutcome outcome = SaveTrades(c.session(), {"NCDEX", kDay, "ADMIN", rows, {}}, [&] {
        EXPECT_FALSE(c.db().inTransaction());
        EXPECT_TRUE(DayLock(other, DayUse::Posting, "NCDEX", kDay, kDay, "Bill Posting DLYMTM").held());
        other.con3.exec("UPDATE " + c.table("COTRNMAST") + " SET TRADEPRICE = 101");
        return true;
    });
    EXPECT_EQ(outcome.status, SaveStatus::Refused);
    EXPECT_TRUE(outcome.message.contains(rows[0][kRowId])) << outcome.message.toStdString();
    EXPECT_EQ(bookRows(c, "TRN_QTY::int, TRADEPRICE::int"), (QStringList{"10 101"})) << "nothing written";
}

// The lock date moved over the day while the save question stood (the change waits for no run that has not yet
// taken the day): the save tests it again under the day's lock and writes nothing.
TEST_F(TradeEntry, ALockDateSetWhileTheSaveQuestionStoodRefusesTheSave) {
    addLeg(c, {.client = "A1", .qty = "10"});
    std::vector<EntryRow> rows = LoadDayTrades(c.session(), filter());
    rows[0][kQty] = "11";
    rows[0][kEdited] = "1";
    // Unlock days of 0 come first; the lock date itself is set inside the callback, when the first
    // test of the day has already passed.
    c.db().exec("UPDATE " + c.table("USERFILE") + " SET NCDEXUNLOCKDAYS = 0 WHERE upper(USERID) = 'ADMIN'");
    Db other = c.openSecondConnection(uniqueName("other"));
    const SaveOutcome outcome = SaveTrades(c.session(), {"NCDEX", kDay, "ADMIN", rows, {}}, [&] {
        other.exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'NCDEX'", {kDay});
        return true;
    });
    EXPECT_EQ(outcome.status, SaveStatus::Refused);
    EXPECT_EQ(outcome.message, kDataLockedMessage);
    EXPECT_EQ(bookRows(c, "TRN_QTY::int"), QStringList{"10"}) << "nothing written";
}

TEST_F(TradeEntry, RecodeMovesListedLegsButNotMirrorsAndReprices) {
    addClientSettings(c, "B2", "NCDEX");
    // B2's slab has no symbol, so it applies to GOLD too, and charges 1% of the price.
    c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                    " (EXCHANGE, SLB_CLIENTCD, SLB_SYMBOL, SLBFROM, SLBTO, SLB_BROKTYPE, BROKTYPE, FIXEDBROK)"
                    " VALUES ('NCDEX', 'B2', NULL, $1::date, $1::date, 'NN', 'Value', 1)",
                {kDay});
    const long long a = addLeg(c, {.client = "A1", .qty = "10"});
    // The clearing account's leg is handed in with the other and must stay with CLR: moved to B2,
    // the trade would lose its counter side.
    const long long mirror = addLeg(c, {.client = "CLR", .qty = "-10"});
    // This billed leg already belongs to B2 and would carry 5 at 1% if the re-code priced all
    // trades of the client; it has to stay at 0.
    const long long billed = addLeg(c, {.client = "B2", .qty = "5", .posted = "Y"});
    const std::optional<int> count =
        RecodeTrades(c.session(), "NCDEX", kDay, "ADMIN", "B2",
                     {QString::number(a), QString::number(mirror)}, services(c).brokerage);
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 1);
    const auto at = [&](long long serial) {
        return c.db().firstRow("SELECT CLIENTCODE, TRN_BROK FROM " + c.table("COTRNMAST") + " WHERE TRN_SLNO = $1::numeric",
                               {serial});
    };
    EXPECT_EQ(at(a)->text(0), "B2");
    EXPECT_EQ(at(a)->decimal("TRN_BROK").toExactText(), "10") << "10 units at 1% of 100";
    EXPECT_EQ(at(mirror)->text(0), "CLR");
    EXPECT_EQ(at(billed)->decimal("TRN_BROK").toExactText(), "0") << "a billed trade is not repriced";
}

TEST_F(TradeEntry, DuplicatesAreClientPairsOfTheExchange) {
    // Two clients share trade number 5 and order number 6, which makes the pair to be found. The
    // rest fail on one point each: trade 7 is matched just by its clearing leg, one leg is on MCX,
    // and one has status BF.
    addLeg(c, {.client = "A1", .tradeNo = "5", .orderNo = "6"});
    addLeg(c, {.client = "B2", .qty = "-10", .tradeNo = "5", .orderNo = "6"});
    addLeg(c, {.client = "A1", .tradeNo = "7", .orderNo = "8"});
    addLeg(c, {.client = "CLR", .qty = "-10", .tradeNo = "7", .orderNo = "8"});  // the mirror leg
    addLeg(c, {.client = "A1", .exchange = "MCX", .tradeNo = "5", .orderNo = "6"});
    addLeg(c, {.client = "A1", .status = "BF", .tradeNo = "5", .orderNo = "6"});
    QStringList listed;
    for (const QStringList& r : DuplicateTrades(c.session(), "NCDEX", kDay)) listed << r.join(' ');
    // The column order is part of the result: order number 6 stands before trade number 5, after
    // the two prices.
    EXPECT_EQ(listed, (QStringList{"A1 GOLD 05-07-2024 10 100 100 6 5 10:00:00",
                                   "B2 GOLD 05-07-2024 -10 100 100 6 5 10:00:00"}));
}


namespace {

// Opens the real window on NCDEX and reaches its controls by object name. The session's exchange
// is set before the window is built, because the window opens on it. findChild gives null for a
// name that does not exist, and text and combo do not test for it, so the names must match the
// window's.
struct EntryWindow {
    explicit EntryWindow(TestCompany& c) {
        c.session().exchange = "NCDEX";
        w = std::make_unique<tradedit>(c.session());
    }
    template <typename T>
    T* child(const char* name) const {
        return w->findChild<T*>(name);
    }
    QString text(const char* name) const { return child<QLineEdit>(name)->text(); }
    QString combo(const char* name) const { return child<QComboBox>(name)->currentText(); }
    // The client typed into the first row, the contract box holding kFut, and the cell left.
    EditGrid* keyFirstClient(const QString& client) {
        EditGrid* g = w->grid();
        // The contract box is filled first: leaving the client cell copies it into the row.
        child<QLineEdit>("Text2")->setText(kFut);
        g->setActiveCell(0, kClient);
        g->setText(0, kClient, client);
        // Moving away is what makes the grid check the client and fill in the rest of the row.
        g->setCurrentCell(0, kClientName);
        return g;
    }
    std::unique_ptr<tradedit> w;
};

}  // namespace

TEST_F(TradeEntry, WindowOpensOnTheExchangeTodayAndItsSwitches) {
    struct Case {
        const char* multiplier;
        const char* tradeOrderEdit;
        bool multiplierShown, numbersShown;
    };
    // The switches are written before the window is built, as it shows its columns by them from
    // the start. A null switch counts as off, as the third case shows.
    for (const Case& k : {Case{"N", "N", false, false}, Case{"Y", "Y", true, true}, Case{nullptr, "Y", false, true}}) {
        c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET MULTI_IN_TRDEDIT = $1::text", {k.multiplier ? QVariant(k.multiplier) : QVariant()});
        c.db().exec("UPDATE " + c.table("PARA") + " SET TRDORDEDIT = $1::text WHERE EXCHANGE = 'NCDEX'", {k.tradeOrderEdit});
        EntryWindow e(c);
        EXPECT_EQ(e.combo("Combo3"), "NCDEX");
        // The expected date comes from the database server, not from the clock of this machine.
        EXPECT_EQ(e.text("Text12"), c.db().scalar("SELECT to_char(current_date, 'DD-MM-YYYY')").toString());
        EXPECT_EQ(e.combo("Combo4"), "FUTCOM");
        EXPECT_EQ(e.combo("Combo1"), "None");
        EXPECT_EQ(e.combo("Combo2"), "Symbol-Time");
        EXPECT_EQ(e.combo("Combo6"), "Both");
        EXPECT_EQ(e.child<QCheckBox>("Check3")->isChecked(), k.multiplierShown);
        EXPECT_EQ(!e.w->grid()->isColumnHidden(kMultiplier), k.multiplierShown);
        EXPECT_EQ(!e.w->grid()->isColumnHidden(kTradeNo), k.numbersShown);
        EXPECT_EQ(e.w->grid()->rowCount(), 1);
        EXPECT_LE(e.w->minimumSizeHint().width(), 1366);
        EXPECT_LE(e.w->minimumSizeHint().height(), 768);
        auto* nulls = e.child<QCheckBox>("Check1");
        auto* clearing = e.child<QCheckBox>("Check2");
        // The two boxes exclude each other: ticking either one clears the other.
        nulls->setChecked(true);
        clearing->setChecked(true);
        EXPECT_FALSE(nulls->isChecked());
        nulls->setChecked(true);
        EXPECT_FALSE(clearing->isChecked());
    }
}

TEST_F(TradeEntry, WindowEditDeleteAndSaveWriteExactlyThoseChanges) {
    addClientSettings(c, "A1", "NCDEX");
    // A slab for COMMON without a symbol serves A1 too, as A1 has none of its own.
    c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                    " (EXCHANGE, SLB_CLIENTCD, SLB_SYMBOL, SLBFROM, SLBTO, SLB_BROKTYPE, BROKTYPE, FIXEDBROK)"
                    " VALUES ('NCDEX', 'COMMON', NULL, $1::date, $1::date, 'NN', 'Value', 1)",
                {kDay});
    addLeg(c, {.client = "A1", .qty = "10", .tradeNo = "1"});
    addLeg(c, {.client = "A1", .qty = "4", .tradeNo = "2"});
    EntryWindow e(c);
    e.child<QLineEdit>("Text12")->setText("03-06-2024");
    e.w->LoadDayTrades();
    EditGrid* g = e.w->grid();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(e.text("Text7"), "14");
    // At 200 the 1% is 2 a unit, so 10 units carry 20 and the net price is 202.
    g->setText(0, kPrice, "200");
    e.w->BrokRecal(0);
    EXPECT_EQ(g->text(0, kBrok), "20");
    EXPECT_EQ(g->text(0, kNetPrice), "202");
    // DeleteRow works on the current row. It puts the trade into the list in Combo7, and the book
    // changes with the save.
    g->setCurrentCell(1, kClient);
    e.w->DeleteRow();
    EXPECT_EQ(e.child<QComboBox>("Combo7")->count(), 1);
    // The answer is set up before Save, which asks its question while it runs.
    c.ui().answer(true);
    e.w->Save();
    EXPECT_EQ(c.ui().questions, QStringList{"Save These Entries?"});
    EXPECT_EQ(bookRows(c, "TRADENO, TRADEPRICE::int, TRN_BROK::int, NETPRICE::int"), QStringList{"1 200 20 202"});
    EXPECT_EQ(e.child<QComboBox>("Combo7")->count(), 0) << "the committed deletions are forgotten";
    EXPECT_EQ(g->rowCount(), 1);
}

// The day's trades are listed under a progress frame, a step a trade. Cancelled part-way, the grid lists none of
// them, only its entry row, and a save then changes nothing.
TEST_F(TradeEntry, ShowReportsItsProgressAndACancelledShowListsNothing) {
    for (const char* trade : {"1", "2", "3", "4"}) addLeg(c, {.client = "A1", .qty = "10", .tradeNo = trade});
    const QStringList book = bookRows(c);
    EntryWindow e(c);
    e.child<QLineEdit>("Text12")->setText("03-06-2024");
    e.w->LoadDayTrades();
    EditGrid* g = e.w->grid();
    ASSERT_EQ(c.ui().frames.size(), 1u);
    // Steps are pairs of trades done and trades in all, so 4 trades report 0 to 3.
    EXPECT_EQ(c.ui().frames[0].steps, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
    EXPECT_EQ(g->rowCount(), 5);
    EXPECT_EQ(e.text("Text7"), "40");

    // The grid still shows the first listing here; a cancel has to clear those rows as well, not
    // just stop adding new ones.
    c.ui().cancelAtStep(3);
    e.w->LoadDayTrades();
    ASSERT_EQ(c.ui().frames.size(), 2u);
    EXPECT_EQ(c.ui().frames[1].steps.size(), 3u) << "the listing stops at the cancel";
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->text(0, kRowId), "");
    EXPECT_EQ(g->text(0, kClient), "");
    EXPECT_EQ(e.text("Text7"), "0");
    EXPECT_TRUE(c.ui().messages.empty()) << c.ui().texts().join("; ").toStdString();
    // With Yes prepared, a row left over in the grid could be written; the book must be as before.
    c.ui().answer(true);
    e.w->Save();
    EXPECT_EQ(bookRows(c), book);
}

// A day whose bills are posted: the bills do not show a trade saved now until they are posted again, so the save
// says so and asks, as a trade import into a billed day does; No writes nothing. It saved without a word before.
TEST_F(TradeEntry, ASaveIntoABilledDaySaysTheBillsMustBePostedAgain) {
    addClientSettings(c, "A1", "NCDEX");
    addLeg(c, {.client = "A1", .qty = "10", .tradeNo = "1"});
    // The bill is dated the day after the trades: BDATE holds the trading day and BILLDATE the
    // date quoted in the question.
    c.db().exec("INSERT INTO " + c.table("COBILL") + " (CLIENTID, BDATE, BILLDATE, EXCHANGE) VALUES ('A1', $1::date,"
                " $2::date, 'NCDEX')",
                {kDay, kDay.addDays(1)});
    EntryWindow e(c);
    e.child<QLineEdit>("Text12")->setText("03-06-2024");
    e.w->LoadDayTrades();
    const QStringList before = bookRows(c, "TRADENO, TRADEPRICE::int");
    const QString question = "The trades of 03-06-2024 on NCDEX are already billed (bill date 04-06-2024). Its bills"
                             " will not show the trades saved now until they are posted again. Save These Entries?";
    // No comes first, while the book is still untouched. The listing is read again after it, which
    // drops the typed price before the second round.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        e.w->grid()->setText(0, kPrice, "200");
        c.ui().clear();
        c.ui().answer(yes);
        e.w->Save();
        EXPECT_EQ(c.ui().questions, QStringList{question});
        EXPECT_EQ(bookRows(c, "TRADENO, TRADEPRICE::int"), yes ? QStringList{"1 200"} : before);
        if (!yes) e.w->LoadDayTrades();
    }
}

namespace {

// Every listed row of 03-06-2024 repriced at 100 in the window and saved shows `expected`; the brokerage run over
// the same clients' rows then leaves the book as the window wrote it.
void expectPricedAsTheBrokerageRun(TestCompany& c, const QStringList& clients, const QStringList& expected) {
    EntryWindow e(c);
    e.child<QLineEdit>("Text12")->setText("03-06-2024");
    e.w->LoadDayTrades();
    for (int row = 0; row + 1 < e.w->grid()->rowCount(); ++row) {
        e.w->grid()->setText(row, kPrice, "100.00");
        e.w->BrokRecal(row);
    }
    c.ui().answer(true);
    e.w->Save();
    EXPECT_EQ(c.ui().texts(), QStringList{}) << c.ui().texts().join(" | ").toStdString();
    const QString priced = "CLIENTCODE, TRN_QTY::int, TRN_BROK::numeric(15,2), NETPRICE::numeric(15,2)";
    EXPECT_EQ(bookRows(c, priced), expected);
    {
        // CalcBrokerage writes to the book inside this transaction. After the commit the same
        // query must give the same rows, which ties the window's arithmetic to that of the run.
        Transaction t(c.db());
        for (const QString& code : clients) CalcBrokerage(c.session(), "COTRNMAST", code, "03-06-2024", "NCDEX");
        t.commit();
    }
    EXPECT_EQ(bookRows(c, priced), expected) << "the brokerage run prices the same rows the same way";
}

}  // namespace

TEST_F(TradeEntry, AKeyedRowIsSignedByTheClientsMethodAsTheBrokerageRunSignsIt) {
    // Per client a unit slab for GOLD, 5 a lot of 10; SILVER under a common value slab whose minimum per unit
    // decides.
    addAccount(c, "C3");
    addContractRow(c, "NCDEX", kFut, "1");
    c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET MKTLOT = 10 WHERE CONTNAME = $1::text", {kFut});
    const std::pair<const char*, const char*> clients[] = {{"A1", "Pay"}, {"B2", "Ignore"}, {"C3", "Charge"}};
    for (const auto& [code, method] : clients) {
        addClientSettings(c, code, "NCDEX");
        c.db().exec("UPDATE " + c.table("PARTYMST_FIXES") + " SET BROKERAGEMETHOD = $2::text WHERE PARTY_CD = $1::text",
                    {code, method});
        // FIXEDBROK is 9 here although a unit slab takes its amount from FIXMIN; a result built on
        // 9 would be 2.70 instead of 1.50.
        c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                        " (EXCHANGE, SLB_CLIENTCD, SLB_SYMBOL, SLBFROM, SLBTO, SLB_BROKTYPE, BROKTYPE, FIXEDBROK, FIXMIN)"
                        " VALUES ('NCDEX', $1::text, 'GOLD', $2::date, $2::date, 'NN', 'Unit', 9, 5)",
                    {code, kDay});
        addLeg(c, {.client = code, .qty = "3"});
        addLeg(c, {.client = code, .contract = "FUTCOMSILVER05JUL2024", .qty = "-2"});
    }
    c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                    " (EXCHANGE, SLB_CLIENTCD, SLB_SYMBOL, SLBFROM, SLBTO, SLB_BROKTYPE, BROKTYPE, FIXEDBROK, FIXMIN)"
                    " VALUES ('NCDEX', 'COMMON', NULL, $1::date, $1::date, 'NN', 'Value', 0.1, 0.25)",
                {kDay});
    // GOLD: 5 / 10 is 0.5 a unit, so 3 units make 1.50 and the price stays. SILVER: 0.1% of 100 is
    // 0.10, below the minimum of 0.25, so 2 units make 0.50 and the net price moves by 0.25. Pay
    // turns the sign and the direction, Ignore leaves 0 and the price.
    expectPricedAsTheBrokerageRun(c, {"A1", "B2", "C3"},
                                  {"A1 3 -1.50 100.00", "A1 -2 -0.50 100.25", "B2 3 0.00 100.00", "B2 -2 0.00 100.00",
                                   "C3 3 1.50 100.00", "C3 -2 0.50 99.75"});
}

TEST_F(TradeEntry, AKeyedRowFindsTheSlabTheBrokerageRunFinds) {
    // GOLD is 10 a lot; SILVER has no contract row, so 1. Each slab's FIXMIN (unit) or FIXEDBROK % (value).
    struct Slab {
        const char *client, *symbol, *type, *rate;
    };
    struct Case {
        const char *client, *method, *symbol, *qty, *priced;  // method nullptr: none set
        std::vector<Slab> own;
    };
    // Each result points to one slab. GOLD has 10 a lot: 5 gives 3 x 0.5 = 1.50, the common 3
    // gives 0.90, and the later copy at 7 gives 2.10 where the first would give 1.50. SILVER
    // counts 1 a lot, so the common 2 gives 2 x 2 = 4.00. D4 is charged 1% of 100 on 3 units,
    // 3.00, and nets 101.00.
    const Case cases[] = {
        // The client's unit slab for the symbol before its value slab.
        {"A1", "Charge", "GOLD", "3", "A1 3 1.50 100.00",
         {{"A1", "GOLD", "Value", "1"}, {"A1", "GOLD", "Unit", "5"}}},
        // The client's slabs for every symbol, a unit slab before a value slab.
        {"B2", "Charge", "GOLD", "3", "B2 3 1.50 100.00",
         {{"B2", nullptr, "Value", "1"}, {"B2", nullptr, "Unit", "5"}}},
        // Without a slab of its own: the common unit slab for the symbol, then the common unit slab for every
        // symbol before the common value slab.
        {"C3", "Charge", "GOLD", "3", "C3 3 0.90 100.00", {}},
        {"C3", "Charge", "SILVER", "-2", "C3 -2 4.00 100.00", {}},
        // No method reads as "Charge".
        {"D4", nullptr, "GOLD", "3", "D4 3 3.00 101.00", {{"D4", nullptr, "Value", "1"}}},
        // Of copied slabs the one stored last.
        {"E5", "Charge", "GOLD", "3", "E5 3 2.10 100.00",
         {{"E5", "GOLD", "Unit", "5"}, {"E5", "GOLD", "Unit", "7"}}},
    };
    addContractRow(c, "NCDEX", kFut, "1");
    c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET MKTLOT = 10 WHERE CONTNAME = $1::text", {kFut});
    // A missing symbol is stored as null, which makes the slab serve all symbols. The rate goes
    // into FIXMIN for a unit slab and into FIXEDBROK otherwise, with the other column left null.
    auto addSlab = [&](const Slab& s) {
        const bool unit = QString(s.type) == "Unit";
        c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                        " (EXCHANGE, SLB_CLIENTCD, SLB_SYMBOL, SLBFROM, SLBTO, SLB_BROKTYPE, BROKTYPE, FIXEDBROK, FIXMIN)"
                        " VALUES ('NCDEX', $1::text, $2::text, $3::date, $3::date, 'NN', $4::text, $5::numeric, $6::numeric)",
                    {s.client, s.symbol ? QVariant(s.symbol) : QVariant(), kDay, s.type,
                     unit ? QVariant() : QVariant(s.rate), unit ? QVariant(s.rate) : QVariant()});
    };
    for (const Slab& s : {Slab{"COMMON", "GOLD", "Unit", "3"}, Slab{"COMMON", nullptr, "Value", "1"},
                          Slab{"COMMON", nullptr, "Unit", "2"}})
        addSlab(s);
    QStringList clients, expected;
    for (const Case& k : cases) {
        // C3 has two cases but must get its account and settings row just once.
        if (!clients.contains(k.client)) {
            clients << k.client;
            if (QString(k.client) > "B2") addAccount(c, k.client);
            addClientSettings(c, k.client, "NCDEX");
            // The method is written even when the case has none, since addClientSettings would
            // leave the client at Charge.
            c.db().exec("UPDATE " + c.table("PARTYMST_FIXES") + " SET BROKERAGEMETHOD = $2::text WHERE PARTY_CD = $1::text",
                        {k.client, k.method ? QVariant(k.method) : QVariant()});
        }
        for (const Slab& s : k.own) addSlab(s);
        addLeg(c, {.client = k.client, .contract = "FUTCOM" + QString(k.symbol) + "05JUL2024", .qty = k.qty});
        expected << k.priced;
    }
    expectPricedAsTheBrokerageRun(c, clients, expected);
}

TEST_F(TradeEntry, AnIgnoreClientsRowCarriesNoBrokerageListedOrKeyed) {
    addContractRow(c, "NCDEX", kFut, "1");
    addClientSettings(c, "A1", "NCDEX");
    addClientSettings(c, "B2", "NCDEX");
    c.db().exec("UPDATE " + c.table("PARTYMST_FIXES") + " SET BROKERAGEMETHOD = 'Ignore' WHERE PARTY_CD = 'B2'");
    c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                    " (EXCHANGE, SLB_CLIENTCD, SLB_SYMBOL, SLBFROM, SLBTO, SLB_BROKTYPE, BROKTYPE, FIXEDBROK)"
                    " VALUES ('NCDEX', 'COMMON', NULL, $1::date, $1::date, 'NN', 'Value', 1)",
                {kDay});
    addLeg(c, {.client = "A1", .qty = "10"});
    EntryWindow e(c);
    e.child<QLineEdit>("Text12")->setText("03-06-2024");
    // The contract box serves the row keyed later; the listed row brings its own contract.
    e.child<QLineEdit>("Text2")->setText(kFut);
    e.w->LoadDayTrades();
    EditGrid* g = e.w->grid();
    e.w->BrokRecal(0);
    ASSERT_EQ(g->text(0, kBrok), "10");
    g->setText(0, kClient, "B2");  // the listed trade moved to the client who pays no brokerage
    e.w->BrokRecal(0);
    EXPECT_EQ(g->text(0, kBrok), "0");
    g->setActiveCell(1, kClient);  // and one keyed for that client
    g->setText(1, kClient, "B2");
    g->setCurrentCell(1, kClientName);
    // Contract and multiplier are missing from this list because leaving the client cell filled
    // them, the multiplier from the contract row added at the start.
    for (const auto& [column, text] : {std::pair{kOptionType, "FX"}, {kStrike, "0"}, {kQty, "2"}, {kPrice, "50"}})
        g->setText(1, column, text);
    e.w->BrokRecal(1);
    c.ui().answer(true);
    e.w->Save();
    EXPECT_EQ(c.ui().texts(), QStringList{}) << c.ui().texts().join(" | ").toStdString();
    EXPECT_EQ(bookRows(c, "CLIENTCODE, TRN_QTY::int, TRN_BROK::numeric(15,2), NETPRICE::numeric(15,2)"),
              (QStringList{"B2 10 0.00 100.00", "B2 2 0.00 50.00"}));
}

TEST_F(TradeEntry, ABadListedRowIsMarkedWithItsReasonAndBlocksOnlyItsOwnSave) {
    addLeg(c, {.client = "A1", .qty = "10", .tradeNo = "1"});
    const long long bad = addLeg(c, {.client = "A1", .qty = "4", .tradeNo = "2"});
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET MULTIPLIER = NULL WHERE TRN_SLNO = $1::numeric", {bad});
    EntryWindow e(c);
    e.child<QLineEdit>("Text12")->setText("03-06-2024");
    e.w->LoadDayTrades();
    EditGrid* g = e.w->grid();
    ASSERT_EQ(g->rowCount(), 3);
    ASSERT_EQ(g->text(1, kTradeNo), "2");
    EXPECT_EQ(e.w->rowMark(0), "");
    EXPECT_EQ(e.w->rowMark(1), "Multiplier can not blank");

    // Another row's change is saved past it.
    g->setText(0, kPrice, "200");
    c.ui().answer(true);
    e.w->Save();
    EXPECT_TRUE(c.ui().texts().isEmpty()) << c.ui().texts().join("; ").toStdString();
    EXPECT_EQ(c.ui().questions, QStringList{"Save These Entries?"});
    EXPECT_EQ(bookRows(c, "TRADENO, TRADEPRICE::int"), (QStringList{"1 200", "2 100"}));

    // The bad row itself, edited, is refused with its reason; its mark goes with the edit.
    e.w->LoadDayTrades();
    // An edit to the price takes the mark away, but the multiplier is still blank, and the save
    // finds that again by its own check.
    g->setText(1, kPrice, "300");
    EXPECT_EQ(e.w->rowMark(1), "");
    c.ui().clear();
    e.w->Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Multiplier can not blank"});
    EXPECT_EQ(bookRows(c, "TRADENO, TRADEPRICE::int"), (QStringList{"1 200", "2 100"}));
}

TEST_F(TradeEntry, LeavingGridCellsChecksAndDefaultsTheRow) {
    addContractRow(c, "NCDEX", kFut, "2.5");
    EntryWindow e(c);
    EditGrid* g = e.keyFirstClient("A1");
    EXPECT_EQ(g->rowCount(), 2) << "the entry row opens the next one";
    EXPECT_EQ(g->text(0, kClientName), "A1");
    EXPECT_EQ(g->text(0, kContract), kFut);
    EXPECT_EQ(g->text(0, kMultiplier), "2.5");
    // The move asked for the client name, yet the cursor lands on the option type: name, contract
    // and multiplier are already filled, from the client code, the contract box and the master.
    EXPECT_EQ(g->currentColumn(), int(kOptionType));

    g->setText(1, kClient, "ZZ");
    g->setActiveCell(1, kClient);
    g->setCurrentCell(1, kClientName);
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code"});
    EXPECT_EQ(g->currentColumn(), int(kClient)) << "the cursor stays";
    EXPECT_EQ(g->rowCount(), 3);

    struct Case {
        int column;
        const char* value;
        const char* message;
    };
    // The limits work upwards and include the limit itself: 999999 passes and 999999.5 does not,
    // while -5000000 passes. A number too wide to be held is turned away with a message of its
    // own, and a refused value keeps the cursor in its cell.
    for (const Case& k : {Case{kQty, "999999", nullptr}, Case{kQty, "999999.5", "Max Value for Qty is 999999"},
                          Case{kQty, "-5000000", nullptr}, Case{kPrice, "99999", nullptr},
                          Case{kPrice, "99999.01", "Max Value for Trade Price is 99999.00"},
                          Case{kQty, "99999999999999999999999999", "A number is too large: at most 25 digits before the "
                                                                    "decimal point can be held. Nothing was changed."}}) {
        c.ui().clear();
        g->setActiveCell(0, k.column);
        g->setText(0, k.column, k.value);
        g->setCurrentCell(0, kRefNo);
        EXPECT_EQ(c.ui().texts(), k.message ? QStringList{k.message} : QStringList{}) << k.value;
        EXPECT_EQ(g->currentColumn(), k.message ? k.column : int(kRefNo)) << k.value;
    }
}

// A new trade typed into the shown window key by key, each cell ended with Enter: Enter moves on as Tab does, and
// past the cells the window fills itself (the client's contract, the row's brokerage).
TEST_F(TradeEntry, EnterInTheGridMovesOnToTheNextCellToType) {
    addContractRow(c, "NCDEX", kFut, "2.5");
    // With both switches off the multiplier and trade number columns are hidden, so they are no
    // stops on the way.
    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET MULTI_IN_TRDEDIT = 'N'");
    c.db().exec("UPDATE " + c.table("PARA") + " SET TRDORDEDIT = 'N' WHERE EXCHANGE = 'NCDEX'");
    EntryWindow e(c);
    e.child<QLineEdit>("Text2")->setText(kFut);
    e.w->show();
    EditGrid* g = e.w->grid();
    // Focus goes to a window that is shown and active, and these changes arrive as events, so the
    // events are processed before the grid is asked for its focus.
    e.w->activateWindow();
    QApplication::processEvents();
    g->setFocus(Qt::TabFocusReason);  // as Tab brings the user there
    QApplication::processEvents();
    ASSERT_TRUE(g->hasFocus());
    ASSERT_EQ(g->currentColumn(), int(kClient));
    // Keys go to whichever widget has the focus at that moment, since a cell's editor may take it
    // over from the grid once typing starts.
    auto press = [](const QChar ch, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &event);
        QApplication::processEvents();
    };
    struct Step {
        const char* typed;  // then Enter
        int column;         // where the cursor is afterwards, on the same row
    };
    // An empty step presses Enter alone and takes the cell as it is. From the client the cursor
    // jumps to the option type, and from the price to the reference number.
    for (const Step& k : {Step{"a1", kOptionType}, Step{"", kStrike}, Step{"", kQty}, Step{"10", kPrice},
                          Step{"100", kRefNo}}) {
        // For letters and digits Qt's key code is the code of the upper-case character, which is
        // what toUpper gives.
        for (const QChar ch : QString(k.typed)) press(ch, ch.toUpper().unicode());
        press('\r', Qt::Key_Return);
        EXPECT_EQ(g->currentRow(), 0) << k.typed;
        EXPECT_EQ(g->currentColumn(), k.column) << k.typed;
    }
    EXPECT_EQ(g->text(0, kClient), "A1");
    EXPECT_EQ(g->text(0, kContract), kFut);
    EXPECT_EQ(g->text(0, kQty), "10");
    // Compared as a number, because the cell may show the price in another form than typed.
    EXPECT_EQ(Val(g->text(0, kPrice)), Decimal::fromInteger(100));
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_TRUE(c.ui().texts().isEmpty());
}

// The master may list a contract twice: a keyed row takes the multiplier of the row entered last, as the
// brokerage run counts it.
TEST_F(TradeEntry, AKeyedContractListedTwiceTakesTheMultiplierEnteredLast) {
    addContractRow(c, "NCDEX", kFut, "2.5");
    addContractRow(c, "NCDEX", kFut, "4");
    EntryWindow e(c);
    EditGrid* g = e.keyFirstClient("A1");
    EXPECT_EQ(g->text(0, kMultiplier), "4");
}

TEST_F(TradeEntry, WindowRecodesRefreshesAndListsDuplicates) {
    addClientSettings(c, "B2", "NCDEX");
    addLeg(c, {.client = "A1", .tradeNo = "5", .orderNo = "6"});
    addLeg(c, {.client = "A1", .qty = "-10", .tradeNo = "5", .orderNo = "6"});
    EntryWindow e(c);
    // Update prices the trades it moves, and the window is given the pricer for that before the
    // first re-code.
    e.w->setBrokeragePricer(services(c).brokerage);
    e.child<QLineEdit>("Text12")->setText("03-06-2024");

    e.w->LoadDayTrades();
    e.w->grid()->setCurrentCell(0, kClient);
    e.w->DeleteRow();
    e.w->Refresh();
    EXPECT_EQ(e.child<QComboBox>("Combo7")->count(), 0) << "a later save deletes nothing";

    e.child<QLineEdit>("Text12")->setText("03-06-2024");
    e.w->LoadDayTrades();
    EXPECT_EQ(e.child<QLineEdit>("Text7")->text() + "|" + e.child<QLineEdit>("Text8")->text(), "10|10");
    e.child<QLineEdit>("Text1")->setText("B2");
    e.w->Update();
    // Both legs are listed, so two codes change; the grid is then emptied down to its entry row,
    // as its rows no longer match the book.
    EXPECT_EQ(c.ui().texts(), QStringList{"2 Codes Updated!"});
    EXPECT_EQ(e.w->grid()->rowCount(), 1);
    // The emptied grid totals nothing: the totals of the trades it listed are gone with them.
    EXPECT_EQ((e.child<QLineEdit>("Text7")->text() + e.child<QLineEdit>("Text8")->text()).toStdString(), "");
    EXPECT_EQ(bookRows(c, "CLIENTCODE"), (QStringList{"B2", "B2"}));

    c.ui().clear();
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'NCDEX'", {kDay});
    e.w->LoadDayTrades();
    e.child<QLineEdit>("Text1")->setText("A1");
    e.w->Update();
    EXPECT_EQ(c.ui().texts(), QStringList{kDataLockedMessage});
    EXPECT_EQ(bookRows(c, "CLIENTCODE"), (QStringList{"B2", "B2"}));

    // The handler is registered first, because DupTrades opens its dialog modally and returns
    // after the handler has worked in it.
    c.ui().onModal("Dup_Trades", [](QDialog& d) {
        d.findChild<QLineEdit*>("Text2")->setText("03062024");
        static_cast<Dup_Trades&>(d).Show();
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        EXPECT_EQ(grid->rowCount(), 10);
        // Column 7 is the trade number, the eighth value in a row of DuplicateTrades.
        EXPECT_EQ(grid->item(1, 7)->text(), "5");
        return int(QDialog::Accepted);
    });
    e.w->DupTrades();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"Dup_Trades"});
}

}  // namespace
