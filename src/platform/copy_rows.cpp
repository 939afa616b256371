/*
 * Encodes rows into one growing byte buffer in PostgreSQL's binary COPY layout: a row opens with
 * its 2-byte field count, and each value is a 4-byte length followed by its bytes, with length -1
 * for NULL. A caller starts a row with beginRow, then makes one call per column; that call claims
 * the next column, whose type decides how the value is converted and written. A wrong count, type
 * or range throws and leaves the partly written row in the buffer, so the copy has to be
 * abandoned, not continued. The stream's header and trailer are not written here; Db adds them
 * around the rows.
 */
#include "platform/copy_rows.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace tarvex {

namespace {

// Room for n more bytes at the buffer's end: a value is written in place, not a byte at a time.
char* grow(QByteArray& out, qsizetype n) {
    // The offset is taken before the resize, which may move the data. The returned pointer holds
    // only until the buffer grows again.
    const qsizetype at = out.size();
    out.resize(at + n);
    return out.data() + at;
}
// Keeps the low `bytes` bytes of v, most significant first. A negative number cast to unsigned
// keeps its two's complement, so -1 in four bytes is FF FF FF FF, the NULL length.
void bigEndian(char* at, unsigned long long v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) at[i] = static_cast<char>(v & 0xff);
}
void put16(QByteArray& out, int v) { bigEndian(grow(out, 2), static_cast<unsigned long long>(v), 2); }
void put32(QByteArray& out, long long v) { bigEndian(grow(out, 4), static_cast<unsigned long long>(v), 4); }
void put64(QByteArray& out, long long v) { bigEndian(grow(out, 8), static_cast<unsigned long long>(v), 8); }

constexpr unsigned long long kDecimalUnit = 1000000000000ULL;  // 10^12: Decimal's places
const qint64 kPostgresEpochDay = QDate(2000, 1, 1).toJulianDay();

}  // namespace

CopyRows::CopyRows(QString table, std::vector<Type> types) : table_(std::move(table)), types_(std::move(types)) {
    buffer_.reserve((1 << 20) + 64 * 1024);
}

// Serves as count and check alike: with no row begun it returns 0, otherwise the last row must
// have had a value for each column.
long long CopyRows::finishedRows() const {
    if (rows_ > 0 && column_ != types_.size())
        throw std::invalid_argument("COPY into " + table_.toStdString() + ": row " + std::to_string(rows_) + " holds " +
                                    std::to_string(column_) + " values for " + std::to_string(types_.size()) +
                                    " columns");
    return rows_;
}

void CopyRows::beginRow() {
    // Called for its exception: the previous row must be full before its column counter is reset.
    finishedRows();
    ++rows_;
    column_ = 0;
    put16(buffer_, static_cast<int>(types_.size()));
}

// Advances the column as it returns the type, so a value method must call it exactly once, even
// for NULL. A value given before the first beginRow is refused too.
CopyRows::Type CopyRows::nextColumn(const char* what) {
    if (rows_ == 0 || column_ >= types_.size())
        throw std::invalid_argument("COPY into " + table_.toStdString() + ": " + what + " past the row's " +
                                    std::to_string(types_.size()) + " columns");
    return types_[column_++];
}

void CopyRows::null() {
    nextColumn("a value");
    put32(buffer_, -1);
}

void CopyRows::text(QStringView text) {
    const Type type = nextColumn("a text");
    if (text.isEmpty())
        put32(buffer_, -1);
    else if (type == Type::Text)
        textBytes(text);
    else
        putNumber(type, Decimal::fromText(text.toString()));
}

void CopyRows::number(const Decimal& value) { putNumber(nextColumn("a number"), value); }

// Integer columns take the value directly; only Numeric and Text need it as a Decimal.
void CopyRows::integer(long long value) {
    const Type type = nextColumn("a number");
    if (type == Type::Numeric || type == Type::Text)
        putNumber(type, Decimal::fromInteger(value));
    else
        putInteger(type, value);
}

void CopyRows::putNumber(Type type, const Decimal& value) {
    if (type == Type::Numeric)
        numeric(value.scaledUnits());
    else if (type == Type::Text)
        textBytes(value.toExactText());
    else
        putInteger(type, value.toInteger());
}

void CopyRows::putInteger(Type type, long long value) {
    switch (type) {
        case Type::Int2:
            // Leaving the switch leads to the out_of_range throw at the end, before any byte of
            // the value is written: 32768 for an Int2 ends there.
            if (value < -32768 || value > 32767) break;
            put32(buffer_, 2);
            put16(buffer_, static_cast<int>(value));
            return;
        case Type::Int4:
            if (value < -2147483648LL || value > 2147483647LL) break;
            put32(buffer_, 4);
            put32(buffer_, value);
            return;
        case Type::Int8:
            put32(buffer_, 8);
            put64(buffer_, value);
            return;
        default:
            throw std::invalid_argument("COPY into " + table_.toStdString() + ": a number for a column of another type");
    }
    throw std::out_of_range("COPY into " + table_.toStdString() + ": " + std::to_string(value) + " is out of range");
}

