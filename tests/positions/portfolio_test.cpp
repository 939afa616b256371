#include "positions/portfolio.h"
#include "positions/portfolio_window.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/mail_port.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "support/stored_twice.h"
#include "support/table_rows.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tarvex {
namespace {

using test::TestCompany;
using test::Columns;

const QDate kPortfolioDay{2024, 6, 10};

void insert(TestCompany& c, const QString& table, const Columns& columns) { test::insertRow(c, table, columns); }

void trade(TestCompany& c, const QString& client, const QString& symbol, const QString& qty, const Columns& more = {}) {
    Columns row = {{"TRADE_DATE", kPortfolioDay.addDays(-1)}, {"EXCHANGE", "MCX"},      {"CLIENTCODE", client},
                   {"ORGCLIENTID", client},           {"SYMBOL", symbol},      {"EXPIRYDATE", QDate(2024, 7, 5)},
                   {"SECURITYNAME", "FUT" + symbol},  {"TRN_QTY", qty},        {"MULTIPLIER", "10"},
                   {"TRADESTATUS", "11"}};
    for (const auto& [name, value] : more)
        for (auto& [n, v] : row)
            if (n == name) v = value;
    for (const auto& [name, value] : more) {
        bool known = false;
        for (const auto& [n, v] : row) known = known || n == name;
        if (!known) row.emplace_back(name, value);
    }
    insert(c, "COTRNMAST", row);
}

void price(TestCompany& c, const QString& contract, const QString& close, const QString& exchange = "MCX") {
    insert(c, "CODAILYPRICE", {{"WDATE", kPortfolioDay}, {"EXCHANGE", exchange}, {"CONTNAME", contract}, {"CLOSPRICE", close}});
}

// A001 (no branch, so "HO") long 3 lots and short 1 of GOLD, flat in SILVER; B001 of branch BR1 in COPPER, which
// has neither a contract row nor a price, and in GOLD under two trade-file ids; the clearing code's mirror.
void makeBook(TestCompany& c) {
    c.session().LoginUserId = "ADMIN";
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'MCXCLR' WHERE EXCHANGE = 'MCX'");
    insert(c, "PARTYMST", {{"PAR_CODE", "A001"}, {"PAR_NAME", "Alpha"}, {"GROUPCLIENT", "G1"}, {"EMAILNO", "a@x.in"}});
    insert(c, "PARTYMST", {{"PAR_CODE", "B001"}, {"PAR_NAME", "Beta"}, {"BRANCHIND", "BR1"}, {"EMAILNO", "b@x.in"}});
    insert(c, "BRANCHMST", {{"CODE", "HO"}, {"NAME", "Head Office"}});
    insert(c, "BRANCHMST", {{"CODE", "BR1"}, {"NAME", "Branch One"}});
    insert(c, "COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTGOLD"}, {"MKTLOT", "10"}});
    insert(c, "COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTSILVER"}, {"MKTLOT", "0"}});
    price(c, "FUTGOLD", "500");
    price(c, "FUTGOLD", "510", "NCDEX");
    price(c, "FUTSILVER", "70");
    trade(c, "A001", "GOLD", "30");
    trade(c, "A001", "GOLD", "-10");
    trade(c, "A001", "GOLD", "50", {{"TRADESTATUS", "BF"}});
    trade(c, "A001", "SILVER", "5");
    trade(c, "A001", "SILVER", "-5");
    trade(c, "B001", "COPPER", "4");
    trade(c, "B001", "GOLD", "10", {{"ORGCLIENTID", "X1"}});
    trade(c, "B001", "GOLD", "10", {{"ORGCLIENTID", "X2"}});
    trade(c, "MCXCLR", "GOLD", "-40");
}

positions::PortfolioOptions optionsOf() {
    positions::PortfolioOptions o;
    o.exchange = "MCX";
    o.onDate = o.priceDate = kPortfolioDay.toString("dd-MM-yyyy");
    return o;
}

QStringList reportRows(TestCompany& c, const positions::PortfolioOptions& o) {
    const report::Report r = positions::PortfolioReport(c.session(), o);
    QStringList out;
    const QStringList wanted = {"branch", "branchname", "CODE", "NAME", "symbol", "QTY", "CLOSE_RATE", "expo"};
    for (int i = 0; i < r.table.rowCount(); ++i) {
        QStringList cells;
        for (const QString& name : wanted) {
            const QVariant v = r.table.row(i).at(r.table.columnIndex(name));
            bool number = false;
            const double d = v.toString().toDouble(&number);
            cells << (number && !v.isNull() ? QString::number(d, 'f', 2) : v.toString());
        }
        out << cells.join('|');
    }
    return out;
}

