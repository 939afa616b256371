/*
 * Checks text laid out for a printer, from one padded value up to the bytes of a whole report.
 * Numbers and texts are aligned in columns, with amounts written to at most 15 significant digits.
 * A TextReport then takes lines, counts those of its current page, turns breaks in data into CR LF
 * and keeps its own printer codes while dropping control characters found in data.
 */
#include "common/text_report.h"

#include <QFile>
#include <QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

struct AlignCase {
    const char* what;
    QString result;
    const char* expected;
};

// A text no longer than the width is filled to width + 1, so even an exact fit keeps one blank
// beside it: 42 to 6 becomes five blanks and two digits, seven characters. A longer text comes
// back unchanged, without that blank.
TEST(TextAlignment, PadsToTheWidthPlusOneAndNeverCuts) {
    // Held in a variable because LeftAlignText pads the string it is given in place.
    QString vov = "VOV";
    const AlignCase cases[] = {
        {"42 to 6", RightAlignNum(42, 6), "     42"},
        {"-7 to 4", RightAlignNum(-7, 4), "   -7"},
        {"length equals width", RightAlignNum(123, 3), " 123"},
        {"longer than width", RightAlignNum(123456, 3), "123456"},
        {"width 0", RightAlignNum(0, 0), "0"},
        {"negative width", RightAlignNum(5, -3), "5"},
        {"largest value", RightAlignNum(2147483647, 12), "   2147483647"},
        {"-234.5 to 8", RightAlignAmount(Decimal::fromText("-234.5"), 8), "   -234.5"},
        {"20 to 4", RightAlignAmount(Decimal::fromInteger(20), 4), "   20"},
        {"12.50 to 5", RightAlignAmount(Decimal::fromText("12.50"), 5), "  12.5"},
        {"amount longer than width", RightAlignAmount(Decimal::fromText("1234567.891"), 4), "1234567.891"},
        {"VOV to 5", LeftAlignText(vov, 5), "VOV   "},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, QString(c.expected));
    }

    const struct {
        int width;
        const char* expected;
    } left[] = {{3, "VOV "}, {2, "VOV"}, {1, "VOV"}, {0, "VOV"}, {6, "VOV    "}};
    for (const auto& c : left) {
        SCOPED_TRACE(c.width);
        QString text = "VOV";
        EXPECT_EQ(LeftAlignText(text, qint16(c.width)), QString(c.expected));
        EXPECT_EQ(text, QString(c.expected));  // the caller's own text is the one padded
    }
    QString empty;
    EXPECT_EQ(LeftAlignText(empty, 2), "   ");
}

