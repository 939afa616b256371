/*
 * Follows cheque printing from the payment lines listed for a day to the text file, the print
 * script and the mark CHQPRINT on the voucher rows, and covers the NEFT advices and the upload
 * file built from the same lines. The tests list lines, tick some in a request, print with
 * scripted dialogs, and then read report.txt and the tables. The rule behind most of them is that
 * a line is marked when its print went out and not otherwise. The last tests drive the window and
 * the whole way from cheque book to printed, cancelled or deleted payment.
 */
#include "accounts/cheque_layout.h"
#include "accounts/cheque_print.h"
#include "accounts/cheque_print_window.h"
#include "accounts/transfer_advice.h"
#include "accounts/cheque_books.h"
#include "accounts/voucher_edit.h"
#include "accounts/voucher_entry.h"
#include "accounts/voucher_release.h"
#include "accounts/vouchers.h"

#include "common/form_writer.h"
#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "support/golden_file.h"
#include "support/test_company.h"
#include "support/stored_twice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex {
namespace {

using test::TestCompany;

// The assertion needs a function that returns void, and when it fails it leaves this helper alone,
// not the calling test. Scripts need the execute permission or they cannot be started.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing file gives a text of its own, so a failed comparison tells it apart from a file
    // that was written empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

TEST(ChequePrinting, PayeeNamesFollowTheTickBoxes) {
    ChequeLine x;
    x.clientName = "X";
    x.altName = "ALT X";
    // The options are, in order, account number, bank and alternative name. The second adds
    // nothing without the first: {false, true, false} gives plain X. With the account number on,
    // the bank follows when it is not blank, or when the second option asks for it even if blank.
    const struct {
        const char* acNo;
        const char* bank;
        PayeeOptions options;
        const char* payee;
    } cases[] = {
        {"123", "Y", {true, false, false}, "X(123/Y)"},
        {"123", " ", {true, false, false}, "X(123)"},
        {"123", " ", {true, true, false}, "X(123/ )"},  // the bank as the list shows it: one blank
        {" ", "Y", {true, true, true}, "X"},            // no account number: the client's own name
        {"123", "Y", {true, false, true}, "ALT X(123/Y)"},
        {"123", "Y", {false, true, false}, "X"},
        {"123", "Y", {false, false, true}, "ALT X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payee);
        // A fresh copy per case keeps the account and bank of one case out of the next.
        ChequeLine l = x;
        l.acNo = c.acNo;
        l.bankName = c.bank;
        EXPECT_EQ(PayeeName(l, c.options), c.payee);
    }
}

// The figures start at the same column in both forms. On one line the words stand alone and the
// figures follow on the next after 141 blanks. On two lines the second has 10 blanks, the rest of
// the words filled to 130 and one blank: 10 + 130 + 1 = 141.
TEST(ChequePrinting, WordsOf59CharactersStayOnOneLineAnd60BreakAfter41) {
    const QString words59 = QString(59, 'W');
    const QStringList one = WordsAndFiguresLines(words59, "250.00");
    ASSERT_EQ(one.size(), 2);
    EXPECT_EQ(one[0], words59);
    EXPECT_EQ(one[1], QString(141, ' ') + "***250.00***");

    QString words60;
    // Cycling letters make the break visible: a text of equal characters would look the same
    // wherever it was cut.
    for (int i = 0; i < 60; ++i) words60 += QChar('A' + i % 26);
    const QStringList two = WordsAndFiguresLines(words60, ".50");
    EXPECT_EQ(two[0], words60.left(41) + " -");
    EXPECT_EQ(two[1], QString(10, ' ') + words60.mid(41).leftJustified(130) + " ***.50***");
    EXPECT_EQ(two[1].indexOf("***"), 141);  // character 142
    // An amount below one loses its leading zero, so 0.5 is ".50", while 1500 gets its two
    // decimals.
    EXPECT_EQ(ListAmountText(Decimal::fromText("0.5")), ".50");
    EXPECT_EQ(ListAmountText(Decimal::fromText("1500")), "1500.00");
}

// Three bank payments of 05-04-2024 on MCX from BANK01, one from BANK02, a cancelled one and a receipt.
class ChequePrintingBook : public ::testing::Test {
protected:
    void SetUp() override {
        // C001 has account number, bank and alternative name, C002 an account number but no bank,
        // and C003 none of them. Between them they reach the different forms of the payee's name.
        exec("INSERT INTO " + c.table("PARTYMST") +
             " (PAR_CODE, PAR_NAME, GROUPLEVEL1, BANKACNO1, BANKNAME1, ALTNAME, IFSC, BANKADD11, EMAILNO, BRANCHIND)"
             " VALUES ('BANK01', 'HDFC BANK', 'Bank Accounts', NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
             " ('BANK02', 'ICICI BANK', 'Bank Accounts', NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
             " ('C001', 'ASHA TRADERS', 'Sundry Debtors/Creditors', '123', 'Y BANK', 'ASHA T', 'YBNK0000001',"
             "  'MG ROAD', 'asha@example.com', 'HO'),"
             " ('C002', 'BHARAT METALS', 'Sundry Debtors/Creditors', '456', NULL, NULL, 'ZBNK0000002', NULL, NULL,"
             "  'BR1'),"
             " ('C003', 'CHANDRA AND SONS LIMITED', 'Sundry Debtors/Creditors', NULL, NULL, NULL, NULL, NULL, NULL,"
             "  NULL)");
        const QString lines =
            "INSERT INTO " + c.table("VOUFILE") +
            " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, BANKCASHCD, CHQNO, DEBIT, STATUS) VALUES ";
        // For BANK01 on MCX, cheques 100, 101 and 102 qualify. 103 is cancelled, 104 is a receipt
        // and 105 is on the other exchange, so each drops out for one reason. 102 has a posted
        // number and the others "UnPosted", which makes no difference to the listing.
        exec(lines + "('MCX', 'BPV', '2024-04-05', 'UnPosted', 'C001', 'BANK01', 101, 1500.00, NULL),"
                     " ('MCX', 'BPV', '2024-04-05', 'BPV1-0504', 'C002', 'BANK01', 102, 0.50, NULL),"
                     " ('MCX', 'BPV', '2024-04-05', 'UnPosted', 'C003', 'BANK01', 100, 12345678.90, NULL),"
                     " ('MCX', 'BPV', '2024-04-05', 'UnPosted', 'C001', 'BANK02', 9, 21.00, NULL),"
                     " ('MCX', 'BPV', '2024-04-05', 'UnPosted', 'C002', 'BANK01', 103, 70.00, 'Cancel'),"
                     " ('MCX', 'BRV', '2024-04-05', 'UnPosted', 'C002', 'BANK01', 104, 80.00, NULL),"
                     " ('NCDEX', 'BPV', '2024-04-05', 'UnPosted', 'C002', 'BANK01', 105, 90.00, NULL)");
        s().exchange = "MCX";
    }

    Session& s() { return c.session(); }
    void exec(const QString& sql) { c.db().exec(sql); }
    std::vector<ChequeLine> list(const QString& bank, bool reprint = false, const QString& from = {},
                                 const QString& to = {}) {
        const Outcome<std::vector<ChequeLine>> l =
            ListChequeLines(s(), {"MCX", "05-04-2024", bank, {}, from, to, reprint});
        EXPECT_FALSE(l.refused()) << l.refusal().text.toStdString();
        // EXPECT does not stop the helper, so a refused result is turned into an empty list here
        // instead of having its value read.
        return l.refused() ? std::vector<ChequeLine>{} : l.value();
    }
    static QStringList chequeNos(const std::vector<ChequeLine>& lines) {
        QStringList out;
        for (const ChequeLine& l : lines) out << l.chequeNo;
        return out;
    }
    // The query has no filter on bank, exchange or type, so a mark set on a line outside the print
    // would show up as well.
    QStringList printedCheques() {
        QStringList out;
        for (const Row& r : c.db().rows("SELECT CHQNO FROM " + c.table("VOUFILE") +
                                        " WHERE CHQPRINT = 'Y' ORDER BY CHQNO"))
            out << r.text(0);
        return out;
    }
    // Gives a request that prints through the text route. Tests change single fields afterwards,
    // such as the payee options, the route or the date.
    ChequePrintRequest request(const std::vector<ChequeLine>& ticked, const QString& bank = "BANK01") {
        ChequePrintRequest r;
        r.exchange = "MCX";
        r.date = "05-04-2024";
        r.bankCode = bank;
        r.chequeType = "HDFC";
        r.ticked = ticked;
        return r;
    }
    ChequePrintDialogs answering(bool yes) {
        // The three dialogs are the question, the report viewer and the message. Each records its
        // call in the test, so a test can check that the question came, which report was shown and
        // what was said, without a real window.
        return {[this, yes] {
                    c.ui().questions << "Do you print these cheque?";
                    return yes;
                },
                [this](const report::Report& r) { shownReports << r.title; },
                [this](const QString& text) { c.ui().messages.push_back({text, {}, MsgIcon::None}); }};
    }
    // A bank payment from HDFC BANK of two cheques, the first the one given, the second 502.
    static VoucherForm paymentOn6April(long long firstCheque) {
        VoucherForm f;
        f.exchange = "MCX";
        f.voucherDate = "06-04-2024";
        f.voucherType = "Bank Payment Voucher";
        f.bankCashName = "HDFC BANK";
        f.bankCashCode = "BANK01";
        // The client's name is not given in the lines, and a blank third line stands in the form
        // as an entry grid leaves it.
        f.lines = {{"C001", "Cheque Paid", "", QString::number(firstCheque), "2500", ""},
                   {"C002", "Transfer", "", "502", "75.25", ""},
                   {}};
        f.bankAcMandatory = false;
        return f;
    }
    void installLayoutAndPrinter() {
        // QFile::copy does not overwrite, so a layout left by another test has to be removed or
        // the copy would fail.
        QFile::remove(programFile("CHEQUE.SET"));
        ASSERT_TRUE(QFile::copy(test::testsFilePath("accounts/fixtures/CHEQUE.SET"), programFile("CHEQUE.SET")));
        // The script ends with success and prints nothing, so the print counts as started without
        // a printer.
        writeFile(programFile("print.sh"), "#!/bin/sh\nexit 0\n", true);
    }

    TestCompany c;
    QStringList shownReports;
};

TEST_F(ChequePrintingBook, ListsLivePaymentLinesOfTheDayByChequeNumberAsNumbers) {
    // Cheque 100 was inserted after 101 and 102, so its first place comes from the sort and not
    // from the order of entry.
    EXPECT_EQ(chequeNos(list("BANK01")), (QStringList{"100", "101", "102"}));
    // An empty bank takes in BANK02. Its cheque 9 comes before 100, which a sort by text would
    // reverse.
    EXPECT_EQ(chequeNos(list("")), (QStringList{"9", "100", "101", "102"}));
    // Both ends of the range belong to it: 9 and 100 are listed.
    EXPECT_EQ(chequeNos(list("", false, "9", "100")), (QStringList{"9", "100"}));
    const std::vector<ChequeLine> lines = list("BANK01");
    // Index 2 is cheque 102 of C002. Without a bank name the line carries one blank, and without
    // an alternative name it falls back on the client's name.
    EXPECT_EQ(lines[2].amount, ".50");
    EXPECT_EQ(lines[2].bankName, " ");
    EXPECT_EQ(lines[2].altName, "BHARAT METALS");
    EXPECT_EQ(lines[1].altName, "ASHA T");

    const Outcome<std::vector<ChequeLine>> noDate = ListChequeLines(s(), {"MCX", "", "", {}, {}, {}, false});
    ASSERT_TRUE(noDate.refused());
    EXPECT_EQ(noDate.refusal().text, "Date is mandatory.");
    // The refusal names the input it is about, so a caller can tell a missing date from a bad
    // cheque number.
    EXPECT_EQ(noDate.refusal().field, "Text2");
    const Outcome<std::vector<ChequeLine>> badNo = ListChequeLines(s(), {"MCX", "05-04-2024", "", {}, "9A", "10", false});
    ASSERT_TRUE(badNo.refused());
    EXPECT_EQ(badNo.refusal().field, "Text1");
}

// The master has no key on the code: with every account stored twice each payment was listed, and so printed, as
// two cheques.
TEST_F(ChequePrintingBook, AnAccountStoredTwiceInTheMasterListsEachPaymentOnce) {
    test::storeAccountsTwice(c);
    EXPECT_EQ(chequeNos(list("")), (QStringList{"9", "100", "101", "102"}));
}

TEST_F(ChequePrintingBook, TheTextRouteWritesTheLayoutsChequesAndYesMarksExactlyThem) {
    installLayoutAndPrinter();
    const std::vector<ChequeLine> lines = list("BANK01");
    ChequePrintRequest r = request(lines);
    // With the account number asked for, the three payees come out differently: C001 with number
    // and bank, C002 with the number alone, C003 with its plain name.
    r.payee.acNoWithName = true;
    const Outcome<int> marked = PrintCheques(s(), r, answering(true));
    ASSERT_FALSE(marked.refused()) << marked.refusal().text.toStdString();
    EXPECT_EQ(marked.value(), 3);
    test::expectMatchesReference(readFile(reportTextPath()), "accounts/fixtures/cheque_print.txt");
    // The message about the cheque file does not stop this route: the text comes from CHEQUE.SET,
    // and the lines are printed and marked all the same.
    EXPECT_EQ(c.ui().texts(), QStringList{"Cheque File Not Found."});
    EXPECT_EQ(printedCheques(), (QStringList{"100", "101", "102"}));
    // The mark moves a line from one list to the other: it is gone from the normal listing and
    // appears when reprints are asked for.
    EXPECT_TRUE(list("BANK01").empty());
    EXPECT_EQ(chequeNos(list("BANK01", true)), (QStringList{"100", "101", "102"}));
    QStringList scratch;
    for (const Row& row : c.db().rows("SELECT concat_ws('|', CODE, DT, NAME, AMT, CHQNO, BRANCH) FROM " +
                                      c.table("CHEQUE") + " ORDER BY CHQNO"))
        scratch << row.text(0);
    // The rows also show the amount between its stars. C003 has no branch, and since concat_ws
    // leaves out a null, its row ends with the cheque number.
    EXPECT_EQ(scratch, (QStringList{"C003|2024-04-05|CHANDRA AND SONS LIMITED|***12345678.90***|100",
                                    "C001|2024-04-05|ASHA TRADERS(123/Y BANK)|***1500.00***|101|HO",
                                    "C002|2024-04-05|BHARAT METALS(456)|***.50***|102|BR1"}));
}

TEST_F(ChequePrintingBook, WithTheBankBoxEmptyTheLinesOfEveryBankAreMarked) {
    installLayoutAndPrinter();
    const std::vector<ChequeLine> lines = list("");
    // Three lines are of BANK01 and one of BANK02, so the four marks show that an empty bank in
    // the request does not narrow the marking.
    ASSERT_EQ(PrintCheques(s(), request(lines, ""), answering(true)).value(), 4);
    EXPECT_EQ(printedCheques(), (QStringList{"9", "100", "101", "102"}));
}

TEST_F(ChequePrintingBook, NothingIsMarkedWithoutAYesOrWhenThePrintFails) {
    installLayoutAndPrinter();
    const std::vector<ChequeLine> lines = list("BANK01");
    // The single line is cheque 100 of C003, the lowest number. The cases further down that need
    // just one cheque use it.
    const std::vector<ChequeLine> first{lines[0]};

    // No to the question.
    EXPECT_EQ(PrintCheques(s(), request(lines), answering(false)).value(), 0);
    EXPECT_EQ(c.ui().questions, QStringList{"Do you print these cheque?"});
    EXPECT_TRUE(printedCheques().isEmpty());

    // No row ticked: the question still comes and nothing is marked.
    EXPECT_EQ(PrintCheques(s(), request({}), answering(true)).value(), 0);
    EXPECT_TRUE(printedCheques().isEmpty());

    // The bank has no section in the layout: nothing printed, nothing marked.
    EXPECT_EQ(PrintCheques(s(), request(first, "bank01"), answering(true)).value(), 0);
    // The line itself belongs to BANK01; the request names the bank in small letters, so the
    // section is looked up with regard to case.
    EXPECT_TRUE(printedCheques().isEmpty());

    // The print script does not start.
    writeFile(programFile("print.sh"), "#!/nonexistent/interpreter\n", true);
    // The script file exists and may be executed, but its interpreter does not exist, so the
    // failure comes at the start of the process and not from a missing file.
    Outcome<int> failed = PrintCheques(s(), request(first), answering(true));
    ASSERT_TRUE(failed.refused());
    EXPECT_TRUE(failed.refusal().text.contains("Nothing was marked printed.")) << failed.refusal().text.toStdString();
    EXPECT_TRUE(printedCheques().isEmpty());
    // The working script comes back, so that the next case can fail for its own reason alone.
    writeFile(programFile("print.sh"), "#!/bin/sh\nexit 0\n", true);

    // The report window fails.
    exec("UPDATE " + c.table("PARAMETERS") + " SET CHQLAYOUTTYPES = 'ICICI, HDFC'");
    // The setting is a list with a blank after the comma, and the request's type stands second in
    // it. The type must be found there, or the viewer would never be called and nothing would
    // throw.
    ChequePrintRequest windows = request(first);
    windows.windowsPrint = true;
    ChequePrintDialogs throwing = answering(true);
    throwing.showReport = [](const report::Report&) { throw std::runtime_error("the viewer failed"); };
    EXPECT_THROW(PrintCheques(s(), windows, throwing), std::runtime_error);
    // The exception passes through to the caller, but the transaction must have been closed on the
    // way.
    EXPECT_FALSE(c.db().inTransaction());
    EXPECT_TRUE(printedCheques().isEmpty());

    // The marking statement fails: the print's transaction marks none of the lines.
    const QString schema = quoteIdentifier(schemaNameOf(c.owner()));
    // The trigger refuses cheque 102 alone, so 100 and 101 could be updated before the error. That
    // none of them is marked shows that the updates are undone together.
    exec("CREATE FUNCTION " + schema + ".refuse_102() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
         " IF NEW.CHQNO = 102 THEN RAISE EXCEPTION 'marking refused'; END IF; RETURN NEW; END $$");
    exec("CREATE TRIGGER refuse_102 BEFORE UPDATE ON " + c.table("VOUFILE") +
         " FOR EACH ROW EXECUTE FUNCTION " + schema + ".refuse_102()");
    // The print is not started either: a cheque on paper is a cheque marked.
    const QString started = programFile("print.started");
    QFile::remove(started);
    // The script now leaves a file behind when it runs, which tells whether the print was started
    // at all.
    writeFile(programFile("print.sh"), "#!/bin/sh\ntouch '" + started.toUtf8() + "'\n", true);
    EXPECT_THROW(PrintCheques(s(), request(lines), answering(true)), DbError);
    EXPECT_TRUE(printedCheques().isEmpty());
    // The script would run as a process of its own, so its file could appear a little later.
    // Checking at once could miss it.
    QThread::msleep(500);
    EXPECT_FALSE(QFile::exists(started));
    // Trigger and marking script are taken away again, or the last case would fail through them
    // instead of through report.txt.
    exec("DROP TRIGGER refuse_102 ON " + c.table("VOUFILE"));
    writeFile(programFile("print.sh"), "#!/bin/sh\nexit 0\n", true);

    // report.txt cannot be written.
    QFile::remove(reportTextPath());
    // A folder with the name of report.txt, itself holding a folder, stands where the file should
    // go, so opening it for writing fails whatever the user's rights are.
    ASSERT_TRUE(QDir().mkpath(reportTextPath() + "/blocked"));
    failed = PrintCheques(s(), request(first), answering(true));
    ASSERT_TRUE(failed.refused());
    EXPECT_TRUE(failed.refusal().text.startsWith("report.txt could not be written")) << failed.refusal().text.toStdString();
    EXPECT_TRUE(printedCheques().isEmpty());
    // The folder has to go again, or later prints in this test program could not write their text.
    QDir(reportTextPath()).removeRecursively();
}

TEST_F(ChequePrintingBook, TheWindowsRouteShowsTheReportAndTheTextRouteTakesItsTextWhenTheTypeHasALayout) {
    installLayoutAndPrinter();
    // With the request's type in this setting the report layout is used, and both routes below
    // depend on it.
    exec("UPDATE " + c.table("PARAMETERS") + " SET CHQLAYOUTTYPES = 'HDFC'");
    std::vector<ChequeLine> lines = list("BANK02");
    ChequePrintRequest windows = request(lines, "BANK02");
    windows.windowsPrint = true;
    ASSERT_EQ(PrintCheques(s(), windows, answering(true)).value(), 1);
    EXPECT_EQ(shownReports, QStringList{"Cheque Printing"});

    lines = list("BANK01");
    // The same request went through CHEQUE.SET in the earlier test, where the type had no report
    // layout. Here the text is taken from the report, so the checks look for its contents and not
    // for the reference file.
    ASSERT_EQ(PrintCheques(s(), request({lines[0]}), answering(true)).value(), 1);
    const QByteArray text = readFile(reportTextPath());
    EXPECT_TRUE(text.contains("CHANDRA AND SONS LIMITED")) << text.toStdString();
    EXPECT_TRUE(text.contains("***12345678.90***"));
    EXPECT_FALSE(text.contains('\f'));  // one unbroken text

    // Windows Print of a type without a layout shows nothing and marks nothing.
    ChequePrintRequest none = request({lines[1]});
    none.windowsPrint = true;
    // This type is not in the setting. Unlike the text route, which goes on with CHEQUE.SET after
    // the same message, Windows Print has nothing to fall back on.
    none.chequeType = "AXIS";
    c.ui().clear();
    EXPECT_EQ(PrintCheques(s(), none, answering(true)).value(), 0);
    EXPECT_EQ(c.ui().texts(), QStringList{"Cheque File Not Found."});
}

TEST_F(ChequePrintingBook, RefusesWithoutTheLayoutFileALineChangedSinceShowAndASecondPrint) {
    QFile::remove(programFile("CHEQUE.SET"));  // the program folder is the test program's, shared by its tests
    const std::vector<ChequeLine> lines = list("BANK01");
    Outcome<int> refused = PrintCheques(s(), request(lines), answering(true));
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.refusal().text, "Cheque configuration file not found.");
    EXPECT_EQ(refused.refusal().icon, MsgIcon::Critical);
    // The missing file is found before the user is asked, so nobody confirms a print that cannot
    // take place.
    EXPECT_TRUE(c.ui().questions.isEmpty());

    installLayoutAndPrinter();
    exec("UPDATE " + c.table("VOUFILE") + " SET CHQPRINT = 'Y' WHERE CHQNO = 101");  // another workstation printed it
    refused = PrintCheques(s(), request(lines), answering(true));
    ASSERT_TRUE(refused.refused());
    EXPECT_TRUE(refused.refusal().text.startsWith("Cheque No 101 of C001 was printed, cancelled or changed"));
    // The one mark is the one set by hand above. Cheques 100 and 102 were still printable, yet
    // they stay unmarked because one stale line refuses the whole print.
    EXPECT_EQ(printedCheques(), QStringList{"101"});
    // The marks are cleared so that the next refusal comes from the lock and not from a line
    // already printed.
    exec("UPDATE " + c.table("VOUFILE") + " SET CHQPRINT = NULL");

    Db other = c.openSecondConnection("other");
    // An advisory transaction lock lasts as long as its transaction, so this connection keeps it
    // until the rollback below. The key text has to be the one the print itself uses, schema name
    // included, or the two would not meet.
    other.begin();
    other.exec("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))",
               {"tarvex cheque print " + schemaNameOf(c.owner())});
    refused = PrintCheques(s(), request(lines), answering(true));
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.refusal().text, "A cheque print is running on another workstation. Print again when it has finished.");
    other.rollback();
    EXPECT_TRUE(printedCheques().isEmpty());

