/*
 * Covers the import of the DGCX and NCDEX margin files into FOMARGIN, from reading the lines to
 * finding the client of each, and the window that starts it. An import replaces the day's MG13
 * rows of its exchange and must leave other days, exchanges and file types alone; a refusal or an
 * error must leave everything as it was. Most tests build a fresh company, add the accounts and
 * often some neighbouring rows, run the import and compare the rows as text. The helpers at the
 * top supply those accounts, rows and requests.
 */
#include "margins/margin_import.h"
#include "margins/margin_import_window.h"

#include "platform/db.h"
#include "span_fixture.h"
#include "support/temp_files.h"
#include "support/company_rows.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using margins::ImportBasis;
using test::writeTempFile;
using margins::ImportMarginFile;
using margins::MarginImportRequest;

// Accounts by code, one by short code at both exchanges, the member TM02's own account.
void addFileClients(test::TestCompany& c) {
    // SHORT1 is known only as a short code, and 12345 only as an account code, so each basis
    // resolves one of them and misses the other.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('12345', 'First Client'),"
                " ('C002', 'Second Client'), ('TMCLI', 'Member Account')");
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, SHORTCODE) VALUES"
                " ('C002', 'DGCX', 'SHORT1'), ('C002', 'NCDEX', 'SHORT1')");
    // Only TM02 has an account. Lines of TM01 whose code finds no client therefore stay without
    // one.
    c.db().exec("INSERT INTO " + c.table("TMMASTER") + " (TMID, CLIENTID) VALUES ('TM02', 'TMCLI')");
}

// Rows of a day and exchange as "type actual client margin total init mtm member", by serial then row.
QStringList marginRows(test::TestCompany& c, const QString& exchange, const QString& day = "2010-01-05") {
    // NULL columns are written as '-', since concat_ws would drop them and shift the rest. A row
    // without a serial comes last, as PostgreSQL sorts nulls after values; that is why SH13
    // follows the file's lines in the expected lists.
    QStringList rows;
    for (const Row& r : c.db().rows("SELECT concat_ws(' ', FILETYPE, COALESCE(ACTUALCODE, '-'), COALESCE(CLIENTCD, '-'),"
                                    " COALESCE(MARGIN::text, '-'), COALESCE(TOTALMGN::text, '-'), COALESCE(INITMARGIN::text, '-'),"
                                    " COALESCE(MTMVALUE::text, '-'), COALESCE(TMCODE, '-')) FROM " +
                                        c.table("FOMARGIN") + " WHERE EXCHANGE = $1::text AND WDATE = $2::date ORDER BY SLNO, ROW_ID",
                                    {exchange, day}))
        rows << r.text(0);
    return rows;
}

// The valid request that tests start from; they change the basis, the path or deleteOnly to make
// their case.
MarginImportRequest dgcxRequest(ImportBasis basis = ImportBasis::Actual) {
    return {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = test::marginFixture("dgcx_mg13.csv"), .basis = basis, .deleteOnly = false};
}

// Rows that must outlive an import: the day's calculated margin, another exchange's import, an unresolved
// import of another day whose member has an account, and the day's earlier import.
void addOtherRows(test::TestCompany& c) {
    // The first three rows each differ from the imported set in one part of its key: file type,
    // exchange or day. The row OLD matches in all three, so a successful import or a delete-only
    // run removes it and a refused one keeps it.
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") +
                " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, ACTUALCODE, MARGIN, TMCODE) VALUES"
                " ('2010-01-05', 'DGCX', 'SH13', 'C002', NULL, 7, NULL),"
                " ('2010-01-05', 'MCX', 'MG13', 'C002', 'X', 8, NULL),"
                " ('2010-01-04', 'DGCX', 'MG13', NULL, 'OLDDAY', 9, 'TM02'),"
                " ('2010-01-05', 'DGCX', 'MG13', 'OLD', 'OLD', 1, NULL)");
}

