#include "platform/db.h"
#include "platform/password_hash.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(PasswordHash, IgnoresCaseAndNeverMatchesEmpty) {
    const QString stored = hashPassword("Secret9");
    EXPECT_TRUE(isHashedPassword(stored));
    EXPECT_NE(stored, hashPassword("Secret9"));  // salted
    EXPECT_TRUE(passwordMatches(stored, "SECRET9"));
    EXPECT_TRUE(passwordMatches(stored, "secret9"));
    EXPECT_FALSE(passwordMatches(stored, "secret8"));
    EXPECT_FALSE(passwordMatches(stored, ""));
    EXPECT_TRUE(hashPassword("").isEmpty());
    EXPECT_FALSE(passwordMatches("", ""));
}

TEST(PasswordHash, AcceptsClearTextLeftByAnOlderSchema) {
    EXPECT_TRUE(passwordMatches("abc", "ABC"));
    EXPECT_FALSE(passwordMatches("abc", "ABD"));
}

TEST(Db, EmptyTextIsWrittenAsNullAndNullReadsAsEmpty) {
    test::TestCompany company;
    Db& db = company.db();
    db.exec("CREATE TEMP TABLE t (a varchar(10), b numeric(15,2))");
    db.exec("INSERT INTO t VALUES ($1, $2)", {QString(""), QString("12.345")});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE a IS NULL").toInt(), 1);
    const auto row = db.firstRow("SELECT a, b FROM t");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text("a"), "");
    EXPECT_EQ(row->decimal("b"), "12.35");  // exact text, rounded by the column, not a double
}

TEST(Db, ServerErrorsCarryTheirSqlState) {
    test::TestCompany company;
    try {
        company.db().exec("SELECT (SELECT x FROM (VALUES (1), (2)) v(x))");
        FAIL() << "expected an error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isMoreThanOneRow()) << e.sqlState().toStdString();
    }
}

TEST(Db, TransactionRollsBackUnlessCommitted) {
    test::TestCompany company;
    Db& db = company.db();
    db.exec("CREATE TABLE " + company.table("T1") + " (a int)");
    {
        Transaction tx(db);
        db.exec("INSERT INTO " + company.table("T1") + " VALUES (1)");
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM " + company.table("T1")).toInt(), 0);
}

}  // namespace
}  // namespace tarvex
