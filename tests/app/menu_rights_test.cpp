/*
 * Runs the menu rights against a test company's database, where an MNUFILE row ties a user and a
 * caption to an id and a rights text. The usual path is to make sure the table exists, put a user
 * and grade into the session, let RegisterMenus add the rows that user lacks, and ask
 * menuItemsLocked which captions are closed. The session is shared state: both calls work for
 * whoever was signed in last. CommandUserRefusal takes its user as an argument instead and judges
 * one item for a command.
 */
#include "app/menu_model.h"
#include "app/menu_rights.h"
#include "common/db_helpers.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvex {
namespace {

// The defaulted comparison covers all four fields, so comparing two lists of rows notices a
// changed id or rights text as well as an added or removed row.
struct RightsRow {
    QString id, name, user, rights;
    bool operator==(const RightsRow&) const = default;
};

// Every MNUFILE row, in a fixed order so two readings compare.
std::vector<RightsRow> allRows(test::TestCompany& c) {
    std::vector<RightsRow> out;
    for (const Row& r : c.db().rows("SELECT MNUID, MNUNAME, USERID, SECTYPE FROM " + c.table("MNUFILE") +
                                    " ORDER BY USERID, MNUNAME, MNUID, SECTYPE"))
        out.push_back({r.text("MNUID"), r.text("MNUNAME"), r.text("USERID"), r.text("SECTYPE")});
    return out;
}

// Keys one user's rows by caption. The user is matched here in C++, where QString compares case
// sensitively, so "clerk1" and "CLERK1" stay apart. A second row for a caption is reported as a
// failure and then replaces the first in the map.
std::map<QString, RightsRow> rowsOf(test::TestCompany& c, const QString& user) {
    std::map<QString, RightsRow> out;
    for (const RightsRow& r : allRows(c))
        if (r.user == user) {
            EXPECT_FALSE(out.count(r.name)) << "two rows for " << r.name.toStdString();
            out[r.name] = r;
        }
    return out;
}

// Sets just the two session fields the rights code is tested with. No password is checked, and the
// user needs no USERFILE row.
void signIn(test::TestCompany& c, const QString& user, const QString& grade) {
    c.session().LoginUserId = user;
    c.session().LoginUserGrade = grade;
}

// rights is a QVariant so that a test can store a null SECTYPE, which a QString parameter could
// not tell clearly from an empty text.
void addRow(test::TestCompany& c, const QString& id, const QString& caption, const QString& user,
            const QVariant& rights) {
    c.db().exec("INSERT INTO " + c.table("MNUFILE") +
                    " (MNUID, MNUNAME, USERID, SECTYPE) VALUES ($1::text, $2::text, $3::text, $4::text)",
                {id, caption, user, rights});
}

class MenuRights : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so this runs before every body and the tests
    // can write to MNUFILE at once.
    void SetUp() override { ensureMenuRightsTable(company.session()); }
    test::TestCompany company;
};