TEST(PortfolioReport, ListsTheOpenPositionsAsTheBoxesChoose) {
    TestCompany c;
    makeBook(c);
    positions::PortfolioOptions o = optionsOf();
    EXPECT_EQ(reportRows(c, o), QStringList({
                                    "HO|Head Office|A001|Alpha|GOLD|2.00|500.00|100000.00",
                                    "BR1|Branch One|B001|Beta|COPPER||0.00|0.00",
                                    "BR1|Branch One|B001|Beta|GOLD|2.00|500.00|100000.00",
                                }));
    positions::PortfolioOptions exchangeSide = o;
    exchangeSide.showExchange = true;
    EXPECT_EQ(reportRows(c, exchangeSide).last(), "HO|Head Office|MCXCLR||GOLD|-4.00|500.00|200000.00");
    positions::PortfolioOptions original = o;
    original.originalCode = true;
    EXPECT_EQ(reportRows(c, original), QStringList({
                                           "HO|Head Office|A001|A001|GOLD|2.00|500.00|100000.00",
                                           "BR1|Branch One|B001|B001|COPPER||0.00|0.00",
                                           "BR1|Branch One|X1|X1|GOLD|1.00|500.00|50000.00",
                                           "BR1|Branch One|X2|X2|GOLD|1.00|500.00|50000.00",
                                       }));
    positions::PortfolioOptions headOffice = o;
    headOffice.branch = "HO";
    EXPECT_EQ(reportRows(c, headOffice).size(), 1);
    positions::PortfolioOptions unpriced = o;
    unpriced.priceDate = kPortfolioDay.addDays(1).toString("dd-MM-yyyy");
    EXPECT_EQ(reportRows(c, unpriced).first(), "HO|Head Office|A001|Alpha|GOLD|2.00|0.00|0.00");
    positions::PortfolioOptions noPriceDate = o;
    noPriceDate.priceDate.clear();
    ASSERT_TRUE(positions::PortfolioRefusal(noPriceDate));
    EXPECT_EQ(positions::PortfolioRefusal(noPriceDate)->text, "Closing Rate Date is Missing!");

    // "All Exchange" takes the trade's own exchange's price where several exchanges price the contract.
    positions::PortfolioOptions anyExchange = o;
    anyExchange.allExchange = true;
    c.db().exec("DELETE FROM " + c.table("CODAILYPRICE") + " WHERE EXCHANGE = 'MCX' AND CONTNAME = 'FUTGOLD'");
    EXPECT_EQ(reportRows(c, anyExchange).first(), "HO|Head Office|A001|Alpha|GOLD|2.00|510.00|102000.00");
    EXPECT_EQ(reportRows(c, o).first(), "HO|Head Office|A001|Alpha|GOLD|2.00|0.00|0.00");

    std::vector<QStringList> mailed;
    for (const auto& k : positions::PortfolioMailClients(c.session(), o)) mailed.push_back({k.code, k.email});
    EXPECT_EQ(mailed, (std::vector<QStringList>{{"A001", "a@x.in"}, {"B001", "b@x.in"}}));
}

// An old company may hold a client's code twice in the master, a copy of its row or one under another name and
// branch: each position is one line under the client's first row, its quantity and exposure counted once.
TEST(PortfolioReport, AClientStoredTwiceInTheMasterIsOneLine) {
    TestCompany c;
    makeBook(c);
    positions::PortfolioOptions summary = optionsOf();
    summary.summary = true;
    const positions::PortfolioOptions options[] = {optionsOf(), summary};
    std::vector<QStringList> before;
    for (const auto& o : options) before.push_back(reportRows(c, o));
    test::storeAccountsTwice(c);
    insert(c, "PARTYMST", {{"PAR_CODE", "A001"}, {"PAR_NAME", "Zeta"}, {"BRANCHIND", "BR1"}});
    for (size_t i = 0; i < std::size(options); ++i) EXPECT_EQ(reportRows(c, options[i]), before[i]) << i;
}

// "Branch/Group/Client": each branch and group is one block whose total is the sum of its clients' exposure,
// though the client codes interleave the branches.
TEST(PortfolioReport, TheBranchAndGroupTotalsHoldEachBranchOnce) {
    TestCompany c;
    makeBook(c);
    insert(c, "PARTYMST", {{"PAR_CODE", "C001"}, {"PAR_NAME", "Gamma"}, {"GROUPCLIENT", "G1"}});
    trade(c, "C001", "GOLD", "10");
    positions::PortfolioOptions o = optionsOf();
    o.summary = true;
    const QString text = QString::fromUtf8(
        report::renderText(report::paginate(positions::PortfolioReport(c.session(), o))));
    const auto totals = [&](const QString& caption) {
        QStringList found;
        for (const QString& line : text.split('\n'))
            if (line.contains(caption)) found << line.simplified();
        return found;
    };
    // HO: A001 100000 and C001 50000; BR1: B001 100000 and COPPER unpriced.
    EXPECT_EQ(totals("Branch Total"), QStringList({"Branch Total 100000.00", "Branch Total 150000.00"}));
    EXPECT_EQ(totals("Group Total").size(), 2);
    EXPECT_EQ(totals("Grand Total"), QStringList{"Grand Total 250000.00"});
}

