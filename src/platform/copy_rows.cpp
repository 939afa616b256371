#include "platform/copy_rows.h"

#include <stdexcept>
#include <string>

namespace tarvex {

namespace {

void put16(QByteArray& out, int v) {
    out.append(static_cast<char>((v >> 8) & 0xff));
    out.append(static_cast<char>(v & 0xff));
}
void put32(QByteArray& out, long long v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xff));
}
void put64(QByteArray& out, long long v) {
    for (int shift = 56; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xff));
}

constexpr unsigned long long kUnit = 1000000000000ULL;  // 10^12: Decimal's places
const qint64 kPostgresEpochDay = QDate(2000, 1, 1).toJulianDay();

}  // namespace

CopyRows::CopyRows(QString table, std::vector<Type> types) : table_(std::move(table)), types_(std::move(types)) {
    buffer_.reserve((1 << 20) + 64 * 1024);
}

long long CopyRows::finishedRows() const {
    if (rows_ > 0 && column_ != types_.size())
        throw std::invalid_argument("COPY into " + table_.toStdString() + ": row " + std::to_string(rows_) + " holds " +
                                    std::to_string(column_) + " values for " + std::to_string(types_.size()) +
                                    " columns");
    return rows_;
}

void CopyRows::beginRow() {
    finishedRows();
    ++rows_;
    column_ = 0;
    put16(buffer_, static_cast<int>(types_.size()));
}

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
    put32(buffer_, 4);
    put32(buffer_, day.toJulianDay() - kPostgresEpochDay);
}

// UTF-8, written straight for the ASCII that nearly every value is.
void CopyRows::textBytes(QStringView text) {
    const qsizetype lengthAt = buffer_.size();
    put32(buffer_, 0);
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        for (const QChar c : text) buffer_.append(static_cast<char>(c.unicode()));
    } else {
        buffer_.append(text.toUtf8());
    }
    const qsizetype length = buffer_.size() - lengthAt - 4;
    for (int i = 0; i < 4; ++i) buffer_[lengthAt + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xff);
}

// numeric's wire form: base-10000 digits around the point, a weight, a sign and the places shown.
void CopyRows::numeric(__int128 units) {
    const bool negative = units < 0;
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-units) : static_cast<unsigned __int128>(units);
    const unsigned __int128 whole = magnitude / kUnit;
    const unsigned long long fractionDigits = static_cast<unsigned long long>(magnitude % kUnit);
    // The places shown: those up to the last digit that is not 0.
    int scale = 0;
    for (unsigned long long f = fractionDigits, places = 12; f != 0; f /= 10, --places)
        if (f % 10 != 0) {
            scale = static_cast<int>(places);
            break;
        }

    int groups[16];
    int wholeGroups = 0;
    for (unsigned __int128 w = whole; w > 0; w /= 10000) groups[wholeGroups++] = static_cast<int>(w % 10000);
    // groups[0] is the lowest whole group; reverse into most significant first.
    int digits[16];
    int n = 0;
    for (int i = wholeGroups - 1; i >= 0; --i) digits[n++] = groups[i];
    const int fractionGroups[3] = {static_cast<int>(fractionDigits / 100000000ULL),
                                   static_cast<int>(fractionDigits / 10000ULL % 10000ULL),
                                   static_cast<int>(fractionDigits % 10000ULL)};
    for (int g : fractionGroups) digits[n++] = g;
    int weight = wholeGroups - 1;
    int first = 0;
    while (first < n && digits[first] == 0) {
        ++first;
        --weight;
    }
    while (n > first && digits[n - 1] == 0) --n;
    const int count = n - first;
    put32(buffer_, 8 + 2 * count);
    put16(buffer_, count);
    put16(buffer_, count == 0 ? 0 : weight);
    put16(buffer_, negative && count > 0 ? 0x4000 : 0x0000);
    put16(buffer_, scale);
    for (int i = first; i < n; ++i) put16(buffer_, digits[i]);
}

}  // namespace tarvex
