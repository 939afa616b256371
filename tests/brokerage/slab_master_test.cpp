/*
 * Runs the saving, cutting, deleting, validating and access checks of brokerage slabs against a
 * test company's database. A test signs in, alters the valid slab built by entry, saves it, and
 * compares the slab table and its log, both rendered as text lines. The rendering keeps null apart
 * from zero, because an insert and an update store blank rates differently. The signed-in grade
 * matters throughout, since a save or deletion without the right is refused before anything is
 * written. Further tests race six workstations, save from a stale view and force a database error
 * in the middle of a save.
 */
#include "brokerage/slab_master.h"

#include "platform/db.h"
#include "platform/session.h"
#include "support/workstations.h"
#include "trade_book.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

namespace tarvex {
namespace {

using namespace brokerage;
using namespace test;

void signIn(TestCompany& c, const QString& user = "clerk", const QString& grade = "00") {
    Session& s = c.session();
    s.LoginUserId = user;
    s.LoginUserGrade = grade;
    s.MachineIp = "10.0.0.5";
    s.MachineName = "WS1";
}

// A valid slab that each test bends to its case. An empty symbol means the slab for every symbol,
// stored as null. The rates run fixedBrok, fixMin, optionExpiry, fixedBrokSale, and only the first
// is filled, so the tests can see what becomes of blanks. The side is set although kind NN does
// not keep it.
SlabEntry entry(const QString& symbol = {}) {
    SlabEntry e;
    e.key = {"C1", "MCX", "NN", "Value", symbol};
    e.range = kFirstRangeText;
    e.rates = {"0.02", "", "", ""};
    e.instrument = "AllTyp";
    e.side = "B";
    return e;
}

// The slab rows of the company as "from..to sym fixedbrok/fixmin/expiry/sale instrument side" lines.
QStringList slabRows(TestCompany& c) {
    // Null symbols print as * and sort first, so the slab for every symbol comes before any named
    // one. Null rates print as "null"; concat_ws would otherwise drop them and shift the remaining
    // figures.
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT concat_ws(' ', to_char(SLBFROM, 'DD-MM-YYYY') || '..' || to_char(SLBTO, 'DD-MM-YYYY'),"
             " COALESCE(SLB_SYMBOL, '*'), concat_ws('/', FIXEDBROK::float8, FIXMIN::float8,"
             " COALESCE(OPTIONEXPIRY::float8::text, 'null'), COALESCE(FIXEDBROKSALE::float8::text, 'null')),"
             " SLB_INSTRUMENT, COALESCE(SLB_SIDEFLAG, '-'), LOGIN_USERID, MACHINEIP) FROM " + c.table("COBROKSLAB") +
             " ORDER BY SLB_SYMBOL NULLS FIRST, SLBFROM"))
        out << r.text(0);
    return out;
}

// The log as "STATUS from..to sym fixedbrok/expiry instrument machine" lines, in the order written.
QStringList logRows(TestCompany& c) {
    // Ordering by ctid gives the order of writing as long as log rows are only appended. A missing
    // instrument prints as a dash, and "now" appears only when the change date is today and the
    // time has the form hh:mm:ss.
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT concat_ws(' ', STATUS, to_char(SLBFROM, 'DD-MM-YYYY') || '..' || to_char(SLBTO, 'DD-MM-YYYY'),"
             " COALESCE(SLB_SYMBOL, '*'), FIXEDBROK::float8 || '/' || COALESCE(OPTIONEXPIRY::float8::text, 'null'),"
             " COALESCE(SLB_INSTRUMENT, '-'), BROKTYPE, LOGIN_USERID, MACHINEIP,"
             " CASE WHEN CHNGDATE = CURRENT_DATE AND CHNGTIME ~ '^\\d\\d:\\d\\d:\\d\\d$' THEN 'now' END) FROM " +
             c.table("COBROKSLAB_LOG") + " ORDER BY ctid"))
        out << r.text(0);
    return out;
}

