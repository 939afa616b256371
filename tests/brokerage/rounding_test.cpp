#include "brokerage/pricing.h"

#include "platform/db.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace brokerage;

enum class Rounding { Program, Database };

// The two roundings of the engines, ties on both signs; the database's own round() must agree with ours.
TEST(BrokerageRounding, TiesGoEvenInTheProgramAndAwayInTheDatabase) {
    test::TestCompany c;
    struct Case {
        const char* value;
        int places;
        Rounding rounding;
        const char* expected;
    };
    const Case cases[] = {
        {"0.125", 2, Rounding::Program, "0.12"},
        {"0.135", 2, Rounding::Program, "0.14"},
        {"-0.125", 2, Rounding::Program, "-0.12"},
        {"0.1469", 2, Rounding::Program, "0.15"},  // no tie: the nearest
        {"0.125", 2, Rounding::Database, "0.13"},
        {"-0.125", 2, Rounding::Database, "-0.13"},
        {"2.675", 2, Rounding::Database, "2.68"},
        {"0.285", 2, Rounding::Database, "0.29"},
        {"-2.5", 0, Rounding::Database, "-3"},
        // 16 digits reach the database as the 15 of the original's number: a tie.
        {"0.1249999999999999", 2, Rounding::Program, "0.12"},
        {"0.1249999999999999", 2, Rounding::Database, "0.13"},
    };
    for (const Case& k : cases) {
        const Decimal value = Decimal::fromText(k.value);
        const Decimal got = k.rounding == Rounding::Program ? programRound(value, k.places)
                                                            : databaseRound(value, k.places);
        EXPECT_EQ(got.toExactText(), Decimal::fromText(k.expected).toExactText())
            << k.value << " to " << k.places << (k.rounding == Rounding::Program ? " half-even" : " by DbRound");
        if (k.rounding != Rounding::Database) continue;
        const QString byServer = c.db().scalarText("SELECT round(CAST($1::text AS numeric), $2::int)",
                                                   {asHanded(value).toSqlText(), k.places});
        EXPECT_EQ(Decimal::fromText(byServer).toExactText(), got.toExactText()) << k.value << " by the database";
    }
}

// What a column keeps is cut the way the database's assignment cuts it.
TEST(BrokerageRounding, StoredValuesAreCutAsTheColumnCutsThem) {
    test::TestCompany c;
    for (const char* value : {"734.34995", "-0.00005", "1.23456789049", "625.13", "0"}) {
        const auto row = c.db().firstRow("SELECT CAST($1::text AS numeric(20,4)), CAST($1::text AS numeric(20,9))",
                                         {QString(value)});
        ASSERT_TRUE(row);
        const Decimal d = Decimal::fromText(value);
        EXPECT_EQ(storedIn(d, kMoneyScale), Decimal::fromText(row->text(0))) << value;
        EXPECT_EQ(storedIn(d, kRateScale), Decimal::fromText(row->text(1))) << value;
    }
}

}  // namespace
}  // namespace tarvex
