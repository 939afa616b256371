/*
 * Exercises the chains of dated rates, first through the chain functions and then through the
 * windows that edit them, and reads the tables back with SQL after each group of steps. A chain
 * holds one key's ranges end to end: adding a range closes the latest one on the day before the
 * new start. The range windows share one path: code or type set, RebuildRanges to list the ranges
 * and load one, optionally NewRange, then Save or Delete. Handlers are called directly, and the
 * messages they raise pile up in c.ui() until cleared, so one expected list may span several saves
 * and windows.
 */
#include "charge_book.h"

#include "charges/mgrtrnfee_window.h"
#include "charges/rate_chains.h"
#include "charges/rate_masters.h"
#include "charges/stax_mst_window.h"
#include "charges/tax_detail_window.h"
#include "charges/tax_master_window.h"
#include "support/workstations.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

namespace tarvex::test {
namespace {

using charges::ChainCheck;
using charges::DateRange;

QStringList rowsOf(TestCompany& c, const QString& sql) {
    QStringList out;
    for (const Row& r : c.db().rows(sql)) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << r.text(i);
        out << cells.join('|');
    }
    return out;
}

// Keeps the box's own order, so the comparisons also check that older ranges are listed before
// newer ones.
QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// Adds the party row alone, which is enough where a window just has to find the code. Accounts
// that get a bill need addClient, which adds their settings too.
void addAccount(TestCompany& c, const QString& code) {
    insertMergedRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "Account " + code}});
}

// --- The chain of date ranges ---

TEST(RateChain, ANewRangeFollowsOnlyTheLatestAndBeginsAfterIt) {
    TestCompany c;
    // The key stands for the STAXMST rows with this EXCHANGE and TAXTYPE; another tax type on the
    // same exchange is a separate chain, as OLDAC shows at the end of this test.
    const charges::ChainKey key = charges::ServiceTaxChain("MCX", "TRNAC");
    const DateRange open = charges::kOpenRange;
    const QDate d2016(2016, 6, 1);
    // Nothing stored: the open range is offered and a new range closes nothing.
    EXPECT_EQ(charges::ChainRanges(c.session(), key), QStringList({"01-01-2000-31-12-2050"}));
    // The proposal starts one day after the selected start, not after its end, and keeps the end.
    // For the open range 01-01-2000 becomes 02-01-2000, the earliest start that AddRange would
    // accept, as the start must be strictly later.
    EXPECT_EQ(charges::ProposedRange(open).text(), "02-01-2000-31-12-2050");
    charges::InsertRange(c.session(), key, open, {{"TAXPER", "10"}});
    // One refusal per row: a start equal to the selected one, a start a day before it, no start at
    // all, and a selection that begins like the stored range but ends in 2010. The last shows that
    // both ends of the selection must match the latest stored range.
    const struct {
        DateRange selected;
        QDate start;
        ChainCheck verdict;
    } cases[] = {
        {open, open.from, ChainCheck::StartNotAfter},
        {open, open.from.addDays(-1), ChainCheck::StartNotAfter},
        {open, QDate(), ChainCheck::NoStart},
        {{open.from, QDate(2010, 1, 1)}, d2016, ChainCheck::NotLatest},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(charges::AddRange(c.session(), key, t.selected, t.start, {{"TAXPER", "12"}}), t.verdict)
            << t.selected.text().toStdString() << " from " << t.start.toString().toStdString();
        // Checked inside the loop because each case relies on the open range still being the
        // single one stored; a refusal that closed it would change the verdict of the cases after
        // it.
        EXPECT_EQ(charges::ChainRanges(c.session(), key), QStringList({"01-01-2000-31-12-2050"}));
    }
    // The accepted start splits the open range: the old row now ends on 31-05-2016, the day before
    // the start, and the new row takes over the old end, 31-12-2050. No day is left without a rate
    // and none has two.
    EXPECT_EQ(charges::AddRange(c.session(), key, open, d2016, {{"TAXPER", "12.5"}}), ChainCheck::Fine);
    EXPECT_EQ(charges::ChainRanges(c.session(), key), QStringList({"01-01-2000-31-05-2016", "01-06-2016-31-12-2050"}));
    // The older range is no longer the latest.
    EXPECT_EQ(charges::AddRange(c.session(), key, {open.from, QDate(2016, 5, 31)}, QDate(2017, 1, 1), {}),
              ChainCheck::NotLatest);
    // A row without dates is not listed, so the open range offered beside it can be followed.
    const charges::ChainKey undated = charges::ServiceTaxChain("MCX", "OLDAC");
    insertMergedRow(c, "STAXMST", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "OLDAC"}, {"TAXPER", "5"}});
    EXPECT_EQ(charges::AddRange(c.session(), undated, open, d2016, {{"TAXPER", "12"}}), ChainCheck::Fine);
}

