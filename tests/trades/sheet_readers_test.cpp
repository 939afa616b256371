#include "import_fixture.h"

#include "trades/readers/readers.h"
#include "trades/trade_entry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// The book's rows as text; an empty column is NULL and drops out.
// A second import of the same file books nothing: every line is a reject.
void importSheetTwice(TestCompany& c, const trades::ImportRequest& r, int legs, int rejectsOfTheFirst) {
    const trades::ImportResult first = runImport(c, r);
    ASSERT_TRUE(first.completed) << first.message.toStdString();
    EXPECT_EQ(first.staged, legs);
    EXPECT_EQ(first.rejected, rejectsOfTheFirst);
    const long long rows = rowCount(c, "COTRNMAST");
    EXPECT_EQ(rows, 2 * legs);
    const trades::ImportResult again = runImport(c, r);
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, legs + rejectsOfTheFirst);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), rows);
}

// U1 is CL1's terminal; C100 an account; X9 nothing at all.
void fileMasters(TestCompany& c) {
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"CL1", "C100"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1");
}

}  // namespace

TEST(SheetReaders, FileTypesDispatchToTheirReaders) {
    for (const auto& [fileType, reader] : {std::pair{"R", "Tolmerk_new"}, std::pair{"Open_New", "OPEN_NEW"}, std::pair{"Mannual", "MANUALCSV"}, std::pair{"B", "BTMK"}}) {
        const QString name = trades::DispatchReaderName("DGCX", fileType, false, false);
        EXPECT_EQ(name, reader);
        ASSERT_NE(trades::FindReader(name), nullptr) << reader;
        EXPECT_EQ(trades::FindReader(name)->fileType, fileType);
    }
}

// "FUTURE" lines only; order number and signed quantity tell a repeat, whatever the trade time; a sale of the same
// size under one order number is a trade of its own.
TEST(RReader, BuildsContractNamesListsMissingOnesAndRejectsRepeats) {
    TestCompany c;
    fileMasters(c);
    addContractRow(c, "DGCX", "FUTCOMGOLD29MAR2010", "100");
    const trades::ImportRequest r = request("DGCX", "05-03-2010", "R", "r_05032010.csv");
    importSheetTwice(c, r, 4, 1);
    EXPECT_EQ(booked(c, ", ORDERNO, SECURITYNAME, TRADE_TIME, USERID, trim_scale(MULTIPLIER)"),
              (QStringList{"C100 2 11111 715 FUTCOMGOLD29MAR2010 10:00:01 C100 100",
                           // 3.5 sold is -4; the terminal's client
                           "CL1 -4 11111 716 FUTCOMSILVER28APR2010 10:00:02 U1",
                           "C100 -2 11111 715 FUTCOMGOLD29MAR2010 10:00:03 C100 100",
                           // neither terminal nor account: no client, booked all the same
                           "- 1 11111 718 FUTCOMGOLD29MAR2010 10:00:06 X9 100",
                           "CLR -2 11111 715 FUTCOMGOLD29MAR2010 10:00:01 C100 100",
                           "CLR 4 11111 716 FUTCOMSILVER28APR2010 10:00:02 U1",
                           "CLR 2 11111 715 FUTCOMGOLD29MAR2010 10:00:03 C100 100",
                           "CLR -1 11111 718 FUTCOMGOLD29MAR2010 10:00:06 X9 100"}));
    const trades::ImportResult again = runImport(c, r);
    ASSERT_EQ(again.missingContracts.size(), 1u);
    EXPECT_EQ(again.missingContracts[0].contract, "FUTCOMSILVER28APR2010");
    EXPECT_EQ(again.missingContracts[0].expiry, QDate(2010, 4, 28));
}

TEST(RReader, OtherDateRefusesAndTheBranchListKeepsLinesOut) {
    TestCompany c;
    fileMasters(c);
    const trades::ImportResult refused = runImport(c, request("DGCX", "04-03-2010", "R", "r_05032010.csv"));
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message, "File Doesn't belong to given date");
    EXPECT_FALSE(tableExists(c, "DGCX04032010"));

    // Only branch B1 is listed: the B2 line is neither staged nor a reject.
    addTerminal(c, "DGCX", "B1", {}, {}, {}, "A");
    const trades::ImportResult filtered = runImport(c, request("DGCX", "05-03-2010", "R", "r_05032010.csv"));
    ASSERT_TRUE(filtered.completed) << filtered.message.toStdString();
    EXPECT_EQ(filtered.staged, 3);
    EXPECT_EQ(filtered.rejected, 1);
}

