/*
 * Drives the COCONF1 window as a user would, by setting its boxes and clicking its buttons, and
 * checks the messages, the viewer, the files written and the mails sent. DateWindow stores the
 * legs and builds the window on their period; DateMailing adds mail settings and clients, and
 * swaps the window's smtpRoute for one that writes mails to a temporary folder. One test talks to
 * a real TLS server on the test's side, and the last calls the mail run directly with a port that
 * refuses a chosen mail. The export and the mail run leave files at fixed paths, so the tests
 * remove or look for them there.
 */
#include "reports/contract_date_confirmation_window.h"

#include "common/mail_password.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/report_viewer.h"
#include "reports/confirmation_fixture.h"
#include "support/golden_file.h"
#include "support/smtp_test_server.h"
#include "support/temp_files.h"
#include "support/typed_keys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::readFile;

// A few legs on both exchanges and the window on their period.
struct DateWindow : test::ConfirmationDay {
    DateWindow() {
        Db& db = company.db();
        db.exec("UPDATE " + s.table("PARA") + " SET STAXPER = 10");
        db.exec("UPDATE " + s.table("PARA") + " SET COMPANY = 'NCDEX Desk' WHERE EXCHANGE = 'NCDEX'");
        db.exec("UPDATE " + s.table("PARTYMST_FIXES") + " SET BROKERAGEMETHOD = 'Charge', STAXMETHOD = 'Charge'"
                " WHERE PARTY_CD = 'A001'");
        db.exec("UPDATE " + s.table("PARTYMST_FIXES") + " SET BROKERAGEMETHOD = 'Pay', STAXMETHOD = 'Pay'"
                " WHERE PARTY_CD = 'B002'");
        leg(1, "01-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "10", "100", "2");
        leg(2, "02-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "-4", "101", "2");
        leg(3, "02-04-2024", "A001", "FUTCOM SILVER 05JUN2024", "3", "70", "1");
        leg(4, "02-04-2024", "A001", "FUTCOM GOLD 05JUN2024", "5", "99", "1", "11", {}, "NCDEX");
        leg(5, "03-04-2024", "B002", "FUTCOM GOLD 05JUN2024", "-20", "99", "0.5");
        leg(6, "03-04-2024", "CM01", "FUTCOM GOLD 05JUN2024", "20", "99", "0.5");
        // Leg 2 alone has no trade time, which brings the midnight default into the export that is
        // compared with the reference file.
        db.exec("UPDATE " + s.table("COTRNMAST") + " SET NETPRICE = TRADEPRICE, TRADE_TIME = NULL WHERE TRN_SLNO = 2");
        // The exchange must be set before the window is built: the window opens with it selected,
        // as the first test checks.
        s.exchange = "MCX";
        w = std::make_unique<COCONF1>(s);
        // A new window opens on today's date, which would miss the legs of April 2024, so the
        // period is set by hand.
        w->DTP1->setDate(QDate(2024, 4, 1));
        w->DTP2->setDate(QDate(2024, 4, 3));
    }
    // Held by pointer so that a test can put a newly built window in its place. As a member of the
    // derived struct it is destroyed before the company and session in the base.
    std::unique_ptr<COCONF1> w;
};

TEST(ContractDateConfirmationWindow, LoadsItsDefaultsAndChecksTheClientCodes) {
    DateWindow t;
    COCONF1& w = *t.w;
    // The fixture has already changed the dates of its own window, so the opening dates are
    // checked on a second one.
    COCONF1 fresh(t.s);
    EXPECT_EQ(fresh.DTP1->date(), QDate::currentDate());
    EXPECT_EQ(fresh.DTP2->date(), QDate::currentDate());
    EXPECT_EQ(w.Combo1->itemText(w.Combo1->count() - 1), "All");
    EXPECT_EQ(w.Combo1->currentText(), "MCX");
    EXPECT_EQ(w.Combo2->currentText(), "");
    for (QCheckBox* box : {w.Check1, w.Check2, w.Check3, w.Check4}) EXPECT_FALSE(box->isChecked()) << box->text().toStdString();

    // The To date stood at 3 April, so finding 2 April in it afterwards shows that it was copied.
    w.DTP1->setDate(QDate(2024, 4, 2));
    test::focusOut(w.DTP1);
    EXPECT_EQ(w.DTP2->date(), QDate(2024, 4, 2)) << "leaving the From date copies it";
    // The code is typed in lower case; leaving the box turns it into capitals before it is looked
    // up and copied.
    w.Text1->setText("a001");
    test::focusOut(w.Text1);
    EXPECT_EQ(w.Text1->text(), "A001");
    EXPECT_EQ(w.Text2->text(), "A001") << "a known From code fills the To box";
    for (QLineEdit* box : {w.Text1, w.Text2}) {
        // Clearing the messages for each box means that exactly one is expected each time,
        // whichever box raised it.
        t.company.ui().clear();
        box->setText("z999");
        test::focusOut(box);
        EXPECT_EQ(t.company.ui().texts(), QStringList{"Invalid Client Code!"});
        EXPECT_EQ(t.company.ui().messages[0].caption, "Validate");
    }
    EXPECT_EQ(w.Text2->text(), "Z999") << "an unknown code copies nothing";
}

TEST(ContractDateConfirmationWindow, ExportWritesEachExchangeUnderItsOwnHeadingAtTwelveCharactersAnInch) {
    DateWindow t;
    t.w->Combo1->setCurrentText("All");
    t.w->Check2->setChecked(true);
    t.w->Command6->click();
    EXPECT_EQ(t.company.ui().texts(), QStringList{"Trade Confirmation Successfully Exported"});
    EXPECT_EQ(t.company.ui().messages[0].caption, "");
    // The busy state must be over once the export returns, or the window would go on looking
    // occupied.
    EXPECT_FALSE(t.company.ui().busy());
    const QByteArray text = readFile(reportTextPath());
    test::expectMatchesReference(text, "reports/fixtures/coconfirmdate_contract_date.txt");
    EXPECT_EQ(t.w->crv->document().cpi, 12);
    // Form feeds stand between pages and none follows the last, so two of them mean three pages.
    EXPECT_EQ(t.w->crv->document().pageCount(), text.count('\f') + 1) << "the viewer shows what was exported";
}

TEST(ContractDateConfirmationWindow, ViewEnlargesTheViewerWhenTheReportSizeIsMaximumAndTogglesBack) {
    DateWindow t;
    // The window has to be shown for its layout to give the viewer a real place, which is then
    // kept for the comparison after toggling back.
    t.w->show();
    const QRect normal = t.w->crv->geometry();
    t.w->Command4->click();
    ASSERT_TRUE(t.company.ui().messages.empty()) << t.company.ui().texts().join("; ").toStdString();
    EXPECT_TRUE(t.w->m_full->isChecked());
    const QRect full = t.w->crv->geometry();
    EXPECT_LT(full.top(), t.w->DTP1->geometry().top()) << "over the boxes";
    EXPECT_GT(full.height(), normal.height());
    EXPECT_GT(t.w->crv->document().pageCount(), 0);
    t.w->Command4->click();
    EXPECT_FALSE(t.w->m_full->isChecked());
    // Putting the viewer back may leave layout work in the event queue, so that is handled before
    // the place is compared.
    QApplication::processEvents();
    EXPECT_EQ(t.w->crv->geometry(), normal);

    // The window is already open when the setting changes, so the next click must read RPTSIZE
    // afresh and not rely on a value kept from when the window was built.
    t.company.db().exec("UPDATE " + t.s.table("PARA") + " SET RPTSIZE = 'Normal'");
    t.w->Command4->click();
    EXPECT_FALSE(t.w->m_full->isChecked()) << "a normal report size leaves the viewer in its place";
}

TEST(ContractDateConfirmationWindow, DosPrintRunsThePrintScriptOnTheExportAndClosingRemovesTheOldFile) {
    DateWindow t;
    const QString script = QDir(programFolder()).filePath("print.sh");
    const QString printed = QDir(programFolder()).filePath("printed.txt");
    {
        // The inner block closes the script before the click. Linux refuses to run a file that is
        // still open for writing, and its text might not have been flushed yet.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script copies under a temporary name and then renames. A rename within one folder
        // happens in one step, so the wait below can't find a half-written printed.txt. The
        // relative names rely on the script being run in the program folder.
        f.write("#!/bin/sh\ncp \"$1\" printed.tmp && mv printed.tmp printed.txt\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    t.w->Command5->click();
    EXPECT_TRUE(t.company.ui().messages.empty()) << t.company.ui().texts().join("; ").toStdString();
    // The script runs on its own after the click, so the test looks for its result every 20 ms and
    // gives up after 20 seconds, when the comparison below fails.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(printed) && waited.elapsed() < 20000) QThread::msleep(20);
    EXPECT_EQ(readFile(printed), readFile(reportTextPath()));
    EXPECT_TRUE(readFile(printed).contains("FUTCOM GOLD 05JUN2024"));
    // Both files are in the program folder, where a print script left behind would be picked up by
    // any later Dos Print there.
    QFile::remove(script);
    QFile::remove(printed);

    const QString old = programFile("COCONF1.TXT");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Command8 closes the window, and closing is what deletes the old file.
    t.w->Command8->click();
    EXPECT_FALSE(QFile::exists(old));
}

// A period without trades writes no report.txt, prints nothing and says so, never that it was exported.
TEST(ContractDateConfirmationWindow, ExportAndDosPrintOverNoTradeWriteNothing) {
    DateWindow t;
    // All legs are of April 2024, so a period in May selects none.
    t.w->DTP1->setDate(QDate(2024, 5, 1));
    t.w->DTP2->setDate(QDate(2024, 5, 1));
    const struct {
        const char* what;
        // A pointer to member lets the table name a button of a window that each case then clicks
        // through t.w.
        QPushButton* COCONF1::*button;
        QString said;
    } cases[] = {{"Export", &COCONF1::Command6, "No trade confirmation in the selection: no file was written."},
                 {"Dos Print", &COCONF1::Command5, "No trade confirmation in the selection: nothing was printed."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A report.txt left by an earlier export would make the check below fail although the
        // click wrote nothing.
        QFile::remove(reportTextPath());
        t.company.ui().clear();
        ((*t.w).*c.button)->click();
        EXPECT_EQ(t.company.ui().texts(), QStringList{c.said});
        EXPECT_FALSE(QFile::exists(reportTextPath()));
    }
}

// Mail settings in the first PARA row (MCX), another server in the second, and clients as the mail run sees them:
// A001 and B002 on MCX, D004 only on NCDEX, C/3 with a "/" in its code, E005 with mail switched off, CM01 without
// an address.
struct DateMailing : DateWindow {
    DateMailing() {
        Db& db = company.db();
        // The password is stored in protected form, while the route below receives it readable
        // again, as the sign-in "s3cret" expected later shows.
        db.exec("UPDATE " + s.table("PARA") + " SET SMTPSERVER = 'mail.firm.in:465', SMTPUSERID = 'desk@firm.in',"
                " SMTPASSWORD = $1 WHERE EXCHANGE = 'MCX'",
                {ProtectMailPassword(s.settings(), "s3cret")});
        // A server and account that differ from the first row's make it visible in the recorded
        // sign-ins which row was used.
        db.exec("UPDATE " + s.table("PARA") + " SET SMTPSERVER = 'other.firm.in', SMTPUSERID = 'other@firm.in'"
                " WHERE EXCHANGE = 'NCDEX'");
        for (const char* code : {"D004", "E005"}) {
            db.exec("INSERT INTO " + s.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $1)", {code});
            db.exec("INSERT INTO " + s.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE) VALUES ($1, 'NCDEX')", {code});
        }
        db.exec("UPDATE " + s.table("PARTYMST") + " SET EMAILENABLED = 'Y', EMAILNO = lower(PAR_CODE) || '@example.in'"
                " WHERE PAR_CODE IN ('A001', 'B002', 'C/3', 'D004')");
        db.exec("UPDATE " + s.table("PARTYMST") + " SET EMAILENABLED = 'N', EMAILNO = 'e@example.in' WHERE PAR_CODE = 'E005'");
        db.exec("UPDATE " + s.table("PARTYMST") + " SET EMAILENABLED = 'Y', EMAILNO = NULL WHERE PAR_CODE = 'CM01'");
        // The "/" would turn TrdConf_C/3.txt into a path through a folder, so this client has
        // trades and an address but can't be given a file.
        leg(7, "02-04-2024", "C/3", "FUTCOM GOLD 05JUN2024", "1", "99", "0.5");
        leg(8, "02-04-2024", "D004", "FUTCOM GOLD 05JUN2024", "2", "99", "0.5", "11", {}, "NCDEX");
        leg(9, "02-04-2024", "E005", "FUTCOM GOLD 05JUN2024", "2", "99", "0.5", "11", {}, "NCDEX");
        // Stands in for the connection to the server: it records what the window asked for and
        // hands back a port that writes to the spool folder, with a check that never reports the
        // server as failed.
        w->smtpRoute = [this](const QString& server, const QString& account, const QString& password) {
            signIns << server + " " + account + " " + password;
            return SmtpRoute{std::make_unique<SpoolMailPort>(spool.path()), [] { return false; }};
        };
    }
    // Gives each mail as "address subject file name". The folder is dropped from the attachment
    // because the temporary path changes from run to run.
    QStringList mailed() const {
        QStringList out;
        for (const SpoolMailPort::Spooled& mail : SpoolMailPort::read(spool.path()))
            out << mail.address + " " + mail.subject + " " + QFileInfo(mail.attachment).fileName();
        return out;
    }
    QTemporaryDir spool;
    QStringList signIns;
};

TEST(ContractDateConfirmationMail, IncompleteSmtpDetailsStopTheRunBeforeAnything) {
    const char* cleared[] = {"SMTPUSERID", "SMTPASSWORD", "SMTPSERVER"};
    for (const char* column : cleared) {
        SCOPED_TRACE(column);
        // A new fixture for each column keeps the other two details complete, so a single missing
        // one is enough to stop the run. NCDEX still holds a server and an account, and they are
        // not used as a substitute.
        DateMailing t;
        t.company.db().exec("UPDATE " + t.s.table("PARA") + " SET " + column + " = NULL WHERE EXCHANGE = 'MCX'");
        t.w->Command2->click();
        EXPECT_EQ(t.company.ui().texts(), QStringList{"SMTP Details are Incomplete!"});
        EXPECT_EQ(t.company.ui().messages[0].caption, "Validate");
        // No route was asked for, so the check comes before any connection is made.
        EXPECT_TRUE(t.signIns.isEmpty());
        EXPECT_FALSE(QFile::exists(programFile("TrdConf_A001.txt")));
    }
    DateMailing t;
    t.w->DTP1->setDate(QDate(2024, 5, 1));
    t.w->DTP2->setDate(QDate(2024, 5, 1));
    t.w->Command2->click();
    EXPECT_EQ(t.company.ui().texts(), QStringList{"No client to mail"}) << "no success text when nobody was mailed";
    EXPECT_TRUE(t.mailed().isEmpty());
}

TEST(ContractDateConfirmationMail, EachClientWhoTakesMailGetsItsConfirmationThroughTheFirstRowsServer) {
    DateMailing t;
    // A line break in the stored address would add a header: the client is skipped and named.
    t.company.db().exec("UPDATE " + t.s.table("PARTYMST") + " SET EMAILNO = E'b002@example.in\\r\\nBcc: x@evil.in'"
                        " WHERE PAR_CODE = 'B002'");
    t.w->Command2->click();
    // One sign-in serves the whole run, however many clients it goes through.
    EXPECT_EQ(t.signIns, QStringList{"mail.firm.in:465 desk@firm.in s3cret"});
    // D004 traded on another exchange only: it is mailed no confirmation without trade rows.
    EXPECT_EQ(t.mailed(), QStringList{"a001@example.in Trade Confirmation TrdConf_A001.txt"});
    // E005 with mail off, CM01 without an address and D004 without rows on MCX are passed over
    // silently. The message names the clients who take mail and have trades but could not be sent
    // their file.
    EXPECT_EQ(t.company.ui().texts(),
              QStringList{"1 mailed; not mailed: B002 (no valid mail address), C/3 (no plain file name)"});
    EXPECT_TRUE(t.w->Command2->isEnabled());
    EXPECT_EQ(t.w->Text1->text(), "D004") << "the client boxes keep the last client";
    for (const char* code : {"A001", "D004"}) EXPECT_FALSE(QFile::exists(programFile(QString("TrdConf_") + code + ".txt")));

    const QList<SpoolMailPort::Spooled> mails = SpoolMailPort::read(t.spool.path());
    // A001's file is what the export writes for A001 alone.
    t.w->Text1->setText("A001");
    // Both boxes are needed, since a From code without its To selects no legs.
    t.w->Text2->setText("A001");
    t.w->coconf_export();
    // The run has already removed TrdConf_A001.txt from the program folder, so the spooled
    // attachment must be a file of its own to be readable here.
    const QByteArray a001 = readFile(mails[0].attachment);
    EXPECT_EQ(a001, readFile(reportTextPath()));
    EXPECT_TRUE(a001.contains("FUTCOM SILVER 05JUN2024"));
}

// The window's own route: the server of the first PARA row over TLS, one mail a client with its file; a server
// whose certificate the system's store does not trust is refused at the first mail, naming the server.
TEST(ContractDateConfirmationMail, TheMailServerRouteMailsEachClientOverVerifiedTls) {
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "test authority given" : "system store");
        test::SmtpTestServer::Options options;
        options.password = "Pw-7Qz!loopback";
        test::SmtpTestServer server(options);
        ASSERT_TRUE(server.listening());
        DateMailing t;
        // The test server's address replaces the one in the first PARA row, so the window finds it
        // the same way as a firm's own server.
        t.company.db().exec("UPDATE " + t.s.table("PARA") + " SET SMTPSERVER = $1, SMTPUSERID = $2, SMTPASSWORD = $3"
                            " WHERE EXCHANGE = 'MCX'",
                            {server.server(), QString::fromLatin1(options.account),
                             ProtectMailPassword(t.s.settings(), QString::fromLatin1(options.password))});
        if (trusted) {
            // The CA file lets the server's certificate be verified; the connection is made by the
            // same smtpServerRoute, with nothing skipped.
            t.w->smtpRoute = [&](const QString& host, const QString& account, const QString& password) {
                return smtpServerRoute(host, account, password, server.caFile());
            };
        } else {
            // A newly built window drops the spool route that DateMailing installed. It also opens
            // on today's date, so the period must be set again.
            t.w = std::make_unique<COCONF1>(t.s);  // the route it is built with
            t.w->DTP1->setDate(QDate(2024, 4, 1));
            t.w->DTP2->setDate(QDate(2024, 4, 3));
        }
        t.w->Command2->click();

        const QStringList texts = t.company.ui().texts();
        // The checks below read texts[0], so the test stops here unless there is exactly one
        // message.
        ASSERT_EQ(texts.size(), 1);
        EXPECT_FALSE(texts[0].contains("Pw-7Qz")) << texts[0].toStdString();
        QStringList arrived;
        for (const QByteArray& mail : server.messages()) {
            // The 6 and the 10 are the lengths of the searched texts, so each position is where
            // the value starts. The leading line break ties the match to the start of a header
            // line, so a header that merely ends in "To: " is not taken for it.
            const qsizetype to = mail.indexOf("\r\nTo: ") + 6;
            const qsizetype name = mail.indexOf("filename=\"") + 10;
            arrived << mail.mid(to, mail.indexOf("\r\n", to) - to) + " " + mail.mid(name, mail.indexOf('"', name) - name);
        }
        if (trusted) {
            EXPECT_EQ(arrived, (QStringList{"a001@example.in TrdConf_A001.txt", "b002@example.in TrdConf_B002.txt"}));
            EXPECT_EQ(texts[0].toStdString(), "2 mailed; not mailed: C/3 (no plain file name)");
        } else {
            EXPECT_TRUE(arrived.isEmpty());
            EXPECT_TRUE(texts[0].startsWith("Mailing stopped at A001 (The certificate of the mail server " +
                                            server.server() + " was refused"))
                << texts[0].toStdString();
            EXPECT_TRUE(texts[0].endsWith("mailed before it: none")) << texts[0].toStdString();
        }
        // The files written for mailing must be gone after a stopped run as well as after a
        // complete one.
        for (const char* code : {"A001", "B002", "D004"})
            EXPECT_FALSE(QFile::exists(programFile(QString("TrdConf_") + code + ".txt")));
    }
}

// Takes every mail but the n-th.
struct DateFailingPort : MailPort {
    DateFailingPort(QString folder, int failing) : spool(std::move(folder)), failAt(failing) {}
    MailResult handOver(const MailItem& item) override {
        // The count starts at 1 and includes the refused mail: with 2 the first item is spooled,
        // the second is refused without reaching the spool, and later ones go through.
        if (++count == failAt) return MailResult{false, "mail.firm.in:465 refused the sign-in"};
        return spool.handOver(item);
    }
    SpoolMailPort spool;
    int failAt = 0;
    int count = 0;
};

TEST(ContractDateConfirmationMail, AFailedServerStopsTheRunARefusedMailDoesNot) {
    for (const bool serverFailed : {true, false}) {
        SCOPED_TRACE(serverFailed ? "server failed" : "recipient refused");
        DateMailing t;
        // C/3 would be skipped for its file name and appear in the message. Without its leg, B002
        // is the second mail handed over and the one client that fails.
        t.company.db().exec("DELETE FROM " + t.s.table("COTRNMAST") + " WHERE CLIENTCODE = 'C/3'");
        DateFailingPort port(t.spool.path(), 2);
        // The port refuses B002 with the same text in both rounds; the last argument alone decides
        // whether that ends the run. It turns true from the second mail on, so A001 is still
        // mailed first.
        const reports::ConfMailRun run = reports::mailContractDateConfirmations(
            t.s, t.w->filters(), false, port, [&] { return serverFailed && port.count >= 2; });
        if (serverFailed) {
            EXPECT_EQ(t.mailed(), QStringList{"a001@example.in Trade Confirmation TrdConf_A001.txt"});
            EXPECT_EQ(run.message().toStdString(),
                      "Mailing stopped at B002 (mail.firm.in:465 refused the sign-in); mailed before it: A001");
        } else {
            EXPECT_EQ(t.mailed(), QStringList{"a001@example.in Trade Confirmation TrdConf_A001.txt"});
            // When the server is not reported as failed, the refusal counts against B002 alone and
            // the run ends with its usual summary.
            EXPECT_EQ(run.message().toStdString(), "1 mailed; not mailed: B002 (mail.firm.in:465 refused the sign-in)");
        }
        EXPECT_FALSE(QFile::exists(programFile("TrdConf_B002.txt")));
    }
}

}  // namespace
}  // namespace tarvex
