/*
 * Checks the list of debtors and creditors, from the balances themselves to the exported text and
 * the window around them. A shared fixture stores a few accounts with ledger rows, openings and
 * margins whose results can be worked by hand. DrCrFields carries the selections: tests change one
 * field at a time and compare the rows DrCrRows returns, while the export and window tests look at
 * files, messages and opened windows. Two tests do without the fixture, one using a full year's
 * books and one using bare combo boxes.
 */
#include "accounts/debtors_creditors.h"
#include "accounts/debtors_creditors_window.h"

#include "final_accounts_fixture.h"
#include "final_lists_rows.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "support/golden_file.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex {
namespace {

using test::TestCompany;

// Serves as both group and sub-group of the listed accounts, and is the sub-group the window is
// expected to open with.
constexpr const char* kDebtorsGroup = "Sundry Debtors/Creditors";

// GoogleTest makes a new object for each test, so every test gets its own company and may add
// accounts or rows without disturbing the others.
class DebtorsCreditors : public ::testing::Test {
protected:
    void SetUp() override {
        c.session().exchange = "MCX";
        // The values run code, name, group, sub-group, branch, client group. DM1 has no branch,
        // which the list shows as "Not Defined", and X01 belongs to another sub-group, so it
        // appears only when "Expenses" is asked for.
        test::addAccounts(c, {
            {"A01", "Alpha", kDebtorsGroup, kDebtorsGroup, "BR1", "G1"},
            {"B01", "Beta", kDebtorsGroup, kDebtorsGroup, "BR2", "G2"},
            {"DM1", "DM-Alpha", kDebtorsGroup, kDebtorsGroup, "", ""},
            {"Z01", "Zero", kDebtorsGroup, kDebtorsGroup, "BR1", "G1"},
            {"N01", "Margin Only", kDebtorsGroup, kDebtorsGroup, "BR1", "G1"},
            {"X01", "Other Group", "Expenditure", "Expenses", "BR1", "G1"},
        });
        // Debit comes before credit in each row. Some rows are there to be left out: A01's opening
        // of type "O", B01's debit dated after 30 June, and X01's expense. A01's "F&OMarg" row and
        // the DM1 account count only while margin is included.
        test::addLedgerRows(c, {
            {"A01", "2024-06-10", "1000.00", "", "MCX", "MTM bill", "DLYMTM1006", ""},
            {"A01", "2024-06-12", "", "200.00", "NCDEX", "Receipt", "BRV1-1206", "V"},
            {"A01", "2024-04-01", "", "5000.00", "MCX", "Op.Balance", "", "O"},
            {"A01", "2024-06-20", "100.00", "", "MCX", "F&O margin", "F&OMarg", "M"},
            {"B01", "2024-06-05", "", "2000.00", "MCX", "Receipt", "BRV1-0506", "V"},
            {"B01", "2024-07-01", "500.00", "", "MCX", "After the date", "BPV1-0107", "V"},
            {"DM1", "2024-06-15", "12.50", "", "MCX", "Margin", "", ""},
            {"Z01", "2024-06-15", "400.00", "", "MCX", "Bill", "DLYMTM1506", ""},
            {"X01", "2024-06-15", "", "99.00", "MCX", "Expense", "JV1-1506", "V"},
        });
        // A positive opening is a credit and a negative one a debit, so A01 opens with 300 - 50 =
        // 250 in credit. Z01's 400 cancels its bill of 400.00, which takes it off the list.
        c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, OPBAL) VALUES"
                    " ('A01', 'MCX', 300), ('A01', 'NCDEX', -50), ('Z01', 'MCX', 400), ('B01', 'MCX', 0)");
        // A01's margin of 1000 is a day early and must not be picked up for 30 June. N01 has a
        // margin but no balance, and a margin alone does not list an account.
        c.db().exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN) VALUES"
                    " ('2024-06-30', 'MCX', 'MG13', 'A01', 75), ('2024-06-30', 'NCDEX', 'SH13', 'A01', 25),"
                    " ('2024-06-29', 'MCX', 'MG13', 'A01', 1000), ('2024-06-30', 'MCX', 'MG13', 'N01', 60)");
    }

    // Static, so that a lambda without a capture can call it inside a test.
    static DrCrFields onJune30() {
        DrCrFields f;
        f.onDate = "30-06-2024";
        f.marginDate = "30-06-2024";
        return f;
    }

    // DEBIT and CREDIT hold the balance with the settings' openings, while FINBAL is the ledger's
    // part without them, with credit positive. That is why A01 shows 650.00 beside -900.00.
    QStringList rows(const DrCrFields& f) {
        return test::tableRows(DrCrRows(c.session(), f),
                               {"ASONDATE", "PARTY_CD", "BRANCHIND", "DEBIT", "CREDIT", "LASTMGN", "FINBAL"});
    }

    TestCompany c;
};

