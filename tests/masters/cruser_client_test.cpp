/*
 * Tests the mapping of exchange, user id and client code to an account, first through the free
 * functions that save, delete and list it, then through the window that calls on the same
 * behaviour from clicks and typed keys. Each test works on the fixture's company, whose session,
 * database and scripted UI are shared by the helpers, so rows inserted directly are what the
 * functions and the window read. Results are checked on two sides: the table read back as joined
 * text, and the messages the scripted UI recorded. Answers to questions and modal dialogs are
 * scripted before the call that raises them.
 */
#include "platform/window_registry.h"
#include "masters/clienthelp_window.h"
#include "masters/cruser_client_window.h"
#include "masters/user_ids.h"
#include "support/test_company.h"
#include "support/typed_keys.h"

#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// The mapping rows as "EXCHANGE|BRANCHCODE|CLIENTID|PROCLIENT|STATION|RECORDTYPE|IDNAME", NULL as "~".
QStringList storedMappings(test::TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("COBRANCHFILE_CLIENT"))) {
        QStringList cells;
        // NULL gets its own mark because an empty string would leave an empty cell: a saved
        // mapping with no station, type or name reads "MCX|U1|NOWHERE|C2|~|~|~".
        for (const char* column :
             {"exchange", "branchcode", "clientid", "proclient", "station", "recordtype", "idname"})
            cells << (r.isNull(column) ? QString("~") : r.text(column));
        out << cells.join('|');
    }
    // The query has no ORDER BY, so the database may return rows in any order; sorting lets
    // callers compare whole lists.
    out.sort();
    return out;
}

// Inserts directly, without the checks of SaveMapping, so a test can store a row that a save would
// refuse, such as one with an empty client code. The three columns left out read back as "~".
void addMapping(test::TestCompany& c, const QString& exchange, const QString& user, const QString& org,
                const QString& mapped) {
    c.db().exec("INSERT INTO " + c.table("COBRANCHFILE_CLIENT") +
                    " (EXCHANGE, BRANCHCODE, CLIENTID, PROCLIENT) VALUES ($1::text, $2::text, $3::text, $4::text)",
                {exchange, user, org, mapped});
}

QStringList gridRows(const QTableWidget* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        // A cell that was never given an item returns a null pointer and counts as empty text, so
        // blank rows of the grid can be read like filled ones.
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        out << cells.join('|');
    }
    return out;
}

// The filled rows of a list whose last rows are empty.
QStringList filledRows(const QTableWidget* grid) {
    QStringList out = gridRows(grid);
    // An empty row of three columns joins to exactly "||". A grid with another number of columns
    // would need another pattern here.
    out.removeAll("||");
    return out;
}

