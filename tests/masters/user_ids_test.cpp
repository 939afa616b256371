/*
 * Checks how user ids of five record types are saved, looked up, deleted, listed and searched,
 * through plain functions as well as through the windows that use them. Rows go into COBRANCHFILE
 * as pipe-joined text, a function or a clicked widget acts on them, and the table is read back in
 * the same text form to be compared whole. The fixture's company supplies the database, the
 * session and a scripted user interface, so messages and modal dialogs are recorded or answered by
 * the test. Those three are shared by all steps of a test, which is why loops over cases empty the
 * table, and the messages where these are counted, before each case. One test also runs a second
 * connection on its own thread to catch a save between its check and its lock.
 */
#include "platform/window_registry.h"
#include "masters/user_ids_window.h"
#include "masters/user_ids.h"
#include "masters/clienthelp_window.h"
#include "masters/useridhelp_window.h"
#include "support/grid_text.h"
#include "support/test_company.h"
#include "support/typed_keys.h"
#include "support/workstations.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace tarvex {
namespace {

// One COBRANCHFILE row as "BRANCHCODE|CLIENTID|STATION|PROCLIENT|EXCHANGE|RECORDTYPE|IDNAME|CTCLID", NULL as "~".
QStringList storedRows(test::TestCompany& c) {
    // Joined text lets a test compare a whole table in one expectation, so a column written by
    // mistake shows up as well as a missing one.
    QStringList out;
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("COBRANCHFILE"))) {
        QStringList cells;
        for (const char* column : {"branchcode", "clientid", "station", "proclient", "exchange", "recordtype", "idname",
                                   "ctclid"})
            cells << (r.isNull(column) ? QString("~") : r.text(column));
        out << cells.join('|');
    }
    // The query has no ORDER BY, so sorting here makes the comparison independent of the order the
    // database returns. Expected lists must be written in this order too: "~" sorts after letters
    // and digits, so "T1|C1|..." comes before "T1|~|...".
    out.sort();
    return out;
}

// Only the code and the name are filled, which is enough for the account checks and for the name
// shown beside a code.
void addUserAccount(test::TestCompany& c, const QString& code, const QString& name) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, $2::text)",
                {code, name});
}

// A row as some earlier program may have written it; "~" stands for NULL.
void addRow(test::TestCompany& c, const QString& row) {
    // Cells are given in the order storedRows prints them, and a short row is padded with NULL up
    // to eight. "BR|~|N|~|MCX|A" has six cells, so IDNAME and CTCLID become NULL and it reads back
    // as "BR|~|N|~|MCX|A|~|~".
    QVariantList values;
    // Blanks are kept, so a test can store " T1 " just as an untrimmed row would hold it.
    for (const QString& cell : row.split('|')) values << (cell == "~" ? QVariant() : QVariant(cell));
    while (values.size() < 8) values << QVariant();
    c.db().exec("INSERT INTO " + c.table("COBRANCHFILE") +
                    " (BRANCHCODE, CLIENTID, STATION, PROCLIENT, EXCHANGE, RECORDTYPE, IDNAME, CTCLID)"
                    " VALUES ($1::text, $2::text, $3::text, $4::text, $5::text, $6::text, $7::text, $8::text)",
                values);
}

// The argument order is not the column order of a stored row: the CTCL id comes third here but
// last in the table, and the client id follows it. Omitted boxes stay empty strings, which the
// saves store as NULL where the type writes the column.
UserIdForm userIdForm(const QString& exchange, const QString& code, const QString& ctcl = {}, const QString& client = {},
                const QString& pro = {}, const QString& idName = {}) {
    UserIdForm f;
    f.exchange = exchange;
    f.code = code;
    f.ctclId = ctcl;
    f.clientId = client;
    f.proClient = pro;
    f.idName = idName;
    return f;
}