TEST(MarginFileImport, DgcxLinesBecomeRowsResolvedByEachBasis) {
    // The fifth field loses its first two characters: XY12345 gives the code 12345. By account
    // code 12345 finds its client and SHORT1 does not; by short code it is the other way round.
    // NOCODE finds nothing on either basis and falls back to the account of its member, TM02.
    const struct {
        ImportBasis basis;
        QStringList rows;
    } cases[] = {
        {ImportBasis::Actual,
         {"MG13 12345 12345 1500.50 1500.50 - - TM01", "MG13 SHORT1 - 250.25 250.25 - - TM01",
          "MG13 NOCODE TMCLI 99.99 99.99 - - TM02", "SH13 - C002 7.00 - - - -"}},
        {ImportBasis::Short,
         {"MG13 12345 - 1500.50 1500.50 - - TM01", "MG13 SHORT1 C002 250.25 250.25 - - TM01",
          "MG13 NOCODE TMCLI 99.99 99.99 - - TM02", "SH13 - C002 7.00 - - - -"}},
    };
    for (const auto& k : cases) {
        // A new company for each basis, so that the second import does not run over the rows of
        // the first.
        test::TestCompany c;
        addFileClients(c);
        addOtherRows(c);
        // The callbacks store what they are given, so the checks below can tell both the values
        // and how often they were called.
        std::vector<qsizetype> records;
        QStringList labels;
        margins::MarginImportProgress progress{.label = [&](const QString& t) { labels << t; },
                                               .records = [&](qsizetype n) { records.push_back(n); },
                                               .status = {}};
        const auto outcome = ImportMarginFile(c.session(), dgcxRequest(k.basis), progress);
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        EXPECT_EQ(outcome.value().message, "Margin File Imported Successfully");
        EXPECT_EQ(outcome.value().caption, "Message");
        // Counts the lines read, not the rows stored: of five lines two are dropped and three
        // written. The record count is likewise reported once, as 5.
        EXPECT_EQ(outcome.value().lines, 5);
        EXPECT_EQ(outcome.value().written, 3) << "the lines of margin 0 and of no margin are dropped";
        EXPECT_EQ(records, std::vector<qsizetype>{5});
        EXPECT_EQ(labels, (QStringList{"Import From File", "Updating Client Codes"}));
        EXPECT_EQ(marginRows(c, "DGCX"), k.rows);
        EXPECT_EQ(marginRows(c, "MCX"), QStringList{"MG13 X C002 8.00 - - - -"});
        EXPECT_EQ(marginRows(c, "DGCX", "2010-01-04"), QStringList{"MG13 OLDDAY - 9.00 - - - TM02"})
            << "the member fallback fills only this import's rows";
        // The whole line is kept beside the parsed columns, including the time of day and the
        // contract fields that no other column checked here shows.
        EXPECT_EQ(c.db().scalarText("SELECT RECORDMIRROR FROM " + c.table("FOMARGIN") + " WHERE ACTUALCODE = '12345'"),
                  "05-Jan-2010 18:30:00,DGCX,TM01,F,XY12345,FUT,GOLD,5,1,1,1500.50");
        // Three rows with three different serials: no two lines of a file share one.
        EXPECT_EQ(c.db().scalarText("SELECT count(DISTINCT SLNO) FROM " + c.table("FOMARGIN") + " WHERE FILETYPE = 'MG13'"
                                    " AND WDATE = '2010-01-05' AND EXCHANGE = 'DGCX'"),
                  "3");
    }
}

