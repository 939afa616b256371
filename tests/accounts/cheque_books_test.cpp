/*
 * Exercises the cheque books from registering a range of leaves, through editing their details in
 * a grid, to the schema upgrade that makes bank and number unique. Most tests run on a fresh
 * company with two bank accounts and one client, call the function or the window, and then read
 * CHEQUEFILE back to see what was really stored. Refusals are checked together with the stored
 * rows, because a refused save must leave the table as it was. Two tests bring in another
 * workstation, one through a second connection and one through an update between View and Save.
 */
#include "accounts/cheque_books.h"
#include "accounts/cheque_books_window.h"

#include "platform/db.h"
#include "platform/edit_grid.h"
#include "schema/upgrade.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarvex {
namespace {

using test::TestCompany;

class ChequeBooks : public ::testing::Test {
protected:
    // The client is there for the name lookup: its name exists in PARTYMST, but its GROUPLEVEL1 is
    // not "Bank Accounts", so a cheque book cannot be registered under it.
    void SetUp() override {
        exec("INSERT INTO " + c.table("PARTYMST") +
             " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1) VALUES"
             " ('BANK01', 'HDFC BANK', 'Current Assets', 'Bank Accounts'),"
             " ('BANK02', 'ICICI BANK', 'Current Assets', 'Bank Accounts'),"
             " ('C001', 'ASHA TRADERS', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors')");
    }
    Session& s() { return c.session(); }
    void exec(const QString& sql, const QVariantList& params = {}) { c.db().exec(sql, params); }
    // BANKCODE:CHQNO of every leaf, in order.
    QString leaves() {
        // The order is that of CHQNO as stored, a number, so leaves 9, 10 and 100 come in that
        // order and not as 10, 100, 9.
        QStringList out;
        for (const Row& r : c.db().rows("SELECT BANKCODE || ':' || CHQNO FROM " + c.table("CHEQUEFILE") +
                                        " ORDER BY BANKCODE, CHQNO"))
            out << r.text(0);
        return out.join(' ');
    }