TEST(RateChain, WorkstationsFollowingTheLatestRangeAtOnceAddOneRange) {
    TestCompany c;
    const charges::ChainKey key = charges::ServiceTaxChain("MCX", "TRNAC");
    charges::InsertRange(c.session(), key, charges::kOpenRange, {{"TAXPER", "10"}});
    constexpr int kWorkstations = 6;
    // Holds every worker until all six have a session. Without it an early worker could finish
    // before the last one connected, and the calls would run one after another without competing.
    std::latch connected(kWorkstations);
    // Atomic because the workers count on it from their own threads.
    std::atomic<int> added = 0;
    const std::vector<std::string> errors = runOnWorkstationsAtOnce(c, kWorkstations, "chain", [&](Session& s, int w) {
        connected.arrive_and_wait();
        // Each worker selects the same open range but asks for its own start, 01-01-2016 plus w
        // days, so a second accepted range would show up as a row of its own. Once one worker has
        // closed the open range, the selection of the other five is no longer the latest.
        if (charges::AddRange(s, key, charges::kOpenRange, QDate(2016, 1, 1).addDays(w), {{"TAXPER", "12"}}) ==
            ChainCheck::Fine)
            ++added;
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(added, 1);
    const QStringList ranges = charges::ChainRanges(c.session(), key);
    // An assertion that stops the test, since the lines below index both entries.
    ASSERT_EQ(ranges.size(), 2) << ranges.join(' ').toStdString();
    const auto first = charges::ParseRange(ranges[0]), second = charges::ParseRange(ranges[1]);
    // Which worker wins is not fixed, so the join is checked and not the date. If worker 3 wins,
    // the first range ends on 03-01-2016 and the second starts on 04-01-2016.
    EXPECT_EQ(first->to.addDays(1), second->from);
}

TEST(RateChain, WorkstationsSavingARangeNotYetStoredAtOnceStoreItOnce) {
    TestCompany c;
    const charges::ChainKey key = charges::ServiceTaxChain("MCX", "TRNAC");
    constexpr int kWorkstations = 6;
    std::latch connected(kWorkstations);
    std::atomic<int> updated = 0;
    const std::vector<std::string> errors = runOnWorkstationsAtOnce(c, kWorkstations, "store", [&](Session& s, int w) {
        connected.arrive_and_wait();
        // The rates run from 10 to 15, one per worker. Which of them is left at the end depends on
        // who writes last, so the final query reads the dates and leaves the rate out.
        const charges::ColumnValues rate{{"TAXPER", QString::number(10 + w)}};
        if (charges::StoreRange(s, key, charges::kOpenRange, rate, rate) == charges::RangeSave::Updated) ++updated;
    });
    EXPECT_TRUE(errors.empty());
    // One worker finds nothing stored and inserts; the other five must find its row and report
    // Updated. A count below five would mean that some save did not see the row already there.
    EXPECT_EQ(updated, kWorkstations - 1);
    EXPECT_EQ(rowsOf(c, "SELECT DATEFROM, DATETO FROM " + c.table("STAXMST")), QStringList({"2000-01-01|2050-12-31"}));
}

TEST(RateChain, AFailedInsertLeavesTheOldRangeOpen) {
    TestCompany c;
    const charges::ChainKey key = charges::ServiceTaxChain("MCX", "TRNAC");
    charges::InsertRange(c.session(), key, charges::kOpenRange, {{"TAXPER", "10"}});
    // 1e20 is more than TAXPER can hold, so the database rejects the new row. Closing the old
    // range and inserting the new one must succeed or fail together: an old range left ending on
    // 31-05-2016 with no successor would leave later days without a rate.
    EXPECT_THROW(charges::AddRange(c.session(), key, charges::kOpenRange, QDate(2016, 6, 1), {{"TAXPER", "1e20"}}),
                 DbError);
    EXPECT_EQ(charges::ChainRanges(c.session(), key), QStringList({"01-01-2000-31-12-2050"}));
}

// --- Tax Master and Tax Detail ---

TEST(TaxMasterWindow, KeepsTheChainOfAClientsRateAcrossOpenings) {
    TestCompany c;
    c.session().exchange = "MCX";
    addAccount(c, "C1");
    addAccount(c, "TAX1AC");
    {
        // The first opening has no tax detail for TAX1 on MCX yet. Save must refuse before it
        // writes, so the rate table stays empty although code, range and rate are all filled in.
        TaxMaster w(c.session());
        w.Text1->setText("C1");
        w.RebuildRanges();
        EXPECT_EQ(items(w.Combo3), QStringList({"01-01-2000-31-12-2050"}));
        w.Text4->setText("0.004");
        w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList({"First Enter Tax Detail for : TAX1(MCX)"}));
        EXPECT_TRUE(rowsOf(c, "SELECT 1 FROM " + c.table("TAXMASTER")).isEmpty());
    }
    // The narration "ADDL TAX" and the round-off "Y" given here return in both rate rows below.
    // Save copies them from the tax detail, which is why the "TYPED" put into Text5 is stored
    // nowhere.
    charges::SaveTaxDetail(c.session(), {"MCX", "TAX1", "ADDL TAX", "TAX1AC", {}, "Y", "N"});
    c.ui().clear();
    {
        TaxMaster w(c.session());
        w.Text1->setText("C1");
        w.Text10->setText("GOLD");
        w.RebuildRanges();
        w.Text4->setText("0.004");
        w.Text5->setText("TYPED");
        w.Save();
        EXPECT_EQ(w.Text1->text(), "");  // back at "Client" with an empty code
        // Save has emptied the code, so client and symbol are entered again and the list rebuilt
        // before NewRange; otherwise the new range would not belong to the GOLD chain just begun.
        w.Text1->setText("C1");
        w.Text10->setText("GOLD");
        w.RebuildRanges();
        w.NewRange();
        EXPECT_EQ(w.Text2->text(), "02-01-2000");
        EXPECT_EQ(w.Text3->text(), "31-12-2050");
        // Replaces the proposed 02-01-2000. The save then ends the first row on 2021-06-30 and
        // lets the second run from 2021-07-01 to the old end.
        w.Text2->setText("01-07-2021");
        w.Text4->setText("0.005");
        w.Save();
    }
    EXPECT_EQ(c.ui().texts(), QStringList({"Tax Details Successfully Added", "Tax Details Successfully Added"}));
    EXPECT_EQ(rowsOf(c, "SELECT CLIENTCD, CODETYPE, SYMBOL, DATEFROM, DATETO, TAXPER, NARRATION, ROUNDOFF, MAX_TAX FROM " +
                            c.table("TAXMASTER") + " ORDER BY DATEFROM"),
              QStringList({"C1|CLIENT|GOLD|2000-01-01|2021-06-30|0.004000000|ADDL TAX|Y|",
                           "C1|CLIENT|GOLD|2021-07-01|2050-12-31|0.005000000|ADDL TAX|Y|"}));
    c.ui().clear();
    TaxMaster w(c.session());
    w.Text1->setText("C1");
    w.Text10->setText("GOLD");
    w.RebuildRanges();
    EXPECT_EQ(items(w.Combo3), QStringList({"01-01-2000-30-06-2021", "01-07-2021-31-12-2050"}));
    // With two ranges stored, rebuilding the list loads the latest: the box shows 0.005 and not
    // the 0.004 of the older one.
    EXPECT_EQ(w.Text4->text(), "0.005");
    // The older range cannot be followed; a new start must lie after the selected start; an emptied start closes
    // nothing.
    w.Combo3->setCurrentIndex(0);
    // Refused at once because index 0 is the older range. This gives the first of the four
    // messages; the three saves below give the others.
    w.NewRange();
    w.Combo3->setCurrentIndex(1);
    w.NewRange();
    // Equal to the start of the selected range, which is not enough: closing that range would make
    // it end on 30-06-2021, a day before it begins.
    w.Text2->setText("01-07-2021");
    w.Save();
    w.Text2->clear();
    w.Save();
    // Nor after the range's last day: the range would run on past it, the new one end before it starts.
    w.Text2->setText("31-12-2099");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList({"Latest Date Range Must Be Selected", "Invalid Date Entered!",
                                           "Invalid Date Entered!", "Invalid Date Entered!"}));
    EXPECT_EQ(c.ui().messages.front().caption, "Error");
    // After four refusals both ends are as the second opening left them.
    EXPECT_EQ(rowsOf(c, "SELECT DATETO FROM " + c.table("TAXMASTER") + " ORDER BY DATEFROM"),
              QStringList({"2021-06-30", "2050-12-31"}));
}