// A file saved with lone CR line ends books what the same file with CR LF or LF does.
TEST(MarginFileImport, ALoneCrEndsALine) {
    QTemporaryDir dir;
    const struct {
        MarginImportRequest request;
        const char* name;  // the copy's name: NCDEX reads its date from it
    } cases[] = {
        {dgcxRequest(), "dgcx.csv"},
        {{.exchange = "NCDEX", .tradeDate = "05-01-2010", .path = test::marginFixture("NCDEX_MG13_1234_05012010.LIS")},
         "NCDEX_MG13_1234_05012010.LIS"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QFile from(k.request.path);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        // Everything but the path stays the same, so a difference in the result can only come from
        // the line ends.
        MarginImportRequest cr = k.request;
        cr.path = dir.filePath(k.name);
        QFile to(cr.path);
        ASSERT_TRUE(to.open(QIODevice::WriteOnly));
        // CR LF has to be replaced first. If the LF alone were turned into CR, each CR LF would
        // become two line ends with a blank line between them, and a blank line half-way refuses
        // the file.
        to.write(from.readAll().replace("\r\n", "\r").replace('\n', '\r'));
        // Closing flushes the copy to disk before the import opens it.
        to.close();
        QStringList booked[2];
        // Each copy is booked into its own company, so the second result owes nothing to the
        // first.
        for (int i = 0; i < 2; ++i) {
            test::TestCompany c;
            addFileClients(c);
            const auto outcome = ImportMarginFile(c.session(), i == 0 ? k.request : cr);
            ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
            booked[i] = marginRows(c, k.request.exchange);
        }
        // Two empty lists would be equal as well; this makes sure that something was booked.
        EXPECT_FALSE(booked[0].isEmpty());
        EXPECT_EQ(booked[1], booked[0]);
    }
}

// Unlike DGCX, a line of margin 0 is stored here, and no member is recorded, so NOCODE has no
// account to fall back on.
TEST(MarginFileImport, NcdexLinesKeepTheirZeroMarginsAndTakeNoMemberAccount) {
    test::TestCompany c;
    addFileClients(c);
    // The date is given without separators here, which is accepted as the same day as 05-01-2010.
    MarginImportRequest request{.exchange = "NCDEX", .tradeDate = "05012010", .path = test::marginFixture("NCDEX_MG13_1234_05012010.LIS"),
                                .basis = ImportBasis::Short, .deleteOnly = false};
    const auto outcome = ImportMarginFile(c.session(), request);
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(outcome.value().message, "Margin File Imported Successfully!");
    // The two are 12345 and NOCODE, neither of which is a short code. SHORT1 resolves to C002.
    EXPECT_EQ(outcome.value().unresolved, 2);
    // The total, which the margin posting debits, is the SPAN margin and the exposure margin together.
    EXPECT_EQ(marginRows(c, "NCDEX"), (QStringList{"MG13 12345 - 1500.50 2000.75 1000.25 500.25 -",
                                                   "MG13 SHORT1 C002 0.00 0.00 0.00 0.00 -",
                                                   "MG13 NOCODE - -20.10 -15.10 10.00 5.00 -"}));
}

// Amounts finer than a paisa are kept to the paisa, and the total is the sum of the two amounts as kept:
//   SPAN 100.005 kept 100.01, exposure 50.005 kept 50.01, total 150.02 (their exact sum 150.01 would be kept)
TEST(MarginFileImport, AnNcdexTotalIsTheSumOfItsAmountsAsKept) {
    test::TestCompany c;
    addFileClients(c);
    QTemporaryDir dir;
    // The second line does the same below zero: -0.005 is kept as -0.01 twice, which makes -0.02,
    // while the exact sum would be kept as -0.01. Halves are thus rounded away from zero, and
    // 80.004 drops to 80.00.
    const QString path = writeTempFile(dir, "NCDEX_MG13_1234_05012010.LIS",
                                   "05-01-2010,12345,100.005,0,80.004,50.005\n05-01-2010,C002,-0.005,0,0,-0.005\n");
    const auto outcome = ImportMarginFile(c.session(), {.exchange = "NCDEX", .tradeDate = "05-01-2010", .path = path});
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(marginRows(c, "NCDEX"), (QStringList{"MG13 12345 12345 100.01 150.02 80.00 50.01 -",
                                                   "MG13 C002 C002 -0.01 -0.02 0.00 -0.01 -"}));
}

// Blanks around a code, as a file padded to its widths writes them, are no part of the code: the line finds its
// client (a line left without one refuses the day's posting) and the code is kept without them.
TEST(MarginFileImport, BlanksAroundACodeAreDropped) {
    // Both exchanges and both bases are tried, with blanks before and after the code. In the last
    // case NOCODE finds no client, so the row gets TMCLI only if TM02 is matched without its
    // blanks.
    const struct {
        const char* name;
        QString exchange;
        ImportBasis basis;
        QByteArray line;
        QString row;  // actual code | client | member
    } cases[] = {
        {"NCDEX account code", "NCDEX", ImportBasis::Actual, "05-01-2010,12345   ,10,0,5,5", "12345|12345|"},
        {"NCDEX short code", "NCDEX", ImportBasis::Short, "05-01-2010,  SHORT1 ,10,0,5,5", "SHORT1|C002|"},
        {"NCDEX code padded past its column", "NCDEX", ImportBasis::Actual,
         "05-01-2010,12345" + QByteArray(20, ' ') + ",10,0,5,5", "12345|12345|"},
        {"DGCX account code", "DGCX", ImportBasis::Actual, "05-Jan-2010,DGCX,TM01,F,XY12345   ,a,b,c,d,e,10", "12345|12345|TM01"},
        {"DGCX short code", "DGCX", ImportBasis::Short, "05-Jan-2010,DGCX,TM01,F,XYSHORT1  ,a,b,c,d,e,10", "SHORT1|C002|TM01"},
        {"DGCX member", "DGCX", ImportBasis::Actual, "05-Jan-2010,DGCX, TM02  ,F,ZZNOCODE,a,b,c,d,e,10", "NOCODE|TMCLI|TM02"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // With a company per case FOMARGIN holds a single row, which is why the queries below need
        // no WHERE.
        test::TestCompany c;
        addFileClients(c);
        QTemporaryDir dir;
        const QString path = writeTempFile(dir, "margins.txt", k.line + "\r\n");
        const auto outcome = ImportMarginFile(
            c.session(), {.exchange = k.exchange, .tradeDate = "05-01-2010", .path = path, .basis = k.basis});
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        EXPECT_EQ(outcome.value().unresolved, 0);
        EXPECT_EQ(c.db().scalarText("SELECT concat_ws('|', ACTUALCODE, CLIENTCD, COALESCE(TMCODE, '')) FROM " +
                                    c.table("FOMARGIN")),
                  k.row);
        // Only the codes are trimmed. The stored copy of the line keeps its blanks and loses just
        // the line end.
        EXPECT_EQ(c.db().scalarText("SELECT RECORDMIRROR FROM " + c.table("FOMARGIN")), QString::fromLatin1(k.line))
            << "the line as read";
    }
}

// Every refusal leaves the day's earlier import as it was.
TEST(MarginFileImport, RefusalsChangeNothing) {
    test::TestCompany c;
    addFileClients(c);
    addOtherRows(c);
    // Includes the earlier import OLD, which a run that deleted first and checked afterwards would
    // lose.
    const QStringList before = marginRows(c, "DGCX");
    QTemporaryDir dir;
    const auto file = [&](const char* name, const QByteArray& bytes) { return writeTempFile(dir, name, bytes); };
    // A valid line of eleven fields. Put in front of a faulty one, it shows that the refusal
    // counts lines from 1 and that a good start of the file is not stored either.
    const QByteArray good = "05-Jan-2010,DGCX,TM01,F,XY12345,a,b,c,d,e,10\n";
    const struct {
        const char* name;
        MarginImportRequest request;
        QString text;
    } cases[] = {
        {"no date", {.exchange = "DGCX", .tradeDate = "", .path = test::marginFixture("dgcx_mg13.csv")}, "Trade Date Missing"},
        {"no date in the box", {.exchange = "DGCX", .tradeDate = "31-02-2010", .path = test::marginFixture("dgcx_mg13.csv")}, "Invalid Date"},
        {"no path", {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = ""}, "Missing or Invalid File!"},
        {"no such file", {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = dir.filePath("none.csv")}, "Missing or Invalid File!"},
        {"an exchange without a reader", {.exchange = "MCX", .tradeDate = "05-01-2010", .path = test::marginFixture("dgcx_mg13.csv")},
         "No margin file reader for the exchange MCX! Nothing imported."},
        {"another day's DGCX file", {.exchange = "DGCX", .tradeDate = "06-01-2010", .path = test::marginFixture("dgcx_mg13.csv")},
         "FILE DOES NOT BELONGS TO GIVEN TRADE DATE"},
        {"another day's NCDEX file",
         {.exchange = "NCDEX", .tradeDate = "06-01-2010", .path = test::marginFixture("NCDEX_MG13_1234_05012010.LIS")},
         "File Does not Belong to Give Date!"},
        {"a later line of another date",
         {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = file("later.csv", good + "06-Jan-2010,DGCX,TM01,F,XY1,a,b,c,d,e,10\n")},
         "Line 2: dated 06-01-2010, not the trade date\nNothing imported."},
        {"an empty file", {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = file("empty.csv", "")},
         "The margin file holds no line!\nNothing imported."},
        {"a blank line half-way", {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = file("blank.csv", good + "\n" + good)},
         "Line 2: blank line\nNothing imported."},
        {"a short line", {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = file("short.csv", good + "05-Jan-2010,DGCX,TM01\n")},
         "Line 2: 3 fields, at least 11 expected\nNothing imported."},
        {"a bad number", {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = file("number.csv", good + QByteArray(good).replace(",10\n", ",1.2.3\n"))},
         "Line 2: field 11 is no number: \"1.2.3\"\nNothing imported."},
        // NCDEX's total is the margin and the MTM value together, each within its column and the two past it.
        {"an NCDEX total too large",
         {.exchange = "NCDEX", .tradeDate = "05-01-2010",
          .path = file("total.LIS", "05-01-2010,12345,1500.50,0,1000.25,500.25\n"
                                    "05-01-2010,C002,99999999999999.50,0,0,0.50\n")},
         "Line 2: fields 3 and 6 are too large together: \"99999999999999.50\" and \"0.50\"\nNothing imported."},
        {"a margin written with a comma",
         {.exchange = "DGCX", .tradeDate = "05-01-2010",
          .path = file("comma.csv", good + "05-Jan-2010,DGCX,TM01,F,XY1,a,b,c,d,e,1,500.50\n" + good)},
         "Line 2: 12 fields where the file's lines have 11 (a number written with a comma?)\nNothing imported."},
        {"an NCDEX margin written with a comma",
         {.exchange = "NCDEX", .tradeDate = "05-01-2010",
          .path = file("comma.LIS", "05-01-2010,12345,1,500.50,0,1000.25,500.25\n05-01-2010,C002,10,0,5,5\n"
                                    "05-01-2010,C003,10,0,5,5\n")},
         "Line 1: 7 fields where the file's lines have 6 (a number written with a comma?)\nNothing imported."},
        {"a date that is no date",
         {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = file("date.csv", good + "05-Jam-2010,DGCX,TM01,F,XY1,a,b,c,d,e,10\n")},
         "Line 2: field 1 is no date: \"05-Jam-2010\"\nNothing imported."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto outcome = ImportMarginFile(c.session(), k.request);
        ASSERT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.refusal().text, k.text);
        // Compared after each case, so the first request that changes something is named by the
        // trace.
        EXPECT_EQ(marginRows(c, "DGCX"), before);
    }
    // A posted day refuses the import and the delete-only run alike.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, VALUE_DATE, EXCHANGE, BILLNO, TRN_TYPE, NARR, DEBIT)"
                " VALUES ('C002', '2010-01-05', '2010-01-05', 'DGCX', 'COMarg', 'M', 'Margin', 5)");
    // Deleting is refused as well, because it would take away the rows that the posted margin was
    // made from.
    for (const bool deleteOnly : {false, true}) {
        MarginImportRequest request = dgcxRequest();
        request.deleteOnly = deleteOnly;
        const auto outcome = ImportMarginFile(c.session(), request);
        ASSERT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.refusal().text, "Margin Posted for this Date! Can't Delete Now!");
        EXPECT_EQ(marginRows(c, "DGCX"), before);
    }
}

