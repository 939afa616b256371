#include "app/about_window.h"
#include "app/startup.h"
#include "common/data_lock.h"
#include "common/exchange_params.h"
#include "common/voucher_numbers.h"
#include "platform/session.h"
#include "schema/upgrade.h"
#include "support/older_company.h"
#include "support/test_company.h"
#include "support/quiet_view.h"

#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <map>
#include <thread>

namespace tarvex {
namespace {

using test::TestCompany;
using test::makeOlder;

// Each row of a table as one text of the columns it has now, sorted.
std::map<QString, QStringList> rowsAsStored(TestCompany& c, const QStringList& tables,
                                            std::map<QString, QString>& columns) {
    std::map<QString, QStringList> out;
    for (const QString& table : tables) {
        if (!columns.count(table))
            columns[table] = c.db().scalarText(
                "SELECT string_agg(format('coalesce(%I::text, ''~'')', column_name), ', ' ORDER BY ordinal_position)"
                " FROM information_schema.columns WHERE table_schema = $1::text AND table_name = lower($2::text)",
                {c.owner().toLower(), table});
        for (const Row& r : c.db().rows("SELECT concat_ws('|', " + columns[table] + ") FROM " + c.table(table)))
            out[table] << r.text(0);
        out[table].sort();
    }
    return out;
}

QStringList upgradeOnce(TestCompany& c) {
    c.ui().clear();
    schema::UpdateSchema(c.session());
    return c.ui().texts();
}

// The program opens such a company, and two runs of the upgrade bring it to the layout the program works on.
TEST(UpgradeOlderCompany, StartsAndIsUpgradedToALayoutTheProgramWorksOn) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    makeOlder(c);
    const QStringList books{"COTRNMAST", "PARTYTRN", "COBILL", "COSTOCKTRN", "VOUFILE", "COCONTRACTS", "USERFILE"};
    std::map<QString, QString> columns;
    std::map<QString, QStringList> before = rowsAsStored(c, books, columns);
    test::QuietView view;
    ASSERT_EQ(runStartupChecks(c.session(), view), StartupOutcome::Ready) << c.ui().texts().join('\n').toStdString();
    upgradeOnce(c);
    EXPECT_EQ(upgradeOnce(c).join('\n').toStdString(), "");
    EXPECT_EQ(upgradeOnce(c).join('\n').toStdString(), "");

    // Every value of the books and masters as it was, to the paisa; a trade without a serial has been given one, and
    // the users have their guest, once.
    const QString serial = c.db().scalarText("SELECT TRN_SLNO FROM " + c.table("COTRNMAST") + " WHERE TRADENO = 3");
    EXPECT_FALSE(serial.isEmpty());
    before["COTRNMAST"].replaceInStrings(QRegularExpression("^~\\|2024-03-31\\|"), serial + "|2024-03-31|");
    before["COTRNMAST"].sort();
    std::map<QString, QStringList> after = rowsAsStored(c, books, columns);
    EXPECT_EQ(after["USERFILE"].filter(QRegularExpression("^GUEST\\|01\\|pbkdf2")).size(), 1);
    after["USERFILE"] = after["USERFILE"].filter(QRegularExpression("^(?!GUEST\\|)"));
    for (const QString& table : books)
        EXPECT_EQ(after.at(table).join('\n').toStdString(), before.at(table).join('\n').toStdString()) << table.toStdString();

    // The settings: the row the earlier system left without firm and exchange is gone, ICEX and KOTAK are copies of
    // MCX, and the firm's values are those of the first row stored.
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat_ws(' ', EXCHANGE, COMPANY, RPTSIZE), '; ' ORDER BY ROW_ID) FROM " +
                                c.table("PARA")),
              "MCX Older Commodities Pvt Ltd Maximum; NCDEX Older Commodities Pvt Ltd Maximum;"
              " ICEX Older Commodities Pvt Ltd Maximum; KOTAK Older Commodities Pvt Ltd Maximum");
    EXPECT_EQ(c.session().CompanyName.toStdString(), "Older Commodities Pvt Ltd");
    EXPECT_EQ(c.session().FinYearTo, QDate(2024, 3, 31));

    // A cheque leaf the earlier system registered twice is kept once, the used one.
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat_ws(' ', BANKCODE, CHQNO, NAME, CHQAMOUNT), '; ') FROM " +
                                c.table("CHEQUEFILE")),
              "BANK1 100001 C001 500.50");

    // The rows there are numbered in the order they were stored.
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat(PARTY_CD, ' ', DEBIT, ' ', CREDIT), '; ' ORDER BY ROW_ID) FROM " +
                                c.table("PARTYTRN")),
              "C001 1234.57 ; c002  0.01; C001 999999999999.99 ; C001  ");
    // A voucher number of a day the earlier system numbered twice follows the higher number.
    Session& s = c.session();
    s.LoginUserId = "ADMIN";
    EXPECT_EQ(NextBillNo(s, "BRV", "31-03-2024"), 4);
    EXPECT_EQ(NextBillNo(s, "JV", "01-04-2024"), 1);
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("BILLNOFILE")).toInt(), 3);
}