// An administrator's grade gives it open rights where it has no row yet, as its first sign-in would; a row it has
// binds it as the main menu binds it.
TEST_F(MenuRights, ACommandRunsOnlyForAUserWhoExistsAndHoldsItsWindowsRight) {
    // RECORDID holds the grade: '00' is the administrator's and '01' an ordinary user's. Boss is
    // given no rights rows below, which is the case where the grade alone opens the command.
    company.db().exec("INSERT INTO " + company.table("USERFILE") + " (USERID, RECORDID) VALUES ('Boss', '00'),"
                      " ('Clerk', '01'), ('Locked', '01'), ('NoRow', '01'), ('MenuLocked', '01'),"
                      " ('BossLocked', '00'), ('BossMenu', '00'), ('BossOpen', '00')");
    addRow(company, "B", "&Process", "Clerk", "000");
    addRow(company, "B01", "Trade Import", "Clerk", "000");
    addRow(company, "B01", "Trade Import", "Locked", "111");
    // NoRow holds an open row, but for another item. A right to one item of a menu says nothing
    // about its neighbours, so "Trade Import" is refused.
    addRow(company, "B02", "Bill Posting(MTM+Expiry)", "NoRow", "000");
    // The menu above the item locks it, as in the main menu.
    addRow(company, "B", "&Process", "MenuLocked", "001");
    addRow(company, "B01", "Trade Import", "MenuLocked", "000");
    // An administrator's grade does not override a stored lock, whether it is on the item, as
    // here, or on the menu above it, as for BossMenu.
    addRow(company, "B01", "Trade Import", "BossLocked", "111");
    addRow(company, "B", "&Process", "BossMenu", "001");
    addRow(company, "B", "&Process", "BossOpen", "000");
    // "110" ends in 0, so it does not lock, even though its first two digits are set.
    addRow(company, "B01", "Trade Import", "BossOpen", "110");
    // "clerk" is refused as unknown although "Clerk" exists, because user ids are matched with
    // their case. That refusal has its own wording, so a mistyped user is not mistaken for a
    // missing right.
    const struct {
        const char* user;
        const char* refusal;  // empty: may run it
    } cases[] = {
        {"Boss", ""},
        {"Clerk", ""},
        {"Locked", "User Locked may not use \"Trade Import\"."},
        {"NoRow", "User NoRow may not use \"Trade Import\"."},
        {"MenuLocked", "User MenuLocked may not use \"Trade Import\"."},
        {"BossLocked", "User BossLocked may not use \"Trade Import\"."},
        {"BossMenu", "User BossMenu may not use \"Trade Import\"."},
        {"BossOpen", ""},
        {"clerk", "No user clerk in this company: name one with --user."},
        {"Nobody", "No user Nobody in this company: name one with --user."},
    };
    for (const auto& c : cases) {
        // No value means the user may run the command. value_or turns that into the empty text
        // used in the table.
        const std::optional<QString> refusal = CommandUserRefusal(company.session(), c.user, "Trade Import");
        EXPECT_EQ(refusal.value_or("").toStdString(), c.refusal) << c.user;
        if (!refusal) {
            // A permitted user also becomes the session's user, so the command then runs under
            // that id. The cases share one session, so Clerk has to replace Boss here.
            EXPECT_EQ(company.session().LoginUserId, c.user);
        }
    }
}

TEST_F(MenuRights, CreatesTheTableOnlyWhenMissing) {
    // SetUp has already created the table, so it is dropped to reach the state in which it is
    // missing.
    company.db().exec("DROP TABLE " + company.table("MNUFILE"));
    ASSERT_FALSE(TableExists(company.session(), "MNUFILE"));
    ensureMenuRightsTable(company.session());
    ASSERT_TRUE(TableExists(company.session(), "MNUFILE"));
    for (const char* column : {"MNUID", "MNUNAME", "USERID", "SECTYPE"})
        EXPECT_TRUE(ColumnExists(company.session(), "MNUFILE", column)) << column;

    addRow(company, "A", "&Masters", "ADMIN", "000");
    // The second call meets an existing table that holds a row. The row surviving shows that the
    // table is neither dropped nor emptied.
    ensureMenuRightsTable(company.session());
    EXPECT_EQ(allRows(company).size(), 1u);
}

TEST_F(MenuRights, NewOrdinaryUserGetsEveryItemLockedButExit) {
    signIn(company, "Clerk1", "01");
    const QStringList captions = mainMenuCaptions();
    RegisterMenus(company.session(), captions);

    const auto rows = rowsOf(company, "Clerk1");
    // One row per caption with none left over. This holds because the captions are unique.
    ASSERT_EQ(rows.size(), static_cast<size_t>(captions.size()));
    for (const QString& caption : captions) {
        ASSERT_TRUE(rows.count(caption)) << caption.toStdString();
        // Exit is left open so that a user with everything else locked can still leave the
        // program. Its default is the single digit "0", not "000".
        EXPECT_EQ(rows.at(caption).rights, caption == "E&xit" ? "0" : "111") << caption.toStdString();
    }

    // An id is a letter for the bar menu followed by the item's place in that menu. Nesting does
    // not restart the count: the sub-menu is F14 and its item is F15. The letters do not simply
    // follow the bar, since "&Security" stands seventh but has M.
    const std::vector<std::pair<QString, QString>> ids = {
        {"&Masters", "A"},         {"Contract Specification", "A01"}, {"UserId Maintenance", "A02"},
        {"Holiday Master", "A21"}, {"&Process", "B"},                  {"Trade Import", "B01"},
        {"Client Day Obligation", "B16"}, {"Financial", "C"},          {"&Bills", "D"},
        {"Bill Summary", "D04"},   {"MIS", "F"},                       {"FMC Inspection Reports", "F14"},
        {"Register of Transactions", "F15"}, {"&Voucher", "G"},        {"&Margins", "H"},
        {"&Reports", "I"},         {"Contract Note Parameters", "I02"}, {"Lot Recocilation", "I22"},        {"&Utilities", "J"},
        {"Security", "J16"},       {"Password Change", "J17"},         {"-LOGO", "J19"},
        {"E&xit", "K"},            {"&About", "L"},                    {"About Tarvex", "L01"},
        {"Information", "L02"},    {"&Security", "M"},                 {"Scrip Detail", "M01"},
        {"Scrip Merging", "M07"},
    };
    for (const auto& [caption, id] : ids) EXPECT_EQ(rows.at(caption).id, id) << caption.toStdString();
    // The letters skip E: "&Bills" has D and the next menu, "MIS", has F.
    for (const auto& [caption, row] : rows) EXPECT_FALSE(row.id.startsWith('E')) << caption.toStdString();

    const std::vector<bool> locked = menuItemsLocked(company.session(), captions);
    ASSERT_EQ(locked.size(), static_cast<size_t>(captions.size()));
    // The answers come back in the order of the captions passed in, so the two lists are read by
    // the same index.
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(locked[i], captions[i] != "E&xit") << captions[i].toStdString();
}

