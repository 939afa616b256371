/*
 * Turns the net position into files: one text or PDF for the settings as they stand, or a text per
 * client that is mailed or stored in a folder per trade date. The per-client runs first list the
 * clients with a small query, then fill the report once for the whole list (once per trade date
 * for the folder) and split its rows by the CODE column. Refusals come back before a file is
 * written. After that, a client whose file or mail fails is noted in ClientsRun and the run goes
 * on with the next.
 */
#include "positions/net_position_export.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/lookups.h"
#include "common/trade_status.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/mail_port.h"
#include "platform/named_sql.h"
#include "platform/ordered_work.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/pdf_renderer.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "positions/net_position_report.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace tarvex::positions {
namespace {

void writeReportText(const report::Report& r, const QString& path) { report::writeText(report::paginate(r), path); }

// Works on a copy, because QString::remove changes the string in place: "05-03-2024" gives
// "05032024".
QString dayStamp(const QString& ddmmyyyy) { return QString(ddmmyyyy).remove('-'); }

// The legs the client lists read: the window's exchange ("All" matches none), expiry, branch, contract, dates,
// statuses and client range; the symbol, group, user, terminal, "PS03" and clearing rules stay the report's.
QString clientListFrom(Session& s, const NetPositionOptions& o, SqlParams& p) {
    // The date is bound under a name because the as-on branch below uses "from" in two conditions.
    const auto date = [&](const QString& name, const QString& value) {
        return "to_date(" + p.shared(name, value, "text") + ", 'DD-MM-YYYY')";
    };
    // COALESCE drops the legs whose client code is null along with those where it is empty.
    QStringList where{"t.EXCHANGE = " + p.bind("exchange", o.exchange, "text"), "COALESCE(t.CLIENTCODE, '') <> ''"};
    if (!o.expiryDate.isEmpty()) where << "t.EXPIRYDATE = " + date("expiry", o.expiryDate);
    if (!o.branch.isEmpty()) where << "pm.BRANCHIND = " + p.bind("branch", o.branch, "text");
    if (!o.contract.isEmpty()) where << "t.SECURITYNAME = " + p.bind("contract", o.contract, "text");
    // As on 05-03-2024 a leg traded that day counts, and so does a contract expiring that day,
    // since both comparisons include the date. A range looks at the trade date alone, with both
    // ends included.
    if (o.dates() == DateSelection::AsOnDate) {
        where << "t.TRADE_DATE <= " + date("from", o.dateFrom) << "t.EXPIRYDATE >= " + date("from", o.dateFrom);
    } else {
        where << "t.TRADE_DATE BETWEEN " + date("from", o.dateFrom) + " AND " + date("to", o.dateTo);
    }
    // As the report's own legs test them, so that a listed client's report and the list agree.
    if (!o.includeBfCf()) where << StatusNotInSql("t.TRADESTATUS", {"BF", "CF"});
    if (!o.includeCl) where << StatusNotInSql("t.TRADESTATUS", {"CL"});
    // clientFrom alone decides whether the range applies, and clientTo is then bound as it stands;
    // a caller that wants one client has to fill both, as setClient does.
    if (!o.clientFrom.isEmpty())
        where << "t.CLIENTCODE BETWEEN " + p.bind("clientFrom", o.clientFrom, "text") + " AND " +
                     p.bind("clientTo", o.clientTo, "text");
    // The text ends inside the WHERE clause, so a caller puts its select list in front and may
    // append further " AND ..." conditions before its ORDER BY. The values collected in `p` belong
    // to this text and must go to the same query. The inner join leaves out legs whose client has
    // no PARTYMST row.
    return " FROM " + s.table("COTRNMAST") + " t JOIN " + s.table("PARTYMST") +
           " pm ON pm.PAR_CODE = t.CLIENTCODE WHERE " + where.join(" AND ");
}

// Keeps the title, layout and columns of the full report and copies the rows in the order of the
// indices. No indices give a report with columns and no rows.
report::Report reportOfRows(const report::Report& all, const std::vector<int>& rows) {
    report::Report one;
    one.title = all.title;
    one.layout = all.layout;
    one.table = report::ReportTable(all.table.columns());
    for (int i : rows) one.table.addRow(all.table.row(i));
    return one;
}

void setClient(NetPositionOptions& o, const QString& code) {
    o.clientFrom = code;
    o.clientTo = code;
}

// The folder export's dates for one trade date: the as-on date alone, or a range of that one day.
void setTradeDate(NetPositionOptions& o, const QString& day) {
    o.dateFrom = day;
    o.dateTo = o.dates() == DateSelection::AsOnDate ? QString() : day;
}

}  // namespace

