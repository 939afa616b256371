/*
 * Takes the financial ledger from selection to finished output and compares it with figures worked
 * out by hand. A FinLedgerFields selection goes to getqry, which returns SQL text with its
 * parameters; the tests run that statement through rowsOf, or pass it to ComFinled, the paginator
 * and the text renderer. The export and mail runs start from the same kind of selection and are
 * judged by their files, their log, the spooled mails and the closing message. The tests on a
 * database load the ledger fixture first and add the accounts they need.
 */
#include "accounts/financial_ledger.h"

#include "ledger_fixture.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/mail_port.h"
#include "platform/program_folder.h"
#include "support/golden_file.h"
#include "support/std_text.h"
#include "support/workstations.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using test::TestCompany;

// "account|date|narration|bill|debit|credit|total|margin|cash" for each row, by account, opening first.
QString ledgerAmount(const Row& r, const QString& column) {
    // NULL becomes an empty cell, which keeps it apart from 0.00: the opening row of A002 has no
    // margin balance at all, while its cash balance is 0.00.
    return r.isNull(column) ? QString() : r.decimal(column).toText(2);
}

std::string rowsOf(TestCompany& c, const LedgerStatement& st) {
    QStringList out;
    // The statement is wrapped so that the test sets its own order. False sorts before true, so
    // the opening row leads its account; IS DISTINCT FROM also gives true for a NULL narration,
    // where a plain <> would give NULL.
    const QString sql = "SELECT * FROM (" + st.sql + ") q ORDER BY party_cd, narr IS DISTINCT FROM"
                        " '***Opening Balance', wdate, billno";
    for (const Row& r : c.db().rows(sql, st.params))
        out << QStringList{r.text("party_cd"), r.date("wdate").toString("dd-MM"), r.text("narr"), r.text("billno"),
                           ledgerAmount(r, "debit"), ledgerAmount(r, "credit"), ledgerAmount(r, "total"), ledgerAmount(r, "marginbal"),
                           ledgerAmount(r, "cashbal")}
                   .join('|');
    return out.join("\n").toStdString();
}

// The selection most tests start from: A001 to A003 on MCX for June 2024, dates as dd-MM-yyyy
// text. What a test does not set afterwards keeps the default of FinLedgerFields.
FinLedgerFields june() {
    FinLedgerFields f;
    f.from = "01-06-2024";
    f.to = "30-06-2024";
    f.firstAccount = "A001";
    f.lastAccount = "A003";
    f.exchange = "MCX";
    return f;
}

TEST(FinancialLedger, GetqryAgainstHandFigures) {
    TestCompany c;
    test::loadLedgerFixture(c);
    c.db().exec("INSERT INTO " + c.table("REPORTMSG") +
                " (REPORTTYPE, REPORTFOOTER) VALUES ('Financial Ledger', 'Please confirm your balance')");
    FinLedgerFields f = june();
    f.cashInclude = true;
    f.acknowledgement = true;
    const LedgerStatement st = getqry(c.session(), f);
    // Total is credit less debit on each row. For A001 they run 494.50 + 500.00 - 20.00 - 75.10 -
    // 60.00 - 33.33 = 806.07, the closing balance the export test looks for in its file.
    EXPECT_EQ(rowsOf(c, st),
              "A001|01-06|***Opening Balance||0.00|494.50|494.50|215.00|-80.00\n"
              "A001|01-06|Cheque received|BRV1-0106|0.00|500.00|500.00|0.00|0.00\n"
              "A001|12-06|Additional margin|F&OADMG|20.00|0.00|-20.00|0.00|0.00\n"
              "A001|15-06|Journal|JV1-1506|75.10|0.00|-75.10|0.00|0.00\n"
              "A001|20-06|Margin|COMarg|60.00|0.00|-60.00|0.00|0.00\n"
              "A001|30-06||CPV1-3006|33.33|0.00|-33.33|0.00|0.00\n"
              "A002|01-06|***Opening Balance||0.00|0.00|0.00||0.00\n"
              "A002|10-06|Expiry bill|DLYEXP1006|45.67|0.00|-45.67|0.00|0.00\n"
              "A002|29-06|Delivery|DLV0001|0.00|12.34|12.34|0.00|0.00\n"
              "A003|01-06|***Opening Balance||0.00|7.77|7.77||0.00")
        << "the X line of 20-05 counts in the opening, that of 25-06 is not listed; the Op.Bal line of June in the opening";
    const auto first = c.db().firstRow(st.sql, st.params);
    ASSERT_TRUE(first.has_value());
    // Pins the number, names and order of the columns, so a column added to or moved in the
    // statement has to be changed here as well.
    EXPECT_EQ(first->columnCount(), 21);
    EXPECT_EQ(str(first->columns().names().join(",")),
              "reportmsg,ack,footernote,fdate,tdate,wdate,narr,billno,chqno,trn_flag,party_cd,debit,credit,total,"
              "par_name,add1,add2,phnos,incdcash,marginbal,cashbal");
    // The message comes from the REPORTMSG row added above. The flags follow the fields:
    // acknowledgement and cashInclude were set and give Y, footerNote was not and gives N.
    EXPECT_EQ(str(first->text("reportmsg") + "|" + first->text("ack") + "|" + first->text("footernote") + "|" +
                  first->text("incdcash")),
              "Please confirm your balance|Y|N|Y");
}

