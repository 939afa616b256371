/*
 * Checks the trial balance at four levels: its lines, the laid-out report, the command that prints
 * the lines, and the window that exports them. The expected figures are worked out by hand, and a
 * further check adds up the ledger and the stock book in plain SQL, so the total does not rest on
 * the code under test. Tests that alter stored rows compare the lines from before and after. The
 * window tests read the exported file back and therefore delete it before they export.
 */
#include "accounts/trial_balance.h"
#include "accounts/trial_balance_window.h"

#include "final_accounts_fixture.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "support/std_text.h"
#include "support/stored_twice.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using test::TestCompany;

// Leaves asOn at its default, so the date set here is the as-on date; june() has to switch it off
// to make its two dates count.
TrialBalanceOptions asOnYearEnd() {
    TrialBalanceOptions o;
    o.to = QDate(2025, 3, 31);
    return o;
}

TrialBalanceOptions june() {
    TrialBalanceOptions o;
    o.asOn = false;
    o.from = QDate(2024, 6, 1);
    o.to = QDate(2024, 6, 30);
    return o;
}

// "code opening debit credit" per line, with the name in brackets when it is empty.
std::string linesOf(Session& s, const TrialBalanceOptions& o) {
    // The opening is signed with credit as positive: CAP01's capital reads 10020.00 and the debit
    // balance of BANK1 reads -8940.00. The debit and credit columns hold plain positive sums.
    QStringList out;
    for (const TrialLine& l : TrialBalanceLines(s, o))
        out << l.code + (l.name.isEmpty() ? " (no name)" : "") + " " + l.opening.toText(2) + " " + l.debit.toText(2) +
                   " " + l.credit.toText(2);
    return out.join(" | ").toStdString();
}

