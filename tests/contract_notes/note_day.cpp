/*
 * Builds the database rows that the contract note tests print from, and cuts the printed text back
 * into pages and lines. The add functions each insert the rows of one client, trade, bill,
 * contract or note, and the larger fixtures are made of them. buildFixture has the program fill
 * the contract register itself, while noteText writes the single note by hand in a company of its
 * own and returns the text of a given layout. The rows are tied together by client code, day and
 * exchange, so these must agree between trade, bill and note.
 */
#include "note_day.h"

#include "contract_notes/cont_note.h"

#include <QStringList>

namespace tarvex::test {

void addClient(TestCompany& c, const QString& code, const QString& contractType, const QString& staxMethod,
               const QString& exchange) {
    insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "Client " + code}, {"PAR_ADD1", "1 Main Road"},
                              {"PINCODE", "400001"}, {"ITAXNO", "ABCDE1234F"}, {"CONTRACT_TYPE", contractType}});
    // The tax method is a separate row per exchange; an empty method leaves the client without
    // one.
    if (!staxMethod.isEmpty())
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", code}, {"EXCHANGE", exchange}, {"STAXMETHOD", staxMethod}});
}

void addTrade(TestCompany& c, const NoteTrade& t) {
    // Order and trade numbers are the same for each trade added here, and the net price is simply
    // the price, so tests that need them to differ use addFirmTrade.
    insertRow(c, "COTRNMAST",
              {{"EXCHANGE", t.exchange}, {"TRADE_DATE", t.day}, {"CLIENTCODE", t.client}, {"TRADESTATUS", t.status},
               {"ORDERNO", "1001"}, {"TRADENO", "5001"}, {"TRADE_TIME", t.time}, {"SECURITYNAME", t.contract},
               {"TRN_QTY", t.qty}, {"TRADEPRICE", t.price}, {"MULTIPLIER", t.multiplier}, {"TRN_BROK", t.brok},
               {"NETPRICE", t.price}, {"MULTI1", t.currencyFactor}});
}

void addBill(TestCompany& c, const QString& client, const QDate& day, const QString& billType,
             const QString& exchange) {
    // The bill number is made of type and client, such as DLYMTM/C001, and does not change with
    // the day.
    insertRow(c, "COBILL", {{"BDATE", day}, {"CLIENTID", client}, {"EXCHANGE", exchange}, {"BILLTYPE", billType},
                            {"BILLNO", billType + "/" + client}, {"STAX", "1.11"}, {"NSETAX", "2.22"},
                            {"STAX_TURN", "0.33"}, {"STAMP", "4.44"}, {"STAX_STAMP", "0.55"}});
}

void addContract(TestCompany& c, const QString& name, const QString& exchange) {
    insertRow(c, "COCONTRACTS", {{"EXCHANGE", exchange}, {"CONTNAME", name}, {"QTY", "100"}, {"PRICEUNIT", "10"}});
}

void addOneNoteDay(TestCompany& c) {
    c.session().LoginUserId = "ADMIN";
    addContract(c, "GOLD");
    addClient(c, "C001");
    addTrade(c, {.client = "C001"});
    addBill(c, "C001");
}

void addFirmTrade(TestCompany& c, const FirmTrade& t) {
    // The multiplier is fixed at 10, which the expected amounts build on: 2 at 100.5 is worth
    // 2010.
    Values v = {{"EXCHANGE", t.exchange},   {"TRADE_DATE", t.day},    {"CLIENTCODE", t.client},
                {"TRADESTATUS", t.status},  {"ORDERNO", t.orderNo},   {"TRADENO", t.tradeNo},
                {"TRADE_TIME", t.time},     {"SECURITYNAME", t.contract}, {"TRN_QTY", t.qty},
                {"TRADEPRICE", t.price},    {"MULTIPLIER", "10"},     {"TRN_BROK", t.brok},
                {"NETPRICE", t.price}};
    // Without a serial the column is left out of the insert altogether, rather than written as
    // null.
    if (t.serial.isValid()) v.push_back({"TRN_SLNO", t.serial});
    insertRow(c, "COTRNMAST", v);
}

void addFirmClient(TestCompany& c, const QString& code, const QString& name, const QVariant& add1,
                   const QVariant& add2, const QVariant& pan) {
    // The third address line is null and the fourth has blanks on both sides, so the layouts meet
    // a missing line and an untrimmed one.
    insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", name}, {"PAR_ADD1", add1}, {"PAR_ADD2", add2},
                              {"PAR_ADD3", QVariant()}, {"PAR_ADD4", "  Mumbai 400001  "}, {"ITAXNO", pan}});
}

