#include "platform/text_codec.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tarvex {

namespace {

// 0x80..0x9F differ from Latin-1; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString fromWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *to++ = b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : char16_t{b};
    }
    return out;
}

namespace {

// The byte of the character, or nothing. The five bytes the code page leaves undefined read as the control
// characters of the same number, and are written back as those bytes.
std::optional<char> windows1252Byte(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    if (u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0) return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

}  // namespace

QByteArray toWindows1252(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* to = out.data();
    for (const QChar ch : text) *to++ = windows1252Byte(ch.unicode()).value_or('?');
    return out;
}

qsizetype appendPrintableWindows1252(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    for (const QChar ch : text)
        if (ch.unicode() >= 0x20) *to++ = windows1252Byte(ch.unicode()).value_or('?');
    const qsizetype written = to - (out.data() + start);
    out.truncate(start + written);
    return written;
}

bool hasWindows1252Form(const QString& text) {
    for (const QChar ch : text)
        if (!windows1252Byte(ch.unicode())) return false;
    return true;
}

QString withoutControlCharacters(const QString& text) {
    const auto control = [](QChar ch) { return ch.unicode() < 0x20; };
    if (std::none_of(text.begin(), text.end(), control)) return text;
    QString out = text;
    out.removeIf(control);
    return out;
}

}  // namespace tarvex
