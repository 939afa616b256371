#include "margins/daily_margin.h"
#include "margins/daily_margin_window.h"
#include "margins/margin_percent.h"

#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/report/report_table.h"
#include "platform/report/report_viewer.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using margins::DailyMarginRequest;

const QDate kDailyDay(2010, 1, 5);
const QDate kDailyPrev(2010, 1, 4);

// The report's rows, one text each: every field in order, numbers as the database gives them.
QStringList reportRows(const report::ReportTable& table) {
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (const QVariant& v : table.row(r))
            cells << (v.typeId() == QMetaType::QDate ? v.toDate().toString("dd-MM-yyyy") : v.toString());
        rows << cells.join(' ');
    }
    return rows;
}

QStringList columnNames(const report::ReportTable& table) {
    QStringList names;
    for (const report::ReportColumn& c : table.columns()) names << c.name.toUpper();
    return names;
}

void exec(test::TestCompany& c, QString sql) { c.db().exec(sql.replace("{T}", c.owner() + ".")); }

// NCDEX: C1 long in CHANA on both days, with a leg carried forward and two without a status (NULL, empty) that
// count on neither; C2 with two MG13 rows of the day and a short position in a contract without a price; C3 with a position and no MG13 row; the
// exchange's own counter-entry; an MCX margin of C1 that is not NCDEX's.
void addNcdexBook(test::TestCompany& c) {
    exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'One'), ('C2', 'Two'), ('C3', 'Three'), ('NCDEX', 'Exchange')");
    exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME,"
            " TRN_QTY, MULTIPLIER, TRADESTATUS) VALUES"
            " ('2010-01-04', 'NCDEX', 'C1', 'FUTCOM', 'CHANA', '2010-01-20', 'FUTCOMCHANA20JAN2010', 10, 10, '11'),"
            " ('2010-01-04', 'NCDEX', 'C1', 'FUTCOM', 'CHANA', '2010-01-20', 'FUTCOMCHANA20JAN2010', 99, 10, 'CF'),"
            " ('2010-01-04', 'NCDEX', 'C1', 'FUTCOM', 'CHANA', '2010-01-20', 'FUTCOMCHANA20JAN2010', 77, 10, NULL),"
            " ('2010-01-04', 'NCDEX', 'C1', 'FUTCOM', 'CHANA', '2010-01-20', 'FUTCOMCHANA20JAN2010', 55, 10, ''),"
            " ('2010-01-05', 'NCDEX', 'C1', 'FUTCOM', 'CHANA', '2010-01-20', 'FUTCOMCHANA20JAN2010', -4, 10, '11'),"
            " ('2010-01-05', 'NCDEX', 'C2', 'FUTCOM', 'GUAR', '2010-02-20', 'FUTCOMGUAR20FEB2010', -5, 100, '11'),"
            " ('2010-01-05', 'NCDEX', 'C2', 'FUTCOM', 'CHANA', '2010-01-20', 'FUTCOMCHANA20JAN2010', 2, 10, '11'),"
            " ('2010-01-05', 'NCDEX', 'C3', 'FUTCOM', 'CHANA', '2010-01-20', 'FUTCOMCHANA20JAN2010', 1, 10, '11'),"
            " ('2010-01-05', 'NCDEX', 'NCDEX', 'FUTCOM', 'CHANA', '2010-01-20', 'FUTCOMCHANA20JAN2010', -9, 10, '11')");
    exec(c, "INSERT INTO {T}CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) VALUES"
            " ('2010-01-05', 'NCDEX', 'FUTCOMCHANA20JAN2010', 2500), ('2010-01-04', 'NCDEX', 'FUTCOMCHANA20JAN2010', 2400)");
    exec(c, "INSERT INTO {T}DLYMGN (MDATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, PREEXP, ADDMARGL, ADDMARGS) VALUES"
            " ('2010-01-05', 'FUTCOM', 'CHANA', '2010-01-20', 2, 5, 3), ('2010-01-05', 'FUTCOM', 'GUAR', '2010-02-20', NULL, 4, 6),"
            " ('2010-01-04', 'FUTCOM', 'CHANA', '2010-01-20', 1, 10, NULL)");
    exec(c, "INSERT INTO {T}FOMARGIN (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN, MTMVALUE) VALUES"
            " ('2010-01-05', 'NCDEX', 'MG13', 'C1', 1000, 200), ('2010-01-04', 'NCDEX', 'MG13', 'C1', 900, NULL),"
            " ('2010-01-05', 'NCDEX', 'MG13', 'C2', 500, 50), ('2010-01-05', 'NCDEX', 'MG13', 'C2', 300, 30),"
            " ('2010-01-05', 'NCDEX', 'SH13', 'C3', 700, 70), ('2010-01-05', 'MCX', 'MG13', 'C1', 5000, 500),"
            " ('2010-01-05', 'NCDEX', 'MG13', 'NCDEX', 1, 1)");
}

