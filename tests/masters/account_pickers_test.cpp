/*
 * Checks the account lookups and the three picker dialogs against a test company whose PARTYMST
 * holds six accounts. The fixture inserts them afresh for each test, so an expected list can be
 * worked out from those rows plus whatever the test adds. Lookup tests call the query functions
 * and compare one column of the rows; dialog tests either drive a picker's widgets or script the
 * dialog by name and then call its static pick. A choice outlives its dialog, so the order of pick
 * calls within a test matters.
 */
#include "masters/account_pickers.h"
#include "masters/account_pickers_window.h"
#include "support/grid_text.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvex {
namespace {

// main lands in GROUPCODE, sub in GROUPLEVEL1 and clientGroup in GROUPCLIENT. The values are
// bound, not spliced into the SQL, so the apostrophe in O'BRIEN & CO needs no escaping.
void addPickerAccount(test::TestCompany& c, const QString& code, const QString& name, const QString& main,
                const QString& sub, const QString& clientGroup = {}, const QString& dpid = {},
                const QString& dpClient = {}) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                    " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1, GROUPCLIENT, DPID, DPCLIENTID) VALUES ($1::text,"
                    " $2::text, $3::text, $4::text, $5::text, $6::text, $7::text)",
                {code, name, main, sub, clientGroup, dpid, dpClient});
}

// Takes out any column, not just codes. value() gives an empty string for a column a row lacks, so
// a short row shows up as a failed comparison instead of an index error.
QStringList codes(const std::vector<QStringList>& rows, int column) {
    QStringList out;
    for (const QStringList& r : rows) out << r.value(column);
    return out;
}

class AccountPickers : public ::testing::Test {
protected:
    // Each row serves a case: NOGRP has a subgroup but no main group, C001 is the client, QUOTE
    // carries an apostrophe, SBI has both DPID and DPCLIENTID, and C001 only the second. They go
    // in out of code order, so a sorted result cannot come from insertion order by luck.
    AccountPickers() {
        addPickerAccount(company, "SBI", "STATE BANK", "Current Assets", "Bank Accounts", "G2", "IN30", "1234");
        addPickerAccount(company, "CASH", "CASH IN HAND", "Current Assets", "Cash In Hand", "G1");
        addPickerAccount(company, "HDFC", "HDFC BANK", "Current Assets", "Bank Accounts", "G3");
        addPickerAccount(company, "QUOTE", "O'BRIEN & CO", "Expenditure", "", "G1");
        addPickerAccount(company, "NOGRP", "NO GROUP", "", "Bank Accounts");
        addPickerAccount(company, "C001", "CLIENT ONE", "Sundry Debtors/Creditors", "Sundry Debtors/Creditors", "G9", "",
                   "77");
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    test::TestCompany company;
};

TEST_F(AccountPickers, OtherAccountsLeaveOutClientsAndAccountsWithoutAGroup) {
    EXPECT_EQ(codes(OtherAccountsByName(s(), ""), 0), (QStringList{"CASH", "HDFC", "QUOTE", "SBI"}));
    // The text must begin the name: CASH IN HAND also contains an S but is not found.
    EXPECT_EQ(codes(OtherAccountsByName(s(), "S"), 0), QStringList{"SBI"});
    EXPECT_EQ(codes(OtherAccountsByName(s(), "state"), 0), QStringList{});  // as stored, case included
    // NOGRP has the same subgroup and is still left out, because its main group is empty.
    EXPECT_EQ(codes(OtherAccountsInGroup(s(), "Bank Accounts"), 0), (QStringList{"HDFC", "SBI"}));
    const QStringList groups = ChartGroupDescriptions(s());
    // No account of the fixture is in Capital, so the descriptions cannot come from these accounts
    // alone.
    EXPECT_TRUE(groups.contains("Capital") && groups.contains("Bank Accounts"));
    EXPECT_EQ(groups.count("Sundry Debtors/Creditors"), 1);
}

// The master has no key on the code: an account stored twice stood twice in both lists of the other accounts.
TEST_F(AccountPickers, AnAccountStoredTwiceIsListedOnceAmongTheOtherAccounts) {
    test::storeAccountsTwice(company);
    EXPECT_EQ(codes(OtherAccountsByName(s(), ""), 0), (QStringList{"CASH", "HDFC", "QUOTE", "SBI"}));
    EXPECT_EQ(codes(OtherAccountsInGroup(s(), "Bank Accounts"), 0), (QStringList{"HDFC", "SBI"}));
}

TEST_F(AccountPickers, SearchTextsWithQuotesAndPatternsAreLookedFor) {
    struct Case {
        QString text;
        QStringList found;
    };
    const std::vector<Case> cases{
        {"O'BRIEN", {"QUOTE"}},
        {"'; DROP TABLE PARTYMST; --", {}},
        {"%", {}},  // no pattern: no name begins with a percent sign
        {"_ASH", {}},
    };
    // Each text goes through both lookups, whose rows differ in layout: the code is column 0 in
    // the other accounts and column 1 in the account code help. As a wildcard, _ASH would have
    // found CASH.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(codes(OtherAccountsByName(s(), c.text), 0), c.found);
        EXPECT_EQ(codes(AccountCodeRows(s(), MakeAccountCodeQuery(s(), c.text, "Code Wise")), 1), c.found);
    }
    // The text with DROP TABLE was only ever searched for: the table still stands with its six
    // rows.
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("PARTYMST")).toInt(), 6);
}

