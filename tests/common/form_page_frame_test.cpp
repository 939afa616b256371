/*
 * Drives a FormPageFrame over a FormWriter and compares the resulting bytes, then checks the
 * helpers that cut text and print numbers and dates. beginDocument writes the first header, line
 * and step move the body counter, and reaching the limit writes the foot, a form feed and the
 * continuation header. endDocument takes a closing step of its own, fills the body with blank
 * lines and ends the last page. The frame writes into the writer it was given, so a test can also
 * send codes to that writer between two frame calls.
 */
#include "common/form_fields.h"
#include "common/form_page_frame.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvex::test {
namespace {

using Count = FormPageFrame::Count;

// A page of a three-line body: "H<page>" (or "h<page>" on a continuation) and a foot "F<page>".
FormPageShape smallPage(int topBlankLines = 0) {
    // Header and foot end their own lines and do not count towards bodyLimit, so a full page is
    // five lines plus the top blanks.
    FormPageShape shape;
    shape.bodyLimit = 3;
    shape.topBlankLines = topBlankLines;
    shape.header = [](FormWriter& w, bool continuation, int page) {
        w.text((continuation ? "h" : "H") + QString::number(page));
        w.endLine();
    };
    shape.foot = [](FormWriter& w, int page) {
        w.text("F" + QString::number(page));
        w.endLine();
    };
    return shape;
}

TEST(FormWriterPages, CountsTestsAndBreaksPagesWhereTheLayoutAsks) {
    struct Case {
        const char* what;
        std::function<void(FormPageFrame&)> body;
        QByteArray expected;
    };
    // Tested adds one and breaks the page when the count reaches the limit, Counted adds one
    // without that test, and Uncounted leaves the count alone. line and step test unless told
    // otherwise.
    const std::vector<Case> cases = {
        {"trailing blanks kept, CR LF after each line, fill to the limit",
         [](FormPageFrame& f) {
             f.line("a  ");
             f.endDocument(Count::Uncounted);
         },
         "H1\r\na  \r\n\r\n\r\nF1\r\n\x0C\r\n"},
        {"the test at the limit breaks before the next line, header again in its continuation copy",
         [](FormPageFrame& f) {
             // The third line brings the counter to 3 and ends page 1 without fill; 4 is then the
             // first body line of page 2, and two blanks follow it.
             for (const char* l : {"1", "2", "3", "4"}) f.line(l);
             f.endDocument(Count::Uncounted);
         },
         "H1\r\n1\r\n2\r\n3\r\nF1\r\n\x0C\r\nh2\r\n4\r\n\r\n\r\nF2\r\n\x0C\r\n"},
        {"a line counted without the test passes the limit: no fill, no break",
         [](FormPageFrame& f) {
             // Two lines, the counted third and the closing step make 4, past the limit of 3, so
             // nothing is left to fill.
             f.line("1");
             f.line("2");
             f.line("3", Count::Counted);
             f.endDocument(Count::Counted);
         },
         "H1\r\n1\r\n2\r\n3\r\nF1\r\n\x0C\r\n"},
        {"the extra step shortens the last page's fill by one",
         [](FormPageFrame& f) {
             f.line("1");
             f.endDocument(Count::Counted);
         },
         "H1\r\n1\r\n\r\nF1\r\n\x0C\r\n"},
        {"a tested extra step reaching the limit: a new page, then a whole body of fill",
         [](FormPageFrame& f) {
             // The closing step takes the counter from 2 to 3 and breaks the page; page 2 starts
             // at 0 and gets three blank lines.
             f.line("1");
             f.line("2");
             f.endDocument(Count::Tested);
         },
         "H1\r\n1\r\n2\r\nF1\r\n\x0C\r\nh2\r\n\r\n\r\n\r\nF2\r\n\x0C\r\n"},
        {"uncounted lines and steps without a line",
         [](FormPageFrame& f) {
             // The dash leaves the counter at 0, the two counted steps make 2 and the tested one
             // 3, so page 1 ends after a single printed line.
             f.line("-", Count::Uncounted);
             f.step(Count::Counted);
             f.step(Count::Counted);
             f.step();
             f.line("x");
             f.endDocument(Count::Uncounted);
         },
         "H1\r\n-\r\nF1\r\n\x0C\r\nh2\r\nx\r\n\r\n\r\nF2\r\n\x0C\r\n"},
        {"a page test of the layout's own limit",
         [](FormPageFrame& f) {
             f.line("1", Count::Counted);
             EXPECT_FALSE(f.testPage(2));
             f.line("2", Count::Counted);
             // The given limit of 2 replaces the shape's 3 for this test. The counter restarts at
             // 0 on page 2, and the 1 passed to endDocument then asks for one line of fill.
             EXPECT_TRUE(f.testPage(2));
             EXPECT_EQ(f.pageNumber(), 2);
             EXPECT_EQ(f.counter(), 0);
             f.endDocument(Count::Uncounted, 1);
         },
         "H1\r\n1\r\n2\r\nF1\r\n\x0C\r\nh2\r\n\r\nF2\r\n\x0C\r\n"},
        {"a control character in data cannot end a page or move the count",
         [](FormPageFrame& f) {
             // The literal is split because B and E are hex digits and would be read as part of
             // the escape before them.
             f.line("A\x0C" "B\r\nC\x1B" "E");
             f.endDocument(Count::Uncounted, 1);
         },
         "H1\r\nABCE\r\nF1\r\n\x0C\r\n"},
    };
    for (const Case& c : cases) {
        FormWriter w;
        FormPageFrame frame(w, smallPage());
        frame.beginDocument();
        c.body(frame);
        EXPECT_EQ(w.bytes(), c.expected) << c.what;
    }
}

TEST(FormWriterPages, EachDocumentNumbersItsPagesAndOpensWithItsTopBlankLines) {
    FormWriter w;
    FormPageFrame frame(w, smallPage(2));
    frame.beginDocument();
    // Blank lines count like printed ones, so these three reach the limit and endDocument finds an
    // empty page 2 to fill.
    frame.blankLines(3);
    frame.endDocument(Count::Uncounted);
    frame.beginDocument();
    EXPECT_EQ(frame.pageNumber(), 1);
    frame.endDocument(Count::Uncounted);
    EXPECT_EQ(w.bytes(), QByteArray("\r\n\r\nH1\r\n\r\n\r\n\r\nF1\r\n\x0C\r\n"
                                    "\r\n\r\nh2\r\n\r\n\r\n\r\nF2\r\n\x0C\r\n"
                                    "\r\n\r\nH1\r\n\r\n\r\n\r\nF1\r\n\x0C\r\n"));
    // The writer's total runs on across documents, while the frame's page number starts again at
    // 1.
    EXPECT_EQ(w.pagesEnded(), 3);
}

TEST(FormWriterPages, CodesTakeNoLineAndNoColumn) {
    FormWriter w;
    w.setCondensed(true);
    FormPageFrame frame(w, smallPage());
    frame.beginDocument();
    w.code(printer_code::kDoubleStrikeOn);
    frame.line("x");
    EXPECT_EQ(frame.counter(), 1);
    frame.endDocument(Count::Uncounted, 1);
    EXPECT_EQ(w.bytes(), QByteArray("\x0FH1\r\n\x1BGx\r\nF1\r\n\x0C\r\n\x12"));
}

TEST(FormWriterFields, PiecesNumbersAndDates) {
    EXPECT_EQ(firstChars("ABCDEF", 3), "ABC");
    EXPECT_EQ(firstChars("AB", 3), "AB");
    EXPECT_EQ(lastChars("1234567890123456", 8), "90123456");
    EXPECT_EQ(lastChars("AB", 0), "");
    // Positions count from 1, so a start of 0 gives an empty text; a length past the end gives
    // what is left.
    EXPECT_EQ(charsFrom("ABCDEF", 2, 3), "BCD");
    EXPECT_EQ(charsFrom("ABCDEF", 5, 9), "EF");
    EXPECT_EQ(charsFrom("ABCDEF", 0, 2), "");

    struct Case {
        const char* value;
        const char* number;
        const char* amount;
    };
    // formAmount rounds halves away from zero: -0.005 gives -0.01 and 2.675 gives 2.68, where a
    // binary double, lying just below 2.675, would give 2.67. formNumber drops trailing zeros and
    // rounds the long value to six decimals.
    const std::vector<Case> cases = {
        {"45.5000", "45.5", "45.50"},     {"-0.005", "-0.005", "-0.01"},  {"2.675", "2.675", "2.68"},
        {"1234567.125", "1234567.125", "1234567.13"}, {"0", "0", "0.00"}, {"20", "20", "20.00"},
        {"123456789.0123456789", "123456789.012346", "123456789.01"},
    };
    for (const Case& c : cases) {
        const Decimal d = Decimal::fromText(c.value);
        EXPECT_EQ(formNumber(d), c.number) << c.value;
        EXPECT_EQ(formAmount(d), c.amount) << c.value;
    }
    EXPECT_EQ(formDate(QDate(2024, 6, 7)), "07-06-2024");
    EXPECT_EQ(formDate(QDate()), "");
}

}  // namespace
}  // namespace tarvex::test
