#include "contract_notes/cont_note.h"
#include "note_day.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/report_export.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using namespace contract_notes;

const NoteSelection kSelection{.exchange = "MCX", .from = kNoteDay, .to = kNoteDay};

// C001 charges brokerage; C002 has another method; C003 lacks the exchange's settings, C004 a bill, C005 a note;
// C006 trades a contract the master lacks, C007 is no client of the master.
void buildDay(TestCompany& c) {
    addContract(c, "GOLD");
    addContract(c, "SILVER");
    addClient(c, "C001", {}, "Charge");
    addClient(c, "C002", {}, "Exempt");
    addClient(c, "C003", {}, {});
    for (const char* code : {"C004", "C005", "C006"}) addClient(c, code);
    addTrade(c, {.client = "C001"});
    addTrade(c, {.client = "C001", .contract = "SILVER", .qty = "-2", .time = "11:00:00"});
    addTrade(c, {.client = "C001", .time = "15:00:00", .status = "CL"});
    addTrade(c, {.client = "C001", .time = "09:00:00", .status = "BF"});
    addTrade(c, {.client = "C001", .time = "16:00:00", .status = "CF"});
    // Legs without a status, NULL and an empty text, are no trades of the note.
    addTrade(c, {.client = "C001", .time = "12:00:00", .status = ""});
    addTrade(c, {.client = "C001", .time = "12:30:00", .status = ""});
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRADESTATUS = '' WHERE TRADE_TIME = '12:30:00'");
    addTrade(c, {.client = "C002"});
    addTrade(c, {.client = "C002", .qty = "-2", .time = "11:00:00"});
    for (const char* code : {"C003", "C004", "C005"}) addTrade(c, {.client = code});
    addTrade(c, {.client = "C006", .contract = "COPPER"});
    for (const char* code : {"C001", "C002", "C003", "C005", "C006"}) addBill(c, code);
    addBill(c, "C001", kNoteDay, "DLYEXP");  // a second bill type lists no trade twice; its charges count
    // C008 trades only a contract expiring that day: its one bill is the expiry bill.
    addClient(c, "C008");
    addTrade(c, {.client = "C008"});
    addBill(c, "C008", kNoteDay, "DLYEXP");
    FillContractRegister(c.session(), "MCX", kNoteDay, kNoteDay);
    c.db().exec("DELETE FROM " + c.table("COPARTYCONT") + " WHERE PARTY_CD = 'C005'");
    // C007 has a bill and a note but no client master row.
    addTrade(c, {.client = "C007"});
    addBill(c, "C007");
    insertRow(c, "COPARTYCONT", {{"EXCHANGE", "MCX"}, {"PARTY_CD", "C007"}, {"PDATE", kNoteDay}, {"CONTNO", "X7"}});
}

QString plain(QString text) {
    if (text.contains('.')) {
        while (text.endsWith('0')) text.chop(1);
        if (text.endsWith('.')) text.chop(1);
    }
    return text;
}

QStringList rowsOf(const report::ReportTable& t) {
    QStringList out;
    for (int i = 0; i < t.rowCount(); ++i) {
        QStringList cells;
        for (const char* column : {"PAR_CODE", "SECURITYNAME", "TRADE_TIME", "PurValue", "PurNet", "SaleValue",
                                   "SaleNet", "STAX"})
            cells << plain(t.row(i).at(t.columnIndex(column)).toString());
        out << cells.join(" ");
    }
    return out;
}

