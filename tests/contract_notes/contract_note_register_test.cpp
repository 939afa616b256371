#include "contract_notes/cont_note.h"
#include "note_day.h"
#include "schema/upgrade.h"
#include "support/workstations.h"
#include "trades/trade_utilities.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvex::test {
namespace {

using contract_notes::FillContractRegister;

QStringList notes(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT PARTY_CD, to_char(PDATE, 'DD-MM') AS D, CONTNO, CONTSLNO FROM " +
                                    c.table("COPARTYCONT") + " ORDER BY CONTSLNO"))
        out << r.text("PARTY_CD") + " " + r.text("D") + " " + r.text("CONTNO") + " " + r.text("CONTSLNO");
    return out;
}

TEST(ContractNoteRegister, NumbersEachClientDayOnceInDateAndClientOrder) {
    TestCompany c;
    for (const char* code : {"C001", "C002", "C004"}) addClient(c, code);
    addTrade(c, {.client = "C002"});
    addTrade(c, {.client = "C001"});
    addTrade(c, {.client = "C001", .time = "12:00:00"});
    addTrade(c, {.client = "C001", .day = kNextDay, .status = "12"});
    addTrade(c, {.client = "C003"});                   // no client master row
    addTrade(c, {.client = "C004", .status = "BF"});   // no trade of its own
    addTrade(c, {.client = "C002", .exchange = "NCDEX"});
    // The exchange's clearing code holds the other side of every trade: it is no client to take a note.
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'CLR' WHERE EXCHANGE = 'MCX'");
    addClient(c, "CLR");
    addTrade(c, {.client = "CLR", .qty = "-2"});

    // The selection's client plays no part: the numbers are the same whoever asks first.
    EXPECT_EQ(FillContractRegister(c.session(), "MCX", kNoteDay, kNextDay), 3);
    const QStringList first = {"C001 27-06 2024/0000000001 1", "C002 27-06 2024/0000000002 2",
                               "C001 28-06 2024/0000000003 3"};
    EXPECT_EQ(notes(c), first);

    EXPECT_EQ(FillContractRegister(c.session(), "MCX", kNoteDay, kNextDay), 0);
    EXPECT_EQ(notes(c), first);

    // A client-day that comes later gets the next number; the issued ones keep theirs. Its code stored twice in
    // the master, as an old company may hold it, still makes one note.
    addClient(c, "C000");
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C000', 'C000 (old)')");
    addTrade(c, {.client = "C000"});
    EXPECT_EQ(FillContractRegister(c.session(), "MCX", kNoteDay, kNoteDay), 1);
    EXPECT_EQ(notes(c), first + QStringList{"C000 27-06 2024/0000000004 4"});
}

// On an expiry day the expiry bill closes the open positions after the day's notes may have been numbered: a client
// whose only rows are a close-out, an exercise or an assignment is charged on them and gets a note, numbered after
// the day's issued ones; positions brought and carried forward alone make no note.
TEST(ContractNoteRegister, AClientClosedOnlyAtExpiryGetsTheNextNote) {
    TestCompany c;
    for (const char* code : {"C001", "C002", "C003", "C004", "C005"}) addClient(c, code);
    addTrade(c, {.client = "C003"});
    ASSERT_EQ(FillContractRegister(c.session(), "MCX", kNoteDay, kNoteDay), 1);

    addTrade(c, {.client = "C001", .qty = "1", .price = "0", .status = "AS"});
    addTrade(c, {.client = "C002", .qty = "-2", .price = "650", .status = "EX"});
    addTrade(c, {.client = "C003", .qty = "-2", .status = "CL"});
    addTrade(c, {.client = "C004", .qty = "-1", .status = "CL"});
    addTrade(c, {.client = "C005", .status = "BF"});
    addTrade(c, {.client = "C005", .qty = "-2", .status = "CF"});
    EXPECT_EQ(FillContractRegister(c.session(), "MCX", kNoteDay, kNoteDay), 3);
    EXPECT_EQ(notes(c), QStringList({"C003 27-06 2024/0000000001 1", "C001 27-06 2024/0000000002 2",
                                     "C002 27-06 2024/0000000003 3", "C004 27-06 2024/0000000004 4"}));
}

// Notes registered before the year's counter was kept (a company of an earlier system, whose register the upgrade
// finds without a counter) hold serials of the year: the next notes are numbered after the highest of them, where
// they started again at 1 and a second note carried the number of an issued one. Another exchange's notes and an
// earlier year's do not count.
TEST(ContractNoteRegister, NotesRegisteredBeforeTheCounterAreNumberedAfter) {
    TestCompany c;
    for (const char* code : {"C001", "C002"}) addClient(c, code);
    const QString registered = "INSERT INTO " + c.table("COPARTYCONT") +
                               " (EXCHANGE, PARTY_CD, PDATE, CONTNO, CONTSLNO) VALUES ($1, $2, $3::date, $4, $5)";
    c.db().exec(registered, {"MCX", "C009", "2024-06-20", "2024/0000000041", 41});
    c.db().exec(registered, {"MCX", "C009", "2024-06-21", "2024/0000000007", 7});
    c.db().exec(registered, {"NCDEX", "C009", "2024-06-21", "2024/0000000090", 90});
    c.db().exec(registered, {"MCX", "C009", "2024-03-28", "2023/0000000070", 70});
    addTrade(c, {.client = "C002"});
    addTrade(c, {.client = "C001"});
    EXPECT_EQ(FillContractRegister(c.session(), "MCX", kNoteDay, kNoteDay), 2);
    EXPECT_EQ(notes(c), QStringList({"C009 21-06 2024/0000000007 7", "C009 20-06 2024/0000000041 41",
                                     "C001 27-06 2024/0000000042 42", "C002 27-06 2024/0000000043 43",
                                     "C009 28-03 2023/0000000070 70", "C009 21-06 2024/0000000090 90"}));
    EXPECT_EQ(c.db().scalarText("SELECT LASTNO FROM " + c.table("COCONTNOFILE") + " WHERE EXCHANGE = 'MCX'"), "43");
}