// Worked by hand, every exchange: A01 ledger 1000 + 100 debit, 200 credit (the "Op.Bal" row never counts),
// openings 300 - 50, margins 75 + 25 on the margin date: -900 + 250 = 650 Dr. B01 2000 Cr; DM1 12.50 Dr; Z01
// nets to 0; N01 has only a margin.
TEST_F(DebtorsCreditors, ListsTheBalancesOfTheThreePartsForATableOfSelections) {
    // Each case starts from fresh start values, so no change leaks from one case into the next.
    const auto with = [](auto change) {
        DrCrFields f = onJune30();
        change(f);
        return f;
    };
    const QString a01 = "30-06-2024|A01|BR1|650.00|0|100.00|-900.00";
    const QString b01 = "30-06-2024|B01|BR2|0|2000.00|0|2000.00";
    const QString dm1 = "30-06-2024|DM1|Not Defined|12.50|0|0|-12.50";
    // Worked for A01: without margin the ledger is 200 - 1000 = -800, and 250 of openings leave
    // 550 Dr. On MCX alone the NCDEX receipt goes too: -1100 + 300 = 800 Dr. The filter drops a
    // balance equal to its value, so 650 removes A01. Without an on date no ledger row counts,
    // leaving A01's 250 and Z01's 400 as credits, while B01's opening of 0 gives no row.
    const struct {
        const char* why;
        DrCrFields fields;
        QStringList rows;
    } cases[] = {
        {"the start values, by branch and client", onJune30(), {a01, b01, dm1}},
        {"margin left out: the DM- account and the F&OMarg row go, the margin column stays",
         with([](DrCrFields& f) { f.includeMargin = false; }),
         {"30-06-2024|A01|BR1|550.00|0|100.00|-800.00", b01}},
        {"one exchange: its openings and margins only", with([](DrCrFields& f) { f.exchange = "MCX"; }),
         {"30-06-2024|A01|BR1|800.00|0|75.00|-1100.00", b01, dm1}},
        {"debtors", with([](DrCrFields& f) { f.side = BalanceSide::Debtors; }), {a01, dm1}},
        {"creditors", with([](DrCrFields& f) { f.side = BalanceSide::Creditors; }), {b01}},
        {"strictly above the filter value", with([](DrCrFields& f) { f.filterValue = "650"; }), {b01}},
        {"\"12vov\" filters at 12", with([](DrCrFields& f) { f.filterValue = "12vov"; }), {a01, b01, dm1}},
        {"12.5 drops the balance of 12.50", with([](DrCrFields& f) { f.filterValue = "12.5"; }), {a01, b01}},
        {"by amount: the largest debit first", with([](DrCrFields& f) { f.byAmount = true; }), {a01, dm1, b01}},
        {"branch", with([](DrCrFields& f) { f.branch = "BR2"; }), {b01}},
        {"client group", with([](DrCrFields& f) { f.clientGroup = "G1"; }), {a01}},
        {"no margin date: no margin", with([](DrCrFields& f) { f.marginDate.clear(); }),
         {"30-06-2024|A01|BR1|650.00|0|0|-900.00", b01, dm1}},
        {"another sub-group", with([](DrCrFields& f) { f.subGroup = "Expenses"; }),
         {"30-06-2024|X01|BR1|0|99.00|0|99.00"}},
        {"an empty sub-group names no account", with([](DrCrFields& f) { f.subGroup.clear(); }), {}},
        {"no on date: the openings alone", with([](DrCrFields& f) { f.onDate.clear(); }),
         {"-|A01|BR1|0|250.00|100.00|0", "-|Z01|BR1|0|400.00|0|0"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(rows(k.fields), k.rows);
    }
}

// The master has no key on the code: an account stored twice counted its openings (the settings' and the Op.Bal
// voucher's) and its margin twice. OP1 has nothing else: 300 + 100 credit, 40 of margin.
TEST_F(DebtorsCreditors, AnAccountStoredTwiceInTheMasterCountsOnce) {
    test::addAccounts(c, {{"OP1", "Openings Only", kDebtorsGroup, kDebtorsGroup, "BR1", "G1"}});
    // Typed "V", unlike A01's opening of type "O", so it counts as a voucher in the ledger and
    // gives the 100.00 in FINBAL.
    test::addLedgerRows(c, {{"OP1", "2024-04-01", "", "100.00", "MCX", "Op.Balance", "", "V"}});
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, OPBAL) VALUES ('OP1', 'MCX', 300)");
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN) VALUES"
                " ('2024-06-30', 'MCX', 'MG13', 'OP1', 40)");
    test::storeAccountsTwice(c, {"OP1"});
    // Counted twice, the row would show 800.00 and 80.00. Comparing with a one-element list also
    // catches a second row for the account.
    EXPECT_EQ(rows(onJune30()).filter("|OP1|"), QStringList{"30-06-2024|OP1|BR1|0|400.00|40.00|100.00"});
}

