/*
 * Checks the MCX span calculation against figures worked out by hand, in the tables of a test
 * company. The tests of single operations put open contracts straight into NETPOS and call scan,
 * the spread charge, the option values and the benefit methods one by one. The tests of the run
 * begin with trades and follow them through lots, margins and benefits to the posting rows.
 * runByOperations joins the two by repeating a run with the single operations, and the last tests
 * read the stored result through the report and the window. Within a test the database is shared,
 * so the setup must come before the calculation and a later run meets what an earlier one left.
 */
#include "margins/mcx_span.h"
#include "span_fixture.h"
#include "margins/span_margin_report.h"
#include "margins/span_mcx_window.h"
#include "margins/span_work_tables.h"

#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/identifiers.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "support/golden_file.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSizeF>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using margins::McxSpan;
using margins::QtyColumn;

// The as-on day of nearly all the tests: parameters and trades dated later must have no effect on
// the figures.
const QDate kMcxDay(2010, 1, 5);
const QDate kFeb(2010, 2, 19), kMar(2010, 3, 19), kApr(2010, 4, 20);

// A risk array of sixteen scenario values: first, first + step, ...
QStringList mcxScenarios(int first, int step) {
    // The sixteenth value is first plus fifteen steps, so -700 with a step of 100 ends at 800. A
    // value above zero is a loss to a long lot. A step of 0 makes all scenarios alike, which fixes
    // the result of a long position whichever scenario is worst.
    QStringList out;
    for (int i = 0; i < 16; ++i) out << QString::number(first + i * step);
    return out;
}

// The defaults describe a futures array of the as-on day, so a test names just what differs. Price
// rows, spread rows and option rows are made by changing the instrument type, index type and
// price.
struct McxRisk {
    QString symbol{};
    QString instrumentType = "C";
    QString indexType = "FUT";
    QDate expDate{};
    QString price = "0";
    QStringList scenario{};
    QString spread{};
    QString strike = "0";
    QString callPut{};
    QDate wdate = kMcxDay;
};

// Column list, placeholders and parameters grow together. An empty scenario list leaves the PARA
// columns out of the statement altogether, which suits price and spread rows.
void addMcxRisk(test::TestCompany& c, const McxRisk& r) {
    QString columns =
        "EXCHANGE, WDATE, SYMBOL, INSTRUMENT_TYPE, INDEXTYPE, EXPDATE, PRICE, SPREADVAL, STRIKEPRICE, CALLPUTFLAG";
    QString values =
        "'MCX', $1::date, $2::text, $3::text, $4::text, $5::date, $6::numeric, $7::numeric, $8::numeric, $9::text";
    // The order must follow $1 to $9 above.
    QVariantList params{r.wdate, r.symbol, r.instrumentType, r.indexType, r.expDate, r.price, r.spread, r.strike, r.callPut};
    for (int i = 0; i < r.scenario.size(); ++i) {
        columns += QString(", PARA%1").arg(i + 1, 2, 10, QChar('0'));
        // Numbered from the parameters gathered so far, so the first scenario is $10. This has to
        // come before the value is appended, or the number would be one too high.
        values += QString(", $%1::numeric").arg(params.size() + 1);
        params << r.scenario[i];
    }
    c.db().exec("INSERT INTO " + c.table("REPCAT$_PARAM_FILE_MCX") + " (" + columns + ") VALUES (" + values + ")", params);
}

// GOLD's February and March arrays lose 800 a long lot at worst and 700 a short one; April gains in every
// scenario; ZINC's and LEAD's arrays are GOLD's. Spread rates: GOLD 250, ZINC 270.5, LEAD none. SILVER has three
// days of parameters.
void addRiskParameters(test::TestCompany& c) {
    for (const char* symbol : {"GOLD", "ZINC", "LEAD"})
        for (const QDate& month : {kFeb, kMar})
            addMcxRisk(c, {.symbol = symbol, .expDate = month, .scenario = mcxScenarios(-700, 100)});
    // From -10 down to -160: a gain for a long lot in every scenario, so its worst loss is 0.
    addMcxRisk(c, {.symbol = "GOLD", .expDate = kApr, .scenario = mcxScenarios(-10, -10)});
    // The one June array is of 2011. A contract of June 2010 would be charged 500 a lot if the
    // year were not compared.
    addMcxRisk(c, {.symbol = "GOLD", .expDate = QDate(2011, 6, 20), .scenario = mcxScenarios(500, 0)});
    addMcxRisk(c, {.symbol = "GOLD", .instrumentType = "S", .spread = "250"});
    addMcxRisk(c, {.symbol = "ZINC", .instrumentType = "S", .spread = "270.5"});
    // A second spread row with a rate of 0 for the same symbol must not displace the 270.5.
    addMcxRisk(c, {.symbol = "ZINC", .instrumentType = "S", .spread = "0"});
    // The values 5, 7 and 9 tell which day was read. Two lots must give 14, from the as-on day,
    // and neither 10 nor 18.
    for (const auto& [day, value] : {std::pair{QDate(2010, 1, 4), 5}, {kMcxDay, 7}, {QDate(2010, 1, 6), 9}})
        addMcxRisk(c, {.symbol = "SILVER", .expDate = kFeb, .scenario = mcxScenarios(value, 0), .wdate = day});
}

// lots and offset are text so that a case can leave them empty. They are lots already, not units,
// since no contract master is read on this way in.
struct McxOpen {
    QString symbol{};
    QDate expiry{};
    QString lots{};
    QString instrumentType = "FUTCOM";
    QString offset{};
};

// Fills NETPOS directly, as the run would do from trades, so that a single operation can be tested
// on lots chosen by hand. The strike is 0 in all the rows.
void addMcxOpen(test::TestCompany& c, const QString& client, const std::vector<McxOpen>& rows) {
    for (const McxOpen& o : rows)
        c.db().exec("INSERT INTO " + c.table("NETPOS") +
                        " (EXCHANGE, CODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, MKTLOT, MGN_QTY)"
                        " VALUES ('MCX', $1::text, $2::text, $3::text, $4::date, 0, $5::numeric, $6::numeric)",
                    {client, o.instrumentType, o.symbol, o.expiry, o.lots, o.offset});
}