void addFirmNote(TestCompany& c, const QString& client, const QString& contNo, int serial, const QDate& day,
                 const QString& exchange) {
    // Writes the register row directly, so a note can exist for a day on which the client has no
    // trade.
    insertRow(c, "COPARTYCONT", {{"EXCHANGE", exchange}, {"PARTY_CD", client}, {"PDATE", day},
                                 {"CONTNO", contNo}, {"CONTSLNO", serial}});
}

void buildFixture(TestCompany& c, const QString& exchange) {
    const QString ex = exchange;
    addFirmClient(c, "C001", "Asha Traders", "12 Market Lane", QVariant(), "ABCDE1234F");
    // The literal is split because the D and e after \x0C are hexadecimal digits and would be read
    // as part of the escape. A form feed that reached the printed text would split the page in
    // pagesOf.
    addFirmClient(c, "C002", "Vasu\x0C" "Dev & Sons", QVariant(), "Near Old Fort");
    addFirmTrade(c, {.orderNo = "1234567890123456", .tradeNo = "12345678901", .exchange = ex});
    addFirmTrade(c, {.qty = "-1", .price = "101", .brok = "-0.5", .time = "10:05:00", .tradeNo = "5002", .exchange = ex});
    // Two trades of the same minute, inserted with the higher serial first, so that insertion
    // order cannot pass for serial order.
    addFirmTrade(c, {.time = "10:10:00", .tradeNo = "5004", .serial = 900002, .exchange = ex});
    addFirmTrade(c, {.time = "10:10:00", .tradeNo = "5003", .serial = 900001, .exchange = ex});
    // With the four GOLD trades this makes 21, more than either the 16 body lines of MCX or the 14
    // of NCDEX. Even numbers buy and odd ones sell.
    for (int i = 0; i < 17; ++i)
        addFirmTrade(c, {.contract = "SILVER", .qty = i % 2 ? "-3" : "3", .price = "70000.125", .brok = "2.5",
                         .time = QString("11:%1:00").arg(i, 2, 10, QLatin1Char('0')),
                         .tradeNo = QString::number(6000 + i), .exchange = ex});
    addBill(c, "C001", kNoteDay, "DLYMTM", ex);
    addFirmTrade(c, {.client = "C002", .contract = "COPPER", .qty = "5", .price = "800.455", .brok = "0", .exchange = ex});
    addFirmTrade(c, {.client = "C002", .contract = "COPPER", .qty = "-5", .price = "801", .brok = "0.75",
                     .time = "12:00:00", .exchange = ex});
    addBill(c, "C002", kNextDay, "DLYMTM", ex);
    // The register is filled once the trades of C001 and C002 are in. C002's note of the second
    // day has only a bill behind it and is then added by hand with serial 3.
    contract_notes::FillContractRegister(c.session(), ex, kNoteDay, kNextDay);
    addFirmNote(c, "C002", "2024/0000000003", 3, kNextDay, ex);
}

// Call it after buildFixture: the note number 4 follows the three made there, and C003's rows are
// then not present when the register is filled.
void growFixture(TestCompany& c, const QString& exchange) {
    const QString ex = exchange;
    const QString longName = "CRUDEOILMINI-19JUL2024-FUT-XYZ";  // 30 characters
    addFirmClient(c, "C003", "Kiran Metals", "4 Foundry Road", "Andheri East", " ABCDE5678G");
    addFirmTrade(c, {.client = "C003", .contract = longName, .qty = "2.5", .price = "6500.25", .brok = "1.5",
                     .time = "09:30:00", .exchange = ex});
    addFirmTrade(c, {.client = "C003", .contract = longName, .qty = "3", .price = "6501", .brok = "1.5",
                     .time = "09:31:00", .exchange = ex});
    // Sells the 5.5 bought in the two trades above, under numbers longer than their printed
    // columns.
    addFirmTrade(c, {.client = "C003", .contract = longName, .qty = "-5.5", .price = "6510.5", .brok = "2.75",
                     .time = "09:32:00", .orderNo = "123456789012", .tradeNo = "1234567890", .exchange = ex});
    // Fourteen more make 17 trades, one over a full MCX body and three over a full NCDEX one.
    for (int i = 0; i < 14; ++i)
        addFirmTrade(c, {.client = "C003", .contract = "ZINC", .qty = i % 2 ? "-1" : "1", .price = "250.125",
                         .brok = "0.35", .time = QString("13:%1:00").arg(i, 2, 10, QLatin1Char('0')),
                         .tradeNo = QString::number(7000 + i), .exchange = ex});
    // Written out here because addBill sets no TAX1 or STAX_TAX1. The amounts all differ, so a
    // figure in the wrong column shows.
    insertRow(c, "COBILL", {{"BDATE", kNoteDay}, {"CLIENTID", "C003"}, {"EXCHANGE", ex}, {"BILLTYPE", "DLYMTM"},
                            {"BILLNO", "DLYMTM/C003"}, {"STAX", "3.01"}, {"NSETAX", "4.02"}, {"STAX_TURN", "0.5"},
                            {"STAMP", "6.03"}, {"STAX_STAMP", "0.6"}, {"TAX1", "7.04"}, {"STAX_TAX1", "0.7"}});
    addFirmNote(c, "C003", "2024/0000000004", 4, kNoteDay, ex);
}

