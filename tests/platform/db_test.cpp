#include "platform/connection.h"
#include "platform/db.h"
#include "platform/local_cluster.h"
#include "platform/password_hash.h"
#include "support/clock_zones.h"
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

TEST(Db, ErrorTextIsTheServersWithoutSeverityOrState) {
    test::TestCompany company;
    try {
        company.db().exec("SELECT 1 / $1::int", {0});
        FAIL() << "expected an error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "22012");
        EXPECT_EQ(e.text(), "division by zero");
    }
}

// Each value is bound by the server and read back as it went in: text exactly, numbers without a double.
TEST(Db, ParametersRoundTrip) {
    test::TestCompany company;
    struct Case {
        const char* name;
        QVariant value;
        const char* cast;
        QString text;     // Row::text of the value read back
        QVariant typed;   // Row::value, where it is not the text
    };
    const QDateTime stamp(QDate(2024, 4, 1), QTime(9, 15, 30));
    const Case cases[] = {
        {"quotes and a backslash", QString("O'Brien \"x\" \\n; --"), "text", "O'Brien \"x\" \\n; --", {}},
        {"unicode", QString::fromUtf8("\u20b9 \u0928\u092e\u0938\u094d\u0924\u0947 \U0001F600"), "text",
         QString::fromUtf8("\u20b9 \u0928\u092e\u0938\u094d\u0924\u0947 \U0001F600"), {}},
        {"tab and newline", QString("a\tb\nc"), "varchar(10)", "a\tb\nc", {}},
        {"numeric beyond a double", QString("12345678901234567890.123456789"), "numeric",
         "12345678901234567890.123456789", {}},
        {"numeric rounded by its column", QString("0.125"), "numeric(10,2)", "0.13", {}},
        {"negative numeric", QString("-0.005"), "numeric", "-0.005", {}},
        {"integer", 42, "int", "42", 42},
        {"large integer", QVariant(qint64(9007199254740993LL)), "bigint", "9007199254740993",
         QVariant(qint64(9007199254740993LL))},
        {"double", 0.1, "float8", "0.1", 0.1},
        {"date", QDate(2024, 2, 29), "date", "2024-02-29", QDate(2024, 2, 29)},
        {"timestamp", stamp, "timestamp(0)", "2024-04-01 09:15:30", stamp},
        {"true", true, "boolean", "true", true},
        {"false", false, "boolean", "false", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = company.db().firstRow(QString("SELECT $1::%1 AS v").arg(c.cast), {c.value});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text("v"), c.text);
        if (c.typed.isValid()) {
            EXPECT_EQ(row->value("v"), c.typed);
        }
    }
}

// A timestamp without zone is the server's wall time: it is read and bound back as the server wrote it, whatever
// the workstation's zone and the server's, also at an hour the workstation's clocks skip or repeat.
TEST(Db, TimestampsWithoutZoneTravelAsTheServerWroteThem) {
    test::TestCompany company;
    const struct {
        const char* workstation;
        const char* server;
        const char* stamp;
    } cases[] = {
        {"Asia/Kolkata", "UTC", "2026-03-31 23:59:59"},
        {"UTC", "Asia/Kolkata", "2026-04-01 00:15:00"},
        {"Europe/London", "UTC", "2026-03-29 01:30:00"},     // London's clocks skip this hour
        {"Europe/London", "UTC", "2026-10-25 01:30:00"},     // and repeat this one
        {"America/New_York", "UTC", "2026-03-08 02:30:00"},  // skipped there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.workstation) + " " + c.stamp);
        const test::WorkstationZone zone(c.workstation);
        test::setServerZone(company.db(), c.server);
        const QVariant read = company.db().scalar("SELECT $1::text::timestamp(0)", {QString(c.stamp)});
        EXPECT_EQ(read.toDateTime().toString("yyyy-MM-dd HH:mm:ss"), QString(c.stamp));
        EXPECT_EQ(company.db().scalarText("SELECT $1::timestamp(0)::text", {read}), QString(c.stamp));
    }
}

