/*
 * Checks the MG13 margin register against a real database: listing a day, saving edits, refreshing
 * deposits from the ledger, exporting and printing. The tests build a company, load its register
 * with addRegister or inserts of their own, then call the functions of `margins` or drive a
 * MarginEditNew window through its widgets. Stored rows are compared as text through
 * registerStored, so a refusal is proved by the same text before and after. saveOf stands in for
 * the window when a test calls SaveMarginRegister: it attaches the versions shown at that moment,
 * and a change made elsewhere afterwards must then be refused.
 */
#include "margins/margin_register.h"
#include "margins/margin_register_report.h"
#include "margins/margin_register_window.h"

#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "support/stored_twice.h"
#include "support/test_company.h"
#include "support/workstations.h"
#include "support/workbook_part.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using margins::MarginRegisterRow;
using margins::RegisterKey;

// The exchange and trade date that most tests work on. It serves as both `shown` and `boxes` in a
// save or deposit update; the two must be equal or the call is refused as changed after Show.
const RegisterKey kRegisterDay{"DGCX", QDate(2010, 1, 5)};

// Amounts are given as text so they stay exact: a value such as 7.01 has no exact binary
// floating-point form.
Decimal d(const char* text) { return Decimal::fromText(text); }

// Two register rows (one short of its deposit, one whose code has no account and whose amounts are empty), the
// day's calculated row and another exchange's row.
void addRegister(test::TestCompany& c) {
    // NOACCT is left out of the master on purpose, so that row 2 of the register has a code
    // without an account.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('12345', 'First Client'),"
                " ('C002', 'Second Client')");
    // Row 1 is imported with a total of 100.50 although its margin and MTM value add up to 110.50.
    // That gap lets the tests tell a total kept from the import from one worked out again. Its
    // deposit of 40 is below its initial margin of 60, which makes it the short row. Row 3 is of
    // type SH13 and so is not listed by ShowMarginRegister, and row 4 belongs to MCX.
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") +
                " (ROW_ID, WDATE, EXCHANGE, FILETYPE, CLIENTCD, ACTUALCODE, MARGIN, MTMVALUE, INITMARGIN, DEPOSITMARGIN,"
                " SECURITYCR, SPLMGN, SPREADBEN, TOTALMGN, SLNO) VALUES"
                " (1, '2010-01-05', 'DGCX', 'MG13', '12345', '12345', 100.50, 10, 60, 40, 1, 2, 3, 100.50, 7),"
                " (2, '2010-01-05', 'DGCX', 'MG13', 'NOACCT', 'NOACCT', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 8),"
                " (3, '2010-01-05', 'DGCX', 'SH13', 'C002', NULL, 5, 0, 20, 0, NULL, NULL, NULL, 5, NULL),"
                " (4, '2010-01-05', 'MCX', 'MG13', 'C002', 'C002', 9, 0, 9, 0, NULL, NULL, NULL, 9, NULL)");
    // Giving ROW_ID by hand does not move the sequence behind it. With the sequence set to 10 the
    // next row inserted gets 11; without this, later inserts would start among the ids already
    // taken.
    c.db().exec("SELECT setval(pg_get_serial_sequence($1::text, 'row_id'), 10)", {c.table("FOMARGIN")});
}

// Each stored row as "id type code actual margin spl spread mtm init deposit security cash total".
QStringList registerStored(test::TestCompany& c) {
    QStringList rows;
    // concat_ws skips a NULL, so row 3, which has no actual code, has one word fewer than the
    // others. The amounts are wrapped in COALESCE so that an empty one shows as "-" and can be
    // told from a stored 0.00.
    for (const Row& r : c.db().rows(
             "SELECT concat_ws(' ', ROW_ID, EXCHANGE, FILETYPE, CLIENTCD, ACTUALCODE, COALESCE(MARGIN::text, '-'),"
             " COALESCE(SPLMGN::text, '-'), COALESCE(SPREADBEN::text, '-'), COALESCE(MTMVALUE::text, '-'),"
             " COALESCE(INITMARGIN::text, '-'), COALESCE(DEPOSITMARGIN::text, '-'), COALESCE(SECURITYCR::text, '-'),"
             " COALESCE(CASHCR::text, '-'), COALESCE(TOTALMGN::text, '-')) FROM " + c.table("FOMARGIN") + " ORDER BY ROW_ID"))
        rows << r.text(0);
    return rows;
}

// What addRegister leaves, as registerStored prints it. The amounts come back with two decimals,
// and the "-" before the total is CASHCR, which addRegister does not fill. Change this list
// together with addRegister.
const QStringList kStoredBefore{
    "1 DGCX MG13 12345 12345 100.50 2.00 3.00 10.00 60.00 40.00 1.00 - 100.50",
    "2 DGCX MG13 NOACCT NOACCT - - - - - - - - -",
    "3 DGCX SH13 C002 5.00 - - 0.00 20.00 0.00 - - 5.00",
    "4 MCX MG13 C002 C002 9.00 - - 0.00 9.00 0.00 - - 9.00",
};

void post(test::TestCompany& c) {
    // This one ledger row makes the day count as posted: from then on both SaveMarginRegister and
    // UpdateDepositMargin refuse it.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, VALUE_DATE, EXCHANGE, BILLNO, TRN_TYPE, NARR, DEBIT)"
                " VALUES ('12345', '2010-01-05', '2010-01-05', 'DGCX', 'COMarg', 'M', 'Margin', 5)");
}