TEST(DailyMarginNcdex, TheDayAndThePreviousDayOfEachClientWithItsMarginsSummed) {
    test::TestCompany c;
    addNcdexBook(c);
    const report::ReportTable table =
        margins::DailyMarginRows(c.session(), {.exchange = "NCDEX", .day = kDailyDay, .previous = kDailyPrev});
    EXPECT_EQ(columnNames(table), (QStringList{"EXCH", "MDATE", "CODE", "PAR_NAME", "EXPOSURE", "TOTMARGIN", "SPAN", "EXPOMGN",
                                               "PRE_EXP", "ADDMGN_LONG", "ADDMGN_SHORT", "FLAG"}));
    // C1 on the day: 6 x 10 x 2500 = 150000, pre-expiry 2 %, long 5 %; the day before 10 x 10 x 2400 at 1 % and 10 %.
    // C2: GUAR has no price (exposure 0) beside CHANA 2 x 10 x 2500; its two MG13 rows summed once.
    const QStringList rows = reportRows(table);
    ASSERT_EQ(rows.size(), 3);
    const struct {
        const char* code;
        const char* date;
        const char* exposure;
        const char* total;
        const char* span;
        const char* expo;
        const char* pre;
        const char* longMargin;
        const char* shortMargin;
        const char* flag;
    } expected[] = {
        {"C1", "05-01-2010", "150000", "8700", "1000", "200", "3000", "7500", "0", "C"},
        {"C1", "04-01-2010", "240000", "24900", "900", "0", "2400", "24000", "0", "P"},
        {"C2", "05-01-2010", "50000", "3380", "800", "80", "1000", "2500", "0", "C"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const QVariantList& row = table.row(static_cast<int>(i));
        SCOPED_TRACE(rows[static_cast<int>(i)].toStdString());
        EXPECT_EQ(row[0].toString(), "NCDEX");
        EXPECT_EQ(row[1].toDate().toString("dd-MM-yyyy"), e.date);
        EXPECT_EQ(row[2].toString(), e.code);
        for (int f = 4; f <= 10; ++f) {
            const char* values[] = {e.exposure, e.total, e.span, e.expo, e.pre, e.longMargin, e.shortMargin};
            EXPECT_EQ(Decimal::fromText(row[f].toString()), Decimal::fromText(values[f - 4])) << "field " << f;
        }
        EXPECT_EQ(row[11].toString(), e.flag);
    }

    // Without a previous date the day alone; a client range of C2 alone.
    EXPECT_EQ(margins::DailyMarginRows(c.session(), {.exchange = "NCDEX", .day = kDailyDay}).rowCount(), 2);
    const report::ReportTable one = margins::DailyMarginRows(
        c.session(), {.exchange = "NCDEX", .day = kDailyDay, .previous = kDailyPrev, .clientFrom = "C2", .clientTo = "C2"});
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.row(0)[2].toString(), "C2");
    EXPECT_EQ(margins::DailyMarginRows(c.session(), {.exchange = "NCDEX", .day = kDailyDay, .clientFrom = "C1"}).rowCount(), 0)
        << "a first client without a last matches none";
}

