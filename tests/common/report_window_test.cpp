#include "common/db_helpers.h"
#include "common/report_msg.h"
#include "common/report_msg_window.h"
#include "common/report_window.h"
#include "platform/report/text_renderer.h"
#include "support/golden_file.h"
#include "support/std_text.h"
#include "support/test_company.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>


namespace tarvex {
namespace {

TEST(FrmMG13Resize, FollowsTheWindowOnlyPastItsMargins) {
    const struct {
        const char* what;
        QSize window;
        QRect before;
        QRect after;
    } cases[] = {
        {"large window", {9000, 6000}, {0, 700, 100, 100}, {0, 50, 8900, 5580}},
        {"300 twips high keeps the height", {5000, 300}, {0, 50, 4000, 2000}, {0, 50, 4900, 2000}},
        {"exactly 420 high keeps the height", {5000, 420}, {0, 50, 4000, 2000}, {0, 50, 4900, 2000}},
        {"421 high leaves one twip", {5000, 421}, {0, 50, 4000, 2000}, {0, 50, 4900, 1}},
        {"narrow keeps the width", {100, 3000}, {0, 50, 4000, 2000}, {0, 50, 4000, 2580}},
        {"left stays where it was", {3000, 3000}, {120, 0, 10, 10}, {120, 50, 2900, 2580}},
    };
    for (const auto& c : cases) EXPECT_EQ(viewerGeometryTwips(c.window, c.before), c.after) << c.what;
}

class ReportWindows : public ::testing::Test {
protected:
    void SetUp() override {
        s().CompanyName = QStringLiteral("Test Commodities Ltd");
        company.db().exec("DROP TABLE IF EXISTS " + company.table("REPORTMSG"));
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    long long rowsOf(const QString& type) {
        return company.db()
            .scalar("SELECT count(*) FROM " + company.table("REPORTMSG") + " WHERE REPORTTYPE = $1::text", {type})
            .toLongLong();
    }
    // Footers of every kind, long enough to take the list onto a second page.
    void seedFooters() {
        EnsureReportMsgTable(s());
        SaveReportFooter(s(), "Bill",
                         QString::fromUtf8(
                             "Bills are payable on the settlement day. Cheques are to be drawn in favour of Test "
                             "Commodities Ltd and deposited at the branch or with the head office before noon. A "
                             "bill not paid on the settlement day carries interest at the rate the firm notifies "
                             "from time to time, and the firm may square off open positions without further notice. "
                             "Margins are collected before trading and are held as the exchange requires; any "
                             "shortfall is to be made good by the next trading day. Differences in the bill are to "
                             "be reported to the accounts desk within seven days of its date, after which the bill "
                             "is taken as accepted. All disputes are subject to the rules, bye-laws and regulations "
                             "of the exchange and to the jurisdiction of the courts of Mumbai only.\n"
                             "Caf\xc3\xa9 Road branch: cash is received on working days only."));
        SaveReportFooter(s(), "Email Body", "Dear Client,\nPlease find your statement attached.\nAccounts Desk");
        SaveReportFooter(s(), "Financial Ledger",
                         "Please check the entries of this ledger and report any difference within seven days; "
                         "after that the balance shown is taken as confirmed. Balances are subject to realisation "
                         "of cheques.");
        SaveReportFooter(s(), "Net Position", "Positions are shown at the day's closing prices.");
        SaveReportFooter(s(), "Contract Note",
                         "Contract notes are issued on the day of the trade under the rules of the exchange. "
                         "Brokerage and the charges levied by the exchange and the regulator are shown "
                         "separately on each note. Objections, if any, are to be raised on the day of receipt. "
                         "The firm keeps the orders of its clients as the exchange requires, and a client may "
                         "ask for the order and trade log of any day of the last three years. Notes sent by "
                         "mail are signed digitally; a note without a valid signature is to be reported to the "
                         "compliance officer at once. Trades done for a client through a branch or an "
                         "authorised person are confirmed by the head office only. The client is to keep the "
                         "firm informed of any change of address, bank account or mail address, since notes "
                         "and statements go to the last address on record. This note is also an invoice for "
                         "the brokerage and charges it shows. Errors and omissions excepted.");
        SaveReportFooter(s(), "Margin Statement",
                         "Margins are shown as the exchange computed them at the end of the day. Collateral is "
                         "valued at the day's prices after the haircut the exchange sets, and a shortfall shown "
                         "here is to be made good before the next trading session begins. Margin money paid by "
                         "cheque counts only once the cheque is realised. Securities given as collateral stay in "
                         "the client's name and are released on request once no margin is due on them. The "
                         "exchange may raise margins during the day; the firm then calls for the difference at "
                         "once and may reduce open positions that the margin no longer covers.");
    }

    test::TestCompany company;
};

TEST_F(ReportWindows, FootersAreAddedOnceAndThenChanged) {
    EXPECT_EQ(str(ReportFooter(s(), "Bill")), "");  // no table yet: an empty footer, not a failure
    EXPECT_EQ(str(EmailBody(s())), "Please Find Attached File");
    EnsureReportMsgTable(s());
    EXPECT_TRUE(TableExists(s(), "REPORTMSG"));

    SaveReportFooter(s(), "Bill", "First text");
    EXPECT_EQ(rowsOf("Bill"), 1);
    SaveReportFooter(s(), "Bill", "Second text");
    EXPECT_EQ(rowsOf("Bill"), 1);
    EXPECT_EQ(str(ReportFooter(s(), "Bill")), "Second text");
    EXPECT_EQ(str(ReportFooter(s(), "Net Position")), "");

    SaveReportFooter(s(), "Email Body", "Statement enclosed");
    EXPECT_EQ(str(EmailBody(s())), "Statement enclosed");
}

TEST_F(ReportWindows, TwoUsersSavingANewKindLeaveOneRow) {
    EnsureReportMsgTable(s());
    Db other = company.openSecondConnection(test::uniqueName("other"));
    // The second user holds the table's save lock while the first tries to save the same new kind.
    other.begin();
    other.exec("LOCK TABLE " + company.table("REPORTMSG") + " IN SHARE ROW EXCLUSIVE MODE");
    other.exec("INSERT INTO " + company.table("REPORTMSG") + " (REPORTTYPE, REPORTFOOTER) VALUES ('Bill', 'Theirs')");
    company.db().exec("SET lock_timeout = '200ms'");
    EXPECT_THROW(SaveReportFooter(s(), "Bill", "Mine"), DbError);  // waits for the lock instead of inserting
    other.commit();
    company.db().exec("SET lock_timeout = 0");
    SaveReportFooter(s(), "Bill", "Mine");
    EXPECT_EQ(rowsOf("Bill"), 1);
    EXPECT_EQ(str(ReportFooter(s(), "Bill")), "Mine");
    other.close();
}

TEST_F(ReportWindows, ReportMsgCreatesItsTableAndShowsTheChosenFooter) {
    ReportMsg window(s());
    EXPECT_EQ(str(window.windowTitle()), "Report Message");
    EXPECT_TRUE(TableExists(s(), "REPORTMSG"));  // created on opening, and the window works at once
    auto* type = window.findChild<QComboBox*>("Combo1");
    auto* text = window.findChild<QPlainTextEdit*>("Text1");
    ASSERT_TRUE(type && text);
    QStringList kinds;
    for (int i = 0; i < type->count(); ++i) kinds << type->itemText(i);
    EXPECT_EQ(kinds, ReportTypes());
    EXPECT_EQ(str(type->currentText()), "Financial Ledger");

    SaveReportFooter(s(), "Net Position", "At closing prices");
    type->setCurrentText("Net Position");
    EXPECT_EQ(str(text->toPlainText()), "At closing prices");
    type->setCurrentText("Bill");
    EXPECT_EQ(str(text->toPlainText()), "");  // a kind without a footer empties the box
}

TEST_F(ReportWindows, ReportMsgSavesByButtonAndF9AndRefusesAnEmptyMessage) {
    ReportMsg window(s());
    window.show();
    QApplication::setActiveWindow(&window);
    auto* type = window.findChild<QComboBox*>("Combo1");
    auto* text = window.findChild<QPlainTextEdit*>("Text1");
    type->setCurrentText("Bill");

    window.findChild<QPushButton*>("Command1")->click();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(str(ui().messages[0].text), "Report Message is Missing");
    EXPECT_EQ(str(ui().messages[0].caption), "Validate");
    EXPECT_EQ(ui().messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(window.focusWidget(), text);
    EXPECT_EQ(rowsOf("Bill"), 0);

    text->setPlainText("Payable on the settlement day");
    window.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(str(ui().messages.back().text), "Report Message Successfully Saved");
    EXPECT_EQ(str(ui().messages.back().caption), "Message");
    EXPECT_EQ(rowsOf("Bill"), 1);

    // F9 saves from inside the message box, before the box sees the key.
    text->setPlainText("Payable at once");
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(text, &f9);
    EXPECT_EQ(str(text->toPlainText()), "Payable at once");
    EXPECT_EQ(str(ReportFooter(s(), "Bill")), "Payable at once");
    EXPECT_EQ(rowsOf("Bill"), 1);
    EXPECT_EQ(ui().messages.size(), 3u);
}

TEST_F(ReportWindows, ReportMessageListMatchesItsReferencePageByPage) {
    seedFooters();
    const report::Document doc = report::paginate(ReportMessageList(s()));
    test::expectMatchesReference(report::renderText(doc), "common/fixtures/report_messages.txt");
    EXPECT_EQ(doc.pageCount(), 2);
}

TEST_F(ReportWindows, FrmMG13ShowsPagesAndPrintsAndExports) {
    seedFooters();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    const QString printed = dir.filePath("printed.pdf");
    bool seen = false;
    ui().onModal("FrmMG13", [&](QDialog& d) {
        seen = true;
        auto& window = static_cast<FrmMG13&>(d);
        EXPECT_EQ(str(window.windowTitle()), "Report Messages");
        auto* viewer = window.findChild<report::ReportViewer*>("crv");
        EXPECT_EQ(viewer, window.crv);
        auto* label = window.findChild<QLabel*>("PageLabel");
        EXPECT_EQ(str(label->text()), "Page 1 of 2");
        EXPECT_FALSE(window.findChild<QToolButton*>("PreviousPage")->isEnabled());
        window.findChild<QToolButton*>("NextPage")->click();
        EXPECT_EQ(str(label->text()), "Page 2 of 2");
        EXPECT_FALSE(window.findChild<QToolButton*>("NextPage")->isEnabled());
        window.findChild<QToolButton*>("FirstPage")->click();
        EXPECT_EQ(viewer->currentPage(), 0);
        window.findChild<QComboBox*>("Zoom")->setCurrentText("200%");
        EXPECT_DOUBLE_EQ(viewer->zoom(), 2.0);

        ui().answerFile(pdf);
        window.findChild<QToolButton*>("Export")->click();
        window.findChild<QToolButton*>("Print")->click();
        return QDialog::Accepted;
    });
    ui().onModal("PrintDialog", [&](QDialog& d) {
        QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
        return QDialog::Accepted;
    });
    ShowReport(s(), ReportMessageList(s()));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(ui().messages.empty()) << str(ui().texts().join('|'));
    for (const QString& path : {pdf, printed}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << str(path);
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF")) << str(path);
        EXPECT_TRUE(bytes.contains("/Count 2")) << str(path);
    }
}

TEST_F(ReportWindows, FrmMG13KeepsTheViewerBelowItsTopMargin) {
    FrmMG13 window(s());
    EXPECT_EQ(str(window.windowTitle()), "Daily Margin Debit/Credit List");
    window.show();
    const int dpi = window.logicalDpiY();
    window.resize(800, 600);
    QRect viewer = window.crv->geometry();
    EXPECT_EQ(viewer.top(), twipsToPixels(50, dpi));
    EXPECT_EQ(viewer.height(), window.frameGeometry().height() - twipsToPixels(420, dpi));
    EXPECT_EQ(viewer.width(), window.frameGeometry().width() - twipsToPixels(100, dpi));

    const int height = viewer.height();
    window.resize(800, twipsToPixels(300, dpi));
    viewer = window.crv->geometry();
    EXPECT_EQ(viewer.top(), twipsToPixels(50, dpi));
    EXPECT_EQ(viewer.height(), height);
}

}  // namespace
}  // namespace tarvex