TEST(MarginRegisterShow, ListsTheDaysRowsWithNamesZerosAndRedRows) {
    test::TestCompany c;
    addRegister(c);
    const auto rows = margins::ShowMarginRegister(c.session(), kRegisterDay);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "First Client");
    EXPECT_EQ(rows[0].margin, d("100.50"));
    EXPECT_EQ(rows[0].rowId, 1);
    EXPECT_TRUE(rows[0].depositShort());
    EXPECT_EQ(rows[1].clientCode, "NOACCT");
    EXPECT_EQ(rows[1].name, "") << "a code without an account is listed all the same";
    EXPECT_TRUE(rows[1].initMargin.isZero() && rows[1].depositMargin.isZero());
    EXPECT_FALSE(rows[1].depositShort()) << "equal deposit and initial margin is not short";
    const auto totals = margins::TotalsOf(rows);
    // Margin and MTM value together over both rows: 100.50 + 10 from the first, nothing from the
    // second, whose empty amounts count as zero.
    EXPECT_EQ(totals.spanMtm, d("110.50"));
    EXPECT_EQ(totals.initial, d("60"));
    EXPECT_EQ(totals.deposit, d("40"));
    EXPECT_TRUE(margins::ShowMarginRegister(c.session(), {"DGCX", QDate(2010, 1, 6)}).empty());
    EXPECT_EQ(margins::RegisterReportRows(c.session(), kRegisterDay).size(), 1u) << "the report leaves out a code without an account";
}

// An old company may hold a client's code twice in the master: the grid and the report show each row once, its
// total counted once.
TEST(MarginRegisterShow, AClientStoredTwiceInTheMasterShowsEachRowOnce) {
    test::TestCompany c;
    addRegister(c);
    // If row 1 were matched with two master rows it would be listed twice, giving three rows and a
    // total of 221.00 in place of 110.50.
    test::storeAccountsTwice(c);
    const auto rows = margins::ShowMarginRegister(c.session(), kRegisterDay);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(margins::TotalsOf(rows).spanMtm, d("110.50"));
    EXPECT_EQ(margins::RegisterReportRows(c.session(), kRegisterDay).size(), 1u);
}

// The rows as a Save of the register shown now sends them: each stored row with its version as shown.
margins::RegisterSave saveOf(test::TestCompany& c, std::vector<MarginRegisterRow> rows,
                             std::vector<long long> deletions = {}) {
    // `shown` and `boxes` start out equal, as when nobody touched the exchange or date after Show;
    // the refusal cases change `boxes` afterwards.
    margins::RegisterSave save{.shown = kRegisterDay, .boxes = kRegisterDay, .allDeposit = false, .rows = std::move(rows),
                               .deletions = std::move(deletions), .gridRows = {}};
    // The versions are read here, so the moment of this call decides what counts as shown. A
    // change at another workstation has to come after it, or the save would carry the new version
    // and pass. A row with id 0 matches no stored row and keeps the version it came with.
    const std::vector<MarginRegisterRow> shown = margins::ShowMarginRegister(c.session(), kRegisterDay);
    for (MarginRegisterRow& row : save.rows)
        for (const MarginRegisterRow& r : shown)
            if (r.rowId == row.rowId) row.version = r.version;
    // Grid rows are counted from 1, and this is the number a refusal names: the second entry of
    // `rows` is reported as "Row 2".
    for (size_t i = 0; i < save.rows.size(); ++i) save.gridRows.push_back(static_cast<int>(i) + 1);
    return save;
}

// An edit of stored row 1 that changes its client, actual code and amounts, so a field that is not
// written shows up in the comparison. Its margin and MTM value give a total of 150.25 + 3 =
// 153.25. Callers set rowId to 0 to turn it into a newly keyed row, or to 2 to aim it at the
// second stored row.
MarginRegisterRow edited() {
    return {.clientCode = "C002", .name = "", .actualCode = "XY", .margin = d("150.25"), .splMgn = d("1"), .spreadBen = d("2"),
            .mtmValue = d("3"), .initMargin = d("4"), .depositMargin = d("5"), .securityCr = d("6"), .rowId = 1};
}

TEST(MarginRegisterSave, WritesEditsInsertsAndQueuedDeletionsTogether) {
    test::TestCompany c;
    addRegister(c);
    MarginRegisterRow typed = edited();
    // An id of 0 marks a row that is not stored yet, so Save inserts it.
    typed.rowId = 0;
    typed.clientCode = "12345";
    typed.securityCr = d("7.01");
    MarginRegisterRow blank;  // no code, no row: skipped
    blank.margin = d("99");
    // Row 3 is of type SH13 and not in the listing, yet it is deleted as well: the deletions go by
    // row id.
    const auto outcome = margins::SaveMarginRegister(c.session(), saveOf(c, {edited(), typed, blank}, {2, 3}));
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(outcome.value(), "UPDATE COMPLETED SUCCESSFULLY");
    // Row 1 loses its imported total of 100.50 because its margin and MTM value changed. The keyed
    // row takes id 11 from the sequence and is stored as DGCX and MG13, which come from the save
    // and not from the row. The blank row leaves nothing behind, in spite of its margin of 99.
    EXPECT_EQ(registerStored(c), (QStringList{"1 DGCX MG13 C002 XY 150.25 1.00 2.00 3.00 4.00 5.00 6.00 - 153.25",
                                      kStoredBefore[3],
                                      "11 DGCX MG13 12345 XY 150.25 1.00 2.00 3.00 4.00 5.00 7.01 - 153.25"}))
        << "the edit and the insert get their totals, both queued rows are gone";
}

