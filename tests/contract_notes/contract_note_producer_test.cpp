/*
 * Follows a contract note run from the choice of its producer to the text file and the print.
 * ChooseProducer picks a name from the action, the firm and the exchange; RunNotes runs the layout
 * of that name or the report design; ContractNotesCommand adds arguments, output lines and an exit
 * code. Two things outlive a test: the file at reportTextPath() and the registered layouts. So
 * tests remove or rewrite the file before they judge it, and the fixture puts its replaced layout
 * back.
 */
#include "common/data_lock.h"
#include "contract_notes/cont_note.h"
#include "contract_notes/firm_note_run.h"
#include "contract_notes/note_command.h"
#include "note_day.h"
#include "platform/print_route.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using namespace contract_notes;

// The prefix is the first three characters of the firm's name. A firm may have layouts for some
// exchanges only: K T COMMODITIES gets KTVARN_MCX on MCX, but on NMCE it falls to design. The two
// actions choose separately, so QUORVA Futures on NCDEX views with GARNO and prints with ZQ_MCX.
TEST(ContractNoteProducers, ViewAndDosPrintTakeTheFirstLineThatHolds) {
    struct Case {
        const char* prefix;
        const char* firm;
        const char* exchange;
        const char* view;
        const char* dosPrint;
    };
    const std::vector<Case> cases = {
        {"ZOK", "ZOKRA JOV Traders", "NMCE", "VUNE", "design"},  // the prefix beats a later pattern
        {"YUX", "YUXPEL Commodities", "MCX", "YUXPEL", "design"},
        {"K T", "K T COMMODITIES", "MCX", "KTVARN_MCX", "design"},
        {"K T", "K T COMMODITIES", "NCDEX", "KTVARN_NCDEX", "design"},
        {"K T", "K T COMMODITIES", "NMCE", "design", "design"},
        {"FEL", "FELSIN Brokers", "NCDEX", "FELSIN_NCDEX", "design"},
        {"ZQ ", "ZQ REVATI", "NCDEX", "ZQ_NCDEX", "ZQ_NCDEX"},
        {"ZQ ", "ZQ REVATI", "MCX", "ZQ_MCX", "ZQ_MCX"},
        {"ZQ ", "ZQ REVATI", "NMCE", "design", "design"},
        {"JOV", "JOVIAL Trading", "NMCE", "JOV", "design"},
        {"QUO", "QUORVA Futures", "NCDEX", "GARNO", "ZQ_MCX"},
        {"GAR", "GARNOK Ltd", "MCX", "GARNO", "design"},
        {"VOQ", "VOQEL", "MCX", "VOQEL", "design"},
        {"TAL", "TALVOR Metals", "MCX", "WEZ", "design"},
        {"M D", "M D ZEFORT", "MCX", "MDZEFORT", "MDZEFORT"},
        {"k t", "k t comm", "MCX", "design", "design"},       // another case matches nothing
        {"K T", "K T COMMODITIES", "mcx", "design", "design"},  // nor does the exchange in other letters
        {"Tes", "Test Commodities Ltd", "MCX", "design", "design"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseProducer(NoteAction::View, c.prefix, c.firm, c.exchange).producer, c.view) << c.firm << " " << c.exchange;
        EXPECT_EQ(ChooseProducer(NoteAction::DosPrint, c.prefix, c.firm, c.exchange).producer, c.dosPrint)
            << c.firm << " " << c.exchange;
    }
    // Both actions choose MDZEFORT here, so openAfterwards cannot be told from the producer's name
    // alone.
    EXPECT_TRUE(ChooseProducer(NoteAction::View, "M D", "M D ZEFORT", "MCX").openAfterwards);
    EXPECT_FALSE(ChooseProducer(NoteAction::DosPrint, "M D", "M D ZEFORT", "MCX").openAfterwards);
}

// A rule refers to its layout by name, so a misspelt or unregistered one would compile and only
// show when such a firm runs its notes.
TEST(ContractNoteProducers, EveryLineOfBothTablesRunsABuiltLayout) {
    for (const NoteAction action : {NoteAction::View, NoteAction::DosPrint})
        for (const ProducerRule& rule : producerRules(action))
            EXPECT_NE(firmLayout(rule.producer), nullptr) << rule.producer.toStdString();
}

class ContractNoteRun : public ::testing::Test {
protected:
    // With the name ZQ REVATI, View and Dos Print on MCX both choose ZQ_MCX, the layout these
    // tests replace. A report.txt left by another test would fail the checks that none was
    // written.
    void SetUp() override {
        QFile::remove(reportTextPath());
        c_.session().CompanyName = "ZQ REVATI";
    }
    // The registration outlives the fixture, so without this a later test would run the replaced
    // ZQ_MCX.
    void TearDown() override { registerFirmLayout("ZQ_MCX", builtInFirmLayouts().value("ZQ_MCX")); }

    NoteRunResult run(NoteCommand command) {
        return RunNotes(c_.session(), command, {.exchange = "MCX", .from = kNoteDay, .to = kNoteDay}, ChargeMode::None);
    }