// Both dates come from ServerDate and not from the clock of this PC, so workstations with
// differing clocks open with the same day.
NetPositionOptions netPositionOpeningOptions(Session& s) {
    NetPositionOptions o;
    o.exchange = s.exchange;
    o.chooseDates(DateSelection::AsOnDate);
    const QString today = ServerDate(s).toString(kDateFormat);
    o.dateFrom = today;
    o.closPriceDate = today;
    return o;
}

std::optional<Refusal> ClientRefusal(Session& s, const NetPositionOptions& o) {
    // An empty code means no client filter and passes. Only the lower end of the range is looked
    // up.
    if (!o.clientFrom.isEmpty() && !PartyExists(s, o.clientFrom))
        return Refusal{"Invalid Client Code", "Validate", MsgIcon::Information, "Text6"};
    return std::nullopt;
}

std::optional<QString> netPositionExportPath(const QString& fileName, bool batch) {
    if (fileName.isEmpty()) return reportTextPath();
    if (batch) return fileName;
    return namedReportPath(fileName);
}

QString CONETPOS_EXPORT(Session& s, NetPositionOptions& o, const QString& fileName, bool batch) {
    // The path is settled before netposfo runs, so a bad name fails without the cost of the
    // statement.
    const std::optional<QString> path = netPositionExportPath(fileName, batch);
    if (!path) throw std::runtime_error(("Not a file name: " + fileName).toStdString());
    writeReportText(netposfo(s, o), *path);
    return *path;
}

QString CONETPOS_EXPORT_PDF(Session& s, NetPositionOptions& o) {
    const QString path = reportPdfPath();
    report::writePdf(report::paginate(netposfo(s, o)), path);
    return path;
}

QString BatchNetPositionExport(Session& s, const NetPositionSettings& set, const QString& fullPath) {
    // Starts from fresh opening settings on each call, so nothing carries over between batch
    // files; an empty `set` leaves them as they are. An empty full path still ends in report.txt,
    // because netPositionExportPath tests for the empty name before the batch flag.
    NetPositionOptions o = netPositionOpeningOptions(s);
    if (set) set(o);
    return CONETPOS_EXPORT(s, o, fullPath, true);
}

std::vector<MailClient> netPositionMailClients(Session& s, const NetPositionOptions& o) {
    SqlParams p;
    const QString from = clientListFrom(s, o, p);
    std::vector<MailClient> clients;
    // DISTINCT runs over code and address together, so a client's many legs give one entry for
    // each address held. The order by code also settles which client MailNetPositions leaves in
    // the boxes.
    for (const Row& r : s.con3.rows("SELECT DISTINCT t.CLIENTCODE, pm.EMAILNO" + from +
                                        " AND pm.EMAILENABLED = 'Y' AND COALESCE(pm.EMAILNO, '') <> ''"
                                        " ORDER BY t.CLIENTCODE, pm.EMAILNO",
                                    p.values()))
        clients.push_back({r.text(0), r.text(1)});
    return clients;
}

std::vector<TradeDateClient> netPositionFolderClients(Session& s, const NetPositionOptions& o) {
    SqlParams p;
    const QString from = clientListFrom(s, o, p);
    std::vector<TradeDateClient> clients;
    // Trade date comes first in the order because ExportNetPositionsToFolder forms its days from
    // neighbouring rows; in another order one day would be run several times.
    for (const Row& r : s.con3.rows("SELECT DISTINCT t.TRADE_DATE, t.CLIENTCODE" + from +
                                        " ORDER BY t.TRADE_DATE, t.CLIENTCODE",
                                    p.values()))
        clients.push_back({r.date(0), r.text(1)});
    return clients;
}

