/*
 * Lays the grid out as a report of fixed character columns in two passes. The first copies the
 * filled rows into the table and finds each column's widest text; the second places heading and
 * value at the same position, so that they line up.
 */
#include "margins/symbol_margin_report.h"

#include <algorithm>

namespace tarvex::margins {

using report::Field;

report::Report SymbolMarginReport(const QStringList& headings, const std::vector<QStringList>& gridRows) {
    report::Report r;
    r.title = "Symbol Wise Margin (Per Lot)";
    std::vector<report::ReportColumn> columns;
    // The names c0, c1 and so on tie each table column to its Field::value below.
    for (int c = 0; c < headings.size(); ++c) columns.push_back({QString("c%1").arg(c), report::ColumnType::Text});
    r.table = report::ReportTable(columns);
    std::vector<int> widths;
    for (const QString& h : headings) widths.push_back(static_cast<int>(h.size()));
    for (const QStringList& row : gridRows) {
        if (std::all_of(row.begin(), row.end(), [](const QString& cell) { return cell.isEmpty(); })) continue;
        QVariantList values;
        for (int c = 0; c < headings.size(); ++c) {
            // A row shorter than the headings is filled up with empty cells, so each table row has
            // a value for every column.
            const QString cell = c < row.size() ? row[c] : QString();
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], static_cast<int>(cell.size()));
            values << cell;
        }
        r.table.addRow(values);
    }
    constexpr int kPrice = 3;
    report::Line headingLine, detail;
    int at = 0;
    for (int c = 0; c < headings.size(); ++c) {
        const int width = widths[static_cast<size_t>(c)];
        Field heading = Field::text(headings[c], at, width);
        Field value = Field::value(QString("c%1").arg(c), at, width);
        if (c >= kPrice) {
            heading.right();
            value.right();
        }
        headingLine.fields.push_back(heading);
        detail.fields.push_back(value);
        // One blank parts the columns: widths 6 and 11 start at 0 and 7, and the next column at
        // 19.
        at += width + 1;
    }
    report::Layout& l = r.layout;
    // The minimum of 40 leaves room for the title over narrow columns.
    l.width = std::max(at, 40);
    l.pageHeader = {{Field::text(r.title, 0)}, {Field::fill('-', 0, l.width)}};
    l.pageHeader.lines.push_back(headingLine);
    l.pageHeader.lines.push_back({Field::fill('-', 0, l.width)});
    l.detail.lines.push_back(detail);
    return r;
}

}  // namespace tarvex::margins
