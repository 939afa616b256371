#include "common/form_writer.h"

#include "platform/text_codec.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

TEST(FormWriter, WritesEachPageByteForByte) {
    const struct {
        const char* what;
        std::function<void(FormWriter&)> write;
        QByteArray bytes;
    } cases[] = {
        {"text at a line and a column, blanks kept before and after",
         [](FormWriter& w) {
             w.put(1, 3, "AB");
             w.put(3, 2, "C  ");
         },
         "  AB\r\n\r\n C  "},
        {"a later column on the same line",
         [](FormWriter& w) {
             w.put(1, 1, "X");
             w.put(1, 5, "Y");
             w.endLine();
         },
         "X   Y\r\n"},
        {"blank lines and skips, the line left open",
         [](FormWriter& w) {
             w.endLine(3);
             w.skip(4);
             w.text("D");
             // A skip of zero or less adds nothing and does not move back.
             w.skip(0);
             w.skip(-2);
         },
         "\r\n\r\n\r\n    D"},
        {"an open line ended by more lines",
         [](FormWriter& w) {
             // The first of the two line ends closes the open line, the second leaves a blank one.
             w.text("E");
             w.endLine(2);
         },
         "E\r\n\r\n"},
        {"the form feed ends an open line first and starts line 1 again",
         [](FormWriter& w) {
             w.put(2, 1, "P1");
             w.endPage();
             w.put(1, 2, "P2");
             w.endPage();
         },
         "\r\nP1\r\n\x0C\r\n P2\r\n\x0C\r\n"},
        {"printer codes take no column",
         [](FormWriter& w) {
             w.code(printer_code::kDoubleStrikeOn);
             w.text("T");
             w.code(printer_code::kDoubleStrikeOff);
             // T took column 1, so two blanks reach column 4; the escape bytes count for nothing.
             w.put(1, 4, "U");
         },
         "\x1BGT\x1BH  U"},
        {"control characters and line breaks in data are dropped, the places hold",
         [](FormWriter& w) {
             w.put(1, 1, QString("N\x1B" "A\x0C" "M\r\nE"));
             w.put(1, 8, "Z");
         },
         "NAME   Z"},
        {"one byte a character in Windows-1252",
         [](FormWriter& w) {
             // Columns count characters, not UTF-8 bytes: these two take five bytes in UTF-8 and
             // leave the writer at column 3.
             w.text(QString::fromUtf8("\u20AC\u00E9"));
             w.put(1, 4, "x");
         },
         QByteArray("\x80\xE9 x")},
        {"plain text, then Windows-1252 and a control character after it",
         [](FormWriter& w) {
             w.text(QString::fromUtf8("Caf\u00E9\x07 \u20AC5"));
             w.put(1, 9, "x");
         },
         QByteArray("Caf\xE9 \x80" "5 x")},
        {"nothing written", [](FormWriter&) {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormWriter w;
        c.write(w);
        EXPECT_EQ(w.bytes(), c.bytes);
    }
}

TEST(FormWriter, CondensedCodesWrapTheWholeText) {
    FormWriter w;
    w.setCondensed(true);
    w.put(1, 2, "A");
    w.endLine();
    // The closing code follows the last line although the test makes no closing call.
    EXPECT_EQ(w.bytes(), QByteArray("\x0F A\r\n\x12"));
}

TEST(FormWriter, RefusesAPlaceBehindTheWriter) {
    FormWriter w;
    w.put(2, 5, "ABC");
    EXPECT_THROW(w.put(1, 9, "x"), std::invalid_argument);   // an earlier line
    EXPECT_THROW(w.put(2, 7, "x"), std::invalid_argument);   // over what is written
    EXPECT_THROW(w.put(3, 0, "x"), std::invalid_argument);   // no column 0
    EXPECT_EQ(w.bytes(), QByteArray("\r\n    ABC"));          // the refused places wrote nothing
    EXPECT_EQ(w.line(), 2);
    EXPECT_EQ(w.column(), 8);
}

TEST(FormWriter, SavesWholeThroughASaveFile) {
    QTemporaryDir dir;
    FormWriter w;
    w.put(1, 1, "CHEQUE");
    const QString path = dir.filePath("report.txt");
    ASSERT_TRUE(w.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("CHEQUE"));
    QString error;
    // The folder does not exist; save reports this by returning false and filling error, an
    // argument the caller may leave out.
    EXPECT_FALSE(w.save(dir.filePath("missing/report.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace tarvex
