/*
 * Checks who is chosen to be mailed a trade confirmation and what a mailing run then hands over,
 * against a small set of legs stored in a test database. The recipient tests stop at the choice of
 * client and address. The run tests go on to mail, either by clicking the window's button with the
 * default mail port replaced, or by calling the mailing functions with a port of their own. What
 * was handed over is read back from a spool folder, and the program folder is searched for
 * attachment files left behind. That folder and the default port outlive a single test, so a
 * replaced port has to be put back and older files allowed for.
 */
#include "reports/confirmation_mail.h"

#include "common/master_form_window.h"
#include "platform/mail_port.h"
#include "platform/program_folder.h"
#include "platform/report/report_table.h"
#include "reports/confirmation_fixture.h"
#include "reports/trade_confirmation_window.h"
#include "support/stored_twice.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvex {
namespace {

using reports::ConfFilters;

// Four mail clients (one with a "/" in its code), one without mail, one with mail switched off.
struct Mailing : test::ConfirmationDay {
    Mailing() {
        Db& db = company.db();
        // These two codes are inserted here, with the code doubling as the name; the updates below
        // rely on the other clients' master rows being there already.
        for (const char* code : {"D004", "E005"})
            db.exec("INSERT INTO " + s.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $1)", {code});
        db.exec("UPDATE " + s.table("PARTYMST") + " SET EMAILENABLED = 'Y', EMAILNO = lower(PAR_CODE) || '@example.in'"
                " WHERE PAR_CODE IN ('A001', 'B002', 'C/3', 'D004')");
        // E005 and CM01 each miss one half of the condition: E005 has an address but mail switched
        // off, CM01 has mail switched on but a NULL address. Both get a leg below, so a missing
        // leg cannot be what keeps them out.
        db.exec("UPDATE " + s.table("PARTYMST") + " SET EMAILENABLED = 'N', EMAILNO = 'e@example.in' WHERE PAR_CODE = 'E005'");
        db.exec("UPDATE " + s.table("PARTYMST") + " SET EMAILNO = NULL WHERE PAR_CODE = 'CM01'");
        db.exec("UPDATE " + s.table("PARTYMST") + " SET EMAILENABLED = 'Y' WHERE PAR_CODE = 'CM01'");
        // The legs are laid out so that one filter at a time changes the outcome. A001 alone holds
        // SILVER, B002 has nothing but a CL leg, and D004's single leg is on NCDEX. Adding a leg
        // here can change the expected lists of several tests.
        leg(1, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "100", "0.25");
        leg(2, "02-04-2024", "A001", "FUTCOM SILVER 05JUN2024", "-5", "70", "0.25");
        leg(3, "02-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "-20", "99", "0.5", "CL");
        leg(4, "02-04-2024", "C/3", "FUTCOM GOLD 05JUN2024", "1", "99", "0.5");
        leg(5, "02-04-2024", "D004", "FUTCOM GOLD 05JUN2024", "2", "99", "0.5", "11", {}, "NCDEX");
        leg(6, "02-04-2024", "E005", "FUTCOM GOLD 05JUN2024", "2", "99", "0.5");
        leg(7, "02-04-2024", "CM01", "FUTCOM GOLD 05JUN2024", "2", "99", "0.5");
    }
    // Gives "code address" pairs in the order confRecipients returns them; the callers compare the
    // joined list, so order counts as well as content.
    QStringList recipients(const ConfFilters& f) {
        QStringList out;
        for (const reports::ConfRecipient& r : reports::confRecipients(s, f)) out << r.client + " " + r.address;
        return out;
    }
    // COCONF's E-Mail over the fixture's days with the symbol filter, to the spool; then the per-client export of
    // `client`, the file its mail must equal byte for byte.
    QList<SpoolMailPort::Spooled> mailThenExport(COCONF& w, const char* symbol, const QString& client) {
        w.Check5->setChecked(false);
        w.Check3->setChecked(true);
        w.Text4->setText("01-04-2024");
        w.Text6->setText("03-04-2024");
        w.Text9->setText(symbol);
        // The previous default port is kept so that it can be put back once the window is done
        // with mailing and exporting.
        std::unique_ptr<MailPort> before = setDefaultMailPort(std::make_unique<SpoolMailPort>(spool.path()));
        w.Command2->click();
        // The client range is narrowed only after the click. Set earlier, it would also limit the
        // mailing to this one client.
        w.Text1->setText(client);
        w.Text2->setText(client);
        w.coconf_export("TrdConf_" + client);
        setDefaultMailPort(std::move(before));
        // Reads from the folder, not from the port object, so it still works after the port has
        // been replaced.
        return SpoolMailPort::read(spool.path());
    }
    // Deleted together with the fixture, so spooled attachments have to be read while the Mailing
    // object lives.
    QTemporaryDir spool;
};

// An unreadable file gives an empty array and a recorded failure. Two missing files would
// therefore compare equal, yet the test still fails.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
    return file.readAll();
}

TEST(ConfirmationMailRecipients, OnlyTheirOwnFiltersChooseWhoIsMailed) {
    // One fixture serves all the cases because they only read from it. With the filters unchanged,
    // A001 and C/3 remain: B002 drops out as a close-out, D004 by its exchange, E005 and CM01 by
    // their mail settings.
    Mailing m;
    const struct {
        const char* what;
        std::function<void(ConfFilters&)> set;
        QStringList clients;
    } cases[] = {
        {"mail switched on with an address, close-outs left out", [](ConfFilters&) {},
         {"A001 a001@example.in", "C/3 c/3@example.in"}},
        {"close-outs included", [](ConfFilters& f) { f.includeCl = true; },
         {"A001 a001@example.in", "B002 b002@example.in", "C/3 c/3@example.in"}},
        {"every exchange when none is chosen", [](ConfFilters& f) { f.exchange.clear(); },
         {"A001 a001@example.in", "C/3 c/3@example.in", "D004 d004@example.in"}},
        {"client range", [](ConfFilters& f) { f.clientFrom = f.clientTo = "C/3"; }, {"C/3 c/3@example.in"}},
        {"contract", [](ConfFilters& f) { f.contract = "FUTCOM SILVER 05JUN2024"; }, {"A001 a001@example.in"}},
        {"group", [](ConfFilters& f) { f.group = "G1"; }, {"A001 a001@example.in"}},
        {"branch", [](ConfFilters& f) { f.branch = "B1"; }, {"A001 a001@example.in"}},
        {"the symbol only shapes each confirmation", [](ConfFilters& f) { f.symbol = "SILVER"; },
         {"A001 a001@example.in", "C/3 c/3@example.in"}},
        {"so do the user id and the deal range",
         [](ConfFilters& f) {
             // The expected list is the same as with unchanged filters, so neither value may take
             // part in choosing who is mailed.
             f.userId = "NOBODY";
             f.dealFrom = "X";
         },
         {"A001 a001@example.in", "C/3 c/3@example.in"}},
    };
    for (const auto& c : cases) {
        // Starts again from the fixture's filters, so a case shows the effect of its own change
        // and nothing carried over.
        ConfFilters f = m.filters();
        c.set(f);
        EXPECT_EQ(m.recipients(f).join("; ").toStdString(), c.clients.join("; ").toStdString()) << c.what;
    }
}

// The master has no key on the code: A001 (Ravi Traders, branch B1, group G1) stored a second time under another
// address, branch and group is chosen by the branch and group of its one master row, the first by name, as every
// other report's filters read it; once chosen, both its addresses are mailed.
TEST(ConfirmationMailRecipients, AClientStoredTwiceIsChosenByItsOneMasterRow) {
    const QStringList both{"A001 a001@example.in", "A001 desk@example.in"};
    const struct {
        // The name decides which row counts: "A desk" sorts before "Ravi Traders", which sorts
        // before "Second desk". With "A desk" the copy's B2 and G2 apply, so B1 finds nobody; with
        // "Second desk" the original's B1 and G1 apply.
        const char* copyName;
        std::function<void(ConfFilters&)> set;
        QStringList clients;
    } cases[] = {
        {"Second desk", [](ConfFilters& f) { f.branch = "B1"; }, both},
        {"Second desk", [](ConfFilters& f) { f.branch = "B2"; }, {}},
        {"Second desk", [](ConfFilters& f) { f.group = "G1"; }, both},
        {"Second desk", [](ConfFilters& f) { f.group = "G2"; }, {}},
        {"A desk", [](ConfFilters& f) { f.branch = "B1"; }, {}},  // the copy comes first by name
        {"A desk", [](ConfFilters& f) { f.group = "G2"; }, both},
    };
    for (const auto& c : cases) {
        // A new fixture per case, since the stored copy changes the master and would otherwise add
        // up from case to case.
        Mailing m;
        test::storeAccountCopy(m.company, "A001", c.copyName,
                               {{"EMAILNO", "desk@example.in"}, {"BRANCHIND", "B2"}, {"GROUPCLIENT", "G2"}});
        ConfFilters f = m.filters();
        c.set(f);
        EXPECT_EQ(m.recipients(f).join("; ").toStdString(), c.clients.join("; ").toStdString())
            << c.copyName << " " << f.branch.toStdString() << f.group.toStdString();
    }
}

// A port that takes every mail but the n-th; on the run's own thread or on the caller's.
struct FailingPort : MailPort {
    FailingPort(QString folder, int failing, bool anyThread)
        : spool(std::move(folder)), failAt(failing), onAnyThread(anyThread) {}
    MailResult handOver(const MailItem& item) override {
        // Counts from 1 and includes the refused call, so with failAt 2 the first and third mails
        // pass and just the second is refused. A refused mail never reaches the spool, which
        // therefore lists accepted mails only.
        if (++count == failAt) return MailResult{false, "the mail system refused it"};
        return spool.handOver(item);
    }
    bool handsOverOnAnyThread() const override { return onAnyThread; }
    SpoolMailPort spool;
    int failAt = 0;
    int count = 0;
    bool onAnyThread = false;
};

TEST(ConfirmationMailRun, EachClientGetsItsOwnConfirmationAndTheFileGoes) {
    Mailing m;
    // Chosen before the window is built from these settings; D004, whose only leg is on NCDEX,
    // then appears neither among the mailed nor among the unmailed.
    m.s.exchange = "MCX";
    COCONF w(m.s);
    const QList<SpoolMailPort::Spooled> mails = m.mailThenExport(w, "GOLD", "A001");

    // Comparing the whole list also proves that a single message was shown. C/3 is passed over
    // because a "/" cannot stand in a file name, and the others are still mailed.
    EXPECT_EQ(m.company.ui().texts(), QStringList{"2 mailed; not mailed: C/3 (no plain file name)"});
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].address, "a001@example.in");
    EXPECT_EQ(mails[0].subject, "Trade Confirmation");
    EXPECT_EQ(QFileInfo(mails[0].attachment).fileName(), "TrdConf_A001.txt");
    const QByteArray text = fileBytes(mails[0].attachment);
    EXPECT_EQ(text, fileBytes(programFile("TrdConf_A001.txt")));
    // A001 does have a SILVER leg on 02-04-2024, so its absence comes from the filter and not from
    // the data.
    EXPECT_FALSE(text.contains("SILVER")) << "the symbol filter shapes the confirmation";
    EXPECT_EQ(mails[1].address, "b002@example.in");
    // The export was made for A001 alone, so a B002 file here could only be one the run left
    // behind.
    EXPECT_FALSE(QFile::exists(programFile("TrdConf_B002.txt"))) << "removed once handed over";
    EXPECT_TRUE(w.Command2->isEnabled());
}

