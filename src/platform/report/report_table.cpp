#include "platform/report/report_table.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace tarvex::report {

namespace {

ColumnType typeOf(const QSqlField& field) {
    switch (field.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
            return ColumnType::Number;
        case QMetaType::QDate:
            return ColumnType::Date;
        case QMetaType::QDateTime:
            return ColumnType::DateTime;
        default:
            return ColumnType::Text;
    }
}

std::vector<ReportColumn> columnsOf(const QSqlRecord& record) {
    std::vector<ReportColumn> columns;
    for (int i = 0; i < record.count(); ++i) columns.push_back({record.fieldName(i), typeOf(record.field(i))});
    return columns;
}

QVariantList valuesOf(const QSqlRecord& record) {
    QVariantList values;
    for (int i = 0; i < record.count(); ++i) values << record.value(i);
    return values;
}

}  // namespace

ReportTable::ReportTable(std::vector<ReportColumn> columns) : columns_(std::move(columns)) {
    // The first of two columns of one name is the one found, as a query's record finds it.
    for (int i = static_cast<int>(columns_.size()) - 1; i >= 0; --i) index_.insert(columns_[static_cast<size_t>(i)].name.toLower(), i);
}

ReportTable ReportTable::fromQuery(const Db& db, const QString& sql, const QVariantList& params) {
    QSqlDatabase handle = db.handle();
    if (!handle.isOpen()) throw DbError("08003", "No connection to the server");
    QSqlQuery q(handle);
    q.setForwardOnly(true);
    // Numbers as the database's exact text, never through a double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (params.isEmpty()) {
        if (!q.exec(sql)) throw errorFrom(q.lastError());
    } else {
        if (!q.prepare(sql)) throw errorFrom(q.lastError());
        for (const QVariant& p : params) q.addBindValue(bindable(p));
        if (!q.exec()) throw errorFrom(q.lastError());
    }
    ReportTable table(columnsOf(q.record()));
    while (q.next()) table.rows_.push_back(valuesOf(q.record()));
    return table;
}

ReportTable ReportTable::fromRows(const std::vector<Row>& rows) {
    if (rows.empty()) return {};
    ReportTable table(columnsOf(rows.front().record()));
    for (const Row& r : rows) table.rows_.push_back(valuesOf(r.record()));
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
