#pragma once

#include "common/refusal.h"
#include "platform/report/report_layout.h"
#include "positions/net_position_options.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarvex {
class MailPort;
class Session;
}  // namespace tarvex

namespace tarvex::positions {

// The settings of a "Net Position" window just opened: the session's exchange, today as the date and the
// closing price date, "As on Date"; what the window's design leaves empty stays empty.
NetPositionOptions netPositionOpeningOptions(Session& s);

// Dos Print's and Export's check: a client no account has ("Invalid Client Code", into Client).
std::optional<Refusal> ClientRefusal(Session& s, const NetPositionOptions& o);

// Where CONETPOS_EXPORT writes: report.txt for an empty name; the name itself under the batch flag (a full
// path); else name + ".txt" in the program's folder, refused (nothing) when the name is no plain file name.
std::optional<QString> netPositionExportPath(const QString& fileName, bool batch);
// Fills the report of the settings (netposfo) and writes it as paginated text; returns the file written.
// Throws DbError, and std::runtime_error for a file that cannot be written or a name that is no file name.
QString CONETPOS_EXPORT(Session& s, NetPositionOptions& o, const QString& fileName, bool batch);
// The same as PDF, into report.pdf.
QString CONETPOS_EXPORT_PDF(Session& s, NetPositionOptions& o);

// The batch export of reports: an options value of its own from the opening state, the caller's settings set
// on it (through its operations, so the interlocks hold), the file written at the full path. An open window
// is never touched.
using NetPositionSettings = std::function<void(NetPositionOptions&)>;
QString BatchNetPositionExport(Session& s, const NetPositionSettings& set, const QString& fullPath);

// The clients the mail and the folder export run for, by the window's exchange, expiry, branch, contract,
// dates, status and client filters; ordered by code (and trade date first for the folder).
struct MailClient {
    QString code;
    QString email;
};
std::vector<MailClient> netPositionMailClients(Session& s, const NetPositionOptions& o);
struct TradeDateClient {
    QDate tradeDate;
    QString code;
};
std::vector<TradeDateClient> netPositionFolderClients(Session& s, const NetPositionOptions& o);

// Each client's report under the settings from one run of the statement: the client's rows in a report of
// its own, as a run with the client in both client boxes gives it (a client without rows gets an empty one).
std::map<QString, report::Report> netPositionPerClient(Session& s, NetPositionOptions& o, const QStringList& clients);
// The rows of each client (by the CODE column) in a report of its own, in the report's order.
std::map<QString, report::Report> splitPerClient(const report::Report& all, const QStringList& clients);

// What a run over clients did: the files written, and each client left out with its reason.
struct ClientsRun {
    int done = 0;
    QStringList failed;  // "code: reason"
};

// Each client's report written to "NetPos_" + code + ".txt" in the program's folder, handed to the port with
// the subject "Net Position" (an address that mailAddresses refuses is not handed over) and deleted.
ClientsRun mailReports(const std::vector<MailClient>& clients, const std::map<QString, report::Report>& reports,
                       MailPort& port);

// E-Mail: each client's report written to "NetPos_" + code + ".txt" in the program's folder, handed to the
// port with the subject "Net Position" and deleted. Refused with "No Client Found!" when no client has mail.
// Leaves the last client's code in both client boxes of `o`.
Outcome<ClientsRun> MailNetPositions(Session& s, NetPositionOptions& o, MailPort& port);
// The message E-Mail ends with: success only when every client's mail was handed over.
QString mailRunMessage(const ClientsRun& run);

// The folder export: one file per client and trade date under the export path. Refused when the path is
// empty or no folder, and with "No Client Found!". Leaves `o` as it was set.
Outcome<ClientsRun> ExportNetPositionsToFolder(Session& s, NetPositionOptions& o, const QString& exportPath,
                                               bool clientwiseFolder);
QString folderRunMessage(const ClientsRun& run);
// One client's file of the folder export, as on the date (dd-mm-yyyy) already set in `o`; returns the file.
// Throws DbError and std::runtime_error (a code that is no file name, a folder or file that cannot be made).
QString conet_Export_txt(Session& s, NetPositionOptions& o, const QString& exportPath, bool clientwiseFolder,
                         const QString& clientCode, const QString& date);
// Where conet_Export_txt writes a client's file; nothing when the code is no plain file name.
std::optional<QString> folderExportPath(const QString& exportPath, bool clientwiseFolder, const QString& clientCode,
                                        const QString& date);

}  // namespace tarvex::positions
