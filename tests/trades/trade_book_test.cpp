/*
 * Checks the free functions that turn exchange files into trade book rows, on values written out
 * in the tests, without a database or a window. Contract names, signed quantities and mirror legs
 * come first, then staging names, dates and numbers. Two tests split raw bytes into numbered
 * lines, and the last looks up which reader serves an exchange and file type. Several tests walk a
 * table of cases.
 */
#include "trades/client_mapping.h"
#include "trades/reader.h"
#include "trades/tokenizer.h"
#include "trades/trade_book.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::trades;

// The name is instrument, symbol and an upper-case ddMMMyyyy expiry with nothing between them, so
// the expiry is the last nine characters whatever the symbol's length.
TEST(TradeBook, ContractNamesAreCompleteWhateverTheSymbolsLength) {
    EXPECT_EQ(TradeContractName("FUTCOM", "GOLD", QDate(2010, 2, 5)), "FUTCOMGOLD05FEB2010");
    EXPECT_EQ(TradeContractName("FUTCOM", "GOLDGUINEA", QDate(2010, 1, 29)), "FUTCOMGOLDGUINEA29JAN2010");
}

// The book's quantity is the file's, never rounded to whole units (2.5 as 2 lost half a lot); a sale is negative.
TEST(TradeBook, AQuantityKeepsItsFractionAndASaleIsNegative) {
    const struct {
        const char* text;
        bool purchase;
        const char* expected;
    } cases[] = {{"2.5", true, "2.5"}, {"0.5", true, "0.5"}, {"3.5", false, "-3.5"}, {"5", false, "-5"}, {"0", false, "0"}};
    for (const auto& k : cases)
        EXPECT_EQ(SignedQuantity(Decimal::fromText(k.text), k.purchase).toExactText(), k.expected) << k.text;
}

TEST(TradeBook, AMirrorBalancesItsTrade) {
    BookRow trade;
    trade.qty = Decimal::fromInteger(-5);
    trade.tradePrice = Decimal::fromText("100.25");
    trade.multiplier = Decimal::fromInteger(10);
    trade.clientCode = "C1";
    trade.trnBrok = Decimal::fromText("12.5");
    trade.brokRound = Decimal::fromText("0.25");
    trade.buySellInd = "2";
    const BookRow mirror = MirrorOf(trade, "CLR");
    EXPECT_EQ(mirror.qty.toExactText(), "5");
    EXPECT_EQ(mirror.clientCode, "CLR");
    EXPECT_TRUE(mirror.trnBrok.isZero());
    EXPECT_TRUE(mirror.brokRound.isZero());
    EXPECT_EQ(mirror.buySellInd, "1");
    // The sum holds because just the quantity changes sign: -5 x 100.25 x 10 = -5012.5 for the
    // trade and +5012.5 for the mirror. Price and multiplier must therefore be copied over.
    EXPECT_EQ((*TradeValue(trade) + *TradeValue(mirror)).toExactText(), "0");
    EXPECT_EQ(TradeValue(trade)->toExactText(), "-5012.5");
    // Without a multiplier there is no value at all, rather than 0, which would read as a trade
    // worth nothing.
    trade.multiplier.reset();
    EXPECT_FALSE(TradeValue(trade).has_value());
    EXPECT_EQ(OppositeSide("B"), "");
}

TEST(TradeBook, StagingNamesAreLettersThenARealDay) {
    EXPECT_EQ(StagingTableName("DGCX", QDate(2010, 1, 15)).value_or("-"), "DGCX15012010");
    EXPECT_EQ(StagingTableName("NCDEX", QDate(2010, 1, 5)).value_or("-"), "NCDEX05012010");
    for (const char* prefix : {"DG X", "DG;DROP", "", "dgcx", "DG1"})
        EXPECT_FALSE(StagingTableName(prefix, QDate(2010, 1, 15))) << prefix;
    EXPECT_FALSE(StagingTableName("DGCX", QDate()));
    EXPECT_FALSE(IsStagingTableName("DGCX31022010"));
}

TEST(TradeBook, FileDatesInTheirStatedForms) {
    // The mask fixes order and separator: 29-01-2010 is a day under DD_MM_YYYY but none under
    // MM_DD_YYYY, where 29 would be the month. Two-digit years land in the 2000s here. An invalid
    // QDate in the last column stands for text that must be refused.
    const struct {
        const char* text;
        DateMask mask;
        QDate expected;
    } cases[] = {
        {"05FEB2010", DateMask::DDMONYYYY, QDate(2010, 2, 5)},
        {"05feb10", DateMask::DDMONYYYY, QDate(2010, 2, 5)},
        {"15 JAN 2010", DateMask::DD_MON_YYYY, QDate(2010, 1, 15)},
        {"05-FEB-2010", DateMask::DD_MON_YYYY_D, QDate(2010, 2, 5)},
        {"20100129", DateMask::YYYYMMDD, QDate(2010, 1, 29)},
        {"01-29-2010", DateMask::MM_DD_YYYY, QDate(2010, 1, 29)},
        {"29-01-2010", DateMask::DD_MM_YYYY, QDate(2010, 1, 29)},
        {"29/01/10", DateMask::DD_MM_YYYY_S, QDate(2010, 1, 29)},
        {"31FEB2010", DateMask::DDMONYYYY, QDate()},
        {"15-JAN-2010", DateMask::DD_MON_YYYY, QDate()},
        {"29-01-2010", DateMask::MM_DD_YYYY, QDate()},
        {"", DateMask::YYYYMMDD, QDate()},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ParseFileDate(k.text, k.mask).value_or(QDate()), k.expected) << k.text;
}

