#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <utility>
#include <vector>

namespace tarvex {

// Values bound under names. A statement then reads `p["tradeDate"]`, and no `$7` has to stay in step with a
// list of values kept lines away. The values go to `Db` in binding order, as bound parameters.
// Every value bound must appear in the statement that uses it: the server cannot type an unused parameter.
class SqlParams {
public:
    SqlParams() = default;
    // Starts after values bound by position ($1 to $n), for a statement that keeps a few of those.
    explicit SqlParams(QVariantList positional) : values_(std::move(positional)) {}

    // Binds `value` under `name` and returns its placeholder with its type: "$3::date". A name bound twice is
    // std::logic_error: two values under one name would make the text ambiguous.
    QString bind(const QString& name, const QVariant& value, const QString& type);
    // The placeholder of a name bound before; an unknown name is std::logic_error.
    QString operator[](const QString& name) const;
    // The placeholder of the name, bound now when it is not yet: for statements built of parts that share
    // values (the same period in two branches of a UNION).
    QString shared(const QString& name, const QVariant& value, const QString& type);

    const QVariantList& values() const { return values_; }

private:
    std::vector<std::pair<QString, QString>> placeholders_;  // name, "$n::type"
    QVariantList values_;
};

// A day as a box holds it (dd-mm-yyyy), bound under `name` as text and read by the database:
// "to_date($3::text, 'dd-mm-yyyy')".
QString dayTextParam(SqlParams& p, const QString& name, const QString& text);

// A column that a statement writes and the SQL expression of its value, side by side, so that a select list can
// never drift from its column list.
using ColumnValue = std::pair<QString, QString>;
using ColumnValues = std::vector<ColumnValue>;

QStringList columnNames(const ColumnValues& columns);
// "INSERT INTO <table> (a, b) SELECT <x>, <y>" followed by `rest` (" FROM ... WHERE ... ORDER BY ...").
QString insertSelectSql(const QString& table, const ColumnValues& columns, const QString& rest);
// "a = <x>, b = <y>", for an UPDATE's SET.
QString assignmentsSql(const ColumnValues& columns);
// "<x> AS "a",\n  <y> AS "b"": each output named as written, quoted so that its case stays.
QString quotedSelectList(const ColumnValues& columns);

}  // namespace tarvex
