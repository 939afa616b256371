/*
 * Checks how a day's additional margin files of MCX and NCDEX are read into ADDMARGIN, how their
 * codes find clients, and how those clients are corrected afterwards in a grid. Tests that need a
 * database start from a new company, seed it with clients and earlier rows where they matter, run
 * the import or the window, and read the table back as lines of text through addRows. Refusals and
 * messages are compared word for word, and most of them are followed by a check that the stored
 * rows did not change. The edit tests depend on an order: import, Display, type, Update, since
 * Update works on the rows the last Display loaded.
 */
#include "margins/additional_margin.h"
#include "margins/additional_margin_window.h"

#include "platform/db.h"
#include "platform/session.h"
#include "span_fixture.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using margins::AddMarginFormat;
using margins::AddMarginRequest;
using margins::ImportAdditionalMargin;
using margins::ImportBasis;

// The day shared by the fixtures' names and records and by the literal dates in addEarlierRows and
// the posted ledger row. Changing it here alone would make the imports and the seeded rows fall on
// different days.
const QDate kAdditionalDay(2010, 1, 5);

// 12345 is an account code; SHORT1 the short code of C002 at both exchanges; NOCODE nothing.
void addClients(test::TestCompany& c) {
    // None of the three codes resolves under both bases: 12345 is only an account code and SHORT1
    // only a short code. The client at the end of an imported row therefore shows which basis the
    // import used.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('12345', 'First Client'),"
                " ('C002', 'Second Client'), ('C003', 'Third Client')");
    // C003 gets no short code here, which lets the refusal test add SHORT1 for it at MCX and so
    // make the code ambiguous.
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, SHORTCODE) VALUES"
                " ('C002', 'MCX', 'SHORT1'), ('C002', 'NCDEX', 'SHORT1')");
}

// The rows of an exchange as "date instrument symbol code margin client", in the order written.
QStringList addRows(test::TestCompany& c, const QString& exchange) {
    // Ordering by ROW_ID gives the rows as they were inserted, so an imported set comes out in the
    // order of its file, after older rows that were left in place.
    QStringList rows;
    // concat_ws skips null arguments, so a row without a client would simply be one word shorter;
    // COALESCE writes "-" instead. The brackets around ACTUALCODE make a blank left at either end
    // of the code visible.
    for (const Row& r : c.db().rows("SELECT concat_ws(' ', to_char(WDATE, 'DD-MM-YYYY'), INSTRUMENT_TYPE, SYMBOL,"
                                    " '[' || ACTUALCODE || ']', MARGIN, COALESCE(CLIENTCD, '-')) FROM " +
                                        c.table("ADDMARGIN") + " WHERE EXCHANGE = $1::text ORDER BY ROW_ID",
                                    {exchange}))
        rows << r.text(0);
    return rows;
}

// Sets another import must leave alone: the day's earlier MCX and NCDEX rows, and another day of MCX.
void addEarlierRows(test::TestCompany& c) {
    // The margins 1, 2 and 3 tell the seeded rows apart. The MCX row of 4 January has a lower
    // ROW_ID than anything imported later, so once the 5 January set is replaced it is the first
    // MCX row listed.
    c.db().exec("INSERT INTO " + c.table("ADDMARGIN") + " (EXCHANGE, WDATE, INSTRUMENT_TYPE, SYMBOL, ACTUALCODE, MARGIN,"
                " CLIENTCD) VALUES ('MCX', '2010-01-05', 'FUTCOM', 'OLD', 'OLD', 1, 'C003'),"
                " ('NCDEX', '2010-01-05', 'FUTCOM', 'OLD', 'OLD', 2, 'C003'), ('MCX', '2010-01-04', 'FUTCOM', 'OLD', 'OLD', 3, NULL)");
}

// QFile::copy does not overwrite, so a name may be used only once in a folder. The copy goes when
// the caller's QTemporaryDir is destroyed, so that object has to outlive the import.
QString copyAs(const QTemporaryDir& dir, const QString& from, const QString& name) {
    const QString path = dir.filePath(name);
    // The name may contain a folder, as "CAM/old.csv" does, and QFile::copy creates none.
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(QFile::copy(from, path));
    return path;
}

// The file as saved with lone CR line ends.
QString copyWithLoneCr(const QTemporaryDir& dir, const QString& from, const QString& name) {
    QFile in(from);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // CR LF has to be replaced first. With the single LF replaced first, each CR LF would become
    // two CRs and the file would gain a blank line after every record.
    out.write(in.readAll().replace("\r\n", "\r").replace('\n', '\r'));
    return path;
}

