/*
 * Checks the balance confirmation letters: which accounts get one, what a page shows, and how the
 * window views, exports or refuses them. ShowBalConf returns either a report or a refusal, and the
 * tests read the report's table directly, its paginated text, or the file written by the window's
 * Export. Balances are credit minus debit over all exchanges up to the as-on date, while the
 * exchange argument picks the heading. The window tests share one report path and one list of
 * recorded messages, so both are cleared between steps wherever a leftover could be mistaken for a
 * new result.
 */
#include "accounts/balance_confirmation.h"
#include "accounts/balance_confirmation_window.h"

#include "final_accounts_fixture.h"
#include "support/stored_twice.h"
#include "final_lists_rows.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "support/golden_file.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

class BalanceConfirmation : public ::testing::Test {
protected:
    void SetUp() override {
        c.session().exchange = "MCX";
        // Gives each exchange an address of its own, so the page test can tell whose heading was
        // printed.
        c.db().exec("UPDATE " + c.table("PARA") + " SET ADD1 = EXCHANGE || ' Road'");
        // The last four values are group, sub-group, branch and client group. M01 differs from D01
        // in sub-group and has no client group, which is what the filter cases rely on.
        test::addAccounts(c, {
            {"C01", "Creditor One", "Sundry Debtors/Creditors", "Sundry Debtors/Creditors", "BR2", "G2"},
            {"D01", "Debtor One", "Sundry Debtors/Creditors", "Sundry Debtors/Creditors", "BR1", "G1"},
            {"M01", "DM-Debtor One", "Sundry Debtors/Creditors", "Margin Accounts", "BR1", ""},
            {"Z01", "Square Account", "Sundry Debtors/Creditors", "Sundry Debtors/Creditors", "BR1", "G1"},
        });
        // As on 30-06-2024 D01 stands at 100.00 - 600.00 = -500.00, C01 at 300.00 because its July
        // debit is too late, M01 at -250.00, and Z01 at nil because its two rows cancel across
        // exchanges.
        test::addLedgerRows(c, {
            // An opening row and a row of another exchange: the balance counts both.
            {"D01", "2024-03-31", "", "100.00", "MCX", "Op.Balance", "", "O"},
            {"D01", "2024-05-10", "600.00", "", "NCDEX", "MTM bill", "DLYMTM1005", ""},
            {"C01", "2024-05-05", "", "300.00", "MCX", "Cheque received", "BRV1-0505", "V"},
            {"C01", "2024-07-01", "1000.00", "", "MCX", "After the date", "BPV1-0107", "V"},
            {"M01", "2024-06-01", "250.00", "", "MCX", "Margin", "F&OMarg", "M"},
            {"Z01", "2024-06-02", "200.00", "", "MCX", "Bill", "DLYMTM0206", ""},
            {"Z01", "2024-06-03", "", "200.00", "NCDEX", "Receipt", "BRV1-0306", "V"},
        });
    }

    // Reduces the letters to "code|balance" rows. The refusal check is an EXPECT because
    // GoogleTest's ASSERT macros return without a value and cannot stand in a function that
    // returns one.
    QStringList letters(const BalConfFields& f) {
        const Outcome<report::Report> r = ShowBalConf(c.session(), f, "MCX");
        EXPECT_FALSE(r.refused());
        return test::tableRows(r.value().table, {"PAR_CODE", "BAL"});
    }

    TestCompany c;
};