// Each rate window's save over a range changed (or first stored) on another workstation since the range was shown
// here is refused and writes nothing, where it put the values shown here back over the other's; shown again, it
// saves.
TEST(TaxMasterWindow, ASaveOverARateChangedOnAnotherWorkstationIsRefused) {
    TestCompany c;
    c.session().exchange = "MCX";
    addAccount(c, "C1");
    addAccount(c, "TAX1AC");
    charges::SaveTaxDetail(c.session(), {"MCX", "TAX1", "ADDL TAX", "TAX1AC", {}, "Y", "N"});
    TaxMaster w(c.session());
    // Save leaves the code empty, so each new look at the rate needs the code set and the list
    // rebuilt. The rebuild is also what renews the values Save compares with the stored row.
    const auto show = [&] {
        w.Text1->setText("C1");
        w.RebuildRanges();
    };
    // The cast to float8 drops the padding of the numeric column, so the expected text is "0.005"
    // and not "0.005000000".
    const auto rate = [&] { return rowsOf(c, "SELECT TAXPER::float8 FROM " + c.table("TAXMASTER")); };
    show();
    w.Text4->setText("0.004");
    w.Save();
    show();
    // Stands in for the other workstation. It must come after show(), so that the window still
    // holds 0.004 when the row changes beneath it.
    c.db().exec("UPDATE " + c.table("TAXMASTER") + " SET TAXPER = 0.005");
    c.ui().clear();
    w.Text4->setText("0.006");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{charges::kRangeChangedMeanwhile});
    EXPECT_EQ(rate(), QStringList{"0.005"});
    show();
    // Checks that the other workstation's rate is really on screen before it is replaced; the save
    // below is accepted because the user has now seen it.
    EXPECT_EQ(w.Text4->text(), "0.005");
    w.Text4->setText("0.006");
    w.Save();
    EXPECT_EQ(rate(), QStringList{"0.006"});
}

TEST(StaxMstWindow, ASaveOverARangeStoredOrChangedOnAnotherWorkstationIsRefused) {
    TestCompany c;
    c.session().exchange = "MCX";
    // The window takes its account from PARA, so NSETAXCD must name TRNAC for the window to edit
    // the same chain that the test writes to through `chain`.
    c.db().exec("UPDATE " + c.table("PARA") + " SET NSETAXCD = 'TRNAC', DEFAULTEXCHANGE = 'MCX' WHERE EXCHANGE = 'MCX'");
    const charges::ChainKey chain = charges::ServiceTaxChain("MCX", "TRNAC");
    const auto rate = [&] { return rowsOf(c, "SELECT TAXPER FROM " + c.table("STAXMST")); };
    StaxMst w(c.session());
    w.RebuildRanges();  // nothing stored: the open range, empty
    // The row appears after the window has shown the range as empty. There are no earlier values
    // to compare here, so the save must notice that a row exists where none did.
    charges::StoreRange(c.session(), chain, charges::kOpenRange, {{"TAXPER", "15"}}, {{"TAXPER", "15"}});
    w.Text4->setText("12.36");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{charges::kRangeChangedMeanwhile}) << "stored there since it was shown empty";
    EXPECT_EQ(rate(), QStringList{"15.00"});
    w.RebuildRanges();
    // The second case: the row was there when shown, and its rate has gone from 15 to 18 since.
    c.db().exec("UPDATE " + c.table("STAXMST") + " SET TAXPER = 18");
    c.ui().clear();
    w.Text4->setText("12.36");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{charges::kRangeChangedMeanwhile});
    EXPECT_EQ(rate(), QStringList{"18.00"});
    w.RebuildRanges();
    c.ui().clear();
    // Typed after the rebuild, which loads the stored 18 over whatever was in the box. This time
    // nothing has changed in between, so the save goes through and reports an update, not an
    // addition.
    w.Text4->setText("12.36");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Service Tax Successfully Updated"});
    EXPECT_EQ(rate(), QStringList{"12.36"});
}

TEST(MgrTrnFeeWindow, ASaveOverAFeeChangedOnAnotherWorkstationIsRefused) {
    TestCompany c;
    c.session().exchange = "MCX";
    insertMergedRow(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"TYPE", "NORMAL"}, {"DATEFROM", charges::kChainStart},
                                 {"DATETO", charges::kChainEnd}, {"REGULAR_MARGIN", "5"}});
    const auto margin = [&] { return rowsOf(c, "SELECT REGULAR_MARGIN::float8 FROM " + c.table("MARGINTABLE")); };
    mgrtrnfee w(c.session());
    w.setText("Combo1", "Common");
    // "Common" selects the rows without a client code, like the one inserted above. Choosing it
    // loads the range by itself, so the 5 is in the box without a call to RebuildRanges.
    w.ChooseClientType();
    EXPECT_EQ(w.Text7->text(), "5");
    c.db().exec("UPDATE " + c.table("MARGINTABLE") + " SET REGULAR_MARGIN = 7");
    w.Text7->setText("9");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{charges::kRangeChangedMeanwhile});
    EXPECT_EQ(margin(), QStringList{"7"});
}

