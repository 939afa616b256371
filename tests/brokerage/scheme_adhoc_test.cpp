/*
 * Runs the saving, cutting, deleting and validating of a client's scheme ranges and of adhoc
 * charges against a test company's database. Each test builds an entry with holding or lotCharge,
 * passes it to the save function, and compares the master table and its log, read back as text
 * lines, with literal expectations. The log is checked beside the table because both must change,
 * or stay unchanged, together. Two tests race six workstations over one range, and one saves from
 * a stale view of a range. Entries that leave the shown field unset are saved without the
 * changed-meanwhile refusal.
 */
#include "brokerage/adhoc_master.h"
#include "brokerage/scheme_master.h"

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

// The expected log lines end in this user and address, so a change here must be made in those
// literals too.
void signInAsClerk(TestCompany& c) {
    c.session().LoginUserId = "clerk";
    c.session().MachineIp = "10.0.0.5";
}

// Only the first column is read, so each query has to join what it wants to see into one text.
QStringList rowsOf(TestCompany& c, const QString& sql) {
    QStringList out;
    for (const Row& r : c.db().rows(sql)) out << r.text(0);
    return out;
}

QStringList schemeRows(TestCompany& c) {
    // concat_ws skips nulls, so a row without a schedule gives a shorter line rather than an empty
    // one. The ordering by scheme and then start keeps a cut range just ahead of its successor.
    return rowsOf(c, "SELECT concat_ws(' ', SCHEME, to_char(DATEFR, 'DD-MM-YYYY') || '..' || to_char(DATETO, 'DD-MM-YYYY'),"
                     " SCHEDULE) FROM " + c.table("SCHEMEMST") + " ORDER BY SCHEME, DATEFR");
}

QStringList schemeLog(TestCompany& c) {
    // The log is read in ctid order, its physical order, which matches the order of writing while
    // rows are only appended. The CASE has no ELSE, so a row with another date or a malformed time
    // simply loses its closing "now" and fails the comparison.
    return rowsOf(c, "SELECT concat_ws(' ', STATUS, SCHEME, to_char(DATEFR, 'DD-MM-YYYY') || '..' ||"
                     " to_char(DATETO, 'DD-MM-YYYY'), SCHEDULE, USERID, MACHINEIP,"
                     " CASE WHEN CHNGDATE = CURRENT_DATE AND CHNGTIME ~ '^\\d\\d:\\d\\d:\\d\\d$' THEN 'now' END) FROM " +
                         c.table("SCHEMEMST_LOG") + " ORDER BY ctid");
}

// Builds an entry with a row for each scheme in kSchemes, ticked or not, because a save also acts
// on the unticked ones. Rows keep the order of kSchemes, which the tests rely on when they index
// them: rows[0] is TC, rows[2] is LOT and rows[3] is FODMC. A code in held that kSchemes lacks
// ticks nothing and raises no error.
SchemeEntry holding(const QString& range, std::initializer_list<const char*> held) {
    SchemeEntry e;
    e.client = "C1";
    e.range = range;
    for (const SchemeInfo& info : kSchemes) {
        SchemeRow row{info.code, false, "MONTHLY"};
        for (const char* h : held) row.held = row.held || row.scheme == h;
        e.rows.push_back(row);
    }
    return e;
}