// The total is what the margin posting debits: a row whose margin or exposure margin is corrected, or one keyed
// in, gets the two together; a row saved with its amounts as they were keeps the total it was imported with.
TEST(MarginRegisterSave, TheTotalFollowsTheMarginsAsSaved) {
    // The stored row starts with margin 100.50, MTM value 10 and total 100.50. A margin of 120
    // gives 120 + 10 = 130.00, and an MTM value of 0.50 gives 100.50 + 0.50 = 101.00. The keyed
    // row gives 5.01 + 2.01 = 7.02. Changing only the client or the deposit leaves 100.50, not
    // 110.50.
    const struct {
        const char* name;
        std::function<void(MarginRegisterRow&)> edit;
        const char* total;
    } cases[] = {
        {"unchanged", [](MarginRegisterRow&) {}, "100.50"},
        {"another client and deposit", [](MarginRegisterRow& r) { r.clientCode = "C002"; r.depositMargin = d("70"); }, "100.50"},
        {"margin", [](MarginRegisterRow& r) { r.margin = d("120"); }, "130.00"},
        {"exposure margin up", [](MarginRegisterRow& r) { r.mtmValue = d("0.50"); }, "101.00"},
        {"keyed in", [](MarginRegisterRow& r) { r.rowId = 0; r.margin = d("5.01"); r.mtmValue = d("2.01"); }, "7.02"},
    };
    for (const auto& t : cases) {
        // A new company for each case, so that one case's saved total is not the next one's
        // starting point.
        test::TestCompany c;
        addRegister(c);
        MarginRegisterRow row = margins::ShowMarginRegister(c.session(), kRegisterDay).front();
        t.edit(row);
        ASSERT_FALSE(margins::SaveMarginRegister(c.session(), saveOf(c, {row})).refused()) << t.name;
        // The highest id is taken because the keyed-in case leaves two rows of client 12345, the
        // imported one and the new one. The type and exchange conditions keep out the other two
        // rows of C002 when the client was changed to that code.
        EXPECT_EQ(c.db().scalar("SELECT TOTALMGN::text FROM " + c.table("FOMARGIN") + " WHERE CLIENTCD = $1::text"
                                " AND FILETYPE = 'MG13' AND EXCHANGE = 'DGCX' ORDER BY ROW_ID DESC LIMIT 1",
                                {row.clientCode}).toString(),
                  t.total)
            << t.name;
    }
}

TEST(MarginRegisterSave, AllDepositCopiesTheInitialMarginOfEveryTypeAndStillDeletes) {
    test::TestCompany c;
    addRegister(c);
    margins::RegisterSave save = saveOf(c, {edited()}, {2});
    // With this flag the rows sent are not written: row 1 keeps its client and margin in the
    // result below, although edited() changes both. Only the queued deletion and the copying of
    // deposits take place.
    save.allDeposit = true;
    ASSERT_FALSE(margins::SaveMarginRegister(c.session(), save).refused());
    // The deposit becomes the initial margin on row 1 (40 to 60) and also on the SH13 row (0 to
    // 20), which the grid does not show. The MCX row keeps its 0.00 beside an initial margin of
    // 9.00.
    EXPECT_EQ(registerStored(c), (QStringList{"1 DGCX MG13 12345 12345 100.50 2.00 3.00 10.00 60.00 60.00 1.00 - 100.50",
                                      "3 DGCX SH13 C002 5.00 - - 0.00 20.00 20.00 - - 5.00", kStoredBefore[3]}));
}

// Runs `work` in a session of the company's owner on a connection of its own.
void onAnotherWorkstation(test::TestCompany& c, const std::function<void(Session&)>& work) {
    // The session ends with this function, so `work` must not keep a reference to it.
    Session other = anotherWorkstation(c, "dealer", test::uniqueName("register"));
    work(other);
}

