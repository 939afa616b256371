/*
 * Checks the age-wise list of debtors and creditors: how an as-on date becomes eight date ranges,
 * how ledger rows are spread over those ranges (Type I) or a whole balance is put in one bucket by
 * the age of the last entry (Type II), and how the window drives both. The tests start from the
 * small ledger built in SetUp, and typeI() turns computed ranges into the text fields the list
 * reads. Balances are credit minus debit, so a debtor's is negative. The window test exports to a
 * shared report path, so it clears that path first.
 */
#include "accounts/agewise_list.h"
#include "accounts/agewise_list_window.h"

#include "final_lists_rows.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "support/golden_file.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

constexpr const char* kAgewiseGroup = "Sundry Debtors/Creditors";
const QDate kAsOn(2010, 3, 31);

QString day(const QDate& d) { return d.toString("dd-MM-yyyy"); }

// GoogleTest builds a new fixture object for each test, so every test has a TestCompany of its own
// and SetUp's rows are written again.
class AgeWiseDebtors : public ::testing::Test {
protected:
    void SetUp() override {
        c.session().exchange = "MCX";
        // X1 and O1 are here to be left out: X1 has a debit but belongs to another group, and O1
        // has an opening balance of -900 but no ledger row. Neither appears in an expected list
        // below.
        test::addAccounts(c, {
            {"D1", "A Debtor Whose Name Runs Beyond Thirty-Five", kAgewiseGroup, "", "", ""},
            {"C1", "A Creditor", kAgewiseGroup, "", "", ""},
            {"X1", "An Expense", "Expenditure", "", "", ""},
            {"O1", "Opening Only", kAgewiseGroup, "", "", ""},
        });
        // The two amounts after the date are debit and credit. Up to the as-on date D1 stands at
        // -1000.00 + 500.00 - 300.00 = -800.00 over both exchanges, and at -500.00 on MCX alone.
        test::addLedgerRows(c, {
            {"D1", "2010-03-30", "1000.00", "", "MCX", "Bill", "DLYMTM3003", ""},     // Range1
            {"D1", "2010-03-27", "", "500.00", "MCX", "Receipt", "BRV1-2703", "V"},   // Range2: a credit
            {"D1", "2009-01-01", "300.00", "", "NCDEX", "Bill", "DLYMTM0101", ""},    // Range8
            {"D1", "2010-04-05", "50.00", "", "MCX", "After", "DLYMTM0504", ""},      // after every range
            {"C1", "2010-03-10", "", "700.00", "MCX", "Receipt", "BRV1-1003", "V"},   // Range4
            {"X1", "2010-03-30", "50.00", "", "MCX", "Expense", "JV1-3003", "V"},
        });
        c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, OPBAL) VALUES ('O1', 'MCX', -900)");
    }

    // Side, exchange and filter keep their defaults, which the cases below show to mean debtors,
    // all exchanges together and no limit on the balance.
    static AgeListFields typeI() {
        AgeListFields f;
        f.asOn = day(kAsOn);
        const AgeRanges r = FillAgeRanges(kAsOn);
        for (size_t k = 0; k < 8; ++k) {
            // The eighth range has no start. Its invalid date becomes an empty string, which
            // leaves the range open towards the past; an empty end date, in contrast, makes a
            // range count nothing.
            f.rangeFrom[k] = r[k].from.isValid() ? day(r[k].from) : QString();
            f.rangeTo[k] = day(r[k].to);
        }
        return f;
    }

    TestCompany c;
};

TEST_F(AgeWiseDebtors, TheRangesOfAnAsOnDate) {
    const AgeRanges r = FillAgeRanges(kAsOn);
    QStringList got;
    // The eighth range's missing start leaves just the separator, hence the leading blank in its
    // expected text. The ranges join without gap or overlap: the second ends on 28-03-2010, the
    // day before the first begins.
    for (const AgeRange& range : r) got << (range.from.isValid() ? day(range.from) : QString()) + " " + day(range.to);
    EXPECT_EQ(got, (QStringList{"29-03-2010 31-03-2010", "26-03-2010 28-03-2010", "23-03-2010 25-03-2010",
                                "07-03-2010 22-03-2010", "19-02-2010 06-03-2010", "19-01-2010 18-02-2010",
                                "20-10-2009 18-01-2010", " 19-10-2009"}));
}