    TestCompany c_;
};

TEST_F(ContractNoteRun, AMissingLayoutSaysSoAndWritesNothing) {
    // An empty layout counts as a missing one: the rules still choose its name, and the run must
    // refuse and name it.
    registerFirmLayout("ZQ_MCX", {});
    const NoteRunResult result = run(NoteCommand::DosPrint);
    ASSERT_TRUE(result.refusal);
    EXPECT_TRUE(result.refusal->text.contains("ZQ_MCX"));
    EXPECT_FALSE(result.startPrintScript);
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

TEST_F(ContractNoteRun, DosPrintPrintsOnlyAFileItsLayoutWroteWhole) {
    for (const bool written : {true, false}) {
        // This layout writes no file and only claims to, so startPrintScript is seen to follow
        // reportTextWritten and not the file on disk. View starts no print in either pass.
        registerFirmLayout("ZQ_MCX", [written](Session&, const NoteSelection& selection) {
            EXPECT_EQ(selection.exchange, "MCX");
            LayoutResult r;
            r.reportTextWritten = written;
            r.message = "Contract Notes  Genrated";
            return r;
        });
        const NoteRunResult view = run(NoteCommand::View);
        EXPECT_EQ(view.producer, "ZQ_MCX");
        EXPECT_FALSE(view.startPrintScript);
        const NoteRunResult print = run(NoteCommand::DosPrint);
        EXPECT_EQ(print.producer, "ZQ_MCX");
        EXPECT_EQ(print.message, "Contract Notes  Genrated");
        EXPECT_EQ(print.startPrintScript, written);
    }
}

TEST_F(ContractNoteRun, RefusesADateRangeBeforeReadingOrWriting) {
    // A client and a trade are in place and the charge is asked for, so an empty COPARTYCONT shows
    // that the dates were refused before the register was filled.
    addClient(c_, "C001");
    addTrade(c_, {});
    const NoteRunResult result =
        RunNotes(c_.session(), NoteCommand::Export, {.exchange = "MCX", .from = kNextDay, .to = kNoteDay}, ChargeMode::Post);
    ASSERT_TRUE(result.refusal);
    EXPECT_EQ(result.refusal->text, "From Date cannot be after To Date");
    EXPECT_EQ(c_.db().scalar("SELECT count(*) FROM " + c_.table("COPARTYCONT")).toInt(), 0);
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

QByteArray fileText() {
    QFile f(reportTextPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

// WriteOnly empties the file first. A failed ASSERT_TRUE returns from this helper only; the
// calling test goes on, already marked as failed.
void writeEarlierFile() {
    QFile f(reportTextPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("an earlier run");
}

// A run that makes no note says so: no success message, no print, and the earlier report.txt stays as it was.
TEST(ContractNoteRunWithoutANote, EveryProducerRefusesAndKeepsTheEarlierFile) {
    TestCompany c;
    addContract(c, "GOLD");
    addClient(c, "C001");
    addClient(c, "C003", {}, {});  // no settings for the exchange
    addTrade(c, {.client = "C001"});
    addTrade(c, {.client = "C003", .day = kNextDay});
    addBill(c, "C001");
    addBill(c, "C003", kNextDay);
    c.db().exec("INSERT INTO " + c.table("PARAMETERS") + " (COMP_OFF_NAME) SELECT 'Officer' WHERE NOT EXISTS"
                " (SELECT 1 FROM " + c.table("PARAMETERS") + ")");
    // 26-06 is the day before the first trade. With trades and bills on the two days after it, a
    // refusal shows that a layout keeps to the selected dates.
    const NoteSelection none{.exchange = "MCX", .from = kNoteDay.addDays(-1), .to = kNoteDay.addDays(-1)};
    const QString nothing = "No contract note for MCX from 26-06-2024 to 26-06-2024: report.txt was not written.";
    for (const char* name : kFirmLayouts) {
        writeEarlierFile();
        // The layout is called directly, without RunNotes, so the refusal has to come from the
        // layout itself.
        const FirmLayout* layout = firmLayout(name);
        ASSERT_TRUE(layout) << name;
        const LayoutResult r = (*layout)(c.session(), none);
        ASSERT_TRUE(r.refusal) << name;
        EXPECT_EQ(r.refusal->text, nothing) << name;
        EXPECT_FALSE(r.reportTextWritten) << name;
        EXPECT_TRUE(r.message.isEmpty()) << name;
        EXPECT_FALSE(r.startPrintScript) << name;
        EXPECT_EQ(fileText(), "an earlier run") << name;
    }

    // Every note of the selection is of a client without settings: the refusal names it.
    FillContractRegister(c.session(), "MCX", kNextDay, kNextDay);
    writeEarlierFile();
    // The only trade of 28-06 is C003's, so no note of that day can be laid out. The dates alone
    // would not explain this, hence the client's code in the refusal.
    const LayoutResult felsin = (*firmLayout("FELSIN"))(c.session(), {.exchange = "MCX", .from = kNextDay, .to = kNextDay});
    ASSERT_TRUE(felsin.refusal);
    EXPECT_EQ(felsin.refusal->text, "No contract note for MCX from 28-06-2024 to 28-06-2024: report.txt was not written."
                                    "\nThese clients have no settings for MCX: C003");
    EXPECT_EQ(fileText(), "an earlier run");

    // The report design: Export and Dos Print write and print nothing; View shows the empty design as before.
    c.session().CompanyName = "Test Commodities Ltd";
    // Test Commodities Ltd matches no rule, so these runs take the report design.
    for (const NoteCommand command : {NoteCommand::Export, NoteCommand::DosPrint}) {
        writeEarlierFile();
        const NoteRunResult r = RunNotes(c.session(), command, none, ChargeMode::None);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->text, nothing);
        EXPECT_FALSE(r.reportTextWritten);
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_FALSE(r.startPrintScript);
        EXPECT_EQ(fileText(), "an earlier run");
    }
    const NoteRunResult view = RunNotes(c.session(), NoteCommand::View, none, ChargeMode::None);
    EXPECT_FALSE(view.refusal);
    // A day with a note is exported.
    const NoteRunResult day = RunNotes(c.session(), NoteCommand::Export, {.exchange = "MCX", .from = kNoteDay, .to = kNoteDay},
                                       ChargeMode::None);
    ASSERT_FALSE(day.refusal) << day.refusal->text.toStdString();
    EXPECT_EQ(day.message, "File Exported Successfully");
    EXPECT_TRUE(fileText().contains("C001"));
}

TEST(ContractNoteCommand, RunsTheWindowsCommandsAndSaysWhich) {
    TestCompany c;
    c.session().CompanyName = "Test Commodities Ltd";
    addOneNoteDay(c);
    struct Case {
        QStringList args;
        int exit;
        QString producer;
        bool reportText;
    };
    // Exit 0 means done, 1 that the run was refused, and 2 that the options are not accepted,
    // alone or together. 31-06-2024 is no calendar date but gives 1 like a reversed range, while
    // --print with --export gives 2. A plain view and --delete-charges succeed without writing
    // report.txt.
    const std::vector<Case> cases = {
        {{"MCX", "27-06-2024", "27-06-2024"}, 0, "design", false},
        {{"MCX", "27-06-2024", "27-06-2024", "--export"}, 0, "design", true},
        {{"MCX", "27-06-2024", "27-06-2024", "--print"}, 0, "design", true},
        {{"MCX", "28-06-2024", "28-06-2024", "--export"}, 1, "", false},  // no note that day
        {{"MCX", "27-06-2024", "27-06-2024", "--delete-charges"}, 0, "design", false},
        {{"MCX", "27-06-2024", "27-06-2024", "--print", "--delete-charges"}, 2, "", false},
        {{"DGCX", "27-06-2024", "27-06-2024", "--export"}, 1, "", false},
        {{"MCX", "28-06-2024", "27-06-2024"}, 1, "", false},
        {{"MCX", "31-06-2024", "27-06-2024"}, 1, "", false},
        {{"MCX", "27-06-2024", "27-06-2024", "--print", "--export"}, 2, "", false},
        {{"MCX", "27-06-2024", "27-06-2024", "--type", "normal"}, 2, "", false},
    };
    for (const Case& t : cases) {
        // The cases share one company but must not share a file: --print leaves report.txt behind,
        // and the case after it expects none.
        QFile::remove(reportTextPath());
        QStringList out, said;
        const int exit = ContractNotesCommand(
            c.session(), t.args, [&](const QString& l) { out << l; }, [&](const QString& l) { said << l; });
        EXPECT_EQ(exit, t.exit) << t.args.join(" ").toStdString() << ": " << said.join("; ").toStdString();
        // Joined without a separator, so any further text sent to out would fail the comparison. A
        // refused case expects none at all.
        EXPECT_EQ(out.join(""), t.producer) << t.args.join(" ").toStdString();
        EXPECT_EQ(QFile::exists(reportTextPath()), t.reportText) << t.args.join(" ").toStdString();
    }
}

// A charge the day's lock refuses is said and the exit tells a batch of it; the notes still run.
TEST(ContractNoteCommand, ARefusedChargeIsSaidAndTheNotesStillRun) {
    TestCompany c;
    c.session().CompanyName = "Test Commodities Ltd";
    addOneNoteDay(c);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kNoteDay});
    QStringList out, said;
    const int exit = ContractNotesCommand(
        c.session(), {"MCX", "27-06-2024", "27-06-2024", "--post-charges"}, [&](const QString& l) { out << l; },
        [&](const QString& l) { said << l; });
    // Exit 1 alone does not tell a refused charge from a refused run. The producer on out does:
    // the refused runs in the table above leave it empty.
    EXPECT_EQ(exit, 1);
    EXPECT_EQ(out, QStringList{"design"});
    EXPECT_EQ(said, QStringList{kDataLockedMessage});
}

}  // namespace
}  // namespace tarvex::test
