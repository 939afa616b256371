/*
 * Checks the index rebuilds and the ANALYZE step of data tuning by reading the PostgreSQL
 * catalogue after a run. indexesOf turns the catalogue into a map of index name to key columns, so
 * one comparison finds missing, extra and wrongly built indexes alike. Tests either run
 * runDataTuning with a TuningChoice or ask matchingIndexes which existing indexes a step would
 * pick. Hand-made indexes, key constraints and a lock held by a second connection set up the cases
 * where a step drops, skips or stops. The last test does the same work through the window's check
 * boxes.
 */
#include "platform/identifiers.h"
#include "schema/data_tuning.h"
#include "schema/maintenance_window.h"
#include "schema/read_paths.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>

namespace tarvex {
namespace {

using IndexMap = std::map<QString, QString>;  // index name -> its columns, "a,b"

// The company's indexes of the tables, with their key columns in order; the tables' own keys (the primary keys and
// the trade book's serial) and the upgrade's read paths left out.
IndexMap indexesOf(const Session& s, const QStringList& tables) {
    // Lower case, because the catalogue stores unquoted names folded to lower case and the query
    // compares them exactly.
    QStringList readPaths;
    for (const schema::ReadPathIndex& index : schema::readPathIndexes()) readPaths << index.name.toLower();
    IndexMap out;
    // WITH ORDINALITY keeps each column's place in the key, so (trade_date, clientcode) and
    // (clientcode, trade_date) give different text. A key part that is an expression has attribute
    // number 0, joins to no column and is left out of the text.
    for (const Row& r : s.con3.rows(
             "SELECT ic.relname::text AS name,"
             " (SELECT string_agg(lower(a.attname::text), ',' ORDER BY k.pos)"
             "  FROM unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, pos)"
             "  JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum) AS cols"
             " FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid"
             " JOIN pg_namespace n ON n.oid = t.relnamespace"
             " WHERE n.nspname = $1::text AND lower(t.relname) = ANY (string_to_array($2::text, ','))"
             "   AND NOT i.indisprimary AND ic.relname::text <> 'cotrnmast_trn_slno'"
             "   AND ic.relname::text <> ALL (string_to_array($3::text, ','))",
             {schemaNameOf(s.USER), tables.join(',').toLower(), readPaths.join(',')}))
        out[r.text("name")] = r.text("cols");
    // Index names are unique within a schema and the query reads one schema, so no entry
    // overwrites another.
    return out;
}

const QStringList kTables = {"COBILL", "COSTOCKTRN", "PARTYTRN", "COTRNMAST"};

// The number counts per table, so the three COTRNMAST steps end as idx1 to idx3, in the order they
// run.
const IndexMap kTunedIndexes = {
    {"cobill_idx1", "bdate"},
    {"costocktrn_idx1", "value_date"},
    {"partytrn_idx1", "tr_date,party_cd"},
    {"cotrnmast_idx1", "clientcode,trade_date,securityname,expirydate"},
    {"cotrnmast_idx2", "trade_date,clientcode"},
    {"cotrnmast_idx3", "trade_date,expirydate,clientcode"},
};

// Leaves analyze unset, so the status list of a run holds index lines only.
TuningChoice allIndexes() {
    TuningChoice c;
    c.partytrn = c.cobill = c.costocktrn = c.cotrnmast = true;
    return c;
}

class DataTuningSteps : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    void exec(const QString& sql) { company.db().exec(sql); }
    test::TestCompany company;
};

TEST_F(DataTuningSteps, IndexStepsEndWithTheirIndexesRunAfterRun) {
    ASSERT_TRUE(indexesOf(s(), kTables).empty()) << "the company starts without such indexes";
    QStringList statuses;
    runDataTuning(s(), allIndexes(), [&](const QString& t) { statuses << t; });
    EXPECT_EQ(indexesOf(s(), kTables), kTunedIndexes);
    // This is also the order of indexSteps(): COBILL is steps[0], PARTYTRN is steps[2] and the
    // COTRNMAST steps 4a, 4b and 4c are steps[3] to steps[5].
    EXPECT_EQ(statuses, QStringList({"Creating Index in COBILL(BDATE)", "Creating Index in COSTOCKTRN(VALUE_DATE)",
                                     "Creating Index in PARTYTRN(TR_DATE,PARTY_CD)",
                                     "Creating Index in COTRNMAST(CLIENTCODE,TRADE_DATE,SECURITYNAME,EXPIRYDATE)",
                                     "Creating Index in COTRNMAST(TRADE_DATE,CLIENTCODE)",
                                     "Creating Index in COTRNMAST(TRADE_DATE,EXPIRYDATE,CLIENTCODE)"}));

    // A second and third run rebuild the same indexes: 4b's test also meets 4c's index, but its own goes first.
    EXPECT_NO_THROW(runDataTuning(s(), allIndexes()));
    EXPECT_NO_THROW(runDataTuning(s(), allIndexes()));
    EXPECT_EQ(indexesOf(s(), kTables), kTunedIndexes);
}

TEST_F(DataTuningSteps, TestsMatchColumnsAtTheirPositions) {
    exec("CREATE INDEX t_any ON " + company.table("COBILL") + " (CLIENTID, BDATE)");
    exec("CREATE INDEX t_first ON " + company.table("PARTYTRN") + " (TR_DATE)");
    exec("CREATE INDEX t_second ON " + company.table("PARTYTRN") + " (BILLNO, PARTY_CD)");
    exec("CREATE INDEX t_wrongplace ON " + company.table("PARTYTRN") + " (PARTY_CD, TR_DATE)");
    exec("CREATE INDEX t_4c_first_free ON " + company.table("COTRNMAST") + " (CLIENTCODE, EXPIRYDATE)");
    const std::vector<IndexStep>& steps = indexSteps();
    // BDATE is found although it is the second column of t_any.
    EXPECT_EQ(matchingIndexes(s(), steps[0]), QStringList{"t_any"});
    // One column in its place is enough: t_first has TR_DATE first and t_second has PARTY_CD
    // second. t_wrongplace holds both columns but swapped, so it does not match.
    EXPECT_EQ(matchingIndexes(s(), steps[2]), QStringList({"t_first", "t_second"}));
    // 4c does not look at the first column, 4a does.
    EXPECT_EQ(matchingIndexes(s(), steps[5]), QStringList{"t_4c_first_free"});
    EXPECT_EQ(matchingIndexes(s(), steps[3]), QStringList{"t_4c_first_free"});
    // 4b finds neither TRADE_DATE in first place nor CLIENTCODE in second, since the only
    // candidate is (CLIENTCODE, EXPIRYDATE).
    EXPECT_TRUE(matchingIndexes(s(), steps[4]).isEmpty());
}

TEST_F(DataTuningSteps, OnlyTheFirstMatchIsDroppedAndATakenNameIsSkipped) {
    // COBILL_IDX1 is held by an index on other columns: left alone, and the new index takes the next number.
    exec("CREATE INDEX cobill_idx1 ON " + company.table("COBILL") + " (CLIENTID)");
    exec("CREATE INDEX cobill_a ON " + company.table("COBILL") + " (BDATE)");
    exec("CREATE INDEX cobill_b ON " + company.table("COBILL") + " (BILLNO, BDATE)");
    TuningChoice choice;
    choice.cobill = true;
    runDataTuning(s(), choice);
    // cobill_a and cobill_b both hold BDATE, but only cobill_a is dropped. Number 1 is taken, so
    // the new index becomes cobill_idx2.
    EXPECT_EQ(indexesOf(s(), {"COBILL"}),
              (IndexMap{{"cobill_idx1", "clientid"}, {"cobill_b", "billno,bdate"}, {"cobill_idx2", "bdate"}}));
}

TEST_F(DataTuningSteps, RefusedDropEndsTheRun) {
    // An index that enforces a key cannot be dropped: the run stops there and later steps do not run.
    exec("ALTER TABLE " + company.table("COBILL") + " ADD CONSTRAINT cobill_key UNIQUE (BDATE, BILLNO)");
    EXPECT_THROW(runDataTuning(s(), allIndexes()), DbError);
    const IndexMap after = indexesOf(s(), kTables);
    // The constraint's index holds BDATE, so the COBILL step picks it and PostgreSQL refuses the
    // drop. COBILL runs first, so no other table has gained an index.
    EXPECT_EQ(after, (IndexMap{{"cobill_key", "bdate,billno"}}));
}

TEST_F(DataTuningSteps, ATableAnotherUserHoldsIsNamedAndItsIndexKept) {
    exec("CREATE INDEX cobill_old ON " + company.table("COBILL") + " (BDATE)");
    Db other = company.openSecondConnection(test::uniqueName("writer"));
    other.begin();
    // ROW EXCLUSIVE is the lock that ordinary inserts and updates take, and it conflicts with both
    // dropping and building an index. It needs a second connection, because a session never
    // conflicts with its own locks.
    other.exec("LOCK TABLE " + company.table("COBILL") + " IN ROW EXCLUSIVE MODE");
    TuningChoice choice;
    choice.cobill = true;
    try {
        runDataTuning(s(), choice);
        ADD_FAILURE() << "the rebuild did not wait for the writer";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLockNotAvailable());
        EXPECT_EQ(e.text(), "Another user holds the table COBILL. Try again when that work is done.");
    }
    other.rollback();
    other.close();
    // A failed step must also end its transaction, or later work on this connection would run
    // inside it.
    EXPECT_FALSE(company.db().inTransaction());
    EXPECT_EQ(indexesOf(s(), {"COBILL"}), (IndexMap{{"cobill_old", "bdate"}})) << "the drop went with the step";
}

