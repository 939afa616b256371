/*
 * Checks the import of journal vouchers from a comma-separated file, from the reading to the
 * release. closimport turns a file into a grid of accepted rows and a list of refusals by line
 * number; postimport either writes the whole grid to VOUFILE as unposted lines under one control
 * number or refuses it and writes nothing; the release then enters the voucher in PARTYTRN under a
 * journal number. The tests take that path by direct calls, through the two commands and through
 * the window. Files are written to a temporary folder, so the exact bytes, line ends included, are
 * chosen by the test.
 */
#include "accounts/voucher_commands.h"
#include "accounts/voucher_import.h"
#include "accounts/voucher_import_window.h"
#include "accounts/voucher_printing.h"
#include "accounts/voucher_release.h"
#include "common/data_lock.h"

#include "platform/db.h"
#include "support/books_check.h"
#include "support/clock_zones.h"
#include "support/golden_file.h"
#include "support/std_text.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

// GoogleTest builds a new fixture object for each test, so rows, files and parameter changes left
// by one test do not reach the next. A test that changes PARA has to undo it only when its own
// later steps depend on the old value.
class VoucherImport : public ::testing::Test {
protected:
    void SetUp() override {
        // Mixed case on purpose: the posting test expects CLERK1 in the written lines, which a
        // login already in capitals could not tell from a plain copy.
        s().LoginUserId = "Clerk1";
        c.db().exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ('Clerk1', '01')");
        // These three codes are the accounts the test files may use. NOSUCH is left out, so that a
        // line naming it is refused; adding it here would break the refusal tests.
        c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C001', 'ASHA TRADERS'),"
                    " ('C002', 'BHARAT METALS'), ('E001', 'OFFICE RENT')");
        // With no lock date a voucher of any day passes the lock check; the test of locked days
        // sets its own date and clears it again.
        c.db().exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = 'Y', DATABLOCKDATE = NULL");
    }
    // Runs after every test of this fixture, the refused and rolled-back posts included, so a
    // half-written voucher fails here even where a test does not look for it.
    void TearDown() override { test::ExpectBooksBalanced(c); }

    Session& s() { return c.session(); }
    // The condition is pasted into the SQL as it stands, so it must be valid there; the default
    // TRUE counts the whole table.
    int count(const QString& table, const QString& where = "TRUE") {
        return c.db().scalar("SELECT count(*) FROM " + c.table(table) + " WHERE " + where).toInt();
    }
    // The counter goes up before it is used, so the first file is f1.csv and the next f2.csv, and
    // a path returned earlier stays good for a second read. The bytes go out with no text
    // translation, which the line-end test needs. The QFile closes as the function returns, so the
    // caller finds the file complete.
    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath(QString("f%1.csv").arg(++files));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // For files that must be readable as a whole; refused lines inside the grid are still allowed.
    // A refused file records a failure and gives an empty grid, as GoogleTest's ASSERT macros
    // cannot be used in a function that returns a value. Tests that expect the file itself to be
    // refused call closimport directly.
    VoucherImportGrid read(const QString& path) {
        const auto grid = closimport(s(), path);
        EXPECT_FALSE(grid.refused()) << (grid.refused() ? str(grid.refusal().text) : "");
        return grid.refused() ? VoucherImportGrid{} : grid.value();
    }

    TestCompany c;
    // Removed with its files when the fixture is destroyed, so the files need no clean-up of their
    // own.
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(VoucherImport, TheFixtureGivesItsAcceptedRowsAndEachRefusal) {
    const VoucherImportGrid grid = read(test::testsFilePath("accounts/fixtures/jv_import.csv"));
    QStringList rows;
    for (const ImportedVoucherLine& r : grid.rows)
        rows << QString("%1|%2|%3|%4|%5|%6|%7").arg(r.fileLine).arg(r.code, r.name, r.debit.toExactText(),
                                                                       r.credit.toExactText(), r.narration, r.date);
    EXPECT_EQ(rows, (QStringList{"2|E001|OFFICE RENT|900|0|Rent for May|01-05-2024",
                                 "5|C001|ASHA TRADERS|0|600|Rent recovered|01-05-2024"}));
    EXPECT_EQ(grid.refusals, (QStringList{"Line 4: Invalid Client Code At NOSUCH", "Line 6: Narration Should Not Blank.",
                                          "Line 7: the credit \"300abc\" is not an amount in rupees and paise.",
                                          "Line 9 holds fewer than five fields."}));
    EXPECT_EQ(grid.linesRead, 8) << "blank and refused lines are counted";
    {
        // Saved with lone CR line ends, the file reads as it does with LF or CR LF.
        QFile fixture(test::testsFilePath("accounts/fixtures/jv_import.csv"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        // CR LF must be replaced before the single LF. The other way round each CR LF would become
        // two CRs, adding a blank line after every line and shifting the line numbers compared
        // below.
        const VoucherImportGrid cr = read(write(fixture.readAll().replace("\r\n", "\r").replace('\n', '\r')));
        QStringList crRows;
        for (const ImportedVoucherLine& r : cr.rows)
            crRows << QString("%1|%2|%3|%4|%5|%6|%7").arg(r.fileLine).arg(r.code, r.name, r.debit.toExactText(),
                                                                             r.credit.toExactText(), r.narration, r.date);
        EXPECT_EQ(crRows, rows);
        EXPECT_EQ(cr.refusals, grid.refusals);
        EXPECT_EQ(cr.linesRead, grid.linesRead);
    }

    // The two cases part a file with a heading and no rows, which is read and gives an empty grid,
    // from a file of no bytes, which is refused as a whole.
    const struct {
        const char* name;
        QByteArray bytes;
        QString refusal;  // empty: read, no row
    } files[] = {
        {"heading only", "Code,Debit,Credit,Narration,Date\r\n", ""},
        {"no line at all", "", "holds no line"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const auto got = closimport(s(), write(f.bytes));
        if (f.refusal.isEmpty()) {
            ASSERT_FALSE(got.refused());
            EXPECT_TRUE(got.value().rows.empty());
        } else {
            ASSERT_TRUE(got.refused());
            EXPECT_TRUE(got.refusal().text.contains(f.refusal)) << str(got.refusal().text);
        }
    }
    // An amount is a plain number to the paisa or its line is refused; an empty field is 0.
    const struct {
        const char* field;
        const char* debit;  // empty: refused
    } amounts[] = {
        {"", "0"}, {" 12.50 ", "12.5"}, {"-5", "-5"}, {"1 000", ""}, {"12.5.0", ""}, {"12abc", ""},
        {"abc", ""},        {"1e3", ""},         {"10.005", ""}, {"10.000", "10"},
        // The books keep twelve whole digits: a larger amount failed the post with the database's overflow.
        {"999999999999.99", "999999999999.99"}, {"1000000000000", ""}, {"-1000000000000", ""},
    };
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.field);
        const VoucherImportGrid one = read(write(QByteArray("h\nE001,") + a.field + ",0,Rent,01-05-2024\n"));
        if (QString(a.debit).isEmpty()) {
            EXPECT_TRUE(one.rows.empty());
            // The message quotes the field as the file holds it, so the user can find it there.
            EXPECT_EQ(one.refusals, QStringList{QString("Line 2: the debit \"%1\" is not an amount in rupees and paise.")
                                                    .arg(a.field)});
        } else {
            // Stops here if the row is missing, as the next line would otherwise index an empty
            // vector.
            ASSERT_EQ(one.rows.size(), 1u);
            EXPECT_EQ(one.rows[0].debit.toExactText(), a.debit);
        }
    }
    // A narration longer than its column is refused with its line, not by the database at the post.
    {
        const VoucherImportGrid longer =
            read(write("h\nE001,900,0," + QByteArray(151, 'R') + ",01-05-2024\nC001,0,900," + QByteArray(150, 'R') +
                       ",01-05-2024\n"));
        ASSERT_EQ(longer.rows.size(), 1u);
        EXPECT_EQ(longer.rows[0].fileLine, 3);
        EXPECT_EQ(longer.refusals, QStringList{"Line 2: the narration holds 151 characters; at most 150 are kept."});
    }
    const auto missing = closimport(s(), dir.filePath("missing.csv"));
    ASSERT_TRUE(missing.refused());
    EXPECT_EQ(missing.refusal().text, "Not A valid File Name");
}

// A company database in LATIN1 cannot store the "€" or "’" of a file's ANSI text: their lines are refused by line
// and character, not with the server's words (a refused line keeps the whole file from posting); "é", which LATIN1
// has, is read as it stands.
TEST(VoucherImportLatin1, ALineTheDatabaseCannotStoreIsRefusedWithItsCharacter) {
    // This test builds its own company in place of the fixture's, as the layout has to be chosen
    // when the company is made. The fixture's closing balance check therefore does not run here.
    TestCompany c(TestCompany::Layout::UpgradedLatin1);
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C001', 'ASHA TRADERS')");
    QTemporaryDir dir;
    const QString path = dir.filePath("jv.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // In the Windows ANSI code page byte 80 is the euro sign, 92 the right single quote and e9 the
    // accented e. The literals are split after \x80 and \x92 because a hex escape takes every hex
    // digit that follows: "\x80100" would be read as one escape, out of range for a char.
    f.write("Code,Debit,Credit,Narration,Date\n"
            "C001,100,,Rent \x80" "100 for June,01-06-2024\n"
            "C\x92" "001,,100,Rent,01-06-2024\n"
            "C001,,100,Caf\xe9 bill,01-06-2024\n");
    // Closed by hand because the QFile is still in scope when closimport opens the path; text left
    // in its buffer would be missing from the file.
    f.close();
    const auto grid = closimport(c.session(), path);
    ASSERT_FALSE(grid.refused()) << str(grid.refusal().text);
    EXPECT_EQ(str(grid.value().refusals.join('\n')),
              "Line 2: \"Rent \u20ac100 for June\" holds the character \"\u20ac\" (U+20AC), which the company's database"
              " (LATIN1) cannot store\n"
              "Line 3: \"C\u2019001\" holds the character \"\u2019\" (U+2019), which the company's database (LATIN1)"
              " cannot store");
    ASSERT_EQ(grid.value().rows.size(), 1u);
    EXPECT_EQ(str(grid.value().rows[0].narration), "Caf\u00e9 bill");
}

TEST_F(VoucherImport, ABalancedGridPostsAsOneUnpostedJournalThatReleases) {
    VoucherImportGrid grid = read(write("h\nE001,900,0,Rent,01-05-2024\nC001,0,600.25,Rent,01-05-2024\n"
                                        "C002,0,299.75,Rent,01-05-2024\n"));
    const Outcome<long long> posted = postimport(s(), grid, "NCDEX", QDate(2024, 5, 3));
    // The outcome holds either a value or a refusal, so this must pass before value() is used as
    // the control number in the query below.
    ASSERT_FALSE(posted.refused()) << str(posted.refusal().text);
    EXPECT_FALSE(c.db().inTransaction());
    QStringList rows;
    // concat_ws leaves out NULLs, so a column that was not filled would shorten the text and fail
    // the comparison. The control number and the two columns that must stay NULL are turned into
    // true or false, shown as t. The credits 600.25 and 299.75 make up the debit of 900, and
    // ENTRYSLNO goes up in odd steps: 1, 3, 5.
    for (const Row& r : c.db().rows(
             "SELECT concat_ws('|', VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, CHQNO, DEBIT, CREDIT, ENTRYSLNO, ENTRYDATE,"
             " EXCHANGE, USERID, CONTROLNO = $1::numeric, BANKCASHCD IS NULL AND STATUS IS NULL) FROM " +
                 c.table("VOUFILE") + " ORDER BY ROW_ID",
             {posted.value()}))
        rows << r.text(0);
    // The user upper-cased, as voucher entry writes a new voucher's lines, so that one user's vouchers list together.
    EXPECT_EQ(rows, (QStringList{"JV|2024-05-01|UnPosted|E001|0|900.00|0.00|1|2024-05-03 00:00:00|NCDEX|CLERK1|t|t",
                                 "JV|2024-05-01|UnPosted|C001|0|0.00|600.25|3|2024-05-03 00:00:00|NCDEX|CLERK1|t|t",
                                 "JV|2024-05-01|UnPosted|C002|0|0.00|299.75|5|2024-05-03 00:00:00|NCDEX|CLERK1|t|t"}));
    EXPECT_EQ(VoucherList(s(), QDate(2024, 5, 1), "NCDEX", QString(), "CLERK1").size(), 1u);
    // The same grid is not posted twice.
    const Outcome<long long> again = postimport(s(), grid, "NCDEX", QDate(2024, 5, 3));
    // The refusal rests on the grid, which postimport takes as changeable and marks as posted; the
    // count below shows that the second call added no lines.
    ASSERT_TRUE(again.refused());
    EXPECT_EQ(count("VOUFILE"), 3);

    // Lines of one date release as one journal; the books stay balanced.
    const auto line = SelectVoucherLine(s(), c.db().scalar("SELECT min(ROW_ID) FROM " + c.table("VOUFILE")).toLongLong());
    ASSERT_TRUE(line);
    // The release is handed just the first line, yet three entries are expected below: it has to
    // find the other lines of the voucher by itself.
    const ReleaseResult released = ReleaseVoucher(s(), *line, false);
    ASSERT_EQ(released.outcome, ReleaseResult::Released);
    // The number is the type, the running number and the voucher's day and month: JV, 1, then 0105
    // for 01-05-2024. The entry date, 03-05-2024, plays no part in it.
    EXPECT_EQ(count("PARTYTRN", "BILLNO = 'JV1-0105'"), 3);
}

// The entry date is a day at midnight: on a workstation whose clocks skip that midnight (Havana moves from 00:00 to
// 01:00 on 08-03-2026) the lines keep it, as their release takes its day for the ledger's value date.
TEST_F(VoucherImport, AnEntryDateOnAMidnightTheWorkstationSkipsIsKept) {
    // Set before any date is read or posted and kept to the end of the test, so the whole path
    // runs with Havana's clock change.
    const test::WorkstationZone zone("America/Havana");
    VoucherImportGrid grid = read(write("h\nE001,900,0,Rent,01-03-2026\nC001,0,900,Rent,01-03-2026\n"));
    c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = DATE '2025-04-01', FINYRTO = DATE '2026-03-31'");
    const Outcome<long long> posted = postimport(s(), grid, "NCDEX", QDate(2026, 3, 8));
    ASSERT_FALSE(posted.refused()) << str(posted.refusal().text);
    // The comparison is made by the database, so no conversion to local time on the way back can
    // hide a shift. Had midnight become 01:00, the count would be 0, not 2.
    EXPECT_EQ(count("VOUFILE", "ENTRYDATE = TIMESTAMP '2026-03-08 00:00:00'"), 2);
}

TEST_F(VoucherImport, AGridThatWouldNotPostWholeWritesNothing) {
    // Messages name both the row in the grid and the line in the file, which differ by one here
    // because of the heading. The first case is off by a single paisa, the third has equal totals
    // over the file but not within 01-05-2024, and the year's last day, 31-03-2025, is accepted,
    // so the row blamed there is the second.
    const struct {
        const char* name;
        QByteArray file;
        QString message;
        const char* goneMeanwhile = nullptr;  // an account deleted between the read and the post
    } cases[] = {
        {"unbalanced", "h\nE001,900,0,Rent,01-05-2024\nC001,0,899.99,Rent,01-05-2024\n",
         "Voucher Post Unsuccessfull.\nThe total debit 900 differs from the total credit 899.99."},
        {"a date that is no day", "h\nE001,900,0,Rent,01-05-2024\nC001,0,900,Rent,31-04-2024\n",
         "Voucher Post Unsuccessfull.\nRow 2 (line 3 of the file): the date \"31-04-2024\" is not dd-mm-yyyy."},
        {"balanced only over two dates",
         "h\nE001,900,0,Rent,01-05-2024\nC001,0,900,Rent,02-05-2024\n",
         "Voucher Post Unsuccessfull.\nThe lines dated 01-05-2024 do not balance: debit 900, credit 0."},
        {"a date past the year's last day, which is in it",
         "h\nE001,900,0,Rent,31-03-2025\nC001,0,900,Rent,01-04-2025\n",
         "Voucher Post Unsuccessfull.\nRow 2 (line 3 of the file): the date 01-04-2025 is outside the financial year."},
        {"no row", "h\nNOSUCH,1,0,x,01-05-2024\n", "No Voucher Found For Post."},
        // The refused pair would leave a balanced voucher short of two of the file's lines.
        {"a refused line", "h\nE001,900,0,Rent,01-05-2024\nC001,0,900,Rent,01-05-2024\n"
                           "NOSUCH,50,0,x,01-05-2024\nC002,0,50abc,x,01-05-2024\n",
         "Voucher Post Unsuccessfull.\n2 line(s) of the file were refused. Mend the file and import it again."},
        {"an account deleted since the file was read", "h\nE001,900,0,Rent,01-05-2024\nC001,0,900,Rent,01-05-2024\n",
         "Voucher Post Unsuccessfull.\nRow 1 (line 2 of the file): the account E001 is no longer in the account"
         " master.",
         "E001"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The account must still exist while the file is read, or its line would be refused there
        // and the check at the post never reached; the deletion follows, then the post. The
        // account is put back at the end of the round, as later files use it.
        VoucherImportGrid grid = read(write(k.file));
        if (k.goneMeanwhile)
            c.db().exec("DELETE FROM " + c.table("PARTYMST") + " WHERE PAR_CODE = $1::text", {k.goneMeanwhile});
        const Outcome<long long> posted = postimport(s(), grid, "NCDEX", QDate(2024, 5, 3));
        ASSERT_TRUE(posted.refused());
        EXPECT_EQ(str(posted.refusal().text), str(k.message));
        // Checked in every round, so lines left by one case cannot be taken for the next one's.
        EXPECT_EQ(count("VOUFILE"), 0);
        if (k.goneMeanwhile)
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, 'OFFICE RENT')",
                        {k.goneMeanwhile});
    }
    // Lines of no exchange, or of a day the books have closed, could never be released.
    const QString balanced = write("h\nE001,900,0,Rent,01-05-2024\nC001,0,900,Rent,02-05-2024\n"
                                   "E001,0,900,Rent,02-05-2024\nC001,900,0,Rent,01-05-2024\n");
    VoucherImportGrid noExchange = read(balanced);
    const Outcome<long long> withoutExchange = postimport(s(), noExchange, "", QDate(2024, 5, 3));
    ASSERT_TRUE(withoutExchange.refused());
    EXPECT_EQ(str(withoutExchange.refusal().text), "Please select the Exchange");
    // The lock date is set for one exchange and covers its own day: row 1 is dated 01-05-2024, the
    // very day of the lock, and is refused.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2024-05-01' WHERE EXCHANGE = 'NCDEX'");
    VoucherImportGrid locked = read(balanced);
    const Outcome<long long> intoLocked = postimport(s(), locked, "NCDEX", QDate(2024, 5, 3));
    ASSERT_TRUE(intoLocked.refused());
    EXPECT_EQ(str(intoLocked.refusal().text),
              str(QString(kImportFailedMessage) + "\nRow 1 (line 2 of the file): " + kDataLockedMessage));
    EXPECT_EQ(count("VOUFILE"), 0);
    // Without this the next post would be refused for the locked day and never reach the database
    // error it is meant to provoke.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL");

    // A row the database refuses (a narration longer than the column, which the reading refuses and is put in the
    // grid here) rolls the whole post back.
    VoucherImportGrid grid = read(write("h\nE001,1,0,Rent,01-05-2024\nC001,0,1,Rent,01-05-2024\n"));
    ASSERT_EQ(grid.rows.size(), 2u);
    // The second row is spoiled and the first left valid, so a post that kept the rows before the
    // failure would leave a line in VOUFILE.
    grid.rows[1].narration = QString(151, 'n');
    // A database error comes out as an exception, unlike the refusals above, so a caller has to be
    // ready for both. The checks below require the transaction to be closed and the grid not to be
    // marked as posted.
    EXPECT_THROW(postimport(s(), grid, "NCDEX", QDate(2024, 5, 3)), DbError);
    EXPECT_FALSE(c.db().inTransaction());
    EXPECT_EQ(count("VOUFILE"), 0);
    EXPECT_FALSE(grid.posted);
}

TEST_F(VoucherImport, TwentyThousandLinesPostUnderOneControlNumber) {
    QByteArray file = "Code,Debit,Credit,Narration,Date\n";
    // Each round adds one balanced pair, so 10,000 rounds give 20,000 rows; 12.5 and 12.50 are the
    // same amount.
    for (int i = 0; i < 10000; ++i) file += "E001,12.5,0,Rent,01-05-2024\nC001,0,12.50,Rent,01-05-2024\n";
    VoucherImportGrid grid = read(write(file));
    ASSERT_EQ(grid.rows.size(), 20000u);
    const Outcome<long long> posted = postimport(s(), grid, "NCDEX", QDate(2024, 5, 3));
    ASSERT_FALSE(posted.refused()) << str(posted.refusal().text);
    // One distinct control number shows that the lines were not split over several vouchers. With
    // serial numbers in odd steps the last line has 2 x 20000 - 1 = 39999.
    EXPECT_EQ(c.db().scalarText("SELECT concat_ws('|', count(*), count(DISTINCT CONTROLNO), max(ENTRYSLNO)) FROM " +
                                c.table("VOUFILE")),
              "20000|1|39999");
}

TEST_F(VoucherImport, TheCommandsPostOnlyAWholeFileAndReleaseByControlNumber) {
    QStringList said;
    // The commands report through this callback. It only appends, so the list is cleared before
    // each step whose output is compared.
    const auto say = [&](const QString& line) { said << line; };
    // The results are used as exit codes: 0 for done, 1 for a request that was understood but
    // refused, 2 for an argument in the wrong form. The fixture file has refused lines, so the
    // command gives 1 and posts none of its good rows.
    EXPECT_EQ(ImportVouchersCommand(s(), {"NCDEX", "03-05-2024", test::testsFilePath("accounts/fixtures/jv_import.csv")},
                                    say),
              1);
    EXPECT_TRUE(said.contains("Line 4: Invalid Client Code At NOSUCH")) << str(said.join('|'));
    EXPECT_EQ(count("VOUFILE"), 0);

    said.clear();
    const QString clean = write("h\nE001,900,0,Rent,01-05-2024\nC001,0,900,Rent,01-05-2024\n");
    ASSERT_EQ(ImportVouchersCommand(s(), {"NCDEX", "03-05-2024", clean}, say), 0) << str(said.join('|'));
    // A single voucher has been posted by now, so the highest control number is the one just
    // given.
    const QString controlNo = c.db().scalarText("SELECT max(CONTROLNO) FROM " + c.table("VOUFILE"));
    EXPECT_TRUE(said.last().startsWith(kImportPostedMessage)) << str(said.join('|'));
    // A day and month without their leading zeros are rejected as an argument, with 2, before the
    // question of posting this file again can matter.
    EXPECT_EQ(ImportVouchersCommand(s(), {"NCDEX", "3-5-2024", clean}, say), 2);

    said.clear();
    // The date here is the voucher's, 01-05-2024, while the import command took the entry date,
    // 03-05-2024.
    EXPECT_EQ(ReleaseVoucherCommand(s(), {"NCDEX", "01-05-2024", controlNo}, say), 0);
    EXPECT_EQ(said, QStringList{"Voucher Released Successfully: JV1-0105"});
    EXPECT_EQ(count("PARTYTRN", "BILLNO = 'JV1-0105'"), 2);
    said.clear();
    // The voucher is already released, so the same request now gives 1 and a single line of
    // explanation.
    EXPECT_EQ(ReleaseVoucherCommand(s(), {"NCDEX", "01-05-2024", controlNo}, say), 1);
    EXPECT_EQ(said.size(), 1);
    EXPECT_EQ(ReleaseVoucherCommand(s(), {"NCDEX", "01-05-2024", "x"}, say), 2);
    // One row after three release calls: the two that failed took no journal number.
    EXPECT_EQ(count("BILLNOFILE", "BILLTYPE = 'JV'"), 1);
}

TEST_F(VoucherImport, TheWindowShowsTheGridItsRefusalsAndPostsOnce) {
    FrmVoucherImport w(s());
    w.Combo1->setCurrentText("NCDEX");
    w.Text5->setText("03-05-2024");
    w.Text2->setText(test::testsFilePath("accounts/fixtures/jv_import.csv"));
    // Command2 reads the file named in Text2 and fills the grid; Command4, used further down,
    // posts what was read. The exchange and the entry date are filled in first.
    w.Command2->click();
    EXPECT_EQ(w.Grid1->rowCount(), 2);
    EXPECT_EQ(w.Grid1->item(0, 1)->text(), "OFFICE RENT");
    EXPECT_EQ(w.Grid1->item(1, 5)->text(), "600");
    EXPECT_EQ(w.Text3->text(), "8");
    // One box for the file's refused lines.
    EXPECT_EQ(c.ui().texts(), QStringList{"4 line(s) of the file were refused:\nLine 4: Invalid Client Code At NOSUCH\n"
                                          "Line 6: Narration Should Not Blank.\n"
                                          "Line 7: the credit \"300abc\" is not an amount in rupees and paise.\n"
                                          "Line 9 holds fewer than five fields."});
    // The recorded boxes pile up until cleared, so each step that compares them has to start from
    // an empty list.
    c.ui().clear();
    w.Command4->click();
    EXPECT_EQ(count("VOUFILE"), 0) << "a file with refused lines is not posted in part";
    c.ui().clear();
    QByteArray many = "h\n";
    for (int i = 0; i < 40; ++i) many += "NOSUCH,1,0,x,01-05-2024\n";
    w.Text2->setText(write(many));
    w.Command2->click();
    ASSERT_EQ(c.ui().texts().size(), 1) << "forty refused lines make one box";
    EXPECT_TRUE(c.ui().texts().front().startsWith("40 line(s) of the file were refused:\nLine 2: "));
    EXPECT_TRUE(c.ui().texts().front().endsWith("\nLine 31: Invalid Client Code At NOSUCH\n... and 10 more lines"));
    c.ui().clear();
    w.Text2->setText(write("h\nE001,900,0,Rent,01-05-2024\nC001,0,900,Rent,01-05-2024\n"));
    w.Command2->click();
    w.Command4->click();
    // The posting message is the sole box after both clicks, so reading a file without refusals
    // shows none.
    EXPECT_EQ(c.ui().texts(), QStringList{kImportPostedMessage});
    w.Command4->click();
    EXPECT_EQ(count("VOUFILE"), 2) << "a posted grid is not posted again";
    c.ui().clear();
    w.Text5->clear();
    // The path from the step before is still filled in, so the missing date is the one thing left
    // to complain of.
    w.Command2->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Please specify the Date"});
}

}  // namespace
}  // namespace tarvex
