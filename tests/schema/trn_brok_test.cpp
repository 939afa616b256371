#include "schema/trn_brok.h"

#include "common/db_helpers.h"
#include "schema/upgrade.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex {
namespace {

using test::TestCompany;

// Writes a trade with the given prices ("" for empty) and returns its serial.
int insertTrade(Db& db, const QString& table, int slno, const QString& tradePrice, const QString& netPrice) {
    db.exec("INSERT INTO " + table + " (TRN_SLNO, TRADEPRICE, NETPRICE) VALUES ($1::numeric, $2::numeric, $3::numeric)",
            {slno, tradePrice, netPrice});
    return slno;
}

QString netPrice(Db& db, const QString& table, int slno) {
    return db.scalarText("SELECT NETPRICE FROM " + table + " WHERE TRN_SLNO = $1::numeric", {slno});
}

TEST(TrnBrok, NetPriceFallsBackToTradePriceOnInsert) {
    TestCompany c;
    const QString t = c.table("COTRNMAST");
    struct Case {
        const char* tradePrice;
        const char* netPrice;
        const char* expected;
    };
    const Case cases[] = {
        {"101.5", "", "101.5000"},          // no net price yet: the trade price
        {"101.5", "0", "101.5000"},         // 0 counts as empty, as in the upkeep's repair
        {"101.5", "101.7500", "101.7500"},  // a priced row keeps its net price
        {"101.5", "-3", "-3.0000"},
        {"", "0", "0.0000"},  // no trade price: nothing to take, the 0 stays
        {"", "", ""},
    };
    int slno = 1;
    for (const Case& k : cases) {
        insertTrade(c.db(), t, slno, k.tradePrice, k.netPrice);
        EXPECT_EQ(netPrice(c.db(), t, slno), k.expected) << "trade price " << k.tradePrice << ", net " << k.netPrice;
        ++slno;
    }
}

TEST(TrnBrok, NetPriceFallsBackToTradePriceOnUpdate) {
    TestCompany c;
    const QString t = c.table("COTRNMAST");
    insertTrade(c.db(), t, 1, "250", "251.25");

    c.db().exec("UPDATE " + t + " SET NETPRICE = NULL WHERE TRN_SLNO = 1");
    EXPECT_EQ(netPrice(c.db(), t, 1), "250.0000");

    c.db().exec("UPDATE " + t + " SET TRADEPRICE = 260, NETPRICE = 0 WHERE TRN_SLNO = 1");
    EXPECT_EQ(netPrice(c.db(), t, 1), "260.0000");

    // An update of another column repairs a row that was stored without a net price.
    {
        Transaction tx(c.db());
        schema::disableTrnBrokForTransaction(c.session());
        insertTrade(c.db(), t, 2, "99", "");
        tx.commit();
    }
    ASSERT_EQ(netPrice(c.db(), t, 2), "");
    c.db().exec("UPDATE " + t + " SET TRN_BROK = 12.5 WHERE TRN_SLNO = 2");
    EXPECT_EQ(netPrice(c.db(), t, 2), "99.0000");
}

TEST(TrnBrok, SwitchHoldsForItsTransactionOnly) {
    TestCompany c;
    const QString t = c.table("COTRNMAST");
    insertTrade(c.db(), t, 1, "100", "100.5");

    {
        Transaction tx(c.db());
        schema::disableTrnBrokForTransaction(c.session());
        insertTrade(c.db(), t, 2, "100", "");
        c.db().exec("UPDATE " + t + " SET NETPRICE = 0 WHERE TRN_SLNO = 1");
        EXPECT_EQ(netPrice(c.db(), t, 2), "");
        EXPECT_EQ(netPrice(c.db(), t, 1), "0.0000");
        tx.commit();
    }
    EXPECT_EQ(netPrice(c.db(), t, 2), "");
    EXPECT_EQ(netPrice(c.db(), t, 1), "0.0000");

    // After the commit the rule acts again, in and out of a transaction.
    insertTrade(c.db(), t, 3, "100", "");
    EXPECT_EQ(netPrice(c.db(), t, 3), "100.0000");
    {
        Transaction tx(c.db());
        insertTrade(c.db(), t, 4, "100", "0");
        EXPECT_EQ(netPrice(c.db(), t, 4), "100.0000");
        tx.commit();
    }

    // A rollback ends the switch as well.
    {
        Transaction tx(c.db());
        schema::disableTrnBrokForTransaction(c.session());
    }
    insertTrade(c.db(), t, 5, "100", "");
    EXPECT_EQ(netPrice(c.db(), t, 5), "100.0000");
}

TEST(TrnBrok, SwitchNeedsAnOpenTransaction) {
    TestCompany c;
    const QString t = c.table("COTRNMAST");
    EXPECT_THROW(schema::disableTrnBrokForTransaction(c.session()), std::logic_error);
    insertTrade(c.db(), t, 1, "75", "");
    EXPECT_EQ(netPrice(c.db(), t, 1), "75.0000");
}

TEST(TrnBrok, SwitchDoesNotHoldUpOtherConnections) {
    TestCompany c;
    const QString t = c.table("COTRNMAST");
    Db other = c.openSecondConnection(test::uniqueName("other"));
    // Should the switch take a lock, the other connection's insert fails instead of waiting for ever.
    other.exec("SET lock_timeout = '5s'");

    Transaction tx(c.db());
    schema::disableTrnBrokForTransaction(c.session());
    insertTrade(c.db(), t, 1, "100", "");

    ASSERT_NO_THROW(insertTrade(other, t, 2, "200", ""));
    ASSERT_NO_THROW(other.exec("UPDATE " + t + " SET NETPRICE = NULL WHERE TRN_SLNO = 2"));
    // The other connection's rows still get the rule: the switch is the first connection's own.
    EXPECT_EQ(netPrice(other, t, 2), "200.0000");
    EXPECT_EQ(netPrice(c.db(), t, 1), "");
    tx.commit();
    other.close();
}

TEST(TrnBrok, StatementsReplaceTheTriggerOfAnExistingCompany) {
    TestCompany c;
    ASSERT_TRUE(TriggerExists(c.session(), "TRN_BROK"));
    schema::UpgradeRun run(c.session());
    for (const QString& statement : schema::trnBrokStatements())
        EXPECT_TRUE(run.exec(statement)) << run.errors().join("\n").toStdString();
    EXPECT_EQ(c.db()
                  .scalar("SELECT count(*) FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class r ON r.oid = t.tgrelid "
                          "JOIN pg_catalog.pg_namespace n ON n.oid = r.relnamespace "
                          "WHERE n.nspname = lower($1::text) AND r.relname = 'cotrnmast' AND NOT t.tgisinternal",
                          {c.owner()})
                  .toInt(),
              1);
    insertTrade(c.db(), c.table("COTRNMAST"), 1, "42", "");
    EXPECT_EQ(netPrice(c.db(), c.table("COTRNMAST"), 1), "42.0000");
}

}  // namespace
}  // namespace tarvex