// Digits are written plainly while 15 of them cover the whole part, and down to 0.0001; beyond
// that the exponent form starts, with at least two exponent digits. Rounding comes first and can
// push a value over the edge: -999999999999999.5 rounds to a sixteen-digit number and so becomes
// -1E+15.
TEST(TextAlignment, AmountsUseTheStandardConversionOfANumber) {
    const struct {
        Decimal value;
        const char* text;
    } cases[] = {
        {Decimal::fromDouble15(12.5), "12.5"},
        {Decimal::fromDouble15(20), "20"},
        {Decimal::fromDouble15(-0.75), "-0.75"},
        {Decimal::fromDouble15(0.1 + 0.2), "0.3"},  // 15 significant digits hide the binary tail
        {Decimal::fromDouble15(1.005), "1.005"},
        {Decimal::fromDouble15(-0.0), "0"},
        {Decimal::fromDouble15(100000.01), "100000.01"},
        {Decimal::fromDouble15(123456789012345.6), "123456789012346"},
        {Decimal::fromDouble15(1e15), "1E+15"},
        {Decimal::fromDouble15(0.0001), "0.0001"},
        {Decimal::fromDouble15(0.00001), "1E-05"},
        // an exact amount is taken to 15 significant digits, halves away from zero
        {Decimal::fromText("1234567.8901234565"), "1234567.89012346"},
        {Decimal::fromText("-999999999999999.5"), "-1E+15"},
        {Decimal::fromText("-1234567890123456789"), "-1.23456789012346E+18"},
        {Decimal::fromText("0.0000123"), "1.23E-05"},
        {Decimal::fromText("0.000000000001"), "1E-12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(standardNumberText(c.value), QString(c.text));
    }
}

TEST(TextReport, WritesLinesPagesAndPrinterCodesByteForByte) {
    TextReport report(3);
    report.setCondensed(true);
    report.addLine(DoubleStrike("TITLE"));
    report.addLine(QString::fromUtf8("Café €5"));
    EXPECT_EQ(report.linesLeft(), 1);
    EXPECT_FALSE(report.pageFull());
    report.addLine();
    EXPECT_TRUE(report.pageFull());
    // Ending a page writes a form feed on a line of its own that is not counted, so the next page
    // starts at 0.
    report.endPage();
    EXPECT_EQ(report.linesOnPage(), 0);
    report.addLine("two\nlines");
    EXPECT_EQ(report.linesOnPage(), 2);
    report.addLine(Underline("U") + DoubleWidth("W"));
    report.endPage();

    // Literals are split where a hex escape would take in the next character, as with \x80 before
    // 5. The underline piece needs its length of 7 because its last code ends in a zero byte,
    // where a plain C string would stop. The condensed codes \x0F and \x12 frame the whole report,
    // not each page.
    const QByteArray expected = QByteArray("\x0F" "\x1BGTITLE\x1BH\r\n"
                                           "Caf\xE9 \x80" "5\r\n"
                                           "\r\n"
                                           "\x0C\r\n"
                                           "two\r\nlines\r\n")
                                + QByteArray("\x1B-\x01U\x1B-\x00", 7) + QByteArray("\x0EW\x14\r\n"
                                                                                    "\x0C\r\n"
                                                                                    "\x12");
    EXPECT_EQ(report.bytes(), expected);
    EXPECT_EQ(report.pagesEnded(), 2);
}

// A client name stored with printer codes of its own: the codes go, the report's own stay.
TEST(TextReport, DataLosesItsControlCharactersAndTheReportsCodesStay) {
    // The 17 counts bytes, tab included. The escape goes, but the E after it is a printable letter
    // and stays, hence RaviE.
    const QString stored = QString::fromUtf8("Ravi\x1B" "E\x0C Traders\x07\t", 17);
    TextReport report(0);
    report.setCondensed(true);
    report.addLine(DoubleStrike(stored) + " " + stored);
    report.addLine(stored + QString("\nnext"));
    EXPECT_EQ(report.bytes(), QByteArray("\x0F" "\x1BGRaviE Traders\x1BH RaviE Traders\r\n"
                                         "RaviE Traders\r\nnext\r\n\x12"));
}

// CR LF, LF and CR in data each end one line, wherever they stand; a tab beside them still goes.
TEST(TextReport, EachKindOfLineBreakInDataEndsOneLine) {
    // Only CR followed by LF counts as a pair; LF then CR are two breaks with an empty line
    // between. A break at the end of the data adds a line too, because addLine still ends its own.
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\nb", "a\r\nb\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\rb", "a\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb\r\n"},
        {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
        {"\ta\t\r", "a\r\n\r\n"},
        {"\r\n", "\r\n\r\n"},
        {"", "\r\n"},
    };
    for (const auto& [data, written] : cases) {
        TextReport report(0);
        report.addLine(QString::fromLatin1(data));
        EXPECT_EQ(report.bytes(), QByteArray(written)) << data;
        EXPECT_EQ(report.linesOnPage(), QByteArray(written).count("\r\n")) << data;
    }
}

TEST(TextReport, WithoutPagesOrCondensedCodesItIsPlainLines) {
    TextReport report(0);
    for (int i = 0; i < 100; ++i) report.addLine("x");
    EXPECT_FALSE(report.pageFull());
    EXPECT_EQ(report.bytes(), QByteArray("x\r\n").repeated(100));
}

TEST(TextReport, SavingReplacesTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    {
        // Longer than the new report, so that leftover bytes would show. The block closes the file
        // before the save.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'z'));
    }
    TextReport report;
    report.addLine("new");
    ASSERT_TRUE(report.save(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new\r\n"));

    QString error;
    EXPECT_FALSE(report.save(dir.filePath("missing/report.txt"), &error));
    EXPECT_TRUE(error.contains("report.txt"));
}

}  // namespace
}  // namespace tarvex