// A code that finds two accounts, or a member with two accounts, stops the import whole.
TEST(MarginFileImport, ASharedCodeStopsTheImportWithNothingWritten) {
    // SHORT1 then belongs to C002 and TMCLI, and TM02 to TMCLI and C002. Picking either would
    // charge a client by chance, so the import ends with an error instead.
    const struct {
        const char* name;
        ImportBasis basis;
        const char* sql;
    } cases[] = {
        {"a short code two accounts share", ImportBasis::Short,
         "INSERT INTO {T}PARTYMST_FIXES (PARTY_CD, EXCHANGE, SHORTCODE) VALUES ('TMCLI', 'DGCX', 'SHORT1')"},
        {"a member with two accounts", ImportBasis::Actual, "INSERT INTO {T}TMMASTER (TMID, CLIENTID) VALUES ('TM02', 'C002')"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestCompany c;
        addFileClients(c);
        addOtherRows(c);
        // Fills in the company's schema, which is only known once the company has been created.
        c.db().exec(QString(k.sql).replace("{T}", c.owner() + "."));
        const QStringList before = marginRows(c, "DGCX");
        try {
            // This case arrives as a DbError and not as a refusal, so the returned outcome is not
            // looked at; getting past the call is itself the failure.
            ImportMarginFile(c.session(), dgcxRequest(k.basis));
            ADD_FAILURE() << "imported";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isMoreThanOneRow()) << e.text().toStdString();
        }
        // The import has to roll back before the error reaches its caller. A transaction left open
        // would take in whatever the connection does next.
        EXPECT_FALSE(c.db().inTransaction());
        // The import removes the day's earlier rows, so OLD still being here shows that the
        // deletion was undone too.
        EXPECT_EQ(marginRows(c, "DGCX"), before);
    }
}

