/*
 * Tests the calculation that stores each client's balance beside the margin of a trading day, and
 * the views, table upgrade and window built on those stored rows. CalculateCompliance writes to
 * PCRTABLE and ShowCompliance reads from it, so a calculation has to come before anything can be
 * shown. The tests compare both sides as text, the stored rows through one helper and the shown
 * rows through another. Fixture balances are worked by hand, and later tests reuse them to check
 * recalculation, two workstations at once, totals, doubled accounts and the exported workbook.
 */
#include "accounts/compliance_ledger.h"
#include "accounts/compliance_ledger_window.h"

#include "books_fixture.h"
#include "platform/program_folder.h"
#include "schema/upgrade.h"
#include "support/std_text.h"
#include "support/stored_twice.h"
#include "support/test_company.h"
#include "support/workstations.h"
#include "support/workbook_part.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <thread>

namespace tarvex {
namespace {

// Leaves the client empty, which takes in every client. The exchange is one name, or "ALL" for a
// balance over all exchanges.
ComplianceSelection complianceJune(const QString& exchange) {
    ComplianceSelection sel;
    sel.exchange = exchange;
    sel.from = QDate(2024, 6, 1);
    sel.to = QDate(2024, 6, 30);
    return sel;
}

// Exchange|code|date|balance|margin of every stored row.
QStringList stored(test::TestCompany& c) {
    QStringList out;
    // concat_ws leaves out NULL values together with their separator, so a row without an exchange
    // reads as four fields instead of five. The fixed order lets a test pick a row by its
    // position.
    for (const Row& r : c.db().rows("SELECT concat_ws('|', EXCHANGE, CODE, to_char(TRADE_DATE, 'DD-MM'), FINBAL,"
                                    " MARGIN) FROM " + c.table("PCRTABLE") + " ORDER BY EXCHANGE, CODE, TRADE_DATE"))
        out << r.text(0);
    return out;
}

// Exchange|code|date|name|balance|margin|shortfall, one line a grid row.
QStringList shown(Session& s, const ComplianceSelection& sel, ComplianceLayout layout) {
    QStringList out;
    for (const ComplianceRow& r : ShowCompliance(s, sel, layout)) {
        // An invalid date gives an empty text, which is how the client wise rows come to have a
        // blank date. The shortfall is margin less balance, and zero where the balance covers it:
        // 11499.00 - 1175.00 = 10324.00, while 100.00 against -143.25 gives 243.25.
        out << QStringList{r.exchange, r.code, r.date.toString("dd-MM-yyyy"), r.name, r.balance.toText(2),
                           r.margin.toText(2), ShortFall(r.balance, r.margin).toText(2)}
                   .join("|");
    }
    return out;
}

// The balances, worked by hand from the fixture (credit less debit up to the day):
//   C001 on MCX: 1000.00 - 25.00 + 200.00 = 1175.00 on 5 June; + 25.00 of the row without a type (the margin memo
//   of 500.00 left out) = 1200.00 on 12 June. No NCDEX row before 19 June.
//   C002 on MCX to 20 June: -250.75 + 80.00 - 12.50 + 40.00 = -143.25; on NCDEX: 300.00 + 20.00 = 320.00.
TEST(ComplianceLedger, StoresEachClientsBalanceBesideTheDaysMarginOfItsExchange) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    const struct {
        const char* exchange;
        int rows;
        QStringList expected;
    } cases[] = {
        // A day's margin rows add up (C001's of 5 June: 1500.00 and 9999.00); the client without an account is
        // stored too.
        {"MCX", 4,
         {"MCX|C001|05-06|1175.00|11499.00", "MCX|C001|12-06|1200.00|1200.00", "MCX|C002|20-06|-143.25|100.00",
          "MCX|X999|20-06|0.00|50.00"}},
        {"NCDEX", 1, {"NCDEX|C002|20-06|320.00|250.25"}},  // MARGIN plus MTMVALUE
        {"ICEX", 1, {"ICEX|C001|12-06|0.00|0.00"}},        // other exchanges ask no margin here
    };
    for (const auto& k : cases) {
        // A calculation leaves the rows of other exchanges in place, so without this the earlier
        // cases would still be in the table and the comparison would fail.
        c.db().exec("DELETE FROM " + c.table("PCRTABLE"));
        const ComplianceCalculation done = CalculateCompliance(c.session(), complianceJune(k.exchange));
        EXPECT_EQ(done.rows, k.rows) << k.exchange;
        EXPECT_EQ(lines(stored(c)), lines(k.expected)) << k.exchange;
    }