TEST(ContractNoteRegister, TwoWorkstationsAtOnceDrawNoSerialTwice) {
    TestCompany c;
    constexpr int kClients = 60;
    const QDate third = kNextDay.addDays(1);
    for (int i = 0; i < kClients; ++i) {
        const QString code = QString("K%1").arg(i, 3, 10, QChar('0'));
        addClient(c, code);
        for (const QDate& day : {kNoteDay, kNextDay, third}) addTrade(c, {.client = code, .day = day});
    }
    const auto fill = [&](const QString& name, QDate from, QDate to) {
        Session s(c.ui(), c.session().settings());
        s.USER = c.session().USER;
        s.con3 = c.openSecondConnection(name);
        FillContractRegister(s, "MCX", from, to);
    };
    std::thread a(fill, "first", kNoteDay, kNextDay);
    std::thread b(fill, "second", kNextDay, third);
    a.join();
    b.join();
    const auto r = c.db().firstRow("SELECT count(*) AS N, count(DISTINCT CONTSLNO) AS SERIALS, min(CONTSLNO) AS LO,"
                                   " max(CONTSLNO) AS HI, count(DISTINCT (PARTY_CD, PDATE)) AS DAYS FROM " +
                                   c.table("COPARTYCONT"));
    EXPECT_EQ(r->integer("N"), 3 * kClients);
    EXPECT_EQ(r->integer("SERIALS"), 3 * kClients);
    EXPECT_EQ(r->integer("DAYS"), 3 * kClients);
    EXPECT_EQ(r->integer("LO"), 1);
    EXPECT_EQ(r->integer("HI"), 3 * kClients);
    EXPECT_EQ(c.db().scalarText("SELECT LASTNO FROM " + c.table("COCONTNOFILE")), QString::number(3 * kClients));
}

// A deletion of notes and a fill of the register on two workstations at once: the later waits for the earlier,
// so that the deletion takes the notes the fill issued, and a fill after a deletion numbers the day afresh.
TEST(ContractNoteRegister, ADeletionOfNotesAndAFillAtOnceWaitForEachOther) {
    const struct {
        const char* why;
        bool deletionFirst;  // the deletion lingers; otherwise the fill does
        QStringList notes;
    } cases[] = {
        {"a deletion while a fill is not yet committed", false, {}},
        {"a fill while a deletion is not yet committed", true, {"C001 27-06 2024/0000000002 2"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        addClient(c, "C001");
        addTrade(c, {.client = "C001"});
        if (k.deletionFirst) {
            ASSERT_EQ(FillContractRegister(c.session(), "MCX", kNoteDay, kNoteDay), 1);
        }
        lingerAfter(c, "COPARTYCONT", k.deletionFirst ? "DELETE" : "INSERT");
        const std::vector<std::string> failures = runOnWorkstationsAtOnce(c, 2, "notes-at-once", [&](Session& ws, int w) {
            ws.LoginUserId = "ADMIN";
            const bool deletes = (w == 0) == k.deletionFirst;
            if (w == 1) untilAStatementLingers(ws);
            if (deletes) {
                EXPECT_FALSE(trades::DeleteContractNotes(ws, "MCX", kNoteDay.toString("dd-MM-yyyy")).refused());
            } else {
                FillContractRegister(ws, "MCX", kNoteDay, kNoteDay);
            }
        });
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(notes(c), k.notes);
    }
}

TEST(ContractNoteRegister, UpgradeNamesDoubledNotesAndAddsTheKeyOnceTheyAreGone) {
    TestCompany c;
    c.db().exec("ALTER TABLE " + c.table("COPARTYCONT") + " DROP CONSTRAINT COPARTYCONT_NOTE");
    for (const char* no : {"1", "2"})
        insertRow(c, "COPARTYCONT", {{"EXCHANGE", "MCX"}, {"PARTY_CD", "C001"}, {"PDATE", kNoteDay}, {"CONTNO", no}});
    const auto keyed = [&] {
        return c.db().firstRow("SELECT 1 FROM pg_catalog.pg_constraint WHERE lower(conname) = 'copartycont_note'")
            .has_value();
    };
    schema::UpdateSchema(c.session());
    EXPECT_FALSE(keyed());
    EXPECT_TRUE(c.ui().texts().join("\n").contains("MCX C001 27-06-2024 (2 rows)")) << c.ui().texts().join("\n").toStdString();

    c.db().exec("DELETE FROM " + c.table("COPARTYCONT") + " WHERE CONTNO = '2'");
    schema::UpdateSchema(c.session());
    EXPECT_TRUE(keyed());
}

}  // namespace
}  // namespace tarvex::test
