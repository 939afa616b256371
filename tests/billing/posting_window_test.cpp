#include "posting_day.h"

#include "billing/post_bills.h"
#include "billing/posting_window.h"
#include "common/confirm_window.h"
#include "platform/db.h"
#include "support/grid_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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
    EXPECT_EQ(c.ui().modalsShown, QStringList({"FrmMsgBox", "MessageFrm"}));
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
    QStringList said;
    billing::PostBillsCommand(c.session(), {"MCX", "27-06-2024", "DLYMTM"}, [&](const QString& line) { said << line; });
    EXPECT_TRUE(said.contains("Brokerage Not Defined/Calculated: C002")) << said.join("\n").toStdString();
    EXPECT_EQ(billing::PostBillsCommand(c.session(), {"MCX", "27-06-2024", "DLYMTM", "--ignore-brokerage-check"},
                                        [](const QString&) {}),
              0);
}

}  // namespace
}  // namespace tarvex::test
