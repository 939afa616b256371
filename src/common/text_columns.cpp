/*
 * Turns a list of columns into the heading, detail and total lines of a fixed-width report. The
 * line builders take their positions from columnStarts, so headings, values and sums stand under
 * each other as long as all are built from the same list.
 */
#include "common/text_columns.h"

#include "platform/report/report_layout.h"

#include <algorithm>

namespace tarvex {

using report::Field;

namespace {

// A number field at the column's places, or at every place its value has.
Field numberField(Field f, int places) {
    // kEveryPlace is a marker, not a count of decimals, so the field built with it is switched to
    // the Auto format here.
    if (places == TextColumn::kEveryPlace) f.format.kind = report::Format::Kind::Auto;
    return f;
}

}  // namespace

// Widths 10, 22 and 8 start at 0, 11 and 34.
std::vector<int> columnStarts(const std::vector<TextColumn>& columns) {
    std::vector<int> at;
    at.reserve(columns.size());
    int next = 0;
    for (const TextColumn& c : columns) {
        at.push_back(next);
        next += c.width + 1;
    }
    return at;
}

int columnsWidth(const std::vector<TextColumn>& columns) {
    const std::vector<int> at = columnStarts(columns);
    // No blank follows the last column: the widths 10, 22 and 8 take 34 + 8 = 42 characters.
    return at.empty() ? 0 : at.back() + columns.back().width;
}

report::Line headingLine(const std::vector<TextColumn>& columns) {
    report::Line line;
    const std::vector<int> at = columnStarts(columns);
    for (size_t i = 0; i < columns.size(); ++i) {
        const TextColumn& c = columns[i];
        Field f = c.headingField.isEmpty() ? Field::text(c.heading, at[i], c.width)
                                           : Field::value(c.headingField, at[i], c.width);
        if (c.kind == TextColumn::Kind::Number) f.right();
        line.fields.push_back(f);
    }
    return line;
}

report::Line detailLine(const std::vector<TextColumn>& columns) {
    report::Line line;
    const std::vector<int> at = columnStarts(columns);
    for (size_t i = 0; i < columns.size(); ++i) {
        const TextColumn& c = columns[i];
        switch (c.kind) {
            case TextColumn::Kind::Text: line.fields.push_back(Field::value(c.name, at[i], c.width)); break;
            case TextColumn::Kind::Date: line.fields.push_back(Field::date(c.name, at[i], c.width)); break;
            case TextColumn::Kind::Number:
                line.fields.push_back(numberField(Field::number(c.name, at[i], c.width, c.places), c.places));
                break;
        }
    }
    return line;
}

// The label keeps the position its caller gave it. Columns not summed are skipped, but the starts
// are counted over the full list, so each sum stays under its own column.
report::Line totalLine(const std::vector<TextColumn>& columns, const Field& label, report::SumScope scope) {
    report::Line line{label};
    const std::vector<int> at = columnStarts(columns);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].summed)
            line.fields.push_back(numberField(
                Field::sum(columns[i].name, scope, at[i], columns[i].width, columns[i].places), columns[i].places));
    return line;
}

// Needs at least one column, as it reads the first one's width. With widths 10, 22 and 8 and only
// the last summed, the label gets 33 characters, which leaves the blank before the sum at 34.
report::Line labelledTotalLine(const std::vector<TextColumn>& columns, const QString& label, report::SumScope scope) {
    const std::vector<int> at = columnStarts(columns);
    int room = columns.front().width;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].summed) {
            room = std::max(room, at[i] - 1);
            // Only the first summed column limits the label; the later ones lie further right.
            break;
        }
    return totalLine(columns, Field::text(label, 0, room), scope);
}

}  // namespace tarvex
