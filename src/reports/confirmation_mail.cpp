#include "reports/confirmation_mail.h"

#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "platform/files.h"
#include "platform/mail_port.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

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
    if (!f.branch.isEmpty()) where += " AND o.BRANCHIND = " + p.bind("branch", f.branch, "text");
    if (!f.clientFrom.isEmpty())
        where += " AND p.PAR_CODE BETWEEN " + p.bind("clientFrom", f.clientFrom, "text") + " AND " +
                 p.bind("clientTo", f.clientTo, "text");
    if (f.ignoreBfCf) where += " AND " + StatusNotInSql("f.TRADESTATUS", {"BF", "CF"});
    if (!f.includeCl) where += " AND " + StatusNotInSql("f.TRADESTATUS", {"CL"});
    if (!f.contract.isEmpty()) where += " AND f.SECURITYNAME = " + p.bind("contract", f.contract, "text");
    if (!f.group.isEmpty()) where += " AND o.GROUPCLIENT = " + p.bind("group", f.group, "text");
    // Every address of a code stored twice is mailed, but the client is chosen by its one master row's branch and
    // group, as the confirmation itself and every other report's filters read them.
    const QString chosen = f.branch.isEmpty() && f.group.isEmpty()
                               ? QString()
                               : " JOIN " + OneClientFilterRows(s) + " o ON o.PAR_CODE = p.PAR_CODE";
    std::vector<ConfRecipient> out;
    // In code order, so that a stopped run says plainly who came before.
    for (const Row& r : s.con3.rows("SELECT DISTINCT p.PAR_CODE, p.EMAILNO FROM " + s.table("COTRNMAST") + " f JOIN " +
                                        s.table("PARTYMST") + " p ON p.PAR_CODE = f.CLIENTCODE" + chosen + where +
                                        " ORDER BY p.PAR_CODE, p.EMAILNO",
                                    p.values()))
        out.push_back({r.text("PAR_CODE"), r.text("EMAILNO")});
    return out;
}

QString ConfMailRun::message() const {
    if (failed.isEmpty() && sent > 0) return QStringLiteral("Confirmation Report Emailed to Clients Successfully");
    if (failed.isEmpty() && withoutTrades > 0)
        return QStringLiteral("No trade confirmation in the selection: nothing was mailed.");
    if (failed.isEmpty()) return QStringLiteral("No client to mail");
    if (stopped)
        return QStringLiteral("Mailing stopped at %1; mailed before it: %2")
            .arg(failed.last(), mailed.isEmpty() ? QStringLiteral("none") : mailed.join(", "));
    return QStringLiteral("%1 mailed; not mailed: %2").arg(sent).arg(failed.join(", "));
}

namespace {

constexpr size_t kHandedInTogether = 8;

// A client's rows as the statement sent them, shared by the recipients of a code stored twice.
using ClientRows = std::shared_ptr<const std::vector<Row>>;

// A recipient's file, made before its turn at the port; or why the recipient gets none.
struct Prepared {
    QString path{};
    QString skipped{};
    bool noTrades = false;  // nothing of the client in the selection: no file, no mail
    std::exception_ptr error{};
    bool onTurn = false;  // to be made when its turn comes, of these rows
    ClientRows rows{};
};

// Makes the recipients' files on worker threads as soon as their rows are in, so that the rows are read, the next
// clients' files laid out and written, and this one handed over all at once. None is held back for the port: held
// back, each was made only as the port came to it, while the rows waiting for it piled up in memory. Files made
// but never taken are removed at the end.
class FileMaker {
public:
    FileMaker(size_t count, std::function<Prepared(size_t, const ClientRows&)> make)
        : made_(count), rows_(count), make_(std::move(make)) {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const size_t workers = std::min<size_t>({count, cores - 1, 8});
        for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
    }
    ~FileMaker() {
        stop();
        for (std::thread& worker : workers_) worker.join();
        for (const std::optional<Prepared>& left : made_)
            if (left && !left->path.isEmpty()) QFile::remove(left->path);
    }
    FileMaker(const FileMaker&) = delete;
    FileMaker& operator=(const FileMaker&) = delete;

