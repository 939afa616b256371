#include "contract_notes/cont_note.h"
#include "contract_notes/firm_note_run.h"
#include "layout_checks.h"
#include "note_day.h"
#include "support/stored_twice.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvex::test {
namespace {

using namespace contract_notes;

struct LayoutCase {
    const FirmNoteLayout& layout;
    const char* exchange;
    bool atPaisa;  // its trade lines print the amount and the brokerage at the paisa
};

const std::vector<LayoutCase>& layoutCases() {
    static const std::vector<LayoutCase> cases = {
        {jovLayout(), "MCX", true},          {yuxpelLayout(), "MCX", true},        {ktvarnMcxLayout(), "MCX", true},
        {ktvarnNcdexLayout(), "NCDEX", true}, {zqMcxLayout(), "MCX", true},        {zeqLayout(), "MCX", true},
        {felsinLayout(), "MCX", true},       {felsinNcdexLayout(), "NCDEX", true}, {zqNcdexLayout(), "NCDEX", true},
        {mdzefortLayout(), "MCX", true},     {vuneLayout(), "MCX", false},
    };
    return cases;
}

struct Side {
    const char* qty;
    const char* price;
    const char* brok;
};

// One note of C001 on kNoteDay on the exchange: the trades at multiplier 10 and a daily bill without charges.
// `alter` changes the company before the notes are written.
QByteArray notesOf(const FirmNoteLayout& layout, const QString& exchange, const std::vector<Side>& sides,
                   const std::function<void(TestCompany&)>& alter = {}) {
    TestCompany c;
    addFirmClient(c, "C001", "Asha Traders", "12 Market Lane");
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C001"}, {"EXCHANGE", exchange}, {"SHORTCODE", "A1"}});
    c.db().exec("INSERT INTO " + c.table("PARAMETERS") + " (COMP_OFF_NAME) SELECT 'Officer' WHERE NOT EXISTS"
                " (SELECT 1 FROM " + c.table("PARAMETERS") + ")");
    for (size_t i = 0; i < sides.size(); ++i)
        addFirmTrade(c, {.qty = sides[i].qty, .price = sides[i].price, .brok = sides[i].brok,
                         .time = QString("10:%1:00").arg(i, 2, 10, QLatin1Char('0')), .exchange = exchange});
    insertRow(c, "COBILL", {{"BDATE", kNoteDay}, {"CLIENTID", "C001"}, {"EXCHANGE", exchange}, {"BILLTYPE", "DLYMTM"},
                            {"BILLNO", "DLYMTM/C001"}, {"STAX", "0"}, {"NSETAX", "0"}, {"STAX_TURN", "0"},
                            {"STAMP", "0"}, {"STAX_STAMP", "0"}, {"TOTMINBROK", "0"}, {"STAX_TOTMINBROK", "0"},
                            {"TAX1", "0"}, {"STAX_TAX1", "0"}});
    addFirmNote(c, "C001", "2024/0000000001", 1, kNoteDay, exchange);
    if (alter) alter(c);
    return FirmNotesText(c.session(), {.exchange = exchange, .from = kNoteDay, .to = kNoteDay}, layout);
}

// Two purchases and a sale of 1 at 100.5 (multiplier 10, value 1005), each with a brokerage of half a paisa:
//   purchase amount 1005 + 0.005 = 1005.005, printed 1005.01; two of them print 2010.02 (exactly 2010.01)
//   sale amount 1005 - 0.005 = 1004.995, printed 1005.00
//   difference as printed 1005.00 - 2010.02 = -1005.02 (exactly -1005.015)
//   brokerage as printed 0.01 + 0.01 + 0.01 = 0.03 (exactly 0.015)
// A layout that prints the trades at the paisa totals what it printed; one that prints whole texts totals those.
TEST(FirmNoteTotals, AreTheSumsOfTheFiguresTheTradeLinesPrint) {
    for (const auto& t : layoutCases()) {
        const QByteArray text =
            notesOf(t.layout, t.exchange, {{"1", "100.5", "0.005"}, {"1", "100.5", "0.005"}, {"-1", "100.5", "0.005"}});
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

// The master has no key on the code: C001 stored a second time under another address, and its settings a second
// time under another short code, is still one note, the one it has stored once (the first row by name and address).
TEST(FirmNotes, AClientStoredTwiceInTheMasterHasOneNote) {
    std::vector<std::pair<const FirmNoteLayout*, const char*>> layouts;
    for (const auto& t : layoutCases()) layouts.emplace_back(&t.layout, t.exchange);
    for (const FirmNoteLayout* l : {&wezLayout(), &garnoLayout(), &voqelLayout()}) layouts.emplace_back(l, "MCX");
    const std::vector<Side> sides{{"1", "100.5", "0"}, {"-1", "100.5", "0"}};
    for (const auto& [layout, exchange] : layouts) {
        const QByteArray once = notesOf(*layout, exchange, sides);
        const QByteArray twice = notesOf(*layout, exchange, sides, [exchange = QString(exchange)](TestCompany& c) {
            storeAccountsTwice(c, {"C001"});
            c.db().exec("UPDATE " + c.table("PARTYMST") + " SET PAR_ADD1 = '99 Old Lane' WHERE ctid = (SELECT max(ctid)"
                        " FROM " + c.table("PARTYMST") + " WHERE PAR_CODE = 'C001')");
            insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C001"}, {"EXCHANGE", exchange}, {"SHORTCODE", "Z9"}});
        });
        const std::string name = layout->name.toStdString();
        ASSERT_TRUE(once.contains("12 Market Lane")) << name << "\n" << once.toStdString();
        EXPECT_EQ(twice.toStdString(), once.toStdString()) << name;
    }
}

// The numbers of the line that carries the net amount.
QList<QByteArray> netLineNumbers(const QByteArray& text) {
    QList<QByteArray> numbers;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.contains("Net Payin(-)/Payout (+)")) continue;
        for (const QByteArray& word : line.simplified().split(' '))
            if (!word.isEmpty() && (word[0] == '-' || (word[0] >= '0' && word[0] <= '9'))) numbers << word;
    }
    return numbers;
}

// A sale whose brokerage is more than its value leaves the client owing the difference:
//   sale of 1 at 0.5, multiplier 10: value 5, brokerage 20, amount 5 - 20 = -15
//   total value and net (no charges) -15, a pay-in; the sale's own line prints 15.00
TEST(FirmNoteTotals, ASaleBelowItsBrokerageIsAPayIn) {
    for (const auto& t : layoutCases()) {
        const QByteArray text = notesOf(t.layout, t.exchange, {{"-1", "0.5", "20"}});
        const QList<QByteArray> numbers = netLineNumbers(text);
        const std::string name = t.layout.name.toStdString();
        ASSERT_FALSE(numbers.isEmpty()) << name << "\n" << text.toStdString();
        EXPECT_TRUE(numbers.contains("-15")) << name << ": " << numbers.join(' ').toStdString();
        EXPECT_FALSE(numbers.contains("15")) << name << ": " << numbers.join(' ').toStdString();
    }
}

// The charges of a client-day are those of all its bills, one of each type: C001 squares off GOLD with bills of the
// daily futures (STAX 1), the futures expiry (2) and the options (4), and a second daily futures bill (8, a fault
// of the data: the first by bill number counts); C002 has an option bill (16) alone. Each note's trades square
// off at no brokerage, so its net is its charges with a minus sign: -7 and -16 where the layout deducts STAX.
TEST(FirmNoteTotals, TheChargesAreThoseOfEveryBillOfTheDay) {
    for (const auto& t : layoutCases()) {
        TestCompany c;
        for (const char* code : {"C001", "C002"}) {
            addFirmClient(c, code, "Asha Traders", "12 Market Lane");
            insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", code}, {"EXCHANGE", t.exchange}, {"SHORTCODE", code}});
            addFirmTrade(c, {.client = code, .qty = "1", .price = "100.5", .brok = "0", .exchange = t.exchange});
            addFirmTrade(c, {.client = code, .qty = "-1", .price = "100.5", .brok = "0", .time = "11:00:00",
                             .exchange = t.exchange});
        }
        const auto bill = [&](const char* client, const char* type, const char* number, const char* stax) {
            insertRow(c, "COBILL", {{"BDATE", kNoteDay}, {"CLIENTID", client}, {"EXCHANGE", t.exchange},
                                    {"BILLTYPE", type}, {"BILLNO", number}, {"STAX", stax}});
        };
        bill("C001", "DLYMTM", "DLYMTM/1", "1");
        bill("C001", "DLYEXP", "DLYEXP/1", "2");
        bill("C001", "OPTDLY", "OPTDLY/1", "4");
        bill("C001", "DLYMTM", "DLYMTM/9", "8");
        bill("C002", "OPTDLY", "OPTDLY/2", "16");
        addFirmNote(c, "C001", "2024/0000000001", 1, kNoteDay, t.exchange);
        addFirmNote(c, "C002", "2024/0000000002", 2, kNoteDay, t.exchange);
        const bool deducts = deductedCharges(t.layout).contains("STAX");
        for (const auto& [client, net] : {std::pair{"C001", "-7"}, std::pair{"C002", "-16"}}) {
            const QByteArray text = FirmNotesText(
                c.session(), {.exchange = t.exchange, .from = kNoteDay, .to = kNoteDay, .client = client}, t.layout);
            const QList<QByteArray> numbers = netLineNumbers(text);
            const std::string name = t.layout.name.toStdString() + " " + client;
            ASSERT_FALSE(numbers.isEmpty()) << name << "\n" << text.toStdString();
            EXPECT_EQ(numbers.last(), deducts ? net : "0") << name << ": " << numbers.join(' ').toStdString();
        }
    }
}

// The options' expiry day, as the bills have it (multiplier 10): C001 sells 1 CE at 1105 (brokerage 15) and its long
// 2 CE is exercised at 650 (brokerage 30); C002's short PE is assigned at 0, its only row of the day.
//   premium bill: 11050 - 15 - 1.85 - the minimum top-up 185 and its tax 22.87 = 10825.28
//   expiry bill:  13000 - 30 - 3.71 - the top-up 170 and its tax 21.01 = 12775.28; C002 the fee alone, -1.75
// Each client's note lists the rows of both bills, a total value of 11035 + 12970 = 24005 and of 0, and nets what
// they bill: 24005 - 5.56 - 398.88 = 23600.56 = 10825.28 + 12775.28, and -1.75.
TEST(FirmNoteTotals, AnExpiryDayNoteNetsWhatItsBillsCharge) {
    std::vector<std::pair<const FirmNoteLayout*, const char*>> layouts;
    for (const auto& t : layoutCases()) layouts.emplace_back(&t.layout, t.exchange);
    for (const FirmNoteLayout* l : {&wezLayout(), &garnoLayout(), &voqelLayout()}) layouts.emplace_back(l, "MCX");
    for (const auto& [layout, exchange] : layouts) {
        TestCompany c;
        for (const char* code : {"C001", "C002"}) {
            addFirmClient(c, code, "Asha Traders", "12 Market Lane");
            insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", code}, {"EXCHANGE", exchange}, {"SHORTCODE", code}});
        }
        addFirmTrade(c, {.contract = "OPTCOMGOLD28JUN2024", .qty = "-1", .price = "1105", .brok = "15",
                         .exchange = exchange});
        addFirmTrade(c, {.contract = "OPTCOMGOLD28JUN2024", .qty = "-2", .price = "650", .brok = "30",
                         .time = "23:59:00", .exchange = exchange, .status = "EX"});
        addFirmTrade(c, {.client = "C002", .contract = "OPTCOMGOLD28JUN2024", .qty = "1", .price = "0", .brok = "0",
                         .time = "23:59:00", .exchange = exchange, .status = "AS"});
        const auto bill = [&](const char* client, const char* type, Values charges) {
            charges.insert(charges.begin(), {{"BDATE", kNoteDay}, {"CLIENTID", client}, {"EXCHANGE", exchange},
                                             {"BILLTYPE", type}, {"BILLNO", QString(type) + "/" + client}});
            insertRow(c, "COBILL", charges);
        };
        bill("C001", "OPTDLY", {{"STAX", "1.85"}, {"TOTMINBROK", "185"}, {"STAX_TOTMINBROK", "22.87"}});
        bill("C001", "OPTEXP", {{"STAX", "3.71"}, {"TOTMINBROK", "170"}, {"STAX_TOTMINBROK", "21.01"}});
        bill("C002", "OPTEXP", {{"NSETAX", "1.75"}});
        contract_notes::FillContractRegister(c.session(), exchange, kNoteDay, kNoteDay);
        const struct {
            const char* client;
            const char* difference;
            const char* net;
        } notes[] = {{"C001", "24005", "23600.56"}, {"C002", "0", "-1.75"}};
        for (const auto& n : notes) {
            const QByteArray text = FirmNotesText(
                c.session(), {.exchange = exchange, .from = kNoteDay, .to = kNoteDay, .client = n.client}, *layout);
            const QList<QByteArray> numbers = netLineNumbers(text);
            const std::string name = layout->name.toStdString() + " " + n.client;
            ASSERT_GE(numbers.size(), 2) << name << "\n" << text.toStdString();
            EXPECT_EQ(numbers.at(numbers.size() - 2), n.difference) << name << ": " << numbers.join(' ').toStdString();
            EXPECT_EQ(numbers.last(), n.net) << name << ": " << numbers.join(' ').toStdString();
        }
    }
}

}  // namespace
}  // namespace tarvex::test