TEST(FinancialLedger, GetqryCases) {
    TestCompany c;
    test::loadLedgerFixture(c);
    const struct {
        const char* what;
        std::function<void(FinLedgerFields&)> set;
        const char* rows;
    } cases[] = {
        {"margin entries hidden: the daily margin rows out of the opening as well", [](FinLedgerFields& f) {
             // The opening is 749.50 here against 494.50 with margin entries shown, so 255.00 of
             // margin debits has left it.
             f.showMargin = false;
             f.lastAccount = "A001";
             f.from = "01-06-2024";
             f.to = "01-06-2024";
         },
         "A001|01-06|***Opening Balance||0.00|749.50|749.50|200.00|0.00\nA001|01-06|Cheque received|BRV1-0106|0.00|500.00|500.00|0.00|0.00"},
        {"a home exchange: another exchange's daily bill shows as a transfer", [](FinLedgerFields& f) {
             // The 120.25 of NCDEX is the amount that the last case lists as "MTM bill" with
             // DLYMTM0106. With MCX as home exchange it takes the transfer narration and the bill
             // number JV-BALTRF-0106. Ignoring the opening drops the opening row altogether.
             f.exchange = "All";
             f.homeExchange = "MCX";
             f.lastAccount = "A001";
             f.to = "01-06-2024";
             f.ignoreOpening = true;
         },
         "A001|01-06|Cheque received|BRV1-0106|0.00|500.00|500.00|0.00|0.00\n"
         "A001|01-06|Interexchange Balance Transfer(NCDEX)|JV-BALTRF-0106|120.25|0.00|-120.25|0.00|0.00"},
        {"active clients only: A003 has no day totals in June", [](FinLedgerFields& f) {
             // First and last code are now both A003. The expected text is empty, so even its
             // opening row of 7.77, listed in the test above, has to go.
             f.activeOnly = true;
             f.firstAccount = "A003";
         },
         ""},
        {"a first code with an empty last code", [](FinLedgerFields& f) { f.lastAccount.clear(); }, ""},
        {"the company leaves the margin balance out", [](FinLedgerFields& f) {
             // Only the margin column turns to 0.00; the lines stay. The opening of 489.50 is 5.00
             // lower than on MCX alone because the selection now takes in all exchanges.
             f.marginBalanceOut = true;
             f.lastAccount = "A001";
             f.to = "01-06-2024";
             f.exchange = "All";
         },
         "A001|01-06|***Opening Balance||0.00|489.50|489.50|0.00|0.00\n"
         "A001|01-06|Cheque received|BRV1-0106|0.00|500.00|500.00|0.00|0.00\n"
         "A001|01-06|MTM bill|DLYMTM0106|120.25|0.00|-120.25|0.00|0.00"},
    };
    for (const auto& k : cases) {
        // Each case starts from a fresh selection, so what one setter changes does not carry over
        // to the next.
        FinLedgerFields f = june();
        k.set(f);
        EXPECT_EQ(rowsOf(c, getqry(c.session(), f)), k.rows) << k.what;
    }
}