TEST(TaxMasterWindow, StateAndBranchRatesAreForStampDutyOnly) {
    TestCompany c;
    c.session().exchange = "MCX";
    TaxMaster w(c.session());
    // The window opens on another charge type than stamp duty, so the state kind is refused and
    // the choice falls back to Option2 with the kind CLIENT. The same kind of choice is accepted
    // below once Combo2 says STAMPDUTY.
    w.ChooseCodeKind(w.Option6);
    EXPECT_EQ(c.ui().texts(), QStringList({"Branch & State are in use only for Stampduty"}));
    EXPECT_TRUE(w.Option2->isChecked());
    EXPECT_EQ(w.Text6->text(), "CLIENT");
    c.ui().clear();
    w.setText("Combo2", "STAMPDUTY");
    w.ChooseCodeKind(w.Option7);
    EXPECT_TRUE(c.ui().texts().isEmpty());
    EXPECT_EQ(w.Text6->text(), "BRANCH");
    EXPECT_EQ(w.Label3->text(), "BRANCH Code");
    // For this kind the window fills in the code itself and locks the box, so no other code can be
    // typed.
    w.ChooseCodeKind(w.Option1);
    EXPECT_EQ(w.Text1->text(), "ZZZZZZ");
    EXPECT_FALSE(w.Text1->isEnabled());
}

// A stamp-duty rate kept here for a state or a branch is the rate the bills of its clients take: the window
// stores the code and its kind as the calculator looks them up, and a new range takes over on its first day.
TEST(TaxMasterWindow, AStateOrBranchRateSavedHereIsTheRateItsClientsBillsTake) {
    TestCompany c;
    c.session().exchange = "MCX";
    insertMergedRow(c, "STATEMST", {{"CODE", "MH"}, {"NAME", "Maharashtra"}});
    addAccount(c, "STAMPAC");
    // Save refuses a rate whose charge type has no tax detail, so the stamp duty detail has to be
    // there before the first save.
    charges::SaveTaxDetail(c.session(), {"MCX", "STAMPDUTY", "STAMP DUTY", "STAMPAC", {}, "N", "N"});
    TaxMaster w(c.session());
    // The charge type is set before the kind because state and branch are refused for other charge
    // types. The code follows, and the list is rebuilt last, since code and kind decide which
    // chain it shows.
    const auto show = [&](QRadioButton* kind, const QString& code) {
        w.setText("Combo2", "STAMPDUTY");
        w.ChooseCodeKind(kind);
        w.Text1->setText(code);
        w.RebuildRanges();
    };
    show(w.Option6, "MH");
    w.Text4->setText("0.002");
    w.Save();
    show(w.Option6, "MH");
    w.NewRange();
    // From here MH has two ranges: 0.002 up to 03-05-2024 and 0.0035 from 04-05-2024. The first
    // two cases below fall on either side of that change.
    w.Text2->setText("04-05-2024");
    w.Text4->setText("0.0035");
    w.Save();
    show(w.Option7, "HO");
    w.Text4->setText("0.001");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList(3, "Tax Details Successfully Added"));
    addClient(c, "C1", {{"STAMPDUTYAPPLIED", "C"}}, {{"STATECODE", "MH"}});
    addClient(c, "C2", {{"STAMPDUTYAPPLIED", "C"}}, {{"STATECODE", "GJ"}});  // no rate of its state: its branch's
    // The trades are 200 at a price of 100, a value of 20,000, and the rates are percentages of
    // it: 0.002 gives 0.40, 0.0035 gives 0.70 and the branch rate 0.001 gives 0.20. The first two
    // cases differ in the day alone, the last two in the client alone.
    const struct {
        QDate day;
        const char* client;
        const char* stamp;  // 200 units at the rate
    } cases[] = {{{2024, 5, 3}, "C1", "0.40"}, {{2024, 5, 4}, "C1", "0.70"}, {{2024, 5, 4}, "C2", "0.20"}};
    for (const auto& t : cases) {
        // C1's trade of 3 May is still stored when its bill of 4 May is run. The 0.70 shows that
        // the bill counts its own day and not both trades.
        addTrade(c, t.client, {{"TRADE_DATE", t.day}, {"TRN_QTY", "200"}});
        charges::BillRun run = runOf("DLYMTM", "N", "Y");
        // runOf takes no date, so the run is moved to the day of the trade just added.
        run.tradeDate = t.day;
        EXPECT_EQ(billOf(c, t.client, run)["STAMP"], QString(t.stamp)) << t.client << " " << t.day.toString().toStdString();
    }
}

// The notes staff read beside the boxes: the narration's limit, and the rate's meaning by charge type.
TEST(TaxMasterWindow, ShowsTheNotesBesideTheNarrationAndTheRate) {
    TestCompany c;
    c.session().exchange = "MCX";
    TaxMaster w(c.session());
    QStringList labels;
    // The window is not shown in the test, so isVisible() would be false for every label.
    // isHidden() is true just for labels hidden on purpose, which leaves the ones staff would see.
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (!l->isHidden()) labels << l->text();
    EXPECT_TRUE(labels.contains("(Max 15 Characters)")) << labels.join(" | ").toStdString();
    struct Case {
        const char* type;
        const char* note;
    };
    for (const Case& k : {Case{"ADDMARGIN", " **10 Means 10% OF Margin(MG13) "}, Case{"TAX1", "** 0.004 = 400Rs/Crore."}}) {
        w.setText("Combo2", k.type);
        // Setting a combo box from code does not emit textActivated, which Qt keeps for a user's
        // choice, so the test emits it to make the note follow the type. The second note is a
        // worked percentage: 0.004% of a crore, 10,000,000, is 400.
        emit w.Combo2->textActivated(k.type);
        EXPECT_EQ(w.Label13->text(), k.note) << k.type;
    }
}