// Two of A001's positions are worth 100.005 each and print 100.01: the client's total adds what the rows print.
TEST(PortfolioReport, TheTotalsAddTheExposurePrinted) {
    TestCompany c;
    makeBook(c);
    for (const char* symbol : {"ZINC", "LEAD"}) {
        price(c, QString("FUT") + symbol, "10.0005");
        trade(c, "A001", symbol, "1");
    }
    positions::PortfolioOptions o = optionsOf();
    o.clientFrom = o.clientTo = "A001";
    const QString text = QString::fromUtf8(
        report::renderText(report::paginate(positions::PortfolioReport(c.session(), o))));
    QStringList totals;
    for (const QString& line : text.split('\n'))
        if (line.contains(" Total ")) totals << line.simplified();
    EXPECT_EQ(totals, QStringList({"Client Total 100200.02", "Grand Total 100200.02"})) << text.toStdString();
}

// Closing prices carry four places (a currency pair's 1.0740, a four-place 10.0005): the page prints them so, beside
// an exposure worked on them.
TEST(PortfolioReport, ThePagePrintsTheClosingRateAtItsFourPlaces) {
    TestCompany c;
    makeBook(c);
    price(c, "FUTZINC", "10.0005");
    trade(c, "A001", "ZINC", "1");
    positions::PortfolioOptions o = optionsOf();
    o.clientFrom = o.clientTo = "A001";
    const QStringList lines = QString::fromUtf8(
        report::renderText(report::paginate(positions::PortfolioReport(c.session(), o)))).split('\n');
    const QStringList zinc = lines.filter(QRegularExpression("\\bZINC\\b"));
    ASSERT_EQ(zinc.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(zinc[0].contains(QRegularExpression(" 10\\.0005 +100\\.01"))) << zinc[0].toStdString();
}

// An option named alike for its strikes is priced, in the report and in the margin, at its own strike's price.
TEST(PortfolioReport, AnOptionTakesThePriceOfItsOwnStrike) {
    TestCompany c;
    makeBook(c);
    trade(c, "A001", "GOLDOPT", "10", {{"STRIKEPRICE", "100"}, {"OPTIONTYPE", "CE"}});
    for (const auto& [strike, close] : {std::pair{"100", "6"}, std::pair{"110", "2"}})
        insert(c, "CODAILYPRICE", {{"WDATE", kPortfolioDay}, {"EXCHANGE", "MCX"}, {"CONTNAME", "FUTGOLDOPT"},
                                   {"STRIKEPRICE", strike}, {"OPTIONTYPE", "CE"}, {"CLOSPRICE", close}});
    positions::PortfolioOptions o = optionsOf();
    o.clientFrom = o.clientTo = "A001";
    EXPECT_EQ(reportRows(c, o).last().toStdString(), "HO|Head Office|A001|Alpha|GOLDOPT||6.00|600.00");
    insert(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"REGULAR_MARGIN", "10"}, {"DATEFROM", QDate(2024, 1, 1)},
                              {"DATETO", QDate(2024, 12, 31)}});
    ASSERT_FALSE(positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024").refused());
    // GOLD 20 units at 500, the option 10 at 6, times 10, at 10 per cent.
    EXPECT_EQ(c.db().scalar("SELECT TOTALMGN FROM " + c.table("FOMARGIN") + " WHERE CLIENTCD = 'A001'").toString()
                  .toStdString(),
              "10060.00");
}

// A strike without a price of its own on the day has none: it is not valued at another strike's price, in the
// report or in the margin, and the margin names it among the contracts without a price.
TEST(PortfolioReport, AStrikeWithoutItsOwnPriceIsNotValuedAtAnothers) {
    TestCompany c;
    makeBook(c);
    trade(c, "A001", "GOLDOPT", "10", {{"STRIKEPRICE", "120"}, {"OPTIONTYPE", "CE"}});
    for (const auto& [strike, close] : {std::pair{"100", "6"}, std::pair{"110", "2"}})
        insert(c, "CODAILYPRICE", {{"WDATE", kPortfolioDay}, {"EXCHANGE", "MCX"}, {"CONTNAME", "FUTGOLDOPT"},
                                   {"STRIKEPRICE", strike}, {"OPTIONTYPE", "CE"}, {"CLOSPRICE", close}});
    for (const bool allExchange : {false, true}) {
        positions::PortfolioOptions o = optionsOf();
        o.clientFrom = o.clientTo = "A001";
        o.allExchange = allExchange;
        EXPECT_EQ(reportRows(c, o).filter("GOLDOPT"), QStringList{"HO|Head Office|A001|Alpha|GOLDOPT||0.00|0.00"})
            << allExchange;
    }
    insert(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"REGULAR_MARGIN", "10"}, {"DATEFROM", QDate(2024, 1, 1)},
                              {"DATETO", QDate(2024, 12, 31)}});
    const auto run = positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024");
    ASSERT_FALSE(run.refused());
    EXPECT_EQ(run.value().unpricedContracts, (QStringList{"FUTCOPPER", "FUTGOLDOPT"}));
    // GOLD alone: 20 units at 500, times 10, at 10 per cent.
    EXPECT_EQ(c.db().scalar("SELECT TOTALMGN FROM " + c.table("FOMARGIN") + " WHERE CLIENTCD = 'A001'").toString()
                  .toStdString(),
              "10000.00");
}