void CopyRows::date(const QDate& day) {
    if (nextColumn("a date") != Type::Date)
        throw std::invalid_argument("COPY into " + table_.toStdString() + ": a date for a column of another type");
    if (!day.isValid()) {
        put32(buffer_, -1);
        return;
    }
    // The length, then the signed count of days from 2000-01-01: 1999-12-31 is written as -1.
    put32(buffer_, 4);
    put32(buffer_, day.toJulianDay() - kPostgresEpochDay);
}

// UTF-8, written straight for the ASCII that nearly every value is.
void CopyRows::textBytes(QStringView text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        const QByteArray bytes = text.toUtf8();
        put32(buffer_, bytes.size());
        buffer_.append(bytes);
        return;
    }
    // In ASCII one UTF-16 unit is one byte, so the length is known beforehand and a single grow
    // covers prefix and text.
    char* at = grow(buffer_, 4 + text.size());
    bigEndian(at, static_cast<unsigned long long>(text.size()), 4);
    at += 4;
    for (const QChar c : text) *at++ = static_cast<char>(c.unicode());
}

// numeric's wire form: base-10000 digits around the point, a weight, a sign and the places shown.
void CopyRows::numeric(__int128 units) {
    // Example: 12345.67 arrives as 12345670000000000 units. It splits into whole 12345 and
    // fraction 670000000000, giving the digits 1, 2345, 6700 with weight 1 and scale 2.
    const bool negative = units < 0;
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-units) : static_cast<unsigned __int128>(units);
    // Nearly every value fits 64 bits, whose division is far cheaper than the 128-bit one.
    const bool narrow = magnitude <= std::numeric_limits<unsigned long long>::max();
    const unsigned long long small = static_cast<unsigned long long>(magnitude);
    const unsigned __int128 whole = narrow ? small / kDecimalUnit : magnitude / kDecimalUnit;
    const unsigned long long fractionDigits = narrow ? small % kDecimalUnit : static_cast<unsigned long long>(magnitude % kDecimalUnit);
    // The places shown: those up to the last digit that is not 0.
    int scale = 0;
    // Strips zeros from the right, one place each: 670000000000 loses ten and stops at 67 with
    // scale 2. A zero fraction leaves the scale at 0.
    for (unsigned long long f = fractionDigits, places = 12; f != 0; f /= 10, --places)
        if (f % 10 != 0) {
            scale = static_cast<int>(places);
            break;
        }

    // Sixteen is ample: a 128-bit magnitude divided by 10^12 has at most 27 digits, so seven whole
    // groups, and the fraction adds three.
    int groups[16];
    int wholeGroups = 0;
    unsigned __int128 w = whole;
    for (; w > std::numeric_limits<unsigned long long>::max(); w /= 10000) groups[wholeGroups++] = static_cast<int>(w % 10000);
    for (unsigned long long v = static_cast<unsigned long long>(w); v > 0; v /= 10000)
        groups[wholeGroups++] = static_cast<int>(v % 10000);
    // groups[0] is the lowest whole group; reverse into most significant first.
    int digits[16];
    int n = 0;
    for (int i = wholeGroups - 1; i >= 0; --i) digits[n++] = groups[i];
    // The twelve decimal places as three groups of four, leading zeros implied: .05 gives 500, 0,
    // 0.
    const int fractionGroups[3] = {static_cast<int>(fractionDigits / 100000000ULL),
                                   static_cast<int>(fractionDigits / 10000ULL % 10000ULL),
                                   static_cast<int>(fractionDigits % 10000ULL)};
    for (int g : fractionGroups) digits[n++] = g;
    int weight = wholeGroups - 1;
    int first = 0;
    // Each leading zero group dropped lowers the weight, the power of 10000 of the first digit
    // kept: 0.00001234 has groups 0, 1234, 0 and goes from weight -1 to -2.
    while (first < n && digits[first] == 0) {
        ++first;
        --weight;
    }
    while (n > first && digits[n - 1] == 0) --n;
    const int count = n - first;
    char* at = grow(buffer_, 12 + 2 * count);
    // The length leaves out its own four bytes: 8 for the four header fields, plus two per digit.
    bigEndian(at, static_cast<unsigned long long>(8 + 2 * count), 4);
    bigEndian(at + 4, static_cast<unsigned long long>(count), 2);
    // A negative weight goes out as 16-bit two's complement. Zero has no digits left, and its
    // weight, lowered by the loop above, is written as 0.
    bigEndian(at + 6, static_cast<unsigned long long>(static_cast<unsigned short>(count == 0 ? 0 : weight)), 2);
    bigEndian(at + 8, negative && count > 0 ? 0x4000 : 0x0000, 2);
    bigEndian(at + 10, static_cast<unsigned long long>(scale), 2);
    for (int i = first; i < n; ++i) bigEndian(at + 12 + 2 * (i - first), static_cast<unsigned long long>(digits[i]), 2);
}

}  // namespace tarvex
