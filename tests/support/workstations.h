#pragma once

#include "platform/db.h"
#include "platform/mail_port.h"
#include "support/test_company.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tarvex::test {

// Another workstation of the company: a session of its owner, signed in as `userId`, on a connection of its own
// named `connection`.
Session anotherWorkstation(TestCompany& c, const QString& userId, const QString& connection);

// Runs `work` on `count` workstations at once, each a session of the company's owner on its own connection and
// thread (work gets its session and its workstation's number). Returns the database errors the workstations met:
// none when every one ran through.
std::vector<std::string> runOnWorkstationsAtOnce(TestCompany& c, int count, const QString& name,
                                                 const std::function<void(Session&, int)>& work);

// Returns once a session of the company's database waits for a lock, or once `done` (the other side finished
// without waiting). Each look sees the sessions afresh.
void untilASessionWaitsForALock(Session& ws, const std::atomic<bool>& done);

// Returns once `count` sessions of the company's database wait for a lock (as a lock held by the test keeps them),
// or after a minute; it looks through a connection of its own.
void untilSessionsWaitForALock(TestCompany& c, int count);

// Makes every `event` statement (INSERT, UPDATE or DELETE) on the company's table linger half a second before it
// returns, its transaction open, so that another workstation can act meanwhile.
void lingerAfter(TestCompany& c, const QString& table, const QString& event);

// Returns once a session of the company's database lingers in such a statement, or after a minute.
void untilAStatementLingers(Session& ws);

// Records, at each message box the company's UI shows, what another workstation sees of the company's session:
// its state and the advisory locks it holds, "idle, 0 advisory locks" once it has ended its transaction and let
// every lock go. A box shown under a lock keeps other workstations waiting for it until someone presses OK.
class HeldWhileTelling {
public:
    explicit HeldWhileTelling(TestCompany& c);
    HeldWhileTelling(const HeldWhileTelling&) = delete;
    HeldWhileTelling& operator=(const HeldWhileTelling&) = delete;
    QStringList seen;  // one entry a box

private:
    Db other_;
    QString pid_;
};

// A mail spool at which another workstation runs `statement` on a connection of its own as the first mail is
// handed over: a change made in the books while a mail run goes.
class SpoolWritingAtFirstMail : public MailPort {
public:
    SpoolWritingAtFirstMail(TestCompany& c, const QString& spool, QString statement);
    MailResult handOver(const MailItem& item) override;
    bool wrote() const { return statement_.isEmpty(); }

private:
    SpoolMailPort spool_;
    Db other_;
    QString statement_;
};

}  // namespace tarvex::test