// A long call and a short put closing at one price are two positions: each bears its margin, never netted
// against the other as two expiries of a future are.
TEST(PortfolioExposureMargin, EachOptionSeriesIsItsOwnPosition) {
    TestCompany c;
    makeBook(c);
    trade(c, "A001", "GOLDOPT", "10", {{"STRIKEPRICE", "100"}, {"OPTIONTYPE", "CE"}});
    trade(c, "A001", "GOLDOPT", "-10", {{"STRIKEPRICE", "110"}, {"OPTIONTYPE", "PE"}});
    for (const auto& [strike, type] : {std::pair{"100", "CE"}, std::pair{"110", "PE"}})
        insert(c, "CODAILYPRICE", {{"WDATE", kPortfolioDay}, {"EXCHANGE", "MCX"}, {"CONTNAME", "FUTGOLDOPT"},
                                   {"STRIKEPRICE", strike}, {"OPTIONTYPE", type}, {"CLOSPRICE", "6"}});
    insert(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"REGULAR_MARGIN", "10"}, {"DATEFROM", QDate(2024, 1, 1)},
                              {"DATETO", QDate(2024, 12, 31)}});
    ASSERT_FALSE(positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024").refused());
    // GOLD 20 units at 500, each option 10 at 6, times 10, at 10 per cent.
    EXPECT_EQ(c.db().scalar("SELECT TOTALMGN FROM " + c.table("FOMARGIN") + " WHERE CLIENTCD = 'A001'").toString()
                  .toStdString(),
              "10120.00");
}

// A leg without a status, NULL or an empty text, is no open position, as a brought or carried leg is none: the
// report and the exposure margin leave it out.
TEST(PortfolioReport, ALegWithoutAStatusIsNoPosition) {
    TestCompany c;
    makeBook(c);
    insert(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"REGULAR_MARGIN", "10"}, {"DATEFROM", QDate(2024, 1, 1)},
                              {"DATETO", QDate(2024, 12, 31)}});
    const auto margin = [&] {
        EXPECT_FALSE(positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024").refused());
        return c.db().scalar("SELECT TOTALMGN FROM " + c.table("FOMARGIN") + " WHERE CLIENTCD = 'A001'").toString();
    };
    const QStringList rows = reportRows(c, optionsOf());
    const QString exposure = margin();
    trade(c, "A001", "GOLD", "70", {{"TRADESTATUS", QVariant()}});
    trade(c, "A001", "GOLD", "90", {{"TRADESTATUS", QVariant()}, {"REMARK", "EMPTY"}});
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRADESTATUS = '' WHERE REMARK = 'EMPTY'");
    EXPECT_EQ(reportRows(c, optionsOf()), rows);
    EXPECT_EQ(margin().toStdString(), exposure.toStdString());
}

// A long call and a short put of one symbol and expiry closing at one price are two positions in the report, each
// with its exposure, and their client is mailed the report; neither is netted away against the other.
TEST(PortfolioReport, EachOptionSeriesIsItsOwnLine) {
    TestCompany c;
    makeBook(c);
    insert(c, "PARTYMST", {{"PAR_CODE", "C001"}, {"PAR_NAME", "Gamma"}, {"EMAILNO", "c@x.in"}});
    insert(c, "COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTGOLDOPT"}, {"MKTLOT", "10"}});
    trade(c, "C001", "GOLDOPT", "10", {{"STRIKEPRICE", "100"}, {"OPTIONTYPE", "CE"}});
    trade(c, "C001", "GOLDOPT", "-10", {{"STRIKEPRICE", "110"}, {"OPTIONTYPE", "PE"}});
    for (const auto& [strike, type] : {std::pair{"100", "CE"}, std::pair{"110", "PE"}})
        insert(c, "CODAILYPRICE", {{"WDATE", kPortfolioDay}, {"EXCHANGE", "MCX"}, {"CONTNAME", "FUTGOLDOPT"},
                                   {"STRIKEPRICE", strike}, {"OPTIONTYPE", type}, {"CLOSPRICE", "6"}});
    positions::PortfolioOptions o = optionsOf();
    o.clientFrom = o.clientTo = "C001";
    EXPECT_EQ(reportRows(c, o), QStringList({"HO|Head Office|C001|Gamma|GOLDOPT|1.00|6.00|600.00",
                                             "HO|Head Office|C001|Gamma|GOLDOPT|-1.00|6.00|600.00"}));
    QStringList mailed;
    for (const auto& k : positions::PortfolioMailClients(c.session(), o)) mailed << k.code;
    EXPECT_EQ(mailed, QStringList{"C001"});
}