TEST_F(DebtorsCreditors, TheBatchExportWritesOnlyItsNamedFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Cleared first, so that its absence after the named export shows the standard file was not
    // written.
    QFile::remove(reportTextPath());
    const QString named = QDir(folder.path()).filePath("DRCR_List.txt");
    CODC_EXPORT(c.session(), onJune30(), named);
    QFile file(named);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Test Commodities Ltd"));
    EXPECT_TRUE(text.contains("Alpha"));
    test::expectMatchesReference(text, "accounts/fixtures/debtors_creditors.txt");
    EXPECT_FALSE(QFile::exists(reportTextPath()));

    // The path names a folder, which cannot be opened for writing, so the export has to throw and
    // not end quietly.
    EXPECT_THROW(CODC_EXPORT(c.session(), onJune30(), folder.path() + "/.."), std::runtime_error);
    // An empty name falls back to the standard file. This has to follow the check that the file is
    // absent, since it creates it.
    CODC_EXPORT(c.session(), onJune30(), {});
    EXPECT_TRUE(QFile::exists(reportTextPath()));
}

TEST_F(DebtorsCreditors, WindowStartsFromTheBatchExportsValuesAndExports) {
    codrcrlist w(c.session());
    EXPECT_EQ(w.Text1->text(), QString("31-03-2025"));
    EXPECT_EQ(w.Combo1->currentText(), QString(kDebtorsGroup));
    EXPECT_EQ(w.Combo2->currentText(), QString("MCX"));
    // "All" comes after the exchanges, while the box opens on the session's exchange set in SetUp.
    EXPECT_EQ(w.Combo2->itemText(w.Combo2->count() - 1), QString("All"));
    EXPECT_TRUE(w.Check2->isChecked());
    EXPECT_EQ(w.Combo3->currentText(), QString());
    const DrCrFields f = w.fields();
    EXPECT_EQ(f.side, BalanceSide::Both);
    EXPECT_FALSE(f.byAmount);

    QFile::remove(reportTextPath());
    // An empty "On Date" makes the window's export do nothing, without a message. DrCrRows itself
    // would list the openings for the same empty date.
    w.Text1->clear();
    w.Export();
    EXPECT_TRUE(c.ui().texts().isEmpty());
    EXPECT_FALSE(QFile::exists(reportTextPath()));
    w.Text1->setText("30-06-2024");
    w.Export();
    EXPECT_EQ(c.ui().texts(), QStringList{kDrCrExported});
    EXPECT_TRUE(QFile::exists(reportTextPath()));
    w.View();
    // Asserted, because the first element is used on the next lines.
    ASSERT_EQ(c.ui().modelessShown.size(), 1u);
    EXPECT_EQ(c.ui().modelessShown[0]->windowTitle(), QString("Debtor/Creditor List"));
    // The viewer is deleted by the test, so it does not outlive the window and the company.
    delete c.ui().modelessShown[0];
}

