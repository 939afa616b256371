/*
 * Drives the daily, expiry and all-bills windows through their own boxes and buttons, and checks
 * what comes out: report windows, the exported text file, spooled mail and messages. Each test
 * builds its window on the fixture's session, fills the boxes, clicks, then reads what c.ui()
 * recorded. Those records add up within a test, so an exact match needs them cleared first. The
 * export path outlives a click, so the old file is removed before a test looks for a new one.
 */
#include "bill_day.h"

#include "billing/bills_window.h"
#include "common/db_helpers.h"
#include "common/report_window.h"
#include "platform/db.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/session.h"
#include "support/typed_keys.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarvex::test {
namespace {

class BillsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        buildBillDay(c);
        // Set before a test builds a window, because the windows take the session in their
        // constructors.
        c.session().exchange = kExchange;
    }
    TestCompany c;
};

TEST_F(BillsWindow, DailyBillsExportViewAndMailFromTheirButtons) {
    cmtmbills w(c.session());
    EXPECT_EQ(w.Combo1->currentText(), "MCX");
    EXPECT_EQ(w.Text1->text(), ServerDate(c.session()).toString("dd-MM-yyyy")) << "the server's today";
    EXPECT_TRUE(w.Option1->isChecked());

    w.Text1->clear();
    w.Command1->click();  // no date: nothing shown
    EXPECT_TRUE(c.ui().modelessShown.empty());
    w.Text1->setText("27-06-2024");
    w.Text4->setText("27-06-2024");
    w.Command1->click();
    // Fatal on failure, because the next line reads element 0.
    ASSERT_EQ(c.ui().modelessShown.size(), 1u);
    EXPECT_EQ(c.ui().modelessShown[0]->windowTitle(), "Daily MTM Bills");

    // A file left by an earlier run would make the check pass without an export.
    QFile::remove(reportTextPath());
    w.Command3->click();
    EXPECT_TRUE(QFile::exists(reportTextPath()));
    EXPECT_EQ(c.ui().texts().last(), "Mtm Bills Successfully Exported");

    w.Command7->click();
    EXPECT_EQ(c.ui().texts().last(), "Export Path is Missing");

    QTemporaryDir spool;
    // The previous port is kept and put back straight after the click: the spool folder is deleted
    // when the test ends, and later tests must not mail into it.
    auto before = setDefaultMailPort(std::make_unique<SpoolMailPort>(spool.path()));
    // First and last client are the same, so the range holds one client and one mail is expected.
    w.Text2->setText("C001");
    w.Text3->setText("C001");
    w.Command5->click();
    setDefaultMailPort(std::move(before));
    EXPECT_EQ(c.ui().texts().last(), "MTM Bills Emailed to Clients Successfully");
    EXPECT_EQ(SpoolMailPort::read(spool.path()).size(), 1);
    EXPECT_EQ(w.Text3->text(), "C001");
}

// A date still in its box when an action runs by its key is taken as leaving the box would take it: the digits
// typed become the date, and a day that cannot be is refused before anything is written.
TEST_F(BillsWindow, AnActionTakesTheDateBoxesAsLeavingThemWould) {
    cmtmbills w(c.session());
    w.Text1->setText("27062024");
    w.Text4->setText("27062024");
    QFile::remove(reportTextPath());
    w.Command3->click();
    EXPECT_EQ(w.Text1->text(), "27-06-2024");
    EXPECT_EQ(w.Text4->text(), "27-06-2024");
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Client C003"));
    file.close();

    // 31 February typed as bare digits, and a month 13 typed with dashes. Text1 still holds the
    // good 27-06-2024, so the refusal comes from Text4 alone.
    for (const QString wrong : {"31022024", "27-13-2024"}) {
        c.ui().clear();
        QFile::remove(reportTextPath());
        w.Text4->setText(wrong);
        w.Command3->click();
        EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Date!"}) << wrong.toStdString();
        EXPECT_FALSE(QFile::exists(reportTextPath())) << wrong.toStdString();
    }
}

// Enter in the exchange, date and client boxes moves to the next field, as Tab would; letters typed into the
// exchange, group and client boxes arrive in capitals, as the codes are stored (in small letters a code would find
// no bill).
TEST_F(BillsWindow, EnterInTheExchangeDateAndClientBoxesMovesOn) {
    const struct {
        const char* window;
        std::function<BillsWindowBase*(Session&)> make;
        QStringList enterMovesOn, capitals;
    } cases[] = {
        {"Daily MTM Bills", [](Session& s) { return new cmtmbills(s); }, {"Combo1", "Text1", "Text4", "Text2", "Text3"},
         {"Combo1", "Text2", "Text3"}},
        {"Expiry Bills", [](Session& s) { return new cmtmexp(s); }, {"Combo1", "Combo2", "Text2", "Text3"},
         {"Combo1", "Text2", "Text3"}},
        {"All Bills", [](Session& s) { return new Bill_All(s); }, {"Combo1", "Text1", "Text4", "Combo3", "Text2", "Text3"},
         {"Combo1", "Combo3", "Text2", "Text3"}},
    };
    for (const auto& k : cases) {
        // The maker returns a bare new window; the unique_ptr owns it and destroys it before the
        // next case.
        std::unique_ptr<BillsWindowBase> w(k.make(c.session()));
        // Qt gives keyboard focus only to widgets that are visible.
        w->show();
        for (const QString& name : k.enterMovesOn) {
            SCOPED_TRACE((QString(k.window) + " " + name).toStdString());
            auto* box = w->findChild<QWidget*>(name);
            ASSERT_TRUE(box);
            EXPECT_TRUE(enterMovesOn(box));
        }
        EXPECT_TRUE(c.ui().messages.empty());
        for (const QString& name : k.capitals) {
            SCOPED_TRACE((QString(k.window) + " " + name + " typed").toStdString());
            QLineEdit* box = w->findChild<QLineEdit*>(name);
            // A combo box is not itself a QLineEdit, so its inner editor is typed into; a combo
            // that is not editable has none and fails the assertion below.
            if (auto* list = w->findChild<QComboBox*>(name)) box = list->lineEdit();
            ASSERT_TRUE(box);
            box->clear();
            typeLetters(box, "mcx1");
            EXPECT_EQ(box->text(), "MCX1");
        }
    }
}

TEST_F(BillsWindow, ExpiryAndAllBillsOpenWithTheirChoices) {
    cmtmexp expiry(c.session());
    ASSERT_GT(expiry.Combo2->count(), 1);
    // Latest expiry first. Compared as dates, since as text 05-07-2024 would sort before
    // 27-06-2024.
    EXPECT_GT(QDate::fromString(expiry.Combo2->itemText(0), "dd-MM-yyyy"),
              QDate::fromString(expiry.Combo2->itemText(1), "dd-MM-yyyy"));
    expiry.Combo2->setCurrentText("27-06-2024");
    expiry.Command1->click();
    ASSERT_EQ(c.ui().modelessShown.size(), 1u);
    EXPECT_EQ(c.ui().modelessShown[0]->windowTitle(), "Expiry Bills");

    Bill_All all(c.session());
    EXPECT_TRUE(all.Option5->isChecked());
    // An empty kind stands for no restriction to one kind of bill; choosing Option4 narrows it to
    // expiry bills.
    EXPECT_FALSE(all.inputs().kind.has_value());
    all.Option4->setChecked(true);
    EXPECT_EQ(all.inputs().kind, billing::BillKind::Expiry);
}

}  // namespace
}  // namespace tarvex::test