// The bytes are written without text translation, so the caller decides the line ends. The file is
// flushed and closed when f goes out of scope on return, before the caller can pass the path on.
// An existing file of the same name is truncated.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The cases differ in exchange, layout, basis, file name and line ends but go through the same
// checks. Three fixture contents give all the expected rows, so a pair of cases on the same
// fixture isolates the one thing that differs between them.
TEST(AddMarginImport, EachReaderWritesItsRecordsAndResolvesThem) {
    QTemporaryDir dir;
    const QString newLayout = test::marginFixture("NCDEX_CAM10_12345_05012010.CSV");
    // Expected for the short code basis: 12345 is not a short code and stays without a client,
    // SHORT1 becomes C002, and NOCODE is kept as a row without a client instead of stopping the
    // import.
    const QStringList newRows = {"05-01-2010 FUTCOM CHANA [12345] 1000.2500 -", "05-01-2010 FUTCOM SOYBEAN [SHORT1] 500.0000 C002",
                                 "05-01-2010 FUTCOM GUARSEED [NOCODE] 150.5000 -"};
    // The file copies are made while this array is built, before the first case runs, so their
    // names must not collide in dir. The basis AddMarginBasisOf gives for an empty text is
    // expected to resolve like the short code. The quotes around COPPER belong to the expected MCX
    // symbol: that reader keeps them.
    const struct {
        const char* name;
        AddMarginRequest request;
        QStringList rows;
    } cases[] = {
        {"MCX by account code",
         {.exchange = "MCX", .marginDate = kAdditionalDay, .path = test::marginFixture("addmargin.txt"), .basis = ImportBasis::Actual},
         {"05-01-2010 FUTCOM GOLD [12345] 1500.5000 12345", "05-01-2010 FUTCOM SILVER [SHORT1] 250.2575 -",
          "05-01-2010 FUTCOM \"COPPER\" [NOCODE] 99.9900 -"}},
        // The name's date, whatever the margin date; the clients of that date's set resolved.
        {"NCDEX new by short code, another margin date",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay.addDays(3), .path = newLayout, .basis = ImportBasis::Short},
         newRows},
        {"NCDEX new with a member id of six characters",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = copyAs(dir, newLayout, "NCDEX_CAM10_123456_05012010.CSV"),
          .basis = ImportBasis::Short},
         newRows},
        {"NCDEX old: records only, headings, blank lines and totals passed over",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = test::marginFixture("ncdex_admg_old.csv"), .format = AddMarginFormat::Old,
          .basis = margins::AddMarginBasisOf("")},
         {"05-01-2010 FUTCOM CHANA [12345] 100.2500 -", "05-01-2010 FUTCOM SOYBEAN [SHORT1] 200.0000 C002",
          "05-01-2010 FUTCOM GUARSEED [NOCODE] -50.5000 -"}},
        // A folder whose name holds "CAM" tells nothing about the file's layout.
        {"NCDEX old in a folder named CAM",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = copyAs(dir, test::marginFixture("ncdex_admg_old.csv"), "CAM/old.csv"),
          .format = AddMarginFormat::Old, .basis = ImportBasis::Actual},
         {"05-01-2010 FUTCOM CHANA [12345] 100.2500 12345", "05-01-2010 FUTCOM SOYBEAN [SHORT1] 200.0000 -",
          "05-01-2010 FUTCOM GUARSEED [NOCODE] -50.5000 -"}},
        // A file saved with lone CR line ends reads as the same file with LF or CR LF.
        {"MCX, lone CR line ends",
         {.exchange = "MCX", .marginDate = kAdditionalDay, .path = copyWithLoneCr(dir, test::marginFixture("addmargin.txt"), "cr.txt"),
          .basis = ImportBasis::Actual},
         {"05-01-2010 FUTCOM GOLD [12345] 1500.5000 12345", "05-01-2010 FUTCOM SILVER [SHORT1] 250.2575 -",
          "05-01-2010 FUTCOM \"COPPER\" [NOCODE] 99.9900 -"}},
        {"NCDEX new, lone CR line ends",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay,
          .path = copyWithLoneCr(dir, newLayout, "cr/NCDEX_CAM10_12345_05012010.CSV"), .basis = ImportBasis::Short},
         newRows},
        {"NCDEX old, lone CR line ends",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = copyWithLoneCr(dir, test::marginFixture("ncdex_admg_old.csv"), "cr.csv"),
          .format = AddMarginFormat::Old, .basis = ImportBasis::Actual},
         {"05-01-2010 FUTCOM CHANA [12345] 100.2500 12345", "05-01-2010 FUTCOM SOYBEAN [SHORT1] 200.0000 -",
          "05-01-2010 FUTCOM GUARSEED [NOCODE] -50.5000 -"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new company for each case keeps one case's rows out of the next one's listing.
        test::TestCompany c;
        addClients(c);
        addEarlierRows(c);
        const auto outcome = ImportAdditionalMargin(c.session(), k.request);
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        EXPECT_EQ(outcome.value().message, "Additional Margin File Imported Successfully!");
        // The count is of rows written from the file; the earlier row that was replaced does not
        // enter it.
        EXPECT_EQ(outcome.value().written, 3);
        QStringList rows = addRows(c, k.request.exchange);
        // Only an MCX listing holds this row of another day; for NCDEX the call removes nothing.
        // The seeded row of 5 January is not filtered out, so it would fail the comparison if the
        // import had left it. In the case with the margin date 8 January this also shows that the
        // set replaced is that of the file's date.
        rows.removeAll("04-01-2010 FUTCOM OLD [OLD] 3.0000 -");
        EXPECT_EQ(rows, k.rows) << "the day's earlier set is replaced";
        // The exchange not imported keeps its seeded rows: one for NCDEX after an MCX import, two
        // for MCX (5 and 4 January) after an NCDEX import.
        EXPECT_EQ(addRows(c, k.request.exchange == "MCX" ? "NCDEX" : "MCX").size(), k.request.exchange == "MCX" ? 1 : 2);
    }
}