// Prints code, CTCL id, client, pro client and record type, again a different order from
// storedRows. The rows are not sorted here, so expectations built on this also fix the order in
// which the lists come back.
QStringList listCodes(const std::vector<UserIdListRow>& rows) {
    QStringList out;
    for (const UserIdListRow& r : rows)
        out << QStringList{r.code, r.ctclId, r.clientId, r.proClient, r.recordType}.join('|');
    return out;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own company
// member and the rows that SetUp adds.
class UserIds : public ::testing::Test {
protected:
    // These accounts must exist before a save is tried, because a save refuses a client or pro
    // code that no account holds. Codes such as "ZZ" and "NOPE" are left out on purpose by the
    // tests that need an unknown account.
    void SetUp() override {
        addUserAccount(company, "C1", "FIRST CLIENT");
        addUserAccount(company, "C2", "SECOND CLIENT");
        addUserAccount(company, "PRO1", "OWN ACCOUNT");
        s().exchange = "MCX";
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    // Needed between the cases of one test, which share a single company; without it a second save
    // of the same code would update instead of insert.
    void clearTable() { company.db().exec("DELETE FROM " + company.table("COBRANCHFILE")); }
    test::TestCompany company;
};

// Each case fills more boxes than its type may store, where that matters, so a column that should
// stay NULL is really tested. The "AB" prefix is given CTCL id "X1" and name "N", yet both end up
// as "~", while its two accounts are kept.
TEST_F(UserIds, EachRecordTypeStoresItsOwnColumns) {
    const struct {
        const char* what;
        UserIdType type;
        UserIdForm userIdForm;
        QString row;
    } cases[] = {
        {"terminal user id, codes trimmed, name and CTCL id as typed", UserIdType::BranchId,
         userIdForm("MCX", "  T101 ", " 4000123 ", " C1 ", "PRO1 ", " Desk 1"), "T101|C1|N|PRO1|MCX|~| Desk 1| 4000123 "},
        {"terminal user id with every optional box empty", UserIdType::BranchId, userIdForm("MCX", "T102"),
         "T102|~|N|~|MCX|~|~|~"},
        {"valid branch keeps nothing but its code", UserIdType::ValidBranch,
         userIdForm("MCX", "BR7", "X1", "C1", "PRO1", "N"), "BR7|~|N|~|MCX|A|~|~"},
        {"client code prefix with both accounts", UserIdType::Prefix, userIdForm("NCDEX", "AB", "X1", "C1", "PRO1", "N"),
         "AB|C1|N|PRO1|NCDEX|P|~|~"},
        {"valid client code", UserIdType::ValidPrefix, userIdForm("MCX", "CL9", {}, "C1"), "CL9|~|N|~|MCX|V|~|~"},
        {"margin prefix takes whatever the pro box holds", UserIdType::MarginPrefix,
         userIdForm("MCX", "MG", {}, "C2", "PRO1"), "MG|C2|N|PRO1|MCX|M|~|~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the rows and the messages have to go: the case expects exactly one stored row and
        // exactly one message.
        clearTable();
        ui().clear();
        EXPECT_EQ(SaveUserId(s(), c.type, c.userIdForm), SaveUserIdResult::Inserted);
        EXPECT_EQ(storedRows(company), QStringList{c.row});
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, "Successfully Updated");
        EXPECT_EQ(ui().messages[0].caption, "Message");
        EXPECT_EQ(ui().messages[0].icon, MsgIcon::Information);
    }
}

TEST_F(UserIds, TerminalUserIdIsOneRowPerCtclIdAndARowWithout) {
    EXPECT_EQ(SaveUserId(s(), UserIdType::BranchId, userIdForm("MCX", "T1", {}, "C1", {}, "FLOOR")),
              SaveUserIdResult::Inserted);
    EXPECT_EQ(SaveUserId(s(), UserIdType::BranchId, userIdForm("MCX", "T1", "CT9", {}, "PRO1")), SaveUserIdResult::Inserted);
    // The second save left the first row alone because its CTCL id differs, and its own empty
    // client box became NULL instead of taking over C1 from the other row.
    EXPECT_EQ(storedRows(company), (QStringList{"T1|C1|N|~|MCX|~|FLOOR|~", "T1|~|N|PRO1|MCX|~|~|CT9"}));

    // With "CTCL Id" empty only the row without one changes; blanks around the code find it all the same.
    EXPECT_EQ(SaveUserId(s(), UserIdType::BranchId, userIdForm("MCX", "  T1  ", {}, "C2", "PRO1", {})),
              SaveUserIdResult::Updated);
    // The update also wipes what is now empty: FLOOR turns into NULL because the form carried no
    // name, while the CT9 row is untouched.
    EXPECT_EQ(storedRows(company), (QStringList{"T1|C2|N|PRO1|MCX|~|~|~", "T1|~|N|PRO1|MCX|~|~|CT9"}));

    // The same user id in another exchange is a row of its own.
    EXPECT_EQ(SaveUserId(s(), UserIdType::BranchId, userIdForm("NCDEX", "T1", {}, "C1")), SaveUserIdResult::Inserted);
    EXPECT_EQ(storedRows(company).size(), 3);
}

// Prefix and margin prefix are given the same form with an empty pro box. The prefix writes that
// box, so PRO1 becomes NULL; the margin prefix leaves the column alone on an update, so its PRO1
// survives.
TEST_F(UserIds, SavingAgainChangesOnlyWhatTheTypeWrites) {
    addRow(company, "AB|C1|N|PRO1|MCX|P");
    addRow(company, "MG|C1|N|PRO1|MCX|M");
    addRow(company, "BR|~|N|~|MCX|A");
    addRow(company, "CL|~|N|~|MCX|V");
    EXPECT_EQ(SaveUserId(s(), UserIdType::Prefix, userIdForm("MCX", "AB", {}, "C2", {})), SaveUserIdResult::Updated);
    EXPECT_EQ(SaveUserId(s(), UserIdType::MarginPrefix, userIdForm("MCX", "MG", {}, "C2", {})), SaveUserIdResult::Updated);
    // The two valid-code types have nothing to update besides the code itself, so a second save
    // reports the row as already listed. " CL " finds "CL", which shows that the code is trimmed
    // before the comparison.
    EXPECT_EQ(SaveUserId(s(), UserIdType::ValidBranch, userIdForm("MCX", "BR")), SaveUserIdResult::AlreadyListed);
    EXPECT_EQ(SaveUserId(s(), UserIdType::ValidPrefix, userIdForm("MCX", " CL ")), SaveUserIdResult::AlreadyListed);
    EXPECT_EQ(storedRows(company), (QStringList{"AB|C2|N|~|MCX|P|~|~", "BR|~|N|~|MCX|A|~|~", "CL|~|N|~|MCX|V|~|~",
                                                "MG|C2|N|PRO1|MCX|M|~|~"}));
    // A valid code already listed writes nothing, and no box claims it did.
    EXPECT_EQ(ui().texts(),
              (QStringList{"Successfully Updated", "Successfully Updated", "Already Exists", "Already Exists"}));
}

// A code of blanks counts as empty, since it is trimmed first. The check comes before the type is
// considered, as all five types give the same result for both save and delete, and no message is
// shown.
TEST_F(UserIds, SaveWithoutExchangeOrCodeDoesNothing) {
    for (const UserIdForm& f : {userIdForm({}, "T1", {}, "C1"), userIdForm("MCX", {}, {}, "C1"), userIdForm("MCX", "   ", "X", "C1")}) {
        for (UserIdType t : {UserIdType::BranchId, UserIdType::ValidBranch, UserIdType::Prefix, UserIdType::ValidPrefix,
                             UserIdType::MarginPrefix}) {
            EXPECT_EQ(SaveUserId(s(), t, f), SaveUserIdResult::Ignored);
            EXPECT_EQ(DeleteUserId(s(), t, f), 0);
        }
    }
    EXPECT_TRUE(storedRows(company).empty());
    EXPECT_TRUE(ui().messages.empty());
}

// Each form breaks one limit by a single character: an eleven-character code, a CTCL id of 26 and
// an eleven-character name, against columns of 10, 25 and 10. The database error reaches the
// caller, so neither a row nor a success message may be left behind.
TEST_F(UserIds, ValueLongerThanItsColumnIsRefusedAndNothingIsWritten) {
    for (const UserIdForm& f : {userIdForm("MCX", "T1234567890"), userIdForm("MCX", "T1", QString(26, 'X')),
                                userIdForm("MCX", "T1", {}, {}, {}, "NAME-ELEVEN")}) {
        EXPECT_THROW(SaveUserId(s(), UserIdType::BranchId, f), DbError);
    }
    EXPECT_TRUE(storedRows(company).empty());
    EXPECT_TRUE(ui().messages.empty());
}

// The look-up result tells three things apart: a box filled from the row, a box cleared because no
// row matched, and a box the record type does not show, which keeps what it held.
TEST_F(UserIds, LookUpFillsTheBoxesItsRecordTypeShows) {
    addRow(company, " T1 | C1 |N|PRO1 |MCX|~| Desk |~");
    addRow(company, "T1|C2|N|~|MCX|~|~|CT9");
    addRow(company, "T2|ZZ|N|~|MCX");
    addRow(company, "AB|C1|N|PRO1|MCX|P");
    addRow(company, "MG|C2|N|PRO1|MCX|M");
    addRow(company, "BR|C1|N|PRO1|MCX|A");
    // The old values are markers. "OLDPRO" in a result means the look-up did not touch that box,
    // whereas an empty string means it cleared it; with empty starting values the two could not be
    // told apart.
    const UserIdForm typed = [] {
        UserIdForm f = userIdForm("MCX", "", "", "OLD", "OLDPRO", "OLDNAME");
        f.clientName = "OLD NAME";
        return f;
    }();
    const auto with = [&](const QString& code, const QString& ctcl) {
        UserIdForm f = typed;
        f.code = code;
        f.ctclId = ctcl;
        return f;
    };
    const struct {
        const char* what;
        UserIdType type;
        UserIdForm in;
        QStringList out;  // ctcl, client, name, pro, idName
    } cases[] = {
        {"row without CTCL id, trimmed",
         UserIdType::BranchId,
         with("T1", ""),
         {"", "C1", "FIRST CLIENT", "PRO1", "Desk"}},
        {"row of the CTCL id", UserIdType::BranchId, with("  T1", "CT9"), {"CT9", "C2", "SECOND CLIENT", "", ""}},
        {"unknown account gives no name", UserIdType::BranchId, with("T2", ""), {"", "ZZ", "", "", ""}},
        {"no such CTCL id clears as REF", UserIdType::BranchId, with("T1", "CT0"), {"CT0", "", "", "", ""}},
        {"empty code matches nothing", UserIdType::BranchId, with("", ""), {"", "", "", "", ""}},
        {"another exchange's type", UserIdType::Prefix, with("T1", ""), {"", "", "", "", ""}},
        {"prefix fills both accounts",
         UserIdType::Prefix,
         with("AB", "X"),
         {"X", "C1", "FIRST CLIENT", "PRO1", "OLDNAME"}},
        {"margin prefix fills the account only",
         UserIdType::MarginPrefix,
         with("MG", ""),
         {"", "C2", "SECOND CLIENT", "OLDPRO", "OLDNAME"}},
        {"valid branch changes nothing",
         UserIdType::ValidBranch,
         with("BR", ""),
         {"", "OLD", "OLD NAME", "OLDPRO", "OLDNAME"}},
        {"valid prefix changes nothing",
         UserIdType::ValidPrefix,
         with("NONE", ""),
         {"", "OLD", "OLD NAME", "OLDPRO", "OLDNAME"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UserIdForm f = ShowUserIdData(s(), c.type, c.in);
        // For the margin prefix "MG" this gives C2 and its name from the row but still OLDPRO,
        // although the row holds PRO1, because that type does not read the pro column.
        EXPECT_EQ((QStringList{f.ctclId, f.clientId, f.clientName, f.proClient, f.idName}), c.out);
        // The code comes back exactly as typed, blanks included: "  T1" matches the stored " T1 "
        // or "T1" but is not rewritten in the box.
        EXPECT_EQ(f.code, c.in.code);
        EXPECT_EQ(f.exchange, "MCX");
    }
}

TEST_F(UserIds, DeleteRemovesOnlyTheRowsTheBoxesName) {
    // Eight rows share the code T1 and differ in exchange, record type, CTCL id or accounts, so a
    // delete that ignores one of these would take a neighbour with it. The cases refer to the rows
    // by their index here.
    const QStringList all{"T1|C1|N|PRO1|MCX|~|~|~",  "T1|C1|N|PRO1|MCX|~|~|X1", "T1|C2|N|~|MCX|~|~|X2",
                          "T1|C1|N|PRO1|NCDEX|~|~|~", "T1|~|N|~|MCX|A|~|~",      "T1|~|N|~|MCX|V|~|~",
                          "T1|C1|N|~|MCX|P|~|~",      "T1|C1|N|~|MCX|M|~|~"};
    const struct {
        const char* what;
        UserIdType type;
        UserIdForm userIdForm;
        QStringList removed;
    } cases[] = {
        {"accounts empty: the row without CTCL id, whatever its accounts", UserIdType::BranchId, userIdForm("MCX", "T1"),
         {all[0]}},
        {"the CTCL id's row", UserIdType::BranchId, userIdForm("MCX", " T1 ", " X2 "), {all[2]}},
        {"a filled account narrows", UserIdType::BranchId, userIdForm("MCX", "T1", "X1", "C2"), {}},
        {"account and pro code both match", UserIdType::BranchId, userIdForm("MCX", "T1", "X1", " C1", "PRO1 "), {all[1]}},
        {"pro code narrows", UserIdType::BranchId, userIdForm("MCX", "T1", {}, {}, "PRO9"), {}},
        {"another exchange", UserIdType::BranchId, userIdForm("NCDEX", "T1"), {all[3]}},
        {"valid branch", UserIdType::ValidBranch, userIdForm("MCX", "T1", "X1", "C9"), {all[4]}},
        {"valid prefix", UserIdType::ValidPrefix, userIdForm("MCX", "T1"), {all[5]}},
        {"client code prefix", UserIdType::Prefix, userIdForm("MCX", "T1"), {all[6]}},
        {"margin prefix", UserIdType::MarginPrefix, userIdForm("MCX", "T1"), {all[7]}},
        {"empty code", UserIdType::BranchId, userIdForm("MCX", ""), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearTable();
        for (const QString& r : all) addRow(company, r);
        // The returned count is checked as well as the table. For CTCL id "X1" with client "C2" it
        // is 0: the row for X1 belongs to C1, so the filled account rules it out.
        EXPECT_EQ(DeleteUserId(s(), c.type, c.userIdForm), c.removed.size());
        // The expected remainder is the full set minus the named rows, sorted because storedRows
        // returns sorted text.
        QStringList left = all;
        for (const QString& r : c.removed) left.removeOne(r);
        left.sort();
        EXPECT_EQ(storedRows(company), left);
    }
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(UserIds, ListAfterAChoiceHoldsOneTypeAndARefreshHoldsTheExchange) {
    for (const char* r : {"T2|C1|N|~|MCX|~|~|~", "T1|C2|N|PRO1|MCX|~|~|X1", "BR|~|N|~|MCX|A", "CL|~|N|~|MCX|V",
                          "AB|C1|N|~|MCX|P", "MG|C1|N|~|MCX|M", "T9|C1|N|~|NCDEX|~"})
        addRow(company, r);
    // T2 was inserted first yet T1 is listed first, so the list is ordered by code and not by
    // insertion.
    EXPECT_EQ(listCodes(UserIdTypeList(s(), UserIdType::BranchId, "MCX")),
              (QStringList{"T1|X1|C2|PRO1|", "T2||C1||"}));
    EXPECT_EQ(listCodes(UserIdTypeList(s(), UserIdType::ValidBranch, "MCX")), QStringList{"BR||||A"});
    EXPECT_EQ(listCodes(UserIdTypeList(s(), UserIdType::ValidPrefix, "MCX")), QStringList{"CL||||V"});
    // For "Branch Id" a refresh is wider than the list after a choice: it returns every record
    // type of the exchange, six rows here. For the prefix types it still holds only their own
    // rows.
    EXPECT_EQ(listCodes(UserIdRefreshList(s(), UserIdType::BranchId, "MCX")),
              (QStringList{"AB||C1||P", "BR||||A", "CL||||V", "MG||C1||M", "T1|X1|C2|PRO1|", "T2||C1||"}));
    EXPECT_EQ(listCodes(UserIdRefreshList(s(), UserIdType::Prefix, "MCX")), QStringList{"AB||C1||P"});
    EXPECT_EQ(listCodes(UserIdRefreshList(s(), UserIdType::MarginPrefix, "MCX")), QStringList{"MG||C1||M"});
    // With no exchange given the result is empty, not the rows of all exchanges.
    EXPECT_TRUE(UserIdRefreshList(s(), UserIdType::BranchId, "").empty());
}

TEST_F(UserIds, UserIdListFiltersByTypeAndSearchedColumn) {
    for (const char* r : {"ab1|C1|N|pro1|MCX|~|DESK", "AB2|C1|N|XPRO|MCX", "abz|~|N|~|MCX|A", "AC|C1|N|PRO2|MCX",
                          "AB9|C1|N|PRO1|NCDEX", "A_1|C1|N|~|MCX"})
        addRow(company, r);
    // Prints code, client, record type, pro client and name, and sorts them, so this test says
    // nothing about the order of the list. The sort is by character code, which puts "AC" before
    // "A_1" and both before "ab1".
    const auto codes = [&](const QString& ex, const QString& type, const QString& column, const QString& text) {
        QStringList out;
        for (const UserIdHelpRow& r : UserIdHelpList(s(), ex, type, userIdSearchOf(column), text))
            out << QStringList{r.code, r.clientId, r.recordType, r.proClient, r.idName}.join('|');
        out.sort();
        return out;
    };
    // An empty type selects the rows whose record type is NULL, not all types, so "abz" of type A
    // is missing. AB9 is missing because it belongs to another exchange.
    EXPECT_EQ(codes("MCX", "", "", ""),
              (QStringList{"AB2|C1||XPRO|", "AC|C1||PRO2|", "A_1|C1|||", "ab1|C1||pro1|DESK"}));
    // The search ignores case and looks at the start of the value: "ab" finds AB2 and ab1. In the
    // next check "PRO" finds PRO2 and pro1 but not XPRO.
    EXPECT_EQ(codes("MCX", "", "UserID", "ab"), (QStringList{"AB2|C1||XPRO|", "ab1|C1||pro1|DESK"}));
    EXPECT_EQ(codes("MCX", "", "ProCode", "PRO"), (QStringList{"AC|C1||PRO2|", "ab1|C1||pro1|DESK"}));
    EXPECT_EQ(codes("MCX", "", "", "ab").size(), 4);         // no column chosen yet
    EXPECT_EQ(codes("MCX", "", "Client", "ab").size(), 4);   // a column the box does not offer
    EXPECT_EQ(codes("MCX", "A", "UserID", "AB"), QStringList{"abz||A||"});
    EXPECT_TRUE(codes("", "", "", "").empty());
    // Quotes and semicolons in the search text are compared as plain characters, so nothing
    // matches and the six rows are still there afterwards.
    EXPECT_TRUE(codes("MCX", "", "UserID", "'; DELETE FROM x; --").empty());
    EXPECT_EQ(storedRows(company).size(), 6);
}

TEST_F(UserIds, WindowOpensOnTheToolbarExchangeAndFollowsTheRecordType) {
    for (const char* r : {"T1|C1|N|~|NCDEX|~", "BR|~|N|~|NCDEX|A", "CL|~|N|~|NCDEX|V", "T2|C1|N|~|MCX|~"})
        addRow(company, r);
    // Must be set before the window is built, since the window takes its starting exchange and its
    // first list from the session.
    s().exchange = "NCDEX";
    cruser w(s());
    EXPECT_EQ(w.windowTitle(), "Branch Id Maintenance");
    auto* fp = w.findChild<QTableWidget*>("fp");
    auto* a = w.findChild<QLineEdit*>("Text2");
    auto* pro = w.findChild<QLineEdit*>("Text4");
    auto* name = w.findChild<QLineEdit*>("Text3");
    ASSERT_TRUE(fp && a && pro && name);
    EXPECT_EQ(w.findChild<QComboBox*>("Combo1")->currentText(), "NCDEX");
    EXPECT_TRUE(w.findChild<QRadioButton*>("Option1")->isChecked());
    EXPECT_EQ(test::gridRows(fp), QStringList{"T1||C1||"});
    EXPECT_TRUE(a->isEnabled() && pro->isEnabled());

    // Refilled before each step, so an empty box afterwards can only come from the click on that
    // option and not from an earlier one.
    const auto fill = [&] {
        a->setText("C1");
        name->setText("FIRST CLIENT");
        pro->setText("PRO1");
    };
    // The steps run in sequence on one window, so each starts from the state the previous one
    // left. That is how "Option3" and "Option5" can show that they leave the list alone: it still
    // holds the row from "Option2".
    const struct {
        const char* option;
        bool accountOn, proOn, kept;
        QStringList list;
    } steps[] = {
        {"Option2", false, false, false, {"BR||||A"}},
        {"Option3", true, true, true, {"BR||||A"}},  // the list stays as it was
        {"Option5", true, false, true, {"BR||||A"}},
        {"Option4", false, false, false, {"CL||||V"}},
        {"Option1", true, true, false, {"T1||C1||"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.option);
        fill();
        w.findChild<QRadioButton*>(step.option)->click();
        // Enabled and kept are separate facts: "Option1" enables both account boxes and still
        // empties them, and "Option5" disables the pro box but keeps its text.
        EXPECT_EQ(a->isEnabled(), step.accountOn);
        EXPECT_EQ(pro->isEnabled(), step.proOn);
        EXPECT_EQ(a->text(), step.kept ? "C1" : "");
        EXPECT_EQ(pro->text(), step.kept ? "PRO1" : "");
        EXPECT_EQ(test::gridRows(fp), step.list);
    }

    // Leaving the exchange box refreshes the list: with "Branch Id", every row of the exchange.
    w.findChild<QComboBox*>("Combo1")->setCurrentText("MCX");
    test::focusOut(w.findChild<QComboBox*>("Combo1"));
    EXPECT_EQ(test::gridRows(fp), QStringList{"T2||C1||"});
}

TEST_F(UserIds, WindowChecksSavesLooksUpAndDeletes) {
    addRow(company, "BR|~|N|~|MCX|A");
    cruser w(s());
    auto* code = w.findChild<QLineEdit*>("Text1");
    auto* ctcl = w.findChild<QLineEdit*>("Text6");
    auto* a = w.findChild<QLineEdit*>("Text2");
    auto* name = w.findChild<QLineEdit*>("Text3");
    auto* pro = w.findChild<QLineEdit*>("Text4");
    auto* idName = w.findChild<QLineEdit*>("Text5");
    auto* fp = w.findChild<QTableWidget*>("fp");

    // Typing turns the code into capitals but keeps the blanks; they are dropped only when the row
    // is stored, as "T7" further down.
    test::typeLetters(code, " t7 ");
    EXPECT_EQ(code->text(), " T7 ");
    test::focusOut(code);
    test::typeLetters(ctcl, "ab1");
    EXPECT_EQ(ctcl->text(), "ab1");  // the CTCL id keeps its case

    // Leaving "A/C Code": empty clears the name, unknown is refused, known shows its name.
    name->setText("STALE");
    test::focusOut(a);
    EXPECT_EQ(name->text(), "");
    EXPECT_TRUE(ui().messages.empty());
    test::typeLetters(a, "zz");
    test::focusOut(a);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, "Invalid Client Code");
    EXPECT_EQ(ui().messages[0].caption, "Information");
    EXPECT_EQ(ui().messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(a->text(), "");
    test::typeLetters(a, "c1");
    test::focusOut(a);
    EXPECT_EQ(name->text(), "FIRST CLIENT");
    test::typeLetters(pro, "nope");
    test::focusOut(pro);
    EXPECT_EQ(ui().texts().last(), "Invalid Client Code");
    EXPECT_EQ(pro->text(), "");
    // A refused pro code empties its own box only. The name shown belongs to "A/C Code" and must
    // stay.
    EXPECT_EQ(name->text(), "FIRST CLIENT");
    test::typeLetters(pro, "pro1");
    test::focusOut(pro);
    // The two messages are the refusals of "zz" and "nope"; leaving a box with a known code adds
    // none.
    EXPECT_EQ(ui().messages.size(), 2u);
    test::typeLetters(idName, "Desk");

    w.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(ui().texts().last(), "Successfully Updated");
    EXPECT_EQ(storedRows(company), (QStringList{"BR|~|N|~|MCX|A|~|~", "T7|C1|N|PRO1|MCX|~|Desk|ab1"}));
    // The accounts, the name and "ID Name" are emptied; the exchange, code and CTCL id stay; the list now holds
    // every row of the exchange.
    EXPECT_EQ((QStringList{code->text(), ctcl->text(), a->text(), name->text(), pro->text(), idName->text()}),
              (QStringList{" T7 ", "ab1", "", "", "", ""}));
    EXPECT_EQ(test::gridRows(fp), (QStringList{"BR||||A", "T7|ab1|C1|PRO1|"}));

    // Leaving the CTCL id looks the row up again.
    test::focusOut(ctcl);
    EXPECT_EQ((QStringList{a->text(), name->text(), pro->text(), idName->text()}),
              (QStringList{"C1", "FIRST CLIENT", "PRO1", "Desk"}));

    // No box takes more than its column holds, so an over-long id never reaches the database.
    ui().clear();
    // Qt cuts text set by code to the maximum length as well, so "T7-TOO-LONG-ID" ends after ten
    // characters.
    code->setText("T7-TOO-LONG-ID");
    idName->setText("A DESK NAMED AT LENGTH");
    EXPECT_EQ(code->text(), "T7-TOO-LON");
    EXPECT_EQ(idName->text(), "A DESK NAM");
    EXPECT_EQ(ctcl->maxLength(), 25);

    // The CTCL id is needed because the stored row has one; with that box empty the delete would
    // look for a T7 row without it. The accounts are emptied since a filled one narrows the
    // delete.
    code->setText("T7");
    ctcl->setText("ab1");
    a->clear();
    pro->clear();
    w.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(storedRows(company), QStringList{"BR|~|N|~|MCX|A|~|~"});
    EXPECT_EQ(test::gridRows(fp), QStringList{"BR||||A"});
    EXPECT_TRUE(ui().messages.empty());  // a delete shows nothing
}

// The trade import books a terminal's trades to the accounts its row names: a code no account holds is refused
// at the save too, as leaving its box refuses it, for Save(F9) runs while the box may still have the focus.
TEST_F(UserIds, ASaveRefusesAnAccountCodeThatNoAccountHolds) {
    // The last two cases mark the limits of the check: a code is refused only if the type would
    // store it. "ZZ" in the pro box of a margin prefix, or in either account box of a valid code,
    // does not stop the save.
    const struct {
        const char* what;
        UserIdType type;
        UserIdForm userIdForm;
        bool saved;
    } cases[] = {
        {"terminal user id to no account", UserIdType::BranchId, userIdForm("MCX", "T1", {}, "ZZ"), false},
        {"terminal user id's pro trades to no account", UserIdType::BranchId, userIdForm("MCX", "T1", "CT9", {}, "ZZ"), false},
        {"client code prefix to no account", UserIdType::Prefix, userIdForm("MCX", "AB", {}, "ZZ", "PRO1"), false},
        {"client code prefix's pro trades to no account", UserIdType::Prefix, userIdForm("MCX", "AB", {}, "C1", "ZZ"), false},
        {"margin prefix to no account", UserIdType::MarginPrefix, userIdForm("MCX", "MG", {}, "ZZ"), false},
        {"the margin prefix's disabled pro box is not read", UserIdType::MarginPrefix, userIdForm("MCX", "MG", {}, "C1", "ZZ"),
         true},
        {"a valid code names no account", UserIdType::ValidPrefix, userIdForm("MCX", "CL9", {}, "ZZ", "ZZ"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearTable();
        ui().clear();
        SaveUserId(s(), c.type, c.userIdForm);
        EXPECT_EQ(storedRows(company).size(), c.saved ? 1 : 0);
        // Comparing the whole message list also shows that a refused save does not add a success
        // message, and that one refusal is told once.
        EXPECT_EQ(ui().texts(), QStringList{c.saved ? "Successfully Updated" : "Invalid Client Code"});
    }

    // F9 pressed while "A/C Code" still has the focus: nothing is stored and the boxes stay.
    clearTable();
    ui().clear();
    cruser w(s());
    auto* code = w.findChild<QLineEdit*>("Text1");
    auto* a = w.findChild<QLineEdit*>("Text2");
    test::typeLetters(code, "t8");
    test::focusOut(code);
    test::typeLetters(a, "zz");
    // Triggering the action moves no focus, so the check on leaving the box does not run and the
    // single refusal must come from the save itself. The action is found by its shortcut, which
    // ties the test to F9.
    for (QAction* action : w.findChildren<QAction*>())
        if (action->shortcut() == QKeySequence(Qt::Key_F9)) action->trigger();
    EXPECT_TRUE(storedRows(company).empty());
    EXPECT_EQ(ui().texts(), QStringList{"Invalid Client Code"});
    EXPECT_EQ(code->text(), "T8");
}

// An account deleted on another workstation after the save's first look and before its hold is refused as one
// no account holds; the box is shown once the save has let go of the other account it held, which a deletion
// of that account would otherwise wait on until OK.
TEST_F(UserIds, AnAccountDeletedAsTheSaveHoldsItIsRefusedOnceTheSaveHasLetGo) {
    // The deletion needs a connection of its own, because two transactions that wait on each
    // other's locks cannot share one.
    Db deleting = company.openSecondConnection(test::uniqueName("deleting"));
    test::HeldWhileTelling held(company);
    std::promise<void> deleted;
    std::thread other([&] {
        // The order is what creates the race: delete without committing, signal the main thread,
        // wait until one session is blocked on a lock, then commit. Committing earlier could let
        // the save's first look see the account gone, and its hold would never be tested.
        Transaction tx(deleting);
        deleting.exec("DELETE FROM " + company.table("PARTYMST") + " WHERE PAR_CODE = 'C2'");
        deleted.set_value();
        test::untilSessionsWaitForALock(company, 1);  // the save's hold waits on the deletion
        tx.commit();
    });
    // Waiting here makes sure the row is already locked when the save starts. Its first look still
    // finds C2, because an uncommitted deletion is not visible to other sessions.
    deleted.get_future().wait();
    const SaveUserIdResult result = SaveUserId(s(), UserIdType::BranchId, userIdForm("MCX", "T1", {}, "C2", "PRO1"));
    // Joined before the expectations so that the deletion is finished when the table and messages
    // are read.
    other.join();
    EXPECT_EQ(result, SaveUserIdResult::Refused);
    EXPECT_EQ(ui().texts(), QStringList{"Invalid Client Code"});
    // One entry stands for one message, and "idle" with no advisory locks means the save's
    // transaction had ended before the box was shown, so PRO1 was no longer held.
    EXPECT_EQ(held.seen.join(" | ").toStdString(), "idle, 0 advisory locks");
    EXPECT_TRUE(storedRows(company).empty());
}

TEST_F(UserIds, WindowOpensTheClientPickerTheListTheReportAndTheMapping) {
    addRow(company, "BR|~|N|~|MCX|A");
    addRow(company, "T1|C1|N|~|MCX");
    addRow(company, "T9|C1|N|~|NCDEX");
    // Stands in for the user: it looks for the row of C2 and clicks it through the picker's own
    // handler, then returns the result the dialog set, so the window sees a real choice.
    ui().onModal("clienthelp", [](QDialog& d) {
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->text() == "C2") static_cast<PickList&>(d).cellClicked(row, 0);
        return d.result();
    });
    // Captured by reference and overwritten each time the list is shown, so it always holds the
    // rows of the latest opening.
    QStringList listed;
    ui().onModal("useridhelp", [&](QDialog& d) {
        listed = test::gridRows(d.findChild<QTableWidget*>("DataGrid1"));
        return int(QDialog::Rejected);
    });

    cruser w(s());
    auto* a = w.findChild<QLineEdit*>("Text2");
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(a->text(), "C2");
    EXPECT_EQ(w.findChild<QLineEdit*>("Text3")->text(), "SECOND CLIENT");

    w.findChild<QPushButton*>("Command6")->click();
    EXPECT_EQ(listed, QStringList{"T1|C1|||"});
    EXPECT_EQ(a->text(), "C2");  // the list hands nothing back
    // The list follows the chosen record type: with "Option2" it holds the BR row of type A, where
    // before it held T1, whose type is NULL.
    w.findChild<QRadioButton*>("Option2")->click();
    w.findChild<QPushButton*>("Command6")->click();
    EXPECT_EQ(listed, QStringList{"BR||A||"});

    w.findChild<QPushButton*>("Command4")->click();
    EXPECT_EQ(ui().modalsShown.last(), "CRUSER_PRINT");
    for (QAction* action : w.findChildren<QAction*>())
        if (action->text() == "UserID-Client Mapping") action->trigger();
    EXPECT_EQ(ui().modalsShown.last(), "cruser_client");
}

// Needs no search button: each change of the text alters the grid at once. The row in NCDEX never
// counts, as the window is opened for MCX.
TEST_F(UserIds, UserIdListSearchesAsItIsTyped) {
    for (const char* r : {"AB1|C1|N|PRO1|MCX|~|DESK", "XY|C2|N|ABC|MCX", "AB2|C1|N|~|NCDEX"}) addRow(company, r);
    useridhelp w(s(), "MCX", "");
    EXPECT_EQ(w.windowTitle(), "Branch UserId List");
    auto* grid = w.findChild<QTableWidget*>("DataGrid1");
    auto* column = w.findChild<QComboBox*>("Combo1");
    auto* text = w.findChild<QLineEdit*>("Text1");
    EXPECT_EQ(column->currentText(), "");
    QStringList headings;
    for (int c = 0; c < grid->columnCount(); ++c) headings << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{"UserId", "A/c Code", "Type", "ProClient", "IDNAME"}));
    EXPECT_EQ(grid->rowCount(), 2);
    // "ab" would leave one row if the user id were searched, so two rows prove that the text is
    // ignored until a column is chosen.
    text->setText("ab");
    EXPECT_EQ(grid->rowCount(), 2);  // no column chosen: not narrowed
    column->setCurrentIndex(column->findText("UserID"));
    text->setText("a");
    EXPECT_EQ(test::gridRows(grid), QStringList{"AB1|C1||PRO1|DESK"});
    column->setCurrentIndex(column->findText("ProCode"));
    // The same letters now test the pro code: XY is found through its pro client ABC, while AB1
    // drops out even though its user id starts with them.
    text->setText("ab");
    EXPECT_EQ(test::gridRows(grid), QStringList{"XY|C2||ABC|"});
    emit grid->cellClicked(0, 0);
    EXPECT_EQ(w.result(), 0);  // choosing a row does not close the list
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// "Client Help" of the terminal id window opens the client list; a choice fills the code and name, backing out
// leaves them as they were.
TEST_F(UserIds, ClientHelpFillsTheAccountFromTheClientList) {
    cruser w(s());
    auto* code = w.findChild<QLineEdit*>("Text2");
    auto* name = w.findChild<QLineEdit*>("Text3");
    auto* help = w.findChild<QPushButton*>("Command1");
    ASSERT_TRUE(code && name && help);

    // The first answer picks C2, so the boxes hold known values before the second opening; without
    // that, a cancel that cleared them could not be told from one that left them alone.
    ui().onModal("clienthelp", [](QDialog& d) {
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->text() == "C2") static_cast<PickList&>(d).cellClicked(row, 0);
        return d.result();
    });
    help->click();
    EXPECT_EQ(code->text(), "C2");
    EXPECT_EQ(name->text(), "SECOND CLIENT");

    // Replaces the earlier answer with a cancel, after which code and name must still be those of
    // C2.
    ui().onModal("clienthelp", [](QDialog&) { return int(QDialog::Rejected); });
    help->click();
    EXPECT_EQ(code->text(), "C2");
    EXPECT_EQ(name->text(), "SECOND CLIENT");
}

}  // namespace
}  // namespace tarvex