TEST(TaxMasterWindow, DeleteSaysWhetherItFoundTheRange) {
    TestCompany c;
    c.session().exchange = "MCX";
    addAccount(c, "C1");
    insertMergedRow(c, "TAXMASTER", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TAX1"}, {"CLIENTCD", "C1"}, {"CODETYPE", "CLIENT"},
                               {"DATEFROM", charges::kChainStart}, {"DATETO", charges::kChainEnd}, {"TAXPER", "1"}});
    // Differs from the row above in the charge type alone. It must outlive the delete, which shows
    // that Delete looks at the charge type as well as client and range.
    insertMergedRow(c, "TAXMASTER", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "STAMPDUTY"}, {"CLIENTCD", "C1"},
                               {"CODETYPE", "CLIENT"}, {"DATEFROM", charges::kChainStart},
                               {"DATETO", charges::kChainEnd}, {"TAXPER", "1"}});
    TaxMaster w(c.session());
    // The second pass repeats the same steps with the row gone. The open range is still offered
    // for an empty chain, so Delete can be pressed and has to say that it found nothing.
    for (int i = 0; i < 2; ++i) {
        w.Text1->setText("C1");
        w.RebuildRanges();
        w.Delete();
    }
    EXPECT_EQ(c.ui().texts(), QStringList({"Details Successfully Deleted", "No Details Found to Delete"}));
    EXPECT_EQ(rowsOf(c, "SELECT TAXTYPE FROM " + c.table("TAXMASTER")), QStringList({"STAMPDUTY"}));
}

TEST(TaxDetailWindow, SavesOneRowPerExchangeAndChargeType) {
    TestCompany c;
    c.session().exchange = "MCX";
    addAccount(c, "CTRL1");
    addAccount(c, "STAX1");
    Tax_Detail w(c.session());
    // With all boxes empty the narration is the first thing reported; the accounts are checked
    // once it is filled in.
    w.Save();
    w.Text1->setText("CLEARING");
    w.Text2->setText("NOSUCH");
    w.Save();
    w.Text2->setText("CTRL1");
    w.Text3->setText("stax1");  // kept as typed, so not the stored account
    w.Save();
    w.Text3->setText("STAX1");
    w.Save();
    // TAX1 is also the type the save before this one stored under, so the second save replaces
    // that row's narration instead of adding a row. The accounts were not typed again, yet CTRL1
    // and STAX1 are still in the result.
    w.setText("Combo1", "TAX1");
    w.ChooseTaxType();
    w.Text1->setText("CLEARING 2");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList({"Narration is Missing", "Invalid Code", "Invalid Code",
                                           "Tax Detail Saved Successfully", "Tax Detail Saved Successfully"}));
    EXPECT_EQ(rowsOf(c, "SELECT EXCHANGE, TAXTYPE, NARRATION, CONTROLAC, STAX_CONTROLAC, ROUNDOFF, ONEXP FROM " +
                            c.table("TAX_DETAIL")),
              QStringList({"MCX|TAX1|CLEARING 2|CTRL1|STAX1|N|N"}));
    // No "FO" exchange: the exchange stays.
    w.Refresh();
    EXPECT_EQ(w.text("Combo2"), "MCX");
    EXPECT_EQ(w.text("Combo1"), "TAX1");
}

TEST(RateWindows, ARateBoxHoldsANumberOrNothingIsStoredAndGroupedNumbersAreStoredPlain) {
    TestCompany c;
    c.session().exchange = "MCX";
    addAccount(c, "C1");
    addAccount(c, "TAX1AC");
    c.db().exec("UPDATE " + c.table("PARA") + " SET NSETAXCD = 'TRNAC' WHERE EXCHANGE = 'MCX'");
    // Without this detail each save would stop at the missing tax detail, and the refusals below
    // would say nothing about the boxes.
    charges::SaveTaxDetail(c.session(), {"MCX", "STAMPDUTY", "STAMP", "TAX1AC", {}, "N", "N"});
    // A row names a box, the text put in it and the message expected, which is "Invalid value!"
    // unless given; the blank rate has its own. A comma is taken as a thousands mark, so "12,5" is
    // refused while "1,000.5" and "1,500" further down are read.
    const struct {
        const char* box;
        const char* text;
        const char* message = "Invalid value!";
    } refused[] = {{"Text4", "0.004abc"}, {"Text4", "1e3"}, {"Text4", "  ", "Tax % is Missing!"},
                   {"Text9", "5x"},       {"Text7", "12,5"}, {"Text8", "abc"},
                   // More places than the column keeps would be stored rounded: a ceiling of 10.01, a rate of 0.
                   {"Text9", "10.005"},   {"Text4", "0.0000000004"},
                   // More whole digits than the column holds failed the Save in the server's words.
                   {"Text4", "100000"},   {"Text9", "1000000000000"}, {"Text7", "-100000"}};
    for (const auto& t : refused) {
        TaxMaster w(c.session());
        w.setText("Combo2", "STAMPDUTY");
        w.Text1->setText("C1");
        w.RebuildRanges();
        // A good rate goes in first so that the box under test is the single fault. Where that box
        // is Text4 itself, the next line overwrites the rate.
        w.Text4->setText("0.004");
        w.findChild<QLineEdit*>(t.box)->setText(t.text);
        c.ui().clear();
        w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList({t.message})) << t.box << " " << t.text;
        EXPECT_TRUE(rowsOf(c, "SELECT 1 FROM " + c.table("TAXMASTER")).isEmpty()) << t.box << " " << t.text;
    }
    {
        TaxMaster w(c.session());
        w.setText("Combo2", "STAMPDUTY");
        w.Text1->setText("C1");
        w.RebuildRanges();
        // Commas and outer blanks are dropped before storing: "1,000.5" becomes 1000.5 and " 1,500
        // " becomes 1500, shown below with the nine and two decimal places of their columns.
        w.Text4->setText("1,000.5");
        w.Text9->setText(" 1,500 ");
        w.Save();
    }
    EXPECT_EQ(rowsOf(c, "SELECT TAXPER, MAX_TAX FROM " + c.table("TAXMASTER")), QStringList({"1000.500000000|1500.00"}));
    {
        StaxMst w(c.session());
        w.RebuildRanges();
        w.Text4->setText(" ");
        c.ui().clear();
        w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList({"Service Tax % is Missing!"}));
        // The percentage keeps two places: 12.365 is refused, not stored as 12.37.
        w.Text4->setText("12.365");
        c.ui().clear();
        w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList({"Invalid value!"}));
        EXPECT_TRUE(rowsOf(c, "SELECT 1 FROM " + c.table("STAXMST")).isEmpty());
        // Saved from the same window that was refused twice, so a refusal must leave it usable and
        // its range still open for a first save.
        w.Text4->setText("1,012.36");
        w.Save();
    }
    EXPECT_EQ(rowsOf(c, "SELECT TAXPER FROM " + c.table("STAXMST")), QStringList({"1012.36"}));
    {
        mgrtrnfee w(c.session());
        w.setText("Combo1", "Common");
        w.ChooseClientType();
        // Nine decimal places, one more than the column has. Rounding would store twice the typed
        // fee, 0.00000001.
        w.Text12->setText("0.000000005");  // the fee keeps eight places
        c.ui().clear();
        w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList({"Invalid value!"}));
        EXPECT_TRUE(rowsOf(c, "SELECT 1 FROM " + c.table("MARGINTABLE")).isEmpty());
        w.Text7->setText("1,000");
        w.Text12->setText("0.5");
        w.Save();
    }
    EXPECT_EQ(rowsOf(c, "SELECT REGULAR_MARGIN, TRANSACTION_FEE_PERUNIT FROM " + c.table("MARGINTABLE")),
              QStringList({"1000.000000|0.50000000"}));
}