    TestCompany c;
};

TEST_F(ChequeBooks, RegistersARangeOrRefusesItWhole) {
    // An empty string in existing or refusal switches that step off, which the loop tests by the
    // first character. In the rounding case 4.6 and 5.4 both become 5, so the range holds the one
    // leaf 5.
    const struct {
        const char* what;
        const char* existing;  // leaves already there: values for (BANKCODE, CHQNO)
        ChequeBookRange range;
        const char* refusal;   // empty: registered
        const char* leavesAfter;
    } cases[] = {
        {"a new book", "", {"HDFC BANK", "BANK01", "101", "103"}, "", "BANK01:101 BANK01:102 BANK01:103"},
        {"one shared number refuses the range", "('BANK01', 103)", {"HDFC BANK", "BANK01", "101", "105"},
         "Invalid Cheque Nos.", "BANK01:103"},
        {"another bank's same numbers", "('BANK02', 101), ('BANK02', 102)", {"HDFC BANK", "BANK01", "101", "102"}, "",
         "BANK01:101 BANK01:102 BANK02:101 BANK02:102"},
        {"one leaf", "", {"HDFC BANK", "BANK01", "7", "7"}, "", "BANK01:7"},
        {"first above last", "", {"HDFC BANK", "BANK01", "9", "8"}, "Ist Cheque No is above the Last Cheque No.", ""},
        {"numbers rounded to whole ones", "", {"HDFC BANK", "BANK01", "4.6", "5.4"}, "", "BANK01:5"},
        {"numbers compared as numbers", "('BANK01', 100)", {"HDFC BANK", "BANK01", "9", "10"}, "",
         "BANK01:9 BANK01:10 BANK01:100"},
        {"a typed name is looked up", "", {"ICICI BANK", "", "1", "2"}, "", "BANK02:1 BANK02:2"},
        {"a typed name no bank account bears", "", {"ASHA TRADERS", "", "1", "2"},
         "No bank account is named ASHA TRADERS.", ""},
        {"no bank", "", {"", "", "1", "2"}, "Bank Name is Missing!", ""},
        {"no first number", "", {"HDFC BANK", "BANK01", "", "2"}, "Starting Cheque No. is Missing!", ""},
        {"no last number", "", {"HDFC BANK", "BANK01", "1", ""}, "Last Cheque No. is Missing!", ""},
        {"a first number that is no number", "", {"HDFC BANK", "BANK01", "1A", "2"}, "Non-Numeric Value!", ""},
        {"a signed last number", "", {"HDFC BANK", "BANK01", "1", "-2"}, "Non-Numeric Value!", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // SetUp runs once for the whole test, not once per case, so leaves of the case before have
        // to be cleared here.
        exec("DELETE FROM " + c.table("CHEQUEFILE"));
        if (*k.existing) exec("INSERT INTO " + c.table("CHEQUEFILE") + " (BANKCODE, CHQNO) VALUES " + k.existing);
        const Outcome<long long> saved = RegisterChequeBook(s(), k.range);
        if (*k.refusal) {
            ASSERT_TRUE(saved.refused());
            EXPECT_EQ(saved.refusal().text, k.refusal);
            EXPECT_EQ(saved.refusal().caption, "Validate");
        } else {
            ASSERT_FALSE(saved.refused()) << saved.refusal().text.toStdString();
        }
        // This runs for refused cases too. With 103 stored and 101 to 105 asked for, 103 must
        // still stand alone: 101 and 102 may not remain from a half-done insert.
        EXPECT_EQ(leaves(), k.leavesAfter);
        // Neither a success nor a refusal may leave a transaction open on the session's
        // connection, or the next case would run inside it.
        EXPECT_FALSE(c.db().inTransaction());
    }
}

// The second workstation's check runs before the first commits, so only the key can stop it.
TEST_F(ChequeBooks, TwoWorkstationsRegisteringOverlappingRangesAtOnceCannotBothSucceed) {
    // The first connection holds leaves 150 to 250 uncommitted while the second asks for 100 to
    // 200, so the two ranges share 150 to 200.
    Db first = c.openSecondConnection("first");
    first.begin();
    first.exec("INSERT INTO " + c.table("CHEQUEFILE") + " (BANKCODE, CHQNO) SELECT 'BANK01', n"
               " FROM generate_series(150, 250) AS n");

    // The starting value is a refusal without text. If the thread never assigned a result, the
    // check of the message below would fail instead of passing by chance.
    Outcome<long long> second = Refusal{};
    // The thread gets its own UI, session and connection, as a second workstation would have. It
    // shares just the settings, the owner and the result, which is read after join.
    std::thread other([&] {
        test::ScriptedUi ui;
        Session s2(ui, c.session().settings());
        s2.USER = c.owner();
        s2.con3 = c.openSecondConnection("second");
        second = RegisterChequeBook(s2, {"HDFC BANK", "BANK01", "100", "200"});
        s2.con3.close();
    });
    // The pause gives the second registration time to pass its check and wait in the insert on the
    // uncommitted keys. Committing at once could let its check see the leaves and never reach the
    // key.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    first.commit();
    other.join();
    ASSERT_TRUE(second.refused());
    EXPECT_EQ(second.refusal().text, "Invalid Cheque Nos.");
    // 150 to 250 inclusive are 101 leaves. A higher count would mean that some of 100 to 149 were
    // kept from the refused range.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("CHEQUEFILE")).toInt(), 101);
}

TEST_F(ChequeBooks, TheEntryWindowSavesAfterTheCommitAndSaysSo) {
    // A client bearing the bank's name under a lower code: the book is still the bank's.
    exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1) VALUES"
         " ('AB01', 'HDFC BANK', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors')");
    // The window is built after the client of the same name is inserted, so both accounts are in
    // the master when it fills its list.
    ChqEntry w(s());
    ASSERT_EQ(w.Combo1->findText("HDFC BANK"), 0);
    w.Combo1->setCurrentIndex(0);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the test emits it to
    // have the code box filled.
    emit w.Combo1->activated(0);
    EXPECT_EQ(w.Text3->text(), "BANK01");
    w.Text1->setText("11");
    w.Text2->setText("12");
    c.ui().clear();
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Cheque Saved Successfully"});
    EXPECT_EQ(leaves(), "BANK01:11 BANK01:12");
    // The test leaves the boxes alone, so the second save asks for 11 and 12 again and meets the
    // leaves just stored.
    w.Save();
    EXPECT_EQ(c.ui().texts().last(), "Invalid Cheque Nos.");
}

// Leaving a number box refuses what the save would refuse, and only that: "1,000" or a sign passed the box and
// were refused only at the save.
TEST_F(ChequeBooks, TheNumberBoxesRefuseWhatTheSaveRefuses) {
    // A fraction counts as a number here because the save rounds it, while a sign or a thousands
    // separator does not.
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {{"1,000", true}, {"-2", true}, {"+2", true}, {"1A", true}, {"12", false}, {"4.6", false}};
    ChqEntry w(s());
    for (const auto& k : cases) {
        for (QLineEdit* box : {w.Text1, w.Text2}) {
            SCOPED_TRACE(std::string(k.typed) + " in " + box->objectName().toStdString());
            c.ui().clear();
            box->setText(k.typed);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(box, &out);
            EXPECT_EQ(c.ui().texts(), k.refused ? QStringList{"Non-Numeric Value!"} : QStringList{});
            // The box is emptied so that its text cannot affect the check of the other box or the
            // next case.
            box->clear();
        }
        const Outcome<long long> saved = RegisterChequeBook(s(), {"HDFC BANK", "BANK01", k.typed, "100"});
        // The message is compared, not just the refusal: "12" registers 12 to 100, so "4.6" then
        // asks for 5 to 100 and is refused for the overlap, which is no fault of the number's
        // form.
        EXPECT_EQ(saved.refused() && saved.refusal().text == "Non-Numeric Value!", k.refused) << k.typed;
    }
}