    // Amounts of 100 crore have no words: the print names the line and prints nothing.
    exec("UPDATE " + c.table("VOUFILE") + " SET DEBIT = 1000000000 WHERE CHQNO = 102");
    // The lines are listed again because the amount has changed. The old list would be refused as
    // changed since it was shown, before the words came into question.
    refused = PrintCheques(s(), request(list("BANK01")), answering(true));
    ASSERT_TRUE(refused.refused());
    EXPECT_TRUE(refused.refusal().text.startsWith("Cheque No 102 of C002: The amount 1000000000.00"))
        << refused.refusal().text.toStdString();
}

// Adds nothing to the cheque fixture. The separate name puts the NEFT tests in a suite of their
// own, with the same payments and helpers.
class TransferAdvice : public ChequePrintingBook {};

TEST_F(TransferAdvice, AdvicesCarryTheClientsOwnNameAndAreMarkedAsChequesAre) {
    writeFile(programFile("print.sh"), "#!/bin/sh\nexit 0\n", true);
    const std::vector<ChequeLine> lines = list("BANK01");
    // Index 1 is cheque 101 of C001 and index 2 is cheque 102 of C002. C003 stays out, as it has
    // neither account number nor IFSC.
    ChequePrintRequest r = request({lines[1], lines[2]});
    r.route = ChequeRoute::Neft;
    r.payee = {true, true, true};  // the cheque's payee rule plays no part
    r.remitterAcNo = "50100012345";
    r.cashDeposited = "NIL";
    ASSERT_EQ(PrintCheques(s(), r, answering(true)).value(), 2);  // no layout file needed
    QStringList advices;
    for (const Row& row : c.db().rows("SELECT concat_ws('|', CODE, DT, NAME, WORD, AMT, IFSC, ACNUMBER, ACNAME, BRANCH)"
                                      " FROM " + c.table("NEFT") + " ORDER BY CODE"))
        advices << row.text(0);
    // C002 has no bank name, so ACNAME holds one blank, seen between two bars. An amount under one
    // rupee has no rupee part in words and begins with "AND".
    EXPECT_EQ(advices, (QStringList{"C001|2024-04-05|ASHA TRADERS| ONE THOUSAND FIVE HUNDRED ONLY |***1500.00***|"
                                    "YBNK0000001|123|Y BANK|HO",
                                    "C002|2024-04-05|BHARAT METALS| AND FIFTY PAISA  ONLY |***.50***|ZBNK0000002|456| |BR1"}));
    const QByteArray text = readFile(reportTextPath());
    EXPECT_TRUE(text.contains("Remitter A/c No : 50100012345")) << text.toStdString();
    EXPECT_TRUE(text.contains("Cash Deposited (Non Customer) : NIL"));
    EXPECT_EQ(printedCheques(), (QStringList{"101", "102"}));
}