// An old company may hold an account's code twice in the master, or its settings twice for an exchange: each
// line prints once and the margin and cash balances its settings name count once.
TEST(FinancialLedger, AnAccountStoredTwiceInTheMasterPrintsEachLineOnce) {
    TestCompany c;
    test::loadLedgerFixture(c);
    FinLedgerFields f = june();
    f.cashInclude = true;
    const std::string before = rowsOf(c, getqry(c.session(), f));
    // The baseline must hold a margin and a cash balance other than zero; a doubled zero would
    // look the same and the comparison below would prove nothing.
    ASSERT_NE(before.find("|215.00|-80.00"), std::string::npos) << before;
    for (const char* table : {"PARTYMST", "PARTYMST_FIXES"}) {
        SCOPED_TRACE(table);
        // Copies the table into itself, so each of its rows stands twice. The copies stay:
        // PARTYMST is still doubled when PARTYMST_FIXES is doubled in the second round.
        c.db().exec("INSERT INTO " + c.table(table) + " SELECT * FROM " + c.table(table));
        EXPECT_EQ(rowsOf(c, getqry(c.session(), f)), before);
    }
}

TEST(FinancialLedger, FinLedgerQueryNarrowsByTypeCode) {
    TestCompany c;
    test::loadLedgerFixture(c);
    const struct {
        const char* code;
        bool showMargin;
        const char* bills;
    } cases[] = {
        {"V", true, "|BRV1-0106|JV1-1506|CPV1-3006"},
        {"ALL", true, "|BRV1-0106|DLYMTM0106|F&OADMG|JV1-1506|COMarg|CPV1-3006"},
        {"ALL", false, "|BRV1-0106|DLYMTM0106|JV1-1506|CPV1-3006"},
        {"DLV", true, ""},  // the opening row alone
    };
    for (const auto& k : cases) {
        // The statement runs as it is, without the wrapping of rowsOf, so the bills come in the
        // statement's own order. The opening row has no bill number, which is why the longer
        // expected texts begin with "|". Hiding the margin takes out F&OADMG and COMarg and
        // nothing else.
        const LedgerStatement st = FinLedgerQuery(c.session(), "01-06-2024", "30-06-2024", "", "A001", "A001", "All",
                                                  k.code, "", false, k.showMargin);
        QStringList bills;
        for (const Row& r : c.db().rows(st.sql, st.params)) bills << r.text("billno");
        EXPECT_EQ(bills.join('|').toStdString(), k.bills) << k.code << " " << k.showMargin;
    }
}