TEST(MarginRegisterSave, RefusalsWriteNothing) {
    // `arrange` runs after saveOf has taken the versions and can spoil either the database or the
    // save itself. In `rows`, index 0 is stored row 1, index 1 is stored row 2 and index 2 is a
    // new row; the messages call them Row 1 to Row 3.
    const struct {
        const char* name;
        std::function<void(test::TestCompany&, margins::RegisterSave&)> arrange;
        QString text;
    } cases[] = {
        {"a date changed after Show", [](test::TestCompany&, margins::RegisterSave& s) { s.boxes.day = QDate(2010, 1, 6); },
         "The exchange or the trade date was changed after Show! Show the register again."},
        {"an exchange changed after Show", [](test::TestCompany&, margins::RegisterSave& s) { s.boxes.exchange = "MCX"; },
         "The exchange or the trade date was changed after Show! Show the register again."},
        {"a posted day", [](test::TestCompany& c, margins::RegisterSave&) { post(c); },
         "Margin Posted for this Date! Can't Delete Now!"},
        {"an amount too large for its column",
         [](test::TestCompany&, margins::RegisterSave& s) { s.rows[1].initMargin = d("99999999999999.995"); },
         "Row 2: INITMARGIN is too large! Nothing saved."},
        // The column keeps the paisa: a third place was saved rounded without a word.
        {"an amount finer than the paisa",
         [](test::TestCompany&, margins::RegisterSave& s) { s.rows[0].margin = d("120.755"); },
         "Row 1: MARGIN has more than 2 decimal places! Nothing saved."},
        // A code past its column failed the Save with the database's "value too long".
        {"an actual code longer than its column",
         [](test::TestCompany&, margins::RegisterSave& s) { s.rows[2].actualCode = QString(21, 'A'); },
         "Row 3: the actual code holds 21 characters; at most 20 are kept! Nothing saved."},
        {"an amount finer than the paisa, below 0",
         [](test::TestCompany&, margins::RegisterSave& s) { s.rows[1].securityCr = d("-0.001"); },
         "Row 2: SECURITYCR has more than 2 decimal places! Nothing saved."},
        {"a client code the master does not hold",
         [](test::TestCompany&, margins::RegisterSave& s) { s.rows[2].clientCode = "C0O2"; },
         "Row 3: Invalid Client Code C0O2! Nothing saved."},
        {"a row kept under a code the master does not hold",
         [](test::TestCompany&, margins::RegisterSave& s) { s.rows[1].clientCode = "NOACCT"; },
         "Row 2: Invalid Client Code NOACCT! Nothing saved."},
        {"a row deleted at another workstation",
         [](test::TestCompany& c, margins::RegisterSave&) {
             // The delete goes over a second connection and is committed before the Save starts,
             // so the Save finds no row 2 for the version it carries.
             Db other = c.openSecondConnection(test::uniqueName("register"));
             other.exec("DELETE FROM " + c.table("FOMARGIN") + " WHERE ROW_ID = 2");
         },
         "Row 2 was changed or deleted at another workstation! Nothing saved. Show the register again."},
        // Shown before another workstation saved or updated the rows, this grid would put their old amounts back.
        {"a row saved at another workstation",
         [](test::TestCompany& c, margins::RegisterSave&) {
             onAnotherWorkstation(c, [&](Session& other) {
                 // This session shows the register itself and so holds the current version. Its
                 // own save therefore succeeds, and that is what makes the version held by the
                 // first session out of date.
                 MarginRegisterRow row = margins::ShowMarginRegister(other, kRegisterDay)[0];
                 row.depositMargin = d("25");
                 margins::RegisterSave theirs{.shown = kRegisterDay, .boxes = kRegisterDay, .rows = {row}, .gridRows = {1}};
                 // An ASSERT inside a lambda only leaves the lambda. The failure is recorded, but
                 // the case still runs on to its own Save.
                 ASSERT_FALSE(margins::SaveMarginRegister(other, theirs).refused());
             });
         },
         "Row 1 was changed or deleted at another workstation! Nothing saved. Show the register again."},
        {"deposits updated at another workstation",
         [](test::TestCompany& c, margins::RegisterSave&) {
             // No row is typed over here: the deposit update alone is enough to make the versions
             // taken earlier out of date.
             onAnotherWorkstation(c, [&](Session& other) {
                 ASSERT_FALSE(
                     margins::UpdateDepositMargin(other, {.shown = kRegisterDay, .boxes = kRegisterDay, .asOnDate = "05-01-2010"}).refused());
             });
         },
         "Row 1 was changed or deleted at another workstation! Nothing saved. Show the register again."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestCompany c;
        addRegister(c);
        // The second row is sent under C002, not its stored NOACCT. Under NOACCT the save would be
        // refused for an invalid client code, and the other cases could not reach the refusal they
        // are meant to show.
        MarginRegisterRow second = edited();
        second.rowId = 2;
        MarginRegisterRow typed = edited();
        typed.rowId = 0;
        // Row 1 is queued for deletion as well as edited, so a refusal that came after the
        // deletions were carried out would show as a missing row.
        margins::RegisterSave save = saveOf(c, {edited(), second, typed}, {1});
        k.arrange(c, save);
        // Taken after `arrange`, which may itself change or delete stored rows; only what the
        // refused Save does may count as a difference.
        const QStringList before = registerStored(c);
        const auto outcome = margins::SaveMarginRegister(c.session(), save);
        ASSERT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.refusal().text, k.text);
        EXPECT_EQ(registerStored(c), before);
        // A refusal must also end its transaction. One left open would hold its locks and take in
        // whatever this connection runs next.
        EXPECT_FALSE(c.db().inTransaction());
    }
}