// The older company with the settings row the earlier system left without firm and exchange (the upgrade deletes
// it) stored first.
void storeTheEmptySettingsRowFirst(TestCompany& c) {
    makeOlder(c);
    c.db().exec("CREATE TABLE " + c.table("PARA_STORED") + " AS SELECT * FROM " + c.table("PARA"));
    c.db().exec("DELETE FROM " + c.table("PARA"));
    c.db().exec("INSERT INTO " + c.table("PARA") + " SELECT * FROM " + c.table("PARA_STORED") +
                " ORDER BY EXCHANGE NULLS FIRST");
    c.db().exec("DROP TABLE " + c.table("PARA_STORED"));
}

// The company still opens with the firm's name, address and financial year, before its upgrade as after.
TEST(UpgradeOlderCompany, OpensWithTheFirmsValuesWhenTheEmptySettingsRowComesFirst) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    storeTheEmptySettingsRowFirst(c);
    for (int upgraded = 0; upgraded < 2; ++upgraded) {
        SCOPED_TRACE(upgraded);
        if (upgraded) upgradeOnce(c);
        test::QuietView view;
        ASSERT_EQ(runStartupChecks(c.session(), view), StartupOutcome::Ready) << c.ui().texts().join('\n').toStdString();
        EXPECT_EQ(c.session().CompanyName.toStdString(), "Older Commodities Pvt Ltd");
        EXPECT_EQ(c.session().CompanyAdd1.toStdString(), "Mumbai");
        EXPECT_EQ(c.session().FinYearFrom, QDate(2023, 4, 1));
        EXPECT_EQ(c.session().FinYearTo, QDate(2024, 3, 31));
        EXPECT_EQ(c.session().exchange.toStdString(), "MCX");
    }
}

// Opened and not yet upgraded, every reader of the firm-wide first settings row reads the firm's row: the empty one
// has no financial year, so every date was refused as outside it, and no default exchange or firm name.
TEST(UpgradeOlderCompany, EveryReaderOfTheFirstSettingsRowPassesOverTheEmptyRowStoredFirst) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    storeTheEmptySettingsRowFirst(c);
    test::QuietView view;
    ASSERT_EQ(runStartupChecks(c.session(), view), StartupOutcome::Ready) << c.ui().texts().join('\n').toStdString();
    Session& s = c.session();
    const struct {
        const char* reader;
        std::function<QString()> read;
        const char* expected;
    } cases[] = {
        {"the financial-year check of a voucher or bill date",
         [&] { return InFinancialYear(s, QDate(2023, 6, 1)) ? QString("inside") : QString("outside"); }, "inside"},
        {"the default exchange", [&] { return GetDefaultExchange(s); }, "MCX"},
        {"the firm's prefix", [&] { return CompanyPrefix(s, s.con3); }, "Old"},
        {"the About window's firm",
         [&] {
             frmAbout about(s);
             const auto* firm = about.findChild<QLabel*>("Label2");
             return firm ? firm->text() : QString("no label");
         },
         "Older Commodities Pvt Ltd"},
    };
    for (const auto& k : cases) EXPECT_EQ(k.read().toStdString(), k.expected) << k.reader;
}

