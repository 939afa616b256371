/*
 * Checks the database helpers against a real test company: catalog lookups, server dates,
 * rounding, and sequence numbers. The lookups are asked from one company's session about its own
 * objects and about those of another schema in the same database. The rounding tests compare
 * DbRound, DbCeil and DbFloor with the server's own functions, so the two sides cannot drift
 * apart: lists of values and decimals go through expectSameAsServer, which fetches the server's
 * answers in one statement and compares them value by value. Fixed expected values stand beside
 * these for the cases that matter most.
 */
#include "common/db_helpers.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace tarvex {
namespace {

TEST(CatalogTests, FindTheCompanysObjectsWhateverTheCase) {
    test::TestCompany company;
    Session& s = company.session();
    company.db().exec("CREATE TABLE " + company.table("WORK_T") + " (CODE varchar(10), GONE int)");
    // PostgreSQL keeps the catalog entry of a dropped column and only marks it as dropped, so a
    // lookup that ignores the mark would still find it.
    company.db().exec("ALTER TABLE " + company.table("WORK_T") + " DROP COLUMN GONE");
    company.db().exec("CREATE INDEX WORK_T_IDX ON " + company.table("WORK_T") + " (CODE)");
    company.db().exec("CREATE VIEW " + company.table("WORK_V") + " AS SELECT CODE FROM " + company.table("WORK_T"));

    for (const char* name : {"PARTYMST", "partymst", "PartyMst", "WORK_T"}) {
        EXPECT_TRUE(TableExists(s, name)) << name;
        EXPECT_TRUE(TableExistsAny(s, name)) << name;
    }
    // Views, indexes and sequences share the catalog pg_class with tables, so a lookup by name
    // alone would take WORK_V, WORK_T_IDX and SYSDBSEQUENCE for tables.
    for (const char* name : {"NO_SUCH_TABLE", "WORK_V", "WORK_T_IDX", "SYSDBSEQUENCE", ""}) {
        EXPECT_FALSE(TableExists(s, name)) << name;
        EXPECT_FALSE(TableExistsAny(s, name)) << name;
    }

    EXPECT_TRUE(ColumnExists(s, "partymst", "par_code"));
    EXPECT_TRUE(ColumnExists(s, "PARTYMST", "PAR_CODE"));
    EXPECT_TRUE(ColumnExists(s, "Work_T", "code"));
    EXPECT_FALSE(ColumnExists(s, "WORK_T", "GONE")) << "a dropped column no longer exists";
    EXPECT_FALSE(ColumnExists(s, "PARTYMST", "NO_SUCH_COLUMN"));
    EXPECT_FALSE(ColumnExists(s, "NO_SUCH_TABLE", "PAR_CODE"));
    EXPECT_FALSE(ColumnExists(s, "PARTYMST", "ctid")) << "system columns are not the table's columns";

    EXPECT_TRUE(TriggerExists(s, "TRN_BROK"));
    EXPECT_TRUE(TriggerExists(s, "trn_brok"));
    EXPECT_FALSE(TriggerExists(s, "NO_SUCH_TRIGGER"));

    EXPECT_TRUE(IndexExists(s, "WORK_T_IDX", company.owner()));
    EXPECT_TRUE(IndexExists(s, "work_t_idx", company.owner().toLower()));
    EXPECT_FALSE(IndexExists(s, "WORK_T", company.owner())) << "a table is no index";
    EXPECT_FALSE(IndexExists(s, "NO_SUCH_IDX", company.owner()));
}

TEST(CatalogTests, AnotherSchemasObjectsDoNotCount) {
    test::TestCompany mine(test::TestCompany::Layout::BaseTablesOnly);
    test::TestCompany other("Other Firm", test::TestCompany::Layout::BaseTablesOnly);
    Db& db = other.db();
    db.exec("CREATE TABLE " + other.table("ONLY_THERE") + " (ONLY_COL int)");
    // PARTYMST is in both schemas but only this one gets the column, so a column lookup that
    // matches the table by name without its schema would find it for the wrong company.
    db.exec("ALTER TABLE " + other.table("PARTYMST") + " ADD COLUMN EXTRA_COL int");
    db.exec("CREATE INDEX ONLY_THERE_IDX ON " + other.table("ONLY_THERE") + " (ONLY_COL)");
    db.exec("CREATE FUNCTION " + other.table("ONLY_THERE_FN") +
            "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$");
    // A trigger has no schema of its own in PostgreSQL; it belongs to that of its table, which the
    // lookup has to go through.
    db.exec("CREATE TRIGGER ONLY_THERE_TRG BEFORE INSERT ON " + other.table("ONLY_THERE") +
            " FOR EACH ROW EXECUTE FUNCTION " + other.table("ONLY_THERE_FN") + "()");

    Session& s = mine.session();
    EXPECT_FALSE(TableExists(s, "ONLY_THERE"));
    EXPECT_FALSE(TableExistsAny(s, "ONLY_THERE"));
    EXPECT_FALSE(ColumnExists(s, "ONLY_THERE", "ONLY_COL"));
    EXPECT_FALSE(ColumnExists(s, "PARTYMST", "EXTRA_COL"));
    EXPECT_FALSE(TriggerExists(s, "ONLY_THERE_TRG"));
    EXPECT_FALSE(IndexExists(s, "ONLY_THERE_IDX", mine.owner()));
    // The index test looks at the owner it is given.
    EXPECT_TRUE(IndexExists(s, "ONLY_THERE_IDX", other.owner()));

    // The owner's session finds the same objects, which shows that the refusals above come from
    // the schema and not from objects that were never created.
    Session& t = other.session();
    EXPECT_TRUE(TableExists(t, "ONLY_THERE"));
    EXPECT_TRUE(ColumnExists(t, "ONLY_THERE", "ONLY_COL"));
    EXPECT_TRUE(ColumnExists(t, "PARTYMST", "EXTRA_COL"));
    EXPECT_TRUE(TriggerExists(t, "ONLY_THERE_TRG"));
}

TEST(ServerValues, DatesComeFromTheServer) {
    test::TestCompany company;
    Session& s = company.session();
    const QDate today = ServerDate(s);
    EXPECT_TRUE(today.isValid());
    EXPECT_EQ(today, company.db().scalar("SELECT CAST(localtimestamp AS date)").toDate());

    EXPECT_EQ(ParseDate(s, "29-02-2024"), QDate(2024, 2, 29));
    // Day first: read month first, this text would be 4 May.
    EXPECT_EQ(ParseDate(s, "05-04-2024"), QDate(2024, 4, 5));
    for (const char* refused : {"29-02-2023", "31-04-2024", "2024-04-05x"}) {
        EXPECT_THROW(ParseDate(s, refused), DbError) << refused;
    }
    EXPECT_EQ(ParseDateFmt(s, "05APR2024", "DDMONYYYY"), QDate(2024, 4, 5));
}

TEST(Rounding, DoublesRoundAsTheDatabaseRoundsTheirDecimalText) {
    struct Case {
        double value;
        int decimals;
        double rounded;
    };
    // Halves go away from zero on both signs, and negative decimals round to the left of the
    // point: 1250 to -2 gives 1300, and -1250 gives -1300.
    const Case cases[] = {
        {2.675, 2, 2.68},  // the double is 2.67499999..., its 15-digit text 2.675
        {-2.675, 2, -2.68}, {1.005, 2, 1.01},   {-2.5, 0, -3},    {2.5, 0, 3},     {0.5, 0, 1},
        {1250, -2, 1300},   {-1250, -2, -1300}, {1249.99, -2, 1200}, {0.1 + 0.2, 15, 0.3}, {12.345, 5, 12.345},
        {0, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DbRound(Decimal::fromDouble15(c.value), c.decimals), Decimal::fromDouble15(c.rounded))
            << c.value << " to " << c.decimals;
    }

    const std::tuple<double, int, int> bounds[] = {
        {-2.5, -2, -3}, {2.5, 3, 2}, {2.0, 2, 2}, {-0.1, 0, -1},
        {0.1 * 3 * 10, 3, 3},  // 3.0000000000000004 in memory, 3 as decimal text
    };
    for (const auto& [value, ceil, floor] : bounds) {
        EXPECT_EQ(DbCeil(Decimal::fromDouble15(value)), ceil) << value;
        EXPECT_EQ(DbFloor(Decimal::fromDouble15(value)), floor) << value;
    }
    // The results are 32-bit integers. The ceiling of 2147483647.5 would be 2147483648, one too
    // many, while its floor still fits; on the negative side it is the floor that falls outside.
    EXPECT_THROW(DbCeil(Decimal::fromText("2147483647.5")), std::overflow_error);
    EXPECT_EQ(DbFloor(Decimal::fromText("2147483647.5")), 2147483647);
    EXPECT_EQ(DbCeil(Decimal::fromText("-2147483648.5")), -2147483648);
    EXPECT_THROW(DbFloor(Decimal::fromText("-2147483648.5")), std::overflow_error);
}

// The database's own round, ceil and floor of each value, in one statement: the values as text, one list each.
struct ServerRounding {
    // The three lists run in step: entry i of each answers value i of the list sent.
    std::vector<Decimal> rounded;
    std::vector<int> ceil;
    std::vector<int> floor;
};

ServerRounding serverRounding(Db& db, const QStringList& values, const QStringList& decimals) {
    ServerRounding out;
    // The lists travel as comma-joined text, so no value may contain a comma, and both must be
    // equally long, as unnest fills the shorter one with NULL. The ordinality brings the rows back
    // in the order sent, which the comparison by index relies on.
    for (const Row& r : db.rows("SELECT round(v::numeric, d::int) AS r, ceil(v::numeric)::int AS c,"
                                " floor(v::numeric)::int AS f"
                                " FROM unnest(string_to_array($1::text, ','), string_to_array($2::text, ','))"
                                " WITH ORDINALITY AS x(v, d, n) ORDER BY n",
                                {values.join(','), decimals.join(',')})) {
        out.rounded.push_back(r.decimal("r"));
        out.ceil.push_back(static_cast<int>(r.integer("c")));
        out.floor.push_back(static_cast<int>(r.integer("f")));
    }
    return out;
}

void expectSameAsServer(Db& db, const QStringList& values, const QStringList& decimals) {
    const ServerRounding server = serverRounding(db, values, decimals);
    // Stops before the loop if rows are missing, since the loop would otherwise read past the end
    // of the server's lists.
    ASSERT_EQ(server.rounded.size(), static_cast<size_t>(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Decimal v = Decimal::fromText(values[i]);
        const auto k = static_cast<size_t>(i);
        SCOPED_TRACE(values[i].toStdString() + " to " + decimals[i].toStdString());
        EXPECT_EQ(DbRound(v, decimals[i].toInt()), server.rounded[k]);
        EXPECT_EQ(DbCeil(v), server.ceil[k]);
        EXPECT_EQ(DbFloor(v), server.floor[k]);
    }
}

TEST(Rounding, HalfPaiseRoundAsTheDatabaseRoundsThem) {
    test::TestCompany company;
    // Each value is a half at the place after the decimals asked, just under it, or just over it, on both signs.
    QStringList values;
    QStringList decimals;
    for (int places = 0; places <= 4; ++places) {
        for (const char* whole : {"0", "1", "2", "7", "1234", "999999999"}) {
            // For 7 at two places the stem is 7.33 and the values are 7.335, 7.3349, 7.3351,
            // 7.3345 and 7.3355, which round to 7.34, 7.33, 7.34, 7.33 and 7.34. The longest, such
            // as 999999999.333349, has fifteen digits, so nothing is cut before the rounding.
            const QString stem = QString(whole) + "." + QString(places, '3');
            for (const QString& tail : {stem + "5", stem + "49", stem + "51", stem + "45", stem + "55"}) {
                for (const QString& sign : {QString(), QString("-")}) {
                    values << sign + tail;
                    decimals << QString::number(places);
                }
            }
        }
    }
    // Each edge is tried at all five places, not only where it is a half. 99999.99995 at four
    // places carries through every nine to 100000.
    for (const char* edge : {"0.005", "-0.005", "0.015", "-0.015", "2.675", "-2.675", "1.005", "-1.005",
                             "0.00005", "-0.00005", "99999.99995", "-99999.99995", "0.5", "-0.5"})
        for (int places = 0; places <= 4; ++places) {
            values << edge;
            decimals << QString::number(places);
        }
    expectSameAsServer(company.db(), values, decimals);

    const std::pair<const char*, const char*> fixed[] = {
        {"0.005", "0.01"}, {"-0.005", "-0.01"}, {"0.015", "0.02"}, {"-0.015", "-0.02"}, {"2.675", "2.68"},
        {"-2.675", "-2.68"}, {"0.0049", "0"}, {"-0.0049", "0"},
    };
    // The expected text is written out here, so these cases hold without the server's answer.
    // -0.0049 must give 0 with no minus sign.
    for (const auto& [value, paise] : fixed) EXPECT_EQ(DbRound(Decimal::fromText(value), 2).toExactText(), paise);
}

TEST(Rounding, GeneratedValuesRoundAsTheDatabaseRoundsThem) {
    test::TestCompany company;
    // Up to fifteen significant digits, as the program hands numbers over, from 12 places to large amounts.
    std::mt19937_64 random(7919);
    QStringList values;
    QStringList decimals;
    for (int i = 0; i < 20000; ++i) {
        // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
        // value comes up again in the next run.
        const int digits = 1 + static_cast<int>(random() % 15);
        const int scale = static_cast<int>(random() % static_cast<unsigned>(std::min(digits, 12) + 1));
        QString text;
        for (int k = 0; k < digits; ++k) text += QChar('0' + static_cast<int>(random() % 10));
        if (scale > 0) text.insert(digits - scale, '.');
        // With as many places as digits the point lands in front, and the zero makes .123 into
        // 0.123.
        if (text.startsWith('.')) text.prepend('0');
        // Keeps the last nine whole digits: 1234567890123.45 becomes 567890123.45. This has to
        // come before the sign is added, as a minus in front would shift the cut by one.
        if (digits - scale > 9) text = text.mid(digits - scale - 9);  // ceil and floor give 32-bit integers
        if (random() % 2) text.prepend('-');
        values << text;
        decimals << QString::number(static_cast<int>(random() % 9) - 3);  // -3 to 5
    }
    expectSameAsServer(company.db(), values, decimals);
}

// The first value has sixteen digits. Its fifteen-digit text is 1234.56789012345, which rounds at
// ten places to 1234.5678901235; rounded directly it would end in 234.
TEST(Rounding, MoreThanFifteenDigitsRoundAsTheirFifteenDigitText) {
    // The program hands the database fifteen significant digits; the digit after them is cut first.
    EXPECT_EQ(DbRound(Decimal::fromText("1234.567890123449"), 10).toExactText(), "1234.5678901235");
    EXPECT_EQ(DbRound(Decimal::fromText("-1234.567890123449"), 10).toExactText(), "-1234.5678901235");
    EXPECT_EQ(DbRound(Decimal::fromText("123456789012345.49"), 0).toExactText(), "123456789012345");
    // Sixteen nines already become 10000000000000000 at fifteen digits, and rounding to tens
    // leaves that unchanged.
    EXPECT_EQ(DbRound(Decimal::fromText("9999999999999999"), -1).toExactText(), "10000000000000000");
}

TEST(ServerValues, SequenceNumbersAreNeverGivenTwice) {
    test::TestCompany company;
    Session& s = company.session();
    const long long first = NextSequence(s);
    const long long second = NextSequence(s);
    EXPECT_NE(first, second);
    long long rolledBack = 0;
    {
        // The block ends without a commit, so the transaction rolls back, but PostgreSQL does not
        // undo nextval. Numbers may therefore have gaps, and the checks ask only that they differ,
        // not that they follow one another.
        Transaction tx(company.db());
        rolledBack = NextSequence(s);
    }
    const long long after = NextSequence(s);
    EXPECT_NE(after, rolledBack) << "a number taken in a rolled-back transaction is not given back";
    EXPECT_NE(after, first);
    EXPECT_NE(after, second);

    // Another connection draws from the same sequence, as a second workstation would, and its
    // number must not come up here again.
    Db otherStation = company.openSecondConnection(test::uniqueName("second"));
    const int elsewhere = otherStation.scalar("SELECT nextval('" + company.table("SYSDBSEQUENCE") + "')").toInt();
    EXPECT_NE(NextSequence(s), elsewhere);
    otherStation.close();
}

}  // namespace
}  // namespace tarvex
