/*
 * Drives the client-wise margin calculation, its report and its two windows against a real company
 * database, comparing stored rows, messages and printed text with exact expectations. The
 * calculation turns trades into net open contracts, contracts into symbol margins, and symbol
 * margins into one SH13 posting row per client; the readers then feed those symbol margins to the
 * report and the grid. Each test builds its own company and seeds it through addBook and
 * addMargins, or with direct inserts, so no state passes between tests. The figures 300, 200 and
 * 10.01, adding up to 510.01 for client A, recur throughout and all follow from addBook, so a
 * change to that book shifts most expectations here.
 */
#include "margins/clientwise_margin.h"
#include "span_fixture.h"
#include "margins/span_margin_report.h"
#include "margins/span_window.h"
#include "margins/span_work_tables.h"

#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "support/golden_file.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSizeF>

#include <gtest/gtest.h>

#include <optional>

namespace tarvex {
namespace {

using margins::ClientwiseRequest;

// Day first: this is 5 January 2010, stored in the tables as 2010-01-05. The book has trades on
// the day before, the day itself and the day after, so the cut-off is tested from both sides.
const QString kAsOn = "05-01-2010";

// Client A: GOLD long 3 in the February expiry and short 2 in the March one, a HINDALC0 trade, a SILVER contract
// netting to 0, an expired COPPER position, a trade after the day and a carried-forward one (both ignored); client B
// only in a symbol the master lacks; client NOPARTY without an account. GOLD is mapped by MCX too, at another
// margin.
void addBook(test::TestCompany& c) {
    // Only A and B get an account. NOPARTY still trades below, which separates what the
    // calculation stores from what the readers, limited to clients with an account, return.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A', 'Client A'), ('B', 'Client B')");
    // HINDALCO ends in the letter O here, while the trade below spells it with the digit 0, so it
    // finds its margin only after renaming. Its 10.005 per lot makes rounding visible as 10.01.
    // Taking the MCX margin for GOLD would give 3 x 999 = 2997 instead of 300.
    c.db().exec("INSERT INTO " + c.table("SYMBOLMST") + " (SYMBOL1, MGNLOT, EXCHANGE) VALUES ('GOLD', 100, 'NCDEX'),"
                " ('GOLD', 999, 'MCX'), ('HINDALCO', 10.005, 'NCDEX'), ('SILVER', 50, 'NCDEX'), ('COPPER', 70, 'NCDEX')");
    // COPPER expires on 4 January: gone for a run as on the 5th, but still open for a run as on
    // the 4th, which the failure test relies on. The 9 carried forward and the -7 of 6 January
    // would each visibly change the March GOLD net of -2 if they were let in.
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, TRN_QTY, MULTIPLIER, TRADESTATUS)"
                " VALUES ('2010-01-04', 'NCDEX', 'A', 'FUTCOM', 'GOLD', '2010-02-20', 5, 10, '11'),"
                " ('2010-01-05', 'NCDEX', 'A', 'FUTCOM', 'GOLD', '2010-02-20', -2, 12, '11'),"
                " ('2010-01-05', 'NCDEX', 'A', 'FUTCOM', 'GOLD', '2010-03-20', -2, 10, 'CL'),"
                " ('2010-01-06', 'NCDEX', 'A', 'FUTCOM', 'GOLD', '2010-03-20', -7, 10, '11'),"
                " ('2010-01-05', 'NCDEX', 'A', 'FUTCOM', 'GOLD', '2010-03-20', 9, 10, 'CF'),"
                " ('2010-01-05', 'NCDEX', 'A', 'FUTCOM', 'HINDALC0', '2010-02-20', 1, 1, '11'),"
                " ('2010-01-04', 'NCDEX', 'A', 'FUTCOM', 'SILVER', '2010-02-20', 4, 1, '11'),"
                " ('2010-01-05', 'NCDEX', 'A', 'FUTCOM', 'SILVER', '2010-02-20', -4, 1, '11'),"
                " ('2009-12-01', 'NCDEX', 'A', 'FUTCOM', 'COPPER', '2010-01-04', 3, 1, '11'),"
                " ('2010-01-05', 'NCDEX', 'B', 'FUTCOM', 'ZINC', '2010-02-20', 6, 1, '11'),"
                " ('2010-01-05', 'NCDEX', 'NOPARTY', 'FUTCOM', 'GOLD', '2010-02-20', 1, 1, '11'),"
                " ('2010-01-05', 'MCX', 'A', 'FUTCOM', 'GOLD', '2010-02-20', 8, 1, '11')");
}