TEST(FinancialLedger, AClearingAccountsYearOfCroresPrintsWhole) {
    // Two bills of 60 crore and a payment on one account: the closing line's totals and balance print in full.
    using report::ColumnType;
    // The table is built by hand and no database is used. The values in addRow below must follow
    // this order of columns, twenty in all.
    report::ReportTable t({{"PARTY_CD"}, {"PAR_NAME"}, {"ADD1"}, {"ADD2"}, {"PHNOS"}, {"FDate", ColumnType::Date},
                           {"TDate", ColumnType::Date}, {"WDATE", ColumnType::Date}, {"NARR"}, {"BILLNO"}, {"CHQNO"},
                           {"Debit", ColumnType::Number}, {"Credit", ColumnType::Number}, {"Total", ColumnType::Number},
                           {"MARGIN_BAL", ColumnType::Number}, {"CashBal", ColumnType::Number}, {"ReportMsg"},
                           {"ACK"}, {"Footernote"}, {"INCDCASH"}});
    const QDate from(2024, 4, 1), to(2025, 3, 31);
    // The caller gives the total itself, as credit less debit: a bill of 600000000.00 goes in as
    // -600000000.00.
    const auto row = [&](const char* bill, const char* debit, const char* credit, const char* total) {
        t.addRow({"MCXCLG", "MCX Clearing", "", "", "", from, to, QDate(2024, 6, 3), "Bill", bill, "", debit, credit,
                  total, "0", "0", "", "N", "N", "N"});
    };
    row("DLYMTM1", "600000000.00", "0", "-600000000.00");
    row("DLYMTM2", "600000000.00", "0", "-600000000.00");
    row("BPV1", "0", "50000.25", "50000.25");
    const QString page = report::pageLines(report::paginate(ComFinledReport("Firm", t)), 0).join('\n');
    EXPECT_FALSE(page.contains('*')) << page.toStdString();
    // 2 x 600000000.00 is 1200000000.00 of debit; less the credit of 50000.25 that leaves
    // 1199949999.75, a debit balance. The pattern leaves the number of blanks between the columns
    // open.
    EXPECT_TRUE(page.contains(QRegularExpression("Closing Balance +1200000000\\.00 +50000\\.25 +1199949999\\.75 Dr")))
        << page.toStdString();
}

TEST(FinancialLedger, ComFinledForTwoAccountsMatchesItsReference) {
    TestCompany c;
    test::loadLedgerFixture(c);
    c.session().CompanyName = "Test Commodities Ltd";
    c.db().exec("INSERT INTO " + c.table("REPORTMSG") +
                " (REPORTTYPE, REPORTFOOTER) VALUES ('Financial Ledger', 'Please report any difference within"
                " seven days of receiving this statement, after which it is taken as confirmed.')");
    // Acknowledgement, footer note and cash are all switched on, so the reference text covers
    // these options together. Any change in the layout shows up as a difference from the reference
    // file.
    FinLedgerFields f = june();
    f.lastAccount = "A002";
    f.acknowledgement = true;
    f.footerNote = true;
    f.cashInclude = true;
    const report::Document doc = report::paginate(ComFinled(c.session(), getqry(c.session(), f)));
    EXPECT_EQ(doc.pageCount(), 2) << "each account on a page of its own";
    test::expectMatchesReference(report::renderText(doc), "accounts/fixtures/comfinled_two_accounts.txt");
}