std::map<QString, report::Report> splitPerClient(const report::Report& all, const QStringList& clients) {
    const int code = all.table.columnIndex("CODE");
    // A report without the column is a programming error, so it is a logic_error, which the
    // per-client handlers for runtime_error let through.
    if (code < 0) throw std::logic_error("the net position has no CODE column");
    std::map<QString, std::vector<int>> rowsOf;
    // Naming the key creates an empty entry, so a client without rows still gets a report, and a
    // code listed twice gets one.
    for (const QString& c : clients) rowsOf[c];
    for (int i = 0; i < all.table.rowCount(); ++i) {
        // find, unlike [], adds no entry, so rows of clients not asked for are dropped. With
        // clients A and B and rows of A, C, A, client A gets rows 0 and 2 and B gets none.
        const auto found = rowsOf.find(all.table.row(i).at(code).toString());
        if (found != rowsOf.end()) found->second.push_back(i);
    }
    std::map<QString, report::Report> reports;
    for (const auto& [client, rows] : rowsOf) reports.emplace(client, reportOfRows(all, rows));
    return reports;
}

std::map<QString, report::Report> netPositionPerClient(Session& s, NetPositionOptions& o, const QStringList& clients) {
    // The listed clients all lie in the settings' client range, so the range's run holds each one's rows.
    return splitPerClient(netposfo(s, o), clients);
}

// The reports must hold each listed code: at() throws out_of_range for a missing one, which is no
// runtime_error and would end the whole run instead of adding a line to `failed`.
ClientsRun mailReports(const std::vector<MailClient>& clients, const std::map<QString, report::Report>& reports,
                       MailPort& port) {
    ClientsRun run;
    for (const MailClient& c : clients) {
        const QStringList addresses = mailAddresses(c.email);
        const std::optional<QString> path = namedReportPath("NetPos_" + c.code);
        if (!path) {
            run.failed << c.code + ": not a file name";
            continue;
        }
        if (addresses.isEmpty()) {
            run.failed << c.code + ": no plain mail address";
            continue;
        }
        try {
            writeReportText(reports.at(c.code), *path);
        } catch (const std::runtime_error& e) {
            run.failed << c.code + ": " + QString::fromStdString(e.what());
            continue;
        }
        // The port keeps its own copy, so the file goes when the hand-off returns.
        const MailResult sent = MailFileViaOutlook(port, addresses.join("; "), *path, "Net Position");
        // Removed before the result is looked at, so a refused mail leaves no file behind either.
        QFile::remove(*path);
        if (sent) {
            ++run.done;
        } else {
            run.failed << c.code + ": " + sent.error;
        }
    }
    return run;
}

Outcome<ClientsRun> MailNetPositions(Session& s, NetPositionOptions& o, MailPort& port) {
    const std::vector<MailClient> clients = netPositionMailClients(s, o);
    if (clients.empty()) return Refusal{"No Client Found!", "Validate", MsgIcon::Information, {}};
    QStringList codes;
    for (const MailClient& c : clients) codes << c.code;
    const std::map<QString, report::Report> reports = netPositionPerClient(s, o, codes);
    // Must follow netPositionPerClient: set earlier, it would narrow the statement to the last
    // client and leave the others with empty reports. The list is not empty here, so last() is
    // valid.
    setClient(o, codes.last());
    return mailReports(clients, reports, port);
}

QString mailRunMessage(const ClientsRun& run) {
    if (run.failed.isEmpty()) return "Net Position Report Emailed to Clients Successfully";
    return "Net Position Report could not be Emailed to:\n" + run.failed.join("\n");
}

std::optional<QString> folderExportPath(const QString& exportPath, bool clientwiseFolder, const QString& clientCode,
                                        const QString& date) {
    // The code is checked by itself because it may become a folder name as well as part of the
    // file name.
    if (!isSafeFileName(clientCode)) return std::nullopt;
    const QString day = dayStamp(date);
    QString folder = QDir(exportPath).filePath(day);
    // Client A12 on 05-03-2024 goes to 05032024/A12/05032024_A12.txt under the export path, or to
    // 05032024/05032024_A12.txt without client folders.
    if (clientwiseFolder) folder = QDir(folder).filePath(clientCode);
    return safeFilePath(folder, day + "_" + clientCode + ".txt");
}