TEST(TaxDetail, WorkstationsSavingOnePairAtOnceKeepOneRow) {
    TestCompany c;
    constexpr int kWorkstations = 6;
    std::latch connected(kWorkstations);
    const std::vector<std::string> errors = runOnWorkstationsAtOnce(c, kWorkstations, "detail", [&](Session& s, int w) {
        connected.arrive_and_wait();
        // The narrations differ by worker, NARR 0 to NARR 5, and the last writer decides which one
        // stays. The check therefore reads the exchange and type alone: one row, whoever wrote it.
        charges::SaveTaxDetail(s, {"MCX", "TAX1", QString("NARR %1").arg(w), "TAX1AC", {}, "N", "N"});
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(rowsOf(c, "SELECT EXCHANGE, TAXTYPE FROM " + c.table("TAX_DETAIL")), QStringList({"MCX|TAX1"}));
}

// --- Service Tax Master ---

TEST(StaxMstWindow, ChainsTheRangesOfAnAccountAndItsListFollowsTheExchange) {
    TestCompany c;
    c.session().exchange = "MCX";
    // The two account columns of PARA fill the window's account list, in the order checked below.
    // NCDEX gets one account of its own, so a list that failed to follow the exchange would show.
    c.db().exec("UPDATE " + c.table("PARA") + " SET NSETAXCD = 'TRNAC', STAMPDUTYCONTROL = 'STAMPAC',"
                " DEFAULTEXCHANGE = 'MCX' WHERE EXCHANGE = 'MCX'");
    c.db().exec("UPDATE " + c.table("PARA") + " SET NSETAXCD = 'NTRN' WHERE EXCHANGE = 'NCDEX'");
    {
        StaxMst w(c.session());
        EXPECT_EQ(items(w.Combo6), QStringList({"TRNAC", "STAMPAC"}));
        w.setText("Combo4", "NCDEX");
        w.ChooseExchange();
        EXPECT_EQ(items(w.Combo6), QStringList({"NTRN"}));
        w.setText("Combo4", "MCX");
        w.ChooseExchange();
        w.RebuildRanges();
        w.Text4->setText("12.36");
        w.Save();
        w.RebuildRanges();
        // The rebuild before it picks up the range just stored, which NewRange needs as the one to
        // follow.
        w.NewRange();
        EXPECT_EQ(w.Text9->text(), "02-01-2000");
        w.Text9->setText("01-06-2016");
        w.Text4->setText("15");
        w.Save();
    }
    EXPECT_EQ(rowsOf(c, "SELECT TAXTYPE, DATEFROM, DATETO, TAXPER FROM " + c.table("STAXMST") +
                            " WHERE EXCHANGE = 'MCX' ORDER BY DATEFROM"),
              QStringList({"TRNAC|2000-01-01|2016-05-31|12.36", "TRNAC|2016-06-01|2050-12-31|15.00"}));
    StaxMst w(c.session());
    w.RebuildRanges();
    EXPECT_EQ(items(w.Combo5), QStringList({"01-01-2000-31-05-2016", "01-06-2016-31-12-2050"}));
    EXPECT_EQ(w.Text4->text(), "15");
    w.Combo5->setCurrentIndex(0);
    w.NewRange();
    w.Combo5->setCurrentIndex(1);
    // Deletes the range selected at index 1, the later one. The list is rebuilt before the next
    // selection because it still names the deleted range.
    w.Delete();
    w.RebuildRanges();
    w.Combo5->setCurrentIndex(0);
    w.Text4->setText("abc");
    w.Save();
    // The messages were not cleared since the start, so the first two come from the window closed
    // above. The wording also tells the two saves apart: a first range reports "Service Tax", a
    // range following another "Service Tax Details".
    EXPECT_EQ(c.ui().texts(),
              QStringList({"Service Tax Successfully Added", "Service Tax Details Successfully Added",
                           "Latest Date Range Must Be Selected", "Service Tax Details Successfully Deleted",
                           "Invalid value!"}));
}

// --- Margin & Transaction Fee ---

TEST(MgrTrnFeeWindow, ANewNormalSlabLeavesTheSameDayRowsAlone) {
    TestCompany c;
    c.session().exchange = "MCX";
    // Covers the very dates the window will offer for NORMAL. If closing the old range ignored the
    // type, this row would be cut short on 2015-03-31 as well.
    insertMergedRow(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"TYPE", "SAME DAY"}, {"DATEFROM", charges::kChainStart},
                                 {"DATETO", charges::kChainEnd}, {"TRANSACTION_FEE_PERUNIT", "0.3"}});
    mgrtrnfee w(c.session());
    w.setText("Combo1", "Common");
    w.ChooseClientType();
    EXPECT_EQ(items(w.Combo3), QStringList({"01-01-2000-31-12-2050"}));
    w.Text11->setText("0.002");
    // The order matters: the per-unit fee is typed after the percentage and empties it, since a
    // row keeps one of the two fees. Typed the other way round, the percentage would be the one
    // left.
    w.Text12->setText("0.5");  // the per-unit fee empties the percentage
    EXPECT_EQ(w.Text11->text(), "");
    w.Text7->setText("5x");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList({"Invalid value!"}));
    w.Text7->setText("5");
    w.Save();
    w.RebuildRanges();
    w.NewRange();
    EXPECT_EQ(w.Text5->text(), "02-01-2000");
    // The margin is not typed again, yet the new row also carries 5.000000: NewRange keeps the
    // values of the range it follows, and just the start and the fee are changed here.
    w.Text5->setText("01-04-2015");
    w.Text12->setText("0.6");
    w.Save();
    EXPECT_EQ(rowsOf(c, "SELECT TYPE, DATEFROM, DATETO, REGULAR_MARGIN, TRANSACTION_FEE_PERUNIT, "
                        "TRANSACTION_FEE_PERLAKH, TRANSACTION_FEE_PERLAKH1 FROM " +
                            c.table("MARGINTABLE") + " ORDER BY TYPE, DATEFROM"),
              QStringList({"NORMAL|2000-01-01|2015-03-31|5.000000|0.50000000||0.00000000",
                           "NORMAL|2015-04-01|2050-12-31|5.000000|0.60000000||0.00000000",
                           "SAME DAY|2000-01-01|2050-12-31||0.30000000||"}));
    // A stored row given a percentage keeps one fee kind.
    w.setText("Combo1", "Common");
    w.ChooseClientType();
    // The loaded row has a per-unit fee of 0.6, and the percentage typed over it must empty that
    // box. The save then has to clear the stored fee too, so the column reads back empty rather
    // than 0.60000000.
    w.Text11->setText("0.004");
    w.Save();
    EXPECT_EQ(rowsOf(c, "SELECT TRANSACTION_FEE_PERUNIT, TRANSACTION_FEE_PERLAKH FROM " + c.table("MARGINTABLE") +
                            " WHERE TYPE = 'NORMAL' AND DATEFROM = DATE '2015-04-01'"),
              QStringList({"|0.00400000"}));
}