// The day's margins of other sources, another day's and another exchange's.
void addMargins(test::TestCompany& c) {
    // The row without a FILETYPE is counted with MG13 in the calculation's question, so the NCDEX
    // day holds "2 MG13, 1 RS13". The last two rows differ from the day's rows in date or in
    // exchange alone, so a delete that is too wide shows up at once.
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN) VALUES"
                " ('2010-01-05', 'NCDEX', 'MG13', 'A', 1), ('2010-01-05', 'NCDEX', 'RS13', 'B', 2),"
                " ('2010-01-05', 'NCDEX', NULL, 'C', 3), ('2010-01-04', 'NCDEX', 'MG13', 'A', 4),"
                " ('2010-01-05', 'MCX', 'MG13', 'A', 5)");
}

// Sorted as whole lines of text, so expected lists must be in text order, not in order of quantity
// or of insertion.
QStringList openContracts(test::TestCompany& c) {
    return lines(c, "SELECT concat_ws(' ', EXCHANGE, CODE, SYMBOL, EXPIRYDATE, NET_QTY, MULTIPLIER) FROM " +
                        c.table("NETPOS_NCDEX") + " ORDER BY 1");
}
// concat_ws skips nulls, so a missing SPAN would silently shift the columns; it is printed as '-'
// instead. Two contracts of one symbol give two lines, ordered by the text of their margin.
QStringList symbolMargins(test::TestCompany& c) {
    return lines(c, "SELECT concat_ws(' ', WDATE, CLIENTCD, SYMBOL, COALESCE(SPAN::text, '-'), MTMVALUE) FROM " +
                        c.table("SYMBOLMARGIN") + " ORDER BY 1");
}
// Runs the calculation for NCDEX on kAsOn and plays the user's part. Without an answer, being
// asked at all fails the test and counts as No, so a call that leaves it out also asserts that no
// question comes up. Pass asked to collect the wording of the questions.
Outcome<QString> calculateClientwise(test::TestCompany& c, const QString& client = {}, bool forPosting = true,
                           std::optional<bool> answer = std::nullopt, QStringList* asked = nullptr) {
    return margins::CalculateClientwiseMargin(
        c.session(), ClientwiseRequest{.exchange = "NCDEX", .asOnDate = kAsOn, .client = client, .forPosting = forPosting},
        [&](const QString& question) {
            if (asked) *asked << question;
            EXPECT_TRUE(answer.has_value()) << "asked unexpectedly: " << question.toStdString();
            return answer.value_or(false);
        });
}

