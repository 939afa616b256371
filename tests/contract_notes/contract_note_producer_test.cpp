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
    EXPECT_TRUE(ChooseProducer(NoteAction::View, "M D", "M D ZEFORT", "MCX").openAfterwards);
    EXPECT_FALSE(ChooseProducer(NoteAction::DosPrint, "M D", "M D ZEFORT", "MCX").openAfterwards);
}

TEST(ContractNoteProducers, EveryLineOfBothTablesRunsABuiltLayout) {
    for (const NoteAction action : {NoteAction::View, NoteAction::DosPrint})
        for (const ProducerRule& rule : producerRules(action))
            EXPECT_NE(firmLayout(rule.producer), nullptr) << rule.producer.toStdString();
}

class ContractNoteRun : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(reportTextPath());
        c_.session().CompanyName = "ZQ REVATI";
    }
    void TearDown() override { registerFirmLayout("ZQ_MCX", builtInFirmLayouts().value("ZQ_MCX")); }

    NoteRunResult run(NoteCommand command) {
        return RunNotes(c_.session(), command, {.exchange = "MCX", .from = kNoteDay, .to = kNoteDay}, ChargeMode::None);
    }

    TestCompany c_;
};

TEST_F(ContractNoteRun, AMissingLayoutSaysSoAndWritesNothing) {
    registerFirmLayout("ZQ_MCX", {});
    const NoteRunResult result = run(NoteCommand::DosPrint);
    ASSERT_TRUE(result.refusal);
    EXPECT_TRUE(result.refusal->text.contains("ZQ_MCX"));
    EXPECT_FALSE(result.startPrintScript);
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

TEST_F(ContractNoteRun, DosPrintPrintsOnlyAFileItsLayoutWroteWhole) {
    for (const bool written : {true, false}) {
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
    addClient(c_, "C001");
    addTrade(c_, {});
    const NoteRunResult result =
        RunNotes(c_.session(), NoteCommand::Export, {.exchange = "MCX", .from = kNextDay, .to = kNoteDay}, ChargeMode::Post);
    ASSERT_TRUE(result.refusal);
    EXPECT_EQ(result.refusal->text, "From Date cannot be after To Date");
    EXPECT_EQ(c_.db().scalar("SELECT count(*) FROM " + c_.table("COPARTYCONT")).toInt(), 0);
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

TEST(ContractNoteCommand, RunsTheWindowsCommandsAndSaysWhich) {
    TestCompany c;
    c.session().CompanyName = "Test Commodities Ltd";
    c.session().LoginUserId = "ADMIN";
    struct Case {
        QStringList args;
        int exit;
        QString producer;
        bool reportText;
    };
    const std::vector<Case> cases = {
        {{"MCX", "27-06-2024", "27-06-2024"}, 0, "design", false},
        {{"MCX", "27-06-2024", "27-06-2024", "--export"}, 0, "design", true},
        {{"MCX", "27-06-2024", "27-06-2024", "--print"}, 0, "design", true},
        {{"MCX", "27-06-2024", "27-06-2024", "--delete-charges"}, 0, "design", false},
        {{"MCX", "27-06-2024", "27-06-2024", "--print", "--delete-charges"}, 2, "", false},
        {{"DGCX", "27-06-2024", "27-06-2024", "--export"}, 1, "", false},
        {{"MCX", "28-06-2024", "27-06-2024"}, 1, "", false},
        {{"MCX", "31-06-2024", "27-06-2024"}, 1, "", false},
        {{"MCX", "27-06-2024", "27-06-2024", "--print", "--export"}, 2, "", false},
        {{"MCX", "27-06-2024", "27-06-2024", "--type", "normal"}, 2, "", false},
    };
    for (const Case& t : cases) {
        QFile::remove(reportTextPath());
        QStringList out, said;
        const int exit = ContractNotesCommand(
            c.session(), t.args, [&](const QString& l) { out << l; }, [&](const QString& l) { said << l; });
        EXPECT_EQ(exit, t.exit) << t.args.join(" ").toStdString() << ": " << said.join("; ").toStdString();
        EXPECT_EQ(out.join(""), t.producer) << t.args.join(" ").toStdString();
        EXPECT_EQ(QFile::exists(reportTextPath()), t.reportText) << t.args.join(" ").toStdString();
    }
}

}  // namespace
}  // namespace tarvex::test
