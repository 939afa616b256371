#include "posting_day.h"

#include "app/about_window.h"
#include "app/sign_in.h"
#include "app/startup.h"
#include "billing/post_bills.h"
#include "billing/posting_window.h"
#include "common/master_form_window.h"
#include "common/confirm_window.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/ui_port.h"
#include "support/grid_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

class PostingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        buildPostingDay(c);
        c.session().exchange = kExchange;
    }
    // The books a re-post must give again: serials and clock columns aside.
    QStringList books() {
        QStringList out;
        for (const char* table : {"COBILL", "PARTYTRN", "COSTOCKTRN"})
            out << c.db().scalarText("SELECT string_agg(x, E'\\n' ORDER BY x) FROM (SELECT (to_jsonb(t) - 'row_id' - 'chngdate' - 'chngtime')::text"
                                     " AS x FROM " +
                                     c.table(table) + " t) s");
        return out;
    }
    TestCompany c;
};

TEST_F(PostingWindow, ProceedPostsTheDayOnOkAndTheMasterCheckListsTheDaysAccounts) {
    posting window(c.session());
    EXPECT_EQ(window.Combo1->currentText(), "MCX");
    EXPECT_TRUE(window.Check2->isChecked());
    EXPECT_FALSE(window.Check3->isVisible());

    window.DTP1->setDate(kDay);
    window.TradeDateLeft();
    EXPECT_EQ(window.DTP2->date(), kDay);
    EXPECT_EQ(window.DTP3->date(), kPostDay);  // one mark-to-market day on

    window.Option4->setChecked(true);
    window.Command4->click();
    EXPECT_EQ(window.Grid1->horizontalHeaderItem(1)->text(), "Client Name");
    EXPECT_EQ(gridColumn(window.Grid1, 0), QStringList({"C002", "MCXCM"}));
    EXPECT_EQ(gridColumn(window.Grid1, 1), QStringList({"Client Two", "MCX Clearing"}));

    QString shownTrial;
    c.ui().onModal("MessageFrm", [&](QDialog& d) {
        auto& frm = static_cast<MessageFrm&>(d);
        shownTrial = frm.Text1->text();
        frm.cmdOK->click();
        return int(QDialog::Accepted);
    });
    window.Command5->click();
    EXPECT_EQ(c.ui().texts(), QStringList());
    EXPECT_EQ(c.ui().modalsShown, QStringList({"MessageFrm", "FrmMsgBox"}));  // the reminder once the day is let go
    EXPECT_EQ(shownTrial, "0.00");
    EXPECT_TRUE(window.Check3->isChecked());  // the day has expiry trades
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(CLIENTID || ' ' || BILLDATE, ',' ORDER BY CLIENTID) FROM " +
                                c.table("COBILL")),
              "C001 2024-06-28,C002 2024-06-28,MCXCM 2024-06-28");
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());

    // The command line's run of the same day gives the same books.
    const QStringList byWindow = books();
    QStringList said;
    EXPECT_EQ(billing::PostBillsCommand(c.session(), {"MCX", "27-06-2024", "DLYMTM"},
                                        [&](const QString& line) { said << line; }),
              0)
        << said.join("\n").toStdString();
    EXPECT_EQ(books(), byWindow);
    EXPECT_EQ(said.first(), "Bill Already posted for this Date and Exchange. Do you want to Repost: Yes");
    EXPECT_EQ(said.last(), "Committed");
}

// An older company's master may hold a code twice: the check names the account once, as the row the books read
// (the first by name) has it.
TEST_F(PostingWindow, TheMasterCheckNamesAnAccountHeldTwiceOnce) {
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C002"}, {"PAR_NAME", "Client Two Old"}});
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C001"}, {"PAR_NAME", "Client One Old"}, {"BRANCHIND", "GONE"}});
    posting window(c.session());
    window.DTP1->setDate(kDay);
    window.TradeDateLeft();
    struct Case {
        QRadioButton* option;
        QStringList codes, second;
    };
    const std::vector<Case> cases = {
        {window.Option4, {"C002", "MCXCM"}, {"Client Two", "MCX Clearing"}},
        {window.Option3, {}, {}},
    };
    for (const Case& k : cases) {
        k.option->setChecked(true);
        window.Command4->click();
        EXPECT_EQ(gridColumn(window.Grid1, 0), k.codes) << k.option->text().toStdString();
        EXPECT_EQ(gridColumn(window.Grid1, 1), k.second) << k.option->text().toStdString();
    }
}

// F9 pressed in the trade date box takes the date as leaving the box would: "Date To" and the posting date follow
// it, so one day is posted, not every day from the one typed to the day the window opened on.
TEST_F(PostingWindow, F9InTheTradeDateBoxPostsTheDayTyped) {
    insertRow(c, "CODAILYPRICE", {{"WDATE", QDate(2024, 7, 1)}, {"EXCHANGE", kExchange},
                                  {"CONTNAME", contractName("GOLD")}, {"CLOSPRICE", "160"}});
    posting window(c.session());
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    window.DTP1->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(window.DTP1->hasFocus());
    window.DTP1->setText("27062024");
    c.ui().onModal("MessageFrm", [](QDialog& d) {
        static_cast<MessageFrm&>(d).cmdOK->click();
        return int(QDialog::Accepted);
    });
    QAction* f9 = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(Qt::Key_F9)) f9 = a;
    ASSERT_NE(f9, nullptr);
    f9->trigger();
    EXPECT_EQ(window.DTP1->text(), "27-06-2024");
    EXPECT_EQ(window.DTP2->date(), kDay);
    EXPECT_EQ(window.DTP3->date(), kPostDay);
    EXPECT_EQ(c.ui().texts(), QStringList());
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(DISTINCT BDATE || ' ' || BILLDATE, ',') FROM " + c.table("COBILL")),
              "2024-06-27 2024-06-28");
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