// The trades are followed through all three tables and then through the reader. No answer is
// supplied: FOMARGIN is empty here, so there is nothing to replace and no question is expected.
TEST(ClientwiseMarginCalculate, StoresOpenContractsTheirMarginsAndOnePostingRowPerClient) {
    test::TestCompany c;
    addBook(c);
    const auto done = calculateClientwise(c);
    ASSERT_FALSE(done.refused()) << done.refusal().text.toStdString();
    EXPECT_EQ(done.value(), "Margin Calculated Successfully");
    // February GOLD nets 5 - 2 = 3 and carries the multiplier 12 of the trade on the 5th; March
    // stays a separate contract at -2. B's ZINC is stored as an open contract although it gets no
    // margin in the next step.
    EXPECT_EQ(openContracts(c), (QStringList{"NCDEX A GOLD 2010-02-20 3 12", "NCDEX A GOLD 2010-03-20 -2 10",
                                             "NCDEX A HINDALCO 2010-02-20 1 1", "NCDEX B ZINC 2010-02-20 6 1",
                                             "NCDEX NOPARTY GOLD 2010-02-20 1 1"}))
        << "netted to 0, expired, later, carried-forward and other exchanges' trades are left out";
    // Margin is the size of the net position times the margin per lot: 3 x 100 = 300 and, for the
    // short side, 2 x 100 = 200. The two expiries do not offset each other, and the multiplier
    // plays no part in the amount.
    EXPECT_EQ(symbolMargins(c), (QStringList{"2010-01-05 A GOLD 200.00 0.00", "2010-01-05 A GOLD 300.00 0.00",
                                             "2010-01-05 A HINDALCO 10.01 0.00", "2010-01-05 NOPARTY GOLD 100.00 0.00"}))
        << "the exchange's own margin per lot, rounded to the paisa; a symbol the master lacks gets none";
    // A's row adds 300.00 + 200.00 + 10.01 = 510.01. B has no symbol margin and so no posting row,
    // while NOPARTY gets one despite having no account.
    EXPECT_EQ(postingRows(c), (QStringList{"2010-01-05 NCDEX SH13 A 510.01 0.00 510.01 510.01",
                                           "2010-01-05 NCDEX SH13 NOPARTY 100.00 0.00 100.00 100.00"}));

    // Client-wise readers: clients with an account only.
    const auto byClient = margins::ClientwiseMarginLines(c.session(), QDate(2010, 1, 5), false);
    // NOPARTY has a stored margin but drops out here for want of an account, leaving A alone. The
    // size is asserted before indexing, since reading past the end would crash the test instead of
    // failing it.
    ASSERT_EQ(byClient.size(), 1u);
    // The symbol is empty when lines are summed per client; only the symbol-wise mode fills it.
    EXPECT_EQ(byClient[0].code + "|" + byClient[0].name + "|" + byClient[0].symbol, "A|Client A|");
    EXPECT_EQ(byClient[0].total, Decimal::fromText("510.01"));
    const auto bySymbol = margins::ClientwiseMarginLines(c.session(), QDate(2010, 1, 5), true);
    ASSERT_EQ(bySymbol.size(), 2u);
    EXPECT_EQ(bySymbol[0].symbol + " " + bySymbol[0].span.toText(2), "GOLD 500.00") << "the contracts of a symbol added";
    EXPECT_EQ(bySymbol[1].symbol + " " + bySymbol[1].span.toText(2), "HINDALCO 10.01");
    // The reader takes the exact day and does not fall back on the latest earlier calculation.
    EXPECT_TRUE(margins::ClientwiseMarginLines(c.session(), QDate(2010, 1, 6), false).empty());
}

// Some trade files leave blanks about the symbol: such a trade is of its symbol's open contract (A's GOLD sale,
// SILVER netted to nothing), takes its symbol's margin per lot, and a misspelt symbol is still renamed, as though
// stored trimmed.
TEST(ClientwiseMarginCalculate, ASymbolStoredWithBlanksIsOfItsSymbol) {
    // Runs the same book in a fresh company, with or without blanks around the symbols of A's
    // trades of the 5th, and returns all three tables as one text. If blanks counted, GOLD would
    // stay apart as 5 and -2 instead of netting to 3, and SILVER's 4 and -4 would not cancel. The
    // ELSE branch meets only HINDALC0, as the WHERE leaves no other symbol.
    const auto figures = [](bool blanks) {
        test::TestCompany c;
        addBook(c);
        if (blanks)
            c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET SYMBOL = CASE SYMBOL WHEN 'GOLD' THEN 'GOLD '"
                        " WHEN 'SILVER' THEN ' SILVER' ELSE ' HINDALC0 ' END WHERE CLIENTCODE = 'A' AND EXCHANGE = 'NCDEX'"
                        " AND TRADE_DATE = DATE '2010-01-05' AND TRADESTATUS = '11'");
        const auto done = calculateClientwise(c);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would
        // not compile in a lambda that returns text.
        EXPECT_FALSE(done.refused());
        return (openContracts(c) + symbolMargins(c) + postingRows(c)).join('\n').toStdString();
    };
    EXPECT_EQ(figures(true), figures(false));
}