// Each case gives the lots of one client and the worst loss expected. All cases share the
// parameters stored first.
TEST(McxSpanScan, WorstLossOfTheExpiryGroups) {
    test::TestCompany c;
    addRiskParameters(c);
    // An option worth nothing that day: its array carries a price of 0, as the futures arrays do.
    addMcxRisk(c, {.symbol = "GOLD", .indexType = "OPT", .expDate = kFeb, .scenario = mcxScenarios(500, 0), .callPut = "C"});
    // Long 3 against short 1 at equal arrays leaves 2 lots at 800, which is 1600. With February as
    // the near expiry, long 2 and short 2 no longer cancel: 2 at 800 and 2 at 700 make 3000.
    struct Case {
        const char* name;
        std::vector<McxOpen> rows;
        QDate near;
        const char* worst;
    } cases[] = {
        {"options only, though an option array of their month is priced 0",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "5", .instrumentType = "OPTFUT"}}, {}, "0"},
        {"long and short of equal lots at equal arrays",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "2"}, {.symbol = "GOLD", .expiry = kMar, .lots = "-2"}}, {}, "0"},
        {"the same with the near expiry: both worst losses",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "2"}, {.symbol = "GOLD", .expiry = kMar, .lots = "-2"}}, kFeb, "3000"},
        {"long 3 against short 1: the months offset", {{.symbol = "GOLD", .expiry = kFeb, .lots = "3"},
                                                        {.symbol = "GOLD", .expiry = kMar, .lots = "-1"}}, {}, "1600"},
        {"a gain in every scenario", {{.symbol = "GOLD", .expiry = kApr, .lots = "4"}}, {}, "0"},
        {"a month without parameters not valued",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "1"}, {.symbol = "GOLD", .expiry = QDate(2010, 5, 20), .lots = "9"}},
         {}, "800"},
        {"another year's row of the month", {{.symbol = "GOLD", .expiry = QDate(2010, 6, 20), .lots = "1"}}, {}, "0"},
        {"an empty lot count", {{.symbol = "GOLD", .expiry = kFeb, .lots = ""}}, {}, "0"},
        {"the latest day on or before the as-on date", {{.symbol = "SILVER", .expiry = kFeb, .lots = "2"}}, {}, "14"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A client of its own for each case keeps the rows apart, as NETPOS is not emptied in
        // between.
        const QString client = QString("C%1").arg(++n);
        addMcxOpen(c, client, k.rows);
        const QString symbol = k.rows.front().symbol;
        EXPECT_EQ(McxSpan(c.session()).scan(client, symbol, kMcxDay, k.near, QtyColumn::MKTLOT), Decimal::fromText(k.worst));
    }
}

// Tests the spread charge by itself: lots held long in one month against short in another, at the
// symbol's rate.
TEST(McxSpanIntra, SpreadLotsAtTheSymbolsRate) {
    test::TestCompany c;
    addRiskParameters(c);
    // The smaller side counts: long 5 and short 3 are 3 lots at 250, so 750. Long 3 and short 4
    // are 3 lots at 270.5, and 811.5 rounds to 812. A case with one expiry left, no rate or no
    // opposite futures month is charged nothing.
    struct Case {
        const char* name;
        std::vector<McxOpen> rows;
        QDate near;
        const char* charge;
    } cases[] = {
        {"long 5 and short 3 at 250",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "5"}, {.symbol = "GOLD", .expiry = kMar, .lots = "-3"}}, {}, "750"},
        {"long and long", {{.symbol = "GOLD", .expiry = kFeb, .lots = "5"}, {.symbol = "GOLD", .expiry = kMar, .lots = "2"}},
         {}, "0"},
        {"the near expiry leaving one expiry",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "5"}, {.symbol = "GOLD", .expiry = kMar, .lots = "-3"}}, kFeb, "0"},
        {"a futures month and an option month",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "5"},
          {.symbol = "GOLD", .expiry = kMar, .lots = "-3", .instrumentType = "OPTFUT"}}, {}, "0"},
        {"no spread row", {{.symbol = "LEAD", .expiry = kFeb, .lots = "5"}, {.symbol = "LEAD", .expiry = kMar, .lots = "-3"}},
         {}, "0"},
        {"three lots at 270.5", {{.symbol = "ZINC", .expiry = kFeb, .lots = "3"}, {.symbol = "ZINC", .expiry = kMar, .lots = "-4"}},
         {}, "812"},
        {"the month of another year has no contract row",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "5"}, {.symbol = "GOLD", .expiry = QDate(2011, 2, 18), .lots = "-3"}},
         {}, "0"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString client = QString("C%1").arg(++n);
        addMcxOpen(c, client, k.rows);
        EXPECT_EQ(McxSpan(c.session()).INTRA(client, k.rows.front().symbol, kMcxDay, k.near), Decimal::fromText(k.charge));
    }

    // SPAN is the scan plus the charge; the benefit lots' call still charges the spread of the full position.
    addMcxOpen(c, "M", {{.symbol = "GOLD", .expiry = kFeb, .lots = "5", .offset = "1"},
                     {.symbol = "GOLD", .expiry = kMar, .lots = "-3", .offset = "-3"}});
    const McxSpan work(c.session());
    // Net 2 long lots at 800 are 1600, and 3 spread lots at 250 add 750.
    EXPECT_EQ(work.SpanMargin("M", "GOLD", kMcxDay, {}, QtyColumn::MKTLOT), Decimal::fromText("2350"));
    // The benefit lots are 1 and -3, net 2 short, whose worst loss is 700 a lot.
    EXPECT_EQ(work.scan("M", "GOLD", kMcxDay, {}, QtyColumn::MGN_QTY), Decimal::fromText("1400"));
    // 1400 plus the full 750. Were the spread taken from the benefit lots, one lot would be
    // charged and the result would be 1650.
    EXPECT_EQ(work.SpanMargin("M", "GOLD", kMcxDay, {}, QtyColumn::MGN_QTY), Decimal::fromText("2150"));
}

// Both option values are read from the trades and the day's parameters. No open contracts are
// stored here.
TEST(McxSpanOptions, ShortOptionMinimumAndNetOptionValue) {
    test::TestCompany c;
    // The rate of 4 for the short option minimum sits in the spread column of an S row with index
    // type OPT.
    addMcxRisk(c, {.symbol = "GOLD", .instrumentType = "S", .indexType = "OPT", .spread = "4"});
    addMcxRisk(c, {.symbol = "GOLD", .instrumentType = "C", .indexType = "OPT", .expDate = kFeb, .price = "12", .strike = "100",
                .callPut = "C"});
    // Client A is short in two months and has a brought-forward trade in the earlier one, which
    // the two values treat differently. Client B holds futures alone and must get 0 from both.
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, TRN_QTY,"
                " TRADESTATUS) VALUES ('2010-01-04', 'MCX', 'A', 'OPTFUT', 'GOLD', '2010-03-19', 100, 'CE', -2, '11'),"
                " ('2010-01-04', 'MCX', 'A', 'OPTFUT', 'GOLD', '2010-02-19', 100, 'CE', -5, '11'),"
                " ('2010-01-04', 'MCX', 'A', 'OPTFUT', 'GOLD', '2010-02-19', 100, 'CE', 2, 'BF'),"
                " ('2010-01-04', 'MCX', 'B', 'FUTCOM', 'GOLD', '2010-02-19', 0, NULL, 7, '11')");
    const McxSpan work(c.session());
    // February nets -5 and the brought-forward 2 to -3, times 4. Adding March's -2 would give -20.
    EXPECT_EQ(work.SOM("A", "GOLD", kMcxDay), Decimal::fromText("-12")) << "the earliest net short expiry: -3 at 4";
    // February's -5 at the price of 12. The March series has no price row and adds nothing.
    EXPECT_EQ(work.NOV("A", "GOLD", kMcxDay), Decimal::fromText("-60")) << "the brought-forward trade left out";
    EXPECT_EQ(work.SOM("B", "GOLD", kMcxDay), Decimal());
    EXPECT_EQ(work.NOV("B", "GOLD", kMcxDay), Decimal());
}