TEST(MarginRegisterDeposit, FromTheLedgerWithTheMarginBillAddedBack) {
    const struct {
        bool finBalance;
        const char* deposit;
        const char* billType = nullptr;  // TRN_TYPE of the client's "F&OMarg" bills
    } cases[] = {
        // 1000 credit less the debits of 300 and of the bills of 200 and 50 up to the as-on date; the exchange's
        // last bill before the trade date (200) added back, another exchange's later bill playing no part. The
        // margin postings' memo rows (the day before's 400 and an additional 120) are no money of the client's.
        {true, "650.00"},
        {false, "0.00"},
        // Bills that are memo rows themselves are out of the balance: none is added back on top (900.00).
        {true, "700.00", "M"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.finBalance);
        test::TestCompany c;
        addRegister(c);
        // For DGCX up to 4 January the balance is 1000 - 300 - 200 - 50 = 450. Adding back the
        // last bill before the trade date, the 200 of 4 January, gives 650.00. The MCX credit of
        // 5000 and the credit of 9 January, after the as-on date, must stay out, so a wrong filter
        // shifts the result by an amount that is easy to recognise.
        c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, VALUE_DATE, EXCHANGE, BILLNO, DEBIT, CREDIT) VALUES"
                    " ('12345', '2010-01-02', '2010-01-02', 'DGCX', 'V1', NULL, 1000),"
                    " ('12345', '2010-01-04', '2010-01-04', 'DGCX', 'V2', 300, NULL),"
                    " ('12345', '2010-01-04', '2010-01-04', 'DGCX', 'F&OMarg', 200, NULL),"
                    " ('12345', '2010-01-03', '2010-01-03', 'DGCX', 'F&OMarg', 50, NULL),"
                    " ('12345', '2010-01-04', '2010-01-04', 'MCX', 'V3', NULL, 5000),"
                    " ('12345', '2010-01-09', '2010-01-09', 'DGCX', 'V4', NULL, 9000),"
                    " ('C002', '2010-01-05', '2010-01-05', 'MCX', 'F&OMarg', 70, NULL)");
        c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, VALUE_DATE, EXCHANGE, BILLNO, TRN_TYPE, DEBIT)"
                    " VALUES ('12345', '2010-01-04', '2010-01-04', 'DGCX', 'COMarg', 'M', 400),"
                    " ('12345', '2010-01-04', '2010-01-04', 'DGCX', 'F&OADMG', 'M', 120)");
        // Once the bills are memo rows they drop out of the balance, which is then 1000 - 300 =
        // 700. Adding the 200 back as well would give the wrong 900.00.
        if (k.billType)
            c.db().exec("UPDATE " + c.table("PARTYTRN") + " SET TRN_TYPE = $1::text WHERE PARTY_CD = '12345'"
                        " AND BILLNO = 'F&OMarg'", {QString(k.billType)});
        const margins::DepositUpdate update{.shown = kRegisterDay, .boxes = kRegisterDay, .asOnDate = "05-01-2010", .finBalance = k.finBalance};
        const auto outcome = margins::UpdateDepositMargin(c.session(), update);
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        EXPECT_EQ(outcome.value(), "Data Updated Successfully");
        // The update writes the same figure to the deposit and to CASHCR, so both are read
        // together. Without finBalance both become 0.00, replacing the imported deposit of 40.
        EXPECT_EQ(c.db().scalarText("SELECT concat(DEPOSITMARGIN, ' ', CASHCR) FROM " + c.table("FOMARGIN") + " WHERE ROW_ID = 1"),
                  QString(k.deposit) + " " + k.deposit);
        // The trailing space is the separator followed by an empty CASHCR: concat turns a NULL
        // into nothing. A 0.00 there would mean that the MCX row had been updated too.
        EXPECT_EQ(c.db().scalarText("SELECT concat(DEPOSITMARGIN, ' ', CASHCR) FROM " + c.table("FOMARGIN") + " WHERE ROW_ID = 4"),
                  "0.00 ") << "another exchange is left alone";
    }
}

TEST(MarginRegisterDeposit, RefusalsWriteNothing) {
    test::TestCompany c;
    addRegister(c);
    const QStringList before = registerStored(c);
    // The day is not posted yet and the boxes agree with what was shown, so the empty as-on date
    // is the only reason left for a refusal.
    const margins::DepositUpdate missing{.shown = kRegisterDay, .boxes = kRegisterDay, .asOnDate = "", .finBalance = true};
    EXPECT_EQ(margins::UpdateDepositMargin(c.session(), missing).refusal().text, "Trade Date is Missing!");
    const margins::DepositUpdate moved{.shown = kRegisterDay, .boxes = {"DGCX", QDate(2010, 1, 6)}, .asOnDate = "05-01-2010", .finBalance = true};
    EXPECT_EQ(margins::UpdateDepositMargin(c.session(), moved).refusal().text,
              "The exchange or the trade date was changed after Show! Show the register again.");
    // Posting comes last because it would give the two earlier calls a second reason to be
    // refused. It adds to the ledger only, so the register text taken at the start still holds for
    // the comparison at the end.
    post(c);
    const margins::DepositUpdate posted{.shown = kRegisterDay, .boxes = kRegisterDay, .asOnDate = "05-01-2010", .finBalance = true};
    EXPECT_EQ(margins::UpdateDepositMargin(c.session(), posted).refusal().text, "Margin Posted for this Date! Can't Delete Now!");
    EXPECT_EQ(registerStored(c), before);
}