// The legs are grouped in three ranges of the account codes (here below A2, A2 to A3, A4 on): a client at a
// range's first code, or in any range, shows once with its whole position; a leg without a code, or of a code
// without an account, shows nowhere.
TEST(DailyMarginNcdex, EveryClientIsListedOnceWhicheverRangeOfCodesItFallsIn) {
    test::TestCompany c;
    exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) SELECT 'A' || i, 'Client ' || i FROM generate_series(1, 6) i");
    // Each client's position of i lots in two legs; B9 and the leg without a code have margins but no account.
    exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME,"
            " TRN_QTY, MULTIPLIER, TRADESTATUS) SELECT '2010-01-05', 'NCDEX', code, 'FUTCOM', 'CHANA', '2010-01-20',"
            " 'FUTCOMCHANA20JAN2010', q, 10, '11' FROM (SELECT 'A' || i AS code, i AS n FROM generate_series(1, 6) i"
            " UNION ALL VALUES ('B9', 7), (NULL, 8)) k, LATERAL (VALUES (k.n + 1), (-1)) l (q)");
    exec(c, "INSERT INTO {T}CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) VALUES"
            " ('2010-01-05', 'NCDEX', 'FUTCOMCHANA20JAN2010', 2500)");
    exec(c, "INSERT INTO {T}DLYMGN (MDATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, PREEXP, ADDMARGL, ADDMARGS) VALUES"
            " ('2010-01-05', 'FUTCOM', 'CHANA', '2010-01-20', 0, 0, 0)");
    exec(c, "INSERT INTO {T}FOMARGIN (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN, MTMVALUE) SELECT '2010-01-05', 'NCDEX',"
            " 'MG13', code, 100, 0 FROM (SELECT 'A' || i FROM generate_series(1, 6) i UNION ALL VALUES ('B9')) k (code)");
    const report::ReportTable table =
        margins::DailyMarginRows(c.session(), {.exchange = "NCDEX", .day = kDailyDay, .previous = kDailyPrev});
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << table.row(r)[2].toString() + " " + Decimal::fromText(table.row(r)[4].toString()).toText(0);
    EXPECT_EQ(rows, (QStringList{"A1 25000", "A2 50000", "A3 75000", "A4 100000", "A5 125000", "A6 150000"}));
}

// MCX: C1 bought GOLD on the day and brought a long from the previous day, both at the day's price; C2 is short
// in SILVER, a contract without percentages.
void addMcxBook(test::TestCompany& c) {
    exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'One'), ('C2', 'Two')");
    exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME,"
            " TRN_QTY, MULTIPLIER, TRADESTATUS) VALUES"
            " ('2010-01-05', 'MCX', 'C1', 'FUTCOM', 'GOLD', '2010-02-05', 'FUTCOMGOLD05FEB2010', 2, 100, '11'),"
            " ('2010-01-02', 'MCX', 'C1', 'FUTCOM', 'GOLD', '2010-02-05', 'FUTCOMGOLD05FEB2010', 1, 100, '12'),"
            " ('2010-01-02', 'MCX', 'C1', 'FUTCOM', 'GOLD', '2010-02-05', 'FUTCOMGOLD05FEB2010', 7, 100, 'BF'),"
            " ('2010-01-05', 'MCX', 'C2', 'FUTCOM', 'SILVER', '2010-03-05', 'FUTCOMSILVER05MAR2010', -1, 30, 'CL')");
    exec(c, "INSERT INTO {T}CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) VALUES"
            " ('2010-01-05', 'MCX', 'FUTCOMGOLD05FEB2010', 20000), ('2010-01-04', 'MCX', 'FUTCOMGOLD05FEB2010', 1),"
            " ('2010-01-05', 'MCX', 'FUTCOMSILVER05MAR2010', 40000)");
    exec(c, "INSERT INTO {T}DLYMGNMCX (SYMBOL, EXPIRYDATE, EXPMARGIN, ADDMARGL, ADDMARGS) VALUES ('GOLD', '2010-02-05', 5, 2, 1)");
}