QStringList marginRows(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT concat_ws('|', CLIENTCD, FILETYPE, MARGIN, TOTALMGN, MTMVALUE) FROM " +
                                    c.table("FOMARGIN") + " ORDER BY FILETYPE, CLIENTCD"))
        out << r.text(0);
    return out;
}

// A client long 100 units of GOLD (multiplier 10) closing at 500, under rate rows of each kind.
TEST(PortfolioExposureMargin, TakesTheClientThenTheSymbolThenTheExchangeRate) {
    struct Rate {
        const char* client;
        const char* symbol;
        const char* percent;
        QDate to;
        QDate from{2024, 1, 1};
    };
    struct Case {
        const char* name;
        std::vector<Rate> rates;
        bool hedged;  // short 100 in a second expiry
        QStringList rows;
        const char* hedgePrice = "500";
    };
    const QDate open{2024, 12, 31}, ended{2024, 6, 9};
    const std::vector<Case> cases = {
        {"exchange row", {{"", "", "5", open}}, false, {"K001|RS13|25000.00|25000.00|0.00"}},
        {"client row", {{"", "", "5", open}, {"", "GOLD", "4", open}, {"K001", "", "3", open}}, false,
         {"K001|RS13|15000.00|15000.00|0.00"}},
        {"symbol row", {{"", "", "5", open}, {"", "GOLD", "4", open}}, false, {"K001|RS13|20000.00|20000.00|0.00"}},
        {"an ended row", {{"", "", "5", ended}, {"", "", "2", open}}, false, {"K001|RS13|10000.00|10000.00|0.00"}},
        {"a row not yet begun", {{"", "", "5", open, {2024, 6, 11}}, {"", "", "2", open}}, false,
         {"K001|RS13|10000.00|10000.00|0.00"}},
        {"a client row naming a symbol", {{"K001", "GOLD", "9", open}, {"", "", "5", open}}, false,
         {"K001|RS13|25000.00|25000.00|0.00"}},
        {"long and short in two expiries", {{"", "", "5", open}}, true, {}},
        // Closing apart, the two expiries are two positions, each bearing its margin: 25,000 and 25,500.
        {"long and short in two expiries closing apart", {{"", "", "5", open}}, true,
         {"K001|RS13|50500.00|50500.00|0.00"}, "510"},
        {"no rate row", {}, false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestCompany c;
        c.session().LoginUserId = "ADMIN";
        insert(c, "PARTYMST", {{"PAR_CODE", "K001"}, {"PAR_NAME", "Kappa"}});
        price(c, "FUTGOLD", "500");
        price(c, "FUTGOLDAUG", k.hedgePrice);
        trade(c, "K001", "GOLD", "100");
        if (k.hedged)
            trade(c, "K001", "GOLD", "-100", {{"EXPIRYDATE", QDate(2024, 8, 5)}, {"SECURITYNAME", "FUTGOLDAUG"}});
        for (const Rate& r : k.rates)
            insert(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"CLIENTCODE", r.client}, {"SYMBOL", r.symbol},
                                      {"REGULAR_MARGIN", r.percent}, {"DATEFROM", r.from}, {"DATETO", r.to}});
        const auto run = positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024");
        ASSERT_FALSE(run.refused());
        EXPECT_EQ(marginRows(c), k.rows);
    }
}

// Some trade files leave blanks about the symbol ("GOLD "): such a leg is of its symbol's line in the report, and
// of its symbol's position and rate row in the margin. K001 long 100 GOLD in July and short 100 in August, both
// closing at 500: the symbol nets to nothing, whichever leg was stored with the blank.
TEST(PortfolioExposureMargin, ASymbolStoredWithBlanksIsOfItsSymbol) {
    for (const char* stored : {"GOLD ", " GOLD"}) {
        SCOPED_TRACE(stored);
        TestCompany c;
        makeBook(c);
        const std::string before = reportRows(c, optionsOf()).join("\n").toStdString();
        c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET SYMBOL = $1 WHERE CLIENTCODE = 'A001' AND TRN_QTY = -10",
                    {QString(stored)});
        EXPECT_EQ(reportRows(c, optionsOf()).join("\n").toStdString(), before);

        insert(c, "PARTYMST", {{"PAR_CODE", "K001"}, {"PAR_NAME", "Kappa"}});
        price(c, "FUTGOLDAUG", "500");
        trade(c, "K001", "GOLD", "100");
        trade(c, "K001", stored, "-100", {{"EXPIRYDATE", QDate(2024, 8, 5)}, {"SECURITYNAME", "FUTGOLDAUG"}});
        for (const char* symbol : {"", "GOLD"})
            insert(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"SYMBOL", symbol}, {"REGULAR_MARGIN", "5"},
                                      {"DATEFROM", QDate(2024, 1, 1)}, {"DATETO", QDate(2024, 12, 31)}});
        ASSERT_FALSE(positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024").refused());
        EXPECT_EQ(marginRows(c).filter("K001|").join("\n").toStdString(), "");
    }
}

