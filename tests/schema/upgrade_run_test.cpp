#include "schema/catalog_snapshot.h"
#include "schema/upgrade.h"
#include "support/test_company.h"

#include "platform/settings.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <mutex>
#include <thread>

namespace tarvex {
namespace {

using test::TestCompany;

// The tables a run names before it creates them itself.
const QSet<QString> kMadeLaterInTheRun{"expmaster",   "partymst_pending",  "partymst_log", "partymst_fixes_pending",
                                       "partymst_fixes_log", "taxmaster", "parameters"};

// The table a "does not exist" error names; empty for any other error.
QString missingTableOf(const QString& message) {
    static const QRegularExpression re("relation \"[a-z0-9_]+\\.([a-z0-9_$]+)\" does not exist At Line-> \\d+$");
    const auto m = re.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList runOnce(TestCompany& c) {
    c.ui().clear();
    schema::UpdateSchema(c.session());
    return c.ui().texts();
}

TEST(UpgradeRun, TwoRunsCompleteANewSchemaAndAThirdChangesNothing) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);

    const QStringList first = runOnce(c);
    EXPECT_FALSE(first.isEmpty());
    for (const QString& m : first) {
        const QString table = missingTableOf(m);
        EXPECT_TRUE(kMadeLaterInTheRun.contains(table)) << m.toStdString();
    }

    const QStringList second = runOnce(c);
    const QStringList afterSecond = schema::catalogSnapshot(c.db(), c.owner());
    const QStringList third = runOnce(c);
    EXPECT_EQ(schema::catalogSnapshot(c.db(), c.owner()), afterSecond);
    // Company creation makes the tables no step makes, so a new company's later runs report nothing.
    EXPECT_EQ(second, QStringList{});
    EXPECT_EQ(third, QStringList{});

    // A few of the tables and columns only the upgrade makes.
    for (const char* table : {"SCHEMEMST", "DAYTASK", "MNUFILE", "STAXMST", "PARAMETERS", "EXPMASTER", "TAXMASTER",
                              "PARTYMST_PENDING", "REPORTMSG", "STATEMST", "COBRANCHFILE_CLIENT", "LOGO"})
        EXPECT_TRUE(c.db().firstRow("SELECT 1 FROM information_schema.tables WHERE table_schema = $1::text AND "
                                    "table_name = lower($2::text)",
                                    {c.owner().toLower(), QString(table)}))
            << table;
}

TEST(UpgradeRun, ATableHeldByAnotherUserIsReportedNotWaitedOn) {
    TestCompany c;
    Db other = c.openSecondConnection("other-workstation");
    other.begin();
    other.exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT) VALUES ('C1', DATE '2024-05-02', 10)");
    const QStringList messages = runOnce(c);
    other.rollback();
    other.close();
    bool reported = false;
    for (const QString& m : messages) reported = reported || m.contains("lock timeout");
    EXPECT_TRUE(reported) << messages.join("\n").toStdString();
}

// Two workstations choose "Start Updation" on a new company at the same moment, each on its own connection and
// thread. One runs; the other is told and runs nothing, or runs after the first has ended and finds the seeds.
TEST(UpgradeRun, TwoRunsStartedTogetherLeaveOneSeedRowEach) {
    constexpr int kRounds = 3;
    constexpr int kWorkstations = 2;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TestCompany c(TestCompany::Layout::BaseTablesOnly);
        std::latch start(kWorkstations);
        std::mutex guard;
        std::vector<std::string> failures;
        int ran = 0;
        int told = 0;
        std::vector<std::thread> workstations;
        for (int w = 0; w < kWorkstations; ++w) {
            workstations.emplace_back([&] {
                test::ScriptedUi ui;
                Session s(ui, c.session().settings());
                s.USER = c.owner();
                try {
                    s.con3 = c.openSecondConnection(test::uniqueName("upgrade"));
                    start.arrive_and_wait();
                    const schema::UpgradeResult result = schema::UpdateSchema(s);
                    std::lock_guard<std::mutex> g(guard);
                    ran += result.ran ? 1 : 0;
                    for (const QString& text : ui.texts())
                        if (text.startsWith("Start Updation is running for this company on another workstation"))
                            ++told;
                } catch (const DbError& e) {
                    std::lock_guard<std::mutex> g(guard);
                    failures.push_back(e.text().toStdString());
                }
                s.con3.close();
            });
        }
        for (std::thread& t : workstations) t.join();
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(ran + told, kWorkstations);
        EXPECT_GE(ran, 1);

        const QString guest = c.session().settings().value(ProtectedSettings::kGuestUserId);
        const struct {
            const char* seed;
            QString count;
            QVariantList params;
        } seeds[] = {
            {"ACFIXES", "SELECT count(*) FROM " + c.table("ACFIXES"), {}},
            {"PARAMETERS", "SELECT count(*) FROM " + c.table("PARAMETERS"), {}},
            {"the guest", "SELECT count(*) FROM " + c.table("USERFILE") + " WHERE upper(USERID) = upper($1::text)",
             {guest}},
            {"the administrator", "SELECT count(*) FROM " + c.table("USERFILE") + " WHERE USERID = 'ADMIN'", {}},
        };
        for (const auto& seed : seeds) EXPECT_EQ(c.db().scalar(seed.count, seed.params).toInt(), 1) << seed.seed;
    }
}