    // "ALL": the balance over every exchange on each row; one client.
    c.db().exec("DELETE FROM " + c.table("PCRTABLE"));
    // Here the two exchange balances are added, -143.25 + 320.00 = 176.75, and the sum is stored
    // on both rows. The margin stays that of each row's own exchange.
    ComplianceSelection one = complianceJune("ALL");
    one.client = "C002";
    EXPECT_EQ(CalculateCompliance(c.session(), one).rows, 2);
    EXPECT_EQ(lines(stored(c)), lines({"MCX|C002|20-06|176.75|100.00", "NCDEX|C002|20-06|176.75|250.25"}));

    // Without dates nothing is found and nothing stored.
    EXPECT_EQ(CalculateCompliance(c.session(), ComplianceSelection{}).rows, 0);
}

TEST(ComplianceLedger, ACalculationAgainReplacesItsRowsAndLeavesTheOthers) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    CalculateCompliance(c.session(), complianceJune("MCX"));
    CalculateCompliance(c.session(), complianceJune("NCDEX"));
    // Each change reaches a different day. The margin of 5 June grows by 100 to 11599.00, and the
    // credit of 19 June moves C002's balance on 20 June from -143.25 to -100.00.
    c.db().exec("UPDATE " + c.table("FOMARGIN") + " SET TOTALMGN = 1600 WHERE CLIENTCD = 'C001' AND TOTALMGN = 1500");
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, CREDIT, TRN_TYPE, EXCHANGE)"
                " VALUES ('C002', '2024-06-19', 0, 43.25, 'V', 'MCX')");
    // Only 5 June falls in this week. C002's row of 20 June must therefore keep its old balance of
    // -143.25, although the books already hold the new credit.
    ComplianceSelection week = complianceJune("MCX");
    week.from = QDate(2024, 6, 3);
    week.to = QDate(2024, 6, 9);
    EXPECT_EQ(CalculateCompliance(c.session(), week).rows, 1);
    EXPECT_EQ(lines(stored(c)), lines({"MCX|C001|05-06|1175.00|11599.00", "MCX|C001|12-06|1200.00|1200.00",
                                       "MCX|C002|20-06|-143.25|100.00", "MCX|X999|20-06|0.00|50.00",
                                       "NCDEX|C002|20-06|320.00|250.25"}));
    EXPECT_EQ(CalculateCompliance(c.session(), complianceJune("MCX")).rows, 4);
    // Third in the order of exchange, code and date, after C001's two days. The size below is the
    // four MCX rows plus the untouched NCDEX one.
    EXPECT_EQ(stored(c).at(2), "MCX|C002|20-06|-100.00|100.00");
    EXPECT_EQ(stored(c).size(), 5);

    // A margin row without an exchange gives a row without one, replaced like any other, never piled up.
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") +
                " (CLIENTCD, WDATE, TOTALMGN) VALUES ('C001', '2024-06-12', 10)");
    // In SQL an equals comparison with NULL is not true, so a replacement that matched on it would
    // miss this row and add another at every run. Calculating twice and comparing the sizes shows
    // that the old row is found.
    const int all = CalculateCompliance(c.session(), complianceJune("ALL")).rows;
    const qsizetype storedOnce = stored(c).size();
    EXPECT_EQ(CalculateCompliance(c.session(), complianceJune("ALL")).rows, all);
    EXPECT_EQ(stored(c).size(), storedOnce);
    // Four fields, because the missing exchange drops out of the text. The margin is stored as
    // 0.00 even though the source row holds 10, as with an exchange that asks no margin.
    EXPECT_TRUE(stored(c).contains("C001|12-06|1200.00|0.00")) << lines(stored(c));
}

// Two workstations calculating the same week at once: the later one waits for the earlier and replaces its rows,
// so both finish and every key is stored once.
TEST(ComplianceLedger, TwoWorkstationsCalculatingAtOnceBothFinishWithOneRowAKey) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // Both calculations get under way while the table is held here.
    Transaction blocker(c.db());
    // This mode does not conflict with itself, so ordinary inserts and deletes would pass straight
    // through. The calculations wait here only because they ask for a stronger lock on the table.
    c.db().exec("LOCK TABLE " + c.table("PCRTABLE") + " IN ROW EXCLUSIVE MODE");
    // The two workstations run from a thread of their own, because this one has to stay free to
    // watch for the waiting sessions and then release the lock.
    std::thread calculations([&] {
        const std::vector<std::string> failures =
            test::runOnWorkstationsAtOnce(c, 2, "compliance", [](Session& ws, int) {
                EXPECT_EQ(CalculateCompliance(ws, complianceJune("MCX")).rows, 4);
            });
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(failures.empty()) << failures.front();
    });
    // Committing earlier could let one calculation finish before the other had begun, and the test
    // would pass without the two ever meeting.
    test::untilSessionsWaitForALock(c, 2);
    blocker.commit();
    // Must come before the table is read, since both calculations are still writing until then.
    calculations.join();
    EXPECT_EQ(lines(stored(c)), lines({"MCX|C001|05-06|1175.00|11499.00", "MCX|C001|12-06|1200.00|1200.00",
                                       "MCX|C002|20-06|-143.25|100.00", "MCX|X999|20-06|0.00|50.00"}));
}