// A symbol or type longer than its column, or a rate with more whole digits than its column holds, failed the
// Save in the server's words; each is refused by its box and nothing is stored.
TEST(MgrTrnFeeWindow, ABoxItsColumnCannotHoldIsRefusedAndNothingIsStored) {
    TestCompany c;
    c.session().exchange = "MCX";
    // The whole digits a column holds are its precision less its scale: numeric(14,6) holds eight,
    // so 100000000 with nine is refused; numeric(10,8) holds two, so 100 is too long;
    // numeric(14,8) holds six, so 1000000 is. A minus sign does not count as a digit but does not
    // help either.
    const struct {
        const char* box;
        QString text;
        QString message;
    } cases[] = {
        {"Text3", QString(16, 'S'), "The symbol holds 16 characters; at most 15 are kept!"},
        {"Combo4", QString(11, 'T'), "The type holds 11 characters; at most 10 are kept!"},
        {"Text7", "100000000", "Invalid value!"},   // numeric(14,6)
        {"Text11", "100", "Invalid value!"},        // numeric(10,8)
        {"Text4", "-100", "Invalid value!"},        // numeric(10,8)
        {"Text12", "1000000", "Invalid value!"},    // numeric(14,8)
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.box);
        mgrtrnfee w(c.session());
        w.setText("Combo1", "Common");
        w.ChooseClientType();
        w.setText(k.box, k.text);
        c.ui().clear();
        w.Save();
        EXPECT_EQ(c.ui().texts(), QStringList({k.message}));
        EXPECT_TRUE(rowsOf(c, "SELECT 1 FROM " + c.table("MARGINTABLE")).isEmpty());
    }
    // The counterpart at the limit: 15 characters, eight whole digits with six places, and six
    // whole digits with eight places are stored unrounded. This window reports nothing after a
    // successful save, so an empty message list is the sign of success.
    mgrtrnfee w(c.session());
    w.setText("Combo1", "Common");
    w.ChooseClientType();
    w.Text3->setText(QString(15, 'S'));
    w.Text7->setText("99999999.999999");
    w.Text12->setText("999999.99999999");
    c.ui().clear();
    w.Save();
    EXPECT_TRUE(c.ui().texts().isEmpty()) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(rowsOf(c, "SELECT SYMBOL, REGULAR_MARGIN, TRANSACTION_FEE_PERUNIT FROM " + c.table("MARGINTABLE")),
              QStringList({QString(15, 'S') + "|99999999.999999|999999.99999999"}));
}

