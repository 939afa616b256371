/*
 * Covers the chart of account groups, the windows that edit and pick from it, the transfer of
 * accounts between groups, and users' rights to groups. In GROUPMAST a main group is a row without
 * SUBGROUP, and its sub-groups share its GROUPCD; accounts in PARTYMST refer to both by
 * description, not by number. That is why adding checks names across the chart, and why deletion
 * looks for accounts first. Tests call the functions directly, then drive the windows, and read
 * the tables back with the helpers here. Some run two or more workstations at once to check that
 * changes wait for each other.
 */
#include "masters/account_groups_window.h"
#include "masters/account_groups.h"
#include "masters/register.h"
#include "platform/window_registry.h"
#include "support/test_company.h"
#include "support/scripted_ui.h"
#include "support/workstations.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tarvex {
namespace {

using Numbered = std::vector<std::pair<int, QString>>;

// The sub-groups of a main group as (SUBGROUP, GROUPDES), by number.
Numbered subGroupsOf(test::TestCompany& c, const QString& mainGroup) {
    Numbered out;
    // Joins the table to itself: m finds the main group's row by its description, and g takes the
    // numbered rows with the same GROUPCD. An unknown main group gives an empty list.
    for (const Row& r : c.db().rows("SELECT g.SUBGROUP, g.GROUPDES FROM " + c.table("GROUPMAST") + " g JOIN " +
                                        c.table("GROUPMAST") +
                                        " m ON m.GROUPCD = g.GROUPCD AND m.SUBGROUP IS NULL"
                                        " WHERE m.GROUPDES = $1::text AND g.SUBGROUP IS NOT NULL ORDER BY 1, 2",
                                    {mainGroup}))
        out.emplace_back(static_cast<int>(r.integer("SUBGROUP")), r.text("GROUPDES"));
    // Ordered by number, so back() is the sub-group with the highest number, which is the one just
    // added.
    return out;
}

// Counts main groups and sub-groups together, so one sub-group added or deleted changes it by
// exactly one.
int groupRowCount(test::TestCompany& c) {
    return c.db().scalar("SELECT count(*) FROM " + c.table("GROUPMAST")).toInt();
}

// The code serves as the name too. Both group columns take descriptions, as the application stores
// them, and nothing here checks that the chart holds such groups.
void addGroupAccount(test::TestCompany& c, const QString& code, const QString& main, const QString& sub) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1)"
                " VALUES ($1::text, $1::text, $2::text, $3::text)",
                {code, main, sub});
}

// Searches every level of the tree for exactly this text, capitals included, and gives nullptr
// when no item has it.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.back();  // a sub-group named like its main group is the later one
}

class AccountGroups : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    test::TestCompany company;
};

TEST_F(AccountGroups, SubGroupsAreNumberedOneAboveTheHighestLeft) {
    // Each step works on the chart the previous one left, so the order of the list is part of the
    // test.
    struct Step {
        const char* what;  // "add" or "delete"
        QString name;
        Numbered after;
    };
    const std::vector<Step> steps{
        {"add", "One", {{1, "One"}}},
        {"add", "Two", {{1, "One"}, {2, "Two"}}},
        {"add", "Three", {{1, "One"}, {2, "Two"}, {3, "Three"}}},
        {"delete", "Two", {{1, "One"}, {3, "Three"}}},
        {"add", "Four", {{1, "One"}, {3, "Three"}, {4, "Four"}}},  // the gap is not filled
        {"delete", "Four", {{1, "One"}, {3, "Three"}}},
        {"add", "Five", {{1, "One"}, {3, "Three"}, {4, "Five"}}},  // the highest number is given again
    };
    // Deleting Two leaves 3 as the highest, so Four gets 4. Deleting Four brings the highest back
    // to 3, so Five gets 4 again.
    for (const Step& step : steps) {
        SCOPED_TRACE(QString("%1 %2").arg(step.what, step.name).toStdString());
        if (QString(step.what) == "add") EXPECT_EQ(AddSubGroup(s(), "Capital", step.name), AddSubGroupResult::Added);
        else EXPECT_EQ(DeleteSubGroup(s(), false, "Capital", step.name), DeleteSubGroupResult::Deleted);
        // The whole list is compared after each step, which also shows that an add or a deletion
        // does not renumber the others.
        EXPECT_EQ(subGroupsOf(company, "Capital"), step.after);
    }
    EXPECT_TRUE(ui().messages.empty()) << ui().texts().join('|').toStdString();
}