// tarvex-admin posts in the session a window has after start-up and sign-in, so the firm's own rules hold on both
// paths: here a firm whose clients carry their own switch for service tax on stamp duty.
TEST(PostingPaths, TheCommandLineAndTheWindowPostTheSameBooksUnderTheFirmsRules) {
    TestCompany firm("QEV Commodities");
    buildPostingDay(firm);
    firm.db().exec("UPDATE " + firm.table("PARTYMST_FIXES") +
                   " SET STAMPDUTYAPPLIED = 'C', STAXTURNFLAG = 'N', STAXSTAMPFLAG = NULL WHERE PARTY_CD = 'C001'");
    firm.db().exec("UPDATE " + firm.table("PARTYMST") + " SET STAMPDUTYPER = 1 WHERE PAR_CODE = 'C001'");
    insertRow(firm, "STAXMST", {{"EXCHANGE", kExchange}, {"TAXTYPE", "STAMPAC"}, {"DATEFROM", QDate(2024, 4, 1)},
                                {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "18"}});
    const auto books = [&] {
        QStringList out;
        for (const char* table : {"COBILL", "PARTYTRN", "COSTOCKTRN"})
            out << firm.db().scalarText("SELECT string_agg(x, E'\\n' ORDER BY x) FROM (SELECT (to_jsonb(t) - 'row_id' -"
                                        " 'chngdate' - 'chngtime')::text AS x FROM " + firm.table(table) + " t) s");
        return out;
    };

    // The window's session as start-up, sign-in and the main window leave it.
    Session& s = firm.session();
    loadFirmValues(s);
    acceptSignIn(s, {"clerk", "01"}, "clerk");
    s.ProgramVersion = programVersionText();
    s.exchange = kExchange;
    {
        posting window(s);
        window.DTP1->setDate(kDay);
        window.TradeDateLeft();
        firm.ui().onModal("MessageFrm", [](QDialog& d) {
            static_cast<MessageFrm&>(d).cmdOK->click();
            return int(QDialog::Accepted);
        });
        window.Command5->click();
    }
    EXPECT_EQ(firm.db().scalarText("SELECT STAX_STAMP FROM " + firm.table("COBILL") + " WHERE CLIENTID = 'C001'"),
              "1.98");
    const QStringList byWindow = books();

    // The command line's session: the connection tarvex-admin opens, then its preparation.
    CollectingUi quiet;
    Session command(quiet, s.settings());
    command.con3 = firm.openSecondConnection("command");
    command.USER = s.USER;
    PrepareCommandSession(command, "clerk");
    QStringList said;
    EXPECT_EQ(billing::PostBillsCommand(command, {"MCX", "27-06-2024", "DLYMTM"}, [&](const QString& l) { said << l; }), 0)
        << said.join("\n").toStdString();
    EXPECT_EQ(books(), byWindow);
}

TEST_F(PostingWindow, CommandLineRefusesWhatAPersonWouldHaveToAnswer) {
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET BROKRECAL = NULL WHERE CLIENTCODE = 'C002'");
    const QStringList before = books();
    struct Case {
        QStringList args;
        int exit;
        QString lastLine;
    };
    for (const Case& k : {Case{{"MCX", "27-06-2024", "DLYMTM"}, 1, "Nothing committed"},
                          Case{{"MCX", "2024-06-27", "DLYMTM"}, 2, QString("usage: ") + billing::kPostBillsUsage},
                          Case{{"MCX", "27-06-2024", "DLYMTM", "--bogus"}, 2, "post-bills: unknown argument --bogus"}}) {
        QStringList said;
        EXPECT_EQ(billing::PostBillsCommand(c.session(), k.args, [&](const QString& line) { said << line; }), k.exit);
        EXPECT_EQ(said.last(), k.lastLine);
        EXPECT_EQ(books(), before);
    }
    // A client's delete without a bill deletes nothing and tells no workstation of a deletion.
    QStringList deleting;
    EXPECT_EQ(billing::PostBillsCommand(c.session(), {"MCX", "27-06-2024", "DLYMTM", "--delete-only", "--client", "C009"},
                                        [&](const QString& line) { deleting << line; }),
              0);
    EXPECT_EQ(deleting.last(), "Nothing to delete: no bill of C009, so no deletion notice");
    EXPECT_EQ(c.db().scalarText("SELECT count(*) FROM " + c.table("CURRENT_STATUS")), "0");
    EXPECT_EQ(books(), before);
    QStringList said;
    billing::PostBillsCommand(c.session(), {"MCX", "27-06-2024", "DLYMTM"}, [&](const QString& line) { said << line; });
    EXPECT_TRUE(said.contains("Brokerage Not Defined/Calculated: C002")) << said.join("\n").toStdString();
    EXPECT_EQ(billing::PostBillsCommand(c.session(), {"MCX", "27-06-2024", "DLYMTM", "--ignore-brokerage-check"},
                                        [](const QString&) {}),
              0);
}

}  // namespace
}  // namespace tarvex::test
