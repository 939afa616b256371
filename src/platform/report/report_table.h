#pragma once

#include "platform/db.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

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

    // One value per column, in column order; throws std::invalid_argument on another count.
    void addRow(QVariantList values);

    const std::vector<ReportColumn>& columns() const { return columns_; }
    // The column of that name, compared without regard to case (the server folds names to lower case); -1.
    int columnIndex(const QString& name) const;
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const QVariantList& row(int index) const { return rows_[static_cast<size_t>(index)]; }

private:
    std::vector<ReportColumn> columns_;
    QHash<QString, int> index_;  // lower-case name to column
    std::vector<QVariantList> rows_;
};

}  // namespace tarvex::report