namespace {

// Makes the client's folder and writes its file.
QString writeFolderFile(const report::Report& r, const QString& exportPath, bool clientwiseFolder,
                        const QString& clientCode, const QString& date) {
    const std::optional<QString> path = folderExportPath(exportPath, clientwiseFolder, clientCode, date);
    if (!path) throw std::runtime_error("not a file name");
    const QString folder = QFileInfo(*path).path();
    // mkpath makes missing parents too and succeeds when the folder is already there, so several
    // clients can share a day's folder.
    if (!QDir().mkpath(folder)) throw std::runtime_error(("cannot make the folder " + folder).toStdString());
    writeReportText(r, *path);
    return *path;
}

}  // namespace

QString conet_Export_txt(Session& s, NetPositionOptions& o, const QString& exportPath, bool clientwiseFolder,
                         const QString& clientCode, const QString& date) {
    // `date` names the folder and the file and does not reach the report, which follows the dates
    // in `o`; the caller has to keep the two in step.
    return writeFolderFile(netposfo(s, o), exportPath, clientwiseFolder, clientCode, date);
}

Outcome<ClientsRun> ExportNetPositionsToFolder(Session& s, NetPositionOptions& o, const QString& exportPath,
                                               bool clientwiseFolder) {
    if (exportPath.isEmpty()) return Refusal{"Export Path is Missing", "Validate", MsgIcon::Information, "Text12"};
    if (!QFileInfo(exportPath).isDir())
        return Refusal{"Specified Path Does not Exist!", "Validate", MsgIcon::Information, "Text12"};
    const std::vector<TradeDateClient> rows = netPositionFolderClients(s, o);
    if (rows.empty()) return Refusal{"No Client Found!", "Validate", MsgIcon::Information, {}};

    // One statement per trade date for all of its clients, on a copy: the settings stay as set, so that a
    // second click exports every client again rather than the last one left in the boxes.
    ClientsRun run;
    for (size_t first = 0; first < rows.size();) {
        size_t end = first;
        QStringList codes;
        // Takes the run of rows with one trade date. Rows 05-03 A, 05-03 B, 06-03 A give the codes
        // A and B with `end` at 2, then A alone. The first row matches itself, so `end` moves on
        // by at least one and the outer loop ends.
        for (; end < rows.size() && rows[end].tradeDate == rows[first].tradeDate; ++end) codes << rows[end].code;
        const QString day = rows[first].tradeDate.toString(kDateFormat);
        NetPositionOptions ofDay = o;
        setTradeDate(ofDay, day);
        // The statement is run here, before the writers start; they get finished reports, which
        // they only read.
        const std::map<QString, report::Report> reports = netPositionPerClient(s, ofDay, codes);
        QDir().mkpath(QDir(exportPath).filePath(dayStamp(day)));  // once, before the writers share it
        // Each file waits for its disk: a few are laid out and written at once, off the connection's thread.
        OrderedWork<QStringList> writing(codes.size(), 25, [&](size_t from, size_t to) {
            QStringList failed;
            for (size_t i = from; i < to; ++i) {
                const QString& code = codes[static_cast<qsizetype>(i)];
                try {
                    writeFolderFile(reports.at(code), exportPath, clientwiseFolder, code, day);
                } catch (const std::runtime_error& e) {
                    // The day is part of the line because one client can fail on several trade
                    // dates in the same run.
                    failed << code + " (" + day + "): " + QString::fromStdString(e.what());
                }
            }
            return failed;
        });
        int failedOfDay = 0;
        // Blocks return their failures as lists, and `run` is changed in this loop alone, so the
        // writers need no lock for it.
        for (QStringList failed; writing.next(failed);) {
            run.failed << failed;
            failedOfDay += static_cast<int>(failed.size());
        }
        // Success is counted by what is left over: 40 clients with 3 failures add 37.
        run.done += static_cast<int>(codes.size()) - failedOfDay;
        first = end;
    }
    return run;
}

QString folderRunMessage(const ClientsRun& run) {
    if (run.failed.isEmpty()) return "ClientWise Net Position Exported to Folder Successfully";
    return "ClientWise Net Position Exported to Folder, except:\n" + run.failed.join("\n");
}

}  // namespace tarvex::positions
