/*
 * Checks the balance sheet in its two forms: the sectioned report listing each account under its
 * head, and the grid of heads that can also add in segments kept in other schemas. Most
 * expectations rest on the same fixture books, whose two sides both come to 17410.00. Small
 * helpers flatten sections, rendered pages and grids into text, so a whole sheet is compared in
 * one step. Where a test changes the session, the master or a check box, it runs the report again
 * and compares the new figures with known or earlier ones.
 */
#include "accounts/balance_sheet_window.h"
#include "accounts/final_accounts.h"

#include "final_accounts_fixture.h"
#include "platform/connection.h"
#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/local_cluster.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "support/std_text.h"
#include "support/stored_twice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvex {
namespace {

using test::TestCompany;

// "head: account amount, ..." per section, as the report's rows hold them.
std::string sectionOf(const report::Section& section) {
    QStringList out;
    for (int i = 0; i < section.table.rowCount(); ++i) {
        // Columns 0, 2 and 3 hold the head, the account name and the amount. Going through Decimal
        // gives each amount two decimals, however the cell wrote it.
        const QVariantList& r = section.table.row(i);
        out << r.at(0).toString() + ": " + r.at(2).toString() + " " + Decimal::fromText(r.at(3).toString()).toText(2);
    }
    return out.join(" | ").toStdString();
}

// The rendered text is bytes with CRLF line ends, so it is decoded as Latin-1 and split on both
// characters.
QStringList textLines(const report::SectionedReport& r) {
    return QString::fromLatin1(report::renderText(report::paginate(r))).split("\r\n");
}

TEST(BalanceSheet, TwoSectionsWithTheirHeadsBalanceOnBalancedBooks) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    // Dereferenced without a check, so the session's exchange must have parameters here; the
    // headings are absent otherwise.
    const FirmHeadings h = *BalanceSheetHeadings(c.session());
    const report::SectionedReport r = RptBalSheet(c.session(), QDate(2025, 3, 31), "All", h, " 31-03-2025 ");
    ASSERT_EQ(r.sections.size(), 2u);
    // The side adds up to 10020.00 + 5000.00 + 1380.00 + 700.00 - 790.00 + 1100.00 = 17410.00, the
    // same as 14110.00 + 3300.00 among the assets. The loss is carried here as a negative amount.
    EXPECT_EQ(sectionOf(r.sections[0]),
              "Capital: Partners Capital 10020.00 | Current Liabilities: Audit Fees Payable 0.00 | "
              "Loans: Bank Loan 5000.00 | Sundry Creditors: Beta Metals 1380.00 | "
              "Sundry Creditors: DM-Alpha Traders 700.00 | Profit/Loss A/c: Profit/Loss A/c -790.00 | "
              "Share Diff A/c: Share Diff A/c 1100.00")
        << "\"Loans \" with its blank under Loans; the expenditure and revenue as one profit or loss";
    EXPECT_EQ(sectionOf(r.sections[1]), "Current Assets: State Bank 14110.00 | Sundry Debtors: Alpha Traders 3300.00");
    const QStringList lines = textLines(r);
    QStringList totals;
    // simplified() folds runs of blanks, so the match does not depend on how far apart the columns
    // are printed.
    for (const QString& line : lines)
        if (line.simplified().startsWith("Total 17410.00")) totals << line.simplified();
    EXPECT_EQ(totals.size(), 2) << "each side's total, equal";
    // The date was passed with a blank before it, which must not reach the title.
    EXPECT_TRUE(lines.contains(QString("Balance Sheet as on 31-03-2025").rightJustified(55)) ||
                std::any_of(lines.begin(), lines.end(), [](const QString& l) {
                    return l.trimmed() == "Balance Sheet as on 31-03-2025";
                }));

    // MCX as on 30-06-2024: the NCDEX bill and its stock row out, the later rows too.
    const report::SectionedReport june = RptBalSheet(c.session(), QDate(2024, 6, 30), "MCX", h, "30-06-2024");
    EXPECT_EQ(sectionOf(june.sections[1]),
              "Current Assets: State Bank 9160.00 | Sundry Debtors: Alpha Traders 3300.00");
}