// A second workstation opens the company while the first upgrades it: its start-up runs beside the upgrade, never
// runs the upgrade itself, and both leave the company whole.
TEST(UpgradeOlderCompany, AWorkstationOpensTheCompanyWhileAnotherUpgradesIt) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        TestCompany c(TestCompany::Layout::BaseTablesOnly);
        makeOlder(c);
        std::latch start(2);
        std::string failure;
        StartupOutcome opened = StartupOutcome::Failed;
        std::thread upgrading([&] {
            test::ScriptedUi ui;
            Session s(ui, c.session().settings());
            s.USER = c.owner();
            s.con3 = c.openSecondConnection(test::uniqueName("upgrading"));
            start.arrive_and_wait();
            schema::UpdateSchema(s);
            s.con3.close();
        });
        std::thread opening([&] {
            test::ScriptedUi ui;
            Session s(ui, c.session().settings());
            s.USER = c.owner();
            s.con3 = c.openSecondConnection(test::uniqueName("opening"));
            start.arrive_and_wait();
            test::QuietView view;
            try {
                opened = runStartupChecks(s, view);
            } catch (const DbError& e) {
                failure = e.text().toStdString();
            }
            s.con3.close();
        });
        upgrading.join();
        opening.join();
        EXPECT_EQ(failure, "");
        EXPECT_EQ(opened, StartupOutcome::Ready);
        upgradeOnce(c);
        EXPECT_EQ(upgradeOnce(c).join('\n').toStdString(), "");
    }
}

// A serial the earlier system gave two trades blocks the serial's unique index: the trades are named on every run
// and kept, and the index comes with the first run after one of them is gone.
TEST(UpgradeOlderCompany, NamesTradesThatShareASerialUntilOneIsGone) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    makeOlder(c);
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRN_SLNO = 101 WHERE TRN_SLNO = 102");
    const QString named =
        "The trade book (COTRNMAST) gives more than one trade the serial TRN_SLNO 101: 28-03-2024 MCX c002 trade 2,"
        " 28-03-2024 MCX C001 trade 12345678901234567890. Remove the trades stored twice and run the updation again;"
        " until then a trade of such a serial cannot be told from the other, and the unique index COTRNMAST_TRN_SLNO"
        " is not made At Line-> 402";
    const auto indexed = [&] {
        return c.db().firstRow("SELECT 1 FROM pg_indexes WHERE schemaname = $1::text AND indexname = 'cotrnmast_trn_slno'",
                               {c.owner().toLower()}).has_value();
    };
    for (int run = 0; run < 2; ++run) {
        const QStringList messages = upgradeOnce(c);
        EXPECT_TRUE(messages.contains(named)) << messages.join('\n').toStdString();
        EXPECT_FALSE(indexed());
    }
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST") + " WHERE TRN_SLNO = 101").toInt(), 2);
    c.db().exec("DELETE FROM " + c.table("COTRNMAST") + " WHERE TRN_SLNO = 101 AND CLIENTCODE = 'c002'");
    EXPECT_EQ(upgradeOnce(c).join('\n').toStdString(), "");
    EXPECT_TRUE(indexed());
}

// The earlier system's number columns, retyped by the upgrade: a value the new type would round or could not hold
// is named and the column keeps its type, on every run; the others are retyped with every value kept.
TEST(UpgradeOlderCompany, RetypesNumbersOnlyWhereEveryValueIsKept) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    makeOlder(c);
    const struct {
        const char* table;
        const char* column;
        const char* olderType;
        const char* value;
        const char* typeAfter;
        const char* message;  // empty: retyped without a word
    } cases[] = {
        {"COSYMBOLCLOSPRICE", "CLOSPRICE", "numeric", "65432.12345", "numeric",
         "COSYMBOLCLOSPRICE.CLOSPRICE holds 65432.12345 (1 value in all), which NUMBER(12,4) would not keep as it is;"
         " the column stays numeric At Line-> 32"},
        {"CODAILYPRICE", "CLOSPRICE", "numeric(14,4)", "1234567890.1234", "numeric(14,4)",
         "CODAILYPRICE.CLOSPRICE holds 1234567890.1234 (1 value in all), which NUMBER(12,5) would not keep as it is;"
         " the column stays numeric(14,4) At Line-> 33"},
        {"COPARTYCONT", "CONTVALUE", "numeric", "1234.5", "numeric(14,2)", ""},
    };
    for (const auto& k : cases) {
        c.db().exec(QString("ALTER TABLE %1 ALTER %2 TYPE %3").arg(c.table(k.table), k.column, k.olderType));
        c.db().exec(QString("DELETE FROM %1").arg(c.table(k.table)));
        c.db().exec(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table(k.table), k.column, k.value));
    }
    // A trade's price at the older width is widened to the new one, to the last place.
    c.db().exec("ALTER TABLE " + c.table("COTRNMAST") + " ALTER TRADEPRICE TYPE numeric(14,4)");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const QStringList messages = upgradeOnce(c);
        for (const auto& k : cases) {
            SCOPED_TRACE(k.table);
            EXPECT_EQ(c.db().scalarText(QString("SELECT trim_scale(%1)::text FROM %2").arg(k.column, c.table(k.table)))
                          .toStdString(),
                      k.value);
            EXPECT_EQ(c.db().scalarText("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = $1::regclass"
                                        " AND attname = lower($2::text)",
                                        {c.table(k.table), QString(k.column)})
                          .toStdString(),
                      k.typeAfter);
            if (*k.message) {
                EXPECT_TRUE(messages.contains(k.message)) << messages.join('\n').toStdString();
            }
        }
        EXPECT_EQ(c.db().scalarText("SELECT string_agg(TRADEPRICE::text, ' ' ORDER BY ROW_ID) FROM " + c.table("COTRNMAST")),
                  "65432.1234 74999.9999 65500.0000");
    }
}