TEST_F(TransferAdvice, TheUploadFileMatchesItsReferenceAndRefusesWhatItCannotCarry) {
    std::vector<ChequeLine> lines = list("BANK01");
    // The date given decides the file name and is not compared with the lines: these are of 2024
    // and are exported under 2021. The name is the prefix, day and month, then .001, so 05-04
    // gives QX71 + 0504.
    const Outcome<QString> written = ExportNeftFile(s(), "05-04-2021", {lines[1], lines[2]});
    ASSERT_FALSE(written.refused()) << written.refusal().text.toStdString();
    EXPECT_EQ(written.value(), programFile("QX710504.001"));
    test::expectMatchesReference(readFile(written.value()), "accounts/fixtures/QX710504.001");
    EXPECT_TRUE(printedCheques().isEmpty());  // the file marks nothing

    const struct {
        const char* what;
        std::vector<ChequeLine> ticked;
        const char* refusal;
    } refused[] = {
        {"no ticked row", {}, "No row is ticked: no NEFT file was written."},
        {"a client without an account number", {lines[0]},
         "Client C003 (CHANDRA AND SONS LIMITED) has no bank account number or IFSC: no NEFT file was written."},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        // The file is removed first, so that its absence afterwards comes from the refusal and not
        // from an empty folder by luck.
        QFile::remove(programFile("QX710604.001"));
        const Outcome<QString> none = ExportNeftFile(s(), "06-04-2021", k.ticked);
        ASSERT_TRUE(none.refused());
        EXPECT_EQ(none.refusal().text, k.refusal);
        EXPECT_FALSE(QFile::exists(programFile("QX710604.001")));
    }
    // The comma is put into the listed line alone, not into the master, and the export must take
    // the name from the line to notice it.
    lines[1].clientName = "ASHA, TRADERS";
    // C002 goes first and is in order, so the fault lies in record 2. Fields count from 1: type,
    // an empty one, account number, amount, name, which makes the name field 5. The good first
    // record must not leave a partial file.
    const Outcome<QString> comma = ExportNeftFile(s(), "06-04-2021", {lines[2], lines[1]});
    ASSERT_TRUE(comma.refused());
    EXPECT_EQ(comma.refusal().text, "Record 2 (C001), field 5 holds the separator \",\"; no file was written.");
    EXPECT_FALSE(QFile::exists(programFile("QX710604.001")));
    EXPECT_EQ(ExportNeftFile(s(), "", {lines[2]}).refusal().text, "Date is mandatory.");

    // The prefix is read from PARAMETERS: with AB12 the same day gives AB120604.001.
    exec("UPDATE " + c.table("PARAMETERS") + " SET NEFTFILEPREFIX = 'AB12'");
    EXPECT_EQ(ExportNeftFile(s(), "06-04-2021", {lines[2]}).value(), programFile("AB120604.001"));
}