TEST_F(AccountPickers, AccountCodeHelpSortsByTheChosenEntry) {
    struct Case {
        QString entry;
        int column;  // the grid column that shows the order
        QStringList codes;
    };
    // The account without a group sorts last, not first: by Group Wise, CASH and QUOTE give the
    // two G1, then come G2, G3, G9 and finally the empty entry of NOGRP.
    const std::vector<Case> cases{
        {"Code Wise", 1, {"C001", "CASH", "HDFC", "NOGRP", "QUOTE", "SBI"}},
        {"Name Wise", 0, {"CASH IN HAND", "CLIENT ONE", "HDFC BANK", "NO GROUP", "O'BRIEN & CO", "STATE BANK"}},
        {"Group Wise", 2, {"G1", "G1", "G2", "G3", "G9", ""}},
        {"GroupCode Wise", 4,
         {"Current Assets", "Current Assets", "Current Assets", "Expenditure", "Sundry Debtors/Creditors", ""}},
        {"ShortName Wise", 3, {"C001", "CASH", "HDFC", "NOGRP", "QUOTE", "SBI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        EXPECT_EQ(codes(AccountCodeRows(s(), MakeAccountCodeQuery(s(), "", c.entry)), c.column), c.codes);
    }
    // An entry that is none of the known sorts is accepted, but adds no ordering, so the row order
    // is then up to the database.
    EXPECT_FALSE(MakeAccountCodeQuery(s(), "", "typed text").sql.contains("ORDER BY"));
    // DPID and DPCLIENTID joined by a hyphen, also when one is empty.
    const std::vector<QStringList> rows = AccountCodeRows(s(), MakeAccountCodeQuery(s(), "", "Code Wise"));
    // Code Wise puts SBI last and C001 first, which is why back() and front() pick out these two
    // accounts.
    EXPECT_EQ(rows.back().value(5), "IN30-1234");
    EXPECT_EQ(rows.front().value(5), "-77");
}

// The master has no key on the code: every account stored twice, and SBI a third time as "ALPHA BANK", lists each
// code once under every sort and a typed one, SBI under its first name; the search reads that name too.
TEST_F(AccountPickers, AccountCodeHelpListsACodeStoredTwiceOnce) {
    test::storeAccountsTwice(company);
    test::storeAccountCopy(company, "SBI", "ALPHA BANK");
    QStringList entries = accountCodeSortEntries();
    entries << "typed text";
    for (const QString& entry : entries) {
        SCOPED_TRACE(entry.toStdString());
        const std::vector<QStringList> rows = AccountCodeRows(s(), MakeAccountCodeQuery(s(), "", entry));
        QStringList listed = codes(rows, 1);
        // Sorted here because each entry orders the rows differently, and the typed one not at
        // all; only the set of codes is compared.
        listed.sort();
        EXPECT_EQ(listed.join(" ").toStdString(), "C001 CASH HDFC NOGRP QUOTE SBI");
        const auto sbi = std::find_if(rows.begin(), rows.end(), [](const QStringList& r) { return r.value(1) == "SBI"; });
        ASSERT_NE(sbi, rows.end());
        EXPECT_EQ(sbi->join("|").toStdString(), "ALPHA BANK|SBI|G2|SBI|Current Assets|IN30-1234");
    }
    EXPECT_EQ(codes(AccountCodeRows(s(), MakeAccountCodeQuery(s(), "ALPHA", "Name Wise")), 1), QStringList{"SBI"});
    // Rows named STATE BANK do exist, but the one listed for SBI is ALPHA BANK, and the search
    // does not look behind it.
    EXPECT_EQ(codes(AccountCodeRows(s(), MakeAccountCodeQuery(s(), "STATE", "Name Wise")), 1), QStringList{});
}

TEST_F(AccountPickers, OtherAccountHelpFiltersByGroupOrByNameWhicheverCameLast) {
    Otherachelp picker(s());
    EXPECT_EQ(test::gridColumn(picker.grid(), 0), (QStringList{"CASH", "HDFC", "QUOTE", "SBI"}));
    // Setting the text refills the grid by itself; no search button is pressed.
    picker.searchBox()->setText("H");
    EXPECT_EQ(test::gridColumn(picker.grid(), 0), QStringList{"HDFC"});
    picker.chooseGroup("Bank Accounts");
    EXPECT_EQ(test::gridColumn(picker.grid(), 0), (QStringList{"HDFC", "SBI"}));  // the search text plays no part
    // CASH is not in Bank Accounts, so the list would be empty if the group chosen before still
    // applied.
    picker.searchBox()->setText("C");
    EXPECT_EQ(test::gridColumn(picker.grid(), 0), QStringList{"CASH"});
}

TEST_F(AccountPickers, AClosedPickerHandsBackThePreviousChoice) {
    company.db().exec("INSERT INTO " + company.table("ACGROUP") + " (GROUPID, CLIENTCD) VALUES ('NORTH', 'C001'),"
                      " ('NORTH', 'C002'), ('SOUTH', 'C003')");
    // Before any choice: empty texts.
    EXPECT_EQ(Otherachelp::pick(s()), OtherAccountChoice{});
    EXPECT_EQ(acgrouphelp::pick(s()), "");
    EXPECT_EQ(FrmAccountCodeHelp::pick(s()), AccountCodeChoice{});

    // The handlers are registered before pick is called, as they act while the dialog is open. Row
    // 3 is SBI, counted from 0 in CASH, HDFC, QUOTE, SBI.
    ui().onModal("Otherachelp", [](QDialog& d) { return test::clickCell(d, "GRID", 3, 1); });
    ui().onModal("acgrouphelp", [](QDialog& d) {
        auto& picker = static_cast<acgrouphelp&>(d);
        // NORTH has two clients in the table but is listed once.
        EXPECT_EQ(test::gridColumn(picker.grid(), 0), (QStringList{"NORTH", "SOUTH"}));
        picker.searchBox()->setText("so");
        EXPECT_EQ(test::gridColumn(picker.grid(), 0), QStringList{});  // as stored, case included
        picker.searchBox()->setText("SO");
        return test::clickCell(d, "grid", 0, 0);
    });
    ui().onModal("FrmAccountCodeHelp", [](QDialog& d) {
        auto& picker = static_cast<FrmAccountCodeHelp&>(d);
        picker.CmbShortOn->setCurrentIndex(1);  // "Name Wise"
        // The grid is refilled explicitly after the new sort is set; row 1 in name order is then
        // CLIENT ONE, after CASH IN HAND.
        picker.FillGrid();
        return test::clickCell(d, "Grid1", 1, 4);  // "CLIENT ONE"
    });
    EXPECT_EQ(Otherachelp::pick(s()), (OtherAccountChoice{"SBI", "STATE BANK"}));
    EXPECT_EQ(acgrouphelp::pick(s()), "SOUTH");
    EXPECT_EQ(FrmAccountCodeHelp::pick(s()), (AccountCodeChoice{"C001", "CLIENT ONE"}));

    // Closed without a click, and a click on an empty grid, hand back the previous choice.
    ui().onModal("Otherachelp", [](QDialog&) { return int(QDialog::Rejected); });
    ui().onModal("acgrouphelp", [](QDialog& d) {
        static_cast<acgrouphelp&>(d).searchBox()->setText("NONE");
        return test::clickCell(d, "grid", 0, 0);
    });
    ui().onModal("FrmAccountCodeHelp", [](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(Otherachelp::pick(s()), (OtherAccountChoice{"SBI", "STATE BANK"}));
    EXPECT_EQ(acgrouphelp::pick(s()), "SOUTH");
    EXPECT_EQ(FrmAccountCodeHelp::pick(s()), (AccountCodeChoice{"C001", "CLIENT ONE"}));
}

}  // namespace
}  // namespace tarvex