TEST(DailyMarginMcx, PositionsAtTheDaysPricesWithTheContractsPercentages) {
    test::TestCompany c;
    addMcxBook(c);
    const struct {
        const char* name;
        QDate previous;
        QStringList rows;
    } cases[] = {
        {"with the previous date",
         kDailyPrev,
         {"MCX 05-01-2010 C1 One 6000000 420000 0 300000 0 120000 0 C", "MCX 05-01-2010 C2 Two 1200000 0 0 0 0 0 0 C"}},
        {"the day's trades alone", QDate(),
         {"MCX 05-01-2010 C1 One 4000000 280000 0 200000 0 80000 0 C", "MCX 05-01-2010 C2 Two 1200000 0 0 0 0 0 0 C"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const report::ReportTable table =
            margins::DailyMarginRows(c.session(), {.exchange = "MCX", .day = kDailyDay, .previous = k.previous});
        QStringList rows;
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList cells;
            for (const QVariant& v : table.row(r))
                cells << (v.typeId() == QMetaType::QDate ? v.toDate().toString("dd-MM-yyyy")
                          : Decimal::parse(v.toString()) ? Decimal::fromText(v.toString()).toText(0)
                                                         : v.toString());
            rows << cells.join(' ');
        }
        EXPECT_EQ(rows, k.rows);
    }
}

// Some trade files leave blanks about the symbol ("GOLD ", " GOLD"): such a leg is of its symbol's position and
// takes its symbol's percentages, as though stored trimmed; and Margin Percent lists its contract once, by the
// symbol trimmed.
TEST(DailyMarginMcx, ASymbolStoredWithBlanksIsOfItsSymbol) {
    test::TestCompany c;
    addMcxBook(c);
    const DailyMarginRequest r{.exchange = "MCX", .day = kDailyDay, .previous = kDailyPrev};
    const auto figures = [&] { return reportRows(margins::DailyMarginRows(c.session(), r)).join('\n').toStdString(); };
    const std::string trimmed = figures();
    ASSERT_NE(trimmed.find("C1 One 6000000"), std::string::npos) << trimmed;
    // C1's purchase of the day and its long carried from before.
    exec(c, "UPDATE {T}COTRNMAST SET SYMBOL = CASE TRADESTATUS WHEN '11' THEN 'GOLD ' ELSE ' GOLD' END"
            " WHERE CLIENTCODE = 'C1' AND TRADESTATUS IN ('11', '12')");
    EXPECT_EQ(figures(), trimmed);
    QStringList listed;
    for (const margins::MarginPercentRow& row : margins::ShowMarginPercents(c.session(), "MCX", kDailyDay, false))
        listed << "'" + row.symbol + "' " + row.expiry.toString("dd-MM-yyyy") + " " + row.expMargin;
    EXPECT_EQ(listed.join(", ").toStdString(), "'GOLD' 05-02-2010 5.00, 'SILVER' 05-03-2010 ");
    EXPECT_EQ(figures(), trimmed);
}

// An old company may hold a client's code twice in the master: on either exchange each client's margins show
// once, none of them summed twice.
TEST(DailyMargin, AClientStoredTwiceInTheMasterShowsOnce) {
    const struct {
        const char* exchange;
        void (*book)(test::TestCompany&);
    } cases[] = {{"NCDEX", addNcdexBook}, {"MCX", addMcxBook}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.exchange);
        test::TestCompany c;
        k.book(c);
        const DailyMarginRequest r{.exchange = k.exchange, .day = kDailyDay, .previous = kDailyPrev};
        const QStringList before = reportRows(margins::DailyMarginRows(c.session(), r));
        ASSERT_FALSE(before.isEmpty());
        test::storeAccountsTwice(c);
        EXPECT_EQ(reportRows(margins::DailyMarginRows(c.session(), r)), before);
    }
}

// A total is the sum of the margins printed beside it: exposure 1 x 1 x 100.10 = 100.10 at 5 % exposure margin and
// 5 % additional long margin gives 5.005 twice, printed 5.01 and 5.01, so the total is 10.02 (exactly 10.01).
TEST(DailyMarginMcx, TheTotalIsTheSumOfThePrintedMargins) {
    test::TestCompany c;
    exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C3', 'Three')");
    exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME,"
            " TRN_QTY, MULTIPLIER, TRADESTATUS) VALUES"
            " ('2010-01-05', 'MCX', 'C3', 'FUTCOM', 'GOLDM', '2010-02-05', 'FUTCOMGOLDM05FEB2010', 1, 1, '11')");
    exec(c, "INSERT INTO {T}CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) VALUES"
            " ('2010-01-05', 'MCX', 'FUTCOMGOLDM05FEB2010', 100.10)");
    exec(c, "INSERT INTO {T}DLYMGNMCX (SYMBOL, EXPIRYDATE, EXPMARGIN, ADDMARGL, ADDMARGS) VALUES ('GOLDM', '2010-02-05', 5, 5, 0)");
    const report::ReportTable table = margins::DailyMarginRows(c.session(), {.exchange = "MCX", .day = kDailyDay});
    ASSERT_EQ(table.rowCount(), 1);
    const QVariantList& row = table.row(0);
    EXPECT_EQ(Decimal::fromText(row[7].toString()), Decimal::fromText("5.01")) << "exposure margin";
    EXPECT_EQ(Decimal::fromText(row[9].toString()), Decimal::fromText("5.01")) << "additional long";
    EXPECT_EQ(Decimal::fromText(row[5].toString()), Decimal::fromText("10.02")) << "total";
}

