/*
 * Builds SQL text from table and column names and reads result rows back as plain strings, with
 * the values themselves passed as bound parameters.
 */
#include "support/table_rows.h"

#include "platform/db.h"

namespace tarvex::test {

void insertRow(TestCompany& c, const QString& table, const Columns& columns) {
    QStringList names, marks;
    QVariantList values;
    for (const auto& [name, value] : columns) {
        names << name;
        values << value;
        // Numbered after the append, so the size is the 1-based parameter number: two columns give
        // $1 and $2.
        marks << QString("$%1").arg(values.size());
    }
    c.db().exec("INSERT INTO " + c.table(table) + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                values);
}

QStringList rowTexts(const Db& db, const QString& sql, const QVariantList& params) {
    QStringList out;
    for (const Row& r : db.rows(sql, params)) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << r.text(i);
        out << cells.join('|');
    }
    return out;
}

}  // namespace tarvex::test