TEST(TrialBalance, LinesOfEachSettingAgainstHandFigures) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    const struct {
        const char* what;
        std::function<void(TrialBalanceOptions&)> set;
        const char* lines;
    } cases[] = {
        {"as on the year end, every exchange: the Op.Bal transfer of type V in C002's opening, SD01 the stock book "
         "of both exchanges on one line",
         [](TrialBalanceOptions&) {},
         "BANK1 -8940.00 6000.00 830.00 | C001 -1500.00 2800.00 1000.00 | C002 480.00 300.00 1200.00 | "
         "CAP01 10020.00 0.00 0.00 | DM01 0.00 0.00 700.00 | EXP1 0.00 330.00 0.00 | "
         "EXP2 -60.00 400.00 0.00 | EXP3 0.00 100.00 0.00 | LN01 0.00 0.00 5000.00 | REV1 0.00 0.00 100.00 | "
         "SD01 0.00 1200.00 2300.00"},
        {"MCX: the NCDEX bill and its stock row out", [](TrialBalanceOptions& o) {
             // C002's debit of 300.00 is the NCDEX bill, so with MCX alone its debit is 0.00 while
             // its opening and its credit stay.
             o.exchange = "MCX";
             o.group = "Sundry Debtors/Creditors";
             o.branch = "BR2";
         },
         "C002 480.00 0.00 1200.00"},
        {"June: the earlier rows in the opening, July's accounts nil and left out",
         [](TrialBalanceOptions& o) { o = june(); },
         "BANK1 -8940.00 1000.00 780.00 | C001 -1500.00 2800.00 1000.00 | C002 480.00 300.00 1200.00 | "
         "CAP01 10020.00 0.00 0.00 | DM01 0.00 0.00 700.00 | EXP1 0.00 280.00 0.00 | EXP2 -60.00 400.00 0.00 | "
         "EXP3 0.00 100.00 0.00 | REV1 0.00 0.00 100.00 | SD01 0.00 1200.00 2300.00"},
        {"July: June's bills in the share-difference account's opening as in the clients', so the openings total nil",
         [](TrialBalanceOptions& o) {
             // July's opening is June's opening with June's movement added: BANK1 -8940.00 -
             // 1000.00 + 780.00 = -9160.00, and SD01 0.00 - 1200.00 + 2300.00 = 1100.00. Without
             // the stock book's June rows the openings would miss nil by that 1100.00.
             o = june();
             o.from = QDate(2024, 7, 1);
             o.to = QDate(2024, 7, 31);
         },
         "BANK1 -9160.00 5000.00 0.00 | C001 -3300.00 0.00 0.00 | C002 1380.00 0.00 0.00 | "
         "CAP01 10020.00 0.00 0.00 | CL01 0.00 0.00 50.00 | DM01 700.00 0.00 0.00 | EXP1 -280.00 50.00 0.00 | "
         "EXP2 -460.00 0.00 0.00 | EXP3 -100.00 0.00 0.00 | LN01 0.00 0.00 5000.00 | REV1 100.00 0.00 0.00 | "
         "SD01 1100.00 0.00 0.00"},
        {"a range holding the Op.Bal transfer of April: in the opening, once", [](TrialBalanceOptions& o) {
             // june() replaces the whole set of options, so it has to come before the fields the
             // case sets itself. The range now starts in April, and C002 still opens at 480.00
             // with a debit of 300.00: the transfer is not counted a second time as a movement.
             o = june();
             o.from = QDate(2024, 4, 1);
             o.branch = "BR2";
         },
         "C002 480.00 300.00 1200.00"},
        {"branch BR1", [](TrialBalanceOptions& o) { o.branch = "BR1"; },
         "C001 -1500.00 2800.00 1000.00 | DM01 0.00 0.00 700.00"},
        {"group: CL01 nil and left out, SD01 with its stock line", [](TrialBalanceOptions& o) {
             o.group = "Current Liabilities";
         },
         "SD01 0.00 1200.00 2300.00"},
        {"sub-group", [](TrialBalanceOptions& o) { o.subGroup = "Bank Accounts"; }, "BANK1 -8940.00 6000.00 830.00"},
        {"margin entries out: C001's F&OMarg row, and DM01 is then nil", [](TrialBalanceOptions& o) {
             // The margin row takes 700.00 off C001's debit, 2800.00 to 2100.00, and the same
             // 700.00 off DM01's credit, which leaves DM01 with nothing to show.
             o.branch = "BR1";
             o.excludeMargin = true;
         },
         "C001 -1500.00 2100.00 1000.00"},
        {"companion accounts out by name; never the share-difference line", [](TrialBalanceOptions& o) {
             o.excludeCompanion = true;
             o.subGroup = "Sundry Debtors/Creditors";
         },
         "C001 -1500.00 2800.00 1000.00 | C002 480.00 300.00 1200.00"},
        {"nil balances kept: CL01's fees paid", [](TrialBalanceOptions& o) {
             o.group = "Current Liabilities";
             o.ignoreNil = false;
         },
         "CL01 0.00 50.00 50.00 | SD01 0.00 1200.00 2300.00"},
        {"the opening-only list: opening rows of an amount, whatever their date and type",
         [](TrialBalanceOptions& o) { o.openingOnly = true; },
         "BANK1 -8940.00 0.00 0.00 | C001 -1500.00 0.00 0.00 | C002 480.00 0.00 0.00 | CAP01 10020.00 0.00 0.00 | "
         "EXP2 -60.00 0.00 0.00"},
        {"an empty as-on date: the openings (type O), no movements and no share difference",
         [](TrialBalanceOptions& o) {
             // C002 opens at 500.00 here and at 480.00 in the dated cases: the 20.00 between them
             // is the Op.Bal transfer, which is of type V and so is not among the openings of type
             // O.
             o.to = QDate();
             o.group = "Sundry Debtors/Creditors";
         },
         "C001 -1500.00 0.00 0.00 | C002 500.00 0.00 0.00"},
    };
    for (const auto& k : cases) {
        TrialBalanceOptions o = asOnYearEnd();
        k.set(o);
        EXPECT_EQ(linesOf(c.session(), o), k.lines) << k.what;
    }
}