// The header is dropped unread, though it looks like a trade of another day; "F" lines only; the order number and
// quantity tell a repeat.
TEST(OpenNewReader, DropsTheHeaderAndBooksTheFuturesLinesOnce) {
    TestCompany c;
    fileMasters(c);
    addContractRow(c, "DGCX", "FUTCOMGOLD30JUN2010", "100");
    importSheetTwice(c, request("DGCX", "05-03-2010", "Open_New", "open_new_05032010.csv"), 3, 1);
    EXPECT_EQ(booked(c, ", ORDERNO, SYMBOL, SECURITYNAME, TRADE_TIME, USERID, trim_scale(MULTIPLIER)"),
              (QStringList{"C100 2 1 123 gold FUTCOMGOLD30JUN2010 100", "C100 -2 1 124 GOLD FUTCOMGOLD30JUN2010 100",
                           "- -2 1 125 SILVER FUTCOMSILVER28APR2010", "CLR -2 1 123 gold FUTCOMGOLD30JUN2010 100",
                           "CLR 2 1 124 GOLD FUTCOMGOLD30JUN2010 100", "CLR 2 1 125 SILVER FUTCOMSILVER28APR2010"}));

    TestCompany other;
    fileMasters(other);
    const trades::ImportResult refused = runImport(other, request("DGCX", "06-03-2010", "Open_New", "open_new_05032010.csv"));
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message, "File Doesn't belong to given date");
    EXPECT_EQ(rowCount(other, "COTRNMAST"), 0);
}

// The day's DGCX and NDF lines as written; a sheet's own repeats are trades, a second import books nothing more.
TEST(ManualSheetReader, BooksTheDaysLinesWithSignedQuantities) {
    TestCompany c;
    fileMasters(c);
    addContractRow(c, "DGCX", "FUTCOMGOLD29MAR2010", "100");
    const trades::ImportRequest r = request("DGCX", "05-03-2010", "Mannual", "manual_05032010.csv");
    importSheetTwice(c, r, 5, 0);
    EXPECT_EQ(booked(c, ", ORGCLIENTID, SECURITYNAME, TRADE_DATE, trim_scale(TRADEPRICE), trim_scale(MULTIPLIER)"),
              (QStringList{"C100 2 111111 C100 FUTCOMGOLD29MAR2010 2010-03-05 16500 100",
                           "C100 -3 111111 C100 FUTCOMGOLD29MAR2010 2010-03-05 16510 100",
                           // no client code: the pro code
                           "PRO 1 111111 FUTCOMSILVER28APR2010 2010-03-05 250",
                           "- 0 111111 X9 FUTCOMGOLD29MAR2010 2010-03-05 16520 100",
                           "C100 2 111111 C100 FUTCOMGOLD29MAR2010 2010-03-05 16500 100",
                           "CLR -2 111111 C100 FUTCOMGOLD29MAR2010 2010-03-05 16500 100",
                           "CLR 3 111111 C100 FUTCOMGOLD29MAR2010 2010-03-05 16510 100",
                           "CLR -1 111111 FUTCOMSILVER28APR2010 2010-03-05 250",
                           "CLR 0 111111 X9 FUTCOMGOLD29MAR2010 2010-03-05 16520 100",
                           "CLR -2 111111 C100 FUTCOMGOLD29MAR2010 2010-03-05 16500 100"}));
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(BUYSELLIND, '' ORDER BY TRN_QTY) FROM " + c.table("DGCX05032010")),
              "SBBBB");

    const trades::ImportResult none = runImport(c, request("DGCX", "07-03-2010", "Mannual", "manual_05032010.csv"));
    ASSERT_TRUE(none.completed) << none.message.toStdString();
    EXPECT_EQ(none.message, trades::kNoTradesOfDateMessage);
    EXPECT_EQ(none.staged, 0);
}