// Blanks around a field, as a file padded to its widths writes them, are no part of it: the code finds its client
// (a row left without one refuses the day's posting), and every text is kept without them.
TEST(AddMarginImport, BlanksAroundAFieldAreDropped) {
    QTemporaryDir dir;
    // Each text pads the code and some other fields. The path is left out of the requests because
    // the file is only written in the loop.
    const struct {
        const char* name;
        AddMarginRequest request;
        QByteArray text;
        QString row;
    } cases[] = {
        {"MCX by account code", {.exchange = "MCX", .marginDate = kAdditionalDay, .basis = ImportBasis::Actual},
         "05-01-2010, GOLD ,FUTCOM,05FEB2010,TM01,F,GOLD05FEB2010,A, 12345   ,1,10,10\r\n",
         "05-01-2010 FUTCOM GOLD [12345] 10.0000 12345"},
        {"NCDEX new by short code", {.exchange = "NCDEX", .marginDate = kAdditionalDay, .basis = ImportBasis::Short},
         "Client Code,Member\r\nSHORT1    ,12345,05-01-2010,COM, FUTCOM ,CHANA  ,20JAN2010,10,0,10,2500,25000,4,L,1000.25\r\n",
         "05-01-2010 FUTCOM CHANA [SHORT1] 1000.2500 C002"},
        {"NCDEX old by account code",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .format = AddMarginFormat::Old, .basis = ImportBasis::Actual},
         "Heading\r\n05-01-2010,1,C,FUTCOM , CHANA,  12345 ,10\r\n", "05-01-2010 FUTCOM CHANA [12345] 10.0000 12345"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestCompany c;
        addClients(c);
        AddMarginRequest request = k.request;
        // The pointer difference is the case's index, 0 to 2, which keeps the names apart; it
        // holds only while k is a reference into the array. The name ends in _05012010 because the
        // new layout takes its day from there, and the second case needs it.
        request.path = writeFile(dir, QString("padded_%1_05012010.CSV").arg(&k - cases), k.text);
        const auto outcome = ImportAdditionalMargin(c.session(), request);
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        // No earlier rows are seeded here, so the listing must be exactly this one row. A blank
        // kept in the code would show inside the brackets.
        EXPECT_EQ(addRows(c, k.request.exchange), QStringList{k.row});
    }
}