TEST(TrialBalance, TalliesWithTheLedgerAndTheStockBookAndKeepsCodesWithoutAnAccount) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    // The two ZZ99 rows net to 9.50 in debit while the fixture alone nets to nil, so the total
    // compared below is -9.50 and not a nil that an empty list would give as well.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, TRN_TYPE, EXCHANGE)"
                " VALUES ('ZZ99', '2024-05-05', 'Suspense', 12.50, NULL, 'V', 'MCX'),"
                " ('ZZ99', '2025-04-02', 'Op.Balance', NULL, 3.00, 'O', 'MCX')");
    // Credit less debit over both whole tables, with no filter on date, type or account. COALESCE
    // is needed because a row with one side NULL would give a NULL difference, which SUM skips.
    const QString plain = "SELECT ((SELECT SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " + c.table("PARTYTRN") +
                          ") + (SELECT SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " + c.table("COSTOCKTRN") +
                          "))::text";
    Decimal closing;
    for (const TrialLine& l : TrialBalanceLines(c.session(), asOnYearEnd())) closing += l.closing();
    EXPECT_EQ(str(closing.toText(2)), str(Decimal::fromText(c.db().scalarText(plain)).toText(2)))
        << "every row counts once, the opening row dated after the as-on date too";
    // The opening row is dated 2 April 2025 and its 3.00 still stands in the opening as on 31
    // March, while the voucher's 12.50 is a movement.
    EXPECT_NE(linesOf(c.session(), asOnYearEnd()).find("ZZ99 (no name) 3.00 12.50 0.00"), std::string::npos);
    // A journal narrated like an opening but dated after the as-on date is a later voucher: neither of its sides
    // counts as on a day before it (its client side alone stood in the opening), both count on its day.
    const auto closingOn = [&](const QDate& d) {
        TrialBalanceOptions o = asOnYearEnd();
        o.to = d;
        Decimal sum;
        for (const TrialLine& l : TrialBalanceLines(c.session(), o)) sum += l.closing();
        return str(sum.toText(2));
    };
    // Taken before the journal is added, since the comparison needs the figure without it. The
    // journal's two sides of 40 cancel out, so counting just one of them would shift a total by
    // 40.00.
    const std::string before29 = closingOn(QDate(2025, 3, 29));
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, TRN_TYPE, EXCHANGE)"
                " VALUES ('ZZ99', '2025-03-30', 'Op.Bal b/f', 40, NULL, 'V', 'MCX'),"
                " ('CAP01', '2025-03-30', 'Bal b/f', NULL, 40, 'V', 'MCX')");
    EXPECT_EQ(closingOn(QDate(2025, 3, 29)), before29);
    EXPECT_EQ(closingOn(QDate(2025, 3, 31)), str(closing.toText(2)));
    // An exchange's parameters copied (the table has no key) count the stock book once all the same.
    const std::string before = linesOf(c.session(), asOnYearEnd());
    // Doubles each row of the parameters, so an exchange names SD01 twice. Added up once per
    // parameter row, SD01's 1200.00 and 2300.00 would double.
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMPANY, SHDIFFACCOUNT) SELECT EXCHANGE, COMPANY,"
                " SHDIFFACCOUNT FROM " + c.table("PARA"));
    EXPECT_EQ(linesOf(c.session(), asOnYearEnd()), before);
    TrialBalanceOptions branch = asOnYearEnd();
    branch.branch = "HO";
    EXPECT_EQ(linesOf(c.session(), branch).find("ZZ99"), std::string::npos) << "an account filter leaves it out";

    // An exchange naming no share-difference account adds no line.
    c.db().exec("UPDATE " + c.table("PARA") + " SET SHDIFFACCOUNT = NULL WHERE EXCHANGE = 'NCDEX'");
    // The NCDEX stock credit of 300.00 drops out, 2300.00 to 2000.00, while the debit of 1200.00
    // stays. The update reaches the copied parameter rows too, so no NCDEX row names the account
    // any more.
    TrialBalanceOptions group = asOnYearEnd();
    group.group = "Current Liabilities";
    EXPECT_EQ(linesOf(c.session(), group), "SD01 0.00 1200.00 2000.00");
}

// The master has no key on the code: the share-difference account stored twice listed its stock-book line twice,
// each with twice the stock book's figures, so the trial balance no longer tallied.
TEST(TrialBalance, AnAccountStoredTwiceInTheMasterHasOneLine) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    for (const TrialBalanceOptions& o : {asOnYearEnd(), june()}) {
        const std::string once = linesOf(c.session(), o);
        // If SD01 were missing from the first list, the comparison after doubling it would prove
        // nothing.
        ASSERT_NE(once.find("SD01"), std::string::npos) << once;
        test::storeAccountsTwice(c, {"SD01"});
        EXPECT_EQ(linesOf(c.session(), o), once);
        // The two copies can be told apart only by their physical row id, so the one with the
        // higher ctid is deleted; the next round then starts from a single row again.
        c.db().exec("DELETE FROM " + c.table("PARTYMST") + " WHERE ctid IN (SELECT max(ctid) FROM " +
                    c.table("PARTYMST") + " WHERE PAR_CODE = 'SD01')");
    }
}