TEST(FinancialLedger, ExportWritesAFilePerAccountAndLogsEachResult) {
    TestCompany c;
    test::loadLedgerFixture(c);
    // A code no file may be named after: refused with its line, the run goes on.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, EMAILNO) VALUES ('X/1', 'Slash', 'x@example.com')");
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, EXCHANGE) VALUES ('X/1', DATE '2024-06-03', 5, 'MCX')");
    // An opening balance and no line in the period: nothing to send, so no file and no log line.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, EMAILNO) VALUES ('A004', 'Idle', 'i@example.com')");
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, EXCHANGE) VALUES ('A004', DATE '2024-05-03', 5, 'MCX')");
    QTemporaryDir folder;
    FinLedgerFields f = june();
    f.lastAccount = "Z";
    // A fixed clock is handed to the run, so the time in each log line is known beforehand.
    const auto at = [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 5, 30)); };
    const FinLedgerRun run = ExportFinLedgers(c.session(), f, folder.path(), false, at);
    EXPECT_FALSE(run.refusal.has_value());
    // Only A001 and A002 count as written and X/1 as failed. A003 without an address and A004
    // without a line are passed over and appear in neither number.
    EXPECT_EQ(str(run.message), "2 files written, 1 failed: X/1");
    EXPECT_TRUE(QFile::exists(folder.filePath("Finlgr_30062024_A001.txt")));
    EXPECT_TRUE(QFile::exists(folder.filePath("Finlgr_30062024_A002.txt")));
    EXPECT_FALSE(QFile::exists(folder.filePath("Finlgr_30062024_A003.txt"))) << "no e-mail address";
    EXPECT_FALSE(QFile::exists(folder.filePath("Finlgr_30062024_A004.txt"))) << "no line in the period";
    QFile log(folder.filePath("FinLgr_30062024.csv"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is compared whole, so an extra line for A003 or A004 would fail here, as would a
    // change in the order of the accounts.
    EXPECT_EQ(str(QString::fromUtf8(log.readAll())),
              "Code,Name,Date & Time,Status\r\n"
              "A001,a@example.com,15 Dec 2026 09:05:30,File Exported Successfully\r\n"
              "A002,b@example.com,15 Dec 2026 09:05:30,File Exported Successfully\r\n"
              "X/1,x@example.com,15 Dec 2026 09:05:30,Account code cannot name a file\r\n");
    QFile a001(folder.filePath("Finlgr_30062024_A001.txt"));
    ASSERT_TRUE(a001.open(QIODevice::ReadOnly));
    // The closing balance of A001, the same 806.07 that its June rows add up to.
    EXPECT_TRUE(a001.readAll().contains("806.07 Cr"));

    const struct {
        QString folder;
        const char* refusal;
    } refusals[] = {{"", "Export Path is Missing!"}, {folder.filePath("none"), "Export Path is Invalid!"}};
    // A refusal comes back in a field of its own, apart from the message. A run that was not
    // refused would give an empty text here and fail the comparison.
    for (const auto& k : refusals)
        EXPECT_EQ(str(ExportFinLedgers(c.session(), f, k.folder, false, at).refusal.value_or("")), k.refusal);
}

// Codes of every shape but a separator name their files: a dot at the end meets the extension's dot, which is no
// way out of the folder.
TEST(FinancialLedger, ExportNamesAFileForEveryCodeWithoutASeparator) {
    TestCompany c;
    test::loadLedgerFixture(c);
    const struct {
        const char* code;
        const char* file;  // empty: the code cannot name one
    } cases[] = {
        {"J.K.", "Finlgr_30062024_J.K..txt"},     {"A..B", "Finlgr_30062024_A..B.txt"},
        {"k1-a", "Finlgr_30062024_k1-a.txt"},     {"K&3 B", "Finlgr_30062024_K&3 B.txt"},
        {"0000000K04", "Finlgr_30062024_0000000K04.txt"}, {"M/S.X", ""},
    };
    for (const auto& k : cases) {
        c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, EMAILNO) VALUES ($1, 'Odd', 'o@x.in')",
                    {k.code});
        c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, EXCHANGE)"
                    " VALUES ($1, DATE '2024-06-03', 5, 'MCX')",
                    {k.code});
    }
    QTemporaryDir folder;
    FinLedgerFields f = june();
    // With both codes empty the run takes in all accounts. A first code with an empty last one
    // selects nothing, as GetqryCases shows, so the two are cleared together.
    f.firstAccount = f.lastAccount = "";
    const FinLedgerRun run = ExportFinLedgers(c.session(), f, folder.path(), false);
    // The list must hold this one code and no other, so the fixture's own accounts have to succeed
    // as well.
    EXPECT_EQ(run.failedAccounts, QStringList{"M/S.X"});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        // The code without a file name is already covered by failedAccounts, so it needs no look
        // at the folder.
        if (*k.file) {
            EXPECT_TRUE(QFile::exists(folder.filePath(k.file)));
        }
    }
}