// An account an old company stores twice, with its short code twice, is still one account: its lines resolve to it.
TEST(MarginFileImport, ACodeOfAnAccountStoredTwiceResolvesToIt) {
    // The counterpart to the test above: what matters is how many different accounts a code finds,
    // not how many rows. Two rows that both name C002 are one account.
    const struct {
        ImportBasis basis;
        const char* resolved;
    } cases[] = {{ImportBasis::Actual, "MG13 12345 12345 1500.50 1500.50 - - TM01"},
                 {ImportBasis::Short, "MG13 SHORT1 C002 250.25 250.25 - - TM01"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.resolved);
        test::TestCompany c;
        addFileClients(c);
        c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('12345', 'First Client')");
        c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, SHORTCODE) VALUES"
                    " ('C002', 'DGCX', 'SHORT1')");
        const auto outcome = ImportMarginFile(c.session(), dgcxRequest(k.basis));
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        // Looks for the one line that the doubled account or short code concerns; the others are
        // checked elsewhere.
        EXPECT_TRUE(marginRows(c, "DGCX").contains(k.resolved)) << marginRows(c, "DGCX").join("\n").toStdString();
    }
}

TEST(MarginFileImport, DeleteOnlyRemovesTheDaysImportAlone) {
    test::TestCompany c;
    addOtherRows(c);
    // The path is empty on purpose: deleting reads no file, so none may be demanded.
    MarginImportRequest request{.exchange = "DGCX", .tradeDate = "05-01-2010", .path = "", .deleteOnly = true};
    const auto outcome = ImportMarginFile(c.session(), request);
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(outcome.value().message, "Import Deleted Successfully");
    // OLD is gone, and the calculated SH13 row of the same day and exchange remains.
    EXPECT_EQ(marginRows(c, "DGCX"), QStringList{"SH13 - C002 7.00 - - - -"});
    EXPECT_EQ(marginRows(c, "MCX").size(), 1);
    EXPECT_EQ(marginRows(c, "DGCX", "2010-01-04").size(), 1);
}

