/*
 * Checks the net position counted in lots, from the SQL statement through the printed report to
 * the window, mail run, batch export and menu that lead to it. The fixture stores one contract
 * with its closing price, the tax, fee and client settings and a handful of legs, from which the
 * expected figures can be worked out by hand. Tests of a special case add contracts, prices or
 * legs and then narrow the options to that contract or client. A change to the fixture's legs or
 * rates therefore shifts expected rows in several tests.
 */
#include "app/main_window.h"
#include "app/menu_rights.h"
#include "app/register.h"
#include "app/startup.h"
#include "common/report_window.h"
#include "platform/db.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "positions/net_position_book.h"
#include "positions/net_position_lots.h"
#include "positions/net_position_lots_window.h"
#include "support/std_text.h"
#include "support/temp_files.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using positions::DateSelection;
using positions::NetPositionOptions;
using test::TestCompany;

using test::readFile;

// The order fixes the place of each cell in the expected rows, which are compared as text with the
// cells joined by |.
const QStringList kFigures{"CODE",     "purqty", "saleqty", "net_qty", "pur_value", "sale_value", "net_value",
                           "AVGRATE",  "mtm",    "brok",    "stax",    "turnover",  "stamp",      "turnper",
                           "expo",     "close_rate"};

// SILVERM: a lot of 5 units, multiplier 1, closing at 120 on 11-03-2026. The exchange's tax type is covered
// from 10-03-2026 on. L001 "Charge" with a fee row of its own (3) beside the exchange's default (2); P001 "Pay"
// with the default; MCXCLR the clearing account.
class NetPositionLots : public ::testing::Test {
protected:
    void SetUp() override {
        Db& db = company.db();
        // An UPDATE, so the MCX row has to exist already. The rates reappear in L001's row: its
        // tax is a tenth of the brokerage (3.00 gives 0.30) and its stamp is 1440 x 0.01 / 100 =
        // 0.144, shown as 0.14.
        db.exec("UPDATE " + t("PARA") + " SET COMCMID = 'MCXCLR', STAXPER = 10, STAXPER_OLD = 5, NEWSTAXDATE = DATE"
                " '2026-03-10', STAMPDUTYPER = 0.01, NSETAXCD = 'TT', COMPANY = 'Lot Brokers' WHERE EXCHANGE = 'MCX'");
        // Cleared first, so that the row below is the only tax row. A day it doesn't cover keeps
        // its legs out of the position, which is why L001's 5 units of 09-03 are in no expected
        // row.
        db.exec("DELETE FROM " + t("STAXMST"));
        db.exec("INSERT INTO " + t("STAXMST") + " (EXCHANGE, TAXTYPE, DATEFROM, DATETO, TAXPER) VALUES"
                " ('MCX', 'TT', DATE '2026-03-10', DATE '2026-12-31', 0.1)");
        for (const auto& [code, name, method, fee] :
             std::vector<std::tuple<QString, QString, QString, QString>>{{"L001", "Lima Traders", "Charge", "C"},
                                                                         {"P001", "Papa Metals", "Pay", "P"},
                                                                         {"MCXCLR", "MCX Clearing", "None", ""}}) {
            db.exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCLIENT) VALUES ($1, $2, 'G9')",
                    {code, name});
            db.exec("INSERT INTO " + t("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD, STAXMETHOD,"
                    " STAMPDUTYAPPLIED, TRANSACTIONFEEAPPLIED) VALUES ($1, 'MCX', $2, $2, $3, $3)",
                    {code, method, fee});
        }
        // The row without a client is the exchange's default. A client's own row replaces it and
        // isn't added to it: L001 has 1440 x 3 / 100 = 43.20, while P001 falls back on 2 and has
        // 1010 x 2 / 100 = 20.20.
        db.exec("INSERT INTO " + t("MARGINTABLE") + " (EXCHANGE, CLIENTCODE, TRANSACTION_FEE_PERLAKH, DATEFROM,"
                " DATETO) VALUES ('MCX', NULL, 2, DATE '2026-01-01', DATE '2026-12-31'), ('MCX', 'L001', 3,"
                " DATE '2026-01-01', DATE '2026-12-31')");
        addContract("SILVERM", "5");
        db.exec("INSERT INTO " + t("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE,"
                " CLOSPRICE) VALUES (DATE '2026-03-11', 'MCX', 'SILVERM', DATE '2026-04-30', 0, 'FX', 120)");
        // These two legs make L001's row: 10 / 5 = 2 lots bought and 4 / 5 = 0.80 sold, for 1000 +
        // 2 = 1002 and 440 - 1 = 439. The 6 units left open cost 563, or 93.83 each. At a close of
        // 120 they are worth 720, so the mark-to-market is 720 - 563 = 157.
        leg("11-03-2026", "L001", "10", "100", "100", "2", "11");
        leg("11-03-2026", "L001", "-4", "110", "110", "1", "11");
        leg("09-03-2026", "L001", "5", "90", "90", "0", "11");  // a day no tax row covers
        leg("11-03-2026", "MCXCLR", "-6", "100", "100", "0", "11");
        // The carried legs have net prices of 104 and 120 beside a trade price of 100, so the
        // values show which of the two was used. Legs with status 11 or 12 count as trades of the
        // period; BF and CF legs stay out of the opening settings' rows.
        leg("10-03-2026", "P001", "5", "100", "104", "1", "BF");
        leg("11-03-2026", "P001", "-5", "100", "120", "1", "CF");
        leg("11-03-2026", "P001", "5", "100", "100", "1", "11");
        leg("11-03-2026", "P001", "-5", "102", "102", "1", "12");
    }
public:
    QString t(const QString& table) { return company.table(table); }
    void addContract(const QString& name, const QString& lot) {
        company.db().exec("INSERT INTO " + t("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT)"
                          " VALUES ('MCX', $1, 'SILVER', DATE '2026-04-30', $2)", {name, lot});
    }
    // The quantity carries the side: above 0 is a purchase, below 0 a sale. brok is the brokerage
    // of the whole leg, not of a unit. The leg is written as a future with strike 0 and multiplier
    // 1, so tests of options or another multiplier change the row afterwards. serial then still
    // names the leg just added.
    void leg(const QString& day, const QString& client, const QString& qty, const QString& price, const QString& net,
             const QString& brok, const QString& status, const QString& contract = "SILVERM") {
        company.db().exec("INSERT INTO " + t("COTRNMAST") + " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE,"
                          " INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY,"
                          " TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS) VALUES ($1, to_date($2,"
                          " 'DD-MM-YYYY'), 'MCX', $3, 'FUTCOM', ' SILVER ', DATE '2026-04-30', 0, 'FX', $4, $5, $6,"
                          " $7, 1, $8, $9)",
                          {++serial, day, client, contract, qty, price, net, brok, status});
    }
    NetPositionOptions asOn() {
        NetPositionOptions o;
        o.exchange = "MCX";
        o.chooseDates(DateSelection::AsOnDate);
        o.dateFrom = o.closPriceDate = "11-03-2026";
        return o;
    }
    // Built on asOn(), so the closing prices stay those of 11-03-2026.
    NetPositionOptions range() {
        NetPositionOptions o = asOn();
        o.chooseDates(DateSelection::DateRange);
        o.dateFrom = "10-03-2026";
        o.dateTo = "11-03-2026";
        return o;
    }
    QStringList rows(const NetPositionOptions& o) {
        return test::statementRows(company, positions::netPositionLotsQuery(company.session(), o), kFigures);
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }

    TestCompany company;
    int serial = 0;
};

TEST_F(NetPositionLots, TheStatementsColumnsAreTheReportsInTheirOrder) {
    const positions::Statement st = positions::netPositionLotsQuery(s(), asOn());
    // The names are read from a returned row, so the statement has to give at least one, and the
    // ASSERT stops the test before front() is called on nothing.
    const auto rows = company.db().rows("SELECT * FROM (" + st.sql + ") q LIMIT 1", st.params);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().columns().names(), positions::netPositionLotsColumns());
}