// The window over the grid: Show, a corrected margin, a deleted row, Save, then both exports.
TEST(MarginRegisterWindow, ShowEditDeleteSaveAndExport) {
    test::TestCompany c;
    addRegister(c);
    // The company gets the exchange and the session is set to it before the window is built. The
    // test fills in only the date box; the exchange is not typed anywhere.
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) VALUES ('DGCX')");
    c.session().exchange = "DGCX";
    MarginEditNew window(c.session());
    auto* grid = window.findChild<EditGrid*>("Grid1");
    auto* date = window.findChild<QLineEdit*>("DTPicker1");
    auto* exportPath = window.findChild<QLineEdit*>("Text1");
    ASSERT_TRUE(grid && date && exportPath);
    // Command7 is disabled until a register has been shown, and Show enables it.
    EXPECT_FALSE(window.findChild<QPushButton*>("Command7")->isEnabled());
    date->setText("05-01-2010");
    window.Show();
    EXPECT_TRUE(window.findChild<QPushButton*>("Command7")->isEnabled());
    ASSERT_EQ(grid->rowCount(), 3) << "one empty row follows the last";
    EXPECT_EQ(grid->text(0, 2), "First Client");
    // Column 4 holds the margin and turns red on a row whose deposit is below its initial margin:
    // 40 against 60 in the first row. The second row has zero for both and keeps its normal
    // colour.
    EXPECT_EQ(grid->item(0, 4)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(grid->item(1, 4)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(window.findChild<QLineEdit*>("Text2")->text(), "110.50");
    EXPECT_EQ(window.findChild<QLineEdit*>("Text3")->text(), "60.00");

    grid->setText(0, 4, "120.75");
    // DeleteRow works on the grid's current row, here the NOACCT row with stored id 2. It only
    // queues the deletion, and Save carries it out together with the edit.
    grid->setCurrentCell(1, 1);
    window.DeleteRow();
    window.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"UPDATE COMPLETED SUCCESSFULLY"});
    // The corrected margin renews the total: 120.75 + 10 = 130.75. The name in the grid is not
    // part of what is stored.
    EXPECT_EQ(registerStored(c), (QStringList{"1 DGCX MG13 12345 12345 120.75 2.00 3.00 10.00 60.00 40.00 1.00 - 130.75",
                                      kStoredBefore[2], kStoredBefore[3]}));
    EXPECT_EQ(window.findChild<QComboBox*>("Combo2")->count(), 0) << "the queue is emptied after a committed Save";

    QTemporaryDir dir;
    c.ui().clear();
    exportPath->setText(dir.filePath("MG13_05012010.csv"));
    window.Export();
    QFile text(dir.filePath("MG13_05012010.csv"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("Code,Name,Actual Code,Margin,"));
    // The ending of the path selects the format: .csv gives comma-separated text and .xlsx a
    // workbook.
    exportPath->setText(dir.filePath("register.xlsx"));
    window.Export();
    QFile book(dir.filePath("register.xlsx"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    // An .xlsx file is a ZIP archive, and those begin with the letters PK.
    EXPECT_TRUE(book.read(2) == "PK") << "a workbook";
    // The figures are numbers a sheet can add; the codes stay text.
    const QString sheet = test::workbookPart(dir.filePath("register.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<v>120.75</v>")) << sheet.toStdString();
    EXPECT_TRUE(test::workbookPart(dir.filePath("register.xlsx"), "xl/sharedStrings.xml").contains("12345"));
    EXPECT_EQ(c.ui().texts(), (QStringList{"Margin Successfully Exported", "Margin Successfully Exported"}));

    // The register of a day without rows: no file of headings alone.
    date->setText("06-01-2010");
    window.Show();
    c.ui().clear();
    exportPath->setText(dir.filePath("empty.csv"));
    window.Export();
    EXPECT_EQ(c.ui().texts(), QStringList{"The register shows no row: nothing was exported."});
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.csv")));

    c.ui().clear();
    const QByteArray kept = "kept";
    exportPath->setText(dir.filePath("old.csv"));
    QFile old(dir.filePath("old.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(kept);
    old.close();
    // The overwrite question is answered with no. The grid still shows the day without rows, so
    // the question is put before the check that found nothing to export for empty.csv.
    c.ui().answer(false);
    window.Export();
    EXPECT_EQ(c.ui().questions, QStringList{"File " + dir.filePath("old.csv") + " already Exist!,Overwrite existing File?"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), kept);
}

TEST(MarginRegisterWindow, TheCommaFileIsInTheCodePageASpreadsheetReadsIt) {
    // The file went out in UTF-8 without a mark: a spreadsheet reads a comma file in the workstation's code page,
    // and "Müller" came up as "MÃ¼ller".
    test::TestCompany c;
    addRegister(c);
    // The name holds a comma, double quotes and two umlauts, so one field tests both the quoting
    // and the encoding.
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET PAR_NAME = $1 WHERE PAR_CODE = '12345'",
                {QString::fromUtf8("M\u00FCller, \"S\u00F6hne\"")});
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) VALUES ('DGCX')");
    c.session().exchange = "DGCX";
    MarginEditNew window(c.session());
    window.findChild<QLineEdit*>("DTPicker1")->setText("05-01-2010");
    window.Show();
    QTemporaryDir dir;
    window.findChild<QLineEdit*>("Text1")->setText(dir.filePath("MG13_05012010.csv"));
    window.Export();
    EXPECT_EQ(c.ui().texts(), QStringList{"Margin Successfully Exported"});
    QFile file(dir.filePath("MG13_05012010.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // In the code page each umlaut is a single byte, FC for ü and F6 for ö, where UTF-8 would use
    // two. The comma makes the field quoted, and the quotes inside it are doubled.
    EXPECT_TRUE(lines[1].startsWith("12345,\"M\xFC" "ller, \"\"S\xF6" "hne\"\"\",12345,")) << lines[1].toStdString();
}

// The file holds the headings and the register's rows: the grid's empty entry row, or a row emptied by hand, is no
// row of the register.
TEST(MarginRegisterWindow, TheFileLeavesOutTheGridsEmptyRows) {
    test::TestCompany c;
    addRegister(c);
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) VALUES ('DGCX')");
    c.session().exchange = "DGCX";
    MarginEditNew window(c.session());
    window.findChild<QLineEdit*>("DTPicker1")->setText("05-01-2010");
    window.Show();
    auto* grid = window.findChild<EditGrid*>("Grid1");
    ASSERT_EQ(grid->rowCount(), 3);
    // The grid now has five rows: two of the register, two empty ones at index 2 and 3, and a last
    // one that gets a code. The filled row after the gap shows that empty rows are skipped and do
    // not end the export.
    grid->appendRow({});
    grid->appendRow({});
    grid->setText(4, 1, "C002");
    QTemporaryDir dir;
    for (const char* name : {"register.csv", "register.xlsx"}) {
        SCOPED_TRACE(name);
        c.ui().clear();
        window.findChild<QLineEdit*>("Text1")->setText(dir.filePath(name));
        window.Export();
        EXPECT_EQ(c.ui().texts(), QStringList{"Margin Successfully Exported"});
    }
    QFile file(dir.filePath("register.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    // The file ends with a line break, so the split leaves an empty piece at the end. Removing it
    // leaves the headings and three rows, among them the typed C002 row, which was never saved.
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.size(), 4) << QByteArray(lines.join('\n')).toStdString();
    EXPECT_TRUE(lines[1].startsWith("12345,"));
    EXPECT_TRUE(lines[2].startsWith("NOACCT,"));
    EXPECT_TRUE(lines[3].startsWith("C002,"));
    const QString sheet = test::workbookPart(dir.filePath("register.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet.count("<row "), 4) << sheet.toStdString();
}

// The register of addRegister with `more` rows of clients that have accounts: enough for a second page.
void addLongRegister(test::TestCompany& c, int more) {
    addRegister(c);
    // lpad cuts a longer number down to three characters, so `more` has to stay below 1000: 1000
    // would give K100 a second time.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) SELECT 'K' || lpad(n::text, 3, '0'),"
                " 'Client ' || n FROM generate_series(1, $1::int) n", {more});
    // ROW_ID is left to the sequence, which addRegister has moved past its own rows. Each of these
    // rows adds 1 to the margin, 0.25 to the MTM value, 2 to the initial margin and 3 to the
    // deposit, which the printed totals rely on.
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, ACTUALCODE, MARGIN,"
                " MTMVALUE, INITMARGIN, DEPOSITMARGIN) SELECT '2010-01-05', 'DGCX', 'MG13', 'K' || lpad(n::text, 3, '0'),"
                " 'A' || n, 1, 0.25, 2, 3 FROM generate_series(1, $1::int) n", {more});
}

// The pages of a paginated text, each split into its lines (CR LF ended, a form feed between pages).
std::vector<QStringList> pagesOf(const QByteArray& text) {
    std::vector<QStringList> pages;
    for (const QByteArray& page : text.split('\f')) {
        EXPECT_TRUE(page.endsWith("\r\n"));
        // The closing CR LF is removed before the split. Otherwise each page would end in an extra
        // empty string and count one line too many.
        pages.push_back(QString::fromLatin1(page.endsWith("\r\n") ? page.chopped(2) : page).split("\r\n"));
    }
    return pages;
}

TEST(MarginRegisterPrint, ExportWritesTheRegisterToReportTxtInPagesOfSixtyLines) {
    test::TestCompany c;
    addLongRegister(c, 60);
    EXPECT_EQ(margins::MarginExport(c.session(), kRegisterDay), QDir(programFolder()).filePath("report.txt"));
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<QStringList> pages = pagesOf(file.readAll());
    ASSERT_EQ(pages.size(), 2u);
    QStringList details;
    for (const QStringList& page : pages) {
        // The last page must have the full sixty lines too, not just the lines it needs for its
        // rows.
        EXPECT_EQ(page.size(), 60);
        EXPECT_TRUE(page[0].startsWith("MG13 Margin Register")) << "the heading on every page";
        for (const QString& line : page) {
            if (line.startsWith("K") || line.startsWith("12345") || line.startsWith("NOACCT")) details << line.left(10);
        }
    }
    // The 60 added clients and 12345. Ten characters of each line are kept, so the NOACCT code is
    // looked for below with four blanks after it.
    EXPECT_EQ(details.size(), 61) << "every row with an account, the one without left out";
    EXPECT_FALSE(details.contains("NOACCT    "));
    // The row of 12345 plus sixty added ones: margin 100.50 + 60, MTM value 10 + 60 × 0.25,
    // deposit 40 + 60 × 3 and initial margin 60 + 60 × 2. The deposit is printed before the
    // initial margin, the reverse of the order in which they are inserted.
    EXPECT_TRUE(pages[1].join('\n').contains(QRegularExpression("Total +160\\.50 +25\\.00 +220\\.00 +180\\.00")))
        << pages[1].join('\n').toStdString();
}

// The register goes to the report printer on its sheet of 2400 by 3500 tenths of a millimetre, as the other
// reports do; its text keeps 60 lines of 12 characters an inch.
TEST(MarginRegisterPrint, TheReportIsLaidOnTheRegistersSheet) {
    test::TestCompany c;
    addRegister(c);
    const report::Report r = margins::MG13Rep(c.session(), kRegisterDay);
    // The paper size is given in millimetres, so 2400 by 3500 tenths become 240 by 350.
    EXPECT_EQ(r.layout.print.paperMillimetres, QSizeF(240, 350));
    EXPECT_EQ(r.layout.cpi, 12);
    EXPECT_EQ(r.layout.linesPerPage, 60);
}

// Margins of hundreds of crores, and a day's total of more than a thousand crore, print whole.
TEST(MarginRegisterPrint, MarginsOfCroresPrintWhole) {
    test::TestCompany c;
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('B001', 'Bullion One'),"
                " ('B002', 'Bullion Two')");
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, ACTUALCODE, MARGIN,"
                " MTMVALUE, INITMARGIN, DEPOSITMARGIN) VALUES"
                " ('2010-01-05', 'DGCX', 'MG13', 'B001', 'B001', 6000000000.50, 906250000, 6000000000.50, 9999999999.99),"
                " ('2010-01-05', 'DGCX', 'MG13', 'B002', 'B002', 6000000000.25, 906250000, 6000000000.25, 2500000000)");
    margins::MarginExport(c.session(), kRegisterDay);
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_FALSE(text.contains('*')) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("B001 .* 6000000000\\.50 +906250000\\.00 +9999999999\\.99 +6000000000\\.50")))
        << text.toStdString();
    // The sums are longer than the figures above them: two margins of ten digits before the point
    // add up to eleven, 6000000000.50 + 6000000000.25 = 12000000000.75. The total line has to fit
    // this extra digit.
    EXPECT_TRUE(text.contains(QRegularExpression("Total +12000000000\\.75 +1812500000\\.00 +12499999999\\.99 +12000000000\\.75")))
        << text.toStdString();
}