// GOLD pairs with GOLDM at ten lots to one; SYMBOLMARGIN holds 1000 and 400 for every client.
TEST(MarginBenefit, ExactPairsAndTheWalkOfTheRest) {
    // Each case lists the open lots, the offsets and flags expected in NETPOS, and the benefit
    // expected for the two symbols.
    struct Case {
        const char* name;
        std::vector<McxOpen> rows;
        QStringList netpos;   // symbol expiry lots offset flag
        QStringList benefit;  // SPAN_BEN of GOLD, GOLDM
    } cases[] = {
        {"long 2 and short 20: exact",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "2"}, {.symbol = "GOLDM", .expiry = kFeb, .lots = "-20"}},
         {"GOLD 2010-02-19 2 - Y", "GOLDM 2010-02-19 -20 - Y"}, {"750.00", "300.00"}},
        {"long 3 and short 25",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "3"}, {.symbol = "GOLDM", .expiry = kFeb, .lots = "-25"}},
         {"GOLD 2010-02-19 3 2 -", "GOLDM 2010-02-19 -25 -20 -"}, {"-", "-"}},
        {"long 1 near and 4 far, 2 units",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "1"}, {.symbol = "GOLD", .expiry = kMar, .lots = "4"},
          {.symbol = "GOLD", .expiry = kApr, .lots = "3"}, {.symbol = "GOLDM", .expiry = kFeb, .lots = "-25"}},
         {"GOLD 2010-02-19 1 1 -", "GOLD 2010-03-19 4 1 -", "GOLD 2010-04-20 3 0 -", "GOLDM 2010-02-19 -25 -20 -"},
         {"-", "-"}},
        {"long 1 and short 25: a lot unplaced",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "1"}, {.symbol = "GOLDM", .expiry = kFeb, .lots = "-25"}},
         {"GOLD 2010-02-19 1 1 -", "GOLDM 2010-02-19 -25 -20 -"}, {"-", "-"}},
        {"short 7: no unit",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "3"}, {.symbol = "GOLDM", .expiry = kFeb, .lots = "-7"},
          {.symbol = "GOLDM", .expiry = kMar, .lots = "-1"}},
         {"GOLD 2010-02-19 3 0 -", "GOLDM 2010-02-19 -7 0 -", "GOLDM 2010-03-19 -1 0 -"}, {"-", "-"}},
        {"long and long",
         {{.symbol = "GOLD", .expiry = kFeb, .lots = "2"}, {.symbol = "GOLDM", .expiry = kFeb, .lots = "20"}},
         {"GOLD 2010-02-19 2 - -", "GOLDM 2010-02-19 20 - -"}, {"-", "-"}},
    };
    // A company for each case, because both methods change the rows they work on.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestCompany c;
        c.db().exec("INSERT INTO " + c.table("MARGINBENMST") +
                    " (EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2) VALUES ('MCX', 'GOLD', 1, 'GOLDM', 10)");
        // The margins are set by hand, so the exact pair's 750 and 300 are plainly 75 percent of
        // 1000 and 400, with no scan involved.
        c.db().exec("INSERT INTO " + c.table("SYMBOLMARGIN") + " (WDATE, CLIENTCD, SYMBOL, SPAN, MTMVALUE) VALUES"
                    " ('2010-01-05', 'A', 'GOLD', 1000, 0), ('2010-01-05', 'A', 'GOLDM', 400, 0)");
        addMcxOpen(c, "A", k.rows);
        const McxSpan work(c.session());
        // The exact match runs first and flags its rows, and the walk then leaves them alone. In
        // the first case the offsets therefore stay empty even though the lots would fit the walk.
        work.MarginBenCal("A", "GOLD", "GOLDM", 1, 10);
        work.MarginBenCal_Other("A", "GOLD", "GOLDM", 1, 10);
        // Empty offsets are shown as "-" so that they differ from 0. Lots of -7 and -1 make no
        // whole unit at ten to one, yet the pair was walked and its rows hold 0. Two long
        // positions are not walked at all and keep "-".
        EXPECT_EQ(lines(c, "SELECT concat_ws(' ', SYMBOL, EXPIRYDATE, MKTLOT, COALESCE(MGN_QTY::text, '-'),"
                           " COALESCE(BEN_FLAG, '-')) FROM " + c.table("NETPOS") + " ORDER BY SYMBOL, EXPIRYDATE"),
                  k.netpos);
        // The walk stores lots and no money, so the benefit stays empty in every case but the
        // exact one.
        EXPECT_EQ(lines(c, "SELECT COALESCE(SPAN_BEN::text, '-') FROM " + c.table("SYMBOLMARGIN") + " ORDER BY SYMBOL"),
                  k.benefit);
    }
}

// Repeats a walk on the same rows, then tries ratios that cannot form a unit.
TEST(MarginBenefit, ASecondWalkAddsAndAnEmptyRatioEarnsNothing) {
    test::TestCompany c;
    // The GOLD pair is stored for two exchanges and must still count once. The ZINC pair has
    // ratios of 0, null and below zero, none of which may place a lot.
    c.db().exec("INSERT INTO " + c.table("MARGINBENMST") + " (EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2) VALUES"
                " ('MCX', 'GOLD', 1, 'GOLDM', 10), ('NCDEX', 'GOLD', 1, 'GOLDM', 10), ('MCX', 'ZINC', 1, 'ZINCM', 0),"
                " ('MCX', 'ZINC', 1, 'ZINCM', NULL), ('MCX', 'ZINC', 1, 'ZINCM', -5)");
    addMcxOpen(c, "A", {{.symbol = "GOLD", .expiry = kFeb, .lots = "3"}, {.symbol = "GOLDM", .expiry = kFeb, .lots = "-25"},
                     {.symbol = "ZINC", .expiry = kFeb, .lots = "3"}, {.symbol = "ZINCM", .expiry = kFeb, .lots = "-25"}});
    const McxSpan work(c.session());
    // The first call places 2 and -20. The second has 2 units to place again but finds 1 and 5
    // lots free, so the rows end full at 3 and -25 and go no further.
    work.MarginBenCal_Other("A", "GOLD", "GOLDM", 1, 10);
    work.MarginBenCal_Other("A", "GOLD", "GOLDM", 1, 10);
    work.MarginBenCal_Other("A", "ZINC", "ZINCM", 1, 0);
    EXPECT_EQ(lines(c, "SELECT concat_ws(' ', SYMBOL, COALESCE(MGN_QTY::text, '-')) FROM " + c.table("NETPOS") +
                       " ORDER BY SYMBOL"),
              (QStringList{"GOLD 3", "GOLDM -25", "ZINC -", "ZINCM -"}))
        << "the pair stored for two exchanges walks once a call; each row up to its lots";
    // With a ratio of 0 no number of lots is an exact match.
    EXPECT_FALSE(margins::ExactBenefitRatio(1, -10, 0));
    EXPECT_TRUE(margins::ExactBenefitRatio(-100000, 1000000000, 10000)) << "lots past 16 bits";
}

// ---- The run ----

const QString kMcxAsOn = "05-01-2010";