// The master has no key on the code: the capital, a debtor and an expense each stored twice were counted twice, on
// the sheet (the capital listed twice, the loss carried as -1120.00 for -790.00) and in the profit and loss account.
TEST(BalanceSheet, AnAccountStoredTwiceInTheMasterCountsOnce) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    const FirmHeadings h = *BalanceSheetHeadings(c.session());
    ProfitLossOptions year;
    year.to = QDate(2025, 3, 31);
    // Puts both sections and the profit and loss rows into one text, so a double count in either
    // report shows up as a difference.
    const auto figures = [&] {
        const report::SectionedReport r = RptBalSheet(c.session(), year.to, "All", h, "31-03-2025");
        std::string out = sectionOf(r.sections[0]) + " || " + sectionOf(r.sections[1]) + " ||";
        const report::ReportTable pl = ProfitLossRows(c.session(), year);
        for (int i = 0; i < pl.rowCount(); ++i)
            for (const QVariant& v : pl.row(i)) out += " " + v.toString().toStdString();
        return out;
    };
    const std::string once = figures();
    // The three accounts enter the figures by different ways: CAP01 among the liabilities, C001
    // among the assets, and EXP1 through the loss, where its 330.00 taken twice would turn -790.00
    // into -1120.00.
    test::storeAccountsTwice(c, {"CAP01", "C001", "EXP1"});
    EXPECT_EQ(figures(), once);
}

TEST(BalanceSheet, HeadingsFollowTheMainWindowsExchange) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    c.session().exchange = "NCDEX";
    const std::optional<FirmHeadings> h = BalanceSheetHeadings(c.session());
    ASSERT_TRUE(h.has_value());
    // Each address line is two parts joined by a comma. NCDEX has none filled in, so just the
    // commas remain, while MCX gives "12 Exchange Plaza,Fort" in the export below.
    EXPECT_EQ(str(h->company + "|" + h->address1 + "|" + h->address2 + "|" + h->phones), "Test Commodities Ltd|,|,|");
    c.session().exchange = "BSE";
    EXPECT_FALSE(BalanceSheetHeadings(c.session()).has_value());
    BalSheet w(c.session());
    w.View();
    ASSERT_EQ(c.ui().texts().size(), 1);
    EXPECT_TRUE(c.ui().texts()[0].contains("has no parameters")) << "a message, not an empty report";
    EXPECT_TRUE(c.ui().modalsShown.isEmpty());

    c.ui().clear();
    // The window built under BSE is used again, so it must pick up the session's new exchange when
    // it next runs.
    c.session().exchange = "MCX";
    w.Text1->clear();
    w.View();
    EXPECT_EQ(str(c.ui().texts().join("|")), "Date is invalid or blank.");
    c.ui().clear();
    w.Text1->setText("31-03-2025");
    QFile::remove(reportTextPath());
    w.Export();
    EXPECT_EQ(str(c.ui().texts().join("|")), "Report Exported Successfully!");
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("12 Exchange Plaza,Fort"));
}

// The grid's amounts by caption: "caption amount" for each head of column 1 and of column 3.
std::string gridOf(const QTableWidget* g) {
    QStringList out;
    // Row 0 holds the column titles. Captions stand in columns 0 and 2 with the amount to their
    // right, and a caption must have an amount cell, since only the caption is checked for null.
    for (int r = 1; r <= 10; ++r)
        for (int c : {0, 2})
            if (g->item(r, c) && !g->item(r, c)->text().isEmpty())
                out << g->item(r, c)->text() + " " + g->item(r, c + 1)->text();
    return out.join(" | ").toStdString();
}

