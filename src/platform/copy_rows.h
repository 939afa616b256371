#pragma once

#include "platform/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

#include <vector>

namespace tarvex {

// Rows in COPY's binary form, for Db::copyInBinary. Each value is turned here into the type of its column, as
// the server's own binary input reads that type, so the server parses no text: a million wide rows load in
// about two thirds of the time their text takes. Values are given in column order, one row at a time.
class CopyRows {
public:
    // What a column is written as; a type without a binary form here is refused when the copy begins.
    enum class Type { Text, Numeric, Int2, Int4, Int8, Date };

    CopyRows(QString table, std::vector<Type> types);

    void beginRow();
    void null();
    void text(QStringView text);  // an empty text is NULL, as in Db::copyIn
    void number(const Decimal& value);
    void integer(long long value);
    void date(const QDate& day);  // an invalid day is NULL

    QByteArray& buffer() { return buffer_; }
    // The rows begun so far; std::invalid_argument when the last one is not complete.
    long long finishedRows() const;

private:
    Type nextColumn(const char* what);
    void putNumber(Type type, const Decimal& value);
    void putInteger(Type type, long long value);
    void textBytes(QStringView text);
    void numeric(__int128 units);

    QString table_;
    std::vector<Type> types_;
    size_t column_ = 0;
    long long rows_ = 0;
    QByteArray buffer_;
};

}  // namespace tarvex