TEST(Db, NullAndEmptyParametersAreNull) {
    test::TestCompany company;
    const QVariantList nulls{QVariant(), QVariant(QString()), QVariant(QString("")), QVariant(QDate())};
    for (qsizetype i = 0; i < nulls.size(); ++i) {
        SCOPED_TRACE(i);
        const auto row = company.db().firstRow("SELECT $1::text IS NULL AS is_null, $1::text AS v", {nulls[i]});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text("is_null"), "true");
        EXPECT_TRUE(row->isNull("v"));
        EXPECT_EQ(row->text("v"), "");
    }
}

TEST(Db, ByteArraysTravelAsBytea) {
    test::TestCompany company;
    QByteArray bytes("\x00\x01'\\\xff\x7f", 6);
    bytes += QByteArray(70000, '\x80');  // larger than any one network buffer
    company.db().exec("CREATE TEMP TABLE pictures (p bytea)");
    company.db().exec("INSERT INTO pictures VALUES ($1::bytea)", {bytes});
    EXPECT_EQ(company.db().scalar("SELECT length(p) FROM pictures").toInt(), bytes.size());
    EXPECT_EQ(company.db().scalar("SELECT p FROM pictures").toByteArray(), bytes);
}

TEST(Db, ColumnsAreFoundInAnyCaseAndAMissingOneIsAFault) {
    test::TestCompany company;
    const auto row = company.db().firstRow("SELECT 1 AS amount, 2 AS \"Mixed\"");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->integer("AMOUNT"), 1);
    EXPECT_EQ(row->integer("mixed"), 2);
    EXPECT_THROW(row->text("nosuch"), std::out_of_range);
}

// COPY text format: every character that means something to it is escaped, NULL and empty text are \N.
TEST(DbCopyIn, RowsComeBackAsTheyWent) {
    test::TestCompany company;
    Db& db = company.db();
    const QString t = company.table("COPY_T");
    db.exec("CREATE TABLE " + t + " (n int, txt varchar(40), amount numeric(15,2), day date)");
    const std::vector<QVariantList> rows = {
        {1, QString("plain"), QString("10.50"), QDate(2024, 4, 1)},
        {2, QVariant(), QVariant(), QVariant()},
        {3, QString(""), QString("-0.01"), QDate(2025, 3, 31)},
        {4, QString("tab\there"), QString("1234567890123.45"), QDate(2024, 4, 2)},
        {5, QString("line\nbreak\r\nand return"), QString("0.00"), QDate(2024, 4, 3)},
        {6, QString("back\\slash \\N \\t"), QString("1.00"), QDate(2024, 4, 4)},
        {7, QString::fromUtf8("\u20b9 \u0928\u092e"), QString("2.00"), QDate(2024, 4, 5)},
        {8, QString("no day"), QString("3.00"), QDate()},  // an invalid date is written as NULL
    };
    {
        Transaction tx(db);
        db.copyIn(t, {"N", "TXT", "AMOUNT", "DAY"}, rows);
        tx.commit();
    }
    const std::vector<Row> back = db.rows("SELECT n, txt, amount, day, txt IS NULL AS txt_null FROM " + t + " ORDER BY n");
    ASSERT_EQ(back.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(back[i].text("txt"), rows[i][1].toString());
        EXPECT_EQ(back[i].text("txt_null"), rows[i][1].toString().isEmpty() ? "true" : "false");
        EXPECT_EQ(back[i].text("amount"), rows[i][2].toString());
        EXPECT_EQ(back[i].date("day"), rows[i][3].toDate());
        EXPECT_EQ(back[i].isNull("day"), !rows[i][3].toDate().isValid());
    }
}

TEST(DbCopyIn, RefusedOutsideATransaction) {
    test::TestCompany company;
    const QString t = company.table("COPY_T");
    company.db().exec("CREATE TABLE " + t + " (n int)");
    try {
        company.db().copyIn(t, {"N"}, {{1}});
        FAIL() << "expected a refusal";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "25P01");
        EXPECT_TRUE(e.text().contains("transaction")) << e.text().toStdString();
    }
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + t).toInt(), 0);
}