// A day's file imported, its import deleted and the file imported again: deleted, the company is as before the
// import; imported again, as imported once; imported over itself, as imported once.
TEST(MarginFileImport, AnImportDeletedAndImportedAgainIsTheImportOnce) {
    test::TestCompany c;
    addFileClients(c);
    addOtherRows(c);
    // Leaves the serial out of the comparison, so that a repeated import is judged by what it
    // stores and not by how its rows are numbered.
    const test::RowsLeftOut kept{{}, {"FOMARGIN.SLNO"}};
    const test::CompanyRows before = test::companyRows(c, kept);
    ASSERT_FALSE(ImportMarginFile(c.session(), dgcxRequest()).refused());
    const test::CompanyRows once = test::companyRows(c, kept);
    MarginImportRequest deletion = dgcxRequest();
    deletion.deleteOnly = true;
    ASSERT_FALSE(ImportMarginFile(c.session(), deletion).refused());
    // The day's earlier import went with the file's: only the rows of other days, exchanges and types stay.
    const std::string changes = test::rowChanges(before, test::companyRows(c, kept));
    // Exactly one difference is allowed, so there must be no line break: the row OLD, marked with
    // '-' as missing.
    EXPECT_TRUE(changes.starts_with("FOMARGIN - (2010-01-05,DGCX,MG13,OLD,OLD,1.00,") &&
                changes.find('\n') == std::string::npos)
        << "deleted: " << changes;
    // The first run fills the emptied day and the second runs over its own rows. Both must match
    // the single import, with nothing doubled.
    for (int run = 0; run < 2; ++run) {
        ASSERT_FALSE(ImportMarginFile(c.session(), dgcxRequest()).refused());
        EXPECT_EQ(test::rowChanges(once, test::companyRows(c, kept)), "") << "imported again, run " << run;
    }
}