// The rows replaced are those of the chosen exchange, day and client, or of all clients when none
// is given, whatever their FILETYPE. With Yes for all, C's untyped row and B's RS13 row go too,
// although neither client gets a new SH13 row; with Yes for A, both stay.
TEST(ClientwiseMarginCalculate, ReplacesTheDaysRowsOfTheClientOrOfAllAfterAsking) {
    const QStringList untouched{"2010-01-04 NCDEX MG13 A 4.00", "2010-01-05 MCX MG13 A 5.00"};
    struct Case {
        const char* name;
        QString client;
        std::optional<bool> answer;
        QStringList question;  // expected, empty when not asked
        QStringList dayRows;    // of NCDEX on the day after the run
    } cases[] = {
        {"all clients, Yes", "", true,
         {"The margins of NCDEX for 05-01-2010 hold 2 MG13, 1 RS13 rows, which this calculation replaces with SH13 rows."
          " Replace them?"},
         {"2010-01-05 NCDEX SH13 A 510.01 0.00 510.01 510.01", "2010-01-05 NCDEX SH13 NOPARTY 100.00 0.00 100.00 100.00"}},
        {"all clients, No", "", false, {"The margins of NCDEX for 05-01-2010 hold 2 MG13, 1 RS13 rows, which this"
                                        " calculation replaces with SH13 rows. Replace them?"},
         {"2010-01-05 NCDEX - C 3.00", "2010-01-05 NCDEX MG13 A 1.00", "2010-01-05 NCDEX RS13 B 2.00"}},
        {"one client, Yes", "A", true,
         {"The margins of NCDEX for 05-01-2010 hold 1 MG13 rows, which this calculation replaces with SH13 rows."
          " Replace them?"},
         {"2010-01-05 NCDEX - C 3.00", "2010-01-05 NCDEX RS13 B 2.00", "2010-01-05 NCDEX SH13 A 510.01 0.00 510.01 510.01"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestCompany c;
        addBook(c);
        addMargins(c);
        QStringList asked;
        const auto done = calculateClientwise(c, k.client, true, k.answer, &asked);
        EXPECT_EQ(asked, k.question);
        // An empty optional does not equal false, so a refusal is expected only where the answer
        // is an explicit No.
        EXPECT_EQ(done.refused(), k.answer == false);
        QStringList expected = k.dayRows;
        // The rows of the other day and the other exchange must survive in all the cases. They are
        // merged in and sorted to match the text order of the rows read back.
        expected << untouched;
        expected.sort();
        EXPECT_EQ(postingRows(c), expected);
        if (k.answer == false) {
            EXPECT_TRUE(symbolMargins(c).isEmpty()) << "No writes nothing";
        }
        if (!k.client.isEmpty()) {
            // Two GOLD expiries and HINDALCO; ZINC of B and GOLD of NOPARTY are left out when the
            // run is for A.
            EXPECT_EQ(openContracts(c).size(), 3) << "only the client's contracts";
        }
    }
}

// The refusals are tried one after another on the same company, each followed by a check that
// nothing changed. The order matters: the posting entry is inserted last, because from then on a
// run that stores posting rows is refused for this day.
TEST(ClientwiseMarginCalculate, RefusalsWriteNothing) {
    test::TestCompany c;
    addBook(c);
    addMargins(c);
    const QStringList before = postingRows(c);
    // Empty, well formed but not in the calendar, and not a date at all: the three get the same
    // refusal.
    for (const QString& date : {QString(), QString("31-02-2010"), QString("tomorrow")}) {
        const auto done = margins::CalculateClientwiseMargin(
            c.session(), {.exchange = "NCDEX", .asOnDate = date, .forPosting = true}, [](const QString&) { return true; });
        ASSERT_TRUE(done.refused());
        EXPECT_EQ(done.refusal().text, "Invalid Date") << date.toStdString();
    }

    // A client without an open position: nothing calculated, and the day's rows are not replaced by none.
    const auto none = calculateClientwise(c, "NOSUCH", true, true);
    // The user's Yes is supplied, yet the refusal still wins: otherwise an empty result would wipe
    // the day's rows and put nothing in their place.
    ASSERT_TRUE(none.refused());
    EXPECT_EQ(none.refusal().text, "No open position of NCDEX for NOSUCH on 05-01-2010: no margin was calculated.");
    EXPECT_EQ(postingRows(c), before);

    // Another workstation's calculation holds the company.
    test::ScriptedUi ui;
    // A second session on its own connection stands for the other workstation. It takes the same
    // owner as its USER, so that both sessions compete for the lock of one company.
    Session other(ui, c.session().settings());
    other.USER = c.owner();
    other.con3 = c.openSecondConnection(test::uniqueName("span"));
    {
        // The lock lasts as long as this transaction. The block ends it before the connection is
        // closed and before the later runs, which would otherwise be refused as busy as well.
        Transaction running(other.con3);
        ASSERT_TRUE(margins::TakeMarginRunLock(other));
        const auto done = calculateClientwise(c);
        ASSERT_TRUE(done.refused());
        EXPECT_EQ(done.refusal().text, margins::kMarginRunBusy);
    }
    other.con3.close();

    // A posted day is never replaced; without posting rows the day's margins are not touched at all.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, VALUE_DATE, EXCHANGE, BILLNO, TRN_TYPE, NARR, DEBIT)"
                " VALUES ('A', '2010-01-05', '2010-01-05', 'NCDEX', 'COMarg', 'M', 'Margin', 5)");
    // The day still holds MG13 and RS13 rows, yet no answer is given: the refusal for a posted day
    // has to come before the question about replacing them.
    const auto posted = calculateClientwise(c);
    ASSERT_TRUE(posted.refused());
    EXPECT_EQ(posted.refusal().text, "Margin Posted for this Date! Can't Delete Now!");
    EXPECT_TRUE(symbolMargins(c).isEmpty());
    EXPECT_EQ(postingRows(c), before);
    // Without posting rows the same posted day can be calculated again: the four symbol margins
    // are stored, no question is asked and the FOMARGIN rows stay as they were.
    EXPECT_FALSE(calculateClientwise(c, {}, false).refused());
    EXPECT_EQ(symbolMargins(c).size(), 4);
    EXPECT_EQ(postingRows(c), before);
}

// A failure right after any step leaves the work tables of the last run and the margins as they were.
TEST(ClientwiseMarginCalculate, AFailureAfterAnyStepLeavesEveryTableAsBefore) {
    test::TestCompany c;
    addBook(c);
    addMargins(c);
    // An earlier run as on the 4th gives the work tables contents of their own, so a lost rollback
    // cannot pass unnoticed as empty against empty. It leaves three margins: GOLD 5 x 100, SILVER
    // 4 x 50 and COPPER 3 x 70, which is still open on its expiry day.
    ASSERT_FALSE(margins::CalculateClientwiseMargin(c.session(), {.exchange = "NCDEX", .asOnDate = "04-01-2010"},
                                                    [](const QString&) { return true; })
                     .refused());
    c.db().exec("CREATE FUNCTION " + c.owner() + ".fail_step() RETURNS trigger LANGUAGE plpgsql AS"
                " $$BEGIN RAISE EXCEPTION 'step failed'; END$$");
    // The "|" entries mark where one table ends and the next begins, so a difference shows in
    // which table it lies.
    const auto snapshot = [&] {
        return openContracts(c) + QStringList{"|"} + symbolMargins(c) + QStringList{"|"} + postingRows(c);
    };
    const QStringList before = snapshot();
    ASSERT_EQ(symbolMargins(c).size(), 3) << "the last run's rows";
    // One entry for each delete and insert the calculation makes in its three tables. A new
    // writing step needs an entry here, or a failure after it goes untested.
    const std::pair<const char*, const char*> steps[] = {
        {"NETPOS_NCDEX", "DELETE"}, {"SYMBOLMARGIN", "DELETE"}, {"NETPOS_NCDEX", "INSERT"},
        {"SYMBOLMARGIN", "INSERT"}, {"FOMARGIN", "DELETE"},     {"FOMARGIN", "INSERT"},
    };
    for (const auto& [table, event] : steps) {
        SCOPED_TRACE(std::string(event) + " " + table);
        // A statement-level trigger fires once per statement even when no row is touched, and
        // AFTER means the step's own change is already made when the error comes. The rollback
        // therefore has to undo that step as well as the ones before it.
        c.db().exec(QString("CREATE TRIGGER fail_step AFTER %1 ON %2 FOR EACH STATEMENT EXECUTE FUNCTION %3.fail_step()")
                        .arg(event, c.table(table), c.owner()));
        // Yes is answered so that the run gets past the question and reaches the FOMARGIN steps.
        // The throw also proves that the step named by the trigger was really executed.
        EXPECT_THROW(calculateClientwise(c, {}, true, true), DbError);
        // Dropped before the next round, so that each round fails at its own step only and the
        // fixed trigger name is free again.
        c.db().exec("DROP TRIGGER fail_step ON " + c.table(table));
        EXPECT_EQ(snapshot(), before);
    }
}

// Compares the full paginated text with stored reference pages, so a change in column widths,
// headings or totals shows here and needs the two reference files renewed.
TEST(ClientwiseMarginReport, BothModesAsTextPages) {
    test::TestCompany c;
    addBook(c);
    ASSERT_FALSE(calculateClientwise(c).refused());
    const QDate day(2010, 1, 5);
    const auto text = [&](bool bySymbol) {
        return report::renderText(report::paginate(
            margins::SpanMarginRP(day, margins::ClientwiseMarginLines(c.session(), day, bySymbol))));
    };
    test::expectMatchesReference(text(false), "margins/fixtures/span_margin_clientwise.txt");
    test::expectMatchesReference(text(true), "margins/fixtures/span_margin_symbolwise.txt");
}

// An old company may hold a client's code twice in the master: each client's margins show once, by client and
// by symbol, their sums counted once.
TEST(ClientwiseMarginReport, AClientStoredTwiceInTheMasterShowsOnce) {
    test::TestCompany c;
    addBook(c);
    ASSERT_FALSE(calculateClientwise(c).refused());
    const QDate day(2010, 1, 5);
    const auto shown = [&](bool bySymbol) {
        QStringList out;
        for (const auto& l : margins::ClientwiseMarginLines(c.session(), day, bySymbol))
            out << l.code + "|" + l.symbol + "|" + l.span.toText(2) + "|" + l.total.toText(2);
        return out;
    };
    // Read before the accounts are doubled, as the yardstick. Joining the margins to a doubled
    // master would otherwise list A twice or turn 510.01 into 1020.02.
    const QStringList before[] = {shown(false), shown(true)};
    test::storeAccountsTwice(c);
    EXPECT_EQ(shown(false), before[0]);
    EXPECT_EQ(shown(true), before[1]);
}

// A symbol fills its fifteen characters: printed whole, clear of the margin beside it.
TEST(ClientwiseMarginReport, ASymbolOfFifteenCharactersPrintsWhole) {
    test::TestCompany c;
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A', 'Client A')");
    // The margin row is written straight into the table, without a calculation, to reach the
    // widest figures: 999999999999.99 + 1 gives a total one digit longer, 1000000000000.99.
    c.db().exec("INSERT INTO " + c.table("SYMBOLMARGIN") + " (WDATE, CLIENTCD, SYMBOL, SPAN, MTMVALUE) VALUES"
                " ('2010-01-05', 'A', 'COTTONSEEDCAKEX', 999999999999.99, 1)");
    const QDate day(2010, 1, 5);
    const QString text = QString::fromLatin1(report::renderText(
        report::paginate(margins::SpanMarginRP(day, margins::ClientwiseMarginLines(c.session(), day, true)))));
    // Each " +" demands at least one blank between columns, so a symbol running into its margin
    // fails just as a clipped one does.
    EXPECT_TRUE(text.contains(QRegularExpression("Client A +COTTONSEEDCAKEX +999999999999\\.99 +1\\.00 +1000000000000\\.99")))
        << text.toStdString();
}

// Both windows' report goes to the report printer when one is installed, on its last sheet of 3500 by 3300 tenths
// of a millimetre; its text keeps 60 lines of 14 characters an inch.
TEST(ClientwiseMarginReport, TheReportIsLaidOnItsSheet) {
    test::TestCompany c;
    addBook(c);
    ASSERT_FALSE(calculateClientwise(c).refused());
    const QDate day(2010, 1, 5);
    for (const bool bySymbol : {false, true}) {
        SCOPED_TRACE(bySymbol ? "symbol-wise" : "client-wise");
        const report::Report r = margins::SpanMarginRP(day, margins::ClientwiseMarginLines(c.session(), day, bySymbol));
        EXPECT_EQ(r.layout.print.paperMillimetres, QSizeF(350, 330));
        // The expected name depends on the machine: with no report printer installed the layout
        // must carry an empty name, so the test passes with or without one.
        const std::optional<QPrinterInfo> printer = reportPrinter();
        EXPECT_EQ(r.layout.print.printer, printer ? printer->printerName() : QString());
        EXPECT_EQ(r.layout.cpi, 14);
        EXPECT_EQ(r.layout.linesPerPage, 60);
    }
}

// The handler is registered first and runs inside the launcher's click, while the modal window is
// open; shown is therefore complete once the click returns. Within it the order counts: calculate,
// show by client, show by symbol, print and export, and only then move to a day without margins.
TEST(ClientwiseMarginWindow, CalculateShowViewAndPrintThroughTheLauncher) {
    test::TestCompany c;
    addBook(c);
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) VALUES ('MCX'), ('NCDEX')");
    c.session().exchange = "NCDEX";
    SpanCalculation launcher(c.session());
    EXPECT_EQ(launcher.windowTitle(), "Span Margin Calculation");
    EXPECT_EQ(launcher.findChild<QComboBox*>("Combo1")->currentText(), "NCDEX");
    QStringList shown;
    c.ui().onModal("SPAN_NEW", [&](QDialog& dialog) {
        auto& window = dynamic_cast<SPAN_NEW&>(dialog);
        EXPECT_EQ(window.windowTitle(), "Clientwise Margin");
        auto* grid = window.findChild<EditGrid*>("FGrid1");
        window.findChild<QComboBox*>("Combo1")->setCurrentText("NCDEX");
        window.findChild<QLineEdit*>("Text1")->setText(kAsOn);
        window.findChild<QCheckBox*>("Check1")->setChecked(true);
        window.Calculate();
        window.Show();
        // Columns 1, 3 and 6 hold the code, symbol and total. By client the symbol is blank, hence
        // the two spaces in "A  510.01".
        for (int r = 0; r < grid->rowCount(); ++r) shown << grid->text(r, 1) + " " + grid->text(r, 3) + " " + grid->text(r, 6);
        window.findChild<QRadioButton*>("Option2")->setChecked(true);
        window.Show();
        for (int r = 0; r < grid->rowCount(); ++r) shown << grid->text(r, 1) + " " + grid->text(r, 3) + " " + grid->text(r, 6);
        window.findChild<QPushButton*>("Command5")->click();
        window.fosumm_export();
        window.findChild<QLineEdit*>("Text1")->setText("06-01-2010");
        window.Show();
        // A day without margins leaves one blank row, not an empty grid, and adds the
        // kMarginNotCalculated message.
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->text(0, 1), "");
        return 0;
    });
    launcher.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(c.ui().modalsShown, (QStringList{"SPAN_NEW", "FrmMG13"}));
    EXPECT_EQ(shown, (QStringList{"A  510.01", "A GOLD 500.00", "A HINDALCO 10.01"}));
    // Exactly two messages: the calculation's success and the last Show. The two earlier calls of
    // Show, which found margins, say nothing.
    EXPECT_EQ(c.ui().texts(), (QStringList{"Margin Calculated Successfully", margins::kMarginNotCalculated})) << c.ui().texts().join("|").toStdString();
    EXPECT_EQ(postingRows(c).size(), 2);
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // HINDALCO appears only in symbol-wise lines, so finding it proves that the printed report
    // followed the Option2 choice.
    EXPECT_TRUE(report.readAll().contains("HINDALCO"));
}

}  // namespace
}  // namespace tarvex