// Figures: CODE|bought|sold|net lots|pur|sale|net value|avg|mtm|brok|stax|turnover|stamp|fee|expo|close.
TEST_F(NetPositionLots, LotsValuesAndChargesForATableOfSettings) {
    struct Case {
        const char* name;
        std::function<NetPositionOptions(NetPositionLots&)> options;
        QStringList expected;
    };
    // L001: +10 @ 100 (brok 2) and -4 @ 110 (brok 1) at a lot of 5; the 09-03 leg has no tax row.
    const QString l001 = "L001|2.00|0.80|1.20|1002.00|439.00|-563.00|93.83|157.00|3.00|0.30|1440.00|0.14|43.20|720.00|120.00";
    // P001's period trades net to 0; "Pay" takes the brokerage off the values and signs the charges negative.
    const QString p001 = "P001|1.00|1.00|0.00|499.00|511.00|12.00|0.00|8.00|-2.00|-0.20|1010.00|-0.05|-20.20|0.00|120.00";
    // P001 shows the other sign. Its purchase costs 500 - 1 = 499 and its sale brings 510 + 1 =
    // 511, yet the mark-to-market is 10 - 2 = 8, because there the stored brokerage is taken off
    // as it stands. With net lots of 0, the average rate and the exposure are 0.00 as well.
    const std::vector<Case> cases{
        {"as on the date, the opening settings", [](NetPositionLots& f) { return f.asOn(); }, {l001, p001}},
        {"Mkt Rate Basis changes only the values and the mark-to-market",
         [](NetPositionLots& f) {
             NetPositionOptions o = f.asOn();
             // Leaves the brokerage out of the values, so L001 has 1000 against 440: 560 / 6 =
             // 93.33 and 720 - 560 = 160.
             o.mktRateBasis = true;
             return o;
         },
         {"L001|2.00|0.80|1.20|1000.00|440.00|-560.00|93.33|160.00|3.00|0.30|1440.00|0.14|43.20|720.00|120.00",
          "P001|1.00|1.00|0.00|500.00|510.00|10.00|0.00|10.00|-2.00|-0.20|1010.00|-0.05|-20.20|0.00|120.00"}},
        {"Show Exchange lists the clearing account", [](NetPositionLots& f) {
             NetPositionOptions o = f.asOn();
             o.showExchange = true;
             // The bounds compare as text, and of the three clients only MCXCLR lies between M and
             // MZ. It is 6 units short, yet its exposure is counted without the sign, as 720.
             o.clientFrom = "M";
             o.clientTo = "MZ";
             return o;
         },
         {"MCXCLR|0.00|1.20|-1.20|0.00|600.00|600.00|100.00|-120.00|0.00|0.00|600.00|0.00|0.00|720.00|120.00"}},
        {"1st BF and Last CF at NETPRICE beside the period, without charges on them", [](NetPositionLots& f) {
             NetPositionOptions o = f.range();
             // The BF leg adds 5 x 104 = 520 to the purchases and the CF leg 5 x 120 = 600 to the
             // sales: 499 + 520 = 1019 and 511 + 600 = 1111. Their brokerage of 1 each takes -2 to
             // -4, while tax, turnover, stamp and fee stay those of the period's trades.
             o.setFirstBf(true);
             o.setLastCf(true);
             o.clientFrom = o.clientTo = "P001";
             return o;
         },
         {"P001|2.00|2.00|0.00|1019.00|1111.00|92.00|0.00|88.00|-4.00|-0.20|1010.00|-0.05|-20.20|0.00|120.00"}},
        {"Open Position Only drops the period's closed group before combining", [](NetPositionLots& f) {
             NetPositionOptions o = f.range();
             // The period's purchase and sale cancel out and are gone before the BF leg joins, so
             // that leg stands alone: 1 lot at 104, worth 600 against 520, a gain of 80. It brings
             // no exposure of its own. Filtered after combining, the closed trades would still be
             // in the values.
             o.setFirstBf(true);
             o.setOpenOnly(true);
             o.clientFrom = o.clientTo = "P001";
             return o;
         },
         {"P001|1.00|0.00|1.00|520.00|0.00|-520.00|104.00|80.00|-1.00|0.00|0.00|0.00|0.00|0.00|120.00"}},
        {"Zero Position Only", [](NetPositionLots& f) {
             NetPositionOptions o = f.asOn();
             o.setZeroOnly(true);
             return o;
         },
         {p001}},
        {"Date Range with an empty Date To counts nothing", [](NetPositionLots& f) {
             NetPositionOptions o = f.range();
             // An empty end matches no leg; it doesn't leave the range open.
             o.dateTo.clear();
             return o;
         },
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(rows(c.options(*this)), c.expected) << c.name;
}

// The brokerage run stores what the firm pays a "Pay" client as a negative amount: it is taken off the values all
// the same, the brokerage and its service tax stay negative, and the mark-to-market gains what was paid (10 + 2).
// An old company may hold a client's code twice in the master, or its settings twice for the exchange: each
// position is one row, its figures and charges counted once.
TEST_F(NetPositionLots, AClientStoredTwiceInTheMasterIsOnePosition) {
    const NetPositionOptions options[] = {asOn(), range()};
    std::vector<QStringList> before;
    for (const NetPositionOptions& o : options) before.push_back(rows(o));
    for (const char* table : {"PARTYMST", "PARTYMST_FIXES"}) {
        SCOPED_TRACE(table);
        // Doubles the whole table, and the first doubling isn't undone, so in the second round
        // both tables hold their rows twice. A plain join would then count a leg 2 x 2 = 4 times.
        company.db().exec("INSERT INTO " + t(table) + " SELECT * FROM " + t(table));
        for (size_t i = 0; i < std::size(options); ++i) {
            ASSERT_FALSE(before[i].isEmpty());
            EXPECT_EQ(rows(options[i]), before[i]) << i;
        }
    }
}

// The legs' symbol is stored with blanks about it (" SILVER "), as some trade files write it: the position shows
// it trimmed, and the symbol typed or picked (the picker lists it trimmed) picks its legs.
TEST_F(NetPositionLots, ASymbolStoredWithBlanksIsPickedByItsSymbol) {
    for (NetPositionOptions o : {asOn(), range()}) {
        // The fixture's legs share the one symbol, so picking it must give the same rows as no
        // filter. The ASSERT keeps two empty results from passing as equal.
        const QStringList every = rows(o);
        ASSERT_FALSE(every.isEmpty());
        for (const QString& typed : {QString("SILVER"), QString(" SILVER ")}) {
            o.symbol = typed;
            EXPECT_EQ(rows(o), every) << str(typed);
        }
    }
}

TEST_F(NetPositionLots, APayClientsBrokerageStoredNegativeIsNotTurnedRound) {
    // Just the period's legs change sign. Compared with P001's usual row, only the mark-to-market
    // moves, to 10 - (-2) = 12 from 8; the brokerage is shown as -2.00 whichever sign is stored.
    company.db().exec("UPDATE " + t("COTRNMAST") +
                      " SET TRN_BROK = -TRN_BROK WHERE CLIENTCODE = 'P001' AND TRADESTATUS IN ('11', '12')");
    NetPositionOptions o = asOn();
    o.clientFrom = o.clientTo = "P001";
    EXPECT_EQ(rows(o), QStringList{"P001|1.00|1.00|0.00|499.00|511.00|12.00|0.00|12.00|-2.00|-0.20|1010.00|-0.05|"
                                   "-20.20|0.00|120.00"});
}

// Thirds of a lot: three buys of 1 unit and a sale of 3 at a lot of 3 close the position exactly.
TEST_F(NetPositionLots, APositionClosedInFractionsOfALotIsClosed) {
    // Each purchase is 1/3 of a lot, which has no finite decimal form. Adding thirds already
    // rounded to 0.3333 would give 0.9999 and leave a sliver of the sale open, so that Open
    // Position Only would keep the position and Zero Position Only would lose it.
    addContract("SILVER3", "3");
    for (int i = 0; i < 3; ++i) leg("11-03-2026", "L001", "1", "100", "100", "0", "11", "SILVER3");
    leg("11-03-2026", "L001", "-3", "101", "101", "0", "11", "SILVER3");
    NetPositionOptions o = asOn();
    o.contract = "SILVER3";
    const QStringList columns{"CODE", "purqty", "saleqty", "net_qty", "AVGRATE"};
    // Reads the cells as the database returns them, because rows shown with two decimals would
    // pass 0.9999 off as 1.00.
    const auto exact = [&](const NetPositionOptions& settings) {
        QStringList out;
        const positions::Statement st = positions::netPositionLotsQuery(s(), settings);
        for (const Row& r : company.db().rows(st.sql, st.params)) {
            QStringList cells;
            for (const QString& c : columns) cells << r.text(c);
            out << cells.join('|');
        }
        return out;
    };
    ASSERT_EQ(exact(o).size(), 1);
    const QStringList row = exact(o).first().split('|');
    EXPECT_EQ(Decimal::fromText(row[1]), Decimal::fromInteger(1));
    EXPECT_EQ(Decimal::fromText(row[3]), Decimal{}) << "net lots " << str(row[3]);
    NetPositionOptions open = o;
    open.setOpenOnly(true);
    EXPECT_EQ(exact(open), QStringList{});
    NetPositionOptions zero = o;
    zero.setZeroOnly(true);
    EXPECT_EQ(exact(zero).size(), 1);
}

// An option named alike for its strikes: each leg takes the price of its own strike, and counts once.
TEST_F(NetPositionLots, AnOptionLegTakesThePriceOfItsOwnStrikeOnce) {
    addContract("SILVEROPT", "5");
    leg("11-03-2026", "L001", "10", "4", "4", "0", "11", "SILVEROPT");
    company.db().exec("UPDATE " + t("COTRNMAST") + " SET STRIKEPRICE = 100, OPTIONTYPE = 'CE', INSTRUMENT_TYPE ="
                      " 'OPTFUT' WHERE SECURITYNAME = 'SILVEROPT'");
    // Two prices that differ in nothing but strike and close. Matched without the strike, the leg
    // would join both and show 4 lots; it has to stay at 2 lots valued at 6, a gain of 60 - 40 =
    // 20.
    for (const auto& [strike, close] : {std::pair{"100", "6"}, std::pair{"110", "2"}})
        company.db().exec("INSERT INTO " + t("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                          " OPTIONTYPE, CLOSPRICE) VALUES (DATE '2026-03-11', 'MCX', 'SILVEROPT', DATE '2026-04-30', $1,"
                          " 'CE', $2)", {QString(strike), QString(close)});
    NetPositionOptions o = asOn();
    o.contract = "SILVEROPT";
    EXPECT_EQ(str(rows(o).join("\n")), "L001|2.00|0.00|2.00|40.00|0.00|-40.00|4.00|20.00|0.00|0.00|40.00|0.00|1.20|60.00|6.00");
}

// A long call and a short put of one symbol and expiry closing at one price are two positions, each with its lots,
// exposure and mark-to-market (10 at 4 and -10 at 3, both closing at 6), not one netted to no exposure.
TEST_F(NetPositionLots, EachOptionSeriesIsAPositionOfItsOwn) {
    addContract("SILVEROPT", "5");
    leg("11-03-2026", "L001", "10", "4", "4", "0", "11", "SILVEROPT");
    leg("11-03-2026", "L001", "-10", "3", "3", "0", "11", "SILVEROPT");
    company.db().exec("UPDATE " + t("COTRNMAST") + " SET STRIKEPRICE = CASE WHEN TRN_QTY > 0 THEN 100 ELSE 110 END,"
                      " OPTIONTYPE = CASE WHEN TRN_QTY > 0 THEN 'CE' ELSE 'PE' END, INSTRUMENT_TYPE = 'OPTFUT'"
                      " WHERE SECURITYNAME = 'SILVEROPT'");
    for (const auto& [strike, type] : {std::pair{"100", "CE"}, std::pair{"110", "PE"}})
        company.db().exec("INSERT INTO " + t("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                          " OPTIONTYPE, CLOSPRICE) VALUES (DATE '2026-03-11', 'MCX', 'SILVEROPT', DATE '2026-04-30', $1,"
                          " $2, 6)", {QString(strike), QString(type)});
    NetPositionOptions o = asOn();
    o.contract = "SILVEROPT";
    QStringList got = test::statementRows(company, positions::netPositionLotsQuery(company.session(), o),
                                          {"CODE", "net_qty", "expo", "mtm"});
    // The order of the two rows isn't part of the check. As text the minus sign sorts before a
    // digit, so the put comes first with 30 - 60 = -30, then the call with 60 - 40 = 20.
    got.sort();
    EXPECT_EQ(str(got.join("\n")), "L001|-2.00|60.00|-30.00\nL001|2.00|60.00|20.00");
}

// L001's fee rate changes from 3 to 4 on 11-03-2026: the legs of either side are still one position, so its
// exposure is its net's (SILVERF: +10 then -5, 1 lot open: 600, not 1200 + 600) and "Open Position Only" keeps a
// side that nets to nothing (SILVERG: +10 and -10 on 10-03, +5 on 11-03).
TEST_F(NetPositionLots, LegsEitherSideOfAFeeRateChangeAreOnePosition) {
    company.db().exec("UPDATE " + t("MARGINTABLE") + " SET DATETO = DATE '2026-03-10' WHERE CLIENTCODE = 'L001'");
    company.db().exec("INSERT INTO " + t("MARGINTABLE") + " (EXCHANGE, CLIENTCODE, TRANSACTION_FEE_PERLAKH, DATEFROM,"
                      " DATETO) VALUES ('MCX', 'L001', 4, DATE '2026-03-11', DATE '2026-12-31')");
    for (const QString contract : {"SILVERF", "SILVERG"}) {
        addContract(contract, "5");
        company.db().exec("INSERT INTO " + t("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                          " OPTIONTYPE, CLOSPRICE) VALUES (DATE '2026-03-11', 'MCX', $1, DATE '2026-04-30', 0, 'FX',"
                          " 120)", {contract});
    }
    leg("10-03-2026", "L001", "10", "100", "100", "0", "11", "SILVERF");
    leg("11-03-2026", "L001", "-5", "104", "104", "0", "11", "SILVERF");
    leg("10-03-2026", "L001", "10", "100", "100", "0", "11", "SILVERG");
    leg("10-03-2026", "L001", "-10", "101", "101", "0", "11", "SILVERG");
    leg("11-03-2026", "L001", "5", "104", "104", "0", "11", "SILVERG");
    const QStringList columns{"CODE", "purqty", "saleqty", "net_qty", "mtm", "turnper", "expo"};
    NetPositionOptions o = asOn();
    o.contract = "SILVERF";
    const auto shown = [&] {
        return str(test::statementRows(company, positions::netPositionLotsQuery(s(), o), columns).join("\n"));
    };
    // The fee is worked out at the rate of each leg's own day and then added up: 1000 x 3 / 100 +
    // 520 x 4 / 100 = 30 + 20.80 = 50.80. The mark-to-market belongs to the whole position: 600 +
    // 520 - 1000 = 120.
    EXPECT_EQ(shown(), "L001|2.00|1.00|1.00|120.00|50.80|600.00");
    o.contract = "SILVERG";
    o.setOpenOnly(true);
    // shown reads o when it is called, so it sees the new contract and filter. The legs of both
    // days count: the fee is 30 + 30.30 + 20.80 = 81.10 and the mark-to-market 600 + 1010 - 1520 =
    // 90.
    EXPECT_EQ(shown(), "L001|3.00|2.00|1.00|90.00|81.10|600.00");
}

// A future can close below zero (crude oil did, at -2,884): SILVERN long 10 closing at -120 is an exposure of 1,200
// and a mark-to-market loss of (-120 - 100) x 10 = -2,200, never an exposure below zero.
TEST_F(NetPositionLots, AClosingPriceBelowZeroIsAnExposureAllTheSame) {
    addContract("SILVERN", "5");
    company.db().exec("INSERT INTO " + t("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                      " OPTIONTYPE, CLOSPRICE) VALUES (DATE '2026-03-11', 'MCX', 'SILVERN', DATE '2026-04-30', 0, 'FX',"
                      " -120)");
    leg("11-03-2026", "L001", "10", "100", "100", "0", "11", "SILVERN");
    NetPositionOptions o = asOn();
    o.contract = "SILVERN";
    EXPECT_EQ(str(test::statementRows(company, positions::netPositionLotsQuery(s(), o), {"CODE", "net_qty", "expo", "mtm"})
                      .join("\n")),
              "L001|2.00|1200.00|-2200.00");
}

// A leg of multiplier 0 leaves its position's average rate empty; the statement and the other rows stand.
TEST_F(NetPositionLots, AMultiplierOf0LeavesTheAverageRateEmpty) {
    leg("11-03-2026", "P001", "5", "100", "100", "0", "11");
    company.db().exec("UPDATE " + t("COTRNMAST") + " SET MULTIPLIER = 0 WHERE TRN_SLNO = $1", {serial});
    // The multiplier helps to tell positions apart, so P001 appears twice. With multiplier 0 there
    // is nothing to divide by and the rate stays empty, while the closed position with multiplier
    // 1 shows 0.00. A plain division by zero would make the database fail the whole statement.
    QStringList rates = test::statementRows(company, positions::netPositionLotsQuery(s(), asOn()),
                                            {"CODE", "MULTIPLIER", "AVGRATE"});
    rates.sort();
    EXPECT_EQ(str(rates.join(" ")), "L001|1.00|93.83 P001|0.00| P001|1.00|0.00");
}

// L001's second contract, unpriced, costs 100.005 with its brokerage: its mark-to-market prints -100.01, and the
// client's total adds what the rows print (157.00 - 100.01), not 56.995.
TEST_F(NetPositionLots, TheTotalsAddTheFiguresPrinted) {
    addContract("SILVERX", "5");
    leg("11-03-2026", "L001", "1", "100", "100", "0.005", "11", "SILVERX");
    NetPositionOptions o = asOn();
    o.clientFrom = o.clientTo = "L001";
    const Outcome<report::Report> r = positions::lotsNetposfo(s(), o);
    ASSERT_FALSE(r.refused());
    const QString text = QString::fromLatin1(report::renderText(report::paginate(r.value())));
    QStringList totals;
    // Brokerage adds up as printed too: 3.00 plus 0.01 for the stored 0.005 gives 3.01.
    // simplified() shrinks the padding between columns to single blanks, so a change of column
    // width doesn't matter here. With one client selected, both totals are the same.
    for (const QString& line : text.split("\r\n"))
        if (line.contains(" Total ")) totals << line.simplified();
    EXPECT_EQ(totals, QStringList({"Client Total 56.99 3.01 0.30 0.15", "Grand Total 56.99 3.01 0.30 0.15"}))
        << str(text);
}

TEST_F(NetPositionLots, AMarketLotOf0IsRefusedNamingTheContract) {
    addContract("SILVERZ", "0");
    // One leg of a contract with no usable lot is enough to refuse the whole report, including the
    // positions in SILVERM.
    leg("11-03-2026", "L001", "1", "100", "100", "0", "11", "SILVERZ");
    const Outcome<report::Report> r = positions::lotsNetposfo(s(), asOn());
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(str(r.refusal().text), "Market Lot is 0 for : SILVERZ");
    NetPositionOptions other = asOn();
    other.contract = "SILVERM";
    EXPECT_FALSE(positions::lotsNetposfo(s(), other).refused()) << "only the legs the report reads count";
}

TEST_F(NetPositionLots, TheReportPrintsTheLotsWithItsTexts) {
    const Outcome<QString> file = positions::lotsExport(s(), asOn(), {});
    ASSERT_FALSE(file.refused());
    EXPECT_EQ(str(file.value()), str(reportTextPath()));
    const QByteArray text = readFile(file.value());
    for (const char* expected : {"Clientwise Net Position(For Actual Qty)", "As On Date : 11-03-2026",
                                 "Closing Rate Date: 11-03-2026", "Lima Traders", "0.80", "1.20", "1,002.00"})
        EXPECT_TRUE(text.contains(expected)) << expected;
    EXPECT_FALSE(text.contains("MCX Clearing"));
}

TEST_F(NetPositionLots, TheGroupBatchExportForMcxWritesItsFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("MCX_NetPosition.txt");
    const Outcome<QString> file = positions::BatchNetPositionLotsExport(
        s(),
        [](NetPositionOptions& o) {
            o.exchange = "MCX";
            o.dateFrom = o.closPriceDate = "11-03-2026";
            o.group = "G9";
        },
        path);
    ASSERT_FALSE(file.refused());
    EXPECT_EQ(str(file.value()), str(path));
    EXPECT_TRUE(readFile(path).contains("Papa Metals"));
}

TEST_F(NetPositionLots, EMailChecksTheParametersAndMailsEachClientItsOwnFile) {
    company.db().exec("UPDATE " + t("PARTYMST") + " SET EMAILENABLED = 'Y', EMAILNO = 'l@example.com' WHERE PAR_CODE = 'L001'");
    // P001 has mail switched on but no address. It is passed over without a message, and the run
    // still reports success with one mail.
    company.db().exec("UPDATE " + t("PARTYMST") + " SET EMAILENABLED = 'Y' WHERE PAR_CODE = 'P001'");
    QTemporaryDir spool;
    std::unique_ptr<MailPort> before = setDefaultMailPort(std::make_unique<SpoolMailPort>(spool.path()));
    Conetpos_ActQty w(s());
    w.Text1->setText("11-03-2026");
    w.Text3->setText("11-03-2026");
    w.Command7->click();
    EXPECT_EQ(str(ui().texts().join("|")), "Net Position Report Emailed to Clients Successfully");
    const auto mails = SpoolMailPort::read(spool.path());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(str(mails[0].address + " " + mails[0].subject), "l@example.com Net Position");
    EXPECT_TRUE(readFile(mails[0].attachment).contains("Lima Traders"));
    EXPECT_FALSE(readFile(mails[0].attachment).contains("Papa Metals"));
    EXPECT_TRUE(QDir(programFolder()).entryList({"NetPos_*"}, QDir::Files).isEmpty());
    EXPECT_EQ(str(w.Text6->text()), "L001");

    ui().clear();
    w.Combo1->setCurrentText("NCDEX");
    w.Command7->click();
    // The missing row is noticed before clients are looked for. NCDEX has no client to mail on
    // either click, yet the message changes once its row in PARA is gone.
    company.db().exec("DELETE FROM " + t("PARA") + " WHERE EXCHANGE = 'NCDEX'");
    w.Command7->click();
    setDefaultMailPort(std::move(before));
    EXPECT_EQ(str(ui().texts().join("|")), "No Client Found!|SMTP Details are Imcomplete!");
}

TEST_F(NetPositionLots, TheWindowsButtonsViewPrintAndExport) {
    Conetpos_ActQty w(s());
    EXPECT_EQ(str(w.Combo1->currentText()), "MCX");
    EXPECT_EQ(w.Combo1->count(), 2);
    EXPECT_TRUE(w.Option6->isChecked() && w.Option1->isChecked());
    EXPECT_FALSE(w.Text2->isEnabled() || w.Check5->isEnabled() || w.Check6->isEnabled());
    // Option7 has to come first: Check5 is disabled until then, and Qt's click() does nothing on a
    // disabled button.
    w.Option7->click();
    w.Check1->click();
    w.Check5->click();
    EXPECT_FALSE(w.Check1->isChecked()) << "1st BF clears Include BF/CF";
    // Going back clears the tick as well as disabling the box, so a choice made for a date range
    // doesn't carry over.
    w.Option6->click();
    EXPECT_FALSE(w.Check5->isChecked() || w.Check5->isEnabled());

    w.Text1->setText("11-03-2026");
    w.Text3->setText("11-03-2026");
    w.Command1->click();
    ASSERT_EQ(ui().modalsShown.size(), 1u);
    EXPECT_EQ(str(ui().modalsShown[0]), "FrmMG13");

    // This fixture's SetUp doesn't delete the report file, and one left by an earlier test could
    // pass for this export's.
    QFile::remove(reportTextPath());
    w.Command3->click();
    EXPECT_EQ(str(ui().texts().join("|")), "File Exported");
    EXPECT_TRUE(readFile(reportTextPath()).contains("Lima Traders"));
}

TEST_F(NetPositionLots, TheReportWindowIsCaptionedWithItsBlank) {
    const Outcome<report::Report> r = positions::lotsNetposfo(s(), asOn());
    ASSERT_FALSE(r.refused());
    EXPECT_EQ(str(r.value().title), "ClientWise Net Position(Actual Qty) ");
}

TEST_F(NetPositionLots, TheMenuItemAndTheThirteenthToolbarButtonOpenIt) {
    // The steps follow a program start: windows registered, startup checks passed, rights table in
    // place, sign-in completed. The menu item and toolbar button are examined after that, as the
    // signed-in user finds them.
    registerAllWindows();
    Main main{s()};
    ASSERT_EQ(runStartupChecks(s(), main), StartupOutcome::Ready);
    ensureMenuRightsTable(s());
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);

    QAction* item = main.menuItem("m_conetpos_actqty");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), "Net Position(Actual Qty)");
    item->trigger();
    ASSERT_EQ(ui().modelessShown.size(), 1u);
    EXPECT_EQ(ui().modelessShown[0]->objectName(), "Conetpos_ActQty");

    // The same window opens in two ways, modeless from the menu and modal from the toolbar. The
    // scripted interface records them in separate lists, so nothing needs clearing between the
    // two.
    QAction* button = main.toolbarButton(13);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    button->trigger();
    EXPECT_EQ(ui().modalsShown, QStringList{"Conetpos_ActQty"});
}

}  // namespace
}  // namespace tarvex