// A client long 5,000 GOLD of multiplier 100 at 72,500 holds 3,625 crore of exposure: its 5 % exposure and
// additional long margins of 181.25 crore each print in full, with their total of 362.5 crore.
TEST(DailyMarginMcx, MarginsOfHundredsOfCroresPrintWhole) {
    test::TestCompany c;
    exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C3', 'Three')");
    exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME,"
            " TRN_QTY, MULTIPLIER, TRADESTATUS) VALUES"
            " ('2010-01-05', 'MCX', 'C3', 'FUTCOM', 'GOLD', '2010-02-05', 'FUTCOMGOLD05FEB2010', 5000, 100, '11')");
    exec(c, "INSERT INTO {T}CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) VALUES"
            " ('2010-01-05', 'MCX', 'FUTCOMGOLD05FEB2010', 72500)");
    exec(c, "INSERT INTO {T}DLYMGNMCX (SYMBOL, EXPIRYDATE, EXPMARGIN, ADDMARGL, ADDMARGS) VALUES ('GOLD', '2010-02-05', 5, 5, 0)");
    const QStringList page =
        report::pageLines(report::paginate(margins::codailymargin(c.session(), {.exchange = "MCX", .day = kDailyDay})), 0);
    const QString text = page.join('\n');
    EXPECT_FALSE(text.contains('*')) << text.toStdString();
    EXPECT_EQ(page.filter(QRegularExpression("^C3 +Three +05-01-2010 C +36250000000\\.00 +0\\.00 +1812500000\\.00 +0\\.00"
                                             " +1812500000\\.00 +0\\.00 +3625000000\\.00$"))
                  .size(),
              1)
        << text.toStdString();
}

// A future closing below zero (crude oil at -2,884) is still an exposure: long 10 of multiplier 100 holds
// 28,84,000.00 of it, its 5 % exposure and additional long margins 1,44,200.00 each, never margins below zero.
TEST(DailyMarginMcx, APriceBelowZeroIsAnExposureAllTheSame) {
    test::TestCompany c;
    exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C3', 'Three')");
    exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME,"
            " TRN_QTY, MULTIPLIER, TRADESTATUS) VALUES"
            " ('2010-01-05', 'MCX', 'C3', 'FUTCOM', 'CRUDEOIL', '2010-02-19', 'FUTCOMCRUDEOIL19FEB2010', 10, 100, '11')");
    exec(c, "INSERT INTO {T}CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) VALUES"
            " ('2010-01-05', 'MCX', 'FUTCOMCRUDEOIL19FEB2010', -2884)");
    exec(c, "INSERT INTO {T}DLYMGNMCX (SYMBOL, EXPIRYDATE, EXPMARGIN, ADDMARGL, ADDMARGS) VALUES ('CRUDEOIL', '2010-02-19', 5, 5, 0)");
    const report::ReportTable table = margins::DailyMarginRows(c.session(), {.exchange = "MCX", .day = kDailyDay});
    ASSERT_EQ(table.rowCount(), 1);
    const QVariantList& row = table.row(0);
    EXPECT_EQ(Decimal::fromText(row[4].toString()), Decimal::fromText("2884000")) << "exposure";
    EXPECT_EQ(Decimal::fromText(row[7].toString()), Decimal::fromText("144200")) << "exposure margin";
    EXPECT_EQ(Decimal::fromText(row[9].toString()), Decimal::fromText("144200")) << "additional long";
    EXPECT_EQ(Decimal::fromText(row[5].toString()), Decimal::fromText("288400")) << "total";
}