// The lock goes with the run: another workstation can run the upgrade right after.
TEST(UpgradeRun, TheLockIsReleasedWhenTheRunEnds) {
    TestCompany c;
    ASSERT_TRUE(schema::UpdateSchema(c.session()).ran);
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()")
                  .toInt(),
              0);
    test::ScriptedUi ui;
    Session s(ui, c.session().settings());
    s.USER = c.owner();
    s.con3 = c.openSecondConnection(test::uniqueName("upgrade"));
    EXPECT_TRUE(schema::UpdateSchema(s).ran);
    EXPECT_EQ(ui.texts(), QStringList{});
    s.con3.close();
}

// A company made before the slabs had a row identity gets one, the rows there numbered in their stored order.
TEST(UpgradeRun, GivesTheSlabsOfAnOlderCompanyTheirRowIdentity) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString slabs = c.table("COBROKSLAB");
    c.db().exec("ALTER TABLE " + slabs + " DROP COLUMN ROW_ID");
    c.db().exec("INSERT INTO " + slabs + " (SLB_CLIENTCD, BROKTYPE) VALUES ('FIRST', 'Value'), ('SECOND', 'Unit')");
    runOnce(c);
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(SLB_CLIENTCD || ' ' || ROW_ID, ', ' ORDER BY ROW_ID) FROM " + slabs),
              "FIRST 1, SECOND 2");
    c.db().exec("INSERT INTO " + slabs + " (SLB_CLIENTCD) VALUES ('THIRD')");
    EXPECT_EQ(c.db().scalarText("SELECT ROW_ID FROM " + slabs + " WHERE SLB_CLIENTCD = 'THIRD'"), "3");
}

// The margin register's rows are edited by their row identity, so an older company's margins get one too.
TEST(UpgradeRun, GivesTheMarginsOfAnOlderCompanyTheirRowIdentity) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString margins = c.table("FOMARGIN");
    c.db().exec("ALTER TABLE " + margins + " DROP COLUMN ROW_ID");
    c.db().exec("INSERT INTO " + margins + " (CLIENTCD, FILETYPE) VALUES ('FIRST', 'MG13'), ('SECOND', 'SH13')");
    runOnce(c);
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(CLIENTCD || ' ' || ROW_ID, ', ' ORDER BY ROW_ID) FROM " + margins),
              "FIRST 1, SECOND 2");
}

// The additional margin edit writes each row back by its row identity.
TEST(UpgradeRun, GivesTheAdditionalMarginsOfAnOlderCompanyTheirRowIdentity) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString margins = c.table("ADDMARGIN");
    c.db().exec("ALTER TABLE " + margins + " DROP COLUMN ROW_ID");
    c.db().exec("INSERT INTO " + margins + " (ACTUALCODE, EXCHANGE) VALUES ('FIRST', 'MCX'), ('SECOND', 'NCDEX')");
    runOnce(c);
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(ACTUALCODE || ' ' || ROW_ID, ', ' ORDER BY ROW_ID) FROM " + margins),
              "FIRST 1, SECOND 2");
}

// The exposure percentages are saved by their row identity, so an older company's rows get one too.
TEST(UpgradeRun, GivesTheExposurePercentagesOfAnOlderCompanyTheirRowIdentity) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString percentages = c.table("COMTMPER");
    c.db().exec("ALTER TABLE " + percentages + " DROP COLUMN ROW_ID");
    c.db().exec("INSERT INTO " + percentages + " (INSTRUMENT, MTMVALPER) VALUES ('GOLD', 5), ('GOLD', 6)");
    runOnce(c);
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(MTMVALPER || ' ' || ROW_ID, ', ' ORDER BY ROW_ID) FROM " + percentages),
              "5.000000 1, 6.000000 2");
}

// One row in every table of the company, each value as wide as its column allows (text to its full width, numbers
// to every digit and decimal the column holds), so that a step cutting or rounding stored values shows.
// The second fill of a table differs from the first in every value, so that no key refuses it.
QString fullValue(const QString& type, int fill) {
    static const QRegularExpression width("^(character varying|character)\\((\\d+)\\)$");
    static const QRegularExpression number("^numeric\\((\\d+),(\\d+)\\)$");
    if (const auto m = width.match(type); m.hasMatch())
        return QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ").repeated(20).mid(fill, m.captured(2).toInt());
    if (const auto m = number.match(type); m.hasMatch()) {
        const int scale = m.captured(2).toInt();
        const int whole = m.captured(1).toInt() - scale;
        QString v = whole > 0 ? QString("9876543219").repeated(4).mid(fill, whole) : QString("0");
        if (scale > 0) v += "." + QString("1234567891").repeated(4).mid(fill, scale - 1) + QString::number(3 + fill);
        return v;
    }
    if (type == "numeric") return fill == 0 ? "12345.678901" : "23456.789012";
    if (type == "date") return fill == 0 ? "2024-05-02" : "2024-06-03";
    if (type.startsWith("timestamp")) return fill == 0 ? "2024-05-02 10:11:12" : "2024-06-03 11:12:13";
    if (type == "bigint" || type == "integer" || type == "smallint") return fill == 0 ? "7" : "8";
    if (type == "bytea") return "\\x0102";
    if (type == "boolean") return "true";
    if (type == "double precision" || type == "real") return fill == 0 ? "1.5" : "2.5";
    return fill == 0 ? "Some text" : "Other text";
}

