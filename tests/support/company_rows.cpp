/*
 * Takes a text snapshot of a company's tables and lists what differs between two snapshots. The
 * catalog supplies the tables and columns, so new ones are covered without a change here. Each row
 * becomes one text, and the sorted lists that companyRows builds are what rowChanges relies on to
 * compare them in one pass.
 */
#include "support/company_rows.h"

#include "platform/db.h"
#include "platform/identifiers.h"

#include <algorithm>

namespace tarvex::test {

CompanyRows companyRows(TestCompany& c, const Db& db, const RowsLeftOut& leftOut) {
    std::map<QString, QStringList> columns;
    for (const Row& r : db.rows("SELECT upper(table_name), column_name FROM information_schema.columns c"
                                " WHERE table_schema = $1::text AND is_identity = 'NO'"
                                " AND EXISTS (SELECT 1 FROM information_schema.tables t WHERE t.table_schema ="
                                " c.table_schema AND t.table_name = c.table_name AND t.table_type = 'BASE TABLE')"
                                " ORDER BY 1, ordinal_position",
                                {schemaNameOf(c.owner())})) {
        const QString table = r.text(0), column = r.text(1).toUpper();
        // A table whose columns are all left out gets no entry in the map, so it is not queried.
        if (leftOut.tables.contains(table) || leftOut.columns.contains(table + "." + column) ||
            leftOut.columns.contains("*." + column))
            continue;
        // Kept in the catalog's own case, because quoting makes the name case-sensitive; the
        // upper-case form serves only the matching above.
        columns[table] << r.text(1);
    }
    CompanyRows out;
    for (const auto& [table, names] : columns) {
        QStringList quoted;
        for (const QString& n : names) quoted << quoteIdentifier(n);
        const QString zeroDay = table == "BALANCEFILE" ? " WHERE COALESCE(DEBIT, 0) <> 0 OR COALESCE(CREDIT, 0) <> 0"
                                                       : QString();
        QStringList rows;
        for (const Row& r : db.rows("SELECT ROW(" + quoted.join(", ") + ")::text FROM " + c.table(table) + zeroDay))
            rows << r.text(0);
        // The query has no order of its own, and std::set_difference needs both sides sorted by
        // this same comparison.
        std::sort(rows.begin(), rows.end());
        if (!rows.isEmpty()) out[table] = rows;
    }
    return out;
}

std::string rowChanges(const CompanyRows& before, const CompanyRows& after) {
    QStringList out;
    std::map<QString, std::pair<QStringList, QStringList>> both;
    for (const auto& [table, rows] : before) both[table].first = rows;
    for (const auto& [table, rows] : after) both[table].second = rows;
    for (const auto& [table, sides] : both) {
        // Repeated rows count: a row held twice before and once after gives one "-" line. A
        // changed row shows as its old text gone and its new text come.
        QStringList gone, come;
        std::set_difference(sides.first.begin(), sides.first.end(), sides.second.begin(), sides.second.end(),
                            std::back_inserter(gone));
        std::set_difference(sides.second.begin(), sides.second.end(), sides.first.begin(), sides.first.end(),
                            std::back_inserter(come));
        for (const QString& r : gone) out << table + " - " + r;
        for (const QString& r : come) out << table + " + " + r;
    }
    return out.join('\n').toStdString();
}

}  // namespace tarvex::test
