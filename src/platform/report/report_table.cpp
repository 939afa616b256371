#include "platform/report/report_table.h"

#include <optional>
#include <stdexcept>

namespace tarvex::report {

namespace {

ColumnType typeOf(const Column& column) {
    if (column.isNumber()) return ColumnType::Number;
    switch (column.kind) {
        case ValueKind::Date: return ColumnType::Date;
        case ValueKind::Timestamp:
        case ValueKind::TimestampTz: return ColumnType::DateTime;
        default: return ColumnType::Text;
    }
}

std::vector<ReportColumn> columnsOf(const Columns& columns) {
    std::vector<ReportColumn> out;
    for (const Column& c : columns.list()) out.push_back({c.name, typeOf(c)});
    return out;
}

// Rows of a report repeat most of their values from the row before (a client's name on each of its contracts,
// the firm's heading on every row): a value the server sent as the same bytes as the row before's is shared with
// that row's, not read into a new one.
class RowValues {
public:
    QVariantList read(const Row& row) {
        QVariantList values;
        const int count = row.columnCount();
        values.reserve(count);
        const bool same = previous_ && previous_->columnCount() == count;
        for (int i = 0; i < count; ++i) {
            if (same && row.isNull(i) == previous_->isNull(i) && row.bytes(i) == previous_->bytes(i))
                values << previousValues_[i];
            else
                values << row.value(i);
        }
        previous_ = row;
        previousValues_ = values;
        return values;
    }

private:
    std::optional<Row> previous_;  // keeps its result alive, so its bytes stay readable
    QVariantList previousValues_;
};

}  // namespace

ReportTable::ReportTable(std::vector<ReportColumn> columns) : columns_(std::move(columns)) {
    // The first of two columns of one name is the one found, as a row finds it.
    for (int i = static_cast<int>(columns_.size()) - 1; i >= 0; --i) index_.insert(columns_[static_cast<size_t>(i)].name.toLower(), i);
}

ReportTable ReportTable::fromQuery(Db& db, const QString& sql, const QVariantList& params) {
    std::vector<QVariantList> rows;
    RowValues values;
    const Columns columns = db.forEach(sql, params, [&](const Row& r) { rows.push_back(values.read(r)); });
    ReportTable table(columnsOf(columns));
    table.rows_ = std::move(rows);
    return table;
}

ReportTable ReportTable::fromRows(const std::vector<Row>& rows) {
    if (rows.empty()) return {};
    ReportTable table(columnsOf(rows.front().columns()));
    RowValues values;
    for (const Row& r : rows) table.rows_.push_back(values.read(r));
    return table;
}

void ReportTable::addRow(QVariantList values) {
    if (values.size() != static_cast<qsizetype>(columns_.size()))
        throw std::invalid_argument("report row with " + std::to_string(values.size()) + " values for " +
                                    std::to_string(columns_.size()) + " columns");
    rows_.push_back(std::move(values));
}

int ReportTable::columnIndex(const QString& name) const { return index_.value(name.toLower(), -1); }

}  // namespace tarvex::report