struct TableColumn {
    QString table, column, type;
};

std::vector<TableColumn> companyColumns(TestCompany& c) {
    std::vector<TableColumn> out;
    for (const Row& r : c.db().rows(
             "SELECT t.relname::text, a.attname::text, format_type(a.atttypid, a.atttypmod)"
             " FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class t ON t.oid = a.attrelid"
             " JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace"
             " WHERE n.nspname = $1::text AND t.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped"
             " AND a.attidentity = '' AND a.attgenerated = '' ORDER BY 1, a.attnum",
             {c.owner().toLower()}))
        out.push_back({r.text(0), r.text(1), r.text(2)});
    return out;
}

void fillEveryTable(TestCompany& c, int fill) {
    std::map<QString, std::pair<QStringList, QVariantList>> inserts;
    for (const TableColumn& col : companyColumns(c)) {
        auto& [columns, values] = inserts[col.table];
        columns << col.column;
        values << fullValue(col.type, fill);
    }
    for (const auto& [table, insert] : inserts) {
        QStringList params;
        for (int i = 1; i <= insert.first.size(); ++i) params << QString("$%1").arg(i);
        c.db().exec("INSERT INTO " + c.table(table) + " (" + insert.first.join(", ") + ") VALUES (" +
                        params.join(", ") + ")",
                    insert.second);
    }
}

// Every table's rows, each as one text of its columns (numbers without trailing zeros), sorted.
struct Snapshot {
    std::map<QString, QStringList> columns;  // per table, as "value text" expressions
    std::map<QString, QStringList> rows;
};

QStringList tableRows(TestCompany& c, const QString& table, const QStringList& expressions) {
    QStringList rows;
    for (const Row& r : c.db().rows("SELECT concat_ws(' | ', " + expressions.join(", ") + ") FROM " + c.table(table)))
        rows << r.text(0);
    rows.sort();
    return rows;
}

Snapshot snapshot(TestCompany& c) {
    Snapshot snap;
    for (const TableColumn& col : companyColumns(c))
        snap.columns[col.table] << (col.type.startsWith("numeric") ? "coalesce(trim_scale(" + col.column + ")::text, 'null')"
                                                                   : "coalesce(" + col.column + "::text, 'null')");
    for (const auto& [table, expressions] : snap.columns) snap.rows[table] = tableRows(c, table, expressions);
    return snap;
}

// The rows of the snapshot the company no longer holds as they were, by table, with what it holds instead.
QStringList changedRows(TestCompany& c, const Snapshot& before) {
    QStringList changes;
    for (const auto& [table, expressions] : before.columns) {
        QStringList now;
        try {
            now = tableRows(c, table, expressions);
        } catch (const DbError& e) {
            changes << table + ": " + e.text();
            continue;
        }
        QStringList gone, added;
        for (const QString& row : before.rows.at(table))
            if (!now.contains(row)) gone << row;
        for (const QString& row : now)
            if (!before.rows.at(table).contains(row)) added << row;
        if (!gone.isEmpty()) changes << table + ": " + gone.join("; ") + " -> " + added.join("; ");
    }
    return changes;
}

// A company already holding rows keeps every value through the upgrade, its first run on the base tables and a
// later run on the upgraded schema alike.
TEST(UpgradeRun, KeepsEveryStoredValueOfACompanyWithRows) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    fillEveryTable(c, 0);
    const Snapshot base = snapshot(c);
    runOnce(c);
    runOnce(c);
    // The day totals take over from the earlier trigger, which passed over the ledger row of both amounts: its day
    // is counted again from the ledger. Every other value is kept.
    EXPECT_EQ(changedRows(c, base).join('\n').toStdString(),
              "balancefile: ABCDEFGHIJ | 2024-05-02 | 98765432199876.13 | 98765432199876.13 | ABCDEF -> ABCDEFGHIJ |"
              " 2024-05-02 | 987654321998.13 | 987654321998.13 | ABCDEF");

    fillEveryTable(c, 1);
    const Snapshot upgraded = snapshot(c);
    EXPECT_EQ(runOnce(c).join('\n').toStdString(), "");
    EXPECT_EQ(changedRows(c, upgraded).join('\n').toStdString(), "");
}

}  // namespace
}  // namespace tarvex
