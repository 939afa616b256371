/*
 * Checks how delimited text lines become typed rows or refusals. lineOf builds input that is
 * already split, sampleLayout says how to read the fields, and ParseLines joins the two into a
 * ParsedFile with accepted rows in lines and rejected ones in refused. The tests read values back
 * by field name and compare a refusal's number and wording. No file is opened here, so the line
 * numbers are those the tests assign.
 */
#include "common/file_import.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex {
namespace {

// Splits at a comma whatever the layout's separator says, so the two must stay the same. A line of
// spaces is marked blank and keeps an empty field list.
DelimitedLine lineOf(qsizetype number, const QString& text) {
    DelimitedLine line;
    line.number = number;
    line.text = text;
    line.blank = text.trimmed().isEmpty();
    if (!line.blank) line.fields = text.split(u',');
    return line;
}

// A layout of every kind: a date in the first eleven characters, a code cut out of its field, a bounded amount,
// a leading number.
const FileLayout& sampleLayout() {
    // Four fields are enough although a fifth is described, so member may be absent from a line.
    // from counts from 1: XY12345 read from 3 gives 12345.
    static const FileLayout layout{
        .name = "sample",
        .separator = u',',
        .headingLines = 0,
        .fewestFields = 4,
        .dateMask = DateMask::DD_MON_YYYY_D,
        .fields = {{.name = "day", .field = 1, .kind = FileFieldKind::Date, .length = 11},
                   {.name = "code", .field = 2, .kind = FileFieldKind::Text, .from = 3, .length = 10},
                   {.name = "member", .field = 5, .kind = FileFieldKind::Text, .maxLength = 4},
                   {.name = "amount", .field = 3, .kind = FileFieldKind::Amount, .wholeDigits = 14},
                   {.name = "count", .field = 4, .kind = FileFieldKind::Val}},
    };
    return layout;
}

TEST(FileImport, GoodLinesBecomeTypedRowsWithTheirNumbers) {
    const ParsedFile parsed = ParseLines(sampleLayout(), {lineOf(1, "05-JAN-2010 09:00,XY12345,1234.56,3 lots"),
                                                          lineOf(2, "05-jan-2010,ABCDEFGHIJKLMN,,x")});
    ASSERT_TRUE(parsed.refused.empty());
    ASSERT_EQ(parsed.lines.size(), 2u);
    const ImportedLine& first = parsed.lines[0];
    EXPECT_EQ(first.number(), 1);
    EXPECT_EQ(first.line(), "05-JAN-2010 09:00,XY12345,1234.56,3 lots");
    EXPECT_EQ(first.date("day"), QDate(2010, 1, 5));
    EXPECT_EQ(first.text("code"), "12345");
    EXPECT_EQ(first.amount("amount"), Decimal::fromText("1234.56"));
    EXPECT_EQ(first.amount("count"), Decimal::fromText("3"));
    const ImportedLine& second = parsed.lines[1];
    EXPECT_EQ(second.text("code"), "CDEFGHIJKL") << "characters 3 to 12 only";
    EXPECT_TRUE(second.amount("amount").isZero()) << "an empty amount is 0";
    EXPECT_TRUE(second.amount("count").isZero()) << "no leading number is 0";
    // A name the layout lacks throws instead of giving an empty text.
    EXPECT_THROW(first.text("nothing"), std::out_of_range);
}

// Each bad line is refused with its number and its reason; the good lines around it are still read.
TEST(FileImport, BadLinesAreRefusedWithTheirReasons) {
    // The blank after 05-01-2010 makes up the date's eleven characters, and the reason quotes it
    // too. 99999999999999.995 has 14 whole digits and is still too large, while -99999999999999.99
    // on the third input line passes, so the bound lies between those two sizes.
    const struct {
        QString text;
        QString reason;
    } cases[] = {
        {"", "blank line"},
        {"   ", "blank line"},
        {"05-JAN-2010,XY1,5", "3 fields, at least 4 expected"},
        {"05-JAN-2010,XY1,5,1,ABCDE", "field 5 is longer than 4 characters: \"ABCDE\""},
        {"32-JAN-2010,XY1,5,1", "field 1 is no date: \"32-JAN-2010\""},
        {"05-01-2010 ,XY1,5,1", "field 1 is no date: \"05-01-2010 \""},
        {"05-JAN-2010,XY1,12.5x,1", "field 3 is no number: \"12.5x\""},
        {"05-JAN-2010,XY1,--5,1", "field 3 is no number: \"--5\""},
        {"05-JAN-2010,XY1,1e5,1", "field 3 is no number: \"1e5\""},
        {"05-JAN-2010,XY1,100000000000000,1", "field 3 is too large: \"100000000000000\""},
        {"05-JAN-2010,XY1,99999999999999.995,1", "field 3 is too large: \"99999999999999.995\""},
        {"05-JAN-2010,XY1,1,99999999999999999999999999", "field 4 is too large: \"99999999999999999999999999\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ParsedFile parsed = ParseLines(
            sampleLayout(), {lineOf(1, "05-JAN-2010,XY1,1,1"), lineOf(2, c.text), lineOf(3, "05-JAN-2010,XY2,-99999999999999.99,1")});
        // ASSERT ends the whole test, later cases included, because the next lines index
        // refused[0].
        ASSERT_EQ(parsed.refused.size(), 1u);
        EXPECT_EQ(parsed.refused[0].number, 2);
        EXPECT_EQ(parsed.refused[0].reason, c.reason);
        EXPECT_EQ(RefusedLineText(parsed.refused[0]), "Line 2: " + c.reason);
        ASSERT_EQ(parsed.lines.size(), 2u);
        EXPECT_EQ(parsed.lines[1].number(), 3);
    }
}

}  // namespace
}  // namespace tarvex
