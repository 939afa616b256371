#include "common/report_msg.h"

#include "platform/session.h"
#include "common/db_helpers.h"

namespace tarvex {

namespace {

const QString kMsgTable = QString::fromLatin1(kReportMsgTable);

}  // namespace

QStringList ReportTypes() {
    return {QStringLiteral("Financial Ledger"), QStringLiteral("Net Position"), QStringLiteral("Bill"),
            QStringLiteral("Email Body")};
}

void EnsureReportMsgTable(Session& s) {
    if (TableExistsAny(s, kMsgTable)) return;
    s.con3.exec("CREATE TABLE " + s.table(kMsgTable) + " (REPORTTYPE varchar(50), REPORTFOOTER varchar(1000))");
}

QString ReportFooter(Session& s, const QString& reportType) {
    if (!TableExistsAny(s, kMsgTable)) return {};
    // The table has no key. Saving here keeps one row a kind; among rows written elsewhere the one stored
    // first wins.
    return s.con3.scalarText("SELECT REPORTFOOTER FROM " + s.table(kMsgTable) +
                                 " WHERE REPORTTYPE = $1::text ORDER BY ctid LIMIT 1",
                             {reportType});
}

QString EmailBody(Session& s) {
    const QString body = ReportFooter(s, QStringLiteral("Email Body"));
    return body.isEmpty() ? QStringLiteral("Please Find Attached File") : body;
}

void SaveReportFooter(Session& s, const QString& reportType, const QString& footer) {
    const QString table = s.table(kMsgTable);
    Transaction tx(s.con3);
    // Savers queue here, so two users adding the same new kind do not both insert it.
    s.con3.exec("LOCK TABLE " + table + " IN SHARE ROW EXCLUSIVE MODE");
    const int changed = s.con3.execAffected(
        "UPDATE " + table + " SET REPORTTYPE = $1::text, REPORTFOOTER = $2::text WHERE REPORTTYPE = $1::text",
        {reportType, footer});
    if (changed == 0)
        s.con3.exec("INSERT INTO " + table + " (REPORTTYPE, REPORTFOOTER) VALUES ($1::text, $2::text)",
                    {reportType, footer});
    tx.commit();
}

}  // namespace tarvex