// A sheet read again books nothing, under any name; another sheet of the day books every line, one identical to a
// line of the first included. Without order numbers in the sheet, its trades are never duplicates of each other.
TEST(ManualSheetReader, TheSameSheetBooksOnceAndAnotherSheetBooksWhole) {
    TestCompany c;
    fileMasters(c);
    QFile original(tradeFixture("manual_05032010.csv"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray sheet = original.readAll();
    QTemporaryDir dir;
    const auto written = [&](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        return file.fileName();
    };
    trades::ImportRequest r = request("DGCX", "05-03-2010", "Mannual", "manual_05032010.csv");
    ASSERT_TRUE(runImport(c, r).completed);
    const long long rows = rowCount(c, "COTRNMAST");
    EXPECT_EQ(rows, 10);

    r.file = written("copy.csv", sheet);
    const trades::ImportResult copy = runImport(c, r);
    ASSERT_TRUE(copy.completed) << copy.message.toStdString();
    EXPECT_EQ(copy.staged, 0);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), rows);

    // The later sheet's price line differs; its other lines are those of the first sheet.
    r.file = written("later.csv", QByteArray(sheet).replace(",X9,GOLD MAR10,0,16520,", ",X9,GOLD MAR10,0,16521,"));
    const trades::ImportResult later = runImport(c, r);
    ASSERT_TRUE(later.completed) << later.message.toStdString();
    EXPECT_EQ(later.staged, 5);
    EXPECT_EQ(later.rejected, 0);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 2 * rows);

    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST") + " WHERE ORDERNO IS NOT NULL").toLongLong(), 0);
    EXPECT_TRUE(trades::DuplicateTrades(c.session(), "DGCX", QDate(2010, 3, 5)).empty());
}

// One line without expiry refuses the sheet before anything is staged; each client and symbol is listed once.
TEST(ManualSheetReader, LinesWithoutExpiryAreListedAndNothingIsStaged) {
    TestCompany c;
    fileMasters(c);
    const trades::ImportResult r = runImport(c, request("DGCX", "05-03-2010", "Mannual", "manual_no_expiry_05032010.csv"));
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.message, "Open Following Contracts  ,Then Imp Again ");
    QStringList listed;
    for (const auto& m : r.missingContracts) listed << m.contract + ' ' + m.symbol + ' ' + m.expiryText;
    EXPECT_EQ(listed, (QStringList{"C100 SILVER PR10", "C200 GOLD AR10"}));
    EXPECT_FALSE(tableExists(c, "DGCX05032010"));
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
}

namespace {

void addExpiryCode(TestCompany& c, const QString& code, const QString& symbol, const QString& date) {
    c.db().exec("INSERT INTO " + c.table("EXPMASTER") + " (EXPCODE, EXSYMBOL, EXPIRYDATE) VALUES ($1::text, $2::text, $3::date)",
                {code, symbol, date});
}

void bMasters(TestCompany& c) {
    fileMasters(c);
    addExchange(c, "SGX", "SCLR", "SPRO");
    addTerminal(c, "SGX", "U1", "CL1");
    // C100's only mapping row carries a CTCL id: its trades go by the import basis.
    addTerminal(c, "DGCX", "C100", "CL1", {}, "ZZ");
    addExpiryCode(c, "MAR10", "GOLD", "2010-03-29");
    c.db().exec("INSERT INTO " + c.table("SYMBOLMST") + " (SYMBOL1, SYMBOL2, EXCHANGE) VALUES ('SGOLD', 'GOLD', 'SGX')");
}

}  // namespace

// DGCX takes its own lines and those without exchange; the expiry code is matched in upper case without blanks,
// and an unknown one leaves the contract without expiry. The user id is kept trimmed.
TEST(BReader, DgcxTakesItsOwnLinesAndFindsExpiriesByCode) {
    TestCompany c;
    bMasters(c);
    importSheetTwice(c, request("DGCX", "05-03-2010", "B", "b_05032010.csv"), 3, 0);
    EXPECT_EQ(booked(c, ", USERID, SYMBOL, SECURITYNAME, EXPIRYDATE"),
              (QStringList{"C100 2 111111 C100 GOLD FUTCOMGOLD29MAR2010 2010-03-29", "C100 -1 111111 C100 GOLD FUTCOMGOLD",
                           "C100 2 111111 C100 GOLD FUTCOMGOLD29MAR2010 2010-03-29",
                           "CLR -2 111111 C100 GOLD FUTCOMGOLD29MAR2010 2010-03-29", "CLR 1 111111 C100 GOLD FUTCOMGOLD",
                           "CLR -2 111111 C100 GOLD FUTCOMGOLD29MAR2010 2010-03-29"}));
}

