/*
 * Runs each function that writes a day's margin twice against the same company: once while a
 * second session holds the posting lock on that day and exchange, and once after the lock is gone.
 * The first run has to be refused with a text naming the holder and leave the day's rows alone;
 * the second has to go through. The writers share one database and run in table order, so each
 * finds what the earlier ones wrote.
 */
#include "common/data_lock.h"
#include "margins/additional_margin.h"
#include "margins/clientwise_margin.h"
#include "margins/margin_import.h"
#include "margins/margin_register.h"
#include "margins/mcx_span.h"

#include "platform/db.h"
#include "platform/session.h"
#include "span_fixture.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using namespace margins;

// The requests below also give this day as the text "05-01-2010", day first; the two must stay the
// same day or the lock would not cover the writer.
const QDate kLockDay{2010, 1, 5};

// The day's margin rows of every kind, as text.
QStringList dayRows(test::TestCompany& c) {
    // Reads both margin tables, because the writers differ in which of them they change, and sorts
    // by ROW_ID so that two readings can be compared as they stand.
    QStringList rows;
    for (const char* table : {"FOMARGIN", "ADDMARGIN"})
        for (const Row& r : c.db().rows("SELECT concat_ws(' ', EXCHANGE, CLIENTCD, ACTUALCODE, MARGIN) FROM " +
                                            c.table(table) + " WHERE WDATE = $1::date ORDER BY ROW_ID",
                                        {kLockDay}))
            rows << QString(table) + " " + r.text(0);
    return rows;
}

// Every writer of a day's margin waits for a posting of that day to end: while the posting holds the day it is
// refused and writes nothing; once the day is free it runs.
TEST(MarginDayLock, WritersOfTheDaysMarginAreRefusedWhileThatDayIsPosted) {
    test::TestCompany c;
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C1', 'First Client')");
    // An open position, for the calculations to find.
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") + " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL,"
                " EXPIRYDATE, SECURITYNAME, TRN_QTY, MULTIPLIER, TRADESTATUS) VALUES ($1::date, 'MCX', 'C1', 'FUTCOM',"
                " 'GOLD', '2010-02-05', 'FUTCOMGOLD05FEB2010', 1, 100, '11')",
                {kLockDay});
    // One row for each exchange that is locked below: DGCX for the file import, MCX for the
    // register save and the deposit update.
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, ACTUALCODE, MARGIN,"
                " INITMARGIN) VALUES ($1::date, 'DGCX', 'MG13', 'C1', 'C1', 5, 5), ($1::date, 'MCX', 'MG13', 'C1', 'C1', 7, 7)",
                {kLockDay});
    c.db().exec("INSERT INTO " + c.table("ADDMARGIN") + " (WDATE, EXCHANGE, ACTUALCODE, MARGIN) VALUES"
                " ($1::date, 'MCX', 'A1', 3)",
                {kLockDay});
    const long long mcxRow = c.db().scalar("SELECT ROW_ID FROM " + c.table("FOMARGIN") + " WHERE EXCHANGE = 'MCX'").toLongLong();
    const long long addRow = c.db().scalar("SELECT ROW_ID FROM " + c.table("ADDMARGIN")).toLongLong();
    const RegisterKey mcx{.exchange = "MCX", .day = kLockDay};
    // Answers yes to any question a calculation asks, so that no prompt can stop it.
    const auto yes = [](const QString&) { return true; };
    // Turns outcomes of different types into one text, empty when the writer ran, so that a single
    // loop can check them all.
    const auto refusalOf = [](const auto& outcome) { return outcome.refused() ? outcome.refusal().text : QString(); };

    const struct {
        const char* name;
        QString exchange;
        std::function<QString(Session&)> run;  // the refusal's text, empty when it ran
    } writers[] = {
        {"margin file import", "DGCX",
         [&](Session& s) {
             return refusalOf(ImportMarginFile(
                 s, {.exchange = "DGCX", .tradeDate = "05-01-2010", .path = test::marginFixture("dgcx_mg13.csv")}));
         }},
        {"register save", "MCX",
         [&](Session& s) {
             // The version is read inside the call, right before the save, so it is current in
             // both runs. front() is the right row because MCX has just one at this point.
             MarginRegisterRow row{.clientCode = "C1", .actualCode = "C1", .margin = Decimal::fromText("9"), .rowId = mcxRow};
             row.version = ShowMarginRegister(s, mcx).front().version;
             return refusalOf(SaveMarginRegister(s, {.shown = mcx, .boxes = mcx, .rows = {row}, .gridRows = {1}}));
         }},
        {"deposit update", "MCX",
         [&](Session& s) {
             return refusalOf(UpdateDepositMargin(s, {.shown = mcx, .boxes = mcx, .asOnDate = "05-01-2010"}));
         }},
        {"client-wise margin for posting", "MCX",
         [&](Session& s) {
             return refusalOf(CalculateClientwiseMargin(
                 s, {.exchange = "MCX", .asOnDate = "05-01-2010", .forPosting = true}, yes));
         }},
        {"MCX SPAN for posting", "MCX",
         [&](Session& s) {
             return refusalOf(CalculateMcxSpan(s, {.asOnDate = "05-01-2010", .forPosting = true}, yes));
         }},
        {"additional margin client update", "MCX",
         [&](Session& s) {
             return refusalOf(UpdateAdditionalMargin(s, {.exchange = "MCX", .day = kLockDay}, {{.rowId = addRow, .gridRow = 1}}));
         }},
        {"additional margin import", "MCX",
         [&](Session& s) {
             return refusalOf(ImportAdditionalMargin(
                 s, {.exchange = "MCX", .marginDate = kLockDay, .path = test::marginFixture("addmargin.txt"), .basis = ImportBasis::Actual}));
         }},
    };
    Session other = anotherWorkstation(c, "dealer", "other");
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        // Taken anew for each writer, since the free run of the one before may have changed the
        // day's rows.
        const QStringList before = dayRows(c);
        {
            // The lock lives as long as this block. Its destructor releases the day, which is what
            // lets the run after the block succeed.
            const DayLock posting(other, DayUse::Posting, w.exchange, kLockDay, kLockDay, "Margin Posting MG13");
            // Without this check a lock that was never obtained would show up as a puzzling
            // failure of the writer.
            ASSERT_TRUE(posting.held());
            EXPECT_EQ(w.run(c.session()), "Another run is using this day: Margin Posting MG13 of " + w.exchange +
                                              " 05-01-2010 by dealer. Try again when it has ended.");
            EXPECT_EQ(dayRows(c), before);
        }
        // The same call with the day free: it shows that the refusal came from the lock and not
        // from the request.
        EXPECT_EQ(w.run(c.session()), QString());
    }
}

}  // namespace
}  // namespace tarvex