TEST(DbCopyIn, ABadValueNamesItsRowAndTheRollbackLeavesNothing) {
    test::TestCompany company;
    Db& db = company.db();
    const QString t = company.table("COPY_T");
    db.exec("CREATE TABLE " + t + " (n int, amount numeric(15,2))");
    {
        Transaction tx(db);
        try {
            db.copyIn(t, {"N", "AMOUNT"}, {{1, QString("1.00")}, {2, QString("2.00")}, {3, QString("3,00")}, {4, QString("4")}});
            FAIL() << "expected the third row to be refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "22P02");
            EXPECT_TRUE(e.text().contains("line 3")) << e.text().toStdString();
        }
        // The connection is usable again once the transaction ends.
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM " + t).toInt(), 0);
    EXPECT_THROW(
        {
            Transaction tx(db);
            db.copyIn(t, {"N", "AMOUNT"}, {{1, QString("1")}, {2}});
        },
        std::invalid_argument);
    EXPECT_FALSE(db.inTransaction());
}

// Binary rows must read back exactly as the text form would have stored them.
TEST(DbCopyInBinary, ValuesReadBackAsTheirTextWouldHaveStored) {
    test::TestCompany company;
    Db& db = company.db();
    const QString t = company.table("COPY_B");
    db.exec("CREATE TABLE " + t + " (n int, big bigint, serial numeric(14), exact numeric, amount numeric(15,2),"
            " code varchar(8), flag char(3), note text, day date)");
    struct Case {
        const char* exact;
        const char* amount;  // as numeric(15,2) keeps it
    };
    const Case cases[] = {{"0", "0.00"},
                          {"-0.000000000001", "0.00"},
                          {"0.5", "0.50"},
                          {"-1", "-1.00"},
                          {"10000", "10000.00"},
                          {"123456789012.123456789012", "123456789012.12"},
                          {"0.0001", "0.00"},
                          {"-99999.995", "-100000.00"},
                          {"1000000000000000000000000", ""},
                          {"20000000.00001", "20000000.00"}};
    const QStringList columns{"N", "BIG", "SERIAL", "EXACT", "AMOUNT", "CODE", "FLAG", "NOTE", "DAY"};
    size_t next = 0;
    {
        Transaction tx(db);
        db.copyInBinary(t, columns, [&](CopyRows& out) {
            if (next == std::size(cases)) return false;
            const Case& c = cases[next];
            const Decimal value = Decimal::fromText(c.exact);
            out.beginRow();
            out.integer(static_cast<long long>(next) + 1);
            out.integer(9000000000LL + static_cast<long long>(next));
            out.text(QString::number(240614000000LL + static_cast<long long>(next)));
            out.number(value);
            if (*c.amount) out.number(value);
            else out.null();
            out.text(next % 2 ? QString("Bénédict") : QString());
            out.text(u"Y");
            out.number(value);
            out.date(next % 2 ? QDate(1999, 12, 31) : QDate(2024, 6, 14));
            ++next;
            return true;
        });
        tx.commit();
    }
    const std::vector<Row> back = db.rows("SELECT n, big, serial, exact, amount, code, flag, note, day, code IS NULL AS no_code FROM " +
                                          t + " ORDER BY n");
    ASSERT_EQ(back.size(), std::size(cases));
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(cases[i].exact);
        const Row& r = back[i];
        EXPECT_EQ(r.integer("big"), 9000000000LL + static_cast<long long>(i));
        EXPECT_EQ(r.text("serial"), QString::number(240614000000LL + static_cast<long long>(i)));
        EXPECT_EQ(r.text("exact"), db.scalarText("SELECT $1::numeric::text", {QString(cases[i].exact)}));
        EXPECT_EQ(r.text("amount"), cases[i].amount);
        EXPECT_EQ(r.text("code"), i % 2 ? "Bénédict" : "");
        EXPECT_EQ(r.text("no_code"), i % 2 ? "false" : "true");
        EXPECT_EQ(r.text("flag"), "Y  ");
        EXPECT_EQ(r.text("note"), r.text("exact"));
        EXPECT_EQ(r.date("day"), i % 2 ? QDate(1999, 12, 31) : QDate(2024, 6, 14));
    }
}

