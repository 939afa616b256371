#include "contract_notes/firm_note_run.h"
#include "note_day.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using namespace contract_notes;

// Two purchases and a sale of 1 at 100.5 (multiplier 10, value 1005), each with a brokerage of half a paisa:
//   purchase amount 1005 + 0.005 = 1005.005, printed 1005.01; two of them print 2010.02 (exactly 2010.01)
//   sale amount 1005 - 0.005 = 1004.995, printed 1005.00
//   difference as printed 1005.00 - 2010.02 = -1005.02 (exactly -1005.015)
//   brokerage as printed 0.01 + 0.01 + 0.01 = 0.03 (exactly 0.015)
// A layout that prints the trades at the paisa totals what it printed; one that prints whole texts totals those.
QByteArray notesOf(const FirmNoteLayout& layout, const QString& exchange) {
    TestCompany c;
    addFirmClient(c, "C001", "Asha Traders", "12 Market Lane");
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C001"}, {"EXCHANGE", exchange}, {"SHORTCODE", "A1"}});
    c.db().exec("INSERT INTO " + c.table("PARAMETERS") + " (COMP_OFF_NAME) SELECT 'Officer' WHERE NOT EXISTS"
                " (SELECT 1 FROM " + c.table("PARAMETERS") + ")");
    const char* times[] = {"10:00:00", "10:01:00", "10:02:00"};
    const char* quantities[] = {"1", "1", "-1"};
    for (int i = 0; i < 3; ++i)
        addFirmTrade(c, {.qty = quantities[i], .price = "100.5", .brok = "0.005", .time = times[i],
                         .exchange = exchange});
    insertRow(c, "COBILL", {{"BDATE", kNoteDay}, {"CLIENTID", "C001"}, {"EXCHANGE", exchange}, {"BILLTYPE", "DLYMTM"},
                            {"BILLNO", "DLYMTM/C001"}, {"STAX", "0"}, {"NSETAX", "0"}, {"STAX_TURN", "0"},
                            {"STAMP", "0"}, {"STAX_STAMP", "0"}, {"TOTMINBROK", "0"}, {"STAX_TOTMINBROK", "0"},
                            {"TAX1", "0"}, {"STAX_TAX1", "0"}});
    addFirmNote(c, "C001", "2024/0000000001", 1, kNoteDay, exchange);
    return FirmNotesText(c.session(), {.exchange = exchange, .from = kNoteDay, .to = kNoteDay}, layout);
}

TEST(FirmNoteTotals, AreTheSumsOfTheFiguresTheTradeLinesPrint) {
    const struct {
        const FirmNoteLayout& layout;
        const char* exchange;
        bool atPaisa;
    } cases[] = {
        {jovLayout(), "MCX", true},          {yuxpelLayout(), "MCX", true},        {ktvarnMcxLayout(), "MCX", true},
        {ktvarnNcdexLayout(), "NCDEX", true}, {zqMcxLayout(), "MCX", true},        {zeqLayout(), "MCX", true},
        {felsinLayout(), "MCX", true},       {felsinNcdexLayout(), "NCDEX", true}, {zqNcdexLayout(), "NCDEX", true},
        {mdzefortLayout(), "MCX", true},     {vuneLayout(), "MCX", false},
    };
    for (const auto& t : cases) {
        const QByteArray text = notesOf(t.layout, t.exchange);
        const std::string name = t.layout.name.toStdString();
        ASSERT_TRUE(text.contains("1005.0")) << name << "\n" << text.toStdString();  // the note was written
        if (t.atPaisa) {
            EXPECT_TRUE(text.contains("2010.02") || text.contains("1005.02")) << name << "\n" << text.toStdString();
            for (const char* exact : {"2010.01", "1005.015", "0.015"})
                EXPECT_FALSE(text.contains(exact)) << name << ": " << exact << "\n" << text.toStdString();
        } else {
            EXPECT_TRUE(text.contains("2010.01")) << name;
            EXPECT_TRUE(text.contains("-1005.015")) << name;
        }
    }
}

}  // namespace
}  // namespace tarvex::test