// A: GOLD long 3 in February and short 2 in March against GOLDM short 10 (exact at ten to one); B: GOLD long 25
// units at a lot of 10 (3 lots) against GOLDM short 25, and SILVER of a contract that COCONTRACTS lacks; NOPARTY
// without an account. Expired, later and carried-forward trades, and NCDEX's, are left out.
void addMcxDay(test::TestCompany& c) {
    // NOPARTY is left out on purpose: the run must calculate and post it, while the margin lines
    // must not show it.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A', 'Client A'), ('B', 'Client B')");
    // SILVER's contract is listed for NCDEX alone, so the MCX run finds no lot for it and stores
    // an empty lot count with a margin of 0.
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT) VALUES"
                " ('MCX', 'GOLD10FEB', 'GOLD', '2010-02-19', 10), ('MCX', 'GOLD10MAR', 'GOLD', '2010-03-19', 10),"
                " ('MCX', 'GOLDM10FEB', 'GOLDM', '2010-02-19', 1), ('NCDEX', 'SILVER10FEB', 'SILVER', '2010-02-19', 1)");
    c.db().exec("INSERT INTO " + c.table("MARGINBENMST") +
                " (EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2) VALUES ('MCX', 'GOLD', 1, 'GOLDM', 10)");
    // B's GOLD nets 30 and -5 to 25 units, 2.5 lots, stored as 3. The trades of 50 units are the
    // ones to be left out, so counting one by mistake would change A's lots by 5.
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, SECURITYNAME,"
                " TRN_QTY, TRADESTATUS) VALUES"
                " ('2010-01-04', 'MCX', 'A', 'FUTCOM', 'GOLD', '2010-02-19', 0, 'GOLD10FEB', 30, '11'),"
                " ('2010-01-05', 'MCX', 'A', 'FUTCOM', 'GOLD', '2010-03-19', 0, 'GOLD10MAR', -20, '11'),"
                " ('2010-01-05', 'MCX', 'A', 'FUTCOM', 'GOLDM', '2010-02-19', 0, 'GOLDM10FEB', -10, '11'),"
                " ('2010-01-04', 'MCX', 'B', 'FUTCOM', 'GOLD', '2010-02-19', 0, 'GOLD10FEB', 30, '11'),"
                " ('2010-01-05', 'MCX', 'B', 'FUTCOM', 'GOLD', '2010-02-19', 0, 'GOLD10FEB', -5, '11'),"
                " ('2010-01-05', 'MCX', 'B', 'FUTCOM', 'GOLDM', '2010-02-19', 0, 'GOLDM10FEB', -25, '11'),"
                " ('2010-01-05', 'MCX', 'B', 'FUTCOM', 'SILVER', '2010-02-19', 0, 'SILVER10FEB', 4, '11'),"
                " ('2010-01-05', 'MCX', 'NOPARTY', 'FUTCOM', 'GOLD', '2010-02-19', 0, 'GOLD10FEB', 10, '11'),"
                " ('2010-01-06', 'MCX', 'A', 'FUTCOM', 'GOLD', '2010-02-19', 0, 'GOLD10FEB', 50, '11'),"
                " ('2010-01-05', 'MCX', 'A', 'FUTCOM', 'GOLD', '2010-02-19', 0, 'GOLD10FEB', 50, 'CF'),"
                " ('2009-12-01', 'MCX', 'A', 'FUTCOM', 'GOLD', '2010-01-04', 0, 'GOLD10FEB', 50, '11'),"
                " ('2010-01-05', 'NCDEX', 'A', 'FUTCOM', 'GOLD', '2010-02-19', 0, 'GOLD10FEB', 50, '11')");
    // GOLDM's arrays are a tenth of GOLD's, so a long lot loses 80 at worst and a short one 70.
    for (const QDate& month : {kFeb, kMar}) {
        addMcxRisk(c, {.symbol = "GOLD", .expDate = month, .scenario = mcxScenarios(-700, 100)});
        addMcxRisk(c, {.symbol = "GOLDM", .expDate = month, .scenario = mcxScenarios(-70, 10)});
    }
    // GOLD alone has a spread rate, so A's long 3 and short 2 are charged 2 lots at 250.
    addMcxRisk(c, {.symbol = "GOLD", .instrumentType = "S", .spread = "250"});
}

// The day's margins of other sources, another day's and another exchange's.
void addMcxMargins(test::TestCompany& c) {
    // Rows of types MG13 and RS13 on the day make the run ask before it replaces them. The other
    // two must stay whatever the answer.
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN) VALUES"
                " ('2010-01-05', 'MCX', 'MG13', 'A', 1), ('2010-01-05', 'MCX', 'RS13', 'B', 2),"
                " ('2010-01-04', 'MCX', 'MG13', 'A', 4), ('2010-01-05', 'NCDEX', 'MG13', 'A', 5)");
}

// Sorted by the joined text, so the rows of a client stand together. Tests that take a part of the
// list depend on this.
QStringList mcxOpenContracts(test::TestCompany& c) {
    return lines(c, "SELECT concat_ws(' ', CODE, SYMBOL, EXPIRYDATE, COALESCE(MKTLOT::text, '-'),"
                    " COALESCE(MGN_QTY::text, '-'), COALESCE(BEN_FLAG, '-')) FROM " + c.table("NETPOS") + " ORDER BY 1");
}
QStringList mcxSymbolMargins(test::TestCompany& c) {
    return lines(c, "SELECT concat_ws(' ', WDATE, CLIENTCD, SYMBOL, SPAN, MTMVALUE, COALESCE(SPAN_BEN::text, '-')) FROM " +
                        c.table("SYMBOLMARGIN") + " ORDER BY 1");
}
// Runs the calculation as the window would, with the question to the user answered by the test.
// Leaving answer empty states that no question may be asked.
Outcome<QString> calculateMcx(test::TestCompany& c, const QString& client = {}, bool forPosting = true,
                           std::optional<bool> answer = std::nullopt, QStringList* asked = nullptr,
                           const QString& date = kMcxAsOn, const QString& near = {}) {
    return margins::CalculateMcxSpan(
        c.session(), {.asOnDate = date, .client = client, .nearExpiry = near, .forPosting = forPosting},
        [&](const QString& question) {
            if (asked) *asked << question;
            // A question without a prepared answer fails the test and is answered with no, so
            // nothing is replaced by accident.
            EXPECT_TRUE(answer.has_value()) << "asked unexpectedly: " << question.toStdString();
            return answer.value_or(false);
        });
}

// B's rows are the fourth to the sixth, and the test for one client takes them from here by
// position.
const QStringList kAllContracts{"A GOLD 2010-02-19 3 - Y", "A GOLD 2010-03-19 -2 - Y", "A GOLDM 2010-02-19 -10 - Y",
                                "B GOLD 2010-02-19 3 2 -", "B GOLDM 2010-02-19 -25 -20 -", "B SILVER 2010-02-19 - - -",
                                "NOPARTY GOLD 2010-02-19 1 - -"};
// A's GOLD is net 1 lot at 800 plus 500 of spread, 1300, and the exact pair gives 975 back. B's
// GOLD is 3 lots at 800, with a benefit of 75 percent on the 2 lots walked: 1200. B's GOLDM has 25
// lots at 70 and 20 of them walked, so 1750 and 1050.
const QStringList kAllMargins{"2010-01-05 A GOLD 1300.00 0.00 975.00", "2010-01-05 A GOLDM 700.00 0.00 525.00",
                              "2010-01-05 B GOLD 2400.00 0.00 1200.00", "2010-01-05 B GOLDM 1750.00 0.00 1050.00",
                              "2010-01-05 B SILVER 0.00 0.00 -", "2010-01-05 NOPARTY GOLD 800.00 0.00 -"};