TEST(ContractNoteDesign, TradeSetKeepsTradesWithEveryJoinOnceEach) {
    TestCompany c;
    buildDay(c);
    const Outcome<report::Report> shown = ShowCont(c.session(), kSelection);
    ASSERT_FALSE(shown.refused());
    // The charges are the day's: C001's daily and expiry bills together.
    EXPECT_EQ(rowsOf(shown.value().table), (QStringList{
                                                "C001 GOLD 10:00:00 100 103 0 0 2.22",
                                                "C001 GOLD 15:00:00 100 103 0 0 2.22",
                                                "C001 SILVER 11:00:00 0 0 100 97 2.22",
                                                "C002 GOLD 10:00:00 100 100 0 0 1.11",
                                                "C002 GOLD 11:00:00 0 0 100 100 1.11",
                                                "C008 GOLD 10:00:00 100 103 0 0 1.11",
                                            }));
    NoteSelection one = kSelection;
    one.client = "C002";
    EXPECT_EQ(ShowCont(c.session(), one).value().table.rowCount(), 2);
}

// A trade the brokerage run never priced (no brokerage stored) is charged none: its net is its value, as the bill
// counts it, where the note printed no net and left the trade's whole value out of its totals.
TEST(ContractNoteDesign, ATradeWithoutBrokerageNetsAtItsValue) {
    TestCompany c;
    buildDay(c);
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRN_BROK = NULL WHERE CLIENTCODE = 'C001'");
    const Outcome<report::Report> shown = ShowCont(c.session(), kSelection);
    ASSERT_FALSE(shown.refused());
    const report::ReportTable& t = shown.value().table;
    QStringList c001;
    for (int i = 0; i < t.rowCount(); ++i) {
        if (t.row(i).at(t.columnIndex("PAR_CODE")).toString() != "C001") continue;
        QStringList cells;
        for (const char* column : {"PurBrok", "PurValue", "PurNet", "SaleBrok", "SaleValue", "SaleNet", "BROKERAGE"})
            cells << plain(t.row(i).at(t.columnIndex(column)).toString());
        c001 << cells.join(" ");
    }
    EXPECT_EQ(c001, (QStringList{"0 100 100 0 0 0 0", "0 100 100 0 0 0 0", "0 0 0 0 100 100 0"}));
}