// A future can close below zero (crude oil did, at -2,884): K001 long 100 GOLD (multiplier 10) closing at -500 is an
// exposure of 5,00,000 in the report and bears a margin of 5 % of it, never an exposure or a margin below zero.
TEST(PortfolioExposureMargin, AClosingPriceBelowZeroIsAnExposureAllTheSame) {
    TestCompany c;
    c.session().LoginUserId = "ADMIN";
    insert(c, "PARTYMST", {{"PAR_CODE", "K001"}, {"PAR_NAME", "Kappa"}});
    insert(c, "COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTGOLD"}, {"MKTLOT", "10"}});
    price(c, "FUTGOLD", "-500");
    trade(c, "K001", "GOLD", "100");
    insert(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"REGULAR_MARGIN", "5"}, {"DATEFROM", QDate(2024, 1, 1)},
                              {"DATETO", QDate(2024, 12, 31)}});
    EXPECT_EQ(reportRows(c, optionsOf()).join('\n').toStdString(), "HO|Head Office|K001|Kappa|GOLD|10.00|-500.00|500000.00");
    ASSERT_FALSE(positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024").refused());
    EXPECT_EQ(marginRows(c).join('\n').toStdString(), "K001|RS13|25000.00|25000.00|0.00");
}

// The master may list a contract twice: K001's 100 units of GOLD, entered at a lot of 10 and again at 20, are 5
// lots, in the lot of the row entered last.
TEST(PortfolioReport, AContractListedTwiceCountsInTheLotEnteredLast) {
    TestCompany c;
    c.session().LoginUserId = "ADMIN";
    insert(c, "PARTYMST", {{"PAR_CODE", "K001"}, {"PAR_NAME", "Kappa"}});
    for (const char* lot : {"10", "20"}) insert(c, "COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTGOLD"}, {"MKTLOT", lot}});
    price(c, "FUTGOLD", "500");
    trade(c, "K001", "GOLD", "100");
    EXPECT_EQ(reportRows(c, optionsOf()).join('\n').toStdString(), "HO|Head Office|K001|Kappa|GOLD|5.00|500.00|500000.00");
}

TEST(PortfolioExposureMargin, ARerunReplacesOnlyTheDaysExposureRows) {
    TestCompany c;
    makeBook(c);
    insert(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"REGULAR_MARGIN", "5"}, {"DATEFROM", QDate(2024, 1, 1)},
                              {"DATETO", QDate(2024, 12, 31)}});
    insert(c, "FOMARGIN", {{"WDATE", kPortfolioDay}, {"EXCHANGE", "MCX"}, {"CLIENTCD", "A001"}, {"FILETYPE", "MG13"},
                           {"MARGIN", "7"}, {"TOTALMGN", "7"}});
    insert(c, "FOMARGIN", {{"WDATE", kPortfolioDay}, {"EXCHANGE", "MCX"}, {"CLIENTCD", "GONE"}, {"FILETYPE", "RS13"},
                           {"MARGIN", "9"}, {"TOTALMGN", "9"}});
    insert(c, "FOMARGIN", {{"WDATE", kPortfolioDay.addDays(-1)}, {"EXCHANGE", "MCX"}, {"CLIENTCD", "OLD"}, {"FILETYPE", "RS13"},
                           {"MARGIN", "3"}, {"TOTALMGN", "3"}});
    const QStringList expected = {"A001|MG13|7.00|7.00", "A001|RS13|5000.00|5000.00|0.00",
                                  "B001|RS13|5000.00|5000.00|0.00", "OLD|RS13|3.00|3.00"};
    for (int run = 0; run < 2; ++run) {
        const auto result = positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024");
        ASSERT_FALSE(result.refused());
        EXPECT_EQ(result.value().clients, 2);
        EXPECT_EQ(result.value().unpricedContracts, QStringList{"FUTCOPPER"});
        EXPECT_EQ(marginRows(c), expected);
    }
    // A second workstation calculating the same day is refused at once, and nothing changes.
    Db other = c.openSecondConnection("other");
    {
        Transaction held(other);
        other.exec("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))",
                   {"tarvex exposure margin " + c.session().USER + " MCX 2024-06-10 RS13"});
        const auto refused = positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024");
        ASSERT_TRUE(refused.refused());
        EXPECT_EQ(refused.refusal().text, "Another workstation is calculating this day's margin. Try again when it has ended.");
        EXPECT_EQ(marginRows(c), expected);
    }
    // A date under the exchange's data lock, and a day a posting holds, are refused as every writer of the day
    // refuses them, and nothing changes.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kPortfolioDay});
    const auto locked = positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024");
    ASSERT_TRUE(locked.refused());
    EXPECT_EQ(locked.refusal().text, kDataLockedMessage);
    EXPECT_EQ(marginRows(c), expected);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
    {
        Session posting(c.ui(), c.session().settings());
        posting.USER = c.session().USER;
        posting.con3 = c.openSecondConnection("posting");
        const DayLock held(posting, DayUse::Posting, "MCX", kPortfolioDay, kPortfolioDay, "Margin Posting MG13");
        ASSERT_TRUE(held.held());
        const auto busy = positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024");
        ASSERT_TRUE(busy.refused());
        EXPECT_EQ(marginRows(c), expected);
    }
    // A day whose margin is posted: the posting debited these rows, so they stay as posted (its Delete Only
    // first, as the margin file import and the SPAN runs ask).
    insert(c, "PARTYTRN", {{"PARTY_CD", "A001"}, {"WDATE", kPortfolioDay}, {"VALUE_DATE", kPortfolioDay}, {"EXCHANGE", "MCX"},
                           {"BILLNO", "COMarg"}, {"TRN_TYPE", "M"}, {"DEBIT", "5007"},
                           {"NARR", "MCX Daily Margin(MG13) 10-06-2024"}});
    c.db().exec("UPDATE " + c.table("CODAILYPRICE") + " SET CLOSPRICE = 600 WHERE CONTNAME = 'FUTGOLD' AND EXCHANGE = 'MCX'");
    const auto posted = positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "10-06-2024");
    ASSERT_TRUE(posted.refused());
    EXPECT_EQ(posted.refusal().text, "Margin Posted for this Date! Can't Delete Now!");
    EXPECT_EQ(marginRows(c), expected);
    const auto missing = positions::CalculateExposureMargin(c.session(), "MCX", "", "10-06-2024");
    ASSERT_TRUE(missing.refused());
    EXPECT_EQ(missing.refusal().text, "As on Date is Missing!");
    const auto noPrice = positions::CalculateExposureMargin(c.session(), "MCX", "10-06-2024", "");
    EXPECT_EQ(noPrice.refusal().text, "Closing Rate Date is Missing!");
    EXPECT_EQ(marginRows(c), expected);
}

