/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions, and the removal
 * of control characters from data. Characters without a byte of their own are written as a
 * question mark, which hasWindows1252Form lets a caller detect beforehand.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Every byte read from a company list or an import file is written back as the same byte.
TEST(Windows1252, EveryByteReadsBackAsItself) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const QString text = fromWindows1252(all);
    EXPECT_TRUE(hasWindows1252Form(text));
    EXPECT_EQ(toWindows1252(text), all);
}

TEST(Windows1252, TextWithoutAByteOfItsOwnIsToldApart) {
    const struct {
        const char* utf8;
        bool fits;
        QByteArray written;
    } cases[] = {
        {"Café €5", true, "Caf\xE9 \x80" "5"},
        {"Œuvre “quoted”", true, "\x8C" "uvre \x93quoted\x94"},
        {"Ωmega", false, "?mega"},
        {"₹ 100", false, "? 100"},
    };
    for (const auto& k : cases) {
        const QString text = QString::fromUtf8(k.utf8);
        EXPECT_EQ(hasWindows1252Form(text), k.fits) << k.utf8;
        EXPECT_EQ(toWindows1252(text), k.written) << k.utf8;
    }
}

// The length 15 is given because the text holds a zero byte that would otherwise end it; é counts
// as two bytes. The 0x7F stays.
TEST(ControlCharacters, DataLosesItsControlCharactersOnly) {
    EXPECT_EQ(withoutControlCharacters(QString::fromUtf8("A\x1B" "Gb\tc\r\nd\x00" "e\x7F é", 15)),
              QString::fromUtf8("AGbcde\x7F é"));
}

}  // namespace
}  // namespace tarvex