TEST_F(BalanceConfirmation, OneLetterPerAccountWithABalanceNarrowedByTheFilters) {
    const auto on = [](auto change) {
        BalConfFields f;
        f.asOn = "30-06-2024";
        change(f);
        return f;
    };
    // Z01 shares branch BR1 and client group G1 with D01, so the G1 case also shows that a nil
    // balance stays out when a filter matches the account.
    const struct {
        const char* why;
        BalConfFields fields;
        QStringList letters;
    } cases[] = {
        {"a zero balance gets no letter; every exchange and the companion account count",
         on([](BalConfFields&) {}), {"C01|300.00", "D01|-500.00", "M01|-250.00"}},
        {"debtors", on([](BalConfFields& f) { f.side = BalanceSide::Debtors; }), {"D01|-500.00", "M01|-250.00"}},
        {"creditors", on([](BalConfFields& f) { f.side = BalanceSide::Creditors; }), {"C01|300.00"}},
        {"strictly greater: 300 leaves the balance of 300 out", on([](BalConfFields& f) { f.filterValue = "300"; }),
         {"D01|-500.00"}},
        {"debtors above 250", on([](BalConfFields& f) {
             // C01's 300.00 would pass the filter but is on the wrong side, and M01's 250.00
             // equals the limit, so only D01 is left.
             f.side = BalanceSide::Debtors;
             f.filterValue = "250";
         }),
         {"D01|-500.00"}},
        {"a filter that is no number passes every balance", on([](BalConfFields& f) { f.filterValue = "ABC"; }),
         {"C01|300.00", "D01|-500.00", "M01|-250.00"}},
        {"one client", on([](BalConfFields& f) { f.account = "D01"; }), {"D01|-500.00"}},
        {"sub-group", on([](BalConfFields& f) { f.subGroup = "Sundry Debtors/Creditors"; }),
         {"C01|300.00", "D01|-500.00"}},
        {"branch", on([](BalConfFields& f) { f.branch = "BR2"; }), {"C01|300.00"}},
        {"client group", on([](BalConfFields& f) { f.clientGroup = "G1"; }), {"D01|-500.00"}},
        {"active clients", on([](BalConfFields& f) { f.activeOnly = true; }),
         {"C01|300.00", "D01|-500.00", "M01|-250.00"}},
        {"the opening row alone on its day", on([](BalConfFields& f) { f.asOn = "31-03-2024"; }), {"D01|100.00"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(letters(k.fields), k.letters);
    }
}

TEST_F(BalanceConfirmation, AnExchangeWithoutParametersIsRefusedNotAnEmptySetOfLetters) {
    BalConfFields f;
    f.asOn = "30-06-2024";
    const Outcome<report::Report> r = ShowBalConf(c.session(), f, "BSEFO");
    // Must stop the test on failure, since the refusal is read right after it.
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.refusal().caption, QString("Validate"));
    // The window works from the session's exchange, so this leads View into the same refusal. It
    // has to show that refusal's text and open no preview.
    c.session().exchange = "BSEFO";
    BalConf w(c.session());
    w.Text1->setText("30-06-2024");
    w.View();
    EXPECT_EQ(c.ui().texts(), QStringList{r.refusal().text});
    EXPECT_TRUE(c.ui().modalsShown.isEmpty());
}

TEST_F(BalanceConfirmation, LettersStandOnAPageEachUnderTheExchangesHeading) {
    BalConfFields f;
    f.asOn = "30-06-2024";
    // Fixes the printed date, which would otherwise be open to change between a run and the stored
    // reference.
    f.reportDate = "01-07-2024";
    const report::Document doc = report::paginate(ShowBalConf(c.session(), f, "MCX").value());
    // One page for each of C01, D01 and M01, in code order, so page index 1 is D01's letter.
    ASSERT_EQ(doc.pages.size(), 3u);
    const QString second = report::pageLines(doc, 1).join('\n');
    EXPECT_TRUE(second.contains("MCX Road")) << second.toStdString();
    EXPECT_FALSE(second.contains("NCDEX Road"));
    EXPECT_TRUE(second.contains("Print Date: 01-07-2024"));
    EXPECT_TRUE(second.contains("Debtor One"));
    // The letter prints the size of the balance with its side: -500.00 becomes "500.00 Dr".
    EXPECT_TRUE(second.contains("500.00 Dr"));
    EXPECT_FALSE(second.contains("Creditor One"));
    test::expectMatchesReference(report::renderText(doc), "accounts/fixtures/balance_letters.txt");
}

TEST_F(BalanceConfirmation, WindowViewsExportsAndRefusesAnEmptyDate) {
    BalConf w(c.session());
    EXPECT_EQ(w.Text1->text(), QDate::currentDate().toString("dd-MM-yyyy"));
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_FALSE(w.Check1->isChecked());
    EXPECT_EQ(w.Combo2->currentText(), QString());

    w.Text1->clear();
    w.View();
    EXPECT_EQ(c.ui().texts(), QStringList{"As on Date is missing!"});
    c.ui().clear();
    QFile::remove(reportTextPath());
    // With an empty date only View gives the message; Export and DosPrint end silently and leave
    // no file.
    w.Export();
    w.DosPrint();
    EXPECT_TRUE(c.ui().texts().isEmpty());
    EXPECT_FALSE(QFile::exists(reportTextPath()));

    w.Text1->setText("30-06-2024");
    // Selects the debtors, which is why Creditor One must be missing from the export below.
    w.Option2->setChecked(true);
    // View runs before Export so that the missing file afterwards can be put down to View alone.
    w.View();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"FrmMG13"});
    EXPECT_FALSE(QFile::exists(reportTextPath())) << "View writes no file";
    w.Export();
    EXPECT_EQ(c.ui().texts(), QStringList{kBalConfExported});
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Debtor One"));
    EXPECT_FALSE(text.contains("Creditor One"));
}

