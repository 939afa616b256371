/*
 * Writes the financial ledger to disk as text or PDF, as a print file, an exported set or mail
 * attachments. An export or mailing first asks FinLedgerAccounts which accounts get a file, then
 * writeAccountFiles reads one statement over the whole range and cuts it into a report per
 * account. Text files are laid out and written by background tasks, while the session and its
 * connection stay on the calling thread. Every listed account ends with an entry in the result
 * map, which the two runs then turn into counts, a log or mails. A failure is kept as text beside
 * its account, so one bad file does not stop the others.
 */
#include "accounts/financial_ledger.h"

#include "common/date_format.h"
#include "common/failures.h"
#include "platform/delimited_file.h"
#include "platform/files.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/report/pdf_renderer.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/text_codec.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <deque>
#include <future>
#include <map>

#include <exception>
#include <stdexcept>

namespace tarvex {

namespace {

// The number of text files that may still be in writing when the reading goes on. It also bounds
// how many finished reports are held in memory, because each queued task owns its report.
constexpr size_t kFilesAtOnce = 6;

// The to date without its hyphens: every file of a run carries it.
QString dayStamp(const FinLedgerFields& f) { return QString(f.to).remove('-'); }

// The program folder's text files are named "FinLgr_", every other file "Finlgr_".
QString fileNameOf(const FinLedgerFields& f, const QString& code, bool pdf, bool inProgramFolder) {
    // The case of the second word depends on folder and format together: code A001 gives
    // "FinLgr_ddmmyyyy_A001.txt" in the program folder, but "Finlgr_ddmmyyyy_A001.pdf" there and
    // "Finlgr_" for both kinds in a chosen folder.
    const QString prefix = inProgramFolder && !pdf ? QStringLiteral("FinLgr_") : QStringLiteral("Finlgr_");
    return prefix + dayStamp(f) + "_" + code + (pdf ? ".pdf" : ".txt");
}

// Every account's ledger from one statement over the fields' range, each handed on as soon as its rows are read:
// the same rows as the account's own statement, read in one pass.
void forEachAccountLedger(Session& s, const FinLedgerFields& f,
                          const std::function<void(const QString&, report::Report)>& fn) {
    // The split works by watching PARTY_CD change, so it depends on the account order that
    // ComFinledSql adds to the statement. Unsorted rows would hand the same account on several
    // times, and each later file would replace the one before.
    const LedgerStatement st = getqry(s, f);
    QString account;
    std::vector<Row> rows;
    const auto handOn = [&] {
        // The check for no rows covers the first change of code, when nothing has been gathered
        // yet, and a statement that returns nothing at all.
        if (!rows.empty()) fn(account, ComFinledReport(s.CompanyName, report::ReportTable::fromRows(rows)));
        rows.clear();
    };
    s.con3.forEach(ComFinledSql(st), st.params, [&](const Row& r) {
        const QString code = r.text("PARTY_CD");
        if (code != account) {
            handOn();
            account = code;
        }
        rows.push_back(r);
    });
    // The last account has no following code to trigger its hand-over. When the reading throws,
    // this line is not reached, so a half-read account is never passed on as if complete.
    handOn();
}

// Where each account's file went and when, or why it did not.
struct AccountFile {
    QString path;
    std::optional<QString> failure;
    QDateTime at;
};

// Every listed account's file from one pass of the statement over them all (into the program folder when no
// folder is given), the text files laid out and written a few at a time beside the reading, each waiting for
// its disk: the same files as each account's own statement writes, without a statement per account.
std::map<QString, AccountFile> writeAccountFiles(Session& s, const FinLedgerFields& f, const QString& folder, bool pdf,
                                                 const std::vector<FinLedgerAccount>& accounts,
                                                 const std::function<QDateTime()>& now) {
    // A folder of blanks counts as none given. WriteFinLedgerFile decides this the same way, and
    // the two must agree because it writes some of the same run's files.
    const bool inProgramFolder = folder.trimmed().isEmpty();
    const QString into = inProgramFolder ? programFolder() : folder;
    QSet<QString> selected;
    // The statement also returns accounts that are not on the list, such as those without a mail
    // address. The set lets the pass skip them cheaply.
    for (const FinLedgerAccount& a : accounts) selected.insert(a.code);
    std::map<QString, AccountFile> results;
    std::deque<std::pair<QString, std::future<QString>>> writing;
    // Waits for the oldest tasks until no more than keep remain, and records each outcome. With
    // six kept, queueing the seventh file waits for the first one. The results are touched only
    // here and in the reading callback, both on the calling thread, so the map needs no lock.
    const auto collect = [&](size_t keep) {
        while (writing.size() > keep) {
            const QString failure = writing.front().second.get();
            AccountFile& file = results[writing.front().first];
            file.failure = failure.isEmpty() ? std::nullopt : std::optional(failure);
            // The time noted is when the result is collected, which can be later than the moment
            // the file was finished.
            file.at = now();
            writing.pop_front();
        }
    };
    // An exception from the reading is held as text rather than passed up, so the files already in
    // writing are still collected below and the accounts already done keep their results.
    const QString statementFailure = FailureText([&] {
        forEachAccountLedger(s, f, [&](const QString& code, report::Report r) {
            if (!selected.contains(code)) return;
            const std::optional<QString> path = safeFilePath(into, fileNameOf(f, code, pdf, inProgramFolder));
            if (!path) {
                results[code] = {{}, QStringLiteral("Account code cannot name a file"), now()};
            } else if (pdf) {
                // A PDF is laid out and written on the reading thread, so the next rows wait for
                // it. Its failure is caught here, inside the pass, so that it marks this account
                // alone and the reading continues.
                const QString failure = FailureText([&] { report::writePdf(report::paginate(r), *path); });
                results[code] = {*path, failure.isEmpty() ? std::nullopt : std::optional(failure), now()};
            } else {
                // The path is entered at once, and collect later fills in the failure and the time
                // of the same entry.
                results[code].path = *path;
                // The task owns its report and path by value and uses neither the session nor the
                // connection, which the reading thread is still using. An error comes back as the
                // task's text result, not as an exception out of get().
                writing.emplace_back(code, std::async(std::launch::async, [r = std::move(r), file = *path] {
                                         return FailureText([&] { report::writeText(report::paginate(r), file); });
                                     }));
                collect(kFilesAtOnce);
            }
        });
    });
    // Keeping none waits for every remaining file. The loop below relies on it, and so do the
    // callers, since a mail must not be handed over before its file is finished.
    collect(0);
    for (const FinLedgerAccount& a : accounts) {
        if (results.contains(a.code)) continue;
        // Not read by the statement's pass: the pass failed, or the account has no row the ledger lists.
        if (!statementFailure.isEmpty()) {
            // Every account the broken pass did not reach reports the same cause, while those
            // handed on before the break keep their own result.
            results[a.code] = {{}, statementFailure, now()};
        } else {
            // A pass that succeeded without this account leaves it to its own statement, with both
            // ends of the range set to its code, so it still gets a file and an entry.
            const FinLedgerFile own = WriteFinLedgerFile(s, f, folder, a.code, pdf);
            results[a.code] = {own.path, own.failure, now()};
        }
    }
    return results;
}

// With 8 written and accounts A1 and B2 failed, the text reads "8 files written, 2 failed: A1,
// B2".
QString failedSummary(const FinLedgerRun& run, const char* what) {
    return QStringLiteral("%1 %2, %3 failed: %4").arg(run.written).arg(what).arg(run.failed).arg(run.failedAccounts.join(", "));
}

}  // namespace

// Reads the transactions joined to the account master, each pair of code and address once, in code
// order. Both dates are included. The account group, sub group and active-only fields take no part
// in this selection.
std::vector<FinLedgerAccount> FinLedgerAccounts(const Session& s, const FinLedgerFields& f) {
    LedgerSelection sel;
    sel.firstAccount = f.firstAccount;
    sel.lastAccount = f.lastAccount;
    sel.branch = f.branch;
    sel.clientGroup = f.clientGroup;
    sel.exchange = f.exchange;
    const LedgerQuery q(s, sel);
    SqlParams p;
    const QString sql = "SELECT DISTINCT p.PARTY_CD, m.EMAILNO FROM " + s.table("PARTYTRN") + " p JOIN " +
                        s.table("PARTYMST") + " m ON m.PAR_CODE = p.PARTY_CD WHERE p.WDATE BETWEEN " +
                        p.bind("from", QDate::fromString(f.from, kDateFormat), "date") + " AND " +
                        p.bind("to", QDate::fromString(f.to, kDateFormat), "date") +
                        " AND COALESCE(m.EMAILNO, '') <> '' AND COALESCE(p.DEBIT, 0) + COALESCE(p.CREDIT, 0) <> 0" +
                        [&] {
                            // An empty condition means there is nothing to narrow by, and the AND
                            // must then be left out too or the SQL would not parse.
                            const QString e = q.exchangeCondition(p, "p.EXCHANGE");
                            return e.isEmpty() ? QString() : " AND " + e;
                        }() +
                        " AND " + q.accountCondition(p, "m") + " ORDER BY p.PARTY_CD";
    std::vector<FinLedgerAccount> out;
    for (const Row& r : s.con3.rows(sql, p.values())) out.push_back({r.text(0), r.text(1)});
    return out;
}

// Runs a statement for a single account by replacing the range in a copy of the fields; the
// caller's range is untouched. Query, layout and write errors all come back as the failure text,
// together with the path that was tried. A code that cannot name a file is refused before the
// database is read.
FinLedgerFile WriteFinLedgerFile(Session& s, const FinLedgerFields& f, const QString& folder, const QString& code,
                                 bool pdf) {
    const bool inProgramFolder = folder.trimmed().isEmpty();
    const QString into = inProgramFolder ? programFolder() : folder;
    const std::optional<QString> safe = safeFilePath(into, fileNameOf(f, code, pdf, inProgramFolder));
    if (!safe) return {{}, QStringLiteral("Account code cannot name a file")};
    FinLedgerFields account = f;
    account.firstAccount = code;
    account.lastAccount = code;
    const QString failure = FailureText([&] {
        const report::Document doc = report::paginate(ComFinled(s, getqry(s, account)));
        if (pdf) {
            report::writePdf(doc, *safe);
        } else {
            report::writeText(doc, *safe);
        }
    });
    if (!failure.isEmpty()) return {*safe, failure};
    return {*safe, std::nullopt};
}

// The code only names the file. The rows are those the fields select, so a caller that wants one
// account must also set the range. Errors are thrown here, unlike in WriteFinLedgerFile.
QString WriteFinLedgerReport(Session& s, const FinLedgerFields& f, const QString& code) {
    const std::optional<QString> path =
        code.isEmpty() ? std::optional<QString>(reportTextPath()) : safeFilePath(programFolder(), "Finlgr_" + code + ".txt");
    if (!path) throw std::runtime_error("Account code cannot name a file");
    report::Report r = ComFinled(s, getqry(s, f));
    // The pitch is changed before paginating, because the layout is already used by then; the
    // report otherwise comes with 15 characters an inch.
    r.layout.cpi = 12;
    report::writeText(report::paginate(r), *path);
    return *path;
}

FinLedgerRun ExportFinLedgers(Session& s, const FinLedgerFields& f, const QString& folder, bool pdf,
                              const std::function<QDateTime()>& now) {
    FinLedgerRun run;
    // Both folder checks come before any query, so a refused run has read and written nothing and
    // its message is left empty.
    if (folder.trimmed().isEmpty()) {
        run.refusal = QStringLiteral("Export Path is Missing!");
        return run;
    }
    if (!QFileInfo(folder).isDir()) {
        run.refusal = QStringLiteral("Export Path is Invalid!");
        return run;
    }
    const std::vector<FinLedgerAccount> accounts = FinLedgerAccounts(s, f);
    const std::map<QString, AccountFile> files = writeAccountFiles(s, f, folder, pdf, accounts, now);
    QStringList log{QStringLiteral("Code,Name,Date & Time,Status")};
    // Fixes the month names in the log to English, whatever the workstation's own language.
    const QLocale english(QLocale::English);
    for (const FinLedgerAccount& a : accounts) {
        // The lookup throws for an unknown code, which cannot happen as long as writeAccountFiles
        // keeps an entry for every listed account.
        const AccountFile& file = files.at(a.code);
        const std::optional<QString>& failure = file.failure;
        (failure ? run.failed : run.written) += 1;
        if (failure) run.failedAccounts << a.code;
        QStringList cells{a.code, a.email, english.toString(file.at, "dd MMM yyyy HH:mm:ss"),
                          failure ? *failure : QStringLiteral("File Exported Successfully")};
        for (QString& cell : cells) cell = CsvCell(cell);
        log << cells.join(',');
    }
    run.logFile = QDir(folder).filePath("FinLgr_" + dayStamp(f) + ".csv");
    QString error;
    // The workstation's code page, as every text file of the program: a spreadsheet reads a comma file in it.
    if (!writeFileAtomically(run.logFile, toWindows1252(log.join("\r\n") + "\r\n"), &error)) {
        run.message = error;
        return run;
    }
    if (accounts.empty())
        run.message = QStringLiteral("No account with a mail address has lines in the period: no ledger was exported.");
    else
        run.message = run.failed == 0 ? QStringLiteral("Financial Ledger Exported Successfully")
                                      : failedSummary(run, "files written");
    return run;
}

// All files are written before the first mail goes out. A blank folder is no refusal here, as it
// means the program folder. An account counts as written only when both its file and its hand-over
// succeeded; a failed file is never offered to the mail port.
FinLedgerRun MailFinLedgers(Session& s, const FinLedgerFields& f, const QString& folder, bool pdf, MailPort& port) {
    FinLedgerRun run;
    const std::vector<FinLedgerAccount> accounts = FinLedgerAccounts(s, f);
    const std::map<QString, AccountFile> files =
        writeAccountFiles(s, f, folder, pdf, accounts, [] { return QDateTime::currentDateTime(); });
    for (const FinLedgerAccount& a : accounts) {
        const AccountFile& file = files.at(a.code);
        std::optional<QString> failure = file.failure;
        if (!failure) {
            // The file stays: the mail client reads it after the hand-off.
            const MailResult sent = MailFileViaOutlook(port, a.email, file.path, "Financial Ledger");
            if (!sent) failure = sent.error;
        }
        (failure ? run.failed : run.written) += 1;
        if (failure) run.failedAccounts << a.code;
    }
    if (run.written + run.failed == 0)
        run.message = QStringLiteral("No account with a mail address has lines in the period: nothing was mailed.");
    else
        run.message = run.failed == 0 ? QStringLiteral("Financial Ledger Emailed to Clients Successfully")
                                      : failedSummary(run, "mailed");
    return run;
}

}  // namespace tarvex