TEST(SlabMaster, FirstSaveInsertsTheWholeRangeAndASecondUpdatesOnlyTheRates) {
    TestCompany c;
    signIn(c);
    EXPECT_EQ(SaveSlab(c.session(), entry()), SlabSaved::Added);
    EXPECT_EQ(slabRows(c), QStringList{"01-01-2000..31-12-2050 * 0.02/0/null/null AllTyp - CLERK 10.0.0.5(WS1)"});
    EXPECT_EQ(logRows(c), QStringList{"INSERT 01-01-2000..31-12-2050 * 0.02/null AllTyp Value CLERK 10.0.0.5(WS1) now"});

    // Instrument and side are changed along with the rate to prove that an update leaves them
    // alone: the row still says AllTyp and has no side.
    SlabEntry again = entry();
    again.rates.fixedBrok = "0.03";
    again.instrument = "FUTCOM";
    again.side = "S";
    EXPECT_EQ(SaveSlab(c.session(), again), SlabSaved::Updated);
    // The blank expiry and sale rates, null after the insert, become 0 on the update. The minimum
    // is 0 in both cases.
    EXPECT_EQ(slabRows(c), QStringList{"01-01-2000..31-12-2050 * 0.03/0/0/0 AllTyp - CLERK 10.0.0.5(WS1)"});
    // An update's log row has no instrument and gives the bare address, whereas the insert's row
    // above carries both the instrument and the host name.
    EXPECT_EQ(logRows(c).last(), "UPDATE 01-01-2000..31-12-2050 * 0.03/0 - Value CLERK 10.0.0.5 now");

    // A same-day slab keeps its side; other kinds store none.
    SlabEntry sameDay = entry();
    // The kind is part of the slab's key, so this save adds a second slab beside the NN one
    // instead of updating it.
    sameDay.key.kind = "SD";
    sameDay.side = "S";
    SaveSlab(c.session(), sameDay);
    EXPECT_EQ(c.db().scalarText("SELECT SLB_SIDEFLAG FROM " + c.table("COBROKSLAB") + " WHERE SLB_BROKTYPE = 'SD'"), "S");
}

TEST(SlabMaster, ANewRangeCutsTheChosenOneAndLogsTheOldAndTheNewRow) {
    TestCompany c;
    signIn(c);
    SaveSlab(c.session(), entry());
    SlabEntry next = entry();
    next.rates.fixedBrok = "0.05";
    next.newFrom = "15-06-2024";
    next.newTo = kOpenEndText;
    EXPECT_EQ(SaveSlab(c.session(), next), SlabSaved::Added);
    // The old range ends the day before the new start, 14-06-2024 for 15-06-2024, and keeps its
    // rate of 0.02. Blank rates of the new row are null, as in any insert.
    EXPECT_EQ(slabRows(c), (QStringList{"01-01-2000..14-06-2024 * 0.02/0/null/null AllTyp - CLERK 10.0.0.5(WS1)",
                                        "15-06-2024..31-12-2050 * 0.05/0/null/null AllTyp - CLERK 10.0.0.5(WS1)"}));
    const QStringList log = logRows(c);
    ASSERT_EQ(log.size(), 3);
    // The cut is logged as an UPDATE showing the range as it stood before, still ending on
    // 31-12-2050, so the old end can be read from the log. With the first INSERT and the ADD that
    // makes three rows.
    EXPECT_EQ(log[1], "UPDATE 01-01-2000..31-12-2050 * 0.02/null AllTyp Value CLERK 10.0.0.5 now");
    EXPECT_EQ(log[2], "ADD 15-06-2024..31-12-2050 * 0.05/null AllTyp Value CLERK 10.0.0.5(WS1) now");
    EXPECT_EQ(SlabRanges(c.session(), next.key),
              (QStringList{"01-01-2000-14-06-2024", "15-06-2024-31-12-2050"}));
    EXPECT_EQ(LatestSlabEnd(c.session(), "C1", "MCX", {}), QDate(2050, 12, 31));
    // The shortened range is looked up by its new text; its rates must have survived the cut.
    EXPECT_EQ(SlabRatesIn(c.session(), next.key, *rangeOfText("01-01-2000-14-06-2024"))->fixedBrok.toDouble(), 0.02);
}