// While one workstation imports a day, a second is told and writes nothing.
TEST(MarginFileImport, OneImportOfADayAtATime) {
    test::TestCompany c;
    addOtherRows(c);
    Db other = c.openSecondConnection(test::uniqueName("margins"));
    // The lock below belongs to the transaction, so it lasts until the rollback further down.
    other.begin();
    // The key is spelled out by hand and has to match the import's own, character for character:
    // table and type, owner, exchange and day. With any other text the two would not meet and the
    // import would simply run.
    other.exec("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))", {"FOMARGIN MG13 " + c.owner() + " DGCX 2010-01-05"});
    const QStringList before = marginRows(c, "DGCX");
    // Has to return at once. The lock is held by this same thread, so an import that waited for it
    // would never come back.
    const auto outcome = ImportMarginFile(c.session(), dgcxRequest());
    ASSERT_TRUE(outcome.refused());
    EXPECT_EQ(outcome.refusal().text,
              "The margin file of DGCX for 05-01-2010 is being imported at another workstation! Try again later.");
    EXPECT_EQ(marginRows(c, "DGCX"), before);
    // Ending the transaction frees the lock, and the same request then goes through.
    other.rollback();
    EXPECT_FALSE(ImportMarginFile(c.session(), dgcxRequest()).refused());
}