    // A recipient whose rows are in: a worker makes its file, or with `onTurn` the one handing over when it comes.
    struct Arrived {
        size_t recipient = 0;
        ClientRows rows{};
        bool onTurn = false;
    };
    // Taken in a few at a time: each hand-in may wake a worker, who would take the reader's place on a busy machine.
    void rowsIn(std::vector<Arrived>& arrived) {
        size_t jobs = 0;
        bool turnReady = false;
        {
            std::lock_guard lock(mutex_);
            for (Arrived& a : arrived) {
                if (a.onTurn) {
                    made_[a.recipient] = Prepared{.onTurn = true, .rows = std::move(a.rows)};
                    turnReady = turnReady || a.recipient == taken_;
                } else {
                    rows_[a.recipient] = std::move(a.rows);
                    waiting_.insert(a.recipient);
                    ++jobs;
                }
            }
            jobs = std::min(jobs, idle_);
        }
        arrived.clear();
        for (; jobs > 0; --jobs) room_.notify_one();
        if (turnReady) ready_.notify_one();
    }

    // No more files are made, and a take waiting for one gets none.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        room_.notify_all();
        ready_.notify_all();
    }

    // The i-th file, once made; recipients are taken in order. Without `wait`, nothing while it is being made.
    std::optional<Prepared> take(size_t i, bool wait) {
        std::unique_lock lock(mutex_);
        taken_ = i;
        if (wait) ready_.wait(lock, [&] { return stop_ || made_[i].has_value(); });
        if (!made_[i]) return std::nullopt;
        std::optional<Prepared> out = std::move(made_[i]);
        made_[i].reset();
        return out;
    }

private:
    void work() {
        for (;;) {
            size_t i = 0;
            ClientRows rows;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                room_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
                --idle_;
                if (stop_) return;
                i = *waiting_.begin();
                waiting_.erase(waiting_.begin());
                rows = std::move(rows_[i]);
            }
            Prepared p;
            try {
                p = make_(i, rows);
            } catch (...) {
                p.error = std::current_exception();
            }
            rows.reset();  // the rows go as soon as the file is made
            bool awaited = false;
            {
                std::lock_guard lock(mutex_);
                made_[i] = std::move(p);
                awaited = i == taken_;
            }
            if (awaited) ready_.notify_one();  // only the one handing over waits, and for this file alone
        }
    }

    std::vector<std::optional<Prepared>> made_;
    std::vector<ClientRows> rows_;
    std::set<size_t> waiting_;  // rows in, file not begun
    std::function<Prepared(size_t, const ClientRows&)> make_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable room_, ready_;
    size_t taken_ = 0, idle_ = 0;
    bool stop_ = false;
};

}  // namespace