class UserIdMappings : public ::testing::Test {
protected:
    void SetUp() override {
        // Accounts a mapping may point to. Two are needed so that a test can see a mapping move
        // from one to the other.
        company.db().exec("INSERT INTO " + company.table("PARTYMST") +
                          " (PAR_CODE, PAR_NAME) VALUES ('C1', 'FIRST'), ('C2', 'SECOND')");
        // Set before any window is built, because the window opens on the session's exchange.
        s().exchange = "MCX";
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    // GoogleTest builds a new fixture object for each test, so rows and recorded messages do not
    // carry over from one test to the next.
    test::TestCompany company;
};

// Several inputs break more than one rule, which pins the order of the checks: with all three
// fields empty only the user id is reported, and with no client code and the unknown account "ZZ"
// only the client code is.
TEST_F(UserIdMappings, SaveChecksRunInOrderAndWriteNothing) {
    const struct {
        UserIdMapping m;
        QString message;
        MappingField focus;
    } cases[] = {
        {{"", "", ""}, "Userid is Misssing", MappingField::UserId},
        {{"", "X1", "C1"}, "Userid is Misssing", MappingField::UserId},
        {{"U1", "", "ZZ"}, "Org Client Code is Misssing", MappingField::OrgClient},
        {{"U1", "X1", ""}, "Map Client is Misssing", MappingField::MapTo},
        {{"U1", "X1", "ZZ"}, "Invalid Client Code", MappingField::MapTo},
        {{"U1", "X1", "c1"}, "Invalid Client Code", MappingField::MapTo},   // codes compare exactly
        {{"U1", "X1", " C1"}, "Invalid Client Code", MappingField::MapTo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / " + c.m.mappedClient.toStdString());
        // Messages accumulate in the scripted UI; clearing them makes the count of one below apply
        // to this case alone.
        ui().clear();
        const SaveMappingOutcome outcome = SaveMapping(s(), "MCX", c.m);
        EXPECT_EQ(outcome.result, SaveMappingResult::Refused);
        EXPECT_EQ(outcome.focus, c.focus);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(ui().messages[0].caption, "Validate");
        EXPECT_EQ(ui().messages[0].icon, MsgIcon::Information);
    }
    // One look after the loop is enough: the table started empty, so a row written by any of the
    // cases would still be there.
    EXPECT_TRUE(storedMappings(company).empty());
}

TEST_F(UserIdMappings, SaveAddsThePairThenReplacesItsAccount) {
    // A terminal's client code that no table holds is accepted.
    EXPECT_EQ(SaveMapping(s(), "MCX", {"U1", "NOWHERE", "C1"}).result, SaveMappingResult::Inserted);
    // Exchange, user id and client code together identify a row and the account is its value. The
    // same three with C2 therefore update the first row, while the same pair under NCDEX is a new
    // one: three saves leave two rows.
    EXPECT_EQ(SaveMapping(s(), "MCX", {"U1", "NOWHERE", "C2"}).result, SaveMappingResult::Updated);
    EXPECT_EQ(SaveMapping(s(), "NCDEX", {"U1", "NOWHERE", "C1"}).result, SaveMappingResult::Inserted);
    EXPECT_EQ(storedMappings(company), (QStringList{"MCX|U1|NOWHERE|C2|~|~|~", "NCDEX|U1|NOWHERE|C1|~|~|~"}));
    ASSERT_EQ(ui().messages.size(), 3u);
    for (const test::ShownMessage& m : ui().messages) {
        EXPECT_EQ(m.text, "Userid Details Saved Successfully");
        EXPECT_EQ(m.caption, "Message");
        EXPECT_EQ(m.icon, MsgIcon::Information);
    }
}

TEST_F(UserIdMappings, DeleteAsksAndRemovesThePairOfTheChosenExchangeOnly) {
    addMapping(company, "MCX", "U1", "X1", "C1");
    addMapping(company, "NCDEX", "U1", "X1", "C2");
    addMapping(company, "MCX", "U1", "X2", "C1");

    ui().answer(false);
    // A declined question returns -1, which keeps it apart from 0, the result when the user agreed
    // but no row matched.
    EXPECT_EQ(DeleteMapping(s(), "MCX", "U1", "X1"), -1);
    EXPECT_EQ(ui().questions, QStringList{"Are you Sure to Remove Userid Detail"});
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(storedMappings(company).size(), 3);

    // The cases run in order on one table, and "already gone" depends on the first having removed
    // its row. In the last two, rows with U1 or X2 still exist in MCX, so a result of 0 shows that
    // an empty key does not match everything.
    const struct {
        const char* what;
        QString exchange, user, org;
        int removed;
        QString message;
    } cases[] = {
        {"the pair in MCX", "MCX", "U1", "X1", 1, "UserID Detail Removed Successfully"},
        {"already gone", "MCX", "U1", "X1", 0, "Userid Detail Not Found"},
        {"empty user id", "MCX", "", "X2", 0, "Userid Detail Not Found"},
        {"empty client code", "MCX", "U1", "", 0, "Userid Detail Not Found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui().clear();
        ui().answer(true);
        EXPECT_EQ(DeleteMapping(s(), c.exchange, c.user, c.org), c.removed);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(ui().messages[0].caption, "Message");
    }
    // The same pair in the other exchange stays.
    EXPECT_EQ(storedMappings(company), (QStringList{"MCX|U1|X2|C1|~|~|~", "NCDEX|U1|X1|C2|~|~|~"}));
}

TEST_F(UserIdMappings, ListIsOfTheExchangeNarrowedByTheSearchedColumn) {
    addMapping(company, "MCX", "AB1", "ZZ", "C1");
    addMapping(company, "MCX", "XY", "AB7", "C2");
    addMapping(company, "MCX", "ab2", "Q", "C1");
    addMapping(company, "NCDEX", "AB3", "AB9", "C1");
    // This row has a pattern character in its user id and an empty client code, so it appears when
    // user ids are listed and drops out when client codes are.
    addMapping(company, "MCX", "A%", "", "C1");
    const auto list = [&](const QString& ex, bool onUser, const QString& search) {
        QStringList out;
        for (const UserIdMapping& m : MappingList(s(), ex, onUser, search))
            out << QStringList{m.userId, m.orgClient, m.mappedClient}.join('|');
        out.sort();
        return out;
    };
    // QString sorts by character code: "%" comes before letters and capitals before small letters,
    // hence "A%" first and "ab2" last.
    EXPECT_EQ(list("MCX", true, ""), (QStringList{"A%||C1", "AB1|ZZ|C1", "XY|AB7|C2", "ab2|Q|C1"}));
    EXPECT_EQ(list("MCX", false, ""), (QStringList{"AB1|ZZ|C1", "XY|AB7|C2", "ab2|Q|C1"}));  // no empty code
    // The search is case sensitive and stays within the exchange: "ab2" does not match, and
    // neither does AB3 of NCDEX.
    EXPECT_EQ(list("MCX", true, "AB"), QStringList{"AB1|ZZ|C1"});
    EXPECT_EQ(list("MCX", false, "AB"), QStringList{"XY|AB7|C2"});
    EXPECT_TRUE(list("MCX", true, "'; DROP TABLE x; --").empty());
    // An empty exchange selects no rows; it does not mean all exchanges.
    EXPECT_TRUE(list("", true, "").empty());

    // The grid has at least 15 rows and at least one more than there are mappings: 14 still fit in
    // 15, while 15 need 16 and 20 need 21.
    const struct {
        int mappings, rows;
    } sizes[] = {{0, 15}, {3, 15}, {14, 15}, {15, 16}, {20, 21}};
    for (const auto& c : sizes) EXPECT_EQ(MappingGridRows(c.mappings), c.rows) << c.mappings;
}

TEST_F(UserIdMappings, WindowListsChoosesSavesAndDeletes) {
    // Twenty mappings push the NCDEX list past the minimum height, so changing the exchange shows
    // in the row count.
    for (int i = 1; i <= 20; ++i) addMapping(company, "NCDEX", QString("N%1").arg(i), "X", "C1");
    addMapping(company, "MCX", "AB1", "ORG1", "C1");
    addMapping(company, "MCX", "XY", "AB7", "C2");
    cruser_client w(s());
    EXPECT_EQ(w.windowTitle(), "(Userid-Client) -> Client  Mapping");
    auto* exchange = w.findChild<QComboBox*>("Combo1");
    auto* search = w.findChild<QLineEdit*>("Text1");
    auto* user = w.findChild<QLineEdit*>("Text2");
    auto* org = w.findChild<QLineEdit*>("Text3");
    auto* mapTo = w.findChild<QLineEdit*>("Text4");
    auto* grid = w.findChild<QTableWidget*>("Grid1");
    // findChild returns null for an unknown object name; stopping here keeps the lines below from
    // using a null pointer.
    ASSERT_TRUE(exchange && search && user && org && mapTo && grid);
    EXPECT_EQ(exchange->currentText(), "MCX");
    EXPECT_TRUE(w.findChild<QRadioButton*>("Option1")->isChecked());
    EXPECT_EQ(grid->rowCount(), 15);
    EXPECT_EQ(filledRows(grid), (QStringList{"AB1|ORG1|C1", "XY|AB7|C2"}));

    exchange->setCurrentText("NCDEX");
    EXPECT_EQ(grid->rowCount(), 21);
    exchange->setCurrentText("MCX");
    test::typeLetters(search, "ab");
    // The box turns typed letters into capitals, which matters because the list search compares
    // case exactly.
    EXPECT_EQ(search->text(), "AB");
    EXPECT_EQ(filledRows(grid), QStringList{"AB1|ORG1|C1"});
    w.findChild<QRadioButton*>("Option2")->click();
    // Changing the option searches again with the text already typed, now in the client code
    // column, where "AB" finds AB7.
    EXPECT_EQ(filledRows(grid), QStringList{"XY|AB7|C2"});

    // A click on a row copies it; a click on an empty row changes nothing.
    emit grid->cellClicked(0, 1);
    EXPECT_EQ((QStringList{user->text(), org->text(), mapTo->text()}), (QStringList{"XY", "AB7", "C2"}));
    emit grid->cellClicked(5, 0);
    EXPECT_EQ(user->text(), "XY");

    mapTo->clear();
    // The account must match exactly to be saved, so this save succeeds only because the box turns
    // "c1" into "C1".
    test::typeLetters(mapTo, "c1");
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(ui().texts().last(), "Userid Details Saved Successfully");
    EXPECT_EQ((QStringList{user->text(), org->text(), mapTo->text()}), (QStringList{"", "", ""}));
    // The save refilled the grid with the search and option still in force, so the row shows its
    // new account.
    EXPECT_EQ(filledRows(grid), QStringList{"XY|AB7|C1"});

    // A refused save keeps the boxes.
    test::typeLetters(user, "U9");
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(ui().texts().last(), "Org Client Code is Misssing");
    EXPECT_EQ(user->text(), "U9");

    // The removed row stays listed until the next refill.
    emit grid->cellClicked(0, 0);
    // The answer has to be waiting before the click, since the delete asks its question during the
    // click.
    ui().answer(true);
    w.findChild<QPushButton*>("Command4")->click();
    EXPECT_EQ(ui().texts().last(), "UserID Detail Removed Successfully");
    EXPECT_EQ(user->text(), "");
    EXPECT_EQ(filledRows(grid), QStringList{"XY|AB7|C1"});
    search->clear();
    EXPECT_EQ(filledRows(grid), QStringList{"AB1|ORG1|C1"});

    // "F3": the account chosen in the client list goes into "Map to Code".
    ui().onModal("clienthelp", [](QDialog& d) {
        // Runs in place of a user at the dialog. The row is found by its code, so the test does
        // not depend on the order of the client list.
        auto* list = d.findChild<QTableWidget*>("Grid1");
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->item(row, 0)->text() == "C2") static_cast<PickList&>(d).cellClicked(row, 0);
        // Passes on the result the dialog itself has after the click.
        return d.result();
    });
    w.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(ui().modalsShown.last(), "clienthelp");
    EXPECT_EQ(mapTo->text(), "C2");
}

}  // namespace
}  // namespace tarvex