TEST_F(MenuRights, AdministratorGetsEverythingOpenIncludingExit) {
    signIn(company, "ADMIN", "00");
    const QStringList captions = mainMenuCaptions();
    RegisterMenus(company.session(), captions);

    const auto rows = rowsOf(company, "ADMIN");
    ASSERT_EQ(rows.size(), static_cast<size_t>(captions.size()));
    // The administrator's Exit row is "000" like the rest, where an ordinary user's is "0".
    // Neither text locks.
    for (const auto& [caption, row] : rows) EXPECT_EQ(row.rights, "000") << caption.toStdString();
    for (bool l : menuItemsLocked(company.session(), captions)) EXPECT_FALSE(l);
}

TEST_F(MenuRights, LaterSignInsAddNothingAndKeepEditedRights) {
    signIn(company, "Clerk1", "01");
    const QStringList captions = mainMenuCaptions();
    RegisterMenus(company.session(), captions);
    company.db().exec("UPDATE " + company.table("MNUFILE") +
                      " SET SECTYPE = '000' WHERE MNUNAME IN ('&Reports', 'Trial Balance')");
    // Locking Exit by hand goes against its default, so a RegisterMenus that restored defaults
    // would be caught on this row too.
    company.db().exec("UPDATE " + company.table("MNUFILE") + " SET SECTYPE = '001' WHERE MNUNAME = 'E&xit'");
    // Taken after the edits, so the comparisons below prove that the edited values survive, not
    // just that the number of rows stays the same.
    const auto before = allRows(company);

    RegisterMenus(company.session(), captions);
    EXPECT_EQ(allRows(company), before);

    // Even as an administrator now: the grade only picks the defaults of new rows.
    signIn(company, "Clerk1", "00");
    RegisterMenus(company.session(), captions);
    EXPECT_EQ(allRows(company), before);

    const auto rows = rowsOf(company, "Clerk1");
    EXPECT_EQ(rows.at("Trial Balance").rights, "000");
    EXPECT_EQ(rows.at("E&xit").rights, "001");
}

TEST_F(MenuRights, AMissingRowComesBackNumberedByItsPlaceInTheMenu) {
    signIn(company, "Clerk1", "01");
    const QStringList captions = mainMenuCaptions();
    RegisterMenus(company.session(), captions);
    company.db().exec("DELETE FROM " + company.table("MNUFILE") +
                      " WHERE MNUNAME IN ('Trial Balance', 'Information')");

    // The grade is changed on purpose: rows put back now get "000", which tells them from the
    // "111" rows of the first sign-in.
    signIn(company, "Clerk1", "00");
    RegisterMenus(company.session(), captions);
    const auto rows = rowsOf(company, "Clerk1");
    ASSERT_EQ(rows.size(), static_cast<size_t>(captions.size()));
    // The number is the item's place in the menu, here ninth under "Financial". It is not the next
    // free number, so a restored row gets back the id it had before.
    EXPECT_EQ(rows.at("Trial Balance").id, "C09");
    EXPECT_EQ(rows.at("Trial Balance").rights, "000");
    EXPECT_EQ(rows.at("Information").id, "L02");
    EXPECT_EQ(rows.at("Contract Specification").rights, "111");
}