// Option series share a contract name and have a closing price each: a short call and a short put of one strike
// are two positions at their own prices, 2 x 100 x 40 + 2 x 100 x 30 = 14000, not one of -4 priced at every strike
// of the name (4 x 100 x (40 + 30 + 10) = 32000).
TEST(DailyMargin, AnOptionIsPricedAtItsOwnSeries) {
    for (const QString exchange : {"MCX", "NCDEX"}) {
        SCOPED_TRACE(exchange.toStdString());
        test::TestCompany c;
        exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'One')");
        exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE,"
                " STRIKEPRICE, SECURITYNAME, TRN_QTY, MULTIPLIER, TRADESTATUS) SELECT '2010-01-05', '" + exchange + "', 'C1',"
                " 'OPTFUT', 'CHANA', '2010-01-20', o, 6000, 'OPTFUTCHANA20JAN2010', -2, 100, '11' FROM unnest(ARRAY['CE', 'PE']) o");
        exec(c, "INSERT INTO {T}CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, OPTIONTYPE, CLOSPRICE) SELECT"
                " '2010-01-05', '" + exchange + "', 'OPTFUTCHANA20JAN2010', k, o, p FROM (VALUES (6000, 'CE', 40),"
                " (6000, 'PE', 30), (6200, 'CE', 10)) v (k, o, p)");
        exec(c, "INSERT INTO {T}DLYMGNMCX (SYMBOL, EXPIRYDATE, EXPMARGIN, ADDMARGS) VALUES ('CHANA', '2010-01-20', 10, 5)");
        exec(c, "INSERT INTO {T}DLYMGN (MDATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, ADDMARGS) VALUES"
                " ('2010-01-05', 'OPTFUT', 'CHANA', '2010-01-20', 5)");
        exec(c, "INSERT INTO {T}FOMARGIN (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN, MTMVALUE) VALUES"
                " ('2010-01-05', 'NCDEX', 'MG13', 'C1', 1000, 0)");
        const report::ReportTable table = margins::DailyMarginRows(c.session(), {.exchange = exchange, .day = kDailyDay});
        ASSERT_EQ(table.rowCount(), 1);
        const QVariantList& row = table.row(0);
        EXPECT_EQ(Decimal::fromText(row[4].toString()).toText(2), "14000.00") << "exposure";
        EXPECT_EQ(Decimal::fromText(row[10].toString()).toText(2), "700.00") << "additional short";
        if (exchange == "MCX") {
            EXPECT_EQ(Decimal::fromText(row[7].toString()).toText(2), "1400.00") << "exposure margin";
        }
    }
}

// An option exercised or assigned on its expiry day is closed that day, as a future is by its close-out leg: C1's
// long 2 calls of the day before, exercised on the day, bear no exposure at the day's price (2 x 100 x 40 = 8000).
TEST(DailyMargin, AnOptionExercisedOnTheDayIsNoPosition) {
    for (const QString exchange : {"MCX", "NCDEX"}) {
        SCOPED_TRACE(exchange.toStdString());
        test::TestCompany c;
        exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'One')");
        exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE,"
                " STRIKEPRICE, SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER, TRADESTATUS) SELECT d::date, '" + exchange +
                "', 'C1', 'OPTFUT', 'CHANA', '2010-01-05', 'CE', 6000, 'OPTFUTCHANA05JAN2010', q, p, 100, st FROM"
                " (VALUES ('2010-01-04', 2, 35, '11'), ('2010-01-05', -2, 40, 'EX')) v (d, q, p, st)");
        exec(c, "INSERT INTO {T}CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, OPTIONTYPE, CLOSPRICE) VALUES"
                " ('2010-01-05', '" + exchange + "', 'OPTFUTCHANA05JAN2010', 6000, 'CE', 40)");
        exec(c, "INSERT INTO {T}DLYMGNMCX (SYMBOL, EXPIRYDATE, EXPMARGIN, ADDMARGL) VALUES ('CHANA', '2010-01-05', 10, 5)");
        exec(c, "INSERT INTO {T}DLYMGN (MDATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, ADDMARGL) VALUES"
                " ('2010-01-05', 'OPTFUT', 'CHANA', '2010-01-05', 5)");
        exec(c, "INSERT INTO {T}FOMARGIN (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN, MTMVALUE) VALUES"
                " ('2010-01-05', 'NCDEX', 'MG13', 'C1', 1000, 0)");
        const report::ReportTable table =
            margins::DailyMarginRows(c.session(), {.exchange = exchange, .day = kDailyDay, .previous = kDailyPrev});
        Decimal exposure, margin;
        for (int r = 0; r < table.rowCount(); ++r) {
            exposure += Decimal::fromText(table.row(r)[4].toString());
            margin += Decimal::fromText(table.row(r)[9].toString());
        }
        EXPECT_EQ(exposure.toText(2), "0.00");
        EXPECT_EQ(margin.toText(2), "0.00") << "additional long";
    }
}