// The run log is comma-separated: a code holding a comma, or a failure's text holding one, stays one cell.
TEST(FinancialLedger, TheRunLogKeepsACommaInsideItsCell) {
    TestCompany c;
    test::loadLedgerFixture(c);
    for (const char* code : {"AB,C", "AB,/D"}) {
        c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, EMAILNO) VALUES ($1, 'Comma', 'o@x.in')",
                    {code});
        c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, EXCHANGE)"
                    " VALUES ($1, DATE '2024-06-03', 5, 'MCX')",
                    {code});
    }
    QTemporaryDir folder;
    FinLedgerFields f = june();
    // The range takes in both codes, since a comma sorts before the C of "AC".
    f.firstAccount = "AB";
    f.lastAccount = "AC";
    const auto at = [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 5, 30)); };
    const FinLedgerRun run = ExportFinLedgers(c.session(), f, folder.path(), false, at);
    EXPECT_TRUE(QFile::exists(folder.filePath("Finlgr_30062024_AB,C.txt")));
    QFile log(run.logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // "/" comes before "C" in the character set, so the refused code is logged first although it
    // was inserted second. Both codes hold a comma and are quoted; cells without one stay bare.
    EXPECT_EQ(str(QString::fromUtf8(log.readAll())),
              "Code,Name,Date & Time,Status\r\n"
              "\"AB,/D\",o@x.in,15 Dec 2026 09:05:30,Account code cannot name a file\r\n"
              "\"AB,C\",o@x.in,15 Dec 2026 09:05:30,File Exported Successfully\r\n");
}

// A spreadsheet reads a comma file in the workstation's code page: the run log written in UTF-8 without a mark
// showed "MÜ1" as "MÃœ1".
TEST(FinancialLedger, TheRunLogIsInTheCodePageASpreadsheetReadsIt) {
    TestCompany c;
    test::loadLedgerFixture(c);
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, EMAILNO) VALUES ($1, 'Umlaut', $2)",
                {QString::fromUtf8("M\u00DC1"), QString::fromUtf8("j\u00FCrgen@m\u00FCller.de")});
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, EXCHANGE)"
                " VALUES ($1, DATE '2024-06-03', 5, 'MCX')",
                {QString::fromUtf8("M\u00DC1")});
    QTemporaryDir folder;
    FinLedgerFields f = june();
    f.firstAccount = "M";
    f.lastAccount = "N";
    const auto at = [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 5, 30)); };
    const FinLedgerRun run = ExportFinLedgers(c.session(), f, folder.path(), false, at);
    // An umlaut in the code must not keep it from naming a file.
    EXPECT_EQ(run.failed, 0) << str(run.message);
    QFile log(run.logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Compared byte by byte: the umlauts are the single bytes DC and FC, where UTF-8 would need
    // two each. The literal is split after \xDC because a hex escape takes every hex digit that
    // follows and would swallow the 1.
    EXPECT_EQ(log.readAll().toStdString(), "Code,Name,Date & Time,Status\r\n"
                                           "M\xDC" "1,j\xFC" "rgen@m\xFC" "ller.de,15 Dec 2026 09:05:30,"
                                           "File Exported Successfully\r\n");
}

// A day's bill of a ten-character code, "DLYMTM/" code "-" ddmm, prints whole on its ledger line.
TEST(FinancialLedger, ABillNumberOfATenCharacterCodePrintsWhole) {
    TestCompany c;
    test::loadLedgerFixture(c);
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('0000000K04', 'Full Width')");
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, BILLNO, CHQNO, CREDIT, EXCHANGE)"
                " VALUES ('0000000K04', DATE '2024-06-28', 'Daily Bill', 'DLYMTM/0000000K04-2706', 123456, 8105.88,"
                " 'MCX')");
    FinLedgerFields f = june();
    f.firstAccount = f.lastAccount = "0000000K04";
    // The renderer's bytes are read as Latin-1, one character for each byte, so the spacing of the
    // line is kept for the pattern below.
    const QString text = QString::fromLatin1(report::renderText(report::paginate(ComFinled(c.session(), getqry(c.session(), f)))));
    // The bill number is 7 + 10 + 5 = 22 characters long and must stand uncut before the cheque
    // number. The account has this one line and no opening, so the balance equals the credit of
    // 8105.88.
    EXPECT_TRUE(text.contains(QRegularExpression("^28-06-2024 Daily Bill +DLYMTM/0000000K04-2706 +123456 +0\\.00 +8105\\.88 +8105\\.88 Cr",
                                                 QRegularExpression::MultilineOption)))
        << text.toStdString();
}