// A cheque book registered, a bank payment taking the proposed leaf, its cheque printed and listed for reprint,
// the upload file written for a second payment.
TEST_F(ChequePrintingBook, AChequeFromItsBookToThePrinterAndAPaymentToTheUploadFile) {
    installLayoutAndPrinter();
    s().LoginUserId = "Clerk1";
    exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ('Clerk1', '01')");
    // The flag is 'N' here, which has the voucher released by the save itself; the test of
    // cancelled payments further down uses 'Y' to have it held.
    exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = 'N', DATABLOCKDATE = NULL");
    // The bank code is left empty and found from the name. 501 to 503 are three leaves.
    ASSERT_EQ(RegisterChequeBook(s(), {"HDFC BANK", "", "501", "503"}).value(), 3);
    const long long proposed = NextFreeCheque(s(), "BANK01", 0);
    ASSERT_EQ(proposed, 501);

    const VoucherForm f = paymentOn6April(proposed);
    // The answer is queued before the save, which puts its question through the same UI.
    c.ui().answer(true);
    const SaveVoucherResult saved = SaveNewVoucher(s(), f, AskingThrough(c.ui()));
    ASSERT_EQ(saved.outcome, SaveVoucherResult::Saved) << (saved.refusal ? saved.refusal->text.toStdString() : "");
    // Saving the voucher also issues the leaf: the client's name is now on 501, which keeps it
    // from being proposed again.
    EXPECT_EQ(c.db().scalarText("SELECT NAME FROM " + c.table("CHEQUEFILE") + " WHERE CHQNO = 501"), "ASHA TRADERS");

    const auto day = [this](bool reprint) {
        return ListChequeLines(s(), {"MCX", "06-04-2024", "BANK01", {}, {}, {}, reprint}).value();
    };
    std::vector<ChequeLine> lines = day(false);
    ASSERT_EQ(lines.size(), 2u);
    // Just the first of the two payments is ticked, so the second stays unprinted for the upload
    // file.
    ChequePrintRequest r = request({lines[0]});
    r.date = "06-04-2024";
    ASSERT_EQ(lines[0].chequeNo, "501");
    ASSERT_EQ(PrintCheques(s(), r, answering(true)).value(), 1);
    EXPECT_TRUE(readFile(reportTextPath()).contains("ASHA TRADERS\r\n TWO THOUSAND FIVE HUNDRED ONLY \r\n"));
    ASSERT_EQ(day(true).size(), 1u);
    EXPECT_EQ(day(true)[0].chequeNo, "501");

    lines = day(false);
    // Cheque 501 has moved to the reprint list, and 502 of C002 is what remains to be paid by
    // upload.
    ASSERT_EQ(lines.size(), 1u);
    const Outcome<QString> file = ExportNeftFile(s(), "06-04-2024", lines);
    ASSERT_FALSE(file.refused()) << file.refusal().text.toStdString();
    // The client code comes later in the record than the name, the value date is written with
    // slashes, and the IFSC follows it. The line ends with CR and LF.
    EXPECT_EQ(readFile(file.value()), QByteArray("N,,456,75.25,BHARAT METALS,,,,,,,,,C002,,,,,,,,,06/04/2024,,ZBNK0000002,,,\r\n"));
}