TEST(MgrTrnFeeWindow, AClientsRangeNeedsTheClientAndTheListLoadsARow) {
    TestCompany c;
    c.session().exchange = "MCX";
    addAccount(c, "C1");
    insertMergedRow(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"CLIENTCODE", "C1"}, {"TYPE", "NORMAL"},
                                 {"DATEFROM", charges::kChainStart}, {"DATETO", charges::kChainEnd},
                                 {"TRANSACTION_FEE_PERLAKH", "0.0025"}});
    insertMergedRow(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"CLIENTCODE", "C2"}, {"TYPE", "NORMAL"},
                                 {"DATEFROM", charges::kChainStart}, {"DATETO", QDate(2015, 3, 31)}});
    mgrtrnfee w(c.session());
    // No client type has been chosen, so the window expects a client's range. With the code empty
    // both Save and Delete stop, where going on could touch rows of no particular client.
    w.Save();
    w.Delete();
    EXPECT_EQ(c.ui().texts(), QStringList({"Client Code is Missing!", "Client Code is Missing!"}));
    w.Text1->setText("C1");
    w.RebuildRanges();
    EXPECT_EQ(w.Text11->text(), "0.0025");
    w.REF();
    MgrTrnFeeHelp list(c.session(), w);
    list.V_Exch = "MCX";
    list.Fill();
    // An assertion that stops the test, because item() returns a null pointer for a row that is
    // not there.
    ASSERT_EQ(list.Grid1->rowCount(), 2);
    EXPECT_EQ(list.Grid1->item(0, 1)->text(), "C1");
    EXPECT_EQ(list.Grid1->item(0, 4)->text(), "0.0025");
    // Choosing a row sets the window's boxes and range list from it and accepts the dialog,
    // without a call to RebuildRanges from the test.
    list.ChooseRow(0);
    EXPECT_EQ(w.Text11->text(), "0.0025");
    EXPECT_EQ(w.text("Combo3"), "01-01-2000-31-12-2050");
    EXPECT_EQ(list.result(), QDialog::Accepted);
    // The other client's range is not in the window's list: reported, and the list stays open.
    c.ui().clear();
    // The first choice left the result at Accepted. It is reset so that the last check can tell a
    // dialog that stayed open from one that was accepted again.
    list.setResult(QDialog::Rejected);
    // Row 1 belongs to C2 and ends on 31-03-2015, while the window lists C1's single range up to
    // 2050, so the text to select is not there.
    list.ChooseRow(1);
    EXPECT_EQ(c.ui().texts(), QStringList({"Invalid property value: 01-01-2000-31-03-2015"}));
    EXPECT_EQ(list.result(), QDialog::Rejected);
}

// A symbol typed and then the range list entered, as Tab takes the user there: the symbol stayed emptied when the
// range had no row yet, so the fee typed next was stored as a common row without symbol, which prices no trade.
TEST(MgrTrnFeeWindow, ASymbolsFirstRateKeepsItsSymbolWhenTheRangeListIsEntered) {
    TestCompany c;
    c.session().exchange = "NCDEX";
    mgrtrnfee w(c.session());
    w.setText("Combo1", "Common");
    w.ChooseClientType();
    w.Text3->setText("GUARSEED");
    w.RebuildRanges();
    EXPECT_EQ(w.Text3->text(), "GUARSEED");
    w.Text12->setText("0.01");
    w.Save();
    // COALESCE turns a NULL symbol into "-", so a row stored without its symbol would be plain to
    // see in the failure text.
    EXPECT_EQ(rowsOf(c, "SELECT EXCHANGE, COALESCE(SYMBOL, '-'), TYPE, TRANSACTION_FEE_PERUNIT FROM " +
                            c.table("MARGINTABLE")),
              QStringList({"NCDEX|GUARSEED|NORMAL|0.01000000"}));
}

// A margin shown for one client stayed in its box when the next client's row left that column empty, and the
// save then stored it in that client's row.
TEST(MgrTrnFeeWindow, AColumnTheLoadedRowLeavesEmptyEmptiesItsBox) {
    TestCompany c;
    c.session().exchange = "MCX";
    // C1 fills both margins and both percentages, while C2 has a per-unit fee and nothing else, so
    // a value left over from C1 has no other source when C2 is shown.
    insertMergedRow(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"CLIENTCODE", "C1"}, {"TYPE", "NORMAL"},
                                 {"DATEFROM", charges::kChainStart}, {"DATETO", charges::kChainEnd},
                                 {"REGULAR_MARGIN", "5"}, {"SPECIAL_MARGIN", "2"}, {"TRANSACTION_FEE_PERLAKH1", "0.003"},
                                 {"TRANSACTION_FEE_PERLAKH", "0.0025"}});
    insertMergedRow(c, "MARGINTABLE", {{"EXCHANGE", "MCX"}, {"CLIENTCODE", "C2"}, {"TYPE", "NORMAL"},
                                 {"DATEFROM", charges::kChainStart}, {"DATETO", charges::kChainEnd},
                                 {"TRANSACTION_FEE_PERUNIT", "0.4"}});
    mgrtrnfee w(c.session());
    w.Text1->setText("C1");
    w.RebuildRanges();
    EXPECT_EQ(w.Text7->text(), "5");
    w.Text1->setText("C2");
    w.RebuildRanges();
    // These are the boxes for which C2's row has no value. Each must be emptied by the load
    // itself, as the test clears nothing between the two clients.
    for (QLineEdit* b : {w.Text7, w.Text8, w.Text9, w.Text11, w.Text4})
        EXPECT_EQ(b->text(), "") << b->objectName().toStdString();
    EXPECT_EQ(w.Text12->text(), "0.4");
    w.Text12->setText("0.45");
    w.Save();
    // Reads both rows to show that C1's is untouched and that C2's four other columns are still
    // NULL, neither taken from C1 nor turned into zero by the save.
    EXPECT_EQ(rowsOf(c, "SELECT CLIENTCODE, REGULAR_MARGIN, SPECIAL_MARGIN, TRANSACTION_FEE_PERLAKH,"
                        " TRANSACTION_FEE_PERLAKH1, TRANSACTION_FEE_PERUNIT FROM " +
                            c.table("MARGINTABLE") + " ORDER BY CLIENTCODE"),
              QStringList({"C1|5.000000|2.000000|0.00250000|0.00300000|", "C2|||||0.45000000"}));
}

}  // namespace
}  // namespace tarvex::test