TEST(BalanceSheet, GroupedSheetHeadsAndLinkedSegments) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    const std::string own =
        "Capital 10020.00 | Current Assets 14110.00 | Reserve & Surplus 0.00 | Fixed Assets 0.00 | "
        "Current Liabilities 0.00 | Investments 0.00 | Expenses Payable 0.00 | Loan & Advances 0.00 | "
        "Loans 5000.00 | Sundry Debtors 3300.00 | Sundry Creditors 2080.00 | Miscellaneous Exp (Asset) 0.00 | "
        "Miscellaneous Exp (Liab) 0.00 | Profit/Loss A/c -790.00 | Share Diff A/c 1100.00 | Total 17410.00";
    {
        BalsheetFrm w(c.session());
        // The grid is already filled by the constructor; ShowTrial has not been called yet.
        EXPECT_EQ(gridOf(w.Grid1), own);
        // The right-hand total has no caption, so gridOf passes over it and it needs a check of
        // its own.
        EXPECT_EQ(str(w.Grid1->item(10, 3)->text()), "17410.00") << "both sides agree on balanced books";
        EXPECT_EQ(str(w.Grid1->item(0, 1)->text()), "   Amount(in Rs.)");
    }

    // A segment in a schema of its own: a debtor, a creditor and capital; and a link that names no schema.
    // (made by the cluster's superuser in the company's database, read by the program's role)
    const LocalCluster cluster(c.session().settings());
    Db super = openConnection(c.dataSource(), LocalCluster::kSuperuser, cluster.superuserPassword(),
                              c.session().settings(), test::uniqueName("super"));
    // PostgreSQL folds unquoted names to lower case but takes quoted ones as written, so the name
    // is lowered before it is quoted.
    const QString role = quoteIdentifier(c.session().dbuser.toLower());
    // The order matters: GRANT ON ALL TABLES covers just the tables that exist at that moment, so
    // it has to follow the last CREATE TABLE.
    for (const QString& sql : {
             QString("CREATE SCHEMA bsefo_seg"),
             QString("CREATE TABLE bsefo_seg.PARTYMST (PAR_CODE varchar(10), PAR_NAME varchar(50),"
                     " GROUPCODE varchar(35))"),
             QString("CREATE TABLE bsefo_seg.PARTYTRN (PARTY_CD varchar(10), DEBIT numeric(14,2), CREDIT numeric(14,2))"),
             // K1 stored twice, as an old segment's master may hold it: its balance counts once
             QString("INSERT INTO bsefo_seg.PARTYMST VALUES ('K1', 'Kay One', 'Sundry Debtors/Creditors'),"
                     " ('K1', 'Kay One', 'Sundry Debtors/Creditors'), ('K2', 'Kay Two', 'Sundry Debtors/Creditors'),"
                     " ('CAPX', 'Capital X', 'Capital')"),
             QString("INSERT INTO bsefo_seg.PARTYTRN VALUES ('K1', 100, NULL), ('K2', NULL, 40), ('CAPX', NULL, 60)"),
             // and a bill of 30 to K1, whose contract side is the segment's share difference
             QString("CREATE TABLE bsefo_seg.COSTOCKTRN (DEBIT numeric(14,2), CREDIT numeric(14,2))"),
             QString("INSERT INTO bsefo_seg.PARTYTRN VALUES ('K1', 30, NULL)"),
             QString("INSERT INTO bsefo_seg.COSTOCKTRN VALUES (NULL, 30)"),
             "GRANT USAGE ON SCHEMA bsefo_seg TO " + role,
             "GRANT SELECT ON ALL TABLES IN SCHEMA bsefo_seg TO " + role,
             QString("DELETE FROM system.DBMAST"),
             QString("INSERT INTO system.DBMAST (EXCHANGE, DBNAME, LINKNAME) VALUES ('BSEFO', 'BSEFO', 'bsefo_seg'),"
                     " ('NCUR', 'CUR', 'x;drop')"),
         })
        super.exec(sql);
    BalsheetFrm w(c.session());
    w.Check1->setChecked(true);
    w.ShowTrial();
    const std::string withSegment = gridOf(w.Grid1);
    // The segment adds 60 to capital, 100 + 30 = 130 to debtors, 40 to creditors and 30 to the
    // share difference. Both totals therefore rise by 130, to 17540.00. K1 counted twice would put
    // debtors at 3560.00.
    EXPECT_NE(withSegment.find("Capital 10080.00"), std::string::npos) << withSegment;
    EXPECT_NE(withSegment.find("Sundry Debtors 3430.00"), std::string::npos);
    EXPECT_NE(withSegment.find("Sundry Creditors 2120.00"), std::string::npos);
    EXPECT_NE(withSegment.find("Share Diff A/c 1130.00"), std::string::npos) << "the segment's share difference too";
    EXPECT_EQ(str(w.Grid1->item(10, 1)->text() + " " + w.Grid1->item(10, 3)->text()), "17540.00 17540.00");
    w.Check1->setChecked(false);
    w.ShowTrial();
    EXPECT_EQ(gridOf(w.Grid1), own) << "cleared again: the company alone";

    c.ui().clear();
    w.Check2->setChecked(true);
    w.ShowTrial();
    EXPECT_EQ(gridOf(w.Grid1), own) << "a link that is no identifier adds nothing";
    EXPECT_EQ(str(c.ui().texts().join("|")), "The segment link x;drop names no schema.");

    // A group written in another case is shown nowhere; the sides then differ, as computed.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE) VALUES ('X1', 'Odd', 'capital')");
    // The two rows cancel, so the ledger itself stays balanced. The bank's extra 10 lifts the
    // right side to 17420.00, while X1's credit matches no head and the left side stays at
    // 17410.00.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) VALUES"
                " ('X1', '2024-09-01', NULL, 10, 'MCX'), ('BANK1', '2024-09-01', 10, NULL, 'MCX')");
    w.Check2->setChecked(false);
    w.ShowTrial();
    EXPECT_EQ(str(w.Grid1->item(10, 1)->text() + " " + w.Grid1->item(10, 3)->text()), "17410.00 17420.00");
}

}  // namespace
}  // namespace tarvex
