#include "schema/upgrade.h"

#include "platform/identifiers.h"
#include "support/stopped_run.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

const bool kUpgradeChild = registerChildRun("upgrade", [](Session& s) {
    schema::UpdateSchema(s, schema::WhenUpgrading::Wait);
});

QStringList stoppedRows(TestCompany& c, const QString& sql) {
    QStringList out;
    for (const Row& r : c.db().rows(sql)) out << r.text(0);
    return out;
}

// Each statement of the upgrade commits on its own, and each step is guarded by what its first statement makes:
// a step stopped after that statement is never done by a later run, unless its statements commit together.
TEST(UpgradeStopped, AStepStoppedPartWayIsDoneByTheNextRun) {
    const struct {
        const char* step;
        QStringList before;  // the company as it stood before the step was first run
        const char* table;   // where the run is stopped: its statement of `events` on `table` matching `statement`
        const char* events;
        const char* statement;
        const char* check;
        QStringList expected;
    } cases[] = {
        {"the parameters table and its one row",
         {"DROP TABLE {T}.PARAMETERS"},
         "PARAMETERS", "INSERT", ".", "SELECT concat(count(*), ' ', max(BRACFIXES)) FROM {T}.PARAMETERS", {"1 N"}},
        {"the account defaults and their one row",
         {"DROP TABLE {T}.ACFIXES"},
         "ACFIXES", "INSERT", ".", "SELECT concat(count(*), ' ', max(STAXMETHOD)) FROM {T}.ACFIXES", {"1 Charge"}},
        // The rates of the new fee column start as the old one's; left empty, the fees charge nothing.
        {"the new transaction fee column and its rates",
         {"INSERT INTO {T}.MARGINTABLE (CLIENTCODE, TRANSACTION_FEE_PERLAKH) VALUES ('C1', 0.12345678)",
          "ALTER TABLE {T}.MARGINTABLE DROP COLUMN TRANSACTION_FEE_PERLAKH1"},
         "MARGINTABLE", "UPDATE", "TRANSACTION_FEE_PERLAKH1",
         "SELECT concat(CLIENTCODE, ' ', TRANSACTION_FEE_PERLAKH1) FROM {T}.MARGINTABLE", {"C1 0.12345678"}},
        {"the report size of every exchange",
         {"ALTER TABLE {T}.PARA DROP COLUMN RPTSIZE"},
         "PARA", "UPDATE", "RPTSIZE", "SELECT DISTINCT concat(RPTSIZE, '') FROM {T}.PARA", {"Maximum"}},
        {"the clients' MICR numbers from their bank details",
         {"INSERT INTO {T}.PARTYMST (PAR_CODE, BANKACNO1) VALUES ('A1', 'SB-100')",
          "INSERT INTO {T}.BANKDETAILS (CLIENTCODE, BANKACNO, SLNO, MICRNO) VALUES ('A1', 'SB-100', 1, '400002001')",
          "ALTER TABLE {T}.PARTYMST DROP COLUMN MICRNO"},
         "PARTYMST", "UPDATE", "MICRNO", "SELECT concat(PAR_CODE, ' ', MICRNO) FROM {T}.PARTYMST", {"A1 400002001"}},
        // The second address lines start as a copy of the first; left empty, the client's letters go without one.
        {"the clients' second address lines",
         {"INSERT INTO {T}.PARTYMST (PAR_CODE, PAR_ADD1, PAR_ADD4) VALUES ('A1', '12 Mint Street', 'Mumbai')",
          "ALTER TABLE {T}.PARTYMST DROP COLUMN PAR_ADD11, DROP COLUMN PAR_ADD21, DROP COLUMN PAR_ADD31,"
          " DROP COLUMN PAR_ADD41"},
         "PARTYMST", "UPDATE", "PAR_ADD11", "SELECT concat(PAR_CODE, ' ', PAR_ADD11, ' / ', PAR_ADD41) FROM {T}.PARTYMST",
         {"A1 12 Mint Street / Mumbai"}},
        {"the clients' depository codes from their MCX settings",
         {"INSERT INTO {T}.PARTYMST (PAR_CODE) VALUES ('A1')",
          "INSERT INTO {T}.PARTYMST_FIXES (PARTY_CD, EXCHANGE, DPID, DPCLIENTID) VALUES ('A1', 'MCX', 'IN300001', '10000001')",
          "ALTER TABLE {T}.PARTYMST DROP COLUMN DPCODE, DROP COLUMN DPACCOUNTNO"},
         "PARTYMST", "UPDATE", "DPACCOUNTNO", "SELECT concat(PAR_CODE, ' ', DPCODE, ' ', DPACCOUNTNO) FROM {T}.PARTYMST",
         {"A1 IN300001 10000001"}},
        // Both exchanges' rates, seeded while the table is empty: one exchange's alone would leave the other without.
        {"the service tax rates of both exchanges",
         {"DELETE FROM {T}.STAXMST",
          "UPDATE {T}.PARA SET STAXTURN_ACTIVATE = 'Y', STAXPER = 18,"
          " STAXTURN_STARTDATE = CASE EXCHANGE WHEN 'NCDEX' THEN DATE '2024-07-01' END"},
         "STAXMST", "INSERT", "DATE '2000-01-01', DATE '2050-12-31'",
         "SELECT string_agg(DISTINCT EXCHANGE, ' ') FROM {T}.STAXMST", {"MCX NCDEX"}},
        // The client master's saves write the log's change columns.
        {"the client log and its change columns",
         {"DROP TABLE {T}.PARTYMST_LOG"},
         "", "", "ALTER TABLE .*PARTYMST_LOG ADD CHNGDATE",
         "SELECT string_agg(column_name, ' ' ORDER BY column_name) FROM information_schema.columns"
         " WHERE table_schema = '{S}' AND table_name = 'partymst_log' AND column_name IN ('chngdate', 'status', 'machineip')",
         {"chngdate machineip status"}},
        // The pending copy's depository columns come as a pair: one alone would keep the other out for good.
        {"the pending clients' depository columns",
         {"ALTER TABLE {T}.PARTYMST_PENDING DROP COLUMN DPCODE, DROP COLUMN DPACCOUNTNO"},
         "", "", "ALTER TABLE .*PARTYMST_PENDING ADD DPACCOUNTNO",
         "SELECT string_agg(column_name, ' ' ORDER BY column_name) FROM information_schema.columns"
         " WHERE table_schema = '{S}' AND table_name = 'partymst_pending' AND column_name IN ('dpcode', 'dpaccountno')",
         {"dpaccountno dpcode"}},
        {"the client settings log and its change columns",
         {"DROP TABLE {T}.PARTYMST_FIXES_LOG"},
         "", "", "ALTER TABLE .*PARTYMST_FIXES_LOG ADD LOGIN_USERID",
         "SELECT string_agg(column_name, ' ' ORDER BY column_name) FROM information_schema.columns"
         " WHERE table_schema = '{S}' AND table_name = 'partymst_fixes_log'"
         " AND column_name IN ('login_userid', 'chngdate', 'status', 'machineip')",
         {"chngdate login_userid machineip status"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.step);
        TestCompany c;
        const auto sql = [&](QString text) {
            return text.replace("{T}", c.table("X").section('.', 0, 0)).replace("{S}", schemaNameOf(c.owner()));
        };
        for (const QString& statement : k.before) c.db().exec(sql(statement));
        {
            StoppedRun run(c);
            if (QString(k.table).isEmpty())
                run.stopAtChange(k.statement);
            else
                run.stopAt(c.table(k.table), k.events, k.statement);
            const QString why = run.killWhenHeld("upgrade");
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        }
        schema::UpdateSchema(c.session(), schema::WhenUpgrading::Wait);
        EXPECT_EQ(stoppedRows(c, sql(k.check)).join(" / ").toStdString(), k.expected.join(" / ").toStdString())
            << c.ui().texts().join('\n').toStdString();
    }
}

}  // namespace
}  // namespace tarvex
