#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "positions/net_position_firm_summary.h"
#include "positions/net_position_summary.h"
#include "positions/net_position_summary_window.h"
#include "support/std_text.h"
#include "support/test_company.h"
#include "support/workbook_part.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using positions::SummaryKind;
using positions::SummaryOptions;
using test::TestCompany;

// MCX (clearing account MCXCLR) and NCDEX (NCDCLR), each with its mirror legs. A001 of branch B1 and B001
// without a branch, both of group G1; Y001 and Z999 have no account. GOLDMAR closes at 105 on 11-03-2026, the GOLDOPT
// call at 7, SOYMAR at 55; GOLDFEB expires on 11-03-2026.
class NetPositionSummary : public ::testing::Test {
protected:
    void SetUp() override {
        Db& db = company.db();
        db.exec("UPDATE " + t("PARA") + " SET COMCMID = CASE EXCHANGE WHEN 'MCX' THEN 'MCXCLR' ELSE 'NCDCLR' END");
        for (const auto& [code, name, branch] : std::vector<std::tuple<QString, QString, QString>>{
                 {"A001", "Alpha", "B1"}, {"B001", "Beta", ""}}) {
            db.exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT) VALUES ($1, $2,"
                    " $3, 'G1')", {code, name, branch});
            for (const char* exchange : {"MCX", "NCDEX"})
                db.exec("INSERT INTO " + t("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE) VALUES ($1, $2)", {code, exchange});
        }
        leg("A001", "MCX", "GOLDMAR", "10-03-2026", "2", "100", "4", "11", "U1");
        leg("A001", "MCX", "GOLDMAR", "11-03-2026", "-1", "110", "2", "12", "U1");
        leg("MCXCLR", "MCX", "GOLDMAR", "10-03-2026", "-2", "100", "0", "11", "U1");
        leg("B001", "MCX", "GOLDMAR", "11-03-2026", "1", "104", {}, "11", "U2");
        leg("B001", "MCX", "GOLDOPT", "11-03-2026", "1", "5", "1", "11", "U2");
        leg("A001", "NCDEX", "SOYMAR", "11-03-2026", "3", "50", "0", "11", "U1");
        leg("NCDCLR", "NCDEX", "SOYMAR", "11-03-2026", "-3", "50", "0", "11", "U1");
        leg("A001", "MCX", "GOLDMAR", "01-03-2026", "1", "90", "0", "BF", "U1");
        leg("A001", "MCX", "GOLDMAR", "11-03-2026", "-1", "105", "0", "CF", "U1");
        leg("Z999", "MCX", "GOLDMAR", "11-03-2026", "1", "100", {}, "11", "U1");
        leg("A001", "MCX", "GOLDFEB", "10-03-2026", "1", "80", "0", "11", "U1");
        leg("Y001", "MCX", "G_XMAR", "11-03-2026", "1", "10", "0", "11", "U1");
        leg("A001", "MCX", "DINREUR", "11-03-2026", "2", "90", "1", "11", "U1", "1.1");
        leg("A001", "MCX", "DINRGBP", "11-03-2026", "-1", "100", "1", "11", "U1", "1.2");
        leg("A001", "MCX", "DINREUR", "10-03-2026", "1", "88", "0", "BF", "U1", "1.1");
        price("MCX", "GOLDMAR", "0", "FX", "105");
        price("MCX", "GOLDOPT", "100", "CE", "7");
        price("NCDEX", "SOYMAR", "0", "FX", "55");
    }
    QString t(const QString& table) { return company.table(table); }
    Session& s() { return company.session(); }