// The window's buttons: View refuses an empty On date, the margin is calculated, each client gets its own file by
// mail and no file stays behind.
TEST(PortfolioWindow, ViewsCalculatesAndMailsFromItsBoxes) {
    TestCompany c;
    makeBook(c);
    insert(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"REGULAR_MARGIN", "5"}, {"DATEFROM", QDate(2024, 1, 1)},
                              {"DATETO", QDate(2024, 12, 31)}});
    c.session().exchange = "MCX";
    frmportfolio w(c.session());
    EXPECT_EQ(w.windowTitle(), "Exposure & Portfolio Report");
    EXPECT_EQ(w.Text1->text(), QDate::currentDate().toString("dd-MM-yyyy"));
    w.Text1->clear();
    w.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Date is Missing! "});
    c.ui().clear();

    w.Text1->setText("10-06-2024");
    w.Text3->setText("10-06-2024");
    w.Command1->click();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"FrmMG13"});
    w.Command6->click();
    EXPECT_EQ(c.ui().texts(), QStringList({"Margin Calculated Successfully",
                                           "No closing price on 10-06-2024 for: FUTCOPPER. Their margin is 0."}));
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("FOMARGIN") + " WHERE FILETYPE = 'RS13'").toInt(), 2);

    c.ui().clear();
    w.Option2->setChecked(true);
    w.Command7->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Report can be email only on Clientcode basis"});
    w.Option1->setChecked(true);
    c.ui().clear();
    QTemporaryDir spool;
    qputenv("TARVEX_MAIL_SPOOL", spool.path().toLocal8Bit());
    w.Command7->click();
    qunsetenv("TARVEX_MAIL_SPOOL");
    EXPECT_EQ(c.ui().texts(), QStringList{"Report Emailed Successfully"});
    const QList<SpoolMailPort::Spooled> mails = SpoolMailPort::read(spool.path());
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].address, "a@x.in");
    EXPECT_EQ(mails[0].subject, "Portfolio Report");
    QFile attachment(mails[1].attachment);
    ASSERT_TRUE(attachment.open(QIODevice::ReadOnly));
    const QByteArray text = attachment.readAll();
    EXPECT_TRUE(text.contains("B001") && !text.contains("A001")) << "each client's file holds that client alone";
    EXPECT_TRUE(QDir(programFolder()).entryList({"Portfolio_*"}).isEmpty());
    EXPECT_TRUE(w.Text6->text().isEmpty() && w.Text4->text().isEmpty());
}

