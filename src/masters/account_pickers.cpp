#include "masters/account_pickers.h"

#include "platform/db.h"
#include "platform/session.h"
#include "masters/account_groups.h"
#include "masters/client_tables.h"

#include <QHash>

namespace tarvex {

namespace {

// "begins with" on the stored text: no pattern characters, so the text is matched as it is. An empty text arrives
// as NULL and matches everything.
const char* const kStartsWith = "($1::text IS NULL OR left(%1, length($1::text)) = $1::text)";

std::vector<QStringList> cellsOf(const std::vector<Row>& rows) {
    std::vector<QStringList> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c) cells << r.text(c);
        out.push_back(cells);
    }
    return out;
}

QString otherAccountsSql(Session& s, const QString& where, const QString& order) {
    // Each account once, however often the master holds its code.
    return "SELECT PAR_CODE, PAR_NAME, GROUPLEVEL1 FROM " + OneClientRows(s, "PAR_NAME, GROUPLEVEL1, GROUPCODE") +
           " m WHERE COALESCE(GROUPCODE, '') <> '' AND GROUPCODE <> $2::text AND " + where + " ORDER BY " + order;
}

}  // namespace

QStringList ChartGroupDescriptions(Session& s) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT GROUPDES FROM " + s.table("GROUPMAST") +
                                    " GROUP BY GROUPDES ORDER BY MIN(GROUPCD), MIN(COALESCE(SUBGROUP, 0)), GROUPDES"))
        out << r.text("GROUPDES");
    return out;
}

std::vector<QStringList> OtherAccountsByName(Session& s, const QString& nameStarts) {
    return cellsOf(s.con3.rows(otherAccountsSql(s, QString(kStartsWith).arg("PAR_NAME"), "PAR_NAME, PAR_CODE"),
                               {nameStarts, kClientGroup}));
}

std::vector<QStringList> OtherAccountsInGroup(Session& s, const QString& subGroup) {
    return cellsOf(
        s.con3.rows(otherAccountsSql(s, "GROUPLEVEL1 = $1::text", "PAR_CODE"), {subGroup, kClientGroup}));
}

QStringList ClientGroupIds(Session& s, const QString& idStarts) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT DISTINCT GROUPID FROM " + s.table("ACGROUP") + " WHERE " +
                                        QString(kStartsWith).arg("GROUPID") + " ORDER BY GROUPID",
                                    {idStarts}))
        out << r.text("GROUPID");
    return out;
}

const QStringList& accountCodeSortEntries() {
    static const QStringList entries{"Code Wise", "Name Wise", "Group Wise", "GroupCode Wise", "ShortName Wise"};
    return entries;
}

AccountCodeQuery MakeAccountCodeQuery(Session& s, const QString& nameStarts, const QString& sortEntry) {
    static const QHash<QString, QString> orders{
        {"Code Wise", "PAR_CODE"},         {"Name Wise", "PAR_NAME"},
        {"Group Wise", "GROUPCLIENT"},     {"GroupCode Wise", "GROUPCODE"},
        {"ShortName Wise", "4"},  // the column "Short Name" shows, not PARTYMST's own SHORTNM
    };
    AccountCodeQuery q;
    // Each code once, however often the master holds it: its first row by name, then by the columns shown, as
    // OneClientRows takes it. That row is the least array of those values (an array, like ORDER BY, puts a null
    // last), so that a sort typed into the list still asks no order.
    q.sql = "SELECT v[1] AS PAR_NAME, PAR_CODE, v[2] AS GROUPCLIENT, PAR_CODE AS SHORTNM, v[3] AS GROUPCODE,"
            " concat(v[4], '-', v[5]) AS DPID FROM (SELECT PAR_CODE, min(ARRAY[PAR_NAME, GROUPCLIENT, GROUPCODE, DPID,"
            " DPCLIENTID]::text[]) AS v FROM " +
            s.table("PARTYMST") + " GROUP BY PAR_CODE) m";
    if (!nameStarts.isEmpty()) {
        q.sql += " WHERE " + QString(kStartsWith).arg("v[1]");
        q.params << nameStarts;
    }
    if (orders.contains(sortEntry)) q.sql += " ORDER BY " + orders.value(sortEntry);
    return q;
}

std::vector<QStringList> AccountCodeRows(Session& s, const AccountCodeQuery& query) {
    return cellsOf(s.con3.rows(query.sql, query.params));
}

}  // namespace tarvex
