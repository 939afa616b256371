#include "contract_notes/cont_note.h"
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

class ContractNoteRun : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(reportTextPath());
        c_.session().CompanyName = "ZQ REVATI";
    }
    void TearDown() override { registerFirmLayout("ZQ_MCX", {}); }

    NoteRunResult run(NoteCommand command) {
        return RunNotes(c_.session(), command, {.exchange = "MCX", .from = kNoteDay, .to = kNoteDay}, ChargeMode::None);
    }

    TestCompany c_;
};

TEST_F(ContractNoteRun, AMissingLayoutSaysSoAndWritesNothing) {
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

}  // namespace
}  // namespace tarvex::test