TEST_F(AccountGroups, NamesAreStoredInInitialCapitals) {
    const std::vector<std::pair<QString, QString>> cases{
        {"fixed deposits", "Fixed Deposits"},
        {"PETTY CASH/IMPREST", "Petty Cash/Imprest"},  // a slash starts a new word
        {"cash-in-hand", "Cash-In-Hand"},
    };
    for (const auto& [typed, stored] : cases) {
        ASSERT_EQ(AddSubGroup(s(), "Current Assets", typed), AddSubGroupResult::Added) << typed.toStdString();
        EXPECT_EQ(subGroupsOf(company, "Current Assets").back().second, stored);
    }
}

TEST_F(AccountGroups, AddRefusesANameTheChartHoldsElsewhere) {
    // Taken before the refusals, so the count proves that a refused name leaves no row behind.
    const int before = groupRowCount(company);
    const std::vector<std::pair<QString, QString>> refused{
        {"Capital", "bank accounts"},         // a sub-group of another main group
        {"Current Assets", "BANK ACCOUNTS"},  // a sub-group of the same main group
        {"Loans", "capital"},                 // another main group
    };
    // The typed names differ from the stored ones in capitals, so the comparison has to ignore
    // case.
    for (const auto& [main, name] : refused) {
        SCOPED_TRACE(name.toStdString());
        ui().clear();
        EXPECT_EQ(AddSubGroup(s(), main, name), AddSubGroupResult::Duplicate);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].caption, "Validate");
    }
    EXPECT_EQ(groupRowCount(company), before);
    // A sub-group named like its own main group is what the clients' default sub-group is.
    EXPECT_EQ(AddSubGroup(s(), "Loans", "loans"), AddSubGroupResult::Added);
    // A sub-group's description is no main group: nothing is added under it.
    EXPECT_EQ(AddSubGroup(s(), "Bank Accounts", "Current"), AddSubGroupResult::NotMainGroup);
    // Of the two adds just above, only the one under Loans has stored a row.
    EXPECT_EQ(groupRowCount(company), before + 1);
}

TEST_F(AccountGroups, DeleteRefusesMainGroupsAndSubGroupsInUse) {
    ASSERT_EQ(AddSubGroup(s(), "Current Assets", "Deposits"), AddSubGroupResult::Added);
    ASSERT_EQ(AddSubGroup(s(), "Capital", "Partners"), AddSubGroupResult::Added);
    addGroupAccount(company, "BANK1", "Current Assets", "Bank Accounts");
    // An account counts as using a sub-group only if both its main group and its sub-group match,
    // so this one must not block the deletion under Current Assets.
    addGroupAccount(company, "ODD1", "Capital", "Deposits");  // the same name under another main group
    // Advances is used only by a pending client whose TRF_FLAG is Y, and Partners by one without
    // the flag; only the second blocks deletion.
    ASSERT_EQ(AddSubGroup(s(), "Current Assets", "Advances"), AddSubGroupResult::Added);
    // Client verification on: new clients wait in the pending table until released.
    company.db().exec("INSERT INTO " + company.table("PARTYMST_PENDING") +
                      " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1, TRF_FLAG) VALUES"
                      " ('NEW1', 'NEW1', 'Capital', 'Partners', NULL), ('OLD1', 'OLD1', 'Current Assets', 'Advances', 'Y')");
    // An empty message marks a case where the deletion goes through; the loop then expects no
    // message and one row less. Otherwise it expects one message and an unchanged chart.
    struct Case {
        QString name;
        bool selectionIsMain;
        QString main, sub;
        DeleteSubGroupResult result;
        QString message, caption;
        MsgIcon icon;
    };
    const std::vector<Case> cases{
        {"a main group", true, "", "Capital", DeleteSubGroupResult::NotSubGroup, "Not Sub Group For Deletion ",
         "Message", MsgIcon::Critical},
        {"in use", false, "Current Assets", "Bank Accounts", DeleteSubGroupResult::InUse,
         "Group Code Exist in Client Master", "Validate", MsgIcon::Information},
        {"no longer there", false, "Capital", "Reserves", DeleteSubGroupResult::NotSubGroup,
         "Not Sub Group For Deletion ", "Message", MsgIcon::Critical},
        {"used only under another main group", false, "Current Assets", "Deposits", DeleteSubGroupResult::Deleted,
         "", "", MsgIcon::None},
        {"used by a client awaiting release", false, "Capital", "Partners", DeleteSubGroupResult::InUse,
         "Group Code Exist in Client Master", "Validate", MsgIcon::Information},
        {"used only by a client already released", false, "Current Assets", "Advances", DeleteSubGroupResult::Deleted,
         "", "", MsgIcon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ui().clear();
        // Counted anew for each case, because earlier cases may already have deleted a sub-group.
        const int before = groupRowCount(company);
        EXPECT_EQ(DeleteSubGroup(s(), c.selectionIsMain, c.main, c.sub), c.result);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui().messages.empty());
            EXPECT_EQ(groupRowCount(company), before - 1);
            continue;
        }
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(ui().messages[0].caption, c.caption);
        EXPECT_EQ(ui().messages[0].icon, c.icon);
        EXPECT_EQ(groupRowCount(company), before);
    }
}

