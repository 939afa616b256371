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
    EXPECT_EQ(row->decimal("b").toExactText(), "12.35");  // exact, rounded by the column, not a double
}

TEST(Db, NumbersReadExactlyAndATextThatIsNoNumberIsAnError) {
    test::TestCompany company;
    const auto row = company.db().firstRow(
        "SELECT 1234567890123.45::numeric(15,2) AS big, -0.000000000001::numeric AS tiny, NULL::numeric AS none,"
        " ''::text AS empty, 'abc'::text AS word, 1e-7::float8 AS float");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->decimal("big").toExactText(), "1234567890123.45");
    EXPECT_EQ(row->decimal("tiny").toExactText(), "-0.000000000001");
    EXPECT_TRUE(row->decimal("none").isZero());
    EXPECT_TRUE(row->decimal("empty").isZero());
    EXPECT_EQ(row->decimal("float").toExactText(), "0.0000001");
    try {
        row->decimal("word");
        FAIL() << "a text that is no number must not read as 0";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "22P02");
        EXPECT_TRUE(e.text().contains("word")) << e.text().toStdString();
    }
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