// The window: no exchange, no statement; Export shows the report and writes report.txt in pages of 60 lines.
TEST(DailyMarginWindow, ViewAsksForTheExchangeAndExportWritesThePages) {
    test::TestCompany c;
    addMcxBook(c);
    exec(c, "INSERT INTO {T}PARTYMST (PAR_CODE, PAR_NAME) SELECT 'M' || lpad(i::text, 3, '0'), 'Many ' || i"
            " FROM generate_series(1, 70) i");
    exec(c, "INSERT INTO {T}COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE, SECURITYNAME, TRN_QTY, MULTIPLIER,"
            " TRADESTATUS) SELECT '2010-01-05', 'MCX', 'M' || lpad(i::text, 3, '0'), 'GOLD', '2010-02-05', 'FUTCOMGOLD05FEB2010',"
            " 1, 100, '11' FROM generate_series(1, 70) i");
    exec(c, "INSERT INTO {T}COMARGIN (WDATE, EXCHANGE) VALUES ('2010-01-04', 'MCX'), ('2010-01-01', 'MCX'), ('2010-01-05', 'MCX')");
    codlymargin window(c.session());
    EXPECT_EQ(window.Combo1->currentText(), "");
    window.Text1->setText("05-01-2010");
    EXPECT_FALSE(window.showdlymargin());
    EXPECT_EQ(c.ui().texts(), QStringList{"Select the Exchange: NCDEX or MCX!"});

    window.Combo1->setCurrentIndex(window.Combo1->findText("MCX"));
    // A day without a margin: nothing exported or printed under a success.
    QFile::remove(reportTextPath());
    window.Text1->setText("06-02-2010");
    window.dlymargin_export();
    window.DosPrint();
    EXPECT_EQ(c.ui().texts().mid(1), (QStringList{"No client of MCX has a margin for 06-02-2010: nothing was exported.",
                                                  "No client of MCX has a margin for 06-02-2010: nothing was exported."}));
    EXPECT_FALSE(QFile::exists(reportTextPath()));
    c.ui().clear();
    // The previous date is a day before the date: on the date itself the day's trades would count twice (C1's
    // 2 lots of the day again among the brought-forward, 1,00,00,000.00 of exposure for 60,00,000.00).
    window.Text1->setText("05-01-2010");
    for (const char* previous : {"05-01-2010", "06-01-2010"}) {
        c.ui().clear();
        window.Text4->setText(previous);
        EXPECT_FALSE(window.showdlymargin()) << previous;
        EXPECT_EQ(c.ui().texts(), QStringList{"Prev. Date should be before the Date!"}) << previous;
    }
    window.lookUpPreviousDate();
    EXPECT_EQ(window.Text4->text(), "04-01-2010");
    QFile::remove(reportTextPath());
    c.ui().clear();
    window.dlymargin_export();
    EXPECT_EQ(c.ui().texts(), QStringList{"Daily Margin Report Successfully Exported"});
    EXPECT_GT(window.crv->document().pages.size(), 0u);
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> pages = file.readAll().split('\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages[0].count("\r\n"), 60);
    EXPECT_TRUE(pages[0].contains("Daily Margin Report"));
    EXPECT_TRUE(pages[0].contains("C1"));
}

}  // namespace
}  // namespace tarvex