// Each workstation adds sub-groups under one main group on its own connection and thread.
TEST_F(AccountGroups, WorkstationsAddingAtOnceGetDistinctNumbers) {
    // Being constexpr, the counts can be read inside the lambda below although it captures
    // nothing.
    constexpr int kWorkstations = 3;
    constexpr int kAdds = 8;
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, kWorkstations, "groups", [](Session& ws, int w) {
            // A refused add throws, so that it comes back in the list of failures instead of
            // passing unnoticed on another thread.
            for (int i = 0; i < kAdds; ++i)
                if (AddSubGroup(ws, "Investments", QString("Fund %1 %2").arg(w).arg(i)) != AddSubGroupResult::Added)
                    throw DbError("", "refused");
        });
    ASSERT_TRUE(failures.empty()) << failures.front();
    const Numbered subs = subGroupsOf(company, "Investments");
    // Three workstations with eight adds each must leave 24 sub-groups.
    ASSERT_EQ(subs.size(), size_t(kWorkstations * kAdds));
    // Nothing is deleted here, so the numbers must run from 1 to 24. Two workstations that read
    // the same highest number would leave a repeated one, and the comparison with i + 1 would
    // fail.
    for (int i = 0; i < static_cast<int>(subs.size()); ++i) EXPECT_EQ(subs[static_cast<size_t>(i)].first, i + 1);
}

TEST_F(AccountGroups, TheWindowAddsUnderTheClickedMainGroupAndShowsItInTheTree) {
    groupmst window(s());
    QTreeWidgetItem* assets = node(window.TreeView1, "Current Assets");
    ASSERT_TRUE(assets);
    EXPECT_EQ(assets->childCount(), 3);
    // Add takes the main group from the last clicked node, so the click has to come first.
    window.nodeClicked(assets);
    window.Text2->setText("fixed deposits");
    // Pressed through the button, which also tests its connection; the later steps call Add and
    // Delete directly.
    window.findChild<QPushButton*>("Command1")->click();
    // The tree is searched again instead of using the old pointer, as the add may have replaced
    // its items.
    assets = node(window.TreeView1, "Current Assets");
    ASSERT_TRUE(assets);
    ASSERT_EQ(assets->childCount(), 4);
    EXPECT_EQ(assets->child(3)->text(0), "Fixed Deposits");  // sub-groups by number
    EXPECT_TRUE(window.Text1->text().isEmpty());
    EXPECT_TRUE(window.Text2->text().isEmpty());

    // Add with a sub-group selected adds nothing and empties the boxes.
    window.nodeClicked(node(window.TreeView1, "Fixed Deposits"));
    window.Text2->setText("More");
    window.Add();
    EXPECT_EQ(subGroupsOf(company, "Current Assets").size(), 4u);
    EXPECT_TRUE(window.Text2->text().isEmpty());

    // Clicked again because the add before it emptied the boxes that hold the selection.
    window.nodeClicked(node(window.TreeView1, "Fixed Deposits"));
    window.Delete();
    EXPECT_EQ(node(window.TreeView1, "Current Assets")->childCount(), 3);
    EXPECT_TRUE(ui().messages.empty()) << ui().texts().join('|').toStdString();
}