// Under "ALL" every row of a client's day carries the whole balance: the totals count it once a day.
TEST(ComplianceLedger, ShowsTheDetailAndTheTotalsPerClientAndPerDateWithTheShortfall) {
    // X999 has a stored row but no account, so it is missing from the views. Under "ALL" C001 has
    // two rows on 12 June, each with 1200.00; the client total is 1175.00 + 1200.00 = 2375.00, not
    // 3575.00. The shortfall of a total comes from the summed figures: C002 shows 350.25 - 176.75
    // = 173.50, though its detail rows show 0.00 and 73.50.
    test::TestCompany c;
    test::loadBooksFixture(c);
    const struct {
        const char* exchange;
        ComplianceLayout layout;
        QStringList expected;
    } cases[] = {
        {"MCX", ComplianceLayout::Detail,
         {"MCX|C001|05-06-2024|Client One|1175.00|11499.00|10324.00", "MCX|C001|12-06-2024|Client One|1200.00|1200.00|0.00",
          "MCX|C002|20-06-2024|Client Two|-143.25|100.00|243.25"}},
        {"MCX", ComplianceLayout::ClientWise,
         {"MCX|C001||Client One|2375.00|12699.00|10324.00", "MCX|C002||Client Two|-143.25|100.00|243.25"}},
        {"MCX", ComplianceLayout::DateWise,
         {"MCX||05-06-2024||1175.00|11499.00|10324.00", "MCX||12-06-2024||1200.00|1200.00|0.00",
          "MCX||20-06-2024||-143.25|100.00|243.25"}},
        {"ALL", ComplianceLayout::Detail,
         {"MCX|C001|05-06-2024|Client One|1175.00|11499.00|10324.00", "ICEX|C001|12-06-2024|Client One|1200.00|0.00|0.00",
          "MCX|C001|12-06-2024|Client One|1200.00|1200.00|0.00", "MCX|C002|20-06-2024|Client Two|176.75|100.00|0.00",
          "NCDEX|C002|20-06-2024|Client Two|176.75|250.25|73.50"}},
        {"ALL", ComplianceLayout::ClientWise,
         {"|C001||Client One|2375.00|12699.00|10324.00", "|C002||Client Two|176.75|350.25|173.50"}},
        {"ALL", ComplianceLayout::DateWise,
         {"||05-06-2024||1175.00|11499.00|10324.00", "||12-06-2024||1200.00|1200.00|0.00",
          "||20-06-2024||176.75|350.25|173.50"}},
    };
    for (const auto& k : cases) {
        // The stored balance depends on the exchange the calculation was run for, so each case
        // starts from an empty table and calculates for itself.
        c.db().exec("DELETE FROM " + c.table("PCRTABLE"));
        CalculateCompliance(c.session(), complianceJune(k.exchange));
        EXPECT_EQ(lines(shown(c.session(), complianceJune(k.exchange), k.layout)), lines(k.expected))
            << k.exchange << " " << static_cast<int>(k.layout);
    }
}

// An old company may hold a client's code twice in the master: each stored row shows once and sums once.
TEST(ComplianceLedger, AClientStoredTwiceInTheMasterShowsOnce) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // Calculated before the accounts are doubled, so the stored rows are the same in both rounds
    // and a difference can only come from the way they are shown.
    CalculateCompliance(c.session(), complianceJune("ALL"));
    const ComplianceLayout layouts[] = {ComplianceLayout::Detail, ComplianceLayout::ClientWise,
                                        ComplianceLayout::DateWise};
    std::vector<std::string> before;
    for (const ComplianceLayout layout : layouts) before.push_back(lines(shown(c.session(), complianceJune("ALL"), layout)));
    test::storeAccountsTwice(c);
    for (size_t i = 0; i < std::size(layouts); ++i) {
        // Two empty results would be equal and prove nothing.
        ASSERT_FALSE(before[i].empty());
        EXPECT_EQ(lines(shown(c.session(), complianceJune("ALL"), layouts[i])), before[i]) << i;
    }
}