// Follows the whole day from trades to margin lines, with rows already present that have to be
// replaced after a yes.
TEST(McxSpanRun, StoresLotsMarginsBenefitsAndOnePostingRowPerClient) {
    test::TestCompany c;
    addMcxDay(c);
    addMcxMargins(c);
    QStringList asked;
    const auto done = calculateMcx(c, {}, true, true, &asked);
    ASSERT_FALSE(done.refused()) << done.refusal().text.toStdString();
    EXPECT_EQ(done.value(), "Margin Calculated Successfully");
    // The question counts the rows of the day and of MCX that would go, by type. The rows of 4
    // January and of NCDEX are not mentioned.
    EXPECT_EQ(asked, (QStringList{"The margins of MCX for 05-01-2010 hold 1 MG13, 1 RS13 rows, which this calculation"
                                  " replaces with SH13 rows. Replace them?"}));
    EXPECT_EQ(mcxOpenContracts(c), kAllContracts);
    EXPECT_EQ(mcxSymbolMargins(c), kAllMargins);
    // A posting row is the sum over the client's symbols of SPAN less the benefit: for A 1300 +
    // 700 - 975 - 525 = 500, for B 4150 - 2250 = 1900.
    EXPECT_EQ(postingRows(c), (QStringList{"2010-01-04 MCX MG13 A 4.00", "2010-01-05 MCX SH13 A 500.00 0.00 500.00 500.00",
                                           "2010-01-05 MCX SH13 B 1900.00 0.00 1900.00 1900.00",
                                           "2010-01-05 MCX SH13 NOPARTY 800.00 0.00 800.00 800.00",
                                           "2010-01-05 NCDEX MG13 A 5.00"}));

    const auto bySymbol = margins::McxMarginLines(c.session(), kMcxDay, true);
    QStringList shown;
    for (const auto& line : bySymbol) shown << line.code + " " + line.symbol + " " + line.total.toText(2);
    // The same net figures by symbol, so A's GOLD shows 1300 - 975 = 325. NOPARTY has no account
    // and is absent, while SILVER appears with 0.
    EXPECT_EQ(shown, (QStringList{"A GOLD 325.00", "A GOLDM 175.00", "B GOLD 1200.00", "B GOLDM 700.00", "B SILVER 0.00"}));
}

// A master row stored twice changes no figure of the run:
// - a benefit pair stored for a second exchange with another first ratio (which the benefit never reads) is still
//   one pair, its lots walked once, where B's were walked twice (GOLD 3 of 3, GOLDM -25 of -25);
// - a contract the master holds twice (stored again, or with another lot) is one contract of the trades' lots,
//   where A's GOLD lots doubled (6 for 3) and the copy with another lot made a second position.
TEST(McxSpanRun, AMasterRowStoredTwiceChangesNothing) {
    const struct {
        const char* name;
        const char* table;
        const char* rows;
    } cases[] = {
        {"a benefit pair", "MARGINBENMST (EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2)", "('NCDEX', 'GOLD', 2, 'GOLDM', 10)"},
        {"a contract", "COCONTRACTS (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT)",
         "('MCX', 'GOLD10FEB', 'GOLD', '2010-02-19', 10), ('MCX', 'GOLD10MAR', 'GOLD', '2010-03-19', 5)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestCompany c;
        addMcxDay(c);
        // The table entry already carries its column list, so the owner is put in front by hand
        // instead of through c.table.
        c.db().exec("INSERT INTO " + c.owner() + "." + k.table + " VALUES " + k.rows);
        ASSERT_FALSE(calculateMcx(c, {}, false).refused());
        // Both copies of the master must lead to the usual lots. Dividing A's March trade by the
        // second lot of 5 would give -4 in place of -2.
        EXPECT_EQ(mcxOpenContracts(c), kAllContracts);
        EXPECT_EQ(mcxSymbolMargins(c), kAllMargins);
    }
}

// Some trade files leave blanks about the symbol ("GOLD ", " GOLD"): such a trade is of its symbol's open contract,
// scanned by its symbol's risk parameters and netted into its symbol's benefit, as though stored trimmed; and the
// short option minimum and the net option value count it with its symbol's.
TEST(McxSpanRun, ASymbolStoredWithBlanksIsOfItsSymbol) {
    test::TestCompany c;
    addMcxDay(c);
    // The two quantities pick out A's March trade and B's second February trade. A gets a blank
    // after the symbol and B one before it, so both ends are covered.
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET SYMBOL = CASE CLIENTCODE WHEN 'A' THEN 'GOLD ' ELSE ' GOLD' END"
                " WHERE SYMBOL = 'GOLD' AND TRN_QTY IN (-20, -5)");
    ASSERT_FALSE(calculateMcx(c, {}, false).refused());
    EXPECT_EQ(mcxOpenContracts(c).join('\n').toStdString(), kAllContracts.join('\n').toStdString());
    EXPECT_EQ(mcxSymbolMargins(c).join('\n').toStdString(), kAllMargins.join('\n').toStdString());

    // A second company, so that the option parameters and trades do not mix with the day above.
    test::TestCompany o;
    addMcxRisk(o, {.symbol = "GOLD", .instrumentType = "S", .indexType = "OPT", .spread = "4"});
    addMcxRisk(o, {.symbol = "GOLD", .instrumentType = "C", .indexType = "OPT", .expDate = kFeb, .price = "12", .strike = "100",
                .callPut = "C"});
    // The -5 has a blank after the symbol and the 2 one before it. They net to -3 only if both are
    // read as GOLD.
    o.db().exec("INSERT INTO " + o.table("COTRNMAST") +
                " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, TRN_QTY,"
                " TRADESTATUS) VALUES ('2010-01-04', 'MCX', 'A', 'OPTFUT', 'GOLD ', '2010-02-19', 100, 'CE', -5, '11'),"
                " ('2010-01-04', 'MCX', 'A', 'OPTFUT', ' GOLD', '2010-02-19', 100, 'CE', 2, '11')");
    const McxSpan work(o.session());
    EXPECT_EQ(work.SOM("A", "GOLD", kMcxDay).toExactText().toStdString(), "-12") << "-3 at 4";
    EXPECT_EQ(work.NOV("A", "GOLD", kMcxDay).toExactText().toStdString(), "-36") << "-3 at 12";
}

// The run scans futures alone: an option whose array is priced 0 that day is still not valued.
TEST(McxSpanRun, AnOptionPositionIsNotScanned) {
    test::TestCompany c;
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A', 'Client A')");
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT) VALUES"
                " ('MCX', 'GOLD10FEBCE', 'GOLD', '2010-02-19', 10)");
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE,"
                " SECURITYNAME, TRN_QTY, TRADESTATUS) VALUES"
                " ('2010-01-05', 'MCX', 'A', 'OPTFUT', 'GOLD', '2010-02-19', 0, 'CE', 'GOLD10FEBCE', 50, '11')");
    // Arrays for the future and for the option both exist in the month of the position. Its 5 lots
    // would give 4000 from the first or 2500 from the second if either were used.
    addMcxRisk(c, {.symbol = "GOLD", .expDate = kFeb, .scenario = mcxScenarios(-700, 100)});
    addMcxRisk(c, {.symbol = "GOLD", .indexType = "OPT", .expDate = kFeb, .scenario = mcxScenarios(500, 0), .callPut = "C"});
    ASSERT_FALSE(calculateMcx(c, {}, false).refused());
    // The position still gets its margin row, with 0 and no benefit.
    EXPECT_EQ(mcxSymbolMargins(c), QStringList{"2010-01-05 A GOLD 0.00 0.00 -"});
}