// The master may list a contract twice: each trade still prints once, its brokerage its bill's, in the unit of
// the row entered last.
TEST(ContractNoteDesign, AContractListedTwiceInTheMasterPrintsEachTradeOnce) {
    TestCompany c;
    buildDay(c);
    const report::ReportTable before = ShowCont(c.session(), kSelection).value().table;
    insertRow(c, "COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "GOLD"}, {"QTY", "250"}, {"PRICEUNIT", "10"}});
    const Outcome<report::Report> shown = ShowCont(c.session(), kSelection);
    ASSERT_FALSE(shown.refused());
    const report::ReportTable& after = shown.value().table;
    EXPECT_EQ(rowsOf(after), rowsOf(before));
    ASSERT_EQ(after.rowCount(), before.rowCount());
    for (int i = 0; i < after.rowCount(); ++i) {
        const auto cell = [&](const report::ReportTable& t, const char* column) {
            return plain(t.row(i).at(t.columnIndex(column)).toString());
        };
        SCOPED_TRACE(rowsOf(after).at(i).toStdString());
        EXPECT_EQ(cell(after, "BROKERAGE"), cell(before, "BROKERAGE"));
        EXPECT_EQ(cell(after, "UNIT"), cell(after, "SECURITYNAME") == "GOLD" ? "250" : "100");
    }
}

// An old company may hold a client's code twice in the master, or its settings twice for the exchange.
TEST(ContractNoteDesign, AClientStoredTwiceInTheMasterPrintsEachTradeOnce) {
    TestCompany c;
    buildDay(c);
    const QStringList before = rowsOf(ShowCont(c.session(), kSelection).value().table);
    ASSERT_FALSE(before.isEmpty());
    for (const char* table : {"PARTYMST", "PARTYMST_FIXES"}) {
        SCOPED_TRACE(table);
        c.db().exec("INSERT INTO " + c.table(table) + " SELECT * FROM " + c.table(table));
        const Outcome<report::Report> shown = ShowCont(c.session(), kSelection);
        ASSERT_FALSE(shown.refused());
        EXPECT_EQ(rowsOf(shown.value().table), before);
    }
}

TEST(ContractNoteDesign, ExchangeWithoutADesignAndTooFewLinesAreRefused) {
    TestCompany c;
    NoteSelection other = kSelection;
    other.exchange = "DGCX";
    EXPECT_EQ(ShowCont(c.session(), other).refusal().text, kDesignMissing);
    c.db().exec("UPDATE " + c.table("PARA") + " SET CONTLINE = 10 WHERE EXCHANGE = 'MCX'");
    QFile::remove(reportTextPath());
    const Outcome<report::Report> exported = ContExport(c.session(), kSelection);
    ASSERT_TRUE(exported.refused());
    EXPECT_TRUE(exported.refusal().text.startsWith("Lines on Cont. Note is 10")) << exported.refusal().text.toStdString();
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

// The pages of report.txt, each as its count of lines.
std::vector<int> pageLengths() {
    QFile f(reportTextPath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<int> lengths;
    for (const QByteArray& page : f.readAll().split('\f')) lengths.push_back(int(page.count("\r\n")));
    return lengths;
}

TEST(ContractNoteDesign, ExportsAtTheExchangesLinesAPageOneNoteAPage) {
    TestCompany c;
    buildDay(c);
    c.db().exec("UPDATE " + c.table("PARA") + " SET CONTLINE = NULL WHERE EXCHANGE = 'MCX'");
    const Outcome<report::Report> at30 = ContExport(c.session(), kSelection);
    ASSERT_FALSE(at30.refused());
    EXPECT_EQ(pageLengths(), (std::vector<int>{30, 30, 30}));  // C001, C002 and C008, a short note each

    c.db().exec("UPDATE " + c.table("PARA") + " SET CONTLINE = 40 WHERE EXCHANGE = 'MCX'");
    const Outcome<report::Report> at40 = ContExport(c.session(), kSelection);
    EXPECT_EQ(pageLengths(), (std::vector<int>{40, 40, 40}));

    QTemporaryDir folder;
    const QString pdf = folder.filePath("notes.pdf");
    report::exportDocument(report::paginate(at40.value()), pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page(?!s)")), 3);
}

TEST(ContractNoteDesign, ANoteShowsItsClientTotalsAndTheBillsChargesOnce) {
    TestCompany c;
    buildDay(c);
    ASSERT_FALSE(ContExport(c.session(), kSelection).refused());
    QFile f(reportTextPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString first = QString::fromLatin1(f.readAll()).split('\f').front();
    EXPECT_TRUE(first.contains("Client " "C001")) << first.toStdString();
    EXPECT_TRUE(first.contains("ABCDE1234F"));
    EXPECT_TRUE(first.contains("400001"));
    EXPECT_TRUE(first.contains(QRegularExpression("Total .* 206\\.00 .* 97\\.00")));  // purchases beside sales
    EXPECT_TRUE(first.contains(QRegularExpression("Stamp Duty +8\\.88\r\n")));      // once, not per trade
    EXPECT_FALSE(first.contains("C002"));
}

// C001's note of the day, with its bill, as Export writes it to report.txt.
QString exportedNote(TestCompany& c) {
    addBill(c, "C001");
    FillContractRegister(c.session(), "MCX", kNoteDay, kNoteDay);
    if (ContExport(c.session(), kSelection).refused()) return {};
    QFile f(reportTextPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Sub-paisa brokerage and prices, and quantities in parts of a lot: each total is what the figures above it add to.
TEST(ContractNoteDesign, EachTotalIsTheSumOfTheFiguresPrintedAboveIt) {
    TestCompany c;
    addContract(c, "GOLD");
    addContract(c, "SILVER");
    addClient(c, "C001", {}, "Charge");
    addTrade(c, {.qty = "1", .price = "10.0025", .brok = "0.0025", .multiplier = "1"});
    addTrade(c, {.qty = "1", .price = "10.0025", .brok = "0.0025", .multiplier = "1", .time = "10:01:00"});
    addTrade(c, {.qty = "2.5", .price = "10", .brok = "0", .multiplier = "1", .time = "10:02:00"});
    for (const char* time : {"11:00:00", "11:01:00"})
        addTrade(c, {.contract = "SILVER", .qty = "-1", .price = "15.0075", .brok = "0.0025", .multiplier = "1",
                     .time = time});
    addTrade(c,
             {.contract = "SILVER", .qty = "-0.5", .price = "10", .brok = "0.75", .multiplier = "1", .time = "11:02:00"});
    const QStringList lines = exportedNote(c).split("\r\n");

    const auto figure = [](const QString& line, int column, int width) {
        const QString text = line.mid(column, width).trimmed();
        return text.isEmpty() ? Decimal{} : Decimal::fromText(text);
    };
    struct Column {
        const char* heading;
        int column;
        int width;
    };
    const Column columns[] = {{"Buy Qty", 62, 8}, {"Brokerage", 84, 12}, {"Buy Net", 97, 14}, {"Sell Qty", 112, 8},
                              {"Sell Net", 134, 14}};
    const QStringList trades = lines.filter(QRegularExpression("^1001 "));
    ASSERT_EQ(trades.size(), 6) << lines.join("\n").toStdString();
    const QStringList totals = lines.filter(QRegularExpression("^ +Total "));
    ASSERT_EQ(totals.size(), 1);
    for (const Column& col : columns) {
        Decimal added;
        for (const QString& t : trades) added += figure(t, col.column, col.width);
        EXPECT_EQ(figure(totals.front(), col.column, col.width), added)
            << col.heading << ": " << totals.front().toStdString();
    }
    // The brokerage of sales is on the note too, in their lines and in the total.
    EXPECT_EQ(figure(totals.front(), 84, 12), Decimal::fromText("0.75")) << totals.front().toStdString();
}

// A day of large trades: a brokerage total of ten lakh and more prints in full beside the purchase and sale nets.
TEST(ContractNoteDesign, ADaysLargeTotalsPrintInFull) {
    TestCompany c;
    addContract(c, "GOLD");
    addClient(c, "C001", {}, "Charge");
    addTrade(c, {.qty = "1000", .price = "72000", .brok = "600000.25", .multiplier = "100"});
    addTrade(c, {.qty = "-1000", .price = "72000", .brok = "600000.25", .multiplier = "100", .time = "11:00:00"});
    addTrade(c, {.qty = "1000", .price = "72000", .brok = "600000.25", .multiplier = "100", .time = "12:00:00"});
    const QString text = exportedNote(c);
    EXPECT_FALSE(text.contains('*')) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Total .* 1800000\\.75 +14401200000\\.50 .* 7199399999\\.75")))
        << text.toStdString();
}

// A rupee-converted contract's trade is worth its price times its currency factor, as its bill values it.
TEST(ContractNoteDesign, ATradeIsValuedAtItsCurrencyFactor) {
    TestCompany c;
    addContract(c, "DINREUR");
    addClient(c, "C001", {}, "Charge");
    addTrade(c, {.contract = "DINREUR", .currencyFactor = "3"});
    addTrade(c, {.contract = "DINREUR", .qty = "-2", .time = "11:00:00", .currencyFactor = "3"});
    addTrade(c, {.contract = "DINREUR", .time = "12:00:00"});  // no factor: 1
    addBill(c, "C001");
    FillContractRegister(c.session(), "MCX", kNoteDay, kNoteDay);
    const Outcome<report::Report> shown = ShowCont(c.session(), kSelection);
    ASSERT_FALSE(shown.refused());
    EXPECT_EQ(rowsOf(shown.value().table), (QStringList{
                                                "C001 DINREUR 10:00:00 300 303 0 0 1.11",
                                                "C001 DINREUR 11:00:00 0 0 300 297 1.11",
                                                "C001 DINREUR 12:00:00 100 103 0 0 1.11",
                                            }));
    const NoteQuery day = Query(c.session(), "MCX", "C001", kNoteDay.toString("dd-MM-yyyy"));
    QStringList values;
    for (const Row& r : c.db().rows(day.sql, day.params))
        values << plain(r.text("VALUE")) + " " + plain(r.text("AMOUNT"));
    EXPECT_EQ(values, (QStringList{"-300 -303", "300 297", "-100 -103"}));
}

// Order and trade numbers as long as the book holds them, a contract with a long symbol and a large unit: each
// runs on below its line, whole, where it would have been starred or cut.
TEST(ContractNoteDesign, LongNumbersAndContractNamesPrintWhole) {
    TestCompany c;
    const QString contract = "FUTCOMCRUDEOILM19JUL2024";
    addContract(c, contract);
    addClient(c, "C001", {}, "Charge");
    addTrade(c, {.contract = contract});
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET ORDERNO = 1234567890123456789, TRADENO = 98765432109876");
    c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET QTY = 12500");
    const QString text = exportedNote(c);
    EXPECT_FALSE(text.contains('*'));
    const QStringList lines = text.split("\r\n");
    const qsizetype at = lines.indexOf(QRegularExpression("^1234567890123456 .*"));
    ASSERT_GE(at, 0) << text.toStdString();
    ASSERT_LT(at + 1, lines.size());
    struct Printed {
        int column;
        int width;
        QString whole;
    };
    const auto printed = [&](qsizetype line, const Printed& p) { return lines[line].mid(p.column, p.width).trimmed(); };
    for (const Printed& p : {Printed{0, 16, "1234567890123456789"}, Printed{17, 12, "98765432109876"},
                             Printed{39, 22, contract}, Printed{149, 4, "12500"}})
        EXPECT_EQ((printed(at, p) + printed(at + 1, p)).toStdString(), p.whole.toStdString());
}

// Two options of one contract name apart by strike and type, and a future: each option shows what it is.
TEST(ContractNoteDesign, AnOptionShowsItsStrikeAndType) {
    TestCompany c;
    addContract(c, "OPTCOMGOLD05AUG2024");
    addContract(c, "FUTCOMGOLD05AUG2024");
    addClient(c, "C001", {}, "Charge");
    addTrade(c, {.contract = "OPTCOMGOLD05AUG2024", .time = "10:00:00"});
    addTrade(c, {.contract = "OPTCOMGOLD05AUG2024", .time = "10:01:00"});
    addTrade(c, {.contract = "FUTCOMGOLD05AUG2024", .time = "10:02:00"});
    const QString book = c.table("COTRNMAST");
    c.db().exec("UPDATE " + book + " SET INSTRUMENT_TYPE = substr(SECURITYNAME, 1, 6), OPTIONTYPE = 'FX'");
    c.db().exec("UPDATE " + book + " SET STRIKEPRICE = 62000.5, OPTIONTYPE = 'CE' WHERE TRADE_TIME = '10:00:00'");
    c.db().exec("UPDATE " + book + " SET STRIKEPRICE = 61000, OPTIONTYPE = 'PE' WHERE TRADE_TIME = '10:01:00'");
    const QStringList lines = exportedNote(c).split("\r\n");
    QStringList contracts;  // each trade's contract with what runs on below it
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("1001 ")) continue;
        QString contract = lines[i].mid(39, 22).trimmed();
        if (i + 1 < lines.size() && lines[i + 1].startsWith(QString(39, ' ')))
            contract += " " + lines[i + 1].mid(39, 22).trimmed();
        contracts << contract;
    }
    EXPECT_EQ(contracts.join("|").toStdString(),
              "FUTCOMGOLD05AUG2024|OPTCOMGOLD05AUG2024 62000.5 CE|OPTCOMGOLD05AUG2024 61000 PE");
}

}  // namespace
}  // namespace tarvex::test