// An NCDEX file's code reaches twenty characters: printed whole, clear of the margin beside it.
TEST(MarginRegisterPrint, AnActualCodeOfTwentyCharactersPrintsWhole) {
    test::TestCompany c;
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('N001', 'Ncdex One')");
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, ACTUALCODE, MARGIN,"
                " MTMVALUE, INITMARGIN, DEPOSITMARGIN) VALUES"
                " ('2010-01-05', 'DGCX', 'MG13', 'N001', 'NCDEX1234567890ABCDE', 9999999999999.99, 1, 2, 3)");
    margins::MarginExport(c.session(), kRegisterDay);
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    // The pattern asks for at least one blank between the code and the margin. With a code of 20
    // characters beside a margin of 13 digits before the point, it fails if the two columns touch
    // or either is cut.
    EXPECT_TRUE(text.contains(QRegularExpression("N001 +Ncdex One +NCDEX1234567890ABCDE +9999999999999\\.99 +1\\.00 +3\\.00 +2\\.00")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Actual Code +Margin +MTM Value"))) << text.toStdString();
}

TEST(MarginRegisterPrint, DosPrintHandsReportTxtToPrintSh) {
    test::TestCompany c;
    addLongRegister(c, 3);
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) VALUES ('DGCX')");
    c.session().exchange = "DGCX";
    const QDir folder(programFolder());
    {
        // The inner block closes the script before DosPrint starts it; what is written may sit in
        // the QFile's buffer until then. It must also be executable by its owner.
        QFile script(folder.filePath("print.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script copies its first argument, the report's path, under a temporary name and then
        // renames it. The test waits for printed.txt to exist, and because of the rename that name
        // does not appear while the copy is still being written.
        script.write("#!/bin/sh\ncp \"$1\" printed.tmp && mv printed.tmp printed.txt\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A copy left in the program folder by an earlier run would end the wait at once and be taken
    // for this one's.
    QFile::remove(folder.filePath("printed.txt"));
    MarginEditNew window(c.session());
    window.findChild<QLineEdit*>("DTPicker1")->setText("05-01-2010");
    window.DosPrint();
    EXPECT_TRUE(c.ui().texts().isEmpty()) << c.ui().texts().join('|').toStdString();
    // The script may still be running when DosPrint returns, so the test looks for its result
    // every 100 ms, for at most 5 seconds.
    for (int i = 0; i < 50 && !QFile::exists(folder.filePath("printed.txt")); ++i) QThread::msleep(100);
    QFile printed(folder.filePath("printed.txt")), report(reportTextPath());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << "print.sh was not run with the report";
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_EQ(printed.readAll(), text);
    EXPECT_TRUE(text.contains("Exchange : DGCX") && text.contains("Trade Date : 05-01-2010") && text.contains("K003"));
    // Closed here because the same QFile is opened again at the end, and opening one that is
    // already open fails.
    report.close();

    // A day without a register row: nothing printed, report.txt as it was.
    window.findChild<QLineEdit*>("DTPicker1")->setText("06-01-2010");
    QFile::remove(folder.filePath("printed.txt"));
    window.DosPrint();
    EXPECT_EQ(c.ui().texts(), QStringList{"No MG13 margin of DGCX for 06-01-2010: nothing was printed."});
    // A script started by mistake would need a moment to leave its copy, so the test waits before
    // it checks that there is none.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(folder.filePath("printed.txt")));

    // A trade date box without a date: refused, no report shown, report.txt as it was.
    window.findChild<QLineEdit*>("DTPicker1")->clear();
    c.ui().clear();
    // View and DosPrint each refuse the empty date with a message of their own, hence the two
    // equal texts below.
    window.View();
    window.DosPrint();
    EXPECT_EQ(c.ui().texts(), (QStringList{"Invalid Date", "Invalid Date"}));
    EXPECT_TRUE(c.ui().modalsShown.isEmpty());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), text);
}

}  // namespace
}  // namespace tarvex