TEST(ComplianceLedger, TheUpgradeFoldsDoubledRowsIntoOneWithTheirSumsThenKeysTheTable) {
    test::TestCompany c;
    const QString t = c.table("PCRTABLE");
    // With the key in place the second row for 5 June would be refused, so it is dropped to bring
    // the table into the state of an old company.
    c.db().exec("ALTER TABLE " + t + " DROP CONSTRAINT PCRTABLE_KEY");
    c.db().exec("INSERT INTO " + t + " (EXCHANGE, CODE, TRADE_DATE, FINBAL, MARGIN) VALUES"
                " ('MCX', 'C001', '2024-06-05', 100.00, 40.00), ('MCX', 'C001', '2024-06-05', 100.00, 60.00),"
                " ('MCX', 'C001', '2024-06-06', 7.00, 1.00), ('NCDEX', 'C001', '2024-06-05', 3.00, 2.00)");
    schema::UpdateSchema(c.session());
    // One message names the key that was folded and how many rows it had. Both columns are summed,
    // 100.00 + 100.00 = 200.00 and 40.00 + 60.00 = 100.00, and the rows that were single stay as
    // they were.
    ASSERT_EQ(c.ui().texts().size(), 1);
    EXPECT_TRUE(c.ui().texts()[0].endsWith(": MCX C001 05-06-2024 (2 rows)")) << c.ui().texts()[0].toStdString();
    EXPECT_EQ(lines(stored(c)),
              lines({"MCX|C001|05-06|200.00|100.00", "MCX|C001|06-06|7.00|1.00", "NCDEX|C001|05-06|3.00|2.00"}));
    // The key dropped above is back: a second row for 6 June is now an error.
    EXPECT_THROW(c.db().exec("INSERT INTO " + t + " (EXCHANGE, CODE, TRADE_DATE) VALUES ('MCX', 'C001', '2024-06-06')"),
                 DbError);

    c.ui().clear();
    // A second run finds nothing doubled and so has nothing to tell, which means the upgrade can
    // be repeated.
    schema::UpdateSchema(c.session());
    EXPECT_TRUE(c.ui().texts().isEmpty());
}

// Setting the text does not by itself count as leaving the box, so the focus event is sent as if
// the user had pressed Tab. sendEvent delivers it at once and does not take ownership, which
// allows an event on the stack.
void leave(QLineEdit* box, const QString& text) {
    box->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

TEST(ComplianceLedger, TheWindowCalculatesShowsAndExportsWithItsMessages) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // Set before the window is made, because the window picks its first exchange from the session
    // while it is being built.
    c.session().exchange = "MCX";
    Compliance_ledger w(c.session());
    EXPECT_EQ(w.Combo1->itemText(w.Combo1->count() - 1), "ALL");
    EXPECT_EQ(w.Combo1->currentText(), "MCX");

    w.Command3->click();  // no dates: nothing to calculate
    w.Command1->click();
    leave(w.Text1, "31132024");
    leave(w.Text3, "NOSUCH");
    EXPECT_EQ(c.ui().texts(), (QStringList{"No margin rows found for these dates: nothing was calculated",
                                           "Data is not calculated for this date", "Invalid Date",
                                           "Invalid Client Code"}));
    c.ui().clear();
    // Six digits with a short year and eight digits are both taken as a date, and the box rewrites
    // its text with dashes.
    leave(w.Text1, "010624");
    leave(w.Text2, "30062024");
    // The unknown code typed before has to go, as it would limit the calculation to a client that
    // has no rows.
    leave(w.Text3, "");
    EXPECT_EQ(w.Text1->text(), "01-06-2024");
    w.Command1->click();  // shown before it is calculated
    w.Command3->click();
    EXPECT_EQ(c.ui().texts(), (QStringList{"Data is not calculated for this date", "Data Calculated Successfully"}));
    // The label keeps the last row worked on, here the fourth of the four MCX rows.
    EXPECT_EQ(w.Label4->text(), "Updating Client X999 of date 20-Jun-2024");

    // The two boxes exclude each other: ticking the second one clears the first. With Check1 on,
    // the grid holds one total per client.
    w.Check2->click();
    w.Check1->click();
    EXPECT_FALSE(w.Check2->isChecked());
    w.Command1->click();
    // The grid has more rows than there is data. Only the first two are filled, and the export
    // further down counts just those two.
    EXPECT_EQ(w.Grid1->rowCount(), 14);
    EXPECT_EQ(w.Grid1->item(0, 1)->text(), "C001");
    EXPECT_EQ(w.Grid1->item(0, 6)->text(), "10324.00");
    EXPECT_EQ(w.Grid1->item(1, 4)->text(), "-143.25");

    c.ui().clear();
    // Removes a workbook left by an earlier run, so that finding the file afterwards proves this
    // export wrote it.
    QFile::remove(programFile("Comp_lgr.xlsx"));
    w.Command4->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"File Exported Successfully"});
    EXPECT_TRUE(QFile::exists(programFile("Comp_lgr.xlsx")));
    // Reads the sheet inside the workbook, because a balance stored as text would look the same on
    // screen but could not be summed.
    const QString sheet = test::workbookPart(programFile("Comp_lgr.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<v>-143.25</v>")) << "the balance as a number: " << sheet.toStdString();
    QFile log(programFile("Compliance.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Comp_lgr.xlsx: 2 rows exported"));
}

}  // namespace
}  // namespace tarvex