// Covers wrong layouts, missing files, malformed records, missing or conflicting dates and missing
// headings. Where a good record stands before the bad one, the unchanged listing also proves that
// an import is all or nothing.
TEST(AddMarginImport, RefusalsLeaveTheEarlierRows) {
    QTemporaryDir dir;
    // A valid MCX record of 12 fields with the margin last. Fields 11 and 12 are both 10, so the
    // cases below replace ",10" together with the line end to reach the margin alone.
    const QByteArray record = "05-01-2010,GOLD,FUTCOM,05FEB2010,TM01,F,GOLD05FEB2010,A,12345,1,10,10\n";
    const struct {
        const char* name;
        AddMarginRequest request;
        QString text;
    } cases[] = {
        {"a new-layout choice for an old file",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = copyAs(dir, test::marginFixture("ncdex_admg_old.csv"), "NCDEX_ADMG_05012010.csv")},
         "Plz Select New Format File!"},
        {"an old-layout choice for a new file",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = test::marginFixture("NCDEX_CAM10_12345_05012010.CSV"), .format = AddMarginFormat::Old},
         "Plz Select Old Format File!"},
        {"no file named", {.exchange = "MCX", .marginDate = kAdditionalDay, .path = ""}, "Missing or Invalid File!"},
        {"no such file", {.exchange = "MCX", .marginDate = kAdditionalDay, .path = dir.filePath("none.txt")}, "Missing or Invalid File!"},
        {"an MCX file with a heading line",
         {.exchange = "MCX", .marginDate = kAdditionalDay, .path = writeFile(dir, "heading.txt", "Date,Symbol,a,b,c,d,e,f,Code,g,h,Margin\n" + record)},
         "Line 1: field 12 is no number: \"Margin\"\nNothing imported."},
        {"a short record",
         {.exchange = "MCX", .marginDate = kAdditionalDay, .path = writeFile(dir, "short.txt", record + "05-01-2010,GOLD,FUTCOM\n")},
         "Line 2: 3 fields, at least 12 expected\nNothing imported."},
        {"an empty margin",
         {.exchange = "MCX", .marginDate = kAdditionalDay, .path = writeFile(dir, "empty.txt", record + QByteArray(record).replace(",10\n", ",\n"))},
         "Line 2: field 12 is no number: \"\"\nNothing imported."},
        {"a margin written with a comma",
         {.exchange = "MCX", .marginDate = kAdditionalDay,
          .path = writeFile(dir, "comma.txt", record + QByteArray(record).replace(",10\n", ",1,500.50\n"))},
         "Line 2: 13 fields where the file's lines have 12 (a number written with a comma?)\nNothing imported."},
        {"a heading without records",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = writeFile(dir, "NCDEX_CAM10_12345_05012010.CSV", "Client Code,Member\n")},
         "The file holds no record after its heading line!\nNothing imported."},
        {"a new-layout name without its date",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = copyAs(dir, test::marginFixture("NCDEX_CAM10_12345_05012010.CSV"), "NCDEX_CAM10_12345.CSV")},
         "The file name holds no date (ddmmyyyy after its last \"_\")!\nNothing imported."},
        {"an old-layout record of another date",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = writeFile(dir, "old.csv", "Heading\n05-01-2010,1,C,FUTCOM,CHANA,12345,10\n"
                                                                                        "06-01-2010,1,C,FUTCOM,CHANA,12345,10\n"),
          .format = AddMarginFormat::Old},
         "Line 3: dated 06-01-2010, not the margin date 05-01-2010\nNothing imported."},
        // A file without its heading would lose its first record to the skip.
        {"a new-layout file that begins with a record",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay,
          .path = writeFile(dir, "NCDEX_CAM10_54321_05012010.CSV",
                            "12345,12345,05-01-2010,COM,FUTCOM,CHANA,20JAN2010,10,0,10,2500,25000,4,L,1000.25\n")},
         "Line 1: a record where the file's heading line belongs\nNothing imported."},
        {"an old-layout file that begins with a record",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = writeFile(dir, "first.csv", "05-01-2010,1,C,FUTCOM,CHANA,12345,10\n"),
          .format = AddMarginFormat::Old},
         "Line 1: a record where the file's heading line belongs\nNothing imported."},
        {"an old-layout record dated in a form not read",
         {.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = writeFile(dir, "iso.csv", "Heading\n05-01-2010,1,C,FUTCOM,CHANA,12345,10\n"
                                                                                        "2010-01-05,1,C,FUTCOM,SOYBEAN,12345,20\n"),
          .format = AddMarginFormat::Old},
         "Line 3: field 1 is no date: \"2010-01-05\"\nNothing imported."},
    };
    // One company serves all the cases, because a refused import may not change anything. A row
    // written or deleted by one case would show at once in the comparison after it.
    test::TestCompany c;
    addClients(c);
    addEarlierRows(c);
    // Both exchanges are remembered, so that a refusal which touched the other exchange's rows
    // would be noticed too.
    const QStringList mcx = addRows(c, "MCX"), ncdex = addRows(c, "NCDEX");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto outcome = ImportAdditionalMargin(c.session(), k.request);
        ASSERT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.refusal().text, k.text);
        EXPECT_EQ(addRows(c, "MCX"), mcx);
        EXPECT_EQ(addRows(c, "NCDEX"), ncdex);
    }

    // A short code two clients of the exchange share stops the import at its first line.
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, SHORTCODE) VALUES ('C003', 'MCX', 'SHORT1')");
    // The request names no basis, and the refusal over SHORT1 shows that the default goes by short
    // code. The first record carries 12345, which nobody holds as a short code, and passes; the
    // second is the first to carry the shared code.
    const auto shared = ImportAdditionalMargin(c.session(), {.exchange = "MCX", .marginDate = kAdditionalDay, .path = test::marginFixture("addmargin.txt")});
    ASSERT_TRUE(shared.refused());
    EXPECT_EQ(shared.refusal().text,
              "Line 2: the short code SHORT1 is held by more than one client of MCX (C002, C003)\nNothing imported.");
    EXPECT_EQ(addRows(c, "MCX"), mcx);
    // A transaction left open by a refusal would keep its locks and draw the session's next
    // statements into it.
    EXPECT_FALSE(c.db().inTransaction());
}

// A posted day keeps the set its posting summed: the import, its delete-only run and the edit of the clients refuse
// it, as the writers of the day's exchange margin do. Another exchange's set of the day stays open.
TEST(AddMarginImport, APostedDayKeepsItsSet) {
    test::TestCompany c;
    addClients(c);
    addEarlierRows(c);
    // One ledger row put in by hand stands for the posting, so the test does not depend on running
    // it. It names MCX and 5 January, the set that must now stay as it is.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, VALUE_DATE, EXCHANGE, BILLNO, TRN_TYPE, NARR,"
                " DEBIT) VALUES ('C003', '2010-01-05', '2010-01-05', 'MCX', 'F&OADMG', 'M', 'Daily Additional Margin-MCX', 1)");
    const QStringList before = addRows(c, "MCX");
    // The delete-only run has no path, since it reads no file. It has to meet the same refusal as
    // the import, or the posted rows could still be removed that way.
    for (const bool deleteOnly : {false, true}) {
        SCOPED_TRACE(deleteOnly ? "delete only" : "import");
        const auto outcome = ImportAdditionalMargin(c.session(), {.exchange = "MCX", .marginDate = kAdditionalDay,
                                                                  .path = deleteOnly ? QString() : test::marginFixture("addmargin.txt"),
                                                                  .deleteOnly = deleteOnly});
        ASSERT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.refusal().text, "Margin Posted for this Date! Can't Delete Now!");
        EXPECT_EQ(addRows(c, "MCX"), before);
    }
    // Exchange and date leave exactly one row, the seeded one with margin 1, which both refused
    // runs above must have left in place for this query to find it.
    const long long oldRow = c.db().scalar("SELECT ROW_ID FROM " + c.table("ADDMARGIN") +
                                           " WHERE EXCHANGE = 'MCX' AND WDATE = '2010-01-05'").toLongLong();
    // shownClient equals the stored C003, so the edit cannot be refused as overtaken by another
    // workstation; the posting is the only ground left.
    const auto edit = margins::UpdateAdditionalMargin(c.session(), {.exchange = "MCX", .day = kAdditionalDay},
                                                      {{.rowId = oldRow, .clientCode = "C002", .gridRow = 1, .shownClient = "C003"}});
    ASSERT_TRUE(edit.refused());
    EXPECT_EQ(edit.refusal().text, "Margin Posted for this Date! Can't Delete Now!");
    EXPECT_EQ(addRows(c, "MCX"), before);

    // Same day, other exchange: the posting of MCX does not close the set of NCDEX.
    EXPECT_FALSE(ImportAdditionalMargin(c.session(), {.exchange = "NCDEX", .marginDate = kAdditionalDay,
                                                      .path = test::marginFixture("ncdex_admg_old.csv"), .format = AddMarginFormat::Old})
                     .refused());
}