TEST(ChequeLeafChecks, NameAndDateGoTogether) {
    const struct {
        const char* name;
        const char* date;
        const char* message;  // empty: passes
        const char* field;
    } cases[] = {
        {"ASHA TRADERS", "", "Issue Date Can't Null, If Account Name Given", "date"},
        {"  ", "05-04-2024", "Account Name Can't Null, If Issue Date Given", "name"},
        {"ASHA TRADERS", "31-02-2024", "Not Valid Date Format", "date"},
        {"ASHA TRADERS", "05-04-2024", "", ""},
        {"", "", "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.name) + "|" + k.date);
        // A blank row goes first and must pass. The failing row is thus the second, and the
        // refusal must report it as 2, counting from 1.
        const std::vector<ChequeLeafEdit> rows{{{}, "", ""}, {{}, k.name, k.date}};
        const std::optional<Refusal> failure = ChequeLeafCheck(rows);
        // A name of two blanks counts as no name, and 31-02-2024 is refused as a date although it
        // has the right shape.
        if (!*k.message) {
            EXPECT_FALSE(failure);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->text, k.message);
        EXPECT_EQ(failure->field, k.field);
        EXPECT_EQ(failure->row, 2);
    }
}

TEST_F(ChequeBooks, TheDetailSaveWritesTheChangedLeavesOverWhatViewShowed) {
    // Leaf 1 of BANK02 has the same number as one of BANK01, so the three rows expected in the
    // grid show that View filters by bank.
    exec("INSERT INTO " + c.table("CHEQUEFILE") + " (BANKCODE, CHQNO, NAME, CHQDETAIL, CHQAMOUNT, ISSDATE) VALUES"
         " ('BANK01', 1, NULL, NULL, NULL, NULL), ('BANK01', 2, 'BHARAT METALS', 'Cheque Paid', 250.5, '2024-04-05'),"
         " ('BANK01', 3, NULL, NULL, NULL, NULL), ('BANK02', 1, NULL, NULL, NULL, NULL)");
    chqfile w(s());
    w.Combo1->setCurrentText("HDFC BANK");
    emit w.Combo1->activated(0);
    ASSERT_EQ(w.bankCode(), "BANK01");
    w.View();
    ASSERT_EQ(w.Grid1->rowCount(), 3);
    EXPECT_EQ(w.Grid1->text(1, 4), "250.50");
    EXPECT_EQ(w.Grid1->text(1, 3), "05-04-2024");

    // The blanks around the name must be gone in the stored row, and the typed day-month-year date
    // must arrive as 2024-04-06.
    w.Grid1->setText(0, 1, " SPOILT ");
    w.Grid1->setText(0, 3, "06-04-2024");
    w.Grid1->setText(1, 1, "");  // a leaf voucher entry marked keeps its detail and amount
    w.Grid1->setText(1, 3, "");
    // Meanwhile another workstation writes leaf 3, which this grid leaves as it was: not overwritten, not refused.
    exec("UPDATE " + c.table("CHEQUEFILE") + " SET NAME = 'OTHER', ISSDATE = '2024-04-07' WHERE CHQNO = 3");
    c.ui().clear();
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Update Successfully Completed"});
    QStringList stored;
    for (const Row& r : c.db().rows("SELECT concat_ws('|', CHQNO, NAME, CHQDETAIL, CHQAMOUNT, ISSDATE) FROM " +
                                    c.table("CHEQUEFILE") + " WHERE BANKCODE = 'BANK01' ORDER BY CHQNO"))
        stored << r.text(0);
    // concat_ws leaves out nulls. "2|Cheque Paid|250.50" therefore shows that the emptied name and
    // date were stored as NULL; an empty name would have left two bars together.
    EXPECT_EQ(stored, (QStringList{"1|SPOILT|2024-04-06", "2|Cheque Paid|250.50", "3|OTHER|2024-04-07"}));

    // A leaf changed on another workstation after View is named, and nothing of the save is written.
    w.Grid1->setText(0, 1, "SPOILT TWICE");
    // Leaf 3 is now edited in the grid as well, unlike in the first save, so the other
    // workstation's change to it becomes a conflict.
    w.Grid1->setText(2, 1, "MINE");
    w.Grid1->setText(2, 3, "08-04-2024");
    exec("UPDATE " + c.table("CHEQUEFILE") + " SET NAME = 'THEIRS' WHERE CHQNO = 3");
    c.ui().clear();
    w.Save();
    ASSERT_EQ(c.ui().texts().size(), 1);
    EXPECT_TRUE(c.ui().texts()[0].startsWith("Cheque No 3 was changed on another workstation"));
    // The edit of leaf 1 was in order by itself, yet it must not be stored: one conflicting leaf
    // undoes the whole save.
    EXPECT_EQ(c.db().scalarText("SELECT NAME FROM " + c.table("CHEQUEFILE") + " WHERE BANKCODE = 'BANK01' AND CHQNO = 1"),
              "SPOILT");
}

TEST_F(ChequeBooks, TheDetailWindowRefusesARowTheChecksFailAndPutsTheCursorThere) {
    exec("INSERT INTO " + c.table("CHEQUEFILE") + " (BANKCODE, CHQNO) VALUES ('BANK01', 1), ('BANK01', 2)");
    chqfile w(s());
    w.Combo1->setCurrentText("HDFC BANK");
    emit w.Combo1->activated(0);
    w.View();
    // Row 1 gets a name and no date, while row 0 stays blank and passes.
    w.Grid1->setText(1, 1, "ASHA TRADERS");
    c.ui().clear();
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Issue Date Can't Null, If Account Name Given"});
    // The grid counts from 0, so the second row is 1 here, where the check itself would report 2.
    // Column 3 is the issue date, the field that is missing.
    EXPECT_EQ(w.Grid1->currentRow(), 1);
    EXPECT_EQ(w.Grid1->currentColumn(), 3);
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("CHEQUEFILE") + " WHERE NAME IS NOT NULL").toInt(), 0);
}

