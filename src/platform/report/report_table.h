#pragma once

#include "platform/db.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace tarvex::report {

enum class ColumnType { Text, Number, Date, DateTime };

struct ReportColumn {
    QString name;
    ColumnType type = ColumnType::Text;
};

// The rows a report prints, typed by column. Numbers are held as the database's exact decimal text, dates as
// QDate or QDateTime, NULL as a null value. The rows come in the order the report prints them: the caller's
// query sorts them by the report's groups.
class ReportTable {
public:
    ReportTable() = default;
    explicit ReportTable(std::vector<ReportColumn> columns);

    // Runs the query on the caller's connection (bound parameters only), its rows streamed in, and types the
    // columns from the result: numeric and integer columns as numbers, date and timestamp columns as dates, the
    // rest as text. The columns are known even when no row comes back. Throws DbError.
    static ReportTable fromQuery(Db& db, const QString& sql, const QVariantList& params = {});
    // Rows already read; the columns are those of the first row (none when there is no row).
    static ReportTable fromRows(const std::vector<Row>& rows);
    // A result's columns typed as fromQuery() types them: those of `chosen` (indexes, in that order).
    static std::vector<ReportColumn> columnsOf(const tarvex::Columns& columns, const std::vector<int>& chosen);

    // One value per column, in column order; throws std::invalid_argument on another count.
    void addRow(QVariantList values);

    // A table of no rows yet is copied in a moment: its copies share the columns.
    const std::vector<ReportColumn>& columns() const;
    // The column of that name, compared without regard to case (the server folds names to lower case); -1.
    int columnIndex(const QString& name) const;
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const QVariantList& row(int index) const { return rows_[static_cast<size_t>(index)]; }

private:
    struct Shape {
        std::vector<ReportColumn> columns;
        QHash<QString, int> index;  // lower-case name to column
    };
    std::shared_ptr<const Shape> shape_;
    std::vector<QVariantList> rows_;
};

// Reads a result's rows into report values, typed as fromQuery() types them: every column, or only the chosen
// ones (indexes, in that order). Rows of a report repeat most of their values from the row before (a client's
// name on each of its contracts): a value the server sent as the same bytes as the row before's is shared with
// that row's, not read into a new one.
class RowReader {
public:
    RowReader() = default;
    explicit RowReader(std::vector<int> chosen) : chosen_(std::move(chosen)), all_(false) {}
    QVariantList read(const Row& row);

private:
    struct Cell {
        QByteArrayView bytes;
        bool null = false;
    };
    std::vector<int> chosen_;
    bool all_ = true;
    std::optional<Row> previous_;  // keeps its result alive, so its bytes stay readable
    QVariantList previousValues_;
    std::vector<Cell> previousCells_, cells_;  // the bytes of the row before and of this one, looked up once
};

}  // namespace tarvex::report