TEST(AddMarginImport, DeleteOnlyCancelsTheSetAndAReimportReplacesHandSetClients) {
    test::TestCompany c;
    addClients(c);
    addEarlierRows(c);
    const AddMarginRequest mcx{.exchange = "MCX", .marginDate = kAdditionalDay, .path = test::marginFixture("addmargin.txt"), .basis = ImportBasis::Actual};
    ASSERT_FALSE(ImportAdditionalMargin(c.session(), mcx).refused());
    // The file's NOCODE resolves to nobody, so C003 can only come from this update. The import
    // that follows replaces the whole set, and the client set by hand goes with the old row.
    c.db().exec("UPDATE " + c.table("ADDMARGIN") + " SET CLIENTCD = 'C003' WHERE ACTUALCODE = 'NOCODE'");
    ASSERT_FALSE(ImportAdditionalMargin(c.session(), mcx).refused());
    EXPECT_EQ(addRows(c, "MCX").last(), "05-01-2010 FUTCOM \"COPPER\" [NOCODE] 99.9900 -");

    // Copied from the import's request, so that the deletion is aimed at the same exchange and
    // day. Only the path is emptied and the flag set.
    AddMarginRequest deletion = mcx;
    deletion.path.clear();
    deletion.deleteOnly = true;
    const auto outcome = ImportAdditionalMargin(c.session(), deletion);
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(outcome.value().message, "Import for this Date is Cancelled");
    // The deleted rows are not counted: nothing was written, so the count is 0 although three rows
    // went.
    EXPECT_EQ(outcome.value().written, 0);
    EXPECT_EQ(addRows(c, "MCX"), QStringList{"04-01-2010 FUTCOM OLD [OLD] 3.0000 -"});
    EXPECT_EQ(addRows(c, "NCDEX").size(), 1);
}

// While one workstation imports a set, a second is told and writes nothing.
TEST(AddMarginImport, OneImportOfASetAtATime) {
    test::TestCompany c;
    addEarlierRows(c);
    // A PostgreSQL advisory lock can be taken again by the connection that already holds it. It
    // must therefore be held on a second connection to stand in the way of the import.
    Db other = c.openSecondConnection(test::uniqueName("addmargin"));
    other.begin();
    // The key text has to match the one the import builds, from a fixed word, the owner, the
    // exchange and the ISO date. If either side changes alone, the two locks no longer meet and
    // the import below goes through.
    other.exec("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))", {"ADDMARGIN " + c.owner() + " MCX 2010-01-05"});
    const QStringList before = addRows(c, "MCX");
    const AddMarginRequest mcx{.exchange = "MCX", .marginDate = kAdditionalDay, .path = test::marginFixture("addmargin.txt")};
    const auto outcome = ImportAdditionalMargin(c.session(), mcx);
    ASSERT_TRUE(outcome.refused());
    EXPECT_EQ(outcome.refusal().text,
              "The additional margin of MCX for 05-01-2010 is being imported at another workstation! Try again later.");
    EXPECT_EQ(addRows(c, "MCX"), before);
    // The lock lasts as long as its transaction, so the rollback frees it, and the same request
    // then succeeds.
    other.rollback();
    EXPECT_FALSE(ImportAdditionalMargin(c.session(), mcx).refused());
}

// The sample files under examples/ that a new user imports first: each reads whole under its own layout.
TEST(AddMarginImport, EachExampleFileReadsWhole) {
    // The examples lie beside the tests folder, so the path is built from the tests directory
    // known at build time and does not depend on where the test is started.
    const auto example = [](const QString& name) { return QString(TARVEX_TESTS_DIR) + "/../examples/margins/" + name; };
    // The companies here have no clients, so every expected row ends in "-". The codes are still
    // kept in the rows, and an unresolved code does not stop an import.
    const struct {
        AddMarginRequest request;
        QStringList rows;
    } cases[] = {
        {{.exchange = "MCX", .marginDate = kAdditionalDay, .path = example("addmargin.txt"), .basis = ImportBasis::Actual},
         {"05-01-2010 FUTCOM GOLD [XYA001] 15250.0000 -", "05-01-2010 FUTCOM SILVER [XYA002] 8420.7500 -",
          "05-01-2010 FUTCOM CRUDEOIL [XYA003] 1200.5000 -", "05-01-2010 FUTCOM COPPER [UNKNOWN9] 640.0000 -"}},
        {{.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = example("NCDEX_CAM10_12345_05012010.CSV"), .basis = ImportBasis::Actual},
         {"05-01-2010 FUTCOM CHANA [XYA001] 1000.2500 -", "05-01-2010 FUTCOM SOYBEAN [XYA002] 500.0000 -",
          "05-01-2010 FUTCOM GUARSEED [UNKNOWN9] 150.5000 -"}},
        {{.exchange = "NCDEX", .marginDate = kAdditionalDay, .path = example("ncdex_admg_old_05012010.csv"),
          .format = AddMarginFormat::Old, .basis = ImportBasis::Actual},
         {"05-01-2010 FUTCOM CHANA [XYA001] 100.2500 -", "05-01-2010 FUTCOM SOYBEAN [XYA002] 200.0000 -",
          "05-01-2010 FUTCOM GUARSEED [UNKNOWN9] 50.5000 -"}},
    };
    for (const auto& k : cases) {
        test::TestCompany c;
        const auto done = ImportAdditionalMargin(c.session(), k.request);
        ASSERT_FALSE(done.refused()) << k.request.path.toStdString() << ": " << done.refusal().text.toStdString();
        EXPECT_EQ(addRows(c, k.request.exchange), k.rows) << k.request.path.toStdString();
    }
}

