#include "schema/read_paths.h"

#include "platform/identifiers.h"
#include "schema/data_tuning.h"
#include "schema/upgrade.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

// The company's indexes of the read-path tables as "TABLE NAME (columns)", upper case, keys left out.
QStringList readPathIndexesOf(TestCompany& c) {
    QStringList tables;
    for (const schema::ReadPathIndex& index : schema::readPathIndexes()) tables << index.table.toLower();
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT upper(t.relname || ' ' || ic.relname || ' (' ||"
             " (SELECT string_agg(a.attname, ', ' ORDER BY k.pos) FROM unnest(i.indkey::int2[]) WITH ORDINALITY"
             "  AS k(attnum, pos) JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum)"
             " || ')') FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid"
             " JOIN pg_catalog.pg_class t ON t.oid = i.indrelid"
             " JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace"
             " WHERE n.nspname = $1::text AND t.relname = ANY (string_to_array($2::text, ',')) AND NOT i.indisprimary"
             " AND NOT i.indisunique"
             " ORDER BY 1",
             {schemaNameOf(c.owner()), tables.join(',')}))
        out << r.text(0);
    return out;
}

const QStringList kReadPaths = {
    "ADDMARGIN ADDMARGIN_DAY_EXCHANGE (WDATE, EXCHANGE)",
    "COBILL COBILL_DAY_EXCHANGE_CLIENT (BDATE, EXCHANGE, CLIENTID)",
    "CODAILYPRICE CODAILYPRICE_DAY_EXCHANGE_CONTRACT (WDATE, EXCHANGE, CONTNAME)",
    "COSTOCKTRN COSTOCKTRN_CLIENT_DAY (CLIENTCODE, WDATE)",
    "COTRNMAST COTRNMAST_DAY_EXCHANGE_CLIENT (TRADE_DATE, EXCHANGE, CLIENTCODE)",
    "COTRNMAST COTRNMAST_EXCHANGE_EXPIRY (EXCHANGE, EXPIRYDATE)",
    "FOMARGIN FOMARGIN_DAY_EXCHANGE_CLIENT (WDATE, EXCHANGE, CLIENTCD)",
    "PARTYMST PARTYMST_CODE (PAR_CODE)",
    "PARTYMST_FIXES PARTYMST_FIXES_ACCOUNT_EXCHANGE (PARTY_CD, EXCHANGE)",
    "PARTYTRN PARTYTRN_ACCOUNT_DAY (PARTY_CD, WDATE)",
    "PARTYTRN PARTYTRN_DAY_EXCHANGE (WDATE, EXCHANGE)",
    "PARTYTRN PARTYTRN_OPENING_ROWS (PARTY_CD, WDATE)",
};

TEST(ReadPaths, ANewCompanyHasThem) {
    TestCompany c;
    EXPECT_EQ(readPathIndexesOf(c), kReadPaths);
}

TEST(ReadPaths, TheUpgradeAddsTheMissingOnesOnce) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    c.db().exec("CREATE INDEX PARTYMST_CODE ON " + c.table("PARTYMST") + " (PAR_CODE)");
    schema::UpgradeRun run(c.session());
    schema::addReadPathIndexes(run);
    EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();
    EXPECT_EQ(readPathIndexesOf(c), kReadPaths);
    EXPECT_EQ(run.changes(), int(kReadPaths.size()) - 1) << "the one there is kept";

    schema::UpgradeRun again(c.session());
    schema::addReadPathIndexes(again);
    EXPECT_EQ(again.changes(), 0);
    EXPECT_TRUE(again.errors().isEmpty());
}

TEST(ReadPaths, DataTuningLeavesThem) {
    TestCompany c;
    // Several tuning tests would take them: BDATE anywhere, TRADE_DATE first, CLIENTCODE third.
    TuningChoice all;
    all.partytrn = all.cobill = all.costocktrn = all.cotrnmast = all.analyze = true;
    runDataTuning(c.session(), all);
    runDataTuning(c.session(), all);
    QStringList readPaths;
    for (const QString& index : readPathIndexesOf(c))
        if (!index.section(' ', 1, 1).contains("_IDX")) readPaths << index;
    EXPECT_EQ(readPaths, kReadPaths);
}

}  // namespace
}  // namespace tarvex
