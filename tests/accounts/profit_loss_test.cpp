/*
 * Checks the profit and loss rows, headings, title and window against figures worked out by hand.
 * Each test builds its own company and loads the same fixture into it. The first test flattens the
 * result table into one string, so a single comparison covers order, grouping and amounts at once.
 * The window test goes the whole way from the date boxes to the exported text file and reads that
 * file back.
 */
#include "accounts/final_accounts.h"
#include "accounts/profit_loss_window.h"

#include "final_accounts_fixture.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "support/std_text.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using test::TestCompany;

// Reads the first three columns only, and passes the amount through Decimal so that it is compared
// with two decimals however the table spells it. A table without rows gives an empty string, which
// is what the last two cases expect.
std::string linesOf(Session& s, const ProfitLossOptions& o) {
    const report::ReportTable t = ProfitLossRows(s, o);
    QStringList out;
    for (int i = 0; i < t.rowCount(); ++i)
        out << t.row(i).at(0).toString() + " " + t.row(i).at(1).toString() + " " +
                   Decimal::fromText(t.row(i).at(2).toString()).toText(2);
    return out.join(" | ").toStdString();
}

TEST(ProfitLoss, LinesOfEachSettingAgainstHandFigures) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    const struct {
        const char* what;
        std::function<void(ProfitLossOptions&)> set;
        const char* lines;
    } cases[] = {
        {"as on the year end without the opening rows: the untyped row counts, two accounts of one name on one line",
         [](ProfitLossOptions&) {}, "Expenditure Brokerage Paid 330.00 | Expenditure Office Rent 500.00 | "
                                   "Revenue Brokerage Income 100.00"},
        {"with the opening rows", [](ProfitLossOptions& o) { o.includeOpening = true; },
         "Expenditure Brokerage Paid 330.00 | Expenditure Office Rent 560.00 | Revenue Brokerage Income 100.00"},
        {"June", [](ProfitLossOptions& o) {
             o.asOn = false;
             o.from = QDate(2024, 6, 1);
             o.to = QDate(2024, 6, 30);
         },
         "Expenditure Brokerage Paid 280.00 | Expenditure Office Rent 500.00 | Revenue Brokerage Income 100.00"},
        {"a day before the first rows of the groups", [](ProfitLossOptions& o) { o.to = QDate(2024, 6, 9); }, ""},
        {"an exchange without such rows", [](ProfitLossOptions& o) { o.exchange = "NCDEX"; }, ""},
    };
    for (const auto& k : cases) {
        ProfitLossOptions o;
        // The year end is set before the case's own change, so a case may overwrite it, as the one
        // ending on 9 June does.
        o.to = QDate(2025, 3, 31);
        k.set(o);
        EXPECT_EQ(linesOf(c.session(), o), k.lines) << k.what;
    }
    // A revenue account with a debit balance stands under "Expenditure", its amount positive.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, TRN_TYPE, EXCHANGE) VALUES"
                " ('REV1', '2024-10-01', 'Brokerage refund', 300.00, 'V', 'MCX')");
    ProfitLossOptions o;
    o.to = QDate(2025, 3, 31);
    // REV1 had 100.00 in credit; the refund's debit of 300.00 turns that into 200.00 in debit, so
    // its line moves to the other side and no revenue line is left.
    EXPECT_EQ(linesOf(c.session(), o), "Expenditure Brokerage Income 200.00 | Expenditure Brokerage Paid 330.00 | "
                                       "Expenditure Office Rent 500.00");
}

TEST(ProfitLoss, HeadingsAndTitles) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    const FirmHeadings h = ProfitLossHeadings(c.session());
    EXPECT_EQ(str(h.company + "|" + h.address1 + "|" + h.address2 + "|" + h.phones),
              "Test Commodities Ltd|12 Exchange Plaza,Fort|Mumbai,400001|022-5555");
    // The first address line joins its two stored parts with a comma, and the comma stays when
    // both parts are NULL.
    c.db().exec("UPDATE " + c.table("PARA") + " SET ADD1 = NULL, ADD2 = NULL");
    EXPECT_EQ(str(ProfitLossHeadings(c.session()).address1), ",") << "a lone comma";
    ProfitLossOptions o;
    o.to = QDate(2025, 3, 31);
    EXPECT_EQ(str(ProfitLossTitle(o)), "Profit & Loss A/c as on 31-03-2025");
    o.asOn = false;
    o.from = QDate(2024, 4, 1);
    EXPECT_EQ(str(ProfitLossTitle(o)), "Profit & Loss A/c Date Range (01-04-2024 - 31-03-2025)");
}

TEST(ProfitLoss, WindowRefusesABlankDateAndExportsAfterShowing) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    ProfitLossAc w(c.session());
    EXPECT_EQ(str(w.Combo1->currentText()), "MCX");
    EXPECT_EQ(str(w.Text1->text()), "31-03-2025");
    EXPECT_TRUE(w.Text2->isHidden());
    w.Option2->click();
    EXPECT_EQ(str(w.Text1->text() + " " + w.Text2->text()), "01-04-2024 31-03-2025");
    EXPECT_FALSE(w.Text2->isHidden());
    w.Text2->clear();
    // An old report is removed first, otherwise the check that a refused export wrote nothing
    // could find a file from an earlier run.
    QFile::remove(reportTextPath());
    w.Export();
    EXPECT_EQ(str(c.ui().texts().join("|")), "Date is invalid or blank.");
    EXPECT_FALSE(QFile::exists(reportTextPath())) << "nothing written";
    // The messages pile up until they are cleared; without this the success message would be
    // compared together with the refusal before it.
    c.ui().clear();
    w.Text2->setText("31-03-2025");
    w.Export();
    EXPECT_EQ(str(c.ui().texts().join("|")), "Report Exported Successfully!");
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.contains("Profit & Loss A/c Date Range (01-04-2024 - 31-03-2025)"));
    EXPECT_TRUE(text.contains("Office Rent"));
}

}  // namespace
}  // namespace tarvex