TEST(SchemeMaster, ANewStartCutsTheHeldSchemesAndLeavesTheClearedOne) {
    TestCompany c;
    signInAsClerk(c);
    addClient(c, {});
    // A client with no stored scheme is still offered one range to choose, the first one.
    EXPECT_EQ(SchemeRanges(c.session(), "C1"), QStringList{kFirstRangeText});
    const QString april = "01-04-2020-31-12-2050";
    SchemeEntry first = holding(april, {"TC", "FODMC", "OB"});
    first.rows[3].schedule = "QUARTERLY";
    EXPECT_EQ(SaveSchemes(c.session(), first), SchemeSaved::Saved);
    // A save logs one row for each of the six offered schemes: ADD for a ticked one and DEL for an
    // unticked one, even when, as for LOT here, there was no stored row to remove.
    EXPECT_EQ(schemeLog(c).size(), 6);
    EXPECT_EQ(schemeLog(c)[0], "ADD TC 01-04-2020..31-12-2050 M clerk 10.0.0.5 now");
    EXPECT_EQ(schemeLog(c)[2], "DEL LOT 01-04-2020..31-12-2050 M clerk 10.0.0.5 now");

    // The rows come back in the order of kSchemes, held or not, so the same indexes work here as
    // in the entry.
    const std::vector<SchemeRow> shown = SchemeRowsIn(c.session(), "C1", *rangeOfText(april));
    EXPECT_TRUE(shown[0].held && shown[1].held && !shown[2].held && shown[3].held);
    EXPECT_EQ(shown[3].schedule, "QUARTERLY");

    // OB is left unticked while a new start is given. That must not end it: its stored row keeps
    // running to 2050, and only TC and FODMC are cut.
    SchemeEntry next = holding(april, {"TC", "FODMC"});
    next.rows[3].schedule = "QUARTERLY";
    next.newFrom = "01-07-2024";
    next.newTo = kOpenEndText;
    EXPECT_EQ(SaveSchemes(c.session(), next), SchemeSaved::Saved);
    // The cut end is the day before the new start: 01-07-2024 gives 30-06-2024. The quarterly
    // schedule is stored as Q, the others as M.
    EXPECT_EQ(schemeRows(c), (QStringList{"FODMC 01-04-2020..30-06-2024 Q", "FODMC 01-07-2024..31-12-2050 Q",
                                          "OB 01-04-2020..31-12-2050 M", "TC 01-04-2020..30-06-2024 M",
                                          "TC 01-07-2024..31-12-2050 M"}));
    // Three ranges are listed for two starts, because the uncut OB row still has the old end while
    // TC and FODMC share the shortened one.
    EXPECT_EQ(SchemeRanges(c.session(), "C1"),
              (QStringList{"01-04-2020-30-06-2024", "01-04-2020-31-12-2050", "01-07-2024-31-12-2050"}));
    // Six more rows, so cutting a range gets no log row of its own; the seventh row is already the
    // ADD of the new range.
    EXPECT_EQ(schemeLog(c).size(), 12);
    EXPECT_EQ(schemeLog(c)[6], "ADD TC 01-07-2024..31-12-2050 M clerk 10.0.0.5 now");
    EXPECT_EQ(LatestSchemeEnd(c.session(), "C1"), QDate(2050, 12, 31));

    // Rewriting a range drops what is not ticked, schemes outside the list included; a deletion logs one row.
    c.db().exec("INSERT INTO " + c.table("SCHEMEMST") + " (CLIENTCD, SCHEME, DATEFR, DATETO)"
                " VALUES ('C1', 'XX', DATE '2020-04-01', DATE '2050-12-31')");
    // Without newFrom and newTo the chosen range itself is rewritten: OB and XX go and LOT comes
    // in. The ranges with another start or end are left alone.
    SaveSchemes(c.session(), holding(april, {"LOT"}));
    EXPECT_EQ(rowsOf(c, "SELECT SCHEME FROM " + c.table("SCHEMEMST") + " WHERE DATEFR = DATE '2020-04-01'"
                        " AND DATETO = DATE '2050-12-31'"),
              QStringList{"LOT"});
    // The logged schedule comes from the argument, not from the stored row: LOT was held monthly,
    // yet the line ends its schedule in Y.
    EXPECT_TRUE(DeleteSchemes(c.session(), "C1", *rangeOfText(april), "YEARLY"));
    // Three saves of six rows each and one deletion make 19.
    EXPECT_EQ(schemeLog(c).size(), 19);
    EXPECT_EQ(schemeLog(c).last(), "DELETE TC 01-04-2020..31-12-2050 Y clerk 10.0.0.5 now");
    // What remains is TC and FODMC, each with its cut range and its range from 01-07-2024.
    EXPECT_EQ(schemeRows(c).size(), 4);
}