TEST(DbCopyInBinary, ARefusedRowOrAShortRowLeavesNothing) {
    test::TestCompany company;
    Db& db = company.db();
    const QString t = company.table("COPY_B");
    db.exec("CREATE TABLE " + t + " (n int, code varchar(3), at timestamp)");
    const auto copy = [&](const QStringList& columns, const QStringList& codes) {
        Transaction tx(db);
        size_t next = 0;
        db.copyInBinary(t, columns, [&](CopyRows& out) {
            if (next == static_cast<size_t>(codes.size())) return false;
            out.beginRow();
            out.integer(static_cast<long long>(next));
            if (!codes[next].isNull()) out.text(codes[next]);
            ++next;
            return true;
        });
        tx.commit();
    };
    try {
        copy({"N", "CODE"}, {"ABC", "ABCD"});
        FAIL() << "expected the second row to be refused";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "22001");
        EXPECT_TRUE(e.text().contains("line 2")) << e.text().toStdString();
    }
    EXPECT_THROW(copy({"N", "CODE"}, {"ABC", QString()}), std::invalid_argument);
    EXPECT_THROW(copy({"N", "AT"}, {"ABC"}), std::invalid_argument);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM " + t).toInt(), 0);
}

TEST(DbForEach, StreamsEveryRowInOrder) {
    test::TestCompany company;
    Db& db = company.db();
    const QString sql = "SELECT n, n * 0.01 AS amount FROM generate_series(1, $1::int) n ORDER BY n";
    for (const bool callersTransaction : {false, true}) {
        SCOPED_TRACE(callersTransaction ? "inside the caller's transaction" : "in a transaction of its own");
        std::optional<Transaction> tx;
        if (callersTransaction) tx.emplace(db);
        long long expected = 1;
        int rows = 0;
        const Columns columns = db.forEach(
            sql, {2345},
            [&](const Row& r) {
                EXPECT_EQ(r.integer(0), expected);
                EXPECT_EQ(r.decimal("amount").toText(2), QString::number(expected / 100) + "." +
                                                   QString("%1").arg(expected % 100, 2, 10, QChar('0')));
                ++expected;
                ++rows;
            });
        EXPECT_EQ(rows, 2345);
        EXPECT_EQ(columns.names(), QStringList({"n", "amount"}));
        EXPECT_EQ(db.inTransaction(), callersTransaction);
        if (callersTransaction) {
            EXPECT_EQ(db.scalar("SELECT 1").toInt(), 1) << "the caller's transaction is sound";
        }
    }
}

TEST(DbForEach, AnEmptyResultStillNamesItsColumns) {
    test::TestCompany company;
    int rows = 0;
    const Columns columns =
        company.db().forEach("SELECT 1::numeric AS amount, DATE '2024-04-01' AS day WHERE false", {},
                             [&](const Row&) { ++rows; });
    EXPECT_EQ(rows, 0);
    ASSERT_EQ(columns.count(), 2);
    EXPECT_EQ(columns.at(0).kind, ValueKind::Numeric);
    EXPECT_EQ(columns.at(1).kind, ValueKind::Date);
    EXPECT_EQ(columns.indexOf("DAY"), 1);
}

TEST(DbForEach, AFailureInTheReaderLeavesNoTransactionOpen) {
    test::TestCompany company;
    EXPECT_THROW(company.db().forEach("SELECT n FROM generate_series(1, 10) n", {},
                                      [](const Row&) { throw std::runtime_error("reader failed"); }),
                 std::runtime_error);
    EXPECT_FALSE(company.db().inTransaction());
}

// However the reading stops part-way (the reader fails, the reader runs a statement, the server fails), the
// connection takes the next statement, and a caller's transaction stays usable unless the server failed in it.
TEST(DbForEach, AReadingStoppedPartWayLeavesTheConnectionSound) {
    test::TestCompany company;
    Db& db = company.db();
    const QString many = "SELECT n FROM generate_series(1, 200000) n";
    struct Case {
        const char* name;
        QString sql;
        std::function<void(const Row&)> reader;
        bool serverFails;
    };
    const std::vector<Case> cases{
        {"the reader fails", many, [](const Row& r) { if (r.integer(0) == 10) throw std::runtime_error("reader"); },
         false},
        {"the reader runs a statement", many, [&db](const Row&) { db.exec("SELECT 1"); }, false},
        {"the server fails", "SELECT 1 / (n - 1500) FROM generate_series(1, 3000) n", [](const Row&) {}, true},
    };
    for (const bool callersTransaction : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (callersTransaction ? ", in the caller's transaction" : ""));
            std::optional<Transaction> tx;
            if (callersTransaction) tx.emplace(db);
            try {
                db.forEach(c.sql, {}, c.reader);
                ADD_FAILURE() << "expected the reading to stop";
            } catch (const DbError& e) {
                EXPECT_TRUE(c.serverFails) << e.text().toStdString();
                EXPECT_EQ(e.sqlState(), "22012");
            } catch (const std::exception&) {
                EXPECT_FALSE(c.serverFails);
            }
            EXPECT_EQ(db.inTransaction(), callersTransaction);
            if (callersTransaction && c.serverFails) {
                EXPECT_THROW(db.exec("SELECT 1"), DbError) << "the server failed the transaction";
                tx.reset();
            }
            EXPECT_EQ(db.scalar("SELECT 1").toInt(), 1);
        }
    }
}

