/*
 * Writes small and large text files into temporary directories and checks how they are read back
 * as numbered, split lines. One test compares whole results from ReadDelimitedFile with a table,
 * another streams a large file through the callback of ForEachDelimitedLine. The last one covers
 * paths that cannot be read, which must raise a runtime_error. Line numbers are positions in the
 * file, starting at 1 and counting heading and blank lines.
 */
#include "platform/delimited_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex {
namespace {

// A blank line is still reported with its number, but with no fields.
struct Expected {
    qsizetype number;
    bool blank;
    QStringList fields;
};

// Line ends, blank lines with their numbers, heading lines and the code page, over one table of files.
TEST(DelimitedFile, LinesKeepTheirNumbersAndFields) {
    // Heading lines are skipped but counted, so data after one heading starts at number 2. A line
    // of spaces counts as blank, and "b," yields a second, empty field. In the Windows-1252 row
    // the literal is split before the 5, since a hex escape would otherwise take that digit in.
    const struct {
        const char* name;
        QByteArray bytes;
        int headingLines;
        std::vector<Expected> lines;
    } cases[] = {
        {"CR LF", "h\r\na,1\r\nb,2\r\n", 1, {{2, false, {"a", "1"}}, {3, false, {"b", "2"}}}},
        {"LF", "a,1\nb,2\n", 0, {{1, false, {"a", "1"}}, {2, false, {"b", "2"}}}},
        {"no last line end", "h\na,1\nb,2", 1, {{2, false, {"a", "1"}}, {3, false, {"b", "2"}}}},
        {"blank lines", "h\n\na,1\n  \r\nb,\n", 1,
         {{2, true, {}}, {3, false, {"a", "1"}}, {4, true, {}}, {5, false, {"b", ""}}}},
        {"a lone CR ends a line", "a\rb,c\n", 0, {{1, false, {"a"}}, {2, false, {"b", "c"}}}},
        {"lone CR line ends", "h\ra,1\r\rb,2\r", 1, {{2, false, {"a", "1"}}, {3, true, {}}, {4, false, {"b", "2"}}}},
        {"no quoting", "\"a,b\",c\n", 0, {{1, false, {"\"a", "b\"", "c"}}}},
        {"Windows-1252", "caf\xe9,\x80" "5\n", 0, {{1, false, {QString::fromUtf8("café"), QString::fromUtf8("€5")}}}},
        {"heading only", "code,debit\r\n", 1, {}},
        {"empty file", "", 1, {}},
        {"two heading lines", "x\ny\na;b\n", 2, {{3, false, {"a;b"}}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("f.csv");
        QFile f(path);
        // The rows share one file name, so Truncate clears what the previous row wrote.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the bytes to disk before the reader opens the file by its path.
        f.close();
        const std::vector<DelimitedLine> lines = ReadDelimitedFile(path, ',', c.headingLines);
        // Stops the test on a wrong count, because the loop below uses the same index for both
        // vectors.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].number, c.lines[i].number);
            EXPECT_EQ(lines[i].blank, c.lines[i].blank);
            EXPECT_EQ(lines[i].fields, c.lines[i].fields);
        }
    }
    // Another separator splits there and only there.
    const QString path = dir.filePath("semi.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a;b,c;\n");
    f.close();
    // The comma stays inside its field, and the separator at the end of the line opens a third,
    // empty one.
    EXPECT_EQ(ReadDelimitedFile(path, ';', 0).at(0).fields, (QStringList{"a", "b,c", ""}));
}

// A file far larger than any fixture, of CR LF lines of every length, so that a line end falls everywhere a
// large file is cut for reading: no line is cut in two or doubled, no CR LF read as two ends.
TEST(DelimitedFile, ALargeFileKeepsEveryLineWhole) {
    QByteArray bytes;
    constexpr int kLines = 300000;
    // Line i holds its own index and i % 11 filler letters, so its content can be worked out again
    // on reading. The whole comes to about four megabytes.
    for (int i = 0; i < kLines; ++i) bytes += QByteArray::number(i) + ',' + QByteArray(i % 11, 'x') + "\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("large.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    qsizetype seen = 0;
    // Once one line is wrong, those after it are likely to be wrong too, so only the first is
    // reported.
    bool whole = true;
    ForEachDelimitedLine(path, ',', 0, [&](const DelimitedLineView& line) {
        // Numbers start at 1 and seen at 0. The field count is tested before the fields are
        // indexed.
        const bool expected = line.number == seen + 1 && !line.blank && line.fields.size() == 2 &&
                              line.fields[0] == QString::number(seen) && line.fields[1] == QString(seen % 11, 'x');
        if (!expected && whole) ADD_FAILURE() << "line " << line.number << ": " << line.text.toStdString();
        whole = whole && expected;
        ++seen;
    });
    // Lines missing at the end never reach the callback, so only this count reveals them.
    EXPECT_EQ(seen, kLines);
}

TEST(DelimitedFile, AFileThatCannotBeReadIsNamed) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.csv");
    // EXPECT_THROW checks only the type, and here the message must also contain the path.
    try {
        ReadDelimitedFile(missing, ',', 1);
        FAIL() << "a missing file was read";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(missing)) << e.what();
    }
    // A directory exists but cannot be read as a file, and must fail in the same way as a missing
    // one.
    EXPECT_THROW(ReadDelimitedFile(dir.path(), ',', 0), std::runtime_error);
}

}  // namespace
}  // namespace tarvex