// Workstations saving one client's schemes at once: each rewrite of the range replaces the last (one row a held
// scheme, where each kept its rows beside the others' and the lot brokerage found the scheme twice); a new start
// after the same range is cut and added once, the others refused as changed since they were shown.
TEST(SchemeMaster, WorkstationsSavingOneClientAtOnceKeepOneRowAScheme) {
    TestCompany c;
    signInAsClerk(c);
    addClient(c, {});
    constexpr int kWorkstations = 6;
    // The latch holds the workers until all six have arrived, so the saves really overlap instead
    // of being spread out by the set-up of each session. Its count must equal the number of
    // workers, or they would wait for ever. A latch cannot be reset, hence a second one for the
    // second round.
    std::latch first(kWorkstations);
    std::vector<std::string> errors = runOnWorkstationsAtOnce(c, kWorkstations, "scheme", [&](Session& s, int) {
        first.arrive_and_wait();
        EXPECT_EQ(SaveSchemes(s, holding(kFirstRangeText, {"LOT", "TC"})), SchemeSaved::Saved);
    });
    EXPECT_TRUE(errors.empty());
    // Six rewrites of two ticked schemes leave two rows, not twelve.
    EXPECT_EQ(schemeRows(c), (QStringList{"LOT 01-01-2000..31-12-2050 M", "TC 01-01-2000..31-12-2050 M"}));

    std::latch next(kWorkstations);
    std::atomic<int> saved = 0, changed = 0;
    // Read once, before the workers start, so all six hold the same view of the range. The first
    // save changes the range and makes that view stale for the other five.
    const QString shown = ShownSchemeRange(c.session(), "C1", *rangeOfText(kFirstRangeText));
    errors = runOnWorkstationsAtOnce(c, kWorkstations, "scheme", [&](Session& s, int w) {
        SchemeEntry e = holding(kFirstRangeText, {"LOT", "TC"});
        // Each worker asks for its own start, w = 0 for 10-06-2024 and w = 5 for 15-06-2024, so a
        // second save that slipped through would show up as a further range. Adding 10 also keeps
        // the day at two digits.
        e.newFrom = QString("%1-06-2024").arg(w + 10);
        e.newTo = kOpenEndText;
        e.shown = shown;
        next.arrive_and_wait();
        const SchemeSaved result = SaveSchemes(s, e);
        if (result == SchemeSaved::Saved) ++saved;
        if (result == SchemeSaved::ChangedMeanwhile) ++changed;
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(changed, kWorkstations - 1);
    const QStringList rows = schemeRows(c);
    // Two schemes, each with its cut row and its new row. The test does not know which worker won,
    // so it checks counts rather than dates.
    ASSERT_EQ(rows.size(), 4) << rows.join(", ").toStdString();
    EXPECT_EQ(SchemeRanges(c.session(), "C1").size(), 2);
}

TEST(SchemeMaster, RefusesABadStartAndRollsBackAFailedSave) {
    TestCompany c;
    signInAsClerk(c);
    // A start equal to the range's own would leave the cut part ending on 31-12-1999, before it
    // begins. The other two are an end without a start and a day that does not exist.
    for (const char* start : {"01-01-2000", "", "32-01-2024"}) {
        SchemeEntry e = holding(kFirstRangeText, {"TC"});
        e.newFrom = start;
        e.newTo = kOpenEndText;
        EXPECT_EQ(SaveSchemes(c.session(), e), SchemeSaved::InvalidDate) << start;
    }
    // With no range chosen there is nothing to write, which is reported apart from a bad date.
    EXPECT_EQ(SaveSchemes(c.session(), holding("", {"TC"})), SchemeSaved::Nothing);
    SaveSchemes(c.session(), holding(kFirstRangeText, {"TC", "OB"}));
    const QStringList before = schemeRows(c);

    // A scheme code too long for its column fails the second insert, after the range's deletion.
    SchemeEntry failing = holding(kFirstRangeText, {"TC"});
    // Only the second row is replaced, so TC in the first row goes in before the failure and has
    // to be rolled back as well.
    failing.rows[1] = {"TOOLONGCODE", true, "MONTHLY"};
    EXPECT_THROW(SaveSchemes(c.session(), failing), DbError);
    EXPECT_EQ(schemeRows(c), before);
    // The six rows are those of the one good save; neither the refused saves nor the rolled-back
    // one left any.
    EXPECT_EQ(schemeLog(c).size(), 6);
}

// The casts to float8 drop the padding zeros of the numeric columns, so an amount reads 100
// however many places are stored. Ordering by start alone is enough because these tests store a
// single code and client.
QStringList adhocRows(TestCompany& c) {
    return rowsOf(c, "SELECT concat_ws(' ', BROKTYPE, CLIENTCD, to_char(DATEFR, 'DD-MM-YYYY') || '..' ||"
                     " to_char(DATETO, 'DD-MM-YYYY'), TURNOVERFROM::float8, TURNOVERTO, FIXAMT::float8, UNLIMITFLAG) FROM " +
                         c.table("FIXBROKMAST") + " ORDER BY DATEFR");
}

QStringList adhocLog(TestCompany& c) {
    return rowsOf(c, "SELECT concat_ws(' ', STATUS, to_char(DATEFR, 'DD-MM-YYYY') || '..' || to_char(DATETO, 'DD-MM-YYYY'),"
                     " FIXAMT::float8, USERID, MACHINEIP) FROM " + c.table("FIXBROKMAST_LOG") + " ORDER BY ctid");
}

// The turnover bounds stay at the slab's defaults, which is why the expected rows show 1 and
// 99999999999.99 although no test sets them. The charge is filed under the code for every client,
// stored as ZZZZZZ.
AdhocEntry lotCharge(const QString& amount) {
    AdhocEntry e;
    e.client = kEveryClientCode;
    e.code = adhocCodeOf(kAdhocCodeTexts[2]);
    e.range = kFirstRangeText;
    e.slab.fixedAmount = amount;
    e.unlimited = "N";
    return e;
}

// A lot charge shown before another workstation saved the same range would go back over theirs (120 a lot set
// there back to 100): the save is refused and writes nothing; shown again, it saves.
TEST(AdhocMaster, ASaveOverARangeChangedElsewhereSinceItWasShownIsRefused) {
    TestCompany c;
    signInAsClerk(c);
    ASSERT_EQ(SaveAdhoc(c.session(), lotCharge("100")), AdhocSaved::Added);
    const DateRange first = *rangeOfText(kFirstRangeText);
    AdhocEntry mine = lotCharge("100");
    // This view has to be taken before the other session saves; taken later it would already
    // include the 120 and the save would pass.
    mine.shown = ShownAdhocRange(c.session(), mine.client, mine.code, first);
    {
        Session other = anotherWorkstation(c, "dealer", "other");
        AdhocEntry theirs = lotCharge("120");
        theirs.shown = ShownAdhocRange(other, theirs.client, theirs.code, first);
        ASSERT_EQ(SaveAdhoc(other, theirs), AdhocSaved::Updated);
    }
    const QStringList stored = adhocRows(c);
    // Only the flag is edited here, but a save writes the whole charge, so the old amount of 100
    // would travel with it.
    mine.unlimited = "Y";
    EXPECT_EQ(SaveAdhoc(c.session(), mine), AdhocSaved::ChangedMeanwhile);
    EXPECT_EQ(adhocRows(c), stored);

    // The amount is entered again as 120 and the range read afresh, as a user would see it after
    // reloading.
    mine = lotCharge("120");
    mine.unlimited = "Y";
    mine.shown = ShownAdhocRange(c.session(), mine.client, mine.code, first);
    EXPECT_EQ(SaveAdhoc(c.session(), mine), AdhocSaved::Updated);
    EXPECT_EQ(adhocRows(c), QStringList{"LOT ZZZZZZ 01-01-2000..31-12-2050 1 99999999999.99 120 Y"});
}

TEST(AdhocMaster, SavesUpdatesAndStartsANewRangeEachInOneTransaction) {
    TestCompany c;
    signInAsClerk(c);
    EXPECT_EQ(lotCharge("1").code, "LOT");
    // An empty amount is no error, just nothing to save.
    EXPECT_EQ(SaveAdhoc(c.session(), lotCharge("")), AdhocSaved::Nothing);
    EXPECT_EQ(SaveAdhoc(c.session(), lotCharge("100")), AdhocSaved::Added);
    // The same range without a new start is updated in place, so the amount changes and no second
    // row appears.
    EXPECT_EQ(SaveAdhoc(c.session(), lotCharge("120")), AdhocSaved::Updated);
    EXPECT_EQ(adhocRows(c), QStringList{"LOT ZZZZZZ 01-01-2000..31-12-2050 1 99999999999.99 120 N"});
    EXPECT_EQ(adhocLog(c), (QStringList{"INSERT 01-01-2000..31-12-2050 100 clerk 10.0.0.5",
                                        "UPDATE 01-01-2000..31-12-2050 120 clerk 10.0.0.5"}));

    AdhocEntry next = lotCharge("150");
    next.newFrom = "15-06-2024";
    next.newTo = kOpenEndText;
    // Adding a range returns Added although it also shortens the one before it, here to
    // 14-06-2024.
    EXPECT_EQ(SaveAdhoc(c.session(), next), AdhocSaved::Added);
    EXPECT_EQ(adhocRows(c), (QStringList{"LOT ZZZZZZ 01-01-2000..14-06-2024 1 99999999999.99 120 N",
                                         "LOT ZZZZZZ 15-06-2024..31-12-2050 1 99999999999.99 150 N"}));
    // Both rows are logged as ADD, and the old range appears with its end already cut. The first
    // two log rows were checked above, so mid(2) skips them.
    EXPECT_EQ(adhocLog(c).mid(2), (QStringList{"ADD 01-01-2000..14-06-2024 120 clerk 10.0.0.5",
                                               "ADD 15-06-2024..31-12-2050 150 clerk 10.0.0.5"}));
    EXPECT_EQ(AdhocRanges(c.session(), kEveryClientCode, "LOT"),
              (QStringList{"01-01-2000-14-06-2024", "15-06-2024-31-12-2050"}));
    EXPECT_EQ(LatestAdhocEnd(c.session(), kEveryClientCode, "LOT"), QDate(2050, 12, 31));

    // A failing statement leaves nothing of its save.
    c.db().exec("ALTER TABLE " + c.table("FIXBROKMAST") + " ADD CONSTRAINT NO_777 CHECK (FIXAMT <> 777) NOT VALID");
    // The chosen range must be the latest one and the new start valid, so that the save gets past
    // its own checks and fails in the database. NOT VALID spares the stored rows the check, but
    // new writes are still tested.
    AdhocEntry failing = lotCharge("777");
    failing.range = "15-06-2024-31-12-2050";
    failing.newFrom = "01-09-2024";
    failing.newTo = kOpenEndText;
    EXPECT_THROW(SaveAdhoc(c.session(), failing), DbError);
    EXPECT_EQ(adhocRows(c).size(), 2);
    EXPECT_EQ(adhocLog(c).size(), 4);

    // The result is the number of rows removed. The range before is not stretched back over the
    // gap: it still ends on 14-06-2024.
    EXPECT_EQ(DeleteAdhoc(c.session(), kEveryClientCode, "LOT", *rangeOfText("15-06-2024-31-12-2050")), 1);
    EXPECT_EQ(adhocRows(c), QStringList{"LOT ZZZZZZ 01-01-2000..14-06-2024 1 99999999999.99 120 N"});
    EXPECT_EQ(adhocLog(c).last(), "DELETE 15-06-2024..31-12-2050 150 clerk 10.0.0.5");
}

// Workstations saving one charge at once: the first range is stored once and the others update it, so the lot
// brokerage finds one amount; a new range after the same chosen one is added once, the others told to choose
// the latest range.
TEST(AdhocMaster, WorkstationsSavingOneChargeAtOnceStoreEachRangeOnce) {
    TestCompany c;
    constexpr int kWorkstations = 6;
    std::latch first(kWorkstations);
    std::atomic<int> updated = 0;
    std::vector<std::string> errors = runOnWorkstationsAtOnce(c, kWorkstations, "adhoc", [&](Session& s, int w) {
        first.arrive_and_wait();
        // Exactly one worker inserts, so five must report Updated. The amounts differ, but the
        // test leaves open which one was written last.
        if (SaveAdhoc(s, lotCharge(QString::number(100 + w))) == AdhocSaved::Updated) ++updated;
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(updated, kWorkstations - 1);
    EXPECT_EQ(adhocRows(c).size(), 1);

    std::latch next(kWorkstations);
    std::atomic<int> added = 0, notLatest = 0;
    errors = runOnWorkstationsAtOnce(c, kWorkstations, "adhoc", [&](Session& s, int w) {
        // All workers name the first range, which the winner's cut removes. With no shown view to
        // compare, the rest are answered NotLatest, not ChangedMeanwhile.
        AdhocEntry e = lotCharge("150");
        e.newFrom = QString("%1-06-2024").arg(w + 10);
        e.newTo = kOpenEndText;
        next.arrive_and_wait();
        const AdhocSaved saved = SaveAdhoc(s, e);
        if (saved == AdhocSaved::Added) ++added;
        if (saved == AdhocSaved::NotLatest) ++notLatest;
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(added, 1);
    EXPECT_EQ(notLatest, kWorkstations - 1);
    const QStringList ranges = AdhocRanges(c.session(), kEveryClientCode, "LOT");
    ASSERT_EQ(ranges.size(), 2) << ranges.join(", ").toStdString();
    // The winner's start is unknown, so the test checks what holds for any of them: the new range
    // begins the day after the old one ends, with no gap or overlap.
    EXPECT_EQ(rangeOfText(ranges[0])->to.addDays(1), rangeOfText(ranges[1])->from);
}

TEST(AdhocMaster, ValidateRefusesInItsOrder) {
    // Several cases break two fields at once; the message then proves which check comes first. An
    // empty message means the entry passes.
    struct Case {
        std::function<void(AdhocEntry&)> change;
        const char* message;
    };
    const Case cases[] = {
        {[](AdhocEntry& e) { e.client = " "; e.code = ""; }, "Client Code is Missing!"},
        {[](AdhocEntry& e) { e.code = ""; e.range = ""; }, "Scheme/Adhoc is Missing!"},
        {[](AdhocEntry& e) { e.range = ""; }, "Date Range is Missing!"},
        {[](AdhocEntry& e) { e.newFrom = "01-01-2000"; e.newTo = kOpenEndText; }, "Invalid Date Entered!"},
        {[](AdhocEntry& e) { e.newFrom = "15-06-2024"; }, "Invalid Date Entered!"},  // a start without its end
        {[](AdhocEntry& e) { e.newFrom = "01-01-2051"; e.newTo = kOpenEndText; }, "Invalid Date Entered!"},
        {[](AdhocEntry& e) { e.newFrom = "15-06-2024"; e.newTo = kOpenEndText; }, ""},
        // An amount is a plain number: the server would take these as NaN and 1000.
        {[](AdhocEntry& e) { e.slab.fixedAmount = "NaN"; }, "Invalid value!"},
        {[](AdhocEntry& e) { e.slab.turnoverTo = "1e3"; }, "Invalid value!"},
        {[](AdhocEntry& e) { e.slab.turnoverFrom = "abc"; }, "Invalid value!"},
        // More places than the column keeps would be stored rounded.
        {[](AdhocEntry& e) { e.slab.fixedAmount = "12.3456785"; }, "Invalid value!"},
        {[](AdhocEntry& e) { e.slab.turnoverTo = "1000.005"; }, "Invalid value!"},
        // More whole digits than the column holds would end in the server's overflow: a fixed amount of ten crore,
        // a turnover of a lakh crore; the widest each holds passes.
        {[](AdhocEntry& e) { e.slab.fixedAmount = "100000000"; }, "Invalid value!"},
        {[](AdhocEntry& e) { e.slab.turnoverTo = "-1000000000000"; }, "Invalid value!"},
        {[](AdhocEntry& e) { e.slab = {"999999999999.99", "999999999999.99", "99999999.999999"}; }, ""},
        {[](AdhocEntry& e) { e.slab = {"1.25", "99999999999.99", "12.345678"}; }, ""},
        {[](AdhocEntry& e) { e.slab = {" 1 ", "", "-5"}; }, ""},
    };
    for (const Case& k : cases) {
        // Each case starts from a fresh valid entry, so no change leaks into the next one.
        AdhocEntry e = lotCharge("1");
        k.change(e);
        EXPECT_EQ(AdhocEntryProblem(e), k.message) << k.message;
    }
}

}  // namespace
}  // namespace tarvex