TEST_F(DataTuningSteps, AnalyzeRefreshesTheMainTablesOnly) {
    // reltuples stays at -1 until a table is first vacuumed or analysed, so this test works for
    // empty tables too.
    auto analysed = [&](const QString& table) {
        return company.db()
                   .scalar("SELECT c.reltuples >= 0 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                           " WHERE n.nspname = $1::text AND c.relname = lower($2::text)",
                           {schemaNameOf(s().USER), table})
            .toBool();
    };
    // Without this starting point the last check on VOUFILE would prove nothing.
    ASSERT_FALSE(analysed("VOUFILE"));
    TuningChoice choice;
    choice.analyze = true;
    QStringList statuses;
    runDataTuning(s(), choice, [&](const QString& t) { statuses << t; });
    EXPECT_EQ(statuses, QStringList({"Analyze Table COTRNMAST", "Analyze Table CODAILYPRICE", "Analyze Table COBILL",
                                     "Analyze Table PARTYMST", "Analyze Table PARTYTRN"}));
    // Six tables for five status lines: PARTYMST_FIXES is analysed without a line of its own.
    for (const char* table : {"COTRNMAST", "CODAILYPRICE", "COBILL", "PARTYMST", "PARTYMST_FIXES", "PARTYTRN"})
        EXPECT_TRUE(analysed(table)) << table;
    EXPECT_FALSE(analysed("VOUFILE"));
    EXPECT_TRUE(indexesOf(s(), kTables).empty());
}