TEST_F(AgeWiseDebtors, TypeIShowsEachRangesNetOnTheSelectedSide) {
    // Each case starts from fresh fields and changes one thing, so no case depends on another.
    const auto with = [](auto change) {
        AgeListFields f = typeI();
        change(f);
        return f;
    };
    const QStringList columns{"EXCHANGE", "PARTY_CD", "NAME", "CLOS_BAL", "RANGE1", "RANGE2", "RANGE4", "RANGE8"};
    // The list cuts names to 35 characters; the name stored in SetUp is longer.
    const QString name = "A Debtor Whose Name Runs Beyond Thi";
    const struct {
        const char* why;
        AgeListFields fields;
        QStringList rows;
    } cases[] = {
        {"debtors of every exchange: the credit range shows 0, the closing balance keeps it", typeI(),
         {"All|D1|" + name + "|-800.00|-1000.00|0|0|-300.00"}},
        {"creditors", with([](AgeListFields& f) { f.debtors = false; }), {"All|C1|A Creditor|700.00|0|0|700.00|0"}},
        {"one exchange", with([](AgeListFields& f) { f.exchange = "MCX"; }),
         {"MCX|D1|" + name + "|-500.00|-1000.00|0|0|0"}},
        {"filter strictly greater", with([](AgeListFields& f) { f.filterValue = "800"; }), {}},
        {"filter below", with([](AgeListFields& f) { f.filterValue = "799.99"; }),
         {"All|D1|" + name + "|-800.00|-1000.00|0|0|-300.00"}},
        {"a range made to overlap counts its entries twice",
         with([](AgeListFields& f) {
             // The third range now equals the first, so D1's debit of 1000.00 falls in both.
             // RANGE3 is not among the compared columns, so the second count shows only in the
             // closing balance: -800.00 - 1000.00 = -1800.00.
             f.rangeFrom[2] = f.rangeFrom[0];
             f.rangeTo[2] = f.rangeTo[0];
         }),
         {"All|D1|" + name + "|-1800.00|-1000.00|0|0|-300.00"}},
        {"an empty range box gives its range nothing", with([](AgeListFields& f) { f.rangeTo[7].clear(); }),
         {"All|D1|" + name + "|-500.00|-1000.00|0|0|0"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(test::tableRows(AgeTypeIRows(c.session(), k.fields), columns), k.rows);
    }
}

TEST_F(AgeWiseDebtors, TypeIIPutsEachDebtorsBalanceInTheBucketOfItsLastEntry) {
    // The new debtors sit on bucket edges: 0 days goes to RNG30, 30 days already to RNG60, and 180
    // days to ABOVE.
    test::addAccounts(c, {
        {"E000", "Today", kAgewiseGroup, "", "", ""},
        {"E030", "Thirty", kAgewiseGroup, "", "", ""},
        {"E180", "One Eighty", kAgewiseGroup, "", "", ""},
    });
    test::addLedgerRows(c, {
        {"E000", "2010-03-31", "10.00", "", "NCDEX", "Bill", "B", ""},
        {"E030", "2010-03-01", "20.00", "", "MCX", "Bill", "B", ""},
        {"E180", "2009-10-02", "30.00", "", "MCX", "Bill", "B", ""},
    });
    // Confirms that the dates really lie on the edges; otherwise the bucket checks below would
    // prove nothing about them.
    ASSERT_EQ(QDate(2010, 3, 1).daysTo(kAsOn), 30);
    ASSERT_EQ(QDate(2009, 10, 2).daysTo(kAsOn), 180);
    // The range fields stay empty because Type II does not need them.
    AgeListFields f;
    f.asOn = day(kAsOn);
    f.type = AgeReportType::TypeII;
    f.debtors = false;  // plays no part: Type II lists debtors
    f.exchange = "MCX"; // nor does the exchange
    const QStringList columns{"PARTY_CD", "RNG30", "RNG60", "RNG90", "RNG180", "ABOVE", "DY", "BAL"};
    // D1's last entry up to the date is 30-03-2010; the row after the date counts nowhere.
    EXPECT_EQ(test::tableRows(AgeTypeIIRows(c.session(), f), columns),
              (QStringList{"D1|-800.00|-|-|-|-|1|-800.00", "E000|-10.00|-|-|-|-|0|-10.00",
                           "E030|-|-20.00|-|-|-|30|-20.00", "E180|-|-|-|-|-30.00|180|-30.00"}));
    // The filter compares the size of the balance and is strict: E000 at 10.00 and E030 at exactly
    // 20.00 both drop out.
    f.filterValue = "20";
    EXPECT_EQ(test::tableRows(AgeTypeIIRows(c.session(), f), {"PARTY_CD"}), (QStringList{"D1", "E180"}));
    // Without an as-on date there is no age to count from, and the result is a table with no rows.
    f.asOn.clear();
    EXPECT_EQ(AgeTypeIIRows(c.session(), f).rowCount(), 0);
}

// The master has no key on the code: a debtor stored twice had its balance counted twice in both layouts.
TEST_F(AgeWiseDebtors, ADebtorStoredTwiceInTheMasterCountsOnce) {
    AgeListFields typeII = typeI();
    typeII.type = AgeReportType::TypeII;
    const auto lists = [&] {
        return test::tableRows(AgeTypeIRows(c.session(), typeI()), {"PARTY_CD", "NAME", "CLOS_BAL", "RANGE1", "RANGE8"}) +
               test::tableRows(AgeTypeIIRows(c.session(), typeII), {"PARTY_CD", "RNG30", "DY", "BAL"});
    };
    const QStringList once = lists();
    // D1 must be in both layouts beforehand, or two lists lacking it would compare equal and prove
    // nothing.
    ASSERT_EQ(once.filter(QRegularExpression("^D1\\|")).size(), 2) << once.join(" / ").toStdString();
    test::storeAccountsTwice(c, {"D1"});
    EXPECT_EQ(lists(), once);
}

TEST_F(AgeWiseDebtors, BothLayoutsMatchTheirReferences) {
    AgeListFields f = typeI();
    test::expectMatchesReference(report::renderText(report::paginate(ShowSTTRep(c.session(), f))),
                                 "accounts/fixtures/agewise_type1.txt");
    f.type = AgeReportType::TypeII;
    test::expectMatchesReference(report::renderText(report::paginate(ShowSTTRep(c.session(), f))),
                                 "accounts/fixtures/agewise_type2.txt");
}

TEST_F(AgeWiseDebtors, WindowFillsTheRangesAndExportsTheSelectedType) {
    AgeDCListFrm2 w(c.session());
    EXPECT_EQ(w.Text1->text(), day(c.session().FinYearTo));
    EXPECT_EQ(w.Combo1->itemText(w.Combo1->count() - 1), QString("All"));
    EXPECT_TRUE(w.Option3->isChecked());
    EXPECT_TRUE(w.Option1->isChecked());

    // Six bare digits are read as day, month and two-digit year, and the box is rewritten in full.
    w.Text1->setText("310310");
    w.fillRanges();
    EXPECT_EQ(w.Text1->text(), QString("31-03-2010"));
    // Boxes 0 and 1 are the first range's start and end. Box 14 is the eighth range's end, which
    // has no start box before it.
    EXPECT_EQ(w.rangeBoxes[0]->text(), QString("29-03-2010"));
    EXPECT_EQ(w.rangeBoxes[1]->text(), QString("31-03-2010"));
    EXPECT_EQ(w.rangeBoxes[14]->text(), QString("19-10-2009"));
    w.Text1->setText("31-13-2010");
    w.fillRanges();
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Date"});
    EXPECT_EQ(w.rangeBoxes[14]->text(), QString("19-10-2009")) << "an invalid date changes no range";
    c.ui().clear();

    w.Text1->setText("31-03-2010");
    w.Combo1->setCurrentText("All");
    // A file left by an earlier export would otherwise satisfy the content check below.
    QFile::remove(reportTextPath());
    w.Export();
    EXPECT_EQ(c.ui().texts(), QStringList{kAgeListExported});
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("-1,000.00"));
    file.close();
    w.Option4->setChecked(true);
    w.View();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"FrmMG13"});
}

}  // namespace
}  // namespace tarvex