TEST_F(MenuRights, UserIdsAndCaptionsCompareExactly) {
    signIn(company, "CLERK1", "01");
    // Places are counted in the list passed in, not in the full main menu, so with these two
    // captions "Conver Price " becomes B01.
    RegisterMenus(company.session(), {"&Process", "Conver Price "});
    addRow(company, "B09", "Conver Price", "clerk1", "000");  // no trailing blank: another caption

    signIn(company, "clerk1", "01");
    RegisterMenus(company.session(), {"&Process", "Conver Price "});
    const auto lower = rowsOf(company, "clerk1");
    // The row added by hand plus the two just registered. The similar caption did not count as the
    // row for "Conver Price ", and the rows of CLERK1 did not count as those of clerk1.
    ASSERT_EQ(lower.size(), 3u);
    EXPECT_EQ(lower.at("Conver Price ").id, "B01");
    EXPECT_EQ(lower.at("Conver Price ").rights, "111");
    EXPECT_EQ(rowsOf(company, "CLERK1").size(), 2u);

    // The row without the blank does not unlock the item that has one.
    EXPECT_EQ(menuItemsLocked(company.session(), {"Conver Price ", "Conver Price"}), (std::vector<bool>{true, false}));
}

TEST_F(MenuRights, NumbersKeepTwoDigitsAndGrowToThree) {
    signIn(company, "Clerk1", "01");
    QStringList captions{"&Bills"};
    // 101 items are enough to pass from two digits to three: "Item 99" is D99 and "Item 100" is
    // D100, with nothing cut off or wrapped round.
    for (int i = 1; i <= 101; ++i) captions << QString("Item %1").arg(i);
    captions << "Item 2";  // the same caption again shares the first one's row
    // A new bar menu in the list starts the count again, so "Item X" is F01 and does not go on
    // from D101.
    captions << "MIS" << "Item X";
    RegisterMenus(company.session(), captions);

    const auto rows = rowsOf(company, "Clerk1");
    // Two menus, 101 numbered items and "Item X" make 104. The repeated "Item 2" adds nothing and
    // keeps D02 from its first place.
    EXPECT_EQ(rows.size(), 104u);
    EXPECT_EQ(rows.at("&Bills").id, "D");
    EXPECT_EQ(rows.at("Item 1").id, "D01");
    EXPECT_EQ(rows.at("Item 2").id, "D02");
    EXPECT_EQ(rows.at("Item 99").id, "D99");
    EXPECT_EQ(rows.at("Item 100").id, "D100");
    EXPECT_EQ(rows.at("Item 101").id, "D101");
    EXPECT_EQ(rows.at("Item X").id, "F01");
}

TEST_F(MenuRights, OnlyALastDigitOfOneLocks) {
    struct Case {
        const char* caption;
        QVariant rights;
        bool locked;
    };
    // Only the end of the text decides, whatever its length: "1" locks just as "001" does, and
    // "110" does not. A null or empty text has no last digit and leaves the item open.
    const std::vector<Case> cases = {
        {"edit only", QString("100"), false},  {"view only", QString("010"), false},
        {"edit and view", QString("110"), false}, {"full lock", QString("001"), true},
        {"everything", QString("111"), true},  {"exit default", QString("0"), false},
        {"short lock", QString("1"), true},    {"no rights", QVariant(), false},
        {"empty rights", QString(""), false},
    };
    QStringList captions;
    for (const Case& c : cases) {
        // The rows share the id Z01 yet give different answers, which shows that the lookup goes
        // by caption and not by MNUID.
        addRow(company, "Z01", c.caption, "Clerk1", c.rights);
        captions << c.caption;
    }
    addRow(company, "Z02", "full lock", "Other", "000");  // another user's row changes nothing
    addRow(company, "Z03", "edit only", "Other", "111");
    captions << "no row at all";

    // RegisterMenus is left out on purpose, since it would add a default row for the caption that
    // must stay without one.
    signIn(company, "Clerk1", "01");
    const std::vector<bool> locked = menuItemsLocked(company.session(), captions);
    ASSERT_EQ(locked.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(locked[i], cases[i].locked) << cases[i].caption;
    // A caption without a row counts as not locked here, while CommandUserRefusal refuses an
    // ordinary user in that state. Calling RegisterMenus first gives the listed captions their
    // rows, so the difference does not arise after a sign-in.
    EXPECT_FALSE(locked.back());
}

}  // namespace
}  // namespace tarvex