TEST(ChequeRegisterUpgrade, FoldsDoubledLeavesKeepingTheUsedOneThenAddsTheKey) {
    TestCompany c{TestCompany::Layout::BaseTablesOnly};
    Session& s = c.session();
    const QString t = c.table("CHEQUEFILE");
    // The key has to go before doubled leaves can be inserted. This gives the table the state the
    // upgrade has to repair.
    c.db().exec("ALTER TABLE " + t + " DROP CONSTRAINT CHEQUEFILE_LEAF");
    c.db().exec("INSERT INTO " + t + " (BANKCODE, CHQNO, NAME, ISSDATE) VALUES"
                " ('BANK01', 5, NULL, NULL), ('BANK01', 5, 'PAID', '2024-04-05'), ('BANK01', 5, NULL, NULL),"
                " ('BANK01', 6, NULL, NULL), ('BANK01', 6, NULL, NULL), ('BANK02', 5, NULL, NULL)");
    // Both rows of leaf 6 are unused, so nothing but ROW_ID tells them apart, and the lowest one
    // is expected to stay.
    const long long firstSix =
        c.db().scalar("SELECT min(ROW_ID) FROM " + t + " WHERE CHQNO = 6").toLongLong();
    schema::UpgradeRun run(s);
    schema::upgradeChequeTables(run);
    EXPECT_EQ(run.failedStatements(), 0) << run.errors().join('\n').toStdString();
    ASSERT_EQ(c.ui().texts().size(), 1);
    // The message names a doubled leaf with its row count before folding. BANK02 5 is stored once
    // and is not part of the expected list.
    EXPECT_TRUE(c.ui().texts()[0].contains("BANK01 5 (3 rows), BANK01 6 (2 rows)")) << c.ui().texts()[0].toStdString();
    QStringList kept;
    for (const Row& r : c.db().rows("SELECT concat_ws('|', BANKCODE, CHQNO, NAME, ROW_ID) FROM " + t +
                                    " ORDER BY BANKCODE, CHQNO"))
        kept << r.text(0);
    // The first and last entries are compared with themselves, so this line fixes the number of
    // rows and the middle one. The two checks after it fix what the others begin with.
    EXPECT_EQ(kept, (QStringList{kept[0], QString("BANK01|6|%1").arg(firstSix), kept[2]}));
    EXPECT_TRUE(kept[0].startsWith("BANK01|5|PAID|"));
    EXPECT_TRUE(kept[2].startsWith("BANK02|5|"));
    // BANK02 5 is already stored, so the insert fails if the upgrade has put the key back.
    EXPECT_THROW(c.db().exec("INSERT INTO " + t + " (BANKCODE, CHQNO) VALUES ('BANK02', 5)"), DbError);

    c.ui().clear();
    // A second run over the upgraded table must find nothing to do and say nothing, since an
    // upgrade may be run again on the same books.
    schema::UpgradeRun again(s);
    schema::upgradeChequeTables(again);
    EXPECT_EQ(again.changes(), 0);
    EXPECT_TRUE(c.ui().texts().isEmpty());
}

}  // namespace
}  // namespace tarvex