// Run by its key the focus stays in "As On Date": the box is read as leaving it would, so digits still being typed
// are the date and an impossible one is refused, not a set of no letters under the success message.
TEST_F(BalanceConfirmation, AnActionByItsKeyReadsTheDateBoxAsLeavingItWould) {
    BalConf w(c.session());
    QFile::remove(reportTextPath());
    w.Text1->setText("30-06-2024");
    w.Export();
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The export made from the fully written date is the yardstick: the same date typed as bare
    // digits must give the same bytes.
    const QByteArray asTyped = report.readAll();
    report.close();
    ASSERT_TRUE(asTyped.contains("Debtor One"));
    // The second text of each pair is the expected message, and an empty one means the date is
    // accepted. std::pair turns the literals into pointers, so both pairs have one type and can
    // share a list.
    for (const auto& [typed, said] : {std::pair{"30062024", ""}, std::pair{"31-02-2024", "Invalid Date"}}) {
        c.ui().clear();
        // Removed on each pass, so a file found later was written by this pass and a missing one
        // means that nothing was exported.
        QFile::remove(reportTextPath());
        w.Text1->setText(typed);
        w.Export();
        if (*said == 0) {
            EXPECT_EQ(c.ui().texts(), QStringList{kBalConfExported}) << typed;
            ASSERT_TRUE(report.open(QIODevice::ReadOnly));
            EXPECT_EQ(report.readAll(), asTyped) << typed;
            report.close();
        } else {
            EXPECT_EQ(c.ui().texts(), QStringList{said}) << typed;
            EXPECT_FALSE(QFile::exists(reportTextPath())) << typed;
        }
    }
    c.ui().clear();
    w.Text1->setText("31-02-2024");
    w.View();
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Date"});
    EXPECT_TRUE(c.ui().modalsShown.isEmpty());
}

TEST_F(BalanceConfirmation, AClientCodeNoAccountHasIsRefusedOnLeavingTheBox) {
    BalConf w(c.session());
    w.Text5->setText("nobody");
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    // Delivers the focus loss directly, without needing a visible window. sendEvent returns after
    // the event is handled and does not take ownership, so the event can live on the stack and the
    // box can be read at once.
    QCoreApplication::sendEvent(w.Text5, &leave);
    // The code is put in upper case even though no account has it.
    EXPECT_EQ(w.Text5->text(), QString("NOBODY"));
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code!"});
}

// On the balanced books of a year: a letter to every account but the nil ones, and the letters' balances add up
// to the ledger's own sum, every exchange and every kind of row counted.
TEST(BalanceConfirmationBooks, TheLettersOfTheYearAddUpToTheLedger) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    BalConfFields f;
    f.asOn = "31-03-2025";
    const report::ReportTable t = ShowBalConf(c.session(), f, "MCX").value().table;
    EXPECT_EQ(test::tableRows(t, {"PAR_CODE", "BAL"}),
              (QStringList{"BANK1|-14110.00", "C001|-3300.00", "C002|1380.00", "CAP01|10020.00", "DM01|700.00",
                           "EXP1|-330.00", "EXP2|-460.00", "EXP3|-100.00", "LN01|5000.00", "REV1|100.00"}));
    // The ten balances come to -1100.00. Nil accounts have no letter but would add nothing, so the
    // sum must still equal the ledger's.
    Decimal letters;
    for (int i = 0; i < t.rowCount(); ++i) letters += Decimal::fromText(t.row(i).at(t.columnIndex("BAL")).toString());
    // COALESCE keeps a row with an empty debit or credit from turning into null and dropping out
    // of the sum. The cast gives two decimals, so the texts can be compared as they are.
    EXPECT_EQ(letters.toText(2), c.db().scalarText("SELECT SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))::numeric(16,2)"
                                                   " FROM " + c.table("PARTYTRN") + " WHERE WDATE <= '2025-03-31'"));
}

// The master has no key on the code: C001 stored twice had two letters, each at -6600.00 for one at -3300.00.
TEST(BalanceConfirmationBooks, AnAccountStoredTwiceInTheMasterHasOneLetter) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    // EXP2 and EXP3 are both named Office Rent. Each must keep its own letter, so repeats have to
    // be recognised by code and not by name.
    test::storeAccountsTwice(c, {"C001", "EXP2"});
    BalConfFields f;
    f.asOn = "31-03-2025";
    f.side = BalanceSide::Debtors;
    EXPECT_EQ(test::tableRows(ShowBalConf(c.session(), f, "MCX").value().table, {"PAR_CODE", "PAR_NAME", "BAL"}),
              (QStringList{"BANK1|State Bank|-14110.00", "C001|Alpha Traders|-3300.00", "EXP1|brokerage paid|-330.00",
                           "EXP2|Office Rent|-460.00", "EXP3|Office Rent|-100.00"}));
}

}  // namespace
}  // namespace tarvex
