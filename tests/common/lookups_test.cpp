/*
 * Tests the database look-ups by code and the functions that fill combo boxes from the same
 * company's tables. SetUp adds a known set of rows before each test, and the tests pass the
 * company's session to the functions. The cases sit at the edges: letter case, quotes, missing
 * rows, NULL and empty columns. Three outcomes have to stay apart: a normal answer, an empty or
 * false one, and a DbError told by its SQLSTATE.
 */
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tarvex {
namespace {

QStringList items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

class Lookups : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied first so that the branch filler lists exactly the two codes added below.
        exec("DELETE FROM " + table("BRANCHMST"));
        // C2 has no account group, C3 no name, C4 no client group and O'K an empty one; the
        // doubled quote in the SQL stands for one. The NULL and empty cases of the look-ups and
        // the group filler rest on these gaps.
        exec("INSERT INTO " + table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPCLIENT) VALUES"
             " ('C1', 'FIRST CLIENT', 'Sundry Debtors/Creditors', 'G2'), ('C2', 'SECOND', NULL, 'G1'),"
             " ('C3', NULL, 'Banks', 'G2'), ('C4', 'FOURTH', 'Banks', NULL), ('O''K', 'QUOTED', 'Banks', '')");
        exec("INSERT INTO " + table("PARTYMST_PENDING") + " (PAR_CODE, PAR_NAME) VALUES ('P1', 'WAITING')");
        exec("INSERT INTO " + table("BRANCHMST") + " (CODE, NAME) VALUES ('MUM', 'MUMBAI'), ('DL', 'DELHI')");
        // AN occurs under both DL and MUM, and two rows have a NULL or empty SUBCODE, which the
        // filler must leave out.
        exec("INSERT INTO " + table("BRANCHMST_SUB") + " (MAINCODE, SUBCODE, SUBNAME) VALUES ('DL', 'KB', 'KAROL'),"
             " ('MUM', 'AN', 'ANDHERI'), ('DL', 'AN', 'ANAND'), ('DL', NULL, 'NONE'), ('DL', '', 'EMPTY')");
        exec("INSERT INTO " + table("STATEMST") + " (CODE, NAME) VALUES ('GJ', 'GUJARAT')");
        // S1 is stored in two series, so a look-up by code alone meets two rows.
        exec("INSERT INTO " + table("SHAREMST") + " (SH_CODE, SH_NAME, SH_SERIES) VALUES ('S1', 'SCRIP ONE', 'EQ'),"
             " ('S1', 'SCRIP ONE', 'BE'), ('S2', NULL, 'EQ')");
        // The id is stored in mixed case while the tests pass RAVI and rAvI, so the comparison has
        // to ignore case on both sides.
        exec("INSERT INTO " + table("OPBALUSERFILE") + " (USERID, GROUPCODE, GROUPDES) VALUES"
             " ('Ravi', 'G01', 'Sundry Debtors/Creditors')");
    }
    Session& s() { return company.session(); }
    void exec(const QString& sql) { company.db().exec(sql); }
    QString table(const QString& name) { return company.table(name); }
    test::TestCompany company;
};

