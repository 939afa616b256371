/*
 * Builds the rows and reads back the text for contract note tests: the builders write a client,
 * trades, a bill and a note row into a TestCompany, and the readers take charge columns from a
 * layout table or count the lines of printed pages. The two column readers sort their lists so
 * that they can be compared regardless of order.
 */
#include "one_note.h"

namespace tarvex::test {

void buildOneNote(TestCompany& c, int trades, bool bill) {
    addFirmClient(c, "C001", "Asha Traders", "12 Market Lane");
    // The minute is padded to two digits, so trade 5 is at 10:05:00; more than 60 trades would run
    // past 10:59.
    for (int i = 0; i < trades; ++i) addFirmTrade(c, {.time = QString("10:%1:00").arg(i, 2, 10, QLatin1Char('0'))});
    if (bill) addBill(c, "C001");
    insertRow(c, "COPARTYCONT", {{"EXCHANGE", "MCX"}, {"PARTY_CD", "C001"}, {"PDATE", kNoteDay},
                                 {"CONTNO", "2024/0000000001"}, {"CONTSLNO", 1}});
}

void addLongNamedTrade(TestCompany& c) {
    addFirmTrade(c, {.client = "C002", .contract = "GOLDMINI 05AUG2024 FUTURES", .qty = "-1", .price = "7100",
                     .brok = "4", .time = "13:00:00", .orderNo = "123456789012", .tradeNo = "7001"});
}

QStringList printedCharges(const contract_notes::FirmNoteLayout& layout) {
    QStringList columns;
    for (const contract_notes::NoteLine& line : layout.charges)
        for (const contract_notes::Piece& p : line.pieces)
            if (p.value == contract_notes::NoteValue::BillColumn) columns << p.text;
    columns.sort();
    return columns;
}

QStringList deductedCharges(const contract_notes::FirmNoteLayout& layout) {
    QStringList columns = layout.chargesDeducted;
    columns.sort();
    return columns;
}

QByteArray withoutCondensedCodes(const QByteArray& text) {
    QByteArray plain = text;
    if (plain.startsWith('\x0F')) plain.remove(0, 1);
    if (plain.endsWith('\x12')) plain.chop(1);
    return plain;
}

std::vector<int> pageLineCounts(const QByteArray& text) {
    std::vector<int> lines;
    for (const QByteArray& p : pagesOf(withoutCondensedCodes(text))) lines.push_back(static_cast<int>(linesOf(p).size()));
    return lines;
}

}  // namespace tarvex::test