TEST(Db, RequireTransactionNamesTheCaller) {
    test::TestCompany company;
    Db& db = company.db();
    try {
        requireTransaction(db, "Posting the bill");
        FAIL() << "expected a refusal";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().startsWith("Posting the bill")) << e.text().toStdString();
    }
    Transaction tx(db);
    EXPECT_NO_THROW(requireTransaction(db, "Posting the bill"));
}

TEST(Db, SavepointUndoesItsStepAlone) {
    test::TestCompany company;
    Db& db = company.db();
    const QString t = company.table("SP_T");
    db.exec("CREATE TABLE " + t + " (n int PRIMARY KEY)");
    EXPECT_THROW(Savepoint{db}, DbError) << "a savepoint needs a transaction";
    {
        Transaction tx(db);
        db.exec("INSERT INTO " + t + " VALUES (1)");
        {
            Savepoint step(db);
            db.exec("INSERT INTO " + t + " VALUES (2)");
            EXPECT_THROW(db.exec("INSERT INTO " + t + " VALUES (1)"), DbError);
        }  // not released: back to before the step, the failed statement included
        {
            Savepoint step(db);
            db.exec("INSERT INTO " + t + " VALUES (3)");
            step.release();
        }
        tx.commit();
    }
    std::vector<int> kept;
    for (const Row& r : db.rows("SELECT n FROM " + t + " ORDER BY n")) kept.push_back(static_cast<int>(r.integer(0)));
    EXPECT_EQ(kept, (std::vector<int>{1, 3}));
}

TEST(Db, ACommitAfterAFailedStatementSaysItRolledBack) {
    test::TestCompany company;
    Db& db = company.db();
    const QString t = company.table("TX_T");
    db.exec("CREATE TABLE " + t + " (n int PRIMARY KEY)");
    Transaction tx(db);
    db.exec("INSERT INTO " + t + " VALUES (1)");
    EXPECT_THROW(db.exec("INSERT INTO " + t + " VALUES (1)"), DbError);
    EXPECT_THROW(tx.commit(), DbError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM " + t).toInt(), 0);
}

// The role's password reaches the server only as its SCRAM verifier, and the verifier signs in.
TEST(Db, EncryptedPasswordIsAScramVerifierThatSignsIn) {
    test::TestCompany company;
    ProtectedSettings& settings = company.session().settings();
    LocalCluster cluster(settings);
    Db super = openConnection(cluster.conninfo("postgres"), LocalCluster::kSuperuser, cluster.superuserPassword(),
                              settings);
    const QString role = test::uniqueName("scram_").toLower();
    const QString password = "Pa'ss\\word 9";
    const QString verifier = super.encryptedPassword(role, password);
    EXPECT_TRUE(verifier.startsWith("SCRAM-SHA-256$4096:")) << verifier.toStdString();
    EXPECT_FALSE(verifier.contains(password));
    super.exec(super.scalarText("SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', $1::text, $2::text)", {role, verifier}));
    try {
        Db signedIn = openConnection(cluster.conninfo("postgres"), role, password, settings);
        EXPECT_EQ(signedIn.scalarText("SELECT current_user"), role);
        signedIn.close();
        EXPECT_THROW(openConnection(cluster.conninfo("postgres"), role, "wrong", settings), DbError);
    } catch (...) {
        super.exec(super.scalarText("SELECT format('DROP ROLE %I', $1::text)", {role}));
        throw;
    }
    super.exec(super.scalarText("SELECT format('DROP ROLE %I', $1::text)", {role}));
}

}  // namespace
}  // namespace tarvex