// DefaultAddMarginFile builds a name and NewLayoutFileDate reads the date back out of one, so the
// first pair of values here should agree with the first name in the table.
TEST(AddMarginFileNames, DefaultNamesAndTheDateOfANewLayoutName) {
    EXPECT_EQ(margins::DefaultAddMarginFile("/imp", "12345", "NCDEX", kAdditionalDay), "/imp/NCDEX_CAM10_12345_05012010.CSV");
    EXPECT_EQ(margins::DefaultAddMarginFile("/imp", "12345", "MCX", kAdditionalDay), "/imp/addmargin.txt");
    // No default name is expected for this exchange, nor for a member id with path parts, which
    // would lead out of the import folder.
    EXPECT_EQ(margins::DefaultAddMarginFile("/imp", "12345", "DGCX", kAdditionalDay), std::nullopt);
    EXPECT_EQ(margins::DefaultAddMarginFile("/imp", "../x", "NCDEX", kAdditionalDay), std::nullopt);
    // The date is the eight digits after the last "_" of the file name, with or without an
    // extension. 5012010 has only seven digits, 12345 is what follows the last "_" when the date
    // is missing, and 31022010 is no day of the calendar, so those three give no date.
    const struct {
        const char* path;
        std::optional<QDate> date;
    } names[] = {
        {"/imp/NCDEX_CAM10_12345_05012010.CSV", kAdditionalDay},
        {"/imp/NCDEX_CAM10_1234567_05012010.csv", kAdditionalDay},
        {"/imp_31122009/NCDEX_CAM10_12345_05012010", kAdditionalDay},  // the folder plays no part
        {"/imp/NCDEX_CAM10_12345.CSV", std::nullopt},
        {"/imp/NCDEX_CAM10_12345_5012010.CSV", std::nullopt},
        {"/imp/NCDEX_CAM10_12345_31022010.CSV", std::nullopt},
    };
    for (const auto& n : names) EXPECT_EQ(margins::NewLayoutFileDate(n.path), n.date) << n.path;
}

// The window: the default file, an import with no basis chosen resolved by short code, the count of rows.
TEST(AddMarginWindow, ImportsTheChosenFile) {
    test::TestCompany c;
    addClients(c);
    // The default file name is put together from these two settings: the folder, and the member id
    // that stands in the NCDEX name.
    c.db().exec("UPDATE " + c.table("PARA") + " SET FOLDERS = '/imp', NSETRDID = '12345' WHERE EXCHANGE IN ('MCX', 'NCDEX')");
    // Set before the window is built, because its exchange box starts on the session's exchange.
    c.session().exchange = "NCDEX";
    AddMgnImp window(c.session());
    // The widgets are found by object name, so renaming one in the window gives a null pointer
    // here; the ASSERT below stops the test before one is used.
    auto* exchange = window.findChild<QComboBox*>("Combo1");
    auto* date = window.findChild<QDateEdit*>("DTP1");
    auto* path = window.findChild<QLineEdit*>("TxtFileName");
    ASSERT_TRUE(exchange && date && path);
    EXPECT_EQ(exchange->currentText(), "NCDEX");
    date->setDate(kAdditionalDay);
    window.SetDefaultFile();
    EXPECT_EQ(path->text(), "/imp/NCDEX_CAM10_12345_05012010.CSV");
    EXPECT_TRUE(window.findChild<QWidget*>("Frame1")->isEnabled());
    exchange->setCurrentIndex(exchange->findText("MCX"));
    window.SetDefaultFile();
    EXPECT_EQ(path->text(), "/imp/addmargin.txt");
    // The answer to the file dialog must be waiting before the click that opens it. The chosen
    // path then replaces the default one, which names a folder that need not exist.
    c.ui().answerFile(test::marginFixture("addmargin.txt"));
    window.findChild<QPushButton*>("CmdOpenFile")->click();
    EXPECT_EQ(path->text(), test::marginFixture("addmargin.txt"));
    window.Import();
    EXPECT_EQ(c.ui().texts(), QStringList{"Additional Margin File Imported Successfully!"});
    EXPECT_EQ(window.findChild<QLabel*>("Label4")->text(), "3");
    // The company had no earlier rows, so index 1 is the file's second record. Its client C002
    // shows that the short code was used without any basis being chosen.
    EXPECT_EQ(addRows(c, "MCX").at(1), "05-01-2010 FUTCOM SILVER [SHORT1] 250.2575 C002");
}

