#pragma once

#include "reports/trade_confirmation.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {
class MailPort;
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
    bool stopped = false;
    QString lastClient{};
    // The success text only when every recipient was mailed and there was one; else the count and the failures.
    QString message() const;
};

// Mails each recipient its own confirmation ("TrdConf_" and the code, .txt, in the program's folder, removed once
// handed over), subject "Trade Confirmation". The recipients and their confirmations are read in one snapshot, by
// one statement for all. `stopAtFailure`: the first mail that is not handed over ends the run.
ConfMailRun mailConfirmations(Session& s, const ConfFilters& filters, ConfLayout layout, bool pageBreak,
                              MailPort& port, bool stopAtFailure);

}  // namespace tarvex::reports