// SGX takes every line but DGCX's, its symbols mapped; an unmapped symbol (GOLD, SNONE) is left empty.
TEST(BReader, SgxMapsItsSymbolsThroughTheSymbolMaster) {
    TestCompany c;
    bMasters(c);
    importSheetTwice(c, request("SGX", "05-03-2010", "B", "b_05032010.csv"), 3, 0);
    EXPECT_TRUE(tableExists(c, "SGX05032010"));
    EXPECT_EQ(booked(c, ", SYMBOL, SECURITYNAME, EXCHANGE"),
              (QStringList{"CL1 -3 111111 GOLD FUTCOMGOLD29MAR2010 SGX", "C100 -1 111111 FUTCOM SGX",
                           "- 1 111111 FUTCOM SGX", "CLR 3 111111 GOLD FUTCOMGOLD29MAR2010 SGX",
                           "CLR 1 111111 FUTCOM SGX", "CLR -1 111111 FUTCOM SGX"}));
}

// A symbol the symbol master does not map is empty and finds no expiry, also where the calendar holds a row of the
// same code without symbol.
TEST(BReader, AnUnmappedSymbolFindsNoExpiryOfACalendarRowWithoutSymbol) {
    TestCompany c;
    bMasters(c);
    addExpiryCode(c, "MAR10", {}, "2010-03-31");
    const trades::ImportResult result = runImport(c, request("SGX", "05-03-2010", "B", "b_05032010.csv"));
    ASSERT_TRUE(result.completed) << result.message.toStdString();
    EXPECT_EQ(booked(c, ", SYMBOL, SECURITYNAME, EXPIRYDATE").mid(0, 3),
              (QStringList{"CL1 -3 111111 GOLD FUTCOMGOLD29MAR2010 2010-03-29", "C100 -1 111111 FUTCOM",
                           "- 1 111111 FUTCOM"}));
}

namespace {

void addClosingPrice(TestCompany& c, const QString& day, const QString& contract, const QString& exchange) {
    c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") + " (WDATE, CONTNAME, CLOSPRICE, EXCHANGE) VALUES ($1::date, $2::text, 1, $3::text)",
                {day, contract, exchange});
}

QStringList closingPrices(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT WDATE::text || ' ' || CONTNAME || ' ' || trim_scale(CLOSPRICE)::text || ' ' ||"
                                    " EXCHANGE || ' ' || COALESCE(EXPIRYDATE::text, '-') FROM " + c.table("CODAILYPRICE") +
                                    " ORDER BY WDATE, EXCHANGE, CONTNAME"))
        out << r.text(0);
    return out;
}

}  // namespace

// The day's NDF prices become the sheet's distinct contract and price rows; other days and exchanges stay.
TEST(NdfSheetReader, ReplacesTheDaysClosingPricesAndBooksTheTrades) {
    TestCompany c;
    fileMasters(c);
    addExchange(c, "NDF", "CLR", "PRO");
    addClosingPrice(c, "2010-03-05", "FUTCOMOLD29MAR2010", "NDF");
    addClosingPrice(c, "2010-03-05", "FUTCOMOLD29MAR2010", "DGCX");
    addClosingPrice(c, "2010-03-04", "FUTCOMOLD29MAR2010", "NDF");
    ASSERT_EQ(trades::DispatchReaderName("NDF", "Mannual", false, false), "ndf");
    importSheetTwice(c, request("NDF", "05-03-2010", "Mannual", "ndf_05032010.csv"), 3, 0);
    EXPECT_EQ(booked(c, ", SECURITYNAME, EXCHANGE").mid(0, 3),
              (QStringList{"C100 2 111111 FUTCOMINR29MAR2010 NDF", "C100 -1 111111 FUTCOMINR29MAR2010 NDF",
                           "- 3 111111 FUTCOMKRW29MAR2010 NDF"}));
    const QStringList replaced{"2010-03-04 FUTCOMOLD29MAR2010 1 NDF -", "2010-03-05 FUTCOMOLD29MAR2010 1 DGCX -",
                               "2010-03-05 FUTCOMINR29MAR2010 44.12346 NDF 2010-03-29",
                               "2010-03-05 FUTCOMKRW29MAR2010 1151.5 NDF 2010-03-29"};
    EXPECT_EQ(closingPrices(c), replaced);

    // A refused sheet and a sheet without lines of the day leave the prices as they were.
    const trades::ImportResult refused = runImport(c, request("NDF", "05-03-2010", "Mannual", "ndf_no_expiry_05032010.csv"));
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message, trades::kMissingExpiriesMessage);
    addClosingPrice(c, "2010-03-07", "FUTCOMOLD29MAR2010", "NDF");
    const trades::ImportResult none = runImport(c, request("NDF", "07-03-2010", "Mannual", "ndf_05032010.csv"));
    ASSERT_TRUE(none.completed) << none.message.toStdString();
    EXPECT_EQ(none.message, trades::kNoTradesOfDateMessage);
    EXPECT_EQ(closingPrices(c), replaced + QStringList{"2010-03-07 FUTCOMOLD29MAR2010 1 NDF -"});
}