TEST(McxSpanRun, WithoutPostingOrForOneClient) {
    test::TestCompany c;
    addMcxDay(c);
    addMcxMargins(c);
    const QStringList before = postingRows(c);
    // Called without an answer: a run that posts nothing must not ask, even though the day has
    // MG13 and RS13 rows.
    ASSERT_FALSE(calculateMcx(c, {}, false).refused());
    EXPECT_EQ(mcxSymbolMargins(c), kAllMargins);
    EXPECT_EQ(postingRows(c), before) << "no posting rows asked for: the day's margins untouched";

    QStringList asked;
    // For B alone the question names just B's row. A's MG13 row is neither counted nor replaced.
    ASSERT_FALSE(calculateMcx(c, "B", true, true, &asked).refused());
    EXPECT_EQ(asked, (QStringList{"The margins of MCX for 05-01-2010 hold 1 RS13 rows, which this calculation replaces"
                                  " with SH13 rows. Replace them?"}));
    EXPECT_EQ(mcxOpenContracts(c), kAllContracts.mid(3, 3)) << "the work tables hold the one client alone";
    EXPECT_EQ(mcxSymbolMargins(c), kAllMargins.mid(2, 3));
    // A keeps the old row of 1.00 beside B's new one, because posting for one client touches that
    // client alone.
    EXPECT_EQ(postingRows(c), (QStringList{"2010-01-04 MCX MG13 A 4.00", "2010-01-05 MCX MG13 A 1.00",
                                           "2010-01-05 MCX SH13 B 1900.00 0.00 1900.00 1900.00",
                                           "2010-01-05 NCDEX MG13 A 5.00"}));

    // A near expiry scans February apart and leaves it out of the spread: A's GOLD is 2400 + 1400.
    ASSERT_FALSE(calculateMcx(c, "A", false, std::nullopt, nullptr, kMcxAsOn, "190210").refused());
    // 3 long lots at 800 and 2 short at 700 are now added, not netted. With February left out
    // there is one expiry and no spread charge. The pair is still exact, so the benefit is 75
    // percent of 3800. The date is typed here as six digits.
    EXPECT_EQ(mcxSymbolMargins(c).first(), "2010-01-05 A GOLD 3800.00 0.00 2850.00");
}

TEST(McxSpanRun, RefusalsWriteNothing) {
    test::TestCompany c;
    addMcxDay(c);
    addMcxMargins(c);
    // Fills the tables first, so that a refused run which had already emptied them would be
    // noticed.
    ASSERT_FALSE(calculateMcx(c, {}, false).refused());
    const auto snapshot = [&] { return mcxOpenContracts(c) + mcxSymbolMargins(c) + postingRows(c); };
    const QStringList before = snapshot();
    // An empty date, a day that does not exist, a word, and last a good date with a bad near
    // expiry.
    const std::pair<QString, QString> badDates[] = {{"", ""}, {"31-02-2010", ""}, {"tomorrow", ""}, {kMcxAsOn, "30-02-2010"}};
    for (const auto& [date, near] : badDates) {
        const auto done = calculateMcx(c, {}, true, std::nullopt, nullptr, date, near);
        ASSERT_TRUE(done.refused()) << date.toStdString();
        EXPECT_EQ(done.refusal().text, "Invalid Date");
        // The refusal names the field to go back to: Text1 for the as-on date, Text4 for the near
        // expiry.
        EXPECT_EQ(done.refusal().field, near.isEmpty() ? "Text1" : "Text4");
    }
    EXPECT_TRUE(calculateMcx(c, {}, true, false).refused()) << "No keeps the day's rows";
    EXPECT_EQ(snapshot(), before);
    // A client without an open position: nothing calculated, and the day's rows are not replaced by none.
    const auto none = calculateMcx(c, "NOSUCH", true, true);
    ASSERT_TRUE(none.refused());
    EXPECT_EQ(none.refusal().text, "No open position of MCX for NOSUCH on 05-01-2010: no margin was calculated.");
    EXPECT_EQ(snapshot(), before);

    test::ScriptedUi ui;
    Session other(ui, c.session().settings());
    other.USER = c.owner();
    // The lock has to be held by another connection to stand in the way of the run, so this
    // session gets one of its own.
    other.con3 = c.openSecondConnection(test::uniqueName("mcxspan"));
    {
        // The lock is taken inside this transaction, and the block ends it before the connection
        // is closed.
        Transaction running(other.con3);
        ASSERT_TRUE(margins::TakeMarginRunLock(other));
        const auto done = calculateMcx(c, {}, false);
        ASSERT_TRUE(done.refused());
        EXPECT_EQ(done.refusal().text, margins::kMarginRunBusy);
    }
    other.con3.close();

    // A margin entry of the day in the party ledger means that the margin has been posted, and the
    // run must then refuse. It is stored last, as it would stop the posting runs above as well.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, VALUE_DATE, EXCHANGE, BILLNO, TRN_TYPE, NARR, DEBIT)"
                " VALUES ('A', '2010-01-05', '2010-01-05', 'MCX', 'COMarg', 'M', 'Margin', 5)");
    const auto posted = calculateMcx(c, {}, true);
    ASSERT_TRUE(posted.refused());
    EXPECT_EQ(posted.refusal().text, "Margin Posted for this Date! Can't Delete Now!");
    EXPECT_EQ(snapshot(), before);
}

// Makes one table statement at a time fail and expects the tables as they were, which holds only
// if the whole run is one transaction.
TEST(McxSpanRun, AFailureAfterAnyStepLeavesEveryTableAsBefore) {
    test::TestCompany c;
    addMcxDay(c);
    addMcxMargins(c);
    // A run for A alone leaves contents that differ from a full run's, so a step of the failed run
    // that stayed behind would show.
    ASSERT_FALSE(calculateMcx(c, "A", false).refused());
    c.db().exec("CREATE FUNCTION " + c.owner() + ".fail_step() RETURNS trigger LANGUAGE plpgsql AS"
                " $$BEGIN RAISE EXCEPTION 'step failed'; END$$");
    const auto snapshot = [&] { return mcxOpenContracts(c) + QStringList{"|"} + mcxSymbolMargins(c) + QStringList{"|"} + postingRows(c); };
    const QStringList before = snapshot();
    // The statements by which the run empties, fills and updates its tables. A new writing step
    // belongs in this list too.
    const std::pair<const char*, const char*> steps[] = {
        {"NETPOS", "DELETE"},       {"SYMBOLMARGIN", "DELETE"}, {"NETPOS", "INSERT"},   {"SYMBOLMARGIN", "INSERT"},
        {"NETPOS", "UPDATE"},       {"FOMARGIN", "DELETE"},     {"FOMARGIN", "INSERT"},
    };
    for (const auto& [table, event] : steps) {
        SCOPED_TRACE(std::string(event) + " " + table);
        // A trigger after the statement fires once its rows are changed, so the failing step's own
        // work has to be undone along with the earlier steps. In PostgreSQL a statement trigger
        // fires even if no row was touched.
        c.db().exec(QString("CREATE TRIGGER fail_step AFTER %1 ON %2 FOR EACH STATEMENT EXECUTE FUNCTION %3.fail_step()")
                        .arg(event, c.table(table), c.owner()));
        EXPECT_THROW(calculateMcx(c, {}, true, true), DbError);
        // Dropped before the next step, or the following run would fail at this table again and
        // not at the one under test.
        c.db().exec("DROP TRIGGER fail_step ON " + c.table(table));
        EXPECT_EQ(snapshot(), before);
    }
}