QByteArray noteText(const contract_notes::FirmNoteLayout& layout, const std::vector<FirmTrade>& trades,
                    const std::optional<Values>& billCharges, const QString& exchange) {
    TestCompany c;
    addFirmClient(c, "C001", "Asha Traders", "12 Market Lane");
    // Each trade is copied so its exchange can be replaced; whatever exchange the caller set in it
    // is overridden.
    for (FirmTrade t : trades) {
        t.exchange = exchange;
        addFirmTrade(c, t);
    }
    // No value means no bill row at all. An empty list still writes the row, with none of the
    // charge columns given.
    if (billCharges) {
        Values bill = {{"BDATE", kNoteDay}, {"CLIENTID", "C001"}, {"EXCHANGE", exchange}, {"BILLTYPE", "DLYMTM"},
                       {"BILLNO", "DLYMTM/C001"}};
        bill.insert(bill.end(), billCharges->begin(), billCharges->end());
        insertRow(c, "COBILL", bill);
    }
    addFirmNote(c, "C001", "2024/0000000001", 1, kNoteDay, exchange);
    return contract_notes::FirmNotesText(c.session(), {.exchange = exchange, .from = kNoteDay, .to = kNoteDay},
                                         layout);
}

// The same five amounts that addBill writes.
const Values kBillCharges = {{"STAX", "1.11"}, {"NSETAX", "2.22"}, {"STAX_TURN", "0.33"}, {"STAMP", "4.44"},
                             {"STAX_STAMP", "0.55"}};

QByteArray pageCaseText(const contract_notes::FirmNoteLayout& layout, int gold, int silver, bool bill,
                        const QString& exchange) {
    std::vector<FirmTrade> trades;
    // The index becomes the minute, 10:00:00, 10:01:00 and so on, so time order is list order with
    // GOLD first. Times stay valid up to 60 trades in all. The trades are all purchases, with the
    // default numbers.
    for (int i = 0; i < gold + silver; ++i)
        trades.push_back({.contract = i < gold ? "GOLD" : "SILVER",
                          .time = QString("10:%1:00").arg(i, 2, 10, QLatin1Char('0'))});
    return noteText(layout, trades, bill ? std::optional<Values>(kBillCharges) : std::nullopt, exchange);
}

QList<QByteArray> pagesOf(const QByteArray& text) {
    // A form feed stands on a line of its own, so "A\r\n\f\r\nB\r\n\f\r\n" splits into "A\r\n",
    // "\r\nB\r\n" and "\r\n". The last piece is only the end of the closing form-feed line and is
    // dropped, leaving two pages.
    QList<QByteArray> pages = text.split('\f');
    if (!pages.isEmpty() && pages.last() == "\r\n") pages.removeLast();
    for (QByteArray& p : pages)
        if (p.startsWith("\r\n") && &p != &pages.first()) p.remove(0, 2);  // the form-feed line's own end
    return pages;
}

QList<QByteArray> linesOf(const QByteArray& page) {
    QList<QByteArray> lines = page.split('\n');
    // The page must end with a line end: the piece after the last \n is dropped, whatever it
    // holds.
    lines.removeLast();
    // Takes off the \r, so each line has to end in \r\n. A blank line becomes empty, which the
    // fill count relies on.
    for (QByteArray& l : lines) l.chop(1);
    return lines;
}

}  // namespace tarvex::test