// Run by its key the focus stays in "On Date" or "Margin Date": each box is read as leaving it would, so digits
// still being typed are the date and an impossible one is refused, not a list of the openings alone.
TEST_F(DebtorsCreditors, AnActionByItsKeyReadsTheDateBoxesAsLeavingThemWould) {
    codrcrlist w(c.session());
    QFile::remove(reportTextPath());
    w.Text1->setText("30-06-2024");
    w.Text2->setText("30-06-2024");
    // This export of well-formed dates is the reference that the cases below must reproduce byte
    // for byte.
    w.Export();
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray asTyped = report.readAll();
    report.close();
    struct Case {
        const char* onDate;
        const char* marginDate;
        const char* said;  // empty: exported as on 30-06-2024 with its margins
    };
    for (const Case& k : {Case{"30062024", "30-06-2024", ""}, Case{"30-06-2024", "30062024", ""},
                          Case{"31-02-2024", "30-06-2024", "Invalid Date"},
                          Case{"30-06-2024", "31-02-2024", "Invalid Date"}}) {
        // Messages and the file are cleared for each case, so what is found afterwards belongs to
        // that case alone.
        c.ui().clear();
        QFile::remove(reportTextPath());
        // Setting the text from code does not finish the edit as leaving the box would, so Export
        // has to read and check the typed digits itself.
        w.Text1->setText(k.onDate);
        w.Text2->setText(k.marginDate);
        w.Export();
        if (*k.said == 0) {
            EXPECT_EQ(c.ui().texts(), QStringList{kDrCrExported}) << k.onDate << " " << k.marginDate;
            ASSERT_TRUE(report.open(QIODevice::ReadOnly));
            EXPECT_EQ(report.readAll(), asTyped) << k.onDate << " " << k.marginDate;
            report.close();
        } else {
            EXPECT_EQ(c.ui().texts(), QStringList{k.said}) << k.onDate << " " << k.marginDate;
            EXPECT_FALSE(QFile::exists(reportTextPath())) << k.onDate << " " << k.marginDate;
        }
    }
    c.ui().clear();
    w.Text1->setText("31-02-2024");
    // Text2 still holds 31-02-2024 from the last case, so both dates are impossible here, yet one
    // message is expected and no window.
    w.View();
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Date"});
    EXPECT_TRUE(c.ui().modelessShown.empty());
}

// On the balanced books of a year: the opening rows never count (the settings' openings stand for them), but the
// "Op.Bal transfer" journal does: it is a voucher, no opening, and C002's balance is its ledger's; the day's
// margins stand beside the balances; without margin the companion account and the margin posting go.
TEST(DebtorsCreditorsBooks, TheClientsOfTheYearBesideTheirMargins) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    DrCrFields f;
    f.onDate = "31-03-2025";
    // The fixture has margins on this day only, so the margin date differs from the date of the
    // balances.
    f.marginDate = "30-06-2024";
    const QStringList columns{"PARTY_CD", "BRANCHIND", "DEBIT", "CREDIT", "LASTMGN", "FINBAL"};
    // Ledger without openings: C001 is 1000 - 2000 - 100 - 700 = -1800, and C002 is 1200 - 20 -
    // 300 = 880 over both exchanges. Rows run by branch, then code.
    EXPECT_EQ(test::tableRows(DrCrRows(c.session(), f), columns),
              (QStringList{"C001|BR1|1800.00|0|700.00|-1800.00", "DM01|BR1|0|700.00|0|700.00",
                           "C002|BR2|0|880.00|300.00|880.00"}));
    // Removes the margin posting of 700 from C001's ledger, so -1800 becomes -1100. LASTMGN is
    // unchanged, as it comes from the margin table.
    f.includeMargin = false;
    EXPECT_EQ(test::tableRows(DrCrRows(c.session(), f), columns),
              (QStringList{"C001|BR1|1100.00|0|700.00|-1100.00", "C002|BR2|0|880.00|300.00|880.00"}));
}

TEST(DebtorsCreditorsWindow, ComExCopiesTheItemsAndTheText) {
    QComboBox source, target;
    source.addItems({"MCX", "NCDEX"});
    source.setCurrentIndex(1);
    target.addItem("All");
    // The target comes first. Its own "All" must survive, so items are appended, and the source's
    // current text is taken over although "All" was current in the target.
    com_ex(&target, &source);
    QStringList items;
    for (int i = 0; i < target.count(); ++i) items << target.itemText(i);
    EXPECT_EQ(items, (QStringList{"All", "MCX", "NCDEX"}));
    EXPECT_EQ(target.currentText(), QString("NCDEX"));
}

}  // namespace
}  // namespace tarvex