// The window's operations in the order the calculation calls them, one statement at a time, on the NETPOS that
// the run filled: what the in-memory run must give.
void runByOperations(test::TestCompany& c, const QDate& day, const QDate& near) {
    const McxSpan work(c.session());
    // Clears what the run decided but keeps its lot counts, which the operations take as their
    // input.
    c.db().exec("UPDATE " + c.table("NETPOS") + " SET MGN_QTY = NULL, BEN_FLAG = NULL");
    c.db().exec("DELETE FROM " + c.table("SYMBOLMARGIN"));
    const auto pairs = c.db().rows("SELECT DISTINCT CODE, SYMBOL FROM " + c.table("NETPOS") + " ORDER BY CODE, SYMBOL");
    // All margins must be stored before the benefits, since the exact pairs take their share from
    // SPAN.
    for (const Row& p : pairs)
        c.db().exec("INSERT INTO " + c.table("SYMBOLMARGIN") + " (WDATE, CLIENTCD, SYMBOL, SPAN, MTMVALUE)"
                    " VALUES ($1::date, $2::text, $3::text, $4::numeric, 0)",
                    {day, p.text("CODE"), p.text("SYMBOL"),
                     work.SpanMargin(p.text("CODE"), p.text("SYMBOL"), day, near, QtyColumn::MKTLOT).toSqlText()});
    // A fixed order is needed because pairs that share a symbol compete for its lots, and another
    // order can place them differently.
    const auto benefitPairs = c.db().rows("SELECT DISTINCT SYMBOL1, SYMBOL2, LOTRATIO1, LOTRATIO2 FROM " +
                                          c.table("MARGINBENMST") + " ORDER BY SYMBOL1, SYMBOL2, LOTRATIO1, LOTRATIO2");
    for (const Row& client : c.db().rows("SELECT DISTINCT CODE FROM " + c.table("NETPOS") + " ORDER BY CODE")) {
        const QString code = client.text("CODE");
        // All the exact pairs come before the first walk, so that lots flagged by a later pair are
        // not walked by an earlier one.
        for (const Row& b : benefitPairs)
            work.MarginBenCal(code, b.text("SYMBOL1"), b.text("SYMBOL2"), b.integer("LOTRATIO1"), b.integer("LOTRATIO2"));
        for (const Row& b : benefitPairs)
            work.MarginBenCal_Other(code, b.text("SYMBOL1"), b.text("SYMBOL2"), b.integer("LOTRATIO1"),
                                    b.integer("LOTRATIO2"));
        // Last, when all walks of the client are done. Symbols with no placed lots are left out
        // and keep an empty benefit, and no near expiry is passed even if the run had one.
        for (const Row& s : c.db().rows("SELECT DISTINCT SYMBOL FROM " + c.table("NETPOS") +
                                            " WHERE CODE = $1::text AND EXCHANGE = 'MCX' AND COALESCE(MGN_QTY, 0) <> 0",
                                        {code}))
            c.db().exec("UPDATE " + c.table("SYMBOLMARGIN") + " SET SPAN_BEN = 0.75 * $3::numeric"
                        " WHERE CLIENTCD = $1::text AND SYMBOL = $2::text",
                        {code, s.text("SYMBOL"),
                         work.SpanMargin(code, s.text("SYMBOL"), day, {}, QtyColumn::MGN_QTY).toSqlText()});
    }
}

// Compares two ways to the same result on sixty clients: the run, which works in memory, and the
// operations, which go through the database statement by statement.
TEST(McxSpanRun, InMemoryEqualsTheOneClientOperationsOnAGeneratedDay) {
    test::TestCompany c;
    const QStringList symbols{"GOLD", "GOLDM", "SILVER", "SILVERM", "ZINC"};
    const QDate months[] = {kFeb, kMar, kApr};
    for (int s = 0; s < symbols.size(); ++s) {
        for (int m = 0; m < 3; ++m) {
            // First value and step change with symbol and month, so that long and short months do
            // not cancel evenly. For the second symbol in April the array starts at -285 and rises
            // by 47.
            addMcxRisk(c, {.symbol = symbols[s], .expDate = months[m], .scenario = mcxScenarios(-300 + 37 * s - 11 * m, 41 + 3 * m)});
            // An older day's row that the latest one replaces.
            addMcxRisk(c, {.symbol = symbols[s], .expDate = months[m], .scenario = mcxScenarios(9999, 0), .wdate = QDate(2010, 1, 4)});
        }
        addMcxRisk(c, {.symbol = symbols[s], .instrumentType = "S", .spread = QString::number(100 + 17.5 * s)});
        // The lots are 1, 5, 9, 1 and 5 in the order of the symbols. The trades below use the same
        // formula for their units, so each one is a whole number of lots.
        c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, MKTLOT)"
                    " SELECT 'MCX', $1::text || m, $1::text, $2::int FROM generate_series(0, 2) m",
                    {symbols[s], 1 + s % 3 * 4});
    }
    // GOLDM stands in two pairs, which makes the order of the pairs and the adding up of walks
    // count.
    c.db().exec("INSERT INTO " + c.table("MARGINBENMST") + " (EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2) VALUES"
                " ('MCX', 'GOLD', 1, 'GOLDM', 10), ('MCX', 'SILVER', 1, 'SILVERM', 3), ('MCX', 'GOLDM', 1, 'ZINC', 2)");
    // 60 clients, each symbol in one to three months, long or short, some an option; every fifth client holds GOLD
    // and GOLDM at the exact ratio.
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, SECURITYNAME, TRN_QTY,"
                " TRADESTATUS)"
                " SELECT '2010-01-05', 'MCX', 'C' || lpad(cl::text, 3, '0'), CASE WHEN (cl + s + m) % 11 = 0 THEN 'OPTFUT'"
                " ELSE 'FUTCOM' END, (ARRAY['GOLD','GOLDM','SILVER','SILVERM','ZINC'])[s + 1],"
                " (ARRAY[date '2010-02-19', date '2010-03-19', date '2010-04-20'])[m + 1], 0,"
                " (ARRAY['GOLD','GOLDM','SILVER','SILVERM','ZINC'])[s + 1] || m,"
                " (1 + s % 3 * 4) * CASE WHEN cl % 5 = 0 AND s < 2 THEN (CASE WHEN s = 0 THEN 1 ELSE -10 END)"
                "   ELSE ((cl * 7 + s * 13 + m * 5) % 25 - 12) END, '11'"
                " FROM generate_series(0, 59) cl, generate_series(0, 4) s, generate_series(0, 2) m"
                " WHERE (cl + s * 3 + m) % 4 <> 3 AND NOT (cl % 5 = 0 AND s < 2 AND m > 0)");
    // Joins open contracts and margins into one list, since offsets, flags, SPAN and benefit must
    // all agree.
    const auto state = [&] {
        return lines(c, "SELECT concat_ws(' ', CODE, SYMBOL, EXPIRYDATE, INSTRUMENT_TYPE, MKTLOT, COALESCE(MGN_QTY::text, '-'),"
                        " COALESCE(BEN_FLAG, '-')) FROM " + c.table("NETPOS") + " ORDER BY 1") +
               lines(c, "SELECT concat_ws(' ', CLIENTCD, SYMBOL, SPAN, COALESCE(SPAN_BEN::text, '-')) FROM " +
                            c.table("SYMBOLMARGIN") + " ORDER BY 1");
    };
    // The second pass starts from the tables as the operations left them, and the run has to
    // replace those too.
    for (const QString& near : {QString(), QString("19-02-2010")}) {
        SCOPED_TRACE(near.toStdString());
        ASSERT_FALSE(calculateMcx(c, {}, false, std::nullopt, nullptr, kMcxAsOn, near).refused());
        const QStringList inMemory = state();
        // These three checks make sure that the day really has exact pairs, walked lots and more
        // than a hundred margins above zero. Otherwise two empty results could agree.
        ASSERT_GT(c.db().scalar("SELECT count(*) FROM " + c.table("NETPOS") + " WHERE BEN_FLAG = 'Y'").toInt(), 0);
        ASSERT_GT(c.db().scalar("SELECT count(*) FROM " + c.table("NETPOS") + " WHERE MGN_QTY <> 0").toInt(), 0);
        ASSERT_GT(c.db().scalar("SELECT count(*) FROM " + c.table("SYMBOLMARGIN") + " WHERE SPAN > 0").toInt(), 100);
        // An empty text gives an invalid date, which means no near expiry.
        runByOperations(c, kMcxDay, QDate::fromString(near, "dd-MM-yyyy"));
        EXPECT_EQ(state(), inMemory);
    }
}

