/*
 * Checks how import files are split into lines, which files are refused, and which texts count as
 * numbers. The same line cases run through the byte splitter and the text splitter, so the two
 * must agree. Refusals come as exceptions, which a helper turns into text to search.
 */
#include "platform/import_file.h"
#include "platform/strict_number.h"
#include "support/temp_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex {
namespace {

// Each stretch is an offset and a length in bytes. Latin-1 turns every byte into one character, so
// the lines cut out compare exactly.
QStringList linesOfBytes(const QByteArray& bytes) {
    std::vector<LineStretch> stretches;
    FindLines(bytes, 0, bytes.size(), stretches);
    QStringList lines;
    for (const LineStretch& s : stretches) lines << QString::fromLatin1(bytes.mid(s.begin, s.length));
    return lines;
}

// CR, LF and CR LF each end a line, in the bytes of a file and in its decoded text alike.
TEST(ImportFile, EveryLineEndEndsALine) {
    // CR LF counts once, but two CRs enclose an empty line. A line end at the very end opens no
    // further line, and an empty text has no lines.
    const struct {
        QByteArray text;
        QStringList lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\r\n\r\nb\rc\nd", {"a", "", "b", "c", "d"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(linesOfBytes(c.text), c.lines);
        QStringList decoded;
        const QString text = QString::fromLatin1(c.text);
        for (QStringView line : TextLines(text)) decoded << line.toString();
        EXPECT_EQ(decoded, c.lines);
    }
    // A cut for reading side by side never falls between the CR and the LF of one line end.
    const QByteArray crlf = "ab\r\ncd";
    // Offset 2 is the CR and 3 the LF; both lead to 4, where the c stands.
    EXPECT_EQ(NextLineStart(crlf, 2), 4);
    EXPECT_EQ(NextLineStart(crlf, 3), 4);
    EXPECT_EQ(NextLineStart(QByteArray("ab\rcd"), 1), 3);
}

// Returns the message of the refusal, or an empty string when the file was read, which then fails
// the searches for path and reason.
std::string refusalOf(const QString& path) {
    try {
        ReadImportFile(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(ImportFile, RefusesWhatIsNoPlainTextFileByName) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        return test::writeTempFile(dir, name, bytes);
    };
    // The length is given because the bytes include zeros, at which a plain C string would end.
    // The literals are split so that a digit after \0 or \xFE is not read as part of the escape.
    const QString utf16 = write("utf16.csv", QByteArray("\xFF\xFE" "1\0,\0" "2\0", 8));
    const QString utf16NoMark = write("utf16nomark.csv", QByteArray("1\0,\0" "2\0", 6));
    const QString huge = dir.filePath("huge.csv");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kImportFileLimit + 1));  // sparse: nothing is written
    }
    const struct {
        QString path;
        const char* says;
    } cases[] = {
        {"/dev/zero", "is not a regular file"},
        {dir.path(), "is not a regular file"},
        {dir.filePath("missing.csv"), "does not exist"},
        {utf16, "is UTF-16"},
        {utf16NoMark, "is UTF-16"},
        {huge, "is larger than 2 GB"},
    };
    for (const auto& c : cases) {
        const std::string refusal = refusalOf(c.path);
        EXPECT_NE(refusal.find(c.path.toStdString()), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
    }
    // A UTF-8 byte-order mark is no part of the first line.
    EXPECT_EQ(ReadImportFile(write("bom.csv", "\xEF\xBB\xBF" "1,2\n")), QByteArray("1,2\n"));
}

// Numbers of files and boxes: digits and one point, a sign only where allowed, nothing else.
TEST(StrictNumber, ReadsOnlyPlainDigits) {
    // Blanks around a number and closing zeros are dropped: " 12.50 " gives 12.5. A comma refuses
    // the whole text, so 2,110 is read neither as 2110 nor as 2. Thirty digits are refused as
    // well.
    const struct {
        const char* text;
        SignRule sign;
        const char* value;  // nullptr: refused
    } cases[] = {
        {"12", SignRule::None, "12"},        {" 12.50 ", SignRule::None, "12.5"}, {".5", SignRule::None, "0.5"},
        {"-5", SignRule::None, nullptr},     {"-5", SignRule::Allowed, "-5"},    {"+5", SignRule::None, nullptr},
        {"", SignRule::Allowed, nullptr},    {"abc", SignRule::Allowed, nullptr}, {"1e3", SignRule::Allowed, nullptr},
        {"1,5", SignRule::Allowed, nullptr}, {"2,110", SignRule::None, nullptr},  {"1.2.3", SignRule::None, nullptr},
        {"12abc", SignRule::None, nullptr},  {".", SignRule::None, nullptr},
        {"123456789012345678901234567890", SignRule::None, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<Decimal> read = ReadStrictNumber(QString(c.text), c.sign);
        if (!c.value) {
            EXPECT_FALSE(read) << c.text;
            continue;
        }
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->toExactText(), QString(c.value));
    }
}

}  // namespace
}  // namespace tarvex