// The sample files under examples/ that a new user imports first: each reads whole, the DGCX line of no margin
// dropped.
TEST(MarginFileImport, EachExampleFileReadsWhole) {
    // The path starts from the tests folder set at build time, so it does not depend on where the
    // test is run.
    const auto example = [](const QString& name) { return QString(TARVEX_TESTS_DIR) + "/../examples/margins/" + name; };
    // The company has none of these accounts, hence the '-' for each client. The NCDEX totals
    // again add the third and sixth columns: 12500.00 + 3000.00 = 15500.00.
    const struct {
        MarginImportRequest request;
        QStringList rows;
    } cases[] = {
        {{.exchange = "DGCX", .tradeDate = "05-01-2010", .path = example("dgcx_mg13_05012010.csv")},
         {"MG13 A001 - 12500.00 12500.00 - - TM01", "MG13 A002 - 8420.75 8420.75 - - TM01",
          "MG13 B001 - 3150.40 3150.40 - - TM02"}},
        {{.exchange = "NCDEX", .tradeDate = "05-01-2010", .path = example("NCDEX_MG13_1234_05012010.LIS")},
         {"MG13 A001 - 12500.00 15500.00 9500.00 3000.00 -", "MG13 A002 - 8420.75 10420.75 6420.75 2000.00 -"}},
    };
    for (const auto& k : cases) {
        test::TestCompany c;
        c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) VALUES ('DGCX')");
        const auto done = ImportMarginFile(c.session(), k.request);
        ASSERT_FALSE(done.refused()) << k.request.path.toStdString() << ": " << done.refusal().text.toStdString();
        EXPECT_EQ(marginRows(c, k.request.exchange), k.rows) << k.request.path.toStdString();
    }
}

TEST(MarginFileDefaultName, ByExchangeMemberAndDate) {
    // The two exchanges write the date differently: 05-01-2010 becomes 05012010 for NCDEX and
    // 20100105 for MCX. DGCX has no default name.
    const struct {
        const char* exchange;
        const char* member;
        std::optional<QString> path;
    } cases[] = {
        {"NCDEX", "1234", "/imp/NCDEX_MG13_1234_05012010.LIS"},
        {"MCX", "1234", "/imp/MCX_MARGIN_1234_20100105.CSV"},
        {"DGCX", "1234", std::nullopt},
        {"NCDEX", "../x", std::nullopt},  // a member id is part of the name, never a way out of the folder
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.exchange);
        EXPECT_EQ(margins::DefaultMarginFile("/imp", k.member, k.exchange, "05-01-2010"), k.path);
    }
}

// The window: the default path from the exchange's folder and id, a Proceed that imports and says so.
TEST(MarginFileWindow, ProceedImportsTheChosenFile) {
    test::TestCompany c;
    addFileClients(c);
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) VALUES ('DGCX')");
    // The folder and the member id stored for the exchange are the two parts that make up the
    // default path expected below.
    c.db().exec("UPDATE " + c.table("PARA") + " SET FOLDERS = '/imp', NSETRDID = '1234' WHERE EXCHANGE = 'NCDEX'");
    // Set before the window is built, because the exchange box takes its first choice from the
    // session.
    c.session().exchange = "NCDEX";
    frmmargin window(c.session());
    auto* date = window.findChild<QLineEdit*>("Text1");
    auto* path = window.findChild<QLineEdit*>("Text3");
    auto* exchange = window.findChild<QComboBox*>("Combo1");
    ASSERT_TRUE(date && path && exchange);
    EXPECT_EQ(exchange->currentText(), "NCDEX");
    date->setText("05-01-2010");
    // Called after the date is filled in, since the file name contains it.
    window.SetImpPath();
    EXPECT_EQ(path->text(), "/imp/NCDEX_MG13_1234_05012010.LIS");
    exchange->setCurrentIndex(exchange->findText("DGCX"));
    path->setText(test::marginFixture("dgcx_mg13.csv"));
    window.Proceed();
    EXPECT_EQ(c.ui().texts(), QStringList{"Margin File Imported Successfully"});
    // Text4 shows the lines read, 5, while the table gains only the 3 rows that carry a margin.
    EXPECT_EQ(window.findChild<QLineEdit*>("Text4")->text(), "5");
    EXPECT_EQ(marginRows(c, "DGCX").size(), 3);
}

}  // namespace
}  // namespace tarvex
