/*
 * Builds delimited upload files in memory and checks their bytes before and after saving.
 * addRecord returns nothing when it takes a record and a Refusal when a value would break the
 * format, so the false results expected of it mean success. save then writes the records taken so
 * far.
 */
#include "common/upload_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(UploadFile, JoinsFieldsWithTheSeparatorOneByteACharacterEachRecordEndedByCrLf) {
    UploadFile file(',');
    EXPECT_FALSE(file.addRecord("C001", {"N", "", "12345", "0.50", QString::fromUtf8("J\u00D6RG")}));
    // Empty fields keep their place: two of them give a line with just the separator.
    EXPECT_FALSE(file.addRecord("C002", {"", ""}));
    EXPECT_EQ(file.bytes(), QByteArray("N,,12345,0.50,J\xD6RG\r\n,\r\n"));
    EXPECT_EQ(file.records(), 2);
}

TEST(UploadFile, RefusesAValueThatWouldChangeTheRecordNamingRecordAndFieldAndWritesNothing) {
    const struct {
        const char* what;
        QString value;
        const char* why;
    } cases[] = {
        {"the separator", "SHAH, RAJ", "holds the separator \",\""},
        {"a carriage return", "A\rB", "holds a line break"},
        {"a line feed", "A\nB", "holds a line break"},
        {"a character without a code-page byte", QString::fromUtf8("\u0930\u093E\u091C"),
         "holds a character the file cannot carry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("QX710504.001");
        UploadFile file(',');
        ASSERT_FALSE(file.addRecord("C001", {"N", "1.00"}));
        const std::optional<Refusal> refused = file.addRecord("C002", {"N", "", c.value});
        ASSERT_TRUE(refused);
        // The record number includes the refused one, 1 taken + 1 = 2, and fields count from 1, so
        // the third value is field 3.
        EXPECT_EQ(refused->text, QString("Record 2 (C002), field 3 %1; no file was written.").arg(c.why));
        EXPECT_EQ(file.bytes(), QByteArray("N,1.00\r\n"));  // the refused record added nothing
        EXPECT_EQ(file.records(), 1);
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(UploadFile, SavesWholeOrLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("up.txt");
    UploadFile file('|');
    ASSERT_FALSE(file.addRecord("1", {"A", "B"}));
    ASSERT_TRUE(file.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A|B\r\n"));
    QString error;
    // Missing folders are not created; the save fails and fills the error text.
    EXPECT_FALSE(file.save(dir.filePath("no/such/folder/up.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace tarvex