TEST_F(Lookups, ExistenceTestsCompareCodesExactly) {
    // An empty series in ScripExists stands for any: S1 is found with an empty one and with BE,
    // but not with N1. Letter case matters for codes and groups, and not for the user id.
    const struct {
        const char* why;
        std::function<bool(Session&)> test;
        bool found;
    } cases[] = {
        {"an account", [](Session& s) { return PartyExists(s, "C1"); }, true},
        {"an account typed in lower case", [](Session& s) { return PartyExists(s, "c1"); }, false},
        {"a code with a quote", [](Session& s) { return PartyExists(s, "O'K"); }, true},
        {"no account", [](Session& s) { return PartyExists(s, "ZZ"); }, false},
        {"an empty code", [](Session& s) { return PartyExists(s, ""); }, false},
        {"an account awaiting verification", [](Session& s) { return PendingPartyExists(s, "P1"); }, true},
        {"a verified account is not pending", [](Session& s) { return PendingPartyExists(s, "C1"); }, false},
        {"a branch", [](Session& s) { return BranchExists(s, "DL"); }, true},
        {"a branch in lower case", [](Session& s) { return BranchExists(s, "dl"); }, false},
        {"a state", [](Session& s) { return StateExists(s, "GJ"); }, true},
        {"no state", [](Session& s) { return StateExists(s, "MH"); }, false},
        {"a scrip in any series", [](Session& s) { return ScripExists(s, "S1", ""); }, true},
        {"a scrip in its series", [](Session& s) { return ScripExists(s, "S1", "BE"); }, true},
        {"a scrip in another series", [](Session& s) { return ScripExists(s, "S1", "N1"); }, false},
        {"no scrip", [](Session& s) { return ScripExists(s, "S9", ""); }, false},
        {"the user's group",
         [](Session& s) { return OpBalanceHeadAllowed(s, "Sundry Debtors/Creditors", "RAVI"); }, true},
        {"the user id in any case",
         [](Session& s) { return OpBalanceHeadAllowed(s, "Sundry Debtors/Creditors", "rAvI"); }, true},
        {"the group compared exactly",
         [](Session& s) { return OpBalanceHeadAllowed(s, "SUNDRY DEBTORS/CREDITORS", "RAVI"); }, false},
        {"another group", [](Session& s) { return OpBalanceHeadAllowed(s, "Banks", "RAVI"); }, false},
        {"another user", [](Session& s) { return OpBalanceHeadAllowed(s, "Sundry Debtors/Creditors", "ASHA"); },
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.test(s()), c.found) << c.why;
}

TEST_F(Lookups, NameLookUpsGiveTheColumnOrFail) {
    // The functions treat gaps differently. A code without a row gives an empty name from
    // GetPartyName and GetScripName, but P0002, no data found, from GetPartyGroup. A NULL column
    // fails a name look-up with 22004, null value not allowed, while GetPartyGroup turns it into
    // an empty text.
    const struct {
        const char* why;
        std::function<QString(Session&)> lookUp;
        QString text;
        QString failure;  // the SQLSTATE of the failure, or empty
    } cases[] = {
        {"an account's name", [](Session& s) { return GetPartyName(s, "C1"); }, "FIRST CLIENT", {}},
        {"no account: no name", [](Session& s) { return GetPartyName(s, "ZZ"); }, "", {}},
        {"an account without a name", [](Session& s) { return GetPartyName(s, "C3"); }, {}, "22004"},
        {"an account's group", [](Session& s) { return GetPartyGroup(s, "C1"); }, "Sundry Debtors/Creditors", {}},
        {"an account without a group", [](Session& s) { return GetPartyGroup(s, "C2"); }, "", {}},
        {"no account: no group to read", [](Session& s) { return GetPartyGroup(s, "ZZ"); }, {}, "P0002"},
        {"a scrip's name", [](Session& s) { return GetScripName(s, "S1"); }, "SCRIP ONE", {}},
        {"no scrip: no name", [](Session& s) { return GetScripName(s, "S9"); }, "", {}},
        {"a scrip without a name", [](Session& s) { return GetScripName(s, "S2"); }, {}, "22004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Optional, so that a call which returned an empty text is told apart from one that
        // returned nothing: nullopt does not equal an empty string.
        std::optional<QString> text;
        QString failure;
        try {
            text = c.lookUp(s());
        } catch (const DbError& e) {
            failure = e.sqlState();
        }
        EXPECT_EQ(failure, c.failure);
        if (c.failure.isEmpty()) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST_F(Lookups, AMissingTableReachesTheCallerAsADatabaseError) {
    exec("DROP TABLE " + table("PARTYMST_PENDING"));
    try {
        PendingPartyExists(s(), "P1");
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        // 42P01 is PostgreSQL's undefined table. The error has to come through, since a plain
        // false would read as no such account.
        EXPECT_EQ(e.sqlState(), "42P01");
    }
}

TEST_F(Lookups, ExchangeFillerListsOnlyTheExchanges) {
    QComboBox box;
    // The two entries put in first must be gone afterwards: this filler clears the box, unlike the
    // list fillers in the next test.
    box.addItems({"ALL", "MCX"});
    FillExchangeCombo(s(), &box);
    // The expected names come from PARA itself, distinct and sorted, so the test does not depend
    // on which exchanges the company is set up with.
    const QStringList exchanges = company.db()
                                      .scalarText("SELECT string_agg(DISTINCT EXCHANGE, ',' ORDER BY EXCHANGE) FROM " +
                                                  table("PARA"))
                                      .split(',');
    EXPECT_EQ(items(box), exchanges);
    EXPECT_EQ(box.currentIndex(), exchanges.isEmpty() ? -1 : 0);
}

TEST_F(Lookups, ListFillersAddToWhatTheBoxHolds) {
    // AN appears twice, once for DL and once for MUM. The client groups G2, G1, G2, NULL and empty
    // shrink to G1 and G2.
    const struct {
        const char* why;
        std::function<void(Session&, QComboBox*)> fill;
        QStringList added;
    } cases[] = {
        {"branches by code", FillBranchCombo, {"DL", "MUM"}},
        {"sub-branches with a code, by code, once per branch", FillSubBranchCombo, {"AN", "AN", "KB"}},
        {"client groups once each, by group", FillGroupCombo, {"G1", "G2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QComboBox box;
        box.addItem("ALL");
        c.fill(s(), &box);
        EXPECT_EQ(items(box), QStringList{"ALL"} + c.added);
        // Nothing is cleared or matched against the entries already there, so a caller that fills
        // again has to clear the box first to avoid doubles.
        c.fill(s(), &box);  // filled twice, every item twice
        EXPECT_EQ(items(box), QStringList{"ALL"} + c.added + c.added);
    }
}

TEST_F(Lookups, ABranchWithoutACodeFailsTheBranchFiller) {
    exec("INSERT INTO " + table("BRANCHMST") + " (CODE, NAME) VALUES (NULL, 'NO CODE')");
    QComboBox box;
    box.addItem("ALL");
    try {
        // PostgreSQL sorts NULL last, so in code order DL and MUM come ahead of the row that
        // fails. The box must still hold neither, which means the rows have to be read to the end
        // before the first is added.
        FillBranchCombo(s(), &box);
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "22004");
    }
    EXPECT_EQ(items(box), QStringList{"ALL"});  // nothing half added
}

}  // namespace
}  // namespace tarvex