    struct Contract {
        QString symbol, instrument, expiry, strike, type, multiplier;
    };
    static Contract contract(const QString& name) {
        if (name == "GOLDOPT") return {"GOLD", "OPTFUT", "2026-03-31", "100", "CE", "10"};
        if (name == "GOLDFEB") return {"GOLD", "FUTCOM", "2026-03-11", "0", "FX", "10"};
        if (name == "SOYMAR") return {"SOY", "FUTCOM", "2026-03-20", "0", "FX", "1"};
        if (name == "G_XMAR") return {"G_X", "FUTCOM", "2026-03-31", "0", "FX", "1"};
        if (name == "NOMMAR") return {"NOM", "FUTCOM", "2026-03-31", "0", "FX", ""};
        if (name == "BIGMAR") return {"BIG", "FUTCOM", "2026-03-31", "0", "FX", "1.123456789"};
        if (name.startsWith("DINR")) return {name, "FUTCUR", "2026-03-27", "0", "FX", "1000"};
        return {"GOLD", "FUTCOM", "2026-03-31", "0", "FX", "10"};
    }
    void leg(const QString& client, const QString& exchange, const QString& name, const QString& day,
             const QString& qty, const QString& price, const QString& brok, const QString& status,
             const QString& user, const QString& factor = {}) {
        const Contract k = contract(name);
        company.db().exec(
            "INSERT INTO " + t("COTRNMAST") + " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL,"
            " EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK,"
            " TRADESTATUS, USERID, MULTI1) VALUES ($1, to_date($2, 'DD-MM-YYYY'), $3, $4, $5, $6, $7::date, $8, $9,"
            " $10, $11, $12, $12, $13, $14, $15, $16, $17)",
            {++serial, day, exchange, client, k.instrument, k.symbol, k.expiry, k.strike, k.type, name, qty, price,
             k.multiplier, brok, status, user, factor});
        if (!contracts.contains(exchange + name)) {
            contracts << exchange + name;
            company.db().exec("INSERT INTO " + t("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT)"
                              " VALUES ($1, $2, $3, $4::date, 1)", {exchange, name, k.symbol, k.expiry});
        }
    }
    void price(const QString& exchange, const QString& name, const QString& strike, const QString& type,
               const QString& close) {
        const Contract k = contract(name);
        company.db().exec("INSERT INTO " + t("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                          " OPTIONTYPE, INSTRUMENT, CLOSPRICE) VALUES (DATE '2026-03-11', $1, $2, $3::date, $4, $5, $6,"
                          " $7)", {exchange, name, k.expiry, strike, type, k.instrument, close});
    }
    static SummaryOptions asOn() {
        SummaryOptions o;
        o.dateFrom = o.dateTo = o.closDate = "11-03-2026";
        return o;
    }
    static SummaryOptions range() {
        SummaryOptions o = asOn();
        o.asOn = false;
        o.dateFrom = "01-03-2026";
        return o;
    }
    // The grid's rows, the named headings' cells joined by "|".
    QString rows(const SummaryOptions& o, const QStringList& columns) {
        const positions::SummaryGrid grid = positions::netPositionSummary(s(), o);
        QStringList out;
        for (const QStringList& row : grid.rows) {
            QStringList cells;
            for (const QString& heading : columns) cells << row.value(grid.headings.indexOf(heading));
            out << cells.join("|");
        }
        return out.join("\n");
    }

    TestCompany company;
    int serial = 0;
    QStringList contracts;
};

const QStringList kBrief{"Code", "Name", "Symbol", "Exchange", "Net Qty", "Net MTM", "Branch", "Group"};

TEST_F(NetPositionSummary, EachKindAndPeriodForATableOfInputs) {
    struct Case {
        const char* name;
        std::function<void(SummaryOptions&)> set;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"as on: no clearing legs, no contract expiring that day, no currency pair, an option at close 0",
         [](SummaryOptions&) {},
         "A001|Alpha|GOLD|MCX|1.0000|144.0000|B1|G1\n"
         "A001|Alpha|SOY|NCDEX|3.0000|15.0000|B1|G1\n"
         "B001|Beta|GOLD|MCX|1.0000|10.0000|BL|G1\n"
         "B001|Beta|GOLD|MCX|1.0000|-51.0000|BL|G1\n"
         "Y001||G_X|MCX|1.0000|-10.0000|BL|\n"
         "Z999||GOLD|MCX|1.0000|50.0000|BL|"},
        {"one exchange, a symbol prefix", [](SummaryOptions& o) {
             o.exchange = "MCX";
             o.symbol = "GO";
         },
         "A001|Alpha|GOLD|MCX|1.0000|144.0000|B1|G1\n"
         "B001|Beta|GOLD|MCX|1.0000|10.0000|BL|G1\n"
         "B001|Beta|GOLD|MCX|1.0000|-51.0000|BL|G1\n"
         "Z999||GOLD|MCX|1.0000|50.0000|BL|"},
        {"a typed _ matches only itself", [](SummaryOptions& o) { o.symbol = "G_"; },
         "Y001||G_X|MCX|1.0000|-10.0000|BL|"},
        {"a branch", [](SummaryOptions& o) { o.branch = "B1"; },
         "A001|Alpha|GOLD|MCX|1.0000|144.0000|B1|G1\n"
         "A001|Alpha|SOY|NCDEX|3.0000|15.0000|B1|G1"},
        {"consolidated: across clients, branches, groups and series kept apart", [](SummaryOptions& o) {
             o.kind = SummaryKind::Consolidated;
             o.symbol = "GOLD";
         },
         "||GOLD|MCX|1.0000|144.0000|B1|G1\n"
         "||GOLD|MCX|1.0000|10.0000|BL|G1\n"
         "||GOLD|MCX|1.0000|50.0000|BL|\n"
         "||GOLD|MCX|1.0000|-51.0000|BL|G1"},
        {"user ids", [](SummaryOptions& o) {
             o.kind = SummaryKind::UserIdWise;
             o.symbol = "GOLD";
         },
         "U1||GOLD|MCX|1.0000|144.0000|B1|G1\n"
         "U1||GOLD|MCX|1.0000|50.0000|BL|\n"
         "U2||GOLD|MCX|1.0000|10.0000|BL|G1\n"
         "U2||GOLD|MCX|1.0000|-51.0000|BL|G1"},
        {"a date range: no expiry test, the first day's BF legs added", [](SummaryOptions& o) {
             o = range();
             o.client = "A001";
             o.symbol = "GOLD";
         },
         "A001|Alpha|GOLD|MCX|1.0000|-800.0000|B1|G1\n"
         "A001|Alpha|GOLD|MCX|2.0000|294.0000|B1|G1"},
        {"Include BF/CF: the BF and CF legs, the first day's BF legs once only", [](SummaryOptions& o) {
             o = range();
             o.client = "A001";
             o.symbol = "GOLD";
             o.includeBfCf = true;
         },
         "A001|Alpha|GOLD|MCX|1.0000|-800.0000|B1|G1\n"
         "A001|Alpha|GOLD|MCX|1.0000|294.0000|B1|G1"},
        {"the currency pairs only with Include BF/CF", [](SummaryOptions& o) {
             o = range();
             o.symbol = "D";
             o.includeBfCf = true;
         },
         "A001|Alpha|DINREUR|MCX|3.0000|-294801.0000|B1|G1\n"
         "A001|Alpha|DINRGBP|MCX|-1.0000|119999.0000|B1|G1"},
        {"and never without it", [](SummaryOptions& o) {
             o = range();
             o.symbol = "D";
         },
         ""},
        {"an empty To over a range finds nothing", [](SummaryOptions& o) {
             o = range();
             o.dateTo.clear();
         },
         ""},
    };
    for (const Case& c : cases) {
        SummaryOptions o = asOn();
        c.set(o);
        EXPECT_EQ(str(rows(o, kBrief)), c.expected) << c.name;
    }
}

// The server groups the clients in three ranges of their codes, split at the accounts A001 and B001: a leg
// without a code falls in the first, the codes that have no account in the last.
TEST_F(NetPositionSummary, EveryClientIsListedOnceWhicheverRangeOfCodesItFallsIn) {
    for (const QString code : {"C1", "C2", "C3", "C4", "C5", "C6", ""}) {
        leg(code.isEmpty() ? QString() : code, "MCX", "G_XMAR", "11-03-2026", "2", "10", "0", "11", "U1");
        leg(code.isEmpty() ? QString() : code, "MCX", "G_XMAR", "11-03-2026", "-1", "12", "0", "11", "U1");
    }
    SummaryOptions o = asOn();
    o.symbol = "G_X";
    // Each bought 2 at 10 and sold 1 at 12, no closing price: MTM 0 - (20 - 12); Y001 bought 1 at 10.
    EXPECT_EQ(str(rows(o, {"Code", "Net Qty", "Net MTM"})),
              "C1|1.0000|-8.0000\nC2|1.0000|-8.0000\nC3|1.0000|-8.0000\nC4|1.0000|-8.0000\nC5|1.0000|-8.0000\n"
              "C6|1.0000|-8.0000\nY001|1.0000|-10.0000\n|1.0000|-8.0000");
    o.kind = SummaryKind::Consolidated;
    EXPECT_EQ(str(rows(o, {"Symbol", "Net Qty", "Net MTM"})), "G_X|8.0000|-66.0000");
}

TEST_F(NetPositionSummary, ShowRefusesMissingAndBadDatesAndTheWrappersOfOtherKinds) {
    struct Case {
        const char* name;
        std::function<void(SummaryOptions&)> set;
        const char* expected;  // empty: accepted
    };
    const std::vector<Case> cases{
        {"client-wise over a range with an empty To", [](SummaryOptions& o) { o = range(); o.dateTo.clear(); }, ""},
        {"consolidated with an empty To", [](SummaryOptions& o) {
             o.kind = SummaryKind::Consolidated;
             o.dateTo = " ";
         },
         "Please Specify The Date"},
        {"an empty From", [](SummaryOptions& o) { o.dateFrom.clear(); }, "Please Specify The Date"},
        {"a closing date that is no date", [](SummaryOptions& o) { o.closDate = "32-01-2026"; }, "Invalid Date"},
        {"Summrised with user ids", [](SummaryOptions& o) {
             o.kind = SummaryKind::UserIdWise;
             o.summarised = true;
         },
         "Summrised and Net Summary (Symbol Wise) are for Client Wise only"},
    };
    for (const Case& c : cases) {
        SummaryOptions o = asOn();
        c.set(o);
        const std::optional<Refusal> r = positions::summaryRefusal(o);
        EXPECT_EQ(r ? str(r->text) : std::string(), c.expected) << c.name;
    }
}

TEST_F(NetPositionSummary, TheThreeLayoutsAndAContractBoughtAndSoldBack) {
    leg("B001", "MCX", "GOLDMAR", "11-03-2026", "-1", "106", "0.005", "11", "U2");
    SummaryOptions o = asOn();
    o.client = "B001";
    const positions::SummaryGrid plain = positions::netPositionSummary(s(), o);
    EXPECT_EQ(plain.headings.size(), 21);
    ASSERT_EQ(plain.rows.size(), 2u);
    // Bought at 104 (no brokerage) and sold at 106 (brokerage 0.005): no average, Gross MTM with the
    // brokerage at two places.
    EXPECT_EQ(str(plain.rows[0].join("|")), "B001|Beta|GOLD|31-03-2026|MCX|0.0000|FX|1.0000|1040.0000|1.0000|"
                                            "1060.0000|0.0000|20.0000|0.0000|105.0000|20.0050|0.0050|19.9950|"
                                            "2100.0000|BL|G1");
    EXPECT_EQ(str(plain.rows[1].join("|")), "B001|Beta|GOLD|31-03-2026|MCX|100.0000|CE|1.0000|50.0000|0|"
                                            "0.0000|1.0000|-50.0000|5.0000|7.0000|-50.0000|1.0000|-51.0000|50.0000|"
                                            "BL|G1");
    o.client = "Z999";
    EXPECT_EQ(str(rows(o, {"Gross MTM", "Brokerage", "Net MTM"})), "50.0000||50.0000") << "no brokerage at all";

    o = asOn();
    o.summarised = true;
    const positions::SummaryGrid brief = positions::netPositionSummary(s(), o);
    EXPECT_EQ(str(brief.headings.join("|")), "Code|Name|Net Qty|MTM|Branch|Group");
    ASSERT_FALSE(brief.rows.empty());
    EXPECT_EQ(str(brief.rows[0].join("|")), "A001|Alpha|4.0000|159.0000|B1|G1");

    o.summarised = false;
    o.symbolWise = true;
    o.client = "A001";
    const positions::SummaryGrid bySymbol = positions::netPositionSummary(s(), o);
    EXPECT_EQ(str(bySymbol.headings.join("|")),
              "Code|Name|Symbol|Expiry Date|Strike Price|Optiontype|Net Qty|MTM|BRANCH|Group");
    ASSERT_EQ(bySymbol.rows.size(), 2u);
    EXPECT_EQ(str(bySymbol.rows[0].join("|")), "A001|Alpha|GOLD|31-03-2026|0.0000|FX|1.0000|144.0000|B1|G1");
    EXPECT_TRUE(positions::summaryHiddenColumns(o).empty());
    o.symbolWise = false;
    o.kind = SummaryKind::Consolidated;
    EXPECT_EQ(positions::summaryHiddenColumns(o), (std::vector<int>{1, 2}));
    o.kind = SummaryKind::UserIdWise;
    EXPECT_EQ(positions::summaryHiddenColumns(o), std::vector<int>{2});
}

// A line that sums several positions (two terminals of one client, a range's first-day BF beside its trades, the
// clients of a consolidated line) shows the average of all its legs, as a line of one position does: the
// quantities times prices over the quantities, not the sum of each position's average.
TEST_F(NetPositionSummary, ALinesAverageRateIsThatOfAllItsLegs) {
    leg("B001", "MCX", "GOLDMAR", "11-03-2026", "1", "106", "0", "11", "U3");
    leg("C1", "MCX", "G_XMAR", "11-03-2026", "2", "10", "0", "11", "U1");
    leg("C1", "MCX", "G_XMAR", "11-03-2026", "-1", "12", "0", "11", "U1");
    const QStringList columns{"Code", "Symbol", "Expiry Date", "Optiontype", "Net Qty", "Avg Rate"};
    struct Case {
        const char* name;
        std::function<void(SummaryOptions&)> set;
        const char* expected;
    };
    const std::vector<Case> cases{
        // 104 and 106 from two terminals.
        {"two terminals", [](SummaryOptions& o) { o.client = "B001"; o.symbol = "GOLD"; },
         "B001|GOLD|31-03-2026|FX|2.0000|105.0000\nB001|GOLD|31-03-2026|CE|1.0000|5.0000"},
        // +2 at 100 and -1 at 110 over the range, +1 at 90 brought forward on its first day: 180 over 2.
        {"the first day's BF beside the range's trades", [](SummaryOptions& o) {
             o = range();
             o.client = "A001";
             o.symbol = "GOLD";
         },
         "A001|GOLD|11-03-2026|FX|1.0000|80.0000\nA001|GOLD|31-03-2026|FX|2.0000|90.0000"},
        // Y001 bought 1 at 10; C1 2 at 10 and sold 1 at 12: 18 over 2.
        {"consolidated", [](SummaryOptions& o) {
             o.kind = SummaryKind::Consolidated;
             o.symbol = "G_X";
         },
         "|G_X|31-03-2026|FX|2.0000|9.0000"},
    };
    for (const Case& c : cases) {
        SummaryOptions o = asOn();
        c.set(o);
        EXPECT_EQ(str(rows(o, columns)), c.expected) << c.name;
        // The server's summary, which a sum too large for the grid's own falls back to, says the same.
        const positions::Statement st = positions::netPositionSummaryStatement(s(), o);
        QStringList averages;
        for (const Row& r : company.db().rows(st.sql, st.params)) averages << r.decimal("AVGRATE").toText(4);
        QStringList expected;
        for (const QString& line : QString(c.expected).split('\n')) expected << line.section('|', -1);
        EXPECT_EQ(averages, expected) << c.name;
    }
}

// A sale at a price below 0 (as a contract that settled below 0 traded) turns over its size too: 2 @ 50 and
// -1 @ -4 turn over 100 + 4, not 100 - 4.
TEST_F(NetPositionSummary, TheTurnoverAddsEachLegsSizeWhateverTheSignOfItsPrice) {
    leg("B001", "NCDEX", "SOYMAR", "11-03-2026", "2", "50", "0", "11", "U2");
    leg("B001", "NCDEX", "SOYMAR", "11-03-2026", "-1", "-4", "0", "11", "U2");
    SummaryOptions o = asOn();
    o.client = "B001";
    o.symbol = "SOY";
    EXPECT_EQ(str(rows(o, {"Code", "Pur Value", "Sale Value", "Turnover"})), "B001|100.0000|4.0000|104.0000");
}

TEST_F(NetPositionSummary, AContractWithoutAMultiplierSumsItsValuesAsItsLegsDo) {
    // A leg's value times an empty multiplier is empty; the legs a sum leaves out count as 0. So a figure is
    // empty when every leg in it is empty, 0 when some are left out.
    leg("A001", "MCX", "NOMMAR", "11-03-2026", "2", "10", "0", "11", "U1");
    leg("B001", "MCX", "NOMMAR", "11-03-2026", "1", "10", "0", "11", "U2");
    leg("B001", "MCX", "NOMMAR", "11-03-2026", "-1", "12", "0", "12", "U2");
    SummaryOptions o = asOn();
    o.symbol = "NOM";
    EXPECT_EQ(str(rows(o, {"Code", "Pur Value", "Sale Value", "Net Value", "Net MTM", "Turnover"})),
              "A001||0.0000|||\n"
              "B001|0.0000|0.0000|||0.0000");
}

TEST_F(NetPositionSummary, ALineOfPositionsWhoseValuesRunPastThirtyEightDigitsIsSummedExactly) {
    // Two user ids make two positions of one line; each value has 24 places and 16 digits before them.
    for (const char* user : {"U1", "U2"})
        leg("A001", "MCX", "BIGMAR", "11-03-2026", "1000000", "999999999.9999", "0", "11", user, "1.1234567");
    SummaryOptions o = asOn();
    o.symbol = "BIG";
    EXPECT_EQ(str(rows(o, {"Code", "Pur Qty", "Pur Value"})), "A001|2000000.0000|2524310113524820.1690");
}

TEST_F(NetPositionSummary, LegsWhoseValueOverflowsWholeUnitsAreSummedWithTheOthers) {
    // 300000 x 400000 as whole ten-thousandths is past 64 bits; 400000 alone is past the factors' bound.
    leg("B001", "NCDEX", "SOYMAR", "11-03-2026", "300000", "400000", "0", "11", "U2");
    leg("B001", "NCDEX", "SOYMAR", "11-03-2026", "400000", "10.5", "0", "11", "U2");
    leg("B001", "NCDEX", "SOYMAR", "11-03-2026", "3", "7.2501", "0", "11", "U2");
    SummaryOptions o = asOn();
    o.client = "B001";
    o.symbol = "SOY";
    EXPECT_EQ(str(rows(o, {"Code", "Pur Qty", "Pur Value", "Net Value", "Avg Rate", "Net MTM"})),
              "B001|700003.0000|120004200021.7503|-120004200021.7503|171433.8367|-119965699856.7503");
}

TEST_F(NetPositionSummary, TheCurrencyPairsOverTheRangeWithTheirFactor) {
    SummaryOptions o = range();
    const positions::SummaryGrid grid = positions::currencyPairSummary(s(), o);
    EXPECT_EQ(grid.headings.size(), 15);
    ASSERT_EQ(grid.rows.size(), 2u);
    // DINREUR: +2 @ 90 at 1.1 (trading), and the BF leg +1 @ 88 at 1.1 in the valuation only. The values are
    // exact, without the trailing zeros the server's products carry (quantity x price x multiplier x factor: 24).
    const QStringList eur = grid.rows[0];
    EXPECT_EQ(str(eur.mid(0, 3).join("|")), "A001|Alpha|DINREUR");
    EXPECT_EQ(Decimal::fromText(eur[5]), Decimal::fromText("2"));
    EXPECT_EQ(eur[6], "198000");
    EXPECT_EQ(eur[12], "-294800");
    EXPECT_EQ(Decimal::fromText(eur[10]), Decimal::fromText("294800")) << "Net Value is minus Gross MTM";
    EXPECT_TRUE(eur[11].isEmpty());
    EXPECT_EQ(Decimal::fromText(eur[14]), Decimal::fromText("-294801"));
    const QStringList gbp = grid.rows[1];
    EXPECT_EQ(Decimal::fromText(gbp[7]), Decimal::fromText("-1"));
    EXPECT_EQ(gbp[8], "-120000");

    o.dateTo.clear();
    EXPECT_TRUE(positions::currencyPairSummary(s(), o).rows.empty());
}

QString shown(const positions::FirmRow& r) {
    const QString marks = QString(r.merged ? "M" : "") + (r.bold ? "B" : "") + (r.blue ? "U" : "");
    QStringList cells = r.cells.mid(1);
    while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
    return marks + ":" + cells.join("|");
}

TEST_F(NetPositionSummary, TheFirmSummaryInBlocksWithTheTotalsOfTheValuesShown) {
    leg("A001", "MCX", "GOLDMAR", "11-03-2026", "5", "1", "0", "11", "U1");
    company.db().exec("UPDATE " + t("COTRNMAST") + " SET REMARK = 'PS03' WHERE TRN_SLNO = $1", {serial});
    SummaryOptions o = asOn();
    o.exchange = "MCX";
    o.symbol = "GOLD";
    QStringList body;
    for (const positions::FirmRow& r : positions::ShowData(s(), o)) body << shown(r);
    const QString headings = "B:" + positions::firmSummaryHeadings().join("|");
    // A001: the BF leg beside the period's trades of GOLDMAR, and GOLDFEB (no expiry given: it still counts);
    // B001: the option valued at its own strike's price. No PS03 leg, no leg of a code without settings.
    const QStringList expected{
        "MBU:Client:  A001   Alpha  (Group - G1) ",
        headings,
        ":GOLD|GOLDFEB|11-03-2026|MCX|0|0.00|1|80.00|0|0.00|1|0.00||-800.00|-800.00",
        ":GOLD|GOLDMAR|31-03-2026|MCX|1|90.00|1|90.00|0|110.00|2|6.00|105.0000|300.00|294.00",
        "B:||** G Client Totals||1||2.00||0.00||3.00|6.00||-500.00|-506.00",
        "B:",
        ":",
        "MBU:Client:  B001   Beta  (Group - G1) ",
        headings,
        ":GOLD|GOLDMAR|31-03-2026|MCX|0|0.00|1|104.00|0|0.00|1|0.00|105.0000|10.00|10.00",
        ":GOLD|GOLDOPT|31-03-2026|MCX|0|0.00|1|5.00|0|0.00|1|1.00|7.0000|20.00|19.00",
        "B:||** G Client Totals||0||2.00||0.00||2.00|1.00||30.00|29.00",
        "B:",
        "B:||* Totals||1||4.00||0.00||5.00|7.00||-470.00|-477.00",
        ":",
        ":",
    };
    EXPECT_EQ(str(body.join("\n")), str(expected.join("\n")));

    o.expiry = "11-03-2026";
    o.client = "A001";
    body.clear();
    for (const positions::FirmRow& r : positions::ShowData(s(), o)) body << shown(r);
    ASSERT_EQ(body.size(), 8);
    EXPECT_TRUE(body[2].contains("GOLDMAR")) << "only contracts expiring after the expiry date";
    EXPECT_EQ(str(body[3]), "B:||** G Client Totals||1||1.00||0.00||2.00|6.00||300.00|294.00");

    o.expiry = "31-03-2026";
    const std::vector<positions::FirmRow> none = positions::ShowData(s(), o);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(str(shown(none[0])), ":");
    EXPECT_EQ(positions::firmSummaryFilePath("/f", o),
              std::optional<QString>("/f/Confirmation_Consolidated11032026.xlsx"));
}

// An old company may hold a client's code twice in the master, or its settings twice for an exchange: the
// summary, its currency pairs and the firm summary each show a client's lines once, counted once.
TEST_F(NetPositionSummary, AClientStoredTwiceInTheMasterIsCountedOnce) {
    const QStringList all{"Code", "Name", "Symbol", "Exchange", "Net Qty", "Net MTM", "Branch", "Group"};
    SummaryOptions firm = asOn();
    firm.exchange = "MCX";
    firm.symbol = "GOLD";
    const auto figures = [&] {
        QStringList out{rows(asOn(), all), rows(range(), all)};
        for (const QStringList& row : positions::currencyPairSummary(s(), range()).rows) out << row.join("|");
        for (const positions::FirmRow& r : positions::ShowData(s(), firm)) out << shown(r);
        return out.join("\n").toStdString();
    };
    const std::string before = figures();
    ASSERT_NE(before.find("DINREUR"), std::string::npos);
    for (const char* table : {"PARTYMST", "PARTYMST_FIXES"}) {
        SCOPED_TRACE(table);
        company.db().exec("INSERT INTO " + t(table) + " SELECT * FROM " + t(table));
        EXPECT_EQ(figures(), before);
    }
}

// Some trade files leave blanks about the symbol ("GOLD ", " GOLD", "DINREUR "): such a leg is of its symbol, in
// its line and when the symbol's first letters are typed, in the summary of each layout, its currency pairs and
// the firm summary, as though stored trimmed.
TEST_F(NetPositionSummary, ASymbolStoredWithBlanksIsOfItsSymbol) {
    SummaryOptions summarised = asOn(), symbolWise = range(), consolidated = asOn(), typed = asOn(), firm = asOn();
    summarised.summarised = true;
    symbolWise.symbolWise = true;
    consolidated.kind = SummaryKind::Consolidated;
    typed.symbol = "GOL";
    firm.exchange = "MCX";
    firm.symbol = "GOLD";
    const auto figures = [&] {
        QStringList out;
        for (const SummaryOptions& o : {asOn(), range(), summarised, symbolWise, consolidated, typed})
            out << rows(o, {"Code", "Symbol", "Exchange", "Pur Qty", "Sale Qty", "Net Qty", "Net MTM"}) << "--";
        for (const QStringList& row : positions::currencyPairSummary(s(), range()).rows) out << row.join("|");
        for (const positions::FirmRow& r : positions::ShowData(s(), firm)) out << shown(r);
        return out.join("\n").toStdString();
    };
    const std::string trimmed = figures();
    ASSERT_NE(trimmed.find("B001|GOLD"), std::string::npos);
    // A001's sale of GOLDMAR, B001's purchase of it and A001's DINREUR purchase.
    const std::vector<std::pair<int, QString>> stored{{2, "GOLD "}, {4, " GOLD"}, {13, "DINREUR "}};
    for (const auto& [slno, symbol] : stored)
        company.db().exec("UPDATE " + t("COTRNMAST") + " SET SYMBOL = $2 WHERE TRN_SLNO = $1", {slno, symbol});
    EXPECT_EQ(figures(), trimmed);
}

// How a future's row may be stored without a strike: with its type, an empty type or none.
const struct {
    const char* name;
    QVariant strike, type;
} kFutureStoredWithoutStrike[] = {{"no strike", QVariant(), "FX"},
                                  {"no strike, an empty type", QVariant(), ""},
                                  {"no strike, no type", QVariant(), QVariant()}};

// Closing Rate Entry stores a typed future's price without a strike, and with the type as typed: the price is
// still the future's, so the rows and the firm summary read it as they read the imported row of strike 0 and "FX".
TEST_F(NetPositionSummary, AFuturesPriceStoredWithoutStrikeOrTypeValuesTheFuture) {
    SummaryOptions firm = asOn();
    firm.exchange = "MCX";
    firm.symbol = "GOLDM";
    const auto firmRows = [&] {
        QStringList out;
        for (const positions::FirmRow& r : positions::ShowData(s(), firm)) out << shown(r);
        return out.join("\n");
    };
    const QString imported = rows(asOn(), kBrief);
    const QString importedFirm = firmRows();
    for (const auto& k : kFutureStoredWithoutStrike) {
        SCOPED_TRACE(k.name);
        company.db().exec("UPDATE " + t("CODAILYPRICE") + " SET STRIKEPRICE = $1::numeric, OPTIONTYPE = $2::text"
                          " WHERE CONTNAME = 'GOLDMAR'", {k.strike, k.type});
        EXPECT_EQ(str(rows(asOn(), kBrief)), str(imported));
        EXPECT_EQ(str(firmRows()), str(importedFirm));
    }
}

// A future's legs stored without a strike (or a type) find the future's price, and are valued at it as the legs
// stored with strike 0 are: only an option's legs are never valued at a close. (The rows' order is not asked for.)
TEST_F(NetPositionSummary, AFuturesLegsStoredWithoutStrikeOrTypeAreValuedAtTheClose) {
    SummaryOptions plain = asOn(), summarised = asOn();
    plain.exchange = summarised.exchange = "MCX";
    summarised.summarised = true;
    const auto sorted = [&](const SummaryOptions& o, const QStringList& columns) {
        QStringList lines = rows(o, columns).split('\n');
        lines.sort();
        return str(lines.join("\n"));
    };
    const QStringList columns{"Code", "Symbol", "Net Qty", "Close Rate", "Gross MTM", "Net MTM"};
    const QStringList summary{"Code", "Net Qty", "MTM"};
    const std::string imported = sorted(plain, columns), importedSummary = sorted(summarised, summary);
    ASSERT_NE(imported.find("A001|GOLD|1.0000|105.0000|150.0000|144.0000"), std::string::npos) << imported;
    for (const auto& k : kFutureStoredWithoutStrike) {
        SCOPED_TRACE(k.name);
        company.db().exec("UPDATE " + t("COTRNMAST") + " SET STRIKEPRICE = $1::numeric, OPTIONTYPE = $2::text"
                          " WHERE SECURITYNAME = 'GOLDMAR'", {k.strike, k.type});
        EXPECT_EQ(sorted(plain, columns), imported);
        EXPECT_EQ(sorted(summarised, summary), importedSummary);
    }
}

// GOLDOPT is one name for the calls of strikes 100 and 110: B001's call of 100 shows its own strike's close as
// the market rate (7, beside its gross P/L at 7), not the 110 call's 3.
TEST_F(NetPositionSummary, TheFirmSummarysMarketRateIsThatOfTheLinesOwnStrike) {
    price("MCX", "GOLDOPT", "110", "CE", "3");
    SummaryOptions o = asOn();
    o.client = "B001";
    QStringList options;
    for (const positions::FirmRow& r : positions::ShowData(s(), o))
        if (r.cells[2] == "GOLDOPT") options << shown(r);
    EXPECT_EQ(str(options.join("\n")), ":GOLD|GOLDOPT|31-03-2026|MCX|0|0.00|1|5.00|0|0.00|1|1.00|7.0000|20.00|19.00");
}

// The spreadsheet's name takes the "Date From" text as typed: a text that would reach another folder names no file.
TEST(NetPositionFirmSummaryFile, IsNamedOnlyByADateFromThatMakesAPlainName) {
    for (const QString& typed :
         {QString("10/03/2026"), QString("../../etc"), QString("11\\03\\2026")}) {
        positions::SummaryOptions o;
        o.dateFrom = typed;
        EXPECT_EQ(positions::firmSummaryFilePath("/f", o), std::nullopt) << typed.toStdString();
    }
    // Dots inside a name without a separator stay in the folder.
    positions::SummaryOptions dots;
    dots.dateFrom = "1..2";
    EXPECT_EQ(positions::firmSummaryFilePath("/f", dots), std::optional<QString>("/f/Confirmation_Consolidated1..2.xlsx"));
}

// A currency pair's legs at two factors are two groups of one contract's line: the line shows the net of all its
// legs, bought or sold, and the averages of all its legs, not the sums of each factor's.
TEST_F(NetPositionSummary, TheFirmSummaryAveragesACurrencyPairsLegsAtEveryFactor) {
    leg("A001", "MCX", "DINREUR", "10-03-2026", "1", "92", "0", "BF", "U1", "1.2");
    leg("A001", "MCX", "DINREUR", "11-03-2026", "2", "94", "0", "11", "U1", "1.2");
    leg("A001", "MCX", "DINRGBP", "11-03-2026", "-3", "104", "0", "11", "U1", "1.3");
    leg("A001", "MCX", "DINRJPY", "11-03-2026", "3", "50", "0", "11", "U1", "1");
    leg("A001", "MCX", "DINRJPY", "11-03-2026", "-1", "52", "0", "11", "U1", "1.1");
    leg("A001", "MCX", "DINRCHF", "11-03-2026", "1", "10", "0", "11", "U1", "1.1");
    leg("A001", "MCX", "DINRCHF", "11-03-2026", "-1", "12", "0", "11", "U1", "1.2");
    leg("A001", "MCX", "DINRUSD", "10-03-2026", "-3", "80", "0", "BF", "U1", "1.1");
    leg("A001", "MCX", "DINRUSD", "10-03-2026", "1", "70", "0", "CL", "U1", "1.2");
    SummaryOptions o = asOn();
    o.symbol = "DINR";
    QStringList lines;
    for (const positions::FirmRow& r : positions::ShowData(s(), o))
        if (r.cells[1].startsWith("DINR")) lines << r.cells[1] + ":" + r.cells.mid(5, 7).join("|");
    // BF Qty, BF Avg., Pur. Qty., Pur. Avg., Sale Qty., Sale Avg. and Net Qty.
    const QStringList expected{
        "DINRCHF:0|0.00|0|0.00|0||0",          // bought back at another factor: no average
        "DINREUR:2|90.00|4|92.00|0|0.00|6",    // 88 and 92 brought forward, 90 and 94 bought, two of each
        "DINRGBP:0|0.00|0|0.00|-4|103.00|-4",  // 1 at 100 and 3 at 104
        "DINRJPY:0|0.00|2|49.00|0|52.00|2",    // 3 at 50 less 1 at 52: the sale at 52
        "DINRUSD:-2|80.00|0|0.00|0|0.00|-2",   // 3 brought forward short at 80, 1 of them closed at 70
    };
    EXPECT_EQ(str(lines.join("\n")), str(expected.join("\n")));
}

TEST_F(NetPositionSummary, TheNetPLTotalsAddTheTwoPlaceValuesShown) {
    // Two contracts of 0.125 each: shown as 0.13, as the grid's other two-place figures are rounded, and summed
    // as shown to 0.26, not 0.25.
    for (const char* name : {"GOLDMAR", "GOLDFEB"}) leg("C001", "MCX", name, "11-03-2026", "1", "0", "0", "11", "U1");
    company.db().exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCLIENT) VALUES ('C001', 'Gamma', 'G2')");
    company.db().exec("INSERT INTO " + t("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE) VALUES ('C001', 'MCX')");
    company.db().exec("UPDATE " + t("COTRNMAST") + " SET TRN_BROK = -0.125, TRADEPRICE = CASE SECURITYNAME WHEN 'GOLDMAR' THEN 105 ELSE 0 END"
                      " WHERE CLIENTCODE = 'C001'");
    SummaryOptions o = asOn();
    o.client = "C001";
    const std::vector<positions::FirmRow> body = positions::ShowData(s(), o);
    ASSERT_GE(body.size(), 5u);
    EXPECT_EQ(str(body[2].cells[14] + " - " + body[2].cells[12] + " = " + body[2].cells[15]), "0.00 - -0.13 = 0.13");
    EXPECT_EQ(str(body[3].cells[15]), "0.13");
    EXPECT_EQ(str(body[4].cells[15]), "0.26");
}

// The summary's figures reach the sheet as numbers at the places they show, so the sheet adds them up; codes,
// names, symbols, dates and option types stay text, a client code of digits among them.
TEST_F(NetPositionSummary, TheExportWritesTheFiguresAsNumbers) {
    const positions::SummaryGrid grid{{"Code", "Name", "Symbol", "Expiry Date", "Net Qty", "Pur Value", "Net MTM"},
                                      {{"0012", "Alpha", "GOLD", "31-03-2026", "2.0000", "2005.0000", "-140.5000"}},
                                      {}};
    QTemporaryDir dir;
    const QString path = positions::exportSummary(grid, dir.filePath("NETPOSSUMM.xlsx"));
    const QString sheet = test::workbookPart(path, "xl/worksheets/sheet1.xml");
    const QString strings = test::workbookPart(path, "xl/sharedStrings.xml");
    for (const char* number : {"<v>2</v>", "<v>2005</v>", "<v>-140.5</v>"}) EXPECT_TRUE(sheet.contains(number)) << number;
    for (const char* text : {"Net MTM", "0012", "Alpha", "GOLD", "31-03-2026"})
        EXPECT_TRUE(strings.contains(text)) << text;
    EXPECT_FALSE(strings.contains("2005")) << strings.toStdString();
    EXPECT_TRUE(test::workbookPart(path, "xl/styles.xml").contains("formatCode=\"0.0000\""));
}

TEST_F(NetPositionSummary, TheWindowsFirmSwitchShowAndExports) {
    s().CompanyName = "Other Brokers";
    {
        frmnetpossum w(s());
        EXPECT_FALSE(w.Check6->isVisibleTo(&w) || w.Picture1->isVisibleTo(&w));
        EXPECT_EQ(str(w.Combo1->currentText()), "ALL");
        EXPECT_FALSE(w.Text2->isEnabled());
        w.Text1->setText("11-03-2026");
        w.Text4->setText("11-03-2026");
        w.Command1->click();
        EXPECT_EQ(str(w.grid1->text(0, 0) + "|" + w.grid1->text(0, 20)), "Code|Group");
        EXPECT_EQ(w.grid1->rowCount(), 1 + 6 + 1) << "the headings, six rows and one empty row";
        EXPECT_EQ(str(w.grid1->text(1, 0)), "A001");
        w.Option4->click();
        w.Option2->click();
        w.Text2->clear();
        w.Command1->click();
        EXPECT_EQ(str(company.ui().texts().join("|")), "Please Specify The Date");
        EXPECT_EQ(w.grid1->rowCount(), 8) << "the grid is left as it was";

        const QString file = QDir(programFolder()).filePath("NETPOSSUMM.xlsx");
        QFile::remove(file);
        company.ui().clear();
        w.Command2->click();
        EXPECT_EQ(str(company.ui().texts().join("|")), "File Exported Successfully");
        EXPECT_TRUE(QFile::exists(file));
    }
    EXPECT_THROW(positions::exportSummary({{"Code"}, {}, {}}, QDir(programFolder()).filePath("missing/NETPOSSUMM.xlsx")),
                 std::runtime_error);
    EXPECT_FALSE(QFile::exists(QDir(programFolder()).filePath("missing/NETPOSSUMM.xlsx")));

    s().CompanyName = "FENDA Commodities";
    QStringList opened;
    const DesktopOpener before = setDesktopOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    frmnetpossum w(s());
    EXPECT_TRUE(w.Check6->isChecked() && w.Check6->isVisibleTo(&w) && w.Picture1->isVisibleTo(&w));
    EXPECT_TRUE(w.Grid2->isVisibleTo(&w) && !w.grid1->isVisibleTo(&w));
    EXPECT_EQ(str(w.Grid2->text(0, 1) + "|" + w.Grid2->text(4, 1)), "FENDA Commodities|Exchange :-ALL");
    w.Text1->setText("11-03-2026");
    w.Text4->setText("11-03-2026");
    w.Text9->setText("GOLD");
    w.Command1->click();
    EXPECT_EQ(str(w.Grid2->text(6, 1)), "Client:  A001   Alpha  (Group - G1) ");
    EXPECT_TRUE(w.Grid2->cellStyle(6, 1).bold);
    company.ui().clear();
    w.Picture1->click();
    const QString firmFile = QDir(programFolder()).filePath("Confirmation_Consolidated11032026.xlsx");
    EXPECT_TRUE(QFile::exists(firmFile));
    EXPECT_TRUE(company.ui().texts().join("|").startsWith("File Successfully Exported : " + firmFile));
    EXPECT_EQ(opened, QStringList{firmFile});
    company.ui().clear();
    w.Text1->setText("11/03/2026");
    w.Picture1->click();
    EXPECT_EQ(str(company.ui().texts().join("|")), "The Date From 11/03/2026 cannot name a file.");
    EXPECT_EQ(opened, QStringList{firmFile}) << "no other file written or opened";
    setDesktopOpener(before);
    w.Check6->click();
    EXPECT_TRUE(w.grid1->isVisibleTo(&w) && !w.Grid2->isVisibleTo(&w));
}

}  // namespace
}  // namespace tarvex