TEST(FinancialLedger, EachFileIsNamedAsItsFolderAndKindSay) {
    TestCompany c;
    test::loadLedgerFixture(c);
    QTemporaryDir folder;
    const struct {
        QString folder;
        bool pdf;
        QString path;
    } cases[] = {
        {folder.path(), false, folder.filePath("Finlgr_30062024_A001.txt")},
        {folder.path(), true, folder.filePath("Finlgr_30062024_A001.pdf")},
        {"", false, programFile("FinLgr_30062024_A001.txt")},  // the program folder's text files differ
        {"", true, programFile("Finlgr_30062024_A001.pdf")},
    };
    for (const auto& k : cases) {
        const FinLedgerFile file = WriteFinLedgerFile(c.session(), june(), k.folder, "A001", k.pdf);
        EXPECT_FALSE(file.failure.has_value()) << str(file.failure.value_or(""));
        // The names are compared as text because they differ only in the case of one letter,
        // "FinLgr" against "Finlgr"; on a file system that ignores case the check for existence
        // alone would accept either.
        EXPECT_EQ(str(QFileInfo(file.path).absoluteFilePath()), str(QFileInfo(k.path).absoluteFilePath()));
        EXPECT_TRUE(QFile::exists(k.path)) << str(k.path);
        // Two of the cases write into the program folder, which is not a temporary one, so the
        // test clears up after itself.
        QFile::remove(k.path);
    }
    // The print's files: report.txt for the selection, a file of the code's own name, never one outside.
    EXPECT_EQ(str(QFileInfo(WriteFinLedgerReport(c.session(), june(), "")).fileName()), "report.txt");
    EXPECT_EQ(str(QFileInfo(WriteFinLedgerReport(c.session(), june(), "A001")).fileName()), "Finlgr_A001.txt");
    // A code that leads out of the folder is refused with an exception here, where the export run
    // logs a failure and goes on.
    EXPECT_THROW(WriteFinLedgerReport(c.session(), june(), "../A001"), std::runtime_error);
}

TEST(FinancialLedger, TheRunsFilesAreThoseOfEachAccountsOwnLedger) {
    TestCompany c;
    test::loadLedgerFixture(c);
    // An account whose only line of the period is flagged "X": selected, but the run's pass lists no row of it.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, EMAILNO) VALUES ('A009', 'Flagged', 'z@example.com')");
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") +
                " (PARTY_CD, WDATE, DEBIT, TRN_FLAG, EXCHANGE) VALUES ('A009', DATE '2024-06-03', 5, 'X', 'MCX')");
    QTemporaryDir run, single;
    FinLedgerFields f = june();
    f.lastAccount = "Z";
    f.exchange = "All";
    f.homeExchange = "MCX";
    f.cashInclude = true;
    for (const bool pdf : {false, true}) {
        const FinLedgerRun r = ExportFinLedgers(c.session(), f, run.path(), pdf);
        // This wording is for a run without failures; with one, the message gives the counts and
        // the failed codes instead.
        EXPECT_EQ(str(r.message), "Financial Ledger Exported Successfully") << pdf;
        if (pdf) continue;  // a PDF carries its time of making
        for (const char* code : {"A001", "A002", "A009"}) {
            const FinLedgerFile own = WriteFinLedgerFile(c.session(), f, single.path(), code, pdf);
            ASSERT_FALSE(own.failure.has_value()) << code;
            // The name is taken from the single file's path, so the two ways must agree on the
            // name as well as on the bytes.
            QFile a(QDir(run.path()).filePath(QFileInfo(own.path).fileName())), b(own.path);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << code;
            ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << code;
            EXPECT_EQ(a.readAll(), b.readAll()) << code;
        }
    }
    // The PDFs are not compared, but the account without a listed row must have got one too.
    EXPECT_TRUE(QFile::exists(run.filePath("Finlgr_30062024_A009.pdf")));
}