// A trade booked at another workstation while the mails go out: every client's portfolio is of the book as it
// stood when the run read it, never the later clients' with the trade and the earlier ones' without.
TEST(PortfolioWindow, MailSendsEveryPortfolioAsOfOneReadingOfTheBook) {
    TestCompany c;
    makeBook(c);
    c.session().exchange = "MCX";
    QTemporaryDir spool;
    auto owned = std::make_unique<test::SpoolWritingAtFirstMail>(
        c, spool.path(),
        "INSERT INTO " + c.table("COTRNMAST") +
            " (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE, SECURITYNAME, TRN_QTY, MULTIPLIER, TRADESTATUS)"
            " VALUES (DATE '2024-06-09', 'MCX', 'B001', 'SILVER', DATE '2024-07-05', 'FUTSILVER', 7, 10, '11')");
    const test::SpoolWritingAtFirstMail& port = *owned;
    auto before = setDefaultMailPort(std::move(owned));
    frmportfolio w(c.session());
    w.Text1->setText("10-06-2024");
    w.Text3->setText("10-06-2024");
    w.Command7->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Report Emailed Successfully"});
    EXPECT_TRUE(port.wrote()) << "the trade was booked during the run";
    const QList<SpoolMailPort::Spooled> mails = SpoolMailPort::read(spool.path());
    setDefaultMailPort(std::move(before));
    ASSERT_EQ(mails.size(), 2);
    QFile attachment(mails[1].attachment);
    ASSERT_TRUE(attachment.open(QIODevice::ReadOnly));
    const QByteArray text = attachment.readAll();
    EXPECT_TRUE(text.contains("B001") && text.contains("GOLD"));
    EXPECT_FALSE(text.contains("SILVER")) << "B001 was read after A001 was mailed";
}

// The clients mailed are those the report has a line for, each with its own lines: C001's only position expires
// on 11-06, D001's on 09-06, and the clearing code (with an address here) holds the mirror positions.
TEST(PortfolioWindow, MailsTheClientsTheReportHasALineFor) {
    TestCompany c;
    makeBook(c);
    insert(c, "PARTYMST", {{"PAR_CODE", "C001"}, {"PAR_NAME", "Gamma"}, {"EMAILNO", "c@x.in"}});
    insert(c, "PARTYMST", {{"PAR_CODE", "D001"}, {"PAR_NAME", "Delta"}, {"EMAILNO", "d@x.in"}});
    insert(c, "PARTYMST", {{"PAR_CODE", "MCXCLR"}, {"PAR_NAME", "Clearing"}, {"EMAILNO", "clr@x.in"}});
    trade(c, "C001", "ZINC", "5", {{"EXPIRYDATE", QDate(2024, 6, 11)}});
    trade(c, "D001", "LEAD", "5", {{"EXPIRYDATE", QDate(2024, 6, 9)}});
    struct Case {
        const char* name;
        const char* priceDate;
        bool showExchange;
        QStringList mailed;  // the clients whose files went, in order
    };
    const std::vector<Case> cases{
        {"prices of a day after the On date: C001's position has expired by then", "12-06-2024", false,
         {"A001", "B001"}},
        {"prices of a day before: D001's position had not expired then", "08-06-2024", false,
         {"A001", "B001", "C001", "D001"}},
        {"the clearing code only with Show Exchange", "10-06-2024", false, {"A001", "B001", "C001"}},
        {"Show Exchange", "10-06-2024", true, {"A001", "B001", "C001", "MCXCLR"}},
    };
    c.session().exchange = "MCX";
    frmportfolio w(c.session());
    QTemporaryDir spool;
    auto before = setDefaultMailPort(std::make_unique<SpoolMailPort>(spool.path()));
    qsizetype spooled = 0;
    for (const Case& k : cases) {
        w.Text1->setText("10-06-2024");
        w.Text3->setText(k.priceDate);
        w.Check1->setChecked(k.showExchange);
        w.Command7->click();
        const QList<SpoolMailPort::Spooled> mails = SpoolMailPort::read(spool.path());
        QStringList mailed;
        for (const SpoolMailPort::Spooled& mail : mails.mid(spooled)) {
            QFile attachment(mail.attachment);
            const QString code = mail.address == "clr@x.in" ? "MCXCLR" : mail.address.left(1).toUpper() + "001";
            EXPECT_TRUE(attachment.open(QIODevice::ReadOnly) && attachment.readAll().contains(code.toUtf8()))
                << k.name << ": " << code.toStdString() << "'s file holds no line of its own";
            mailed << code;
        }
        spooled = mails.size();
        EXPECT_EQ(mailed.join(" ").toStdString(), k.mailed.join(" ").toStdString()) << k.name;
    }
    setDefaultMailPort(std::move(before));
}

// Clients without a mail address: nothing is mailed, and the window says so instead of claiming the mails went.
TEST(PortfolioWindow, MailWithoutAClientToMailSaysNothingWasMailed) {
    TestCompany c;
    makeBook(c);
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET EMAILNO = NULL");
    c.session().exchange = "MCX";
    frmportfolio w(c.session());
    w.Text1->setText("10-06-2024");
    w.Text3->setText("10-06-2024");
    QTemporaryDir spool;
    qputenv("TARVEX_MAIL_SPOOL", spool.path().toLocal8Bit());
    w.Command7->click();
    qunsetenv("TARVEX_MAIL_SPOOL");
    EXPECT_EQ(c.ui().texts(), QStringList{"No client with a mail address holds an open position: nothing was mailed."});
    EXPECT_TRUE(SpoolMailPort::read(spool.path()).isEmpty());
}

}  // namespace
}  // namespace tarvex