TEST(AddMarginEdit, TotalShowsTwoDecimalsAndABlankOrABlankAlone) {
    // Only the margin is filled in, as the total is expected to depend on nothing else in a row.
    const auto rows = [](QStringList margins) {
        std::vector<margins::AddMarginRow> out;
        for (const QString& m : margins) out.push_back({.margin = m});
        return out;
    };
    // A total is shown only when the exact sum is above zero, and rounding comes after that test.
    // 1500.5000 + 250.2575 = 1750.7575 shows as 1750.76, and 0.004 still shows as 0.00, while no
    // rows, a sum of zero and 5 - 7.5 = -2.5 all show a single blank. The shown number is followed
    // by a blank as well.
    const struct {
        QStringList margins;
        QString shown;
    } cases[] = {{{"1500.5000", "250.2575"}, "1750.76 "}, {{"0.004"}, "0.00 "}, {{}, " "}, {{"0.0000"}, " "}, {{"5", "-7.5"}, " "}};
    for (const auto& k : cases) EXPECT_EQ(margins::AddMarginTotalText(rows(k.margins)), k.shown) << k.margins.join(',').toStdString();
}

// Keeps the edit window together with pointers to its widgets. The window owns them, so they are
// valid only as long as this object, and the company must outlive it because the window works on
// its session.
struct EditWindow {
    explicit EditWindow(test::TestCompany& c) : window(c.session()) {
        exchange = window.findChild<QComboBox*>("Combo1");
        date = window.findChild<QDateEdit*>("DTP1");
        grid = window.findChild<EditGrid*>("MSF");
        total = window.findChild<QLabel*>("LBLTOTALMARGIN");
        window.show();
    }
    // Types into a cell and leaves it for the one below.
    void type(int row, int column, const QString& text) {
        grid->setActiveCell(row, column);
        // Qt deletes such widgets when the event loop next runs, and the test runs none. Without
        // this call a closed editor could still be among the children found below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // an editor closed before
        const auto editors = grid->findChildren<QLineEdit*>();
        // A failed ASSERT returns from this helper only; the calling test goes on and fails at its
        // own checks.
        ASSERT_FALSE(editors.isEmpty());
        QLineEdit* editor = editors.last();
        editor->setText(text);
        // Moving the current cell is what commits the text and starts the check of the code. The
        // tests type into rows 0 and 1 of three, so there is a row below to move to.
        grid->setCurrentCell(row + 1, column);
    }
    // Both boxes are set before Display, which reads the set they name. Display can be called
    // again to load the stored rows afresh.
    void display(const QString& exchangeCode) {
        exchange->setCurrentIndex(exchange->findText(exchangeCode));
        date->setDate(kAdditionalDay);
        window.Display();
    }
    AddMgnUpd window;
    QComboBox* exchange;
    QDateEdit* date;
    EditGrid* grid;
    QLabel* total;
};

TEST(AddMarginEdit, DisplayAndUpdateTheClientsOfTheShownSet) {
    test::TestCompany c;
    addClients(c);
    addEarlierRows(c);
    ASSERT_FALSE(ImportAdditionalMargin(c.session(), {.exchange = "MCX", .marginDate = kAdditionalDay, .path = test::marginFixture("addmargin.txt"),
                                                      .basis = ImportBasis::Actual})
                     .refused());
    EditWindow w(c);
    ASSERT_TRUE(w.grid && w.total);
    // Nothing can be saved before a set has been displayed.
    EXPECT_FALSE(w.window.findChild<QPushButton*>("CmdSave")->isEnabled());
    w.display("MCX");
    EXPECT_TRUE(w.window.findChild<QPushButton*>("CmdSave")->isEnabled());
    ASSERT_EQ(w.grid->rowCount(), 3);
    EXPECT_EQ(w.grid->columnCount(), 8);
    EXPECT_TRUE(w.grid->isColumnHidden(7));
    // Columns 1 and 3 hold the same text here because the file's code, 12345, was imported by
    // account code and is also the client. Column 1 is the one that gets edited; column 3 keeps
    // the code as the file gave it.
    const QStringList first{w.grid->text(0, 1), w.grid->text(0, 2), w.grid->text(0, 3), w.grid->text(0, 4),
                            w.grid->text(0, 5), w.grid->text(0, 6)};
    EXPECT_EQ(first, (QStringList{"12345", "First Client", "12345", "FUTCOM", "GOLD", "1500.5000"}));
    // 1500.5000 + 250.2575 + 99.9900 = 1850.7475, rounded to two decimals after adding.
    EXPECT_EQ(w.total->text(), "1850.75 ");

    // A code that is no account is refused where it is typed, and kept from the Update.
    w.type(1, 1, "NOSUCH");
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code!"});
    // The helper had moved on to row 2, so being on row 1 again means the grid went back to the
    // refused cell.
    EXPECT_EQ(w.grid->currentRow(), 1);
    c.ui().clear();
    // Update checks the codes again by itself, so a wrong one left in the grid cannot be stored.
    // Its message counts rows from 1, so grid row 1 is "Row 2".
    w.window.Update();
    EXPECT_EQ(c.ui().texts(), QStringList{"Row 2: Invalid Client Code! Nothing written."});

    // The exchange box changed after Display: the rows are written under the Display's exchange.
    w.type(1, 1, "C002");
    EXPECT_EQ(w.grid->text(1, 2), "Second Client");
    w.grid->setText(2, 6, "1");  // shown only, never saved
    w.exchange->setCurrentIndex(w.exchange->findText("NCDEX"));
    c.ui().clear();
    w.window.Update();
    EXPECT_EQ(c.ui().texts(), QStringList{"Updation complete."});
    QStringList rows = addRows(c, "MCX");
    // Drops the seeded row of 4 January, which precedes the imported set.
    rows.removeFirst();
    // COPPER keeps 99.9900 although the grid showed 1: Update stores the client column alone.
    EXPECT_EQ(rows, (QStringList{"05-01-2010 FUTCOM GOLD [12345] 1500.5000 12345", "05-01-2010 FUTCOM SILVER [SHORT1] 250.2575 C002",
                                 "05-01-2010 FUTCOM \"COPPER\" [NOCODE] 99.9900 -"}));
    EXPECT_EQ(addRows(c, "NCDEX"), QStringList{"05-01-2010 FUTCOM OLD [OLD] 2.0000 C003"});

    // A set imported again since the Display has other rows: nothing is written.
    ASSERT_FALSE(ImportAdditionalMargin(c.session(), {.exchange = "MCX", .marginDate = kAdditionalDay, .path = test::marginFixture("addmargin.txt")}).refused());
    c.ui().clear();
    w.window.Update();
    ASSERT_EQ(c.ui().texts().size(), 1);
    // Only the start of the message is compared. Row 1 is named because the import replaced all
    // the displayed rows, not just the edited one.
    EXPECT_TRUE(c.ui().texts()[0].startsWith("Row 1 is no longer among the additional margins of MCX for 05-01-2010"));
}