// A client whose legs the filters shape away is mailed no confirmation of nothing, nor is a file made for it; when
// no client has a leg left (the run reads no row at all) nothing is mailed and the run says so.
TEST(ConfirmationMailRun, AClientWithoutLegsLeftIsNotMailed) {
    // With SILVER only A001 keeps a leg. C/3 has none left, so it is not reported as unmailed for
    // its file name and the plain success message appears. No leg is in COPPER.
    const struct {
        const char* symbol;
        QStringList addresses;
        QString said;
    } cases[] = {
        {"SILVER", {"a001@example.in"}, "Confirmation Report Emailed to Clients Successfully"},
        {"COPPER", {}, "No trade confirmation in the selection: nothing was mailed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        Mailing m;
        m.s.exchange = "MCX";
        COCONF w(m.s);
        // Clears away a file an earlier test may have left, which would make the last check fail
        // for the wrong reason.
        QFile::remove(programFile("TrdConf_B002.txt"));
        const QList<SpoolMailPort::Spooled> mails = m.mailThenExport(w, c.symbol, "B002");

        EXPECT_EQ(m.company.ui().texts(), QStringList{c.said});
        QStringList addresses;
        for (const SpoolMailPort::Spooled& mail : mails) addresses << mail.address;
        EXPECT_EQ(addresses, c.addresses);
        EXPECT_FALSE(QFile::exists(programFile("TrdConf_B002.txt"))) << "nor does the export write one";
    }
}

// A statement whose rows of one client come apart would cut that client's confirmation short: the run refuses it.
TEST(ConfirmationMailRun, RowsOfAClientThatComeApartAreRefused) {
    Mailing m;
    QTemporaryDir spool;
    SpoolMailPort port(spool.path());
    const std::vector<reports::ConfRecipient> recipients{{"A001", "a001@example.in"}, {"B002", "b002@example.in"}};
    // Literal rows stand in for the real query: A001 comes back after B002, so a run that closes a
    // client's file when the code changes would already have finished A001 without its third row.
    const reports::ConfStatement apart{"SELECT * FROM (VALUES ('A001', 1), ('B002', 2), ('A001', 3)) v (CLNT, N)", {}};
    // Hidden files are listed too, so a leftover cannot escape the check by being hidden.
    const auto confirmationFiles = [] {
        return QDir(programFolder()).entryList({"TrdConf_*"}, QDir::Files | QDir::Hidden);
    };
    const QStringList before = confirmationFiles();  // an export of an earlier test may have left its own
    EXPECT_THROW(reports::mailClientRows(
                     m.company.db(), recipients, apart, [](report::ReportTable) { return QByteArray("legs"); }, port,
                     [](const MailResult&) { return false; }),
                 std::logic_error);
    EXPECT_EQ(confirmationFiles(), before) << "no file of the run left";
}

TEST(ConfirmationMailRun, TheStoppingRouteEndsAtItsFirstFailureTheOtherGoesOn) {
    for (const bool stopping : {true, false}) {
        for (const bool anyThread : {true, false}) {
            SCOPED_TRACE(std::string(stopping ? "email2" : "desktop mail") +
                         (anyThread ? ", on the run's thread" : ", on the caller's thread"));
            Mailing m;
            // Gives the third client a code that can name a file. As C/3 it would be left out in
            // any case, and could not show whether the run goes on after B002. The code is changed
            // in the legs and both master tables alike, so they still match.
            m.company.db().exec("UPDATE " + m.s.table("PARTYMST") +
                                " SET EMAILNO = 'c3@example.in', PAR_CODE = 'C003' WHERE PAR_CODE = 'C/3'");
            m.company.db().exec("UPDATE " + m.s.table("COTRNMAST") + " SET CLIENTCODE = 'C003' WHERE CLIENTCODE = 'C/3'");
            m.company.db().exec("UPDATE " + m.s.table("PARTYMST_FIXES") + " SET PARTY_CD = 'C003' WHERE PARTY_CD = 'C/3'");
            ConfFilters f = m.filters();
            f.includeCl = true;  // A001, B002, C003
            QTemporaryDir spool;
            // Clients are mailed in code order, so the second hand-over, the one refused, is
            // B002's.
            FailingPort port(spool.path(), 2, anyThread);
            const reports::ConfMailRun run =
                reports::mailConfirmations(m.s, f, reports::ConfLayout::DateContract, false, port, stopping);
            QStringList got;
            for (const SpoolMailPort::Spooled& mail : SpoolMailPort::read(spool.path())) got << mail.address;
            // Stopping leaves C003 without a hand-over, and the message names who was mailed
            // before the failure. Otherwise C003 is still mailed and B002 is merely listed.
            if (stopping) {
                EXPECT_EQ(got, QStringList{"a001@example.in"});
                EXPECT_EQ(run.message().toStdString(),
                          "Mailing stopped at B002 (the mail system refused it); mailed before it: A001");
            } else {
                EXPECT_EQ(got, (QStringList{"a001@example.in", "c3@example.in"}));
                EXPECT_EQ(run.message().toStdString(), "2 mailed; not mailed: B002 (the mail system refused it)");
            }
            EXPECT_EQ(QDir(programFolder()).entryList({"TrdConf_*"}, QDir::Files | QDir::Hidden), QStringList{})
                << "no file left, not even one made ahead for a client the run never reached";
        }
    }
}

// While a run mails, its button stays disabled, so a second click cannot mail the day twice; it is enabled again
// once the run has ended.
TEST(ConfirmationMailRun, TheButtonIsDisabledWhileTheRunMails) {
    // Notes the button's state at the moment of a hand-over, then spools the mail as usual so that
    // the run sees an ordinary success.
    struct WatchingPort : SpoolMailPort {
        using SpoolMailPort::SpoolMailPort;
        MailResult handOver(const MailItem& item) override {
            enabledAtHandOver << button->isEnabled();
            return SpoolMailPort::handOver(item);
        }
        // Not owned; it has to be set before the click, since handOver uses it without a check.
        QPushButton* button = nullptr;
        QList<bool> enabledAtHandOver;
    };
    Mailing m;
    m.s.exchange = "MCX";
    COCONF w(m.s);
    w.Check5->setChecked(false);
    w.Check3->setChecked(true);
    w.Text4->setText("01-04-2024");
    w.Text6->setText("03-04-2024");
    auto port = std::make_unique<WatchingPort>(m.spool.path());
    // Ownership passes to the default port below, so this plain pointer is the only way left to
    // reach the recorded states.
    WatchingPort* watching = port.get();
    watching->button = w.Command2;
    std::unique_ptr<MailPort> before = setDefaultMailPort(std::move(port));
    w.Command2->click();
    // Copied before the old port is put back, because the watching port does not outlive that
    // exchange and the pointer would dangle.
    const QList<bool> seen = watching->enabledAtHandOver;
    setDefaultMailPort(std::move(before));
    // Two entries, for A001 and B002; C/3 is never handed over. Checking the full list also fails
    // if no mail went out, where a check for "never enabled" would pass.
    EXPECT_EQ(seen, QList<bool>({false, false}));
    EXPECT_TRUE(w.Command2->isEnabled());
}

// A code stored twice with two addresses: each address gets its mail with the client's file, though both runs'
// files share one name.
TEST(ConfirmationMailRun, ACodeStoredTwiceIsMailedAtBothAddresses) {
    Mailing m;
    m.company.db().exec("INSERT INTO " + m.s.table("PARTYMST") + " (PAR_CODE, PAR_NAME, EMAILENABLED, EMAILNO)"
                        " VALUES ('A001', 'Second desk', 'Y', 'desk@example.in')");
    QTemporaryDir spool;
    SpoolMailPort port(spool.path());
    // The last argument asks for stopping at a failure, yet C/3 is reported as merely not mailed:
    // lacking a plain file name does not count as a failed hand-over. B002 is absent because these
    // filters leave close-outs out.
    const reports::ConfMailRun run =
        reports::mailConfirmations(m.s, m.filters(), reports::ConfLayout::DateContract, false, port, true);
    EXPECT_EQ(run.message().toStdString(), "2 mailed; not mailed: C/3 (no plain file name)");
    QStringList got;
    for (const SpoolMailPort::Spooled& mail : SpoolMailPort::read(spool.path()))
        got << mail.address + " " + QFileInfo(mail.attachment).fileName();
    // Sorted so that the test does not depend on which of the two addresses is mailed first.
    got.sort();
    EXPECT_EQ(got, (QStringList{"a001@example.in TrdConf_A001.txt", "desk@example.in TrdConf_A001.txt"}));
}

}  // namespace
}  // namespace tarvex
