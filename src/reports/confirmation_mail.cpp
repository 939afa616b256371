#include "reports/confirmation_mail.h"

#include "platform/files.h"
#include "platform/mail_port.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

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

namespace {

// A recipient's file, made before its turn at the port; or why the recipient gets none.
struct Prepared {
    QString path{};
    QString skipped{};
    std::exception_ptr error{};
    bool onTurn = false;  // to be made when its turn comes
};

// Makes the recipients' files on worker threads, at most `ahead` past the one the port has, so the next clients'
// layout and writing go on while the port takes this one. Files made but never taken are removed at the end.
class FileMaker {
public:
    FileMaker(size_t count, std::function<Prepared(size_t)> make) : made_(count), make_(std::move(make)) {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const size_t workers = std::min<size_t>({count, cores - 1, 8});
        ahead_ = 4 * workers;
        for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
    }
    ~FileMaker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        room_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        for (const std::optional<Prepared>& left : made_)
            if (left && !left->path.isEmpty()) QFile::remove(left->path);
    }
    FileMaker(const FileMaker&) = delete;
    FileMaker& operator=(const FileMaker&) = delete;

    // Waits for the i-th file; recipients are taken in order.
    Prepared take(size_t i) {
        std::unique_lock lock(mutex_);
        taken_ = i;
        room_.notify_one();  // one more file may be made ahead
        ready_.wait(lock, [&] { return made_[i].has_value(); });
        Prepared out = std::move(*made_[i]);
        made_[i].reset();
        return out;
    }

private:
    void work() {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] { return stop_ || next_ >= made_.size() || next_ < taken_ + ahead_; });
                if (stop_ || next_ >= made_.size()) return;
                i = next_++;
            }
            Prepared p;
            try {
                p = make_(i);
            } catch (...) {
                p.error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                made_[i] = std::move(p);
            }
            ready_.notify_one();  // only the caller waits for files
        }
    }

    std::vector<std::optional<Prepared>> made_;
    std::function<Prepared(size_t)> make_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable room_, ready_;
    size_t next_ = 0, taken_ = 0, ahead_ = 0;
    bool stop_ = false;
};

}  // namespace

ConfMailRun mailClientRows(const std::vector<ConfRecipient>& recipients, const report::ReportTable& rows,
                           const std::function<QByteArray(report::ReportTable)>& text, MailPort& port,
                           const std::function<bool(const MailResult&)>& stops) {
    ConfMailRun run;
    if (recipients.empty()) return run;
    const int code = rows.columnIndex("CLNT");
    std::map<QString, std::vector<int>> rowsOf;
    for (int i = 0; i < rows.rowCount(); ++i) rowsOf[rows.row(i)[code].toString()].push_back(i);
    const auto prepare = [&](size_t at) {
        const ConfRecipient& r = recipients[at];
        Prepared p;
        const std::optional<QString> path = namedReportPath("TrdConf_" + r.client);
        if (mailAddresses(r.address).isEmpty()) {
            p.skipped = QStringLiteral("no valid mail address");
        } else if (!path) {
            p.skipped = QStringLiteral("no plain file name");
        } else {
            report::ReportTable own(rows.columns());
            if (const auto found = rowsOf.find(r.client); found != rowsOf.end())
                for (const int i : found->second) own.addRow(rows.row(i));
            // Removed as soon as the port returns (the port keeps its own copy): worth no flush to disk.
            if (QString error; !writeFileAtomicallyUnsynced(*path, text(std::move(own)), &error))
                throw std::runtime_error(error.toStdString());
            p.path = *path;
        }
        return p;
    };
    // A code stored twice (with two addresses) names one file: its second mail's file is made on its turn, once the
    // first's is gone.
    FileMaker files(recipients.size(), [&](size_t at) {
        if (at > 0 && recipients[at - 1].client == recipients[at].client) return Prepared{.onTurn = true};
        return prepare(at);
    });
    for (size_t at = 0; at < recipients.size(); ++at) {
        const ConfRecipient& r = recipients[at];
        run.lastClient = r.client;
        const auto fail = [&](const QString& why) { run.failed << r.client + " (" + why + ")"; };
        Prepared file = files.take(at);
        if (file.onTurn) file = prepare(at);
        if (file.error) std::rethrow_exception(file.error);
        if (!file.skipped.isEmpty()) {
            fail(file.skipped);
            continue;
        }
        const MailResult sent = MailFileViaOutlook(port, r.address, file.path, QStringLiteral("Trade Confirmation"));
        QFile::remove(file.path);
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