TEST_F(ChequePrintingBook, TheWindowShowsTicksAndPrints) {
    installLayoutAndPrinter();
    FrmChqPrint w(s());
    // The window starts with the session's exchange, which SetUp put to MCX.
    EXPECT_EQ(w.Combo2->currentText(), "MCX");
    EXPECT_EQ(w.Combo1->count(), 2);  // the banks of the exchange's payment lines
    w.Show();
    // Without a date nothing is listed and the message of the listing function is shown.
    EXPECT_EQ(c.ui().texts(), QStringList{"Date is mandatory."});
    w.Text2->setText("05-04-2024");
    w.Combo1->setEditText("BANK01");
    w.Show();
    ASSERT_EQ(w.grid1->rowCount(), 3);
    EXPECT_EQ(w.grid1->item(2, FrmChqPrint::kAmount)->text(), ".50");
    EXPECT_TRUE(w.grid1->isColumnHidden(FrmChqPrint::kRowId));
    EXPECT_TRUE(w.Command4->isEnabled());
    // Row 1 is the second line, cheque 101, as rows count from 0 in the order of the cheque
    // numbers.
    w.setTicked(1, true);
    c.ui().clear();
    c.ui().answer(true);
    w.Print();
    EXPECT_EQ(c.ui().questions, QStringList{"Do you print these cheque?"});
    EXPECT_EQ(c.ui().texts(), QStringList{"Cheque File Not Found."});
    EXPECT_EQ(printedCheques(), QStringList{"101"});
    // Option2 asks for reprints. The list must be shown again for it to take effect, and then
    // holds the cheque just marked.
    w.Option2->setChecked(true);
    w.Show();
    EXPECT_EQ(w.grid1->item(0, FrmChqPrint::kChqNo)->text(), "101");
}