TEST(DataTuningOtherCompanies, IndexesOfAnotherSchemaAreNeitherReadNorDropped) {
    test::TestCompany mine{test::TestCompany::Layout::BaseTablesOnly};
    test::TestCompany other{test::TestCompany::Layout::BaseTablesOnly};
    other.db().exec("CREATE INDEX cobill_idx1 ON " + other.table("COBILL") + " (BDATE)");
    TuningChoice choice;
    choice.cobill = true;
    runDataTuning(mine.session(), choice);
    // If the other schema's cobill_idx1 counted as a taken name, this index would have become
    // cobill_idx2.
    EXPECT_EQ(indexesOf(mine.session(), {"COBILL"}), (IndexMap{{"cobill_idx1", "bdate"}}));
    EXPECT_EQ(indexesOf(other.session(), {"COBILL"}), (IndexMap{{"cobill_idx1", "bdate"}}));
}

TEST_F(DataTuningSteps, WindowSaysTunedOnlyAfterTickedWorkIsDone) {
    DataTuning window(s());
    EXPECT_EQ(window.windowTitle(), "Data Tuning");
    auto* proceed = window.findChild<QPushButton*>("Command1");
    auto* status = window.findChild<QLineEdit*>("Text1");
    ASSERT_TRUE(proceed && status && window.findChild<QPushButton*>("Command2"));
    EXPECT_EQ(proceed->text(), "Proceed(F9)");

    // Nothing ticked: nothing runs, and the run ends as any other does.
    const IndexMap before = indexesOf(s(), kTables);
    proceed->click();
    EXPECT_EQ(company.ui().texts(), QStringList{"Data Tuned Successfully"});
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_EQ(indexesOf(s(), kTables), before);

    company.ui().clear();
    window.findChild<QCheckBox*>("Check2")->setChecked(true);
    window.findChild<QCheckBox*>("Check3")->setChecked(true);
    proceed->click();
    ASSERT_EQ(company.ui().texts(), QStringList{"Data Tuned Successfully"});
    EXPECT_EQ(company.ui().messages[0].caption, "Message");
    // The box keeps the last step's text, and COSTOCKTRN runs after COBILL.
    EXPECT_EQ(status->text(), "Creating Index in COSTOCKTRN(VALUE_DATE)");
    EXPECT_EQ(indexesOf(s(), kTables), (IndexMap{{"cobill_idx1", "bdate"}, {"costocktrn_idx1", "value_date"}}));
    EXPECT_FALSE(company.ui().busy());

    // A refused statement is reported and the success message is not shown.
    company.ui().clear();
    // TR_DATE is the first column of this key, so the PARTYTRN step picks its index and the server
    // refuses to drop it.
    exec("ALTER TABLE " + company.table("PARTYTRN") + " ADD CONSTRAINT partytrn_key UNIQUE (TR_DATE, BILLNO)");
    window.findChild<QCheckBox*>("Check1")->setChecked(true);
    proceed->click();
    ASSERT_EQ(company.ui().messages.size(), 1u);
    EXPECT_EQ(company.ui().messages[0].caption, "Error");
    // The status is written before the drop is tried, so after a failure it names the step that
    // was refused.
    EXPECT_EQ(status->text(), "Creating Index in PARTYTRN(TR_DATE,PARTY_CD)");
}

}  // namespace
}  // namespace tarvex
