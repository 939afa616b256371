#include "reports/confirmation_mail.h"

#include "platform/files.h"
#include "platform/mail_port.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QFile>

#include <map>
#include <optional>
#include <stdexcept>

namespace tarvex::reports {

ConfSnapshot::ConfSnapshot(Session& s) {
    if (s.con3.inTransaction()) return;
    tx_.emplace(s.con3);
    s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

std::vector<ConfRecipient> confRecipients(Session& s, const ConfFilters& f) {
    SqlParams p;
    QString where = " WHERE f.TRADE_DATE BETWEEN to_date(" + p.bind("from", f.fromDate, "text") +
                    ", 'dd-mm-yyyy') AND to_date(" + p.bind("to", f.toDate, "text") +
                    ", 'dd-mm-yyyy') AND p.EMAILENABLED = 'Y' AND p.EMAILNO IS NOT NULL";
    if (!f.exchange.isEmpty()) where += " AND f.EXCHANGE = " + p.bind("exchange", f.exchange, "text");
    if (!f.branch.isEmpty()) where += " AND p.BRANCHIND = " + p.bind("branch", f.branch, "text");
    if (!f.clientFrom.isEmpty())
        where += " AND p.PAR_CODE BETWEEN " + p.bind("clientFrom", f.clientFrom, "text") + " AND " +
                 p.bind("clientTo", f.clientTo, "text");
    if (f.ignoreBfCf) where += " AND COALESCE(f.TRADESTATUS, '') NOT IN ('BF', 'CF')";
    if (!f.includeCl) where += " AND COALESCE(f.TRADESTATUS, '') <> 'CL'";
    if (!f.contract.isEmpty()) where += " AND f.SECURITYNAME = " + p.bind("contract", f.contract, "text");
    if (!f.group.isEmpty()) where += " AND p.GROUPCLIENT = " + p.bind("group", f.group, "text");
    std::vector<ConfRecipient> out;
    // In code order, so that a stopped run says plainly who came before.
    for (const Row& r : s.con3.rows("SELECT DISTINCT p.PAR_CODE, p.EMAILNO FROM " + s.table("COTRNMAST") + " f JOIN " +
                                        s.table("PARTYMST") + " p ON p.PAR_CODE = f.CLIENTCODE" + where +
                                        " ORDER BY p.PAR_CODE, p.EMAILNO",
                                    p.values()))
        out.push_back({r.text("PAR_CODE"), r.text("EMAILNO")});
    return out;
}

QString ConfMailRun::message() const {
    if (failed.isEmpty() && sent > 0) return QStringLiteral("Confirmation Report Emailed to Clients Successfully");
    if (failed.isEmpty()) return QStringLiteral("No client to mail");
    if (stopped)
        return QStringLiteral("Mailing stopped at %1; mailed before it: %2")
            .arg(failed.last(), mailed.isEmpty() ? QStringLiteral("none") : mailed.join(", "));
    return QStringLiteral("%1 mailed; not mailed: %2").arg(sent).arg(failed.join(", "));
}

ConfMailRun mailClientRows(const std::vector<ConfRecipient>& recipients, const report::ReportTable& rows,
                           const std::function<QByteArray(report::ReportTable)>& text, MailPort& port,
                           const std::function<bool(const MailResult&)>& stops) {
    ConfMailRun run;
    const int code = rows.columnIndex("CLNT");
    std::map<QString, std::vector<int>> rowsOf;
    for (int i = 0; i < rows.rowCount(); ++i) rowsOf[rows.row(i)[code].toString()].push_back(i);
    for (const ConfRecipient& r : recipients) {
        run.lastClient = r.client;
        const auto fail = [&](const QString& why) { run.failed << r.client + " (" + why + ")"; };
        if (mailAddresses(r.address).isEmpty()) {
            fail("no valid mail address");
            continue;
        }
        const std::optional<QString> path = namedReportPath("TrdConf_" + r.client);
        if (!path) {
            fail("no plain file name");
            continue;
        }
        report::ReportTable own(rows.columns());
        if (const auto found = rowsOf.find(r.client); found != rowsOf.end())
            for (const int i : found->second) own.addRow(rows.row(i));
        // Removed as soon as the port returns (the port keeps its own copy): worth no flush to disk.
        if (QString error; !writeFileAtomicallyUnsynced(*path, text(std::move(own)), &error))
            throw std::runtime_error(error.toStdString());
        const MailResult sent = MailFileViaOutlook(port, r.address, *path, QStringLiteral("Trade Confirmation"));
        QFile::remove(*path);
        if (sent) {
            ++run.sent;
            run.mailed << r.client;
            continue;
        }
        fail(sent.error);
        if (stops(sent)) {
            run.stopped = true;
            break;
        }
    }
    return run;
}

ConfMailRun mailConfirmations(Session& s, const ConfFilters& filters, ConfLayout layout, bool pageBreak,
                              MailPort& port, bool stopAtFailure) {
    ConfSnapshot snapshot(s);
    const std::vector<ConfRecipient> recipients = confRecipients(s, filters);
    if (recipients.empty()) return {};
    return mailClientRows(
        recipients, confirmationRows(s, GetConfQry(s, filters), layout),
        [&](report::ReportTable own) { return confirmationText(confirmationReport(std::move(own), layout, pageBreak)); },
        port, [stopAtFailure](const MailResult&) { return stopAtFailure; });
}

}  // namespace tarvex::reports