// The upload file carries the date of the lines listed: a date typed after Show names neither the file nor its
// value date.
TEST_F(ChequePrintingBook, TheNeftFileKeepsTheDateTheLinesWereListedFor) {
    FrmChqPrint w(s());
    w.Text2->setText("05-04-2024");
    w.Combo1->setEditText("BANK01");
    w.Show();
    ASSERT_EQ(w.grid1->rowCount(), 3);
    // Row 2 is cheque 102 of C002, which has the account number and IFSC the file needs.
    w.setTicked(2, true);
    w.Text2->setText("06-04-2024");
    // Both possible files are removed, so the checks below show which of the two dates this export
    // used.
    QFile::remove(programFile("QX710504.001"));
    QFile::remove(programFile("QX710604.001"));
    c.ui().clear();
    w.ExportNeftFile();
    EXPECT_EQ(c.ui().texts(), QStringList{"NEFT Exported Successfully"});
    EXPECT_FALSE(QFile::exists(programFile("QX710604.001")));
    EXPECT_TRUE(readFile(programFile("QX710504.001")).contains(",05/04/2024,")) << "the value date of the lines";
}

// Cheques and advices print as the lines were listed: a date or bank typed after Show neither dates them nor
// picks the layout's section, and Reprint ticked after it does not take them for cheques printed or changed on
// another workstation, so the listed cheque prints and is marked.
TEST_F(ChequePrintingBook, PrintKeepsTheDateAndBankTheLinesWereListedFor) {
    installLayoutAndPrinter();
    FrmChqPrint w(s());
    w.Text2->setText("05-04-2024");
    w.Combo1->setEditText("BANK01");
    w.Show();
    ASSERT_EQ(w.grid1->rowCount(), 3);
    // The tick is set before the date, bank and option are changed, and none of these changes may
    // clear it or list anew.
    w.setTicked(1, true);
    w.Text2->setText("06-04-2024");
    w.Combo1->setEditText("BANK02");
    w.Option2->setChecked(true);
    c.ui().clear();
    c.ui().answer(true);
    w.Print();
    // A reprint setting taken from the option would look for 101 among the printed cheques, not
    // find it there, and refuse it with this message.
    for (const QString& t : c.ui().texts()) EXPECT_FALSE(t.contains("another workstation")) << t.toStdString();
    EXPECT_EQ(printedCheques(), QStringList{"101"});
    const QByteArray text = readFile(reportTextPath());
    EXPECT_TRUE(text.contains("05-04-2024")) << text.toStdString();
    EXPECT_FALSE(text.contains("06-04-2024"));

    // Cheque 101 is marked by now, so it is unticked and the advice covers 102 alone, still from
    // the first listing.
    w.setTicked(1, false);
    w.setTicked(2, true);
    c.ui().answer(true);
    w.PrintNeftAdvice();
    // One row with the listed date must be in the table. The date typed later would have given
    // 2024-04-06.
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(CODE || ' ' || DT, ',') FROM " + c.table("NEFT")), "C002 2024-04-05");
    EXPECT_EQ(printedCheques(), (QStringList{"101", "102"}));
}