// "Software" ticked: the symbol from two fields, a side word beginning "S" sells, "B" buys; a line priced 0 is
// no trade and a line without expiry is booked without one.
TEST(NdfSoftwareSheetReader, BooksTheSheetsPricedLines) {
    TestCompany c;
    fileMasters(c);
    addExchange(c, "NDF", "CLR", "PRO");
    addTerminal(c, "NDF", "U1", "CL1");
    trades::ImportRequest r = request("NDF", "05-03-2010", "Mannual", "ndfsoft_05032010.csv");
    r.software = true;
    ASSERT_EQ(trades::DispatchReaderName("NDF", "Mannual", false, true), "ndfsoft");
    importSheetTwice(c, r, 3, 0);
    EXPECT_EQ(booked(c, ", SYMBOL, SECURITYNAME, USERID").mid(0, 3).join(" | ").toStdString(),
              "C100 -2 111111 USDINR FUTCOMUSDINR29MAR2010 C100 | CL1 3 111111 USDINR FUTCOMUSDINR29MAR2010 U1 | "
              "PRO 1 111111 USDKRW FUTCOMUSDKRW");
}

// The software sheet's count shows every line of the day, a line priced 0 among them though it is not booked.
TEST(NdfSoftwareSheetReader, CountsTheDaysLinesPricedOrNot) {
    TestCompany c;
    addExchange(c, "NDF", "CLR", "PRO");
    trades::ImportRequest r = request("NDF", "05-03-2010", "Mannual", "ndfsoft_05032010.csv");
    r.software = true;
    struct : trades::ImportProgress {
        QList<int> shown;
        void lines(int count) override { shown << count; }
    } progress;
    const trades::ImportResult result = trades::RunTradeImport(c.session(), r, progress, services(c));
    ASSERT_TRUE(result.completed) << result.message.toStdString();
    EXPECT_EQ(result.staged, 3);
    EXPECT_EQ(progress.shown, QList<int>{4});
}

// The "R" layout reads its terminal field (the 14th) only for the valid-terminal list: lines of 12 or 13 fields
// are trades, and a shorter one is refused by its count.
TEST(RLayout, LinesOfTwelveOrMoreFieldsAreTrades) {
    const trades::Reader* reader = trades::FindReader("Tolmerk_new");
    ASSERT_NE(reader, nullptr);
    const QString full = "1,A-07-1-5,GOLD,03/29/2010 10:00:01,x,FUTURE,1,16500.5,2,05-03-2010,x,C100,x,B1";
    const struct {
        int fields;
        bool trade;
        bool filterCode;
    } cases[] = {{14, true, true}, {13, true, false}, {12, true, false}, {11, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fields);
        const trades::ParsedLine parsed = reader->read(full.split(',').mid(0, k.fields), {});
        EXPECT_EQ(parsed.errors.isEmpty(), k.trade) << parsed.errors.join(';').toStdString();
        if (!k.trade) continue;
        ASSERT_EQ(parsed.legs.size(), 1u);
        EXPECT_EQ(parsed.legs[0].row.userId, "C100");
        EXPECT_EQ(parsed.legs[0].filterCode.has_value(), k.filterCode);
    }
}
