/*
 * Builds SQL text while the values travel apart from it, as numbered parameters. SqlParams appends
 * each value to one list and remembers the typed placeholder under its name; the free functions
 * join column and expression pairs into statement parts. Placeholders are bound first, then placed
 * in the expressions.
 */
#include "platform/named_sql.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace tarvex {

QString SqlParams::bind(const QString& name, const QVariant& value, const QString& type) {
    const auto same = [&](const auto& p) { return p.first == name; };
    if (std::any_of(placeholders_.begin(), placeholders_.end(), same))
        throw std::logic_error("SQL parameter bound twice: " + name.toStdString());
    // Appended before numbering, since the list's new size is the 1-based number: after two
    // positional values, the first name bound becomes $3.
    values_ << value;
    QString placeholder = "$" + QString::number(values_.size()) + "::" + type;
    placeholders_.emplace_back(name, placeholder);
    return placeholder;
}

QString SqlParams::operator[](const QString& name) const {
    for (const auto& [bound, placeholder] : placeholders_)
        if (bound == name) return placeholder;
    throw std::logic_error("SQL parameter not bound: " + name.toStdString());
}

// For a name already bound, the first value and type stand; the ones passed now are ignored
// without being compared.
QString SqlParams::shared(const QString& name, const QVariant& value, const QString& type) {
    for (const auto& [bound, placeholder] : placeholders_)
        if (bound == name) return placeholder;
    return bind(name, value, type);
}

QStringList columnNames(const ColumnValues& columns) {
    QStringList names;
    for (const auto& [column, expression] : columns) names << column;
    return names;
}

QString dayTextParam(SqlParams& p, const QString& name, const QString& text) {
    return "to_date(" + p.bind(name, text, "text") + ", 'dd-mm-yyyy')";
}

// `rest` is joined on with nothing between, so it must begin with its own blank.
QString insertSelectSql(const QString& table, const ColumnValues& columns, const QString& rest) {
    QStringList expressions;
    for (const auto& [column, expression] : columns) expressions << expression;
    return "INSERT INTO " + table + " (" + columnNames(columns).join(", ") + ") SELECT " + expressions.join(", ") +
           rest;
}

QString assignmentsSql(const ColumnValues& columns) {
    QStringList sets;
    for (const auto& [column, expression] : columns) sets << column + " = " + expression;
    return sets.join(", ");
}

QString quotedSelectList(const ColumnValues& columns) {
    QStringList items;
    for (const auto& [name, expression] : columns) items << expression + " AS \"" + name + "\"";
    return items.join(",\n  ");
}

}  // namespace tarvex