TEST(FinancialLedger, MailHandsEachAccountsFileToTheSpoolAndKeepsIt) {
    TestCompany c;
    test::loadLedgerFixture(c);
    QTemporaryDir folder, spool;
    SpoolMailPort port(spool.path());
    const FinLedgerRun run = MailFinLedgers(c.session(), june(), folder.path(), true, port);
    EXPECT_EQ(str(run.message), "Financial Ledger Emailed to Clients Successfully");
    const auto mails = SpoolMailPort::read(spool.path());
    // The selection holds three accounts, but A003 has no mail address, so two mails go out, in
    // the order of the codes.
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(str(mails[0].address + " " + mails[0].subject), "a@example.com Financial Ledger");
    EXPECT_EQ(str(mails[1].address), "b@example.com");
    EXPECT_TRUE(QFile::exists(folder.filePath("Finlgr_30062024_A001.pdf"))) << "the mailed file is not deleted";
}

// A line posted at another workstation while the run mails: every mailed ledger is of the books as they stood
// when the run read them, never the later accounts' with it and the earlier ones' without.
TEST(FinancialLedger, MailSendsEveryLedgerAsOfOneReadingOfTheBooks) {
    TestCompany c;
    test::loadLedgerFixture(c);
    QTemporaryDir folder, spool;
    // This port carries out the given INSERT when the first mail, that of A001, is handed over.
    // A002 is still to be mailed then, so a run that read each account only at its turn would pick
    // up the new line.
    test::SpoolWritingAtFirstMail port(c, spool.path(),
                                       "INSERT INTO " + c.table("PARTYTRN") +
                                           " (PARTY_CD, WDATE, NARR, DEBIT, EXCHANGE) VALUES ('A002', DATE '2024-06-20',"
                                           " 'Posted meanwhile', 9, 'MCX')");
    const FinLedgerRun run = MailFinLedgers(c.session(), june(), folder.path(), false, port);
    EXPECT_EQ(str(run.message), "Financial Ledger Emailed to Clients Successfully");
    EXPECT_EQ(SpoolMailPort::read(spool.path()).size(), 2);
    // Without this the missing line further down could simply mean that the INSERT never ran.
    EXPECT_TRUE(port.wrote()) << "the line was posted during the run";
    QFile a002(folder.filePath("Finlgr_30062024_A002.txt"));
    ASSERT_TRUE(a002.open(QIODevice::ReadOnly));
    const QByteArray text = a002.readAll();
    // Shows that the file does hold the June lines of A002, so the absence checked next means
    // something.
    EXPECT_TRUE(text.contains("Expiry bill"));
    EXPECT_FALSE(text.contains("Posted meanwhile")) << "A002 was read after A001 was mailed";
}

// A selection whose accounts have no mail address mails and exports nothing and says so, never that the ledgers
// went out.
TEST(FinancialLedger, MailOrExportWithoutAnAccountToMailSaysNothingWent) {
    TestCompany c;
    test::loadLedgerFixture(c);
    QTemporaryDir folder, spool;
    SpoolMailPort port(spool.path());
    FinLedgerFields f = june();
    f.firstAccount = f.lastAccount = "A003";  // no mail address
    const FinLedgerRun run = MailFinLedgers(c.session(), f, folder.path(), false, port);
    EXPECT_EQ(str(run.message), "No account with a mail address has lines in the period: nothing was mailed.");
    // Neither count can be negative, so a sum of 0 means that nothing was written and nothing
    // failed.
    EXPECT_EQ(run.written + run.failed, 0);
    EXPECT_TRUE(SpoolMailPort::read(spool.path()).isEmpty());

    // The export likewise: the log of headings alone, and no word of ledgers exported.
    const FinLedgerRun exported = ExportFinLedgers(c.session(), f, folder.path(), false);
    EXPECT_EQ(str(exported.message), "No account with a mail address has lines in the period: no ledger was exported.");
    // Both runs used this folder, so the list also shows that the mail run left no ledger file
    // behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"FinLgr_30062024.csv"});
    QFile log(folder.filePath("FinLgr_30062024.csv"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("Code,Name,Date & Time,Status\r\n"));
}

}  // namespace
}  // namespace tarvex
