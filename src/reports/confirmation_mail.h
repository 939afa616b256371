#pragma once

#include "reports/trade_confirmation.h"

#include "platform/db.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvex {
class MailPort;
struct MailResult;
class Session;
}

namespace tarvex::reports {

// A client who traded in the period and takes mail, with the address as stored.
struct ConfRecipient {
    QString client{};
    QString address{};
};
// Chosen by the exchange, branch, client range, BF/CF and CL options, contract and group only; the other filters
// shape each confirmation and choose nobody.
std::vector<ConfRecipient> confRecipients(Session& s, const ConfFilters& filters);

// How a mail run ended: the clients mailed, those that were not (with why), and where a stopping route stopped.
struct ConfMailRun {
    int sent = 0;
    QStringList mailed{};
    QStringList failed{};
    int withoutTrades = 0;  // recipients the selection holds no trade of: neither mailed nor failed
    bool stopped = false;
    QString lastClient{};
    // The success text only when every recipient with trades was mailed and there was one; else the count and the
// failures.
    QString message() const;
};

// One REPEATABLE READ READ ONLY transaction for a run's statements, so that a trade imported mid-run never splits
// a client's list row from its file; none when the caller holds a transaction already.
class ConfSnapshot {
public:
    explicit ConfSnapshot(Session& s);

private:
    std::optional<Transaction> tx_;
};

// Mails each recipient its own rows (by CLNT) of the statement, as the file `text` makes of them: "TrdConf_" and
// the code, .txt, in the program's folder, written through a save file and removed once handed over; subject
// "Trade Confirmation". A recipient the statement sends no row gets no file and no mail. The statement's rows come ordered by client first: each client's file is laid out as soon
// as its rows are in, while earlier clients' are handed over. A code that makes no plain file name or an address
// that `mailAddresses` refuses is skipped and named. `stops` says whether a failed hand-off ends the run. `text`
// runs on worker threads, several at once, as each client's rows come in. The port is called one client after
// another in the order of `recipients`: on a thread of the run's own when it hands over on any thread, so that
// the rows are read meanwhile, else on the caller's; `stops` is asked on the same thread.
ConfMailRun mailClientRows(Db& db, const std::vector<ConfRecipient>& recipients, const ConfStatement& byClient,
                           const std::function<QByteArray(report::ReportTable)>& text, MailPort& port,
                           const std::function<bool(const MailResult&)>& stops);

// Mails each recipient with trades in the selection its own confirmation ("TrdConf_" and the code, .txt, in the
// program's folder, removed once handed over), subject "Trade Confirmation". The recipients and their confirmations are read in one snapshot, by
// one statement for all. `stopAtFailure`: the first mail that is not handed over ends the run.
ConfMailRun mailConfirmations(Session& s, const ConfFilters& filters, ConfLayout layout, bool pageBreak,
                              MailPort& port, bool stopAtFailure);

}  // namespace tarvex::reports