// Update writes every displayed row's client as the grid holds it: a client given to a row on another workstation
// after this Display would go back to none. The Update is refused and writes nothing; displayed again it writes,
// and writes again.
TEST(AddMarginEdit, AClientGivenElsewhereAfterTheDisplayRefusesTheUpdate) {
    test::TestCompany c;
    addClients(c);
    ASSERT_FALSE(ImportAdditionalMargin(c.session(), {.exchange = "MCX", .marginDate = kAdditionalDay, .path = test::marginFixture("addmargin.txt"),
                                                      .basis = ImportBasis::Actual})
                     .refused());
    EditWindow w(c);
    w.display("MCX");
    ASSERT_EQ(w.grid->rowCount(), 3);
    // This row has no client at the time of the Display, which is the state the other workstation
    // is about to change behind the window's back.
    ASSERT_EQ(w.grid->text(2, 1), "");

    Session other = anotherWorkstation(c, "dealer", "other");
    std::vector<margins::AddMarginClient> theirs;
    // The other workstation starts from a fresh read and passes each row's present client as
    // shownClient, so its own update is not overtaken. gridRow counts from 1 and is taken from the
    // size before the row is added.
    for (const margins::AddMarginRow& row : margins::ShowAdditionalMargin(other, {"MCX", kAdditionalDay}))
        theirs.push_back({.rowId = row.rowId, .clientCode = row.clientCode,
                          .gridRow = static_cast<int>(theirs.size()) + 1, .shownClient = row.clientCode});
    theirs[2].clientCode = "C002";
    ASSERT_FALSE(margins::UpdateAdditionalMargin(other, {"MCX", kAdditionalDay}, theirs).refused());
    const QStringList stored = addRows(c, "MCX");

    // The edit is on a different row from the one changed elsewhere. The Update is refused all the
    // same, because it would also write the empty client still displayed in row 2.
    w.type(1, 1, "C002");
    c.ui().clear();
    w.window.Update();
    EXPECT_EQ(c.ui().texts(), QStringList{"Row 3 was changed on another workstation after the Display! Nothing written:"
                                          " Display again."});
    EXPECT_EQ(addRows(c, "MCX"), stored);

    w.display("MCX");
    EXPECT_EQ(w.grid->text(2, 1), "C002");
    w.type(1, 1, "C002");
    c.ui().clear();
    w.window.Update();
    // There is no Display between the two Updates. The second passes only if the window takes the
    // clients it has just written as the new shown ones; otherwise row 1, changed from none to
    // C002, would look changed by someone else.
    w.type(0, 1, "C002");
    w.window.Update();
    EXPECT_EQ(c.ui().texts(), QStringList(2, "Updation complete."));
    QStringList rows = addRows(c, "MCX");
    // The client is the last word of each line, so this leaves one code a row: two typed in the
    // window and one from the other workstation, which survived both Updates.
    for (QString& row : rows) row = row.section(' ', -1);
    EXPECT_EQ(rows, (QStringList{"C002", "C002", "C002"}));
}

TEST(AddMarginEdit, AnEmptySetHasNothingToUpdate) {
    test::TestCompany c;
    EditWindow w(c);
    w.display("NCDEX");
    EXPECT_EQ(w.grid->rowCount(), 0);
    EXPECT_EQ(w.total->text(), " ");
    // Called directly, without going through the button, so that the answer to an empty grid comes
    // from Update itself.
    w.window.Update();
    EXPECT_EQ(c.ui().texts(), QStringList{"No record for updation."});
}

}  // namespace
}  // namespace tarvex