// The example seed as psql runs it with -v owner=...: twice, since it adds nothing twice.
TEST(McxSpanRun, TheExampleSeedCalculates) {
    test::TestCompany c;
    QFile file(QString(TARVEX_TESTS_DIR) + "/../examples/margins/mcx_span_seed.sql");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString sql = QString::fromUtf8(file.readAll());
    // Comment lines go first, because a semicolon at the end of one would split the file in the
    // wrong place.
    sql.remove(QRegularExpression("^--[^\n]*\n", QRegularExpression::MultilineOption));
    // Puts in the quoted schema name where psql would fill in its variable.
    sql.replace(":owner.", quoteIdentifier(schemaNameOf(c.owner())) + ".");
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& statement : sql.split(QRegularExpression(";\\s*\n"), Qt::SkipEmptyParts))
            if (!statement.trimmed().isEmpty()) c.db().exec(statement);
    // No answer is prepared, so the seed must not contain margins that the run would have to ask
    // about.
    ASSERT_FALSE(calculateMcx(c, {}, true).refused());
    EXPECT_EQ(postingRows(c), (QStringList{"2010-01-05 MCX SH13 MC1 460.00 0.00 460.00 460.00",
                                           "2010-01-05 MCX SH13 MC2 1900.00 0.00 1900.00 1900.00",
                                           "2010-01-05 MCX SH13 MC3 701.75 0.00 701.75 701.75"}));
}

TEST(McxSpanReport, ShowAndTheReportInBothModes) {
    test::TestCompany c;
    addMcxDay(c);
    ASSERT_FALSE(calculateMcx(c, {}, false).refused());
    // Takes the path from the margin lines through the report layout and the page breaks to plain
    // text, so a change in any of them shows against the stored files.
    const auto text = [&](bool bySymbol) {
        return report::renderText(report::paginate(margins::SpanMarginRP(kMcxDay, margins::McxMarginLines(c.session(), kMcxDay, bySymbol))));
    };
    test::expectMatchesReference(text(false), "margins/fixtures/mcx_span_clientwise.txt");
    test::expectMatchesReference(text(true), "margins/fixtures/mcx_span_symbolwise.txt");
    // The MCX window's report takes the client-wise report's printer and sheet.
    EXPECT_EQ(margins::SpanMarginRP(kMcxDay, margins::McxMarginLines(c.session(), kMcxDay, true)).layout.print.paperMillimetres,
              QSizeF(350, 330));
}

// Drives the window by its controls and follows the messages, the grid, the view and the printed
// file. The steps build on one another: the lines shown and the report come from the margins
// calculated first.
TEST(McxSpanWindow, CalculateShowViewAndPrint) {
    test::TestCompany c;
    addMcxDay(c);
    SPAN_MCX window(c.session());
    EXPECT_EQ(window.windowTitle(), "Span Calculation ( MCX )");
    auto* grid = window.findChild<EditGrid*>("FGrid1");
    // The window opens in the client-wise mode, and the first grid lines below depend on that.
    ASSERT_TRUE(window.findChild<QRadioButton*>("Option1")->isChecked());
    window.findChild<QLineEdit*>("Text1")->setText(kMcxAsOn);
    window.findChild<QCheckBox*>("Check1")->setChecked(true);
    window.findChild<QPushButton*>("Command3")->click();
    // Column 0 is left out. Columns 1 to 6 are read as code, name, symbol, span, exposure and
    // total.
    const auto gridLines = [&] {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << QStringList{grid->text(r, 1), grid->text(r, 2), grid->text(r, 3), grid->text(r, 4), grid->text(r, 5),
                               grid->text(r, 6)}.join("|");
        return out;
    };
    window.findChild<QPushButton*>("Command6")->click();
    // Client-wise lines leave the symbol empty and add up the client's symbols. NOPARTY does not
    // appear.
    EXPECT_EQ(gridLines(), (QStringList{"A|Client A||500.00|0.00|500.00", "B|Client B||1900.00|0.00|1900.00"}));
    window.findChild<QRadioButton*>("Option2")->setChecked(true);
    window.Show();
    // Symbol-wise, A has two lines and B three, SILVER's zero among them.
    EXPECT_EQ(gridLines().size(), 5);
    window.findChild<QPushButton*>("Command5")->click();
    window.fosumm_export();
    // No margins exist for this day. Show must clear the earlier lines down to one blank row and
    // say so, and not leave the figures of the 5th under the new date.
    window.findChild<QLineEdit*>("Text1")->setText("06-01-2010");
    window.Show();
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->text(0, 1), "");
    // One modal for the one view, and two messages: the calculation and the day without margins.
    // View and export add none of their own.
    EXPECT_EQ(c.ui().modalsShown, (QStringList{"FrmMG13"}));
    EXPECT_EQ(c.ui().texts(), (QStringList{"Margin Calculated Successfully", margins::kMarginNotCalculated}))
        << c.ui().texts().join("|").toStdString();
    // The three SH13 rows show that the ticked Check1 was passed on as the wish to post.
    EXPECT_EQ(postingRows(c).size(), 3);
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // Kept for the checks below, which must find the file unchanged.
    const QByteArray printed = report.readAll();
    // A symbol name can come from the symbol-wise report alone, so the mode chosen in the window
    // reached the file.
    EXPECT_TRUE(printed.contains("GOLDM"));
    report.close();

    // A date that is no date is refused once, and neither View nor Dos Print then shows or writes a report.
    for (const QString& typed : {QString("31-02-2010"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        // Forgets the earlier messages and modals, so that the counts below belong to this date
        // alone.
        c.ui().clear();
        window.findChild<QLineEdit*>("Text1")->setText(typed);
        window.findChild<QPushButton*>("Command5")->click();
        window.findChild<QPushButton*>("Command4")->click();
        // One message for each of the two buttons, so neither reports the same bad date twice.
        EXPECT_EQ(c.ui().texts(), (QStringList{"Invalid Date", "Invalid Date"}));
        EXPECT_TRUE(c.ui().modalsShown.isEmpty()) << c.ui().modalsShown.join('|').toStdString();
        // Opened afresh after the clicks, so that the contents read are those of the file as it
        // now stands.
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        EXPECT_EQ(report.readAll(), printed) << "report.txt kept the last report";
        report.close();
    }

    // A day not calculated: said as Show says it, nothing viewed, written or printed.
    c.ui().clear();
    window.findChild<QLineEdit*>("Text1")->setText("06-01-2010");
    window.findChild<QPushButton*>("Command5")->click();
    window.findChild<QPushButton*>("Command4")->click();
    // Both buttons give the same message, and the checks that follow make sure that neither an
    // empty report was shown nor the last one overwritten.
    EXPECT_EQ(c.ui().texts(), (QStringList{margins::kMarginNotCalculated, margins::kMarginNotCalculated}));
    EXPECT_TRUE(c.ui().modalsShown.isEmpty()) << c.ui().modalsShown.join('|').toStdString();
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), printed) << "report.txt kept the last report";
}

}  // namespace
}  // namespace tarvex
