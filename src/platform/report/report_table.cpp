/*
 * Turns database rows into the typed table a report prints from. Column types come from the
 * result's column descriptions through typeOf(), values through a RowReader, which compares each
 * cell's raw bytes with the row before and reuses the value already built when they match.
 * fromQuery() and fromRows() each keep one reader for the whole run, since the sharing rests on
 * rows being read one after another. The column list and its name index are built once and then
 * held as shared constant data.
 */
#include "platform/report/report_table.h"

#include <stdexcept>

namespace tarvex::report {

namespace {

ColumnType typeOf(const Column& column) {
    // Asked first, so a numeric column is a Number whatever its kind.
    if (column.isNumber()) return ColumnType::Number;
    switch (column.kind) {
        case ValueKind::Date: return ColumnType::Date;
        case ValueKind::Timestamp:
        case ValueKind::TimestampTz: return ColumnType::DateTime;
        default: return ColumnType::Text;
    }
}

std::vector<ReportColumn> everyColumnOf(const Columns& columns) {
    std::vector<ReportColumn> out;
    for (const Column& c : columns.list()) out.push_back({c.name, typeOf(c)});
    return out;
}

}  // namespace

QVariantList RowReader::read(const Row& row) {
    QVariantList values;
    const int count = all_ ? row.columnCount() : static_cast<int>(chosen_.size());
    values.reserve(count);
    // The first row, or one with another column count, has nothing to compare with and is read in
    // full.
    const bool same = previous_ && previous_->columnCount() == row.columnCount();
    cells_.resize(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int i = all_ ? k : chosen_[static_cast<size_t>(k)];
        Cell& cell = cells_[static_cast<size_t>(k)];
        cell.null = row.isNull(i);
        cell.bytes = cell.null ? QByteArrayView() : row.bytes(i);
        // Without a comparable row the reference is bound to the current cell merely to have a
        // target; the test on same below keeps that from counting as a match.
        const Cell& before = same ? previousCells_[static_cast<size_t>(k)] : cell;
        // at(), not []: the list is shared with the row handed out before, and [] would copy it whole first.
        if (same && cell.null == before.null && cell.bytes == before.bytes)
            values << previousValues_.at(k);
        else
            values << row.value(i);
    }
    // The swap keeps both vectors' storage for the next call. previous_ must then hold this row,
    // because previousCells_ now views its bytes; the older views left in cells_ are overwritten
    // before they are read again.
    std::swap(cells_, previousCells_);
    previous_ = row;
    previousValues_ = values;
    return values;
}

ReportTable::ReportTable(std::vector<ReportColumn> columns) {
    auto shape = std::make_shared<Shape>();
    shape->columns = std::move(columns);
    // The first of two columns of one name is the one found, as a row finds it.
    for (int i = static_cast<int>(shape->columns.size()) - 1; i >= 0; --i)
        shape->index.insert(shape->columns[static_cast<size_t>(i)].name.toLower(), i);
    shape_ = std::move(shape);
}

const std::vector<ReportColumn>& ReportTable::columns() const {
    static const std::vector<ReportColumn> none;
    return shape_ ? shape_->columns : none;
}

ReportTable ReportTable::fromQuery(Db& db, const QString& sql, const QVariantList& params) {
    std::vector<QVariantList> rows;
    RowReader values;
    const Columns columns = db.forEach(sql, params, [&](const Row& r) { rows.push_back(values.read(r)); });
    ReportTable table(everyColumnOf(columns));
    table.rows_ = std::move(rows);
    return table;
}

ReportTable ReportTable::fromRows(const std::vector<Row>& rows) {
    if (rows.empty()) return {};
    ReportTable table(everyColumnOf(rows.front().columns()));
    RowReader values;
    for (const Row& r : rows) table.rows_.push_back(values.read(r));
    return table;
}

std::vector<ReportColumn> ReportTable::columnsOf(const Columns& columns, const std::vector<int>& chosen) {
    std::vector<ReportColumn> out;
    out.reserve(chosen.size());
    for (const int i : chosen) {
        const Column& c = columns.at(i);
        out.push_back({c.name, typeOf(c)});
    }
    return out;
}

void ReportTable::addRow(QVariantList values) {
    // A default-constructed table has no columns, so it accepts only an empty row.
    if (values.size() != static_cast<qsizetype>(columns().size()))
        throw std::invalid_argument("report row with " + std::to_string(values.size()) + " values for " +
                                    std::to_string(columns().size()) + " columns");
    rows_.push_back(std::move(values));
}

int ReportTable::columnIndex(const QString& name) const {
    if (!shape_) return -1;
    // Layouts name columns in capitals field after field: an ASCII name is folded on the stack, without a new
    // string.
    constexpr qsizetype kShortName = 64;
    if (name.size() > kShortName) return shape_->index.value(name.toLower(), -1);
    char16_t lower[kShortName];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // The folding by hand covers ASCII alone; any other character sends the whole name through
        // toLower(), which also made the index keys.
        if (c >= 0x80) return shape_->index.value(name.toLower(), -1);
        lower[i] = c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
    }
    // fromRawData() wraps the stack buffer without copying, which holds only because the string
    // lives no longer than this lookup.
    return shape_->index.value(QString::fromRawData(reinterpret_cast<const QChar*>(lower), name.size()), -1);
}

}  // namespace tarvex::report