ConfMailRun mailClientRows(Db& db, const std::vector<ConfRecipient>& recipients, const ConfStatement& byClient,
                           const std::function<QByteArray(report::ReportTable)>& text, MailPort& port,
                           const std::function<bool(const MailResult&)>& stops) {
    ConfMailRun run;
    if (recipients.empty()) return run;
    std::map<QString, std::vector<size_t>> recipientsOf;
    for (size_t at = 0; at < recipients.size(); ++at) recipientsOf[recipients[at].client].push_back(at);
    const auto prepare = [&](size_t at, const ClientRows& rows) {
        const ConfRecipient& r = recipients[at];
        Prepared p;
        const std::optional<QString> path = namedReportPath("TrdConf_" + r.client);
        if (!rows) {
            p.noTrades = true;
        } else if (mailAddresses(r.address).isEmpty()) {
            p.skipped = QStringLiteral("no valid mail address");
        } else if (!path) {
            p.skipped = QStringLiteral("no plain file name");
        } else {
            report::ReportTable own = report::ReportTable::fromRows(*rows);
            // Removed as soon as the port returns (the port keeps its own copy): worth no flush to disk.
            if (QString error; !writeFileAtomicallyUnsynced(*path, text(std::move(own)), &error))
                throw std::runtime_error(error.toStdString());
            p.path = *path;
        }
        return p;
    };
    FileMaker files(recipients.size(), prepare);
    // A code stored twice (with two addresses) names one file: its second mail's file is made on its turn, once the
    // first's is gone.
    std::vector<FileMaker::Arrived> arrived;
    std::set<QString> rowsEnded;  // a client's rows seen again after the next client's would be lost: refused
    const auto rowsIn = [&](const QString& client, const ClientRows& rows) {
        if (rows && !rowsEnded.insert(client).second)
            throw std::logic_error("the mail statement's rows of client " + client.toStdString() +
                                   " are not together: it must order by client first");
        const auto found = recipientsOf.find(client);
        if (found == recipientsOf.end()) return;  // a client who takes no mail
        for (const size_t at : found->second)
            arrived.push_back({at, rows, at > 0 && recipients[at - 1].client == recipients[at].client});
        recipientsOf.erase(found);
    };
    size_t turn = 0;  // the next recipient to hand over
    std::atomic<bool> ended = false;  // the run stopped: the rest of the rows are read and let go
    const auto handOver = [&](bool wait) {
        for (; turn < recipients.size() && !run.stopped; ++turn) {
            std::optional<Prepared> file = files.take(turn, wait);
            if (!file) return;
            const ConfRecipient& r = recipients[turn];
            run.lastClient = r.client;
            const auto fail = [&](const QString& why) { run.failed << r.client + " (" + why + ")"; };
            if (file->onTurn) file = prepare(turn, file->rows);
            if (file->error) std::rethrow_exception(file->error);
            if (file->noTrades) {
                ++run.withoutTrades;
                continue;
            }
            if (!file->skipped.isEmpty()) {
                fail(file->skipped);
                continue;
            }
            const MailResult sent = MailFileViaOutlook(port, r.address, file->path, QStringLiteral("Trade Confirmation"));
            QFile::remove(file->path);
            if (sent) {
                ++run.sent;
                run.mailed << r.client;
                continue;
            }
            fail(sent.error);
            run.stopped = stops(sent);
            ended = run.stopped;
        }
    };
    // Where the port allows it the hand-offs go on a thread of their own while the rows are read; else on this
    // thread, between one client's rows and the next.
    std::exception_ptr mailError;
    std::thread mailer;
    struct Joined {
        FileMaker& files;
        std::thread& mailer;
        ~Joined() {
            if (!mailer.joinable()) return;
            files.stop();  // the read failed: the hand-offs end at the file they wait for
            mailer.join();
        }
    } joined{files, mailer};
    if (port.handsOverOnAnyThread())
        mailer = std::thread([&] {
            try {
                handOver(true);
            } catch (...) {
                mailError = std::current_exception();
                ended = true;
            }
        });
    // The rows come ordered by client: a client's are all in when the next client's begin. Nothing here runs a
    // statement on `db`.
    QByteArray client;
    std::vector<Row> rows;
    int code = -1;
    db.forEach(byClient.sql, byClient.params, [&](const Row& row) {
        if (ended) return;
        if (code < 0) code = row.columns().indexOf(QStringLiteral("CLNT"));
        const QByteArrayView next = row.bytes(code);
        if (next != client && !rows.empty()) {
            rowsIn(QString::fromUtf8(client), std::make_shared<const std::vector<Row>>(std::exchange(rows, {})));
            if (arrived.size() >= kHandedInTogether) files.rowsIn(arrived);
            if (!mailer.joinable()) handOver(false);
        }
        if (rows.empty()) client = next.toByteArray();
        rows.push_back(row);
    });
    if (!ended) {
        if (!rows.empty()) rowsIn(QString::fromUtf8(client), std::make_shared<const std::vector<Row>>(std::move(rows)));
        // Those the statement sent no row have no confirmation to mail.
        while (!recipientsOf.empty()) rowsIn(QString(recipientsOf.begin()->first), nullptr);
        files.rowsIn(arrived);
    }
    if (mailer.joinable()) {
        mailer.join();
    } else {
        handOver(true);
    }
    if (mailError) std::rethrow_exception(mailError);
    return run;
}

ConfMailRun mailConfirmations(Session& s, const ConfFilters& filters, ConfLayout layout, bool pageBreak,
                              MailPort& port, bool stopAtFailure) {
    ConfSnapshot snapshot(s);
    const std::vector<ConfRecipient> recipients = confRecipients(s, filters);
    if (recipients.empty()) return {};
    return mailClientRows(
        s.con3, recipients, confirmationStatement(GetConfQry(s, filters), layout),
        [&](report::ReportTable own) { return confirmationText(confirmationReport(std::move(own), layout, pageBreak)); },
        port, [stopAtFailure](const MailResult&) { return stopAtFailure; });
}

}  // namespace tarvex::reports