TEST_F(AccountGroups, ThePickerHandsBackWhatTheClicksChose) {
    struct Case {
        QString name;
        QStringList clicks;  // node texts; "select" presses "&Select"
        QString Groupcd, maingp, message;
        bool closed;
    };
    // maingp follows each click, while Groupcd is filled only when Select accepts a sub-group. So
    // leaving after a click on Bank Accounts hands back Current Assets and an empty Groupcd.
    // Select with nothing clicked closes the picker with both empty.
    const std::vector<Case> cases{
        {"a sub-group", {"Bank Accounts", "select"}, "Bank Accounts", "Current Assets", "", true},
        {"a main group clicked last", {"Bank Accounts", "Current Assets", "select"}, "", "Current Assets",
         "Main Group Can't Be Selected", false},
        {"the sub-group again after the refusal",
         {"Bank Accounts", "Current Assets", "select", "Cash In Hand", "select"}, "Cash In Hand", "Current Assets",
         "Main Group Can't Be Selected", true},
        {"nothing clicked", {"select"}, "", "", "", true},
        {"left with Exit", {"Bank Accounts"}, "", "Current Assets", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ui().clear();
        // A new picker for each case, so that no earlier click is remembered.
        grouphelp picker(s());
        for (const QString& click : c.clicks) {
            if (click == "select") picker.Select();
            else picker.nodeClicked(node(picker.TreeView1, click));
        }
        // A dialog's result is Rejected until it is accepted, so a picker still open after a
        // refusal counts as not closed.
        EXPECT_EQ(picker.result() == QDialog::Accepted, c.closed);
        EXPECT_EQ(picker.Groupcd, c.Groupcd);
        EXPECT_EQ(picker.maingp, c.maingp);
        EXPECT_EQ(ui().texts().join('|'), c.message);
    }
}

TEST_F(AccountGroups, TransferWritesTheNewGroupsOnlyForAnAccount) {
    addGroupAccount(company, "CASH", "Current Assets", "Cash In Hand");
    // Needs an existing account, since the row is dereferenced unchecked. NULL is shown as <null>
    // to tell it apart from an empty text.
    const auto groupsOf = [this](const QString& code) {
        const Row r = *company.db().firstRow("SELECT GROUPCODE, GROUPLEVEL1 FROM " + company.table("PARTYMST") +
                                                 " WHERE PAR_CODE = $1::text",
                                             {code});
        return r.text("GROUPCODE") + "|" + (r.isNull("GROUPLEVEL1") ? "<null>" : r.text("GROUPLEVEL1"));
    };
    EXPECT_EQ(TransferAccountGroup(s(), "CASH", "Current Assets", "Bank Accounts"), TransferResult::Transferred);
    EXPECT_EQ(groupsOf("CASH"), "Current Assets|Bank Accounts");
    // A transfer without a sub-group is allowed; the empty text is stored as NULL, and the old
    // sub-group does not stay behind.
    EXPECT_EQ(TransferAccountGroup(s(), "CASH", "Capital", ""), TransferResult::Transferred);
    EXPECT_EQ(groupsOf("CASH"), "Capital|<null>");
    EXPECT_EQ(ui().texts(), (QStringList{"Account Successfully Transfered", "Account Successfully Transfered"}));

    ui().clear();
    EXPECT_EQ(TransferAccountGroup(s(), "NOSUCH", "Capital", ""), TransferResult::NoAccount);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_NE(ui().messages[0].text, "Account Successfully Transfered");
    // Still one account: the unknown code was not inserted.
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("PARTYMST")).toInt(), 1);
    EXPECT_EQ(groupsOf("CASH"), "Capital|<null>");
}