// Text columns of the earlier system that a step gives a width: one wider than the step's, blank-padded or without
// a width, keeps its type and every character; a narrower blank-padded one is widened.
TEST(UpgradeOlderCompany, NeverCutsTheTextOfAnOlderColumn) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    makeOlder(c);
    const QString remark = QString("Remark of the earlier system. ").repeated(14);
    const struct {
        const char* table;
        const char* column;
        const char* olderType;
        QString value;
        const char* typeAfter;
        QString valueAfter;
    } cases[] = {
        {"COTRNMAST", "USERID", "char(12)", "CLERKNUMBER1", "character(12)", "CLERKNUMBER1"},
        {"PARTYMST", "REMARKS", "text", remark, "text", remark},
        {"COSTOCKTRN", "NARR", "char(20)", "GOLD", "character varying(100)", "GOLD"},
    };
    for (const auto& k : cases) {
        c.db().exec(QString("ALTER TABLE %1 ALTER %2 TYPE %3").arg(c.table(k.table), k.column, k.olderType));
        c.db().exec(QString("DELETE FROM %1").arg(c.table(k.table)));
        c.db().exec(QString("INSERT INTO %1 (%2) VALUES ($1)").arg(c.table(k.table), k.column), {k.value});
    }
    upgradeOnce(c);
    upgradeOnce(c);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.table);
        EXPECT_EQ(c.db().scalarText(QString("SELECT %1::text FROM %2").arg(k.column, c.table(k.table))).toStdString(),
                  k.valueAfter.toStdString());
        EXPECT_EQ(c.db().scalarText("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = $1::regclass"
                                    " AND attname = lower($2::text)",
                                    {c.table(k.table), QString(k.column)})
                      .toStdString(),
                  k.typeAfter);
    }
}

// A blank-padded column wider than the step's text whose values all fit it takes the step's type: its values are
// then read without the blanks that pad them to the older width ("U1" read as "U1", not "U1" and ten blanks).
TEST(UpgradeOlderCompany, APaddedOlderColumnWhoseValuesFitTakesTheStepsType) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    makeOlder(c);
    c.db().exec("ALTER TABLE " + c.table("COTRNMAST") + " ALTER USERID TYPE char(12)");
    c.db().exec("DELETE FROM " + c.table("COTRNMAST"));
    for (const char* user : {"U1", "CLERKNUM10"})
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") + " (USERID) VALUES ($1)", {QString(user)});
    upgradeOnce(c);
    EXPECT_EQ(c.db().scalarText("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = $1::regclass"
                                " AND attname = 'userid'",
                                {c.table("COTRNMAST")})
                  .toStdString(),
              "character varying(10)");
    QStringList read;
    for (const Row& r : c.db().rows("SELECT USERID FROM " + c.table("COTRNMAST") + " ORDER BY USERID")) read << r.text(0);
    EXPECT_EQ(read.join('|').toStdString(), "CLERKNUM10|U1");
}

}  // namespace
}  // namespace tarvex