// A leaf once issued stays issued when its payment goes, its cheque printed or not: the cheque may be out, so the
// leaf is never proposed again and the printed cheque is listed neither to print nor to reprint.
TEST_F(ChequePrintingBook, APaymentCancelledOrDeletedAfterItsChequeWasPrintedKeepsItsLeafIssued) {
    installLayoutAndPrinter();
    s().LoginUserId = "Clerk1";
    exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ('Clerk1', '01')");
    ASSERT_EQ(RegisterChequeBook(s(), {"HDFC BANK", "", "501", "504"}).value(), 4);
    const auto day = [this](bool reprint) {
        return ListChequeLines(s(), {"MCX", "06-04-2024", "BANK01", {}, {}, {}, reprint}).value();
    };
    struct Case {
        const char* what;
        bool held;
    };
    for (const Case& k : {Case{"held, printed, cancelled", true}, Case{"released, printed, deleted", false}}) {
        SCOPED_TRACE(k.what);
        // The leaves issued in the first case are made free again, so that the second case is
        // proposed 501 as well and expects the same four rows.
        exec("UPDATE " + c.table("CHEQUEFILE") + " SET ISSDATE = NULL, NAME = NULL, CHQDETAIL = NULL, CHQAMOUNT = NULL");
        // 'Y' holds the voucher until it is released, 'N' releases it on saving. The held one is
        // cancelled below, the released one deleted.
        exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL, VOUCHERFLAG = '" + (k.held ? "Y" : "N") + "'");
        const VoucherForm f = paymentOn6April(NextFreeCheque(s(), "BANK01", 0));
        c.ui().answer(true);
        const SaveVoucherResult saved = SaveNewVoucher(s(), f, AskingThrough(c.ui()));
        ASSERT_EQ(saved.outcome, SaveVoucherResult::Saved);
        ChequePrintRequest r = request(day(false));
        r.date = "06-04-2024";
        // Both cheques are printed, 501 and 502. In the second case the count of 2 also shows that
        // the cancelled lines of the first are not listed again.
        ASSERT_EQ(PrintCheques(s(), r, answering(true)).value(), 2);

        if (k.held) {
            // The lowest row of the voucher is enough to cancel it: the empty reprint list below
            // expects both of its printed lines to be gone.
            const auto line = SelectVoucherLine(
                s(), c.db().scalar("SELECT min(ROW_ID) FROM " + c.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric",
                                   {saved.controlNo}).toLongLong());
            ASSERT_TRUE(line);
            ASSERT_EQ(CancelVoucher(s(), *line).outcome, ReleaseResult::Released);
        } else {
            // The released voucher is found by its control number, date, exchange and posted
            // number, and the callback stands for the user's yes.
            const LoadedVoucherKey key{saved.controlNo, true, QDate(2024, 4, 6), "MCX", saved.postedVoucherNo};
            ASSERT_EQ(DeleteVoucher(s(), key, [] { return true; }).value(), DeleteVoucherOutcome::Deleted);
        }
        QStringList leaves;
        for (const Row& row : c.db().rows("SELECT concat_ws('|', CHQNO, NAME, CHQAMOUNT) FROM " +
                                          c.table("CHEQUEFILE") + " ORDER BY CHQNO"))
            leaves << row.text(0);
        // 501 and 502 keep name and amount although their payment is gone. 503 and 504 were never
        // used, and concat_ws leaves out their nulls.
        EXPECT_EQ(leaves, (QStringList{"501|ASHA TRADERS|2500.00", "502|BHARAT METALS|75.25", "503", "504"}));
        // The first leaf without an issue is 503. A leaf given back by the cancelling or deleting
        // would make this 501.
        EXPECT_EQ(NextFreeCheque(s(), "BANK01", 0), 503);
        EXPECT_TRUE(day(false).empty());
        EXPECT_TRUE(day(true).empty());
    }
}

}  // namespace
}  // namespace tarvex