TEST(TrialBalance, ReportGroupsTheAccountsAndTheCommandPrintsTheLines) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    const report::Report r = TRIALRP(c.session(), asOnYearEnd());
    EXPECT_EQ(r.table.columnIndex("Exchange1"), 4);
    EXPECT_EQ(r.table.rowCount(), 11);
    const QString text = QString::fromLatin1(report::renderText(report::paginate(r)));
    EXPECT_TRUE(text.contains("Trial Balance As On 31-03-2025")) << str(text);
    // Returns the first report line that starts with the given text, with runs of spaces cut to
    // one so that the expected lines do not depend on column widths. Gives an empty string when no
    // line matches.
    const auto lineWith = [&](const QString& start) {
        for (const QString& line : text.split("\r\n"))
            if (line.trimmed().startsWith(start)) return line.simplified();
        return QString();
    };
    EXPECT_EQ(str(lineWith("Capital")), "Capital");
    // The openings cancel out: -8940.00 - 1500.00 + 480.00 + 10020.00 - 60.00 = 0.00. With equal
    // debits and credits the closing total is nil as well.
    EXPECT_EQ(str(lineWith("Grand Total")), "Grand Total 0.00 11130.00 11130.00 0.00") << "debits equal credits, CL01 nil and out";
    EXPECT_EQ(str(lineWith("CAP01")), "CAP01 Partners Capital 10020.00 Cr 0.00 0.00 10020.00 Cr");
    EXPECT_EQ(r.table.columnIndex("Exchange1"), 4);
    TrialBalanceOptions opening = june();
    opening.openingOnly = true;
    const report::Report list = TRIALRP(c.session(), opening);
    EXPECT_EQ(list.table.columnIndex("Exchange1"), -1) << "the opening-only list names its exchange once";
    EXPECT_EQ(list.table.row(0).at(list.table.columnIndex("TDATE")).toDate(), QDate(2024, 6, 1))
        << "a range's opening list shows its first date as both dates";

    QStringList said;
    const auto say = [&](const QString& line) { said << line; };
    EXPECT_EQ(TrialBalanceCommand(c.session(), {"All", "31-03-2025"}, say), 0);
    ASSERT_EQ(said.size(), 11);
    EXPECT_EQ(str(said[0]), "BANK1\t-8940.00\t6000.00\t830.00");
    EXPECT_EQ(str(said.last()), "SD01\t0.00\t1200.00\t2300.00");
    // 31 February is no date, and the command answers 2 where a good run answers 0.
    EXPECT_EQ(TrialBalanceCommand(c.session(), {"All", "31-02-2025"}, say), 2);
}

TEST(TrialBalance, WindowOpensAsOnTheYearEndAndExports) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    TRIALFRM w(c.session());
    EXPECT_EQ(str(w.Combo1->currentText()), "MCX");
    EXPECT_EQ(w.Combo1->findText("All"), w.Combo1->count() - 1);
    EXPECT_EQ(str(w.Text3->text()), "31-03-2025");
    EXPECT_FALSE(w.Text1->isEnabled());
    EXPECT_TRUE(w.Check2->isChecked());
    w.Option2->click();
    EXPECT_EQ(str(w.Text1->text() + " " + w.Text2->text() + "|" + w.Text3->text()), "01-04-2024 31-03-2025|");
    w.Combo3->setCurrentText("Current Assets");
    // Setting the text in code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand; the sub-group box then offers the sub-groups of the
    // chosen group.
    emit w.Combo3->activated(w.Combo3->currentIndex());
    EXPECT_NE(w.Combo4->findText("Bank Accounts"), -1);

    QFile::remove(reportTextPath());
    w.Export();
    EXPECT_EQ(str(c.ui().texts().join("|")), "Report Exported Successfully!");
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("From 01-04-2024 To 31-03-2025"));
}

// An action run by its key while a date box still holds what was typed reads the box as leaving it would: digits
// become the date, and a box without a date is refused before anything is shown or written.
TEST(TrialBalance, AnActionByItsKeyReadsTheDateBoxAsLeavingItWould) {
    TestCompany c;
    test::loadFinalAccountsFixture(c);
    TRIALFRM w(c.session());
    QFile::remove(reportTextPath());
    w.Export();
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // These bytes are the measure for the first case below, where the typed digits must lead to
    // the very same report.
    const QByteArray asTheYearEnd = report.readAll();
    report.close();

    QAction* f7 = w.findChild<QAction*>("m_exp");
    ASSERT_NE(f7, nullptr);
    struct Case {
        const char* typed;
        const char* said;  // empty: exported as the year end
    };
    for (const Case& k : {Case{"31032025", ""}, Case{"31-02-2025", "Invalid Date"}, Case{"", "Date is invalid or blank."}}) {
        c.ui().clear();
        QFile::remove(reportTextPath());
        // setText does not emit editingFinished, so the box is left as if the cursor were still in
        // it and the action itself has to read what was typed.
        w.Text3->setText(k.typed);
        f7->trigger();
        if (*k.said == 0) {
            EXPECT_EQ(str(c.ui().texts().join("|")), "Report Exported Successfully!");
            ASSERT_TRUE(report.open(QIODevice::ReadOnly));
            EXPECT_EQ(report.readAll(), asTheYearEnd);
            report.close();
            EXPECT_EQ(str(w.Text3->text()), "31-03-2025");
        } else {
            EXPECT_EQ(str(c.ui().texts().join("|")), k.said) << k.typed;
            EXPECT_FALSE(QFile::exists(reportTextPath())) << k.typed;
        }
    }
}

}  // namespace
}  // namespace tarvex