// Workstations saving one slab at once: the first range is stored once and the others update it; a new range
// after the same chosen one is added once, and the others are told to choose the latest range.
TEST(SlabMaster, WorkstationsSavingOneSlabAtOnceStoreEachRangeOnce) {
    TestCompany c;
    // Both latches are counted to this number. A worker that failed to arrive would leave the
    // others waiting, so nothing that can fail should be put ahead of arrive_and_wait without
    // care.
    constexpr int kWorkstations = 6;
    std::latch first(kWorkstations);
    std::atomic<int> updated = 0;
    std::vector<std::string> errors = runOnWorkstationsAtOnce(c, kWorkstations, "slab", [&](Session& s, int w) {
        // The right to change slabs is read from the session, so each worker's own session needs
        // the grade.
        s.LoginUserGrade = "00";
        SlabEntry e = entry();
        // Rates run from 0.01 for w = 0 to 0.06 for w = 5. Any of them may be the last one stored,
        // so only the number of rows is checked.
        e.rates.fixedBrok = QString("0.0%1").arg(w + 1);
        first.arrive_and_wait();
        if (SaveSlab(s, e) == SlabSaved::Updated) ++updated;
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(updated, kWorkstations - 1);
    EXPECT_EQ(c.db().scalarText("SELECT count(*) FROM " + c.table("COBROKSLAB")), "1");

    std::latch next(kWorkstations);
    std::atomic<int> added = 0, notLatest = 0;
    errors = runOnWorkstationsAtOnce(c, kWorkstations, "slab", [&](Session& s, int w) {
        s.LoginUserGrade = "00";
        SlabEntry e = entry();
        e.rates.fixedBrok = "0.05";
        // Different starts, 10-06-2024 to 15-06-2024, make a wrongly accepted second save visible
        // as a third range.
        e.newFrom = QString("%1-06-2024").arg(w + 10);
        e.newTo = kOpenEndText;
        next.arrive_and_wait();
        const SlabSaved saved = SaveSlab(s, e);
        if (saved == SlabSaved::Added) ++added;
        // The losers still name the first range, which no longer exists once the winner has cut
        // it. They set no shown view, so the answer is NotLatest.
        if (saved == SlabSaved::NotLatest) ++notLatest;
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(added, 1);
    EXPECT_EQ(notLatest, kWorkstations - 1);
    const QStringList ranges = SlabRanges(c.session(), entry().key);
    ASSERT_EQ(ranges.size(), 2) << ranges.join(", ").toStdString();
    // Whichever start won, the two ranges must meet without a gap or an overlap.
    EXPECT_EQ(rangeOfText(ranges[0])->to.addDays(1), rangeOfText(ranges[1])->from);
}

// Rates shown before another workstation saved the same range would go back over theirs (a minimum of 25 set
// there back to none, a new range added there cut again): the save is refused and writes nothing; shown again,
// it saves.
TEST(SlabMaster, ASaveOverARangeChangedElsewhereSinceItWasShownIsRefused) {
    TestCompany c;
    signIn(c);
    ASSERT_EQ(SaveSlab(c.session(), entry()), SlabSaved::Added);
    const DateRange first = *rangeOfText(kFirstRangeText);
    SlabEntry mine = entry();
    // Taken before the other session writes, so it describes the range without the minimum of 25.
    mine.shown = ShownSlabRange(c.session(), mine.key, first);
    {
        // The second workstation is a session of its own on its own connection, working in the
        // same company as another user. It ends with this block, before the first one tries to
        // save.
        Session other(c.ui(), c.session().settings());
        other.USER = c.session().USER;
        other.LoginUserId = "dealer";
        other.LoginUserGrade = "00";
        other.con3 = c.openSecondConnection("other");
        SlabEntry theirs = entry();
        theirs.rates.fixMin = "25";
        theirs.shown = ShownSlabRange(other, theirs.key, first);
        ASSERT_EQ(SaveSlab(other, theirs), SlabSaved::Updated);
    }
    // The log is kept as well as the table, because a refused save must not leave a trace in
    // either.
    const QStringList stored = slabRows(c), logged = logRows(c);
    mine.rates.fixedBrok = "0.09";
    EXPECT_EQ(SaveSlab(c.session(), mine), SlabSaved::ChangedMeanwhile);
    // The copy takes over the stale view, so this shows that the comparison also guards the adding
    // of a range, not only the update in place.
    SlabEntry added = mine;
    added.newFrom = "15-06-2024";
    added.newTo = kOpenEndText;
    EXPECT_EQ(SaveSlab(c.session(), added), SlabSaved::ChangedMeanwhile);
    EXPECT_EQ(slabRows(c), stored);
    EXPECT_EQ(logRows(c), logged);

    mine.shown = ShownSlabRange(c.session(), mine.key, first);
    // The minimum has to be entered again: a save writes all four rates, and a blank one would put
    // 0 over the 25.
    mine.rates.fixMin = "25";
    EXPECT_EQ(SaveSlab(c.session(), mine), SlabSaved::Updated);
    EXPECT_EQ(SlabRatesIn(c.session(), mine.key, first)->fixMin.toDouble(), 25);
    EXPECT_EQ(SlabRatesIn(c.session(), mine.key, first)->fixedBrok.toDouble(), 0.09);
}

TEST(SlabMaster, ValidateRefusesInItsOrderAndWritesNothing) {
    TestCompany c;
    signIn(c);
    // Cases with two faults fix the order of the checks: exchange, client, range, fixed brokerage,
    // then dates. An empty message marks an entry that must pass.
    struct Case {
        std::function<void(SlabEntry&)> change;
        const char* message;
    };
    const Case cases[] = {
        {[](SlabEntry& e) { e.key.exchange = " "; e.key.client = ""; }, "Exchange is Missing!"},
        {[](SlabEntry& e) { e.key.client = "  "; e.range = ""; }, "Client Code is Missing!"},
        {[](SlabEntry& e) { e.range = " "; e.rates.fixedBrok = ""; }, "Date Range is Missing!"},
        {[](SlabEntry& e) { e.rates.fixedBrok = ""; e.newFrom = "01-01-2000"; }, "Fixed Brokerage is Missing!"},
        {[](SlabEntry& e) { e.newFrom = "01-01-2000"; e.newTo = kOpenEndText; }, "Invalid Date Entered!"},
        {[](SlabEntry& e) { e.newFrom = "31-02-2024"; e.newTo = kOpenEndText; }, "Invalid Date Entered!"},
        {[](SlabEntry& e) { e.newFrom = ""; e.newTo = kOpenEndText; }, "Invalid Date Entered!"},
        {[](SlabEntry& e) { e.newFrom = "02-01-2000"; e.newTo = ""; }, "Invalid Date Entered!"},
        // A start after the open end would leave a range ending before it starts.
        {[](SlabEntry& e) { e.newFrom = "01-01-2051"; e.newTo = kOpenEndText; }, "Invalid Date Entered!"},
        {[](SlabEntry& e) { e.newFrom = "31-12-2099"; e.newTo = kOpenEndText; }, "Invalid Date Entered!"},
        {[](SlabEntry& e) { e.newFrom = kOpenEndText; e.newTo = kOpenEndText; }, ""},
        {[](SlabEntry& e) { e.newFrom = "02-01-2000"; e.newTo = kOpenEndText; }, ""},
        {[](SlabEntry&) {}, ""},
        // A rate is a plain number: the server would take these as NaN, 1000 and a half the pricing cannot read.
        {[](SlabEntry& e) { e.rates.fixedBrok = "NaN"; }, "Invalid value!"},
        {[](SlabEntry& e) { e.rates.fixMin = "1e3"; }, "Invalid value!"},
        {[](SlabEntry& e) { e.rates.optionExpiry = "0,5"; }, "Invalid value!"},
        {[](SlabEntry& e) { e.rates.fixedBrokSale = "nan"; }, "Invalid value!"},
        // More places than the column keeps would be stored rounded: a minimum of 0.1235, a rate of 0.000001.
        {[](SlabEntry& e) { e.rates.fixMin = "0.12345"; }, "Invalid value!"},
        {[](SlabEntry& e) { e.rates.fixedBrok = "0.0000005"; }, "Invalid value!"},
        {[](SlabEntry& e) { e.rates = {"0.000001", "0.1234", "0.000001", "0.000001"}; }, ""},
        {[](SlabEntry& e) { e.rates = {" 0.02 ", " 1 ", "-2", " "}; }, ""},
        // More whole digits than the column holds would end in the server's overflow: a minimum of a lakh a lot,
        // a sale rate of 10,000; the widest each holds passes.
        {[](SlabEntry& e) { e.rates.fixMin = "100000"; }, "Invalid value!"},
        {[](SlabEntry& e) { e.rates.fixedBrokSale = "-10000"; }, "Invalid value!"},
        {[](SlabEntry& e) { e.rates.fixedBrok = "123456789"; }, "Invalid value!"},
        {[](SlabEntry& e) { e.rates = {"99999999.999999", "99999.9999", "99999999.999999", "9999.999999"}; }, ""},
    };
    for (const Case& k : cases) {
        SlabEntry e = entry();
        k.change(e);
        EXPECT_EQ(SlabEntryProblem(c.session(), e), k.message) << k.message;
        // Entries that pass are not saved, so the tables must still be empty at the end.
        if (QString(k.message).isEmpty()) continue;
        // SaveSlab has to refuse by itself, without relying on the caller having asked for the
        // problem first.
        EXPECT_EQ(SaveSlab(c.session(), e), SlabSaved::Refused);
    }
    EXPECT_TRUE(slabRows(c).isEmpty());
    EXPECT_TRUE(logRows(c).isEmpty());
}

TEST(SlabMaster, ASymbolSlabAndTheEverySymbolSlabStayApartAndDeletionTakesOnlyItsSymbol) {
    TestCompany c;
    signIn(c);
    // The GOLD slab is stored first, so the later update of the slab for every symbol would hit it
    // if an empty symbol were taken to match any. Its rate stays at 0.02 while the other goes to
    // 0.04.
    SaveSlab(c.session(), entry("GOLD"));
    SaveSlab(c.session(), entry());
    SlabEntry again = entry();
    again.rates.fixedBrok = "0.04";
    SaveSlab(c.session(), again);
    EXPECT_EQ(slabRows(c), (QStringList{"01-01-2000..31-12-2050 * 0.04/0/0/0 AllTyp - CLERK 10.0.0.5(WS1)",
                                        "01-01-2000..31-12-2050 GOLD 0.02/0/null/null AllTyp - CLERK 10.0.0.5(WS1)"}));

    const DateRange whole = *rangeOfText(kFirstRangeText);
    // A symbol without a slab of its own deletes nothing; the deletion does not fall back to the
    // slab for every symbol. It leaves no log row either.
    EXPECT_EQ(DeleteSlab(c.session(), entry("SILVER").key, whole), 0);
    EXPECT_EQ(DeleteSlab(c.session(), entry("GOLD").key, whole), 1);
    EXPECT_EQ(slabRows(c), QStringList{"01-01-2000..31-12-2050 * 0.04/0/0/0 AllTyp - CLERK 10.0.0.5(WS1)"});
    // The logged rate of 0.02 with a null expiry is that of the deleted GOLD row; the surviving
    // slab has 0.04 and 0.
    EXPECT_EQ(logRows(c).last(), "DELETE 01-01-2000..31-12-2050 * 0.02/null - Value CLERK 10.0.0.5 now");
    // Two inserts, one update and one deletion.
    EXPECT_EQ(logRows(c).size(), 4);
}

TEST(SlabMaster, OnlyTheAdministratorAndAnEditRightWithoutAFullLockMayChangeSlabs) {
    // For grade 01 the cases that pass have 1 as the first digit and 0 as the third: 100 and 110
    // do, 000 and 011 lack the first, 101 and 111 fail on the third. Grade 00 passes whatever the
    // row says, even without one.
    struct Case {
        const char* grade;
        const char* secType;  // nullptr: no row
        bool allowed;
    };
    const Case cases[] = {
        {"01", "100", true}, {"01", "000", false}, {"01", "011", false}, {"01", nullptr, false},
        {"01", "", false},   {"00", "000", true},  {"00", nullptr, true}, {"01", "110", true},
        // A full lock holds no right: "111" is a new user's row before any right is given, and the window
        // reached from the client master must not change slabs under it.
        {"01", "111", false}, {"01", "101", false}, {"", "1", false},
    };
    for (const Case& k : cases) {
        // A new company for each case keeps the log counts below from adding up across cases.
        TestCompany c;
        signIn(c, "clerk", k.grade);
        // Clears any row the company may already hold for this user, so that the case alone
        // decides the right.
        c.db().exec("DELETE FROM " + c.table("MNUFILE") + " WHERE upper(USERID) = 'CLERK'");
        // A null pointer means no row at all, while an empty text is turned by NULLIF into a row
        // whose right is null. Both must be refused for grade 01.
        if (k.secType)
            c.db().exec("INSERT INTO " + c.table("MNUFILE") + " (MNUID, MNUNAME, USERID, SECTYPE)"
                        " VALUES ('C15', 'Brokerage Query', 'CLERK', NULLIF($1::text, ''))",
                        {QString(k.secType)});
        EXPECT_EQ(CanChangeSlabs(c.session()), k.allowed) << k.grade << " " << (k.secType ? k.secType : "no row");
        EXPECT_EQ(SaveSlab(c.session(), entry()), k.allowed ? SlabSaved::Added : SlabSaved::Refused);
        // A refused deletion gives -1, which keeps it apart from 0, a permitted deletion that
        // found nothing.
        EXPECT_EQ(DeleteSlab(c.session(), entry().key, *rangeOfText(kFirstRangeText)), k.allowed ? 1 : -1);
        // An allowed case logs the insert and the deletion; a refused one logs neither attempt.
        EXPECT_EQ(logRows(c).size(), k.allowed ? 2u : 0u);
    }
}

// The log's workstation holds the address with a long host name, as the slab table's does.
TEST(SlabMaster, TheLogKeepsTheWorkstationWithItsHostName) {
    TestCompany c;
    signIn(c);
    // With the 15 characters of the address, the 22 of the name and two brackets, the stored text
    // is 39 long. A narrower log column could not hold it whole.
    c.session().MachineIp = "192.168.100.200";
    c.session().MachineName = "ACCOUNTS-FLOOR2-DESK14";
    SaveSlab(c.session(), entry());
    EXPECT_EQ(c.db().scalarText("SELECT MACHINEIP FROM " + c.table("COBROKSLAB_LOG")),
              "192.168.100.200(ACCOUNTS-FLOOR2-DESK14)");
}

TEST(SlabMaster, AFailedStatementLeavesNeitherSlabNorLog) {
    TestCompany c;
    signIn(c);
    SaveSlab(c.session(), entry());
    // The insert of the new range fails, after the cut and its log row.
    c.db().exec("ALTER TABLE " + c.table("COBROKSLAB") + " ADD CONSTRAINT NO_SEVEN CHECK (FIXEDBROK <> 0.07)");
    // The stored 0.02 satisfies the new constraint, so adding it succeeds and only the new range's
    // 0.07 breaks it.
    SlabEntry next = entry();
    next.rates.fixedBrok = "0.07";
    next.newFrom = "15-06-2024";
    next.newTo = kOpenEndText;
    EXPECT_THROW(SaveSlab(c.session(), next), DbError);
    // The old range again runs to 31-12-2050, so the cut was undone with the failed insert, and
    // the log holds just the first save's row.
    EXPECT_EQ(slabRows(c), QStringList{"01-01-2000..31-12-2050 * 0.02/0/null/null AllTyp - CLERK 10.0.0.5(WS1)"});
    EXPECT_EQ(logRows(c).size(), 1);
}

}  // namespace
}  // namespace tarvex