TEST(TradeBook, PiecesNumbersAndCtclIds) {
    // Pieces count from 0 and both bounds are included, so 1 to 3 of X-1-2-3-9 join as 123; the
    // shorter text below has no piece 3 and gives nothing instead of 12.
    EXPECT_EQ(JoinPieces("X-1-2-3-9", '-', 1, 3).value_or("-"), "123");
    EXPECT_FALSE(JoinPieces("X-1-2", '-', 1, 3));
    EXPECT_EQ(WholeNumberText(" 000123 ").value_or("-"), "123");
    EXPECT_FALSE(WholeNumberText("12a"));
    EXPECT_FALSE(ExactNumber("1..2"));
    EXPECT_EQ(ExactNumber(" -16500.50")->toExactText(), "-16500.5");
    const struct {
        const char* in;
        // In these cases an upper-case G starts the id and up to nine characters are kept from it;
        // without one the first two characters stay, which is why 1g23 gives 1g.
        const char* out;
    } ctcl[] = {{"12G3456789012", "G34567890"}, {"123456", "12"}, {"AG1", "G1"}, {"", ""}, {"1g23", "1g"}};
    for (const auto& k : ctcl) EXPECT_EQ(NormalisedCtclId(k.in), k.out) << k.in;
}

TEST(TradeBook, SplitsLinesOfWindows1252Text) {
    // The byte e9 is an e-acute in Windows-1252. The blank third line is kept, so c still carries
    // the number 4 it has in the file.
    const std::vector<TextLine> lines = SplitTradeText("a,\xe9\r\nb\n\nc");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, QString::fromUtf8("a,\u00e9"));
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[3].number, 4);
}

// A large file is decoded in stretches: every line once, numbered on, whatever stretch it falls in.
TEST(TradeBook, ALargeFileSplitsIntoTheSameNumberedLines) {
    QByteArray bytes;
    const int count = 400000;  // about 10 MB: more than one stretch
    for (int i = 1; i <= count; ++i) {
        // The tail of 0 to 6 letters and the mixed line ends vary the line lengths, so a border
        // between stretches has no fixed place in a line.
        bytes += "trade " + QByteArray::number(i) + ",\xe9" + QByteArray(i % 7, 'x');
        bytes += i % 3 ? "\r\n" : "\n";
    }
    bytes += "last";
    const std::vector<TextLine> lines = SplitTradeText(bytes);
    ASSERT_EQ(lines.size(), static_cast<size_t>(count) + 1);
    for (int i = 1; i <= count; ++i) {
        const TextLine& line = lines[static_cast<size_t>(i - 1)];
        ASSERT_EQ(line.number, i);
        ASSERT_EQ(line.text, "trade " + QString::number(i) + QString::fromUtf8(",\u00e9") + QString(i % 7, 'x'));
    }
    EXPECT_EQ(lines.back().text, "last");
    EXPECT_EQ(lines.back().number, count + 1);
}

TEST(Dispatch, TheWindowsTableOfReaders) {
    // An empty reader name means the combination has none. Matching is case-sensitive (dgcx finds
    // nothing), and the two flags redirect some pairs: DGCX with Csv File goes to WMIT once odin
    // is set.
    const struct {
        const char* exchange;
        const char* fileType;
        bool odin, software;
        const char* reader;
    } cases[] = {
        {"DGCX", "Csv File", false, false, "mcximportCSV"},
        {"DGCX", "Csv File", true, false, "WMIT"},
        {"CME", "Csv File", false, false, "custom"},
        {"SGX", "Text File", false, false, "mcximportTXT"},
        {"BFX", "Text File", false, false, "bfxcsvimp"},
        {"VTQ", "Text-M", false, false, "mcxnewimptxt"},
        {"DG", "New Csv", false, false, "newcsvimp"},
        {"NDF", "New Csv-R", false, false, "newcsv"},
        {"NDF", "Mannual", false, false, "ndf"},
        {"NDF", "Mannual", false, true, "ndfsoft"},
        {"DGCX", "Mannual", false, true, "MANUALCSV"},
        {"DGCX", "EOS", false, false, "eosimp"},
        {"DGCX", "Open_New", false, false, "OPEN_NEW"},
        {"NCDEX", "Text File", false, false, "NcdeximportTXT"},
        {"NCDEX", "Csv File", false, false, "ncdexdirectimportCSV"},
        {"NCDEX", "EOS", false, false, ""},
        {"MCX", "Csv File", false, false, ""},
        {"dgcx", "Csv File", false, false, ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(DispatchReaderName(k.exchange, k.fileType, k.odin, k.software), k.reader)
            << k.exchange << " " << k.fileType;
    // Looking a reader up by its name must give back that same object, so two readers sharing a
    // name would fail here.
    for (const Reader* r : Readers()) EXPECT_EQ(FindReader(r->name), r);
}