// A transfer into a sub-group and the sub-group's deletion on two workstations at once: the later waits for the
// earlier, so that the deletion finds the account and is refused, or the transfer finds the sub-group gone and is
// refused; no account is left in a sub-group that is gone.
TEST_F(AccountGroups, ATransferAndADeletionOfItsSubGroupAtOnceLeaveNoAccountInAMissingSubGroup) {
    const struct {
        const char* why;
        bool deletionFirst;  // the deletion lingers; otherwise the transfer does
        const char* groups;  // the account's sub-group, and whether the chart holds it
        const char* shown;   // by the later one
    } cases[] = {
        {"a deletion while the transfer is not yet committed", false, "Spare|Spare", "Group Code Exist in Client Master"},
        {"a transfer while the deletion is not yet committed", true, "Cash In Hand|Cash In Hand",
         "No Sub Group Spare in Current Assets"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        // Each case has a company of its own, because both the lingering statement and the moved
        // account would otherwise carry over into the next.
        test::TestCompany c;
        addGroupAccount(c, "CASH", "Current Assets", "Cash In Hand");
        ASSERT_EQ(AddSubGroup(c.session(), "Current Assets", "Spare"), AddSubGroupResult::Added);
        // Slows the statement of whichever operation goes first: the DELETE on the chart or the
        // UPDATE of the account.
        test::lingerAfter(c, k.deletionFirst ? "GROUPMAST" : "PARTYMST", k.deletionFirst ? "DELETE" : "UPDATE");
        QStringList shown;
        const std::vector<std::string> failures =
            test::runOnWorkstationsAtOnce(c, 2, "transfer-and-deletion", [&](Session& ws, int w) {
                // Workstation 1 begins only when the other's statement is seen lingering, which
                // makes it the later one in each case.
                if (w == 1) test::untilAStatementLingers(ws);
                // With deletionFirst true, workstation 0 deletes and 1 transfers; with false, 0
                // transfers and 1 deletes.
                if ((w == 0) == k.deletionFirst)
                    DeleteSubGroup(ws, false, "Current Assets", "Spare");
                else
                    TransferAccountGroup(ws, "CASH", "Current Assets", "Spare");
                // Only the later workstation's messages are kept, and they are read after both
                // have ended.
                if (w == 1) shown = static_cast<test::ScriptedUi&>(ws.ui()).texts();
            });
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(c.db().scalarText("SELECT p.GROUPLEVEL1 || '|' || COALESCE(g.GROUPDES, '<none>') FROM " +
                                    c.table("PARTYMST") + " p LEFT JOIN " + c.table("GROUPMAST") +
                                    " g ON g.GROUPDES = p.GROUPLEVEL1 AND g.SUBGROUP IS NOT NULL"),
                  k.groups);
        EXPECT_EQ(shown, QStringList{k.shown});
    }
}

TEST_F(AccountGroups, TheTransferWindowTakesThePickersMainGroupWhenLeftWithExit) {
    addGroupAccount(company, "CASH", "Current Assets", "Cash In Hand");
    acgrouptransfer window(s());
    window.setText("Text1", "CASH");
    // Fills the present groups, Text3 and Text4, from the account code; the new groups go to Text5
    // and Text6.
    window.showgroup();
    EXPECT_EQ(window.text("Text3"), "Current Assets");
    EXPECT_EQ(window.text("Text4"), "Cash In Hand");
    // Stands in for the user: clicks a sub-group of Current Assets and leaves without Select, so
    // the picker has a main group but no sub-group to hand back.
    ui().onModal("grouphelp", [](QDialog& d) {
        auto& picker = static_cast<grouphelp&>(d);
        picker.nodeClicked(node(picker.TreeView1, "Journal Accounts"));
        return int(QDialog::Rejected);
    });
    window.NewGroup();
    EXPECT_EQ(window.text("Text5"), "Current Assets");
    EXPECT_EQ(window.text("Text6"), "");
    // The main group was Current Assets before as well, so the cleared GROUPLEVEL1 is what shows
    // that the transfer was written.
    window.Proceed();
    const Row r = *company.db().firstRow("SELECT GROUPCODE, GROUPLEVEL1 FROM " + company.table("PARTYMST"));
    EXPECT_EQ(r.text("GROUPCODE"), "Current Assets");
    EXPECT_TRUE(r.isNull("GROUPLEVEL1"));
    EXPECT_TRUE(window.text("Text1").isEmpty());  // emptied after the transfer
}

// --- users' group rights ---

using RightRows = std::vector<std::tuple<QString, QString, QString>>;

// GROUPCODE sorts as text here, so "14" comes before "5" in the expected rows.
RightRows rightRows(test::TestCompany& c, const QString& table) {
    RightRows out;
    for (const Row& r : c.db().rows("SELECT USERID, GROUPCODE, GROUPDES FROM " + c.table(table) + " ORDER BY 1, 2, 3"))
        out.emplace_back(r.text("USERID"), r.text("GROUPCODE"), r.text("GROUPDES"));
    return out;
}

// Writes the user name with the capitals given, which lets a test store one user under several
// spellings.
void addRight(test::TestCompany& c, const QString& table, const QString& user, const QString& code,
              const QString& des) {
    c.db().exec("INSERT INTO " + c.table(table) + " (USERID, GROUPCODE, GROUPDES) VALUES ($1::text, $2::text,"
                " $3::text)",
                {user, code, des});
}

// Works on its own copy and sets each tick afresh, so earlier ticks are lost unless named again.
// The caller's list stays as it was loaded.
std::vector<GroupRight> ticked(std::vector<GroupRight> rights, const QStringList& descriptions) {
    for (GroupRight& r : rights) r.ticked = descriptions.contains(r.description);
    return rights;
}

// Keeps the order of the given list, so the expected texts follow the order in which the rights
// were loaded.
QStringList tickedDescriptions(const std::vector<GroupRight>& rights) {
    QStringList out;
    for (const GroupRight& r : rights)
        if (r.ticked) out << r.description;
    return out;
}

TEST_F(AccountGroups, RightsSaveReplacesTheUsersRowsUnderAnyCapitals) {
    s().LoginUserGrade = "00";
    // Both kinds of rights follow the same rules but are stored in separate tables.
    for (const GroupRightsKind kind : {GroupRightsKind::Voucher, GroupRightsKind::OpeningBalance}) {
        const QString table = groupRightsTable(kind);
        SCOPED_TRACE(table.toStdString());
        addRight(company, table, "clerk", "1", "Capital");
        addRight(company, table, "Clerk", "5", "Loans");
        addRight(company, table, "OTHER", "1", "Capital");
        // The rows under clerk and Clerk count as one user's, so both groups come back ticked for
        // CLERK.
        const std::vector<GroupRight> shown = LoadGroupRights(s(), kind, "CLERK");
        EXPECT_EQ(tickedDescriptions(shown), (QStringList{"Capital", "Loans"}));
        // The rows of both spellings go, and the new ones are stored under CLERK. Capital is no
        // longer ticked and disappears, Loans stays, Revenue is added, and OTHER keeps its row.
        ASSERT_EQ(SaveGroupRights(s(), kind, "clerk", ticked(shown, {"Loans", "Revenue"})), SaveRightsResult::Saved);
        EXPECT_EQ(rightRows(company, table),
                  (RightRows{{"CLERK", "14", "Revenue"}, {"CLERK", "5", "Loans"}, {"OTHER", "1", "Capital"}}));
        // Nothing ticked leaves the user no group.
        ASSERT_EQ(SaveGroupRights(s(), kind, "Clerk", ticked(shown, {})), SaveRightsResult::Saved);
        EXPECT_EQ(rightRows(company, table), (RightRows{{"OTHER", "1", "Capital"}}));
    }
}

TEST_F(AccountGroups, RightsSaveRefusalsLeaveTheOldRows) {
    const QString table = groupRightsTable(GroupRightsKind::OpeningBalance);
    addRight(company, table, "CLERK", "1", "Capital");
    // Loaded for a blank user just to get the list of main groups, then ticked for Loans, a right
    // CLERK does not have; a save that slipped through would show.
    const std::vector<GroupRight> all = ticked(LoadGroupRights(s(), GroupRightsKind::OpeningBalance, ""), {"Loans"});

    s().LoginUserGrade = "01";
    EXPECT_EQ(SaveGroupRights(s(), GroupRightsKind::OpeningBalance, "CLERK", all), SaveRightsResult::NotAdministrator);
    s().LoginUserGrade = "00";
    EXPECT_EQ(SaveGroupRights(s(), GroupRightsKind::OpeningBalance, "", all), SaveRightsResult::BlankUser);
    // Index 1, because the refusal for the wrong grade has already left the first message.
    EXPECT_EQ(ui().messages.at(1).text, "Userid cannot be Blank!");
    EXPECT_EQ(ui().messages.at(1).caption, "Validate");
    // Eleven characters do not fit USERID: the insert fails and the deletion goes back with it.
    EXPECT_THROW(SaveGroupRights(s(), GroupRightsKind::OpeningBalance, "CLERKCLERK1", all), DbError);
    // These are the first ten characters of the name that is too long. The row must survive, which
    // shows that the name is not cut to fit and then taken for this user.
    addRight(company, table, "CLERKCLERK", "9", "Investments");
    EXPECT_THROW(SaveGroupRights(s(), GroupRightsKind::OpeningBalance, "clerkclerk1", all), DbError);
    EXPECT_EQ(rightRows(company, table), (RightRows{{"CLERK", "1", "Capital"}, {"CLERKCLERK", "9", "Investments"}}));
}

TEST_F(AccountGroups, TheRightsWindowReadsTheLoginNameAndReportsAFailedSave) {
    s().LoginUserGrade = "00";
    // Twenty main groups: all listed, one empty row below the last.
    for (int g = 15; g <= 20; ++g)
        company.db().exec("INSERT INTO " + company.table("GROUPMAST") + " (GROUPCD, GROUPDES) VALUES ($1::numeric,"
                          " $2::text)",
                          {g, QString("Group %1").arg(g)});
    // Plays the window that opens the rights window, which finds the user name in its field
    // TxtLogonName.
    QDialog opener;
    auto* login = new QLineEdit(&opener);
    login->setObjectName("TxtLogonName");
    login->setText("clerk");
    addRight(company, "OPBALUSERFILE", "Clerk", "7", "Current Assets");

    registerMasterWindows(windowRegistry());
    // Declared after opener, so it is destroyed first; if the window has opener as its parent, it
    // is not deleted twice.
    std::unique_ptr<QWidget> made(windowRegistry().create("GroupHelp_Opbal", s(), &opener));
    // The registry returns a plain QWidget; the cast gives null if another kind of window was
    // registered under this name.
    auto* window = qobject_cast<GroupRightsWindow*>(made.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Grid1->rowCount(), 21);
    // Rows count from 0 in the order of the main groups, so GROUPCD 7 stands in row 6. The stored
    // name Clerk matches the typed clerk.
    EXPECT_TRUE(window->isTicked(6));  // "Current Assets", GROUPCD 7
    EXPECT_FALSE(window->isTicked(0));

    // Changed while the window is open: Save reads the name at that moment, not the one it was
    // opened with.
    login->setText("clerkclerk1");
    // Ticks all the main groups at once, as the twenty rows stored at the end show.
    window->Check1->setChecked(true);
    window->Save();
    ASSERT_EQ(ui().messages.size(), 1u);  // the database's own text, through the error reporter
    EXPECT_EQ(ui().messages[0].caption, "Error");
    // After a failed save the window is not accepted, so the user can correct the name and save
    // again.
    EXPECT_NE(window->result(), QDialog::Accepted);
    EXPECT_EQ(rightRows(company, "OPBALUSERFILE"), (RightRows{{"Clerk", "7", "Current Assets"}}));

    login->setText("clerk");
    // The ticks have survived the failure, so correcting the name is enough.
    window->Save();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // Twenty and not twenty-one: the old row under Clerk was replaced, not added to.
    EXPECT_EQ(rightRows(company, "OPBALUSERFILE").size(), 20u);
}

}  // namespace
}  // namespace tarvex
