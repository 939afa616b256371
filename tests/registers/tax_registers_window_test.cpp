/*
 * Drives the seven tax register windows against a test company with a tax ledger and checks what
 * their View and Export leave behind: messages, modal and modeless windows, rows shown and the
 * report text file. The fixture seeds the company and its session before each test, and open()
 * hands out a window set to NCDEX and May 2024. The record behind c.ui() and the file at
 * reportTextPath() are shared by the windows of a test, so they have to be cleared between steps
 * for a check to speak of the step just taken.
 */
#include "ledger_fixture.h"

#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "platform/window_registry.h"
#include "registers/register.h"
#include "registers/tax_registers_window.h"
#include "support/typed_keys.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using Factory = std::function<TaxRegisterWindow*(Session&)>;

// Built once, on the first call. The name is compared with the window's objectName and is the key
// into the table of default periods in FrameRulesHoldInEveryWindow, so an entry added here needs a
// row there too; without one, defaults.at() throws.
const std::vector<std::pair<QString, Factory>>& windows() {
    static const std::vector<std::pair<QString, Factory>> all = {
        {"ServiceTaxRegNew", [](Session& s) { return new ServiceTaxRegNew(s); }},
        {"StampReg", [](Session& s) { return new StampReg(s); }},
        {"TurnTaxReg", [](Session& s) { return new TurnTaxReg(s); }},
        {"FormST3", [](Session& s) { return new FormST3(s); }},
        {"Staxreg", [](Session& s) { return new Staxreg(s); }},
        {"staxsm", [](Session& s) { return new staxsm(s); }},
        {"Staxreg1", [](Session& s) { return new Staxreg1(s); }},
    };
    return all;
}

// A window holds its period either in two text boxes or in two date pickers, and a null fromBox
// means the pickers. The boxes take dd-MM-yyyy text, so 1 May 2024 is typed as "01-05-2024".
void setPeriod(TaxRegisterWindow& w, const QDate& from, const QDate& to) {
    if (w.fromBox) {
        w.fromBox->setText(from.toString("dd-MM-yyyy"));
        w.toBox->setText(to.toString("dd-MM-yyyy"));
    } else {
        w.fromPicker->setDate(from);
        w.toPicker->setDate(to);
    }
}

// Sends the focus-out straight to the box, so its handler has finished when this returns and the
// window need not be shown or active. Setting or clearing text in code raises no such event.
void leave(QWidget* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

class TaxRegisterWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::addTaxLedger(c);
        // This year matches none of the other default periods in the frame test, so "01-04-2022"
        // there can come from the session alone.
        Session& s = c.session();
        s.exchange = "MCX";
        s.FinYearFrom = QDate(2022, 4, 1);
        s.FinYearTo = QDate(2023, 3, 31);
        // A report left by an earlier test would upset the checks that a refused run writes no
        // file.
        QFile::remove(reportTextPath());
    }
    // The caller owns the window. The record is cleared last, so messages raised while the window
    // was made and filled are not counted against the test.
    std::unique_ptr<TaxRegisterWindow> open(const Factory& make) {
        std::unique_ptr<TaxRegisterWindow> w(make(c.session()));
        w->exchangeBox->setCurrentText("NCDEX");
        setPeriod(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
        c.ui().clear();
        return w;
    }
    // The windows are locals of the test bodies, so they are destroyed before this company and the
    // session they were made with.
    test::TestCompany c;
};

TEST_F(TaxRegisterWindows, FrameRulesHoldInEveryWindow) {
    // The default period: the "NCDEX" row, the row of the exchange in use (MCX) or the financial year.
    const std::map<QString, std::pair<QString, QString>> defaults = {
        {"ServiceTaxRegNew", {"01-04-2022", "31-03-2023"}}, {"StampReg", {"01-04-2024", "31-03-2025"}},
        {"TurnTaxReg", {"01-04-2024", "31-03-2025"}},       {"FormST3", {"", ""}},
        {"Staxreg", {"01-04-2023", "31-03-2024"}},          {"staxsm", {"01-04-2023", "31-03-2024"}},
        {"Staxreg1", {"01-04-2024", "31-03-2025"}},
    };
    for (const auto& [name, make] : windows()) {
        SCOPED_TRACE(name.toStdString());
        // Drops the refusal that the previous window's reversed period raised; otherwise the check
        // for a silent constructor would fail from the second window on.
        c.ui().clear();
        std::unique_ptr<TaxRegisterWindow> fresh(make(c.session()));
        EXPECT_EQ(fresh->objectName(), name);
        EXPECT_EQ(fresh->exchangeBox->currentText(), "MCX");
        EXPECT_EQ(std::pair(fresh->fromText(), fresh->toText()), defaults.at(name));
        EXPECT_TRUE(c.ui().messages.empty()) << c.ui().texts().join('|').toStdString();

        std::unique_ptr<TaxRegisterWindow> w = open(make);
        // A null clientFrom marks a window without a client range, for which this block has
        // nothing to check.
        if (w->clientFrom) {
            // A typed client-from fills client-to; an emptied client-to gives no row; no client-from, all.
            w->clientFrom->setText("C1");
            leave(w->clientFrom);
            EXPECT_EQ(w->clientTo->text(), "C1");
            // No focus-out follows, so client-to stays empty instead of being filled again from
            // client-from.
            w->clientTo->clear();
            w->Export();
            EXPECT_EQ(w->shown().table.rowCount(), 0);
            // An export without rows still counts as done: the window's own success message is the
            // single one shown.
            EXPECT_EQ(c.ui().texts(), QStringList{w->frame.exportMessage});
            w->clientFrom->clear();
            w->clientTo->setText("C1");
            c.ui().clear();
            w->Export();
            EXPECT_GT(w->shown().table.rowCount(), 0);
            EXPECT_TRUE(QFile::exists(reportTextPath()));
        }
        // A reversed period is refused before anything runs.
        QFile::remove(reportTextPath());
        setPeriod(*w, QDate(2024, 5, 31), QDate(2024, 5, 1));
        c.ui().clear();
        w->Export();
        EXPECT_EQ(c.ui().texts(), QStringList{"From Date cannot be after To Date."});
        // The file was removed above, so its absence shows that the refused Export wrote nothing,
        // not that an earlier one had failed.
        EXPECT_FALSE(QFile::exists(reportTextPath()));
    }
}

TEST_F(TaxRegisterWindows, WithoutAnNcdexRowTheEarlyRegistersStartEmpty) {
    // The row has to go before the window is made, because the default period is already in the
    // boxes after construction.
    c.db().exec("DELETE FROM " + c.table("PARA") + " WHERE EXCHANGE = 'NCDEX'");
    Staxreg w(c.session());
    EXPECT_EQ(w.fromText(), "");
    EXPECT_EQ(w.toText(), "");
    w.View();
    EXPECT_FALSE(QFile::exists(reportTextPath())) << "View does nothing on an empty period";
}

TEST_F(TaxRegisterWindows, OwnViewerViewShowsAndWritesTheRegister) {
    auto w = open([](Session& s) { return new Staxreg(s); });
    w->View();
    EXPECT_TRUE(c.ui().messages.empty()) << "no printview.sh: nothing more happens";
    EXPECT_GT(w->crv->document().pageCount(), 0);
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // These are the dates and the exchange that open() put in, not the session's MCX or its
    // financial year.
    EXPECT_TRUE(text.contains("(From 01-05-2024 To 31-05-2024)"));
    EXPECT_TRUE(text.contains("Exchange: NCDEX"));
    EXPECT_TRUE(text.contains("Two"));
}

TEST_F(TaxRegisterWindows, PickerLeftWithoutAChoiceEmptiesBothBoxes) {
    auto w = open([](Session& s) { return new TurnTaxReg(s); });
    w->clientFrom->setText("C1");
    w->clientTo->setText("C2");
    // No handler is registered for "clienthelp", so the picker comes back with nothing chosen.
    w->pickClient();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"clienthelp"});
    EXPECT_EQ(w->clientFrom->text(), "");
    EXPECT_EQ(w->clientTo->text(), "");
}

TEST_F(TaxRegisterWindows, FailedExportShowsNoSuccess) {
    auto w = open([](Session& s) { return new TurnTaxReg(s); });
    const QByteArray home = qgetenv("TARVEX_HOME");
    QTemporaryDir gone;
    // The folder "missing" is not created, so the report has nowhere to go and the export fails.
    qputenv("TARVEX_HOME", (gone.path() + "/missing").toLocal8Bit());
    w->Export();
    // Restored ahead of the assertions: ASSERT_EQ leaves the test on failure, and later tests
    // would then inherit the missing folder.
    qputenv("TARVEX_HOME", home);
    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_NE(c.ui().messages[0].text, "Export Successfully.");
    EXPECT_EQ(c.ui().messages[0].caption, "Error");
}

TEST_F(TaxRegisterWindows, FormSt3ExportsOnlyAfterItsReportWindowCloses) {
    auto w = open([](Session& s) { return new FormST3(s); });
    w->fromBox->clear();
    w->Export();
    EXPECT_EQ(c.ui().texts(), QStringList{"Date is invalid or blank."});
    EXPECT_TRUE(c.ui().modalsShown.isEmpty());

    setPeriod(*w, QDate(2024, 12, 1), QDate(2025, 1, 31));
    c.ui().clear();
    // Starts as true so that the check below also fails if the handler never runs.
    bool writtenWhileShown = true;
    c.ui().onModal("FrmMG13", [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Form ST3");
        writtenWhileShown = QFile::exists(reportTextPath());
        return int(QDialog::Accepted);
    });
    w->Export();
    EXPECT_FALSE(writtenWhileShown);
    EXPECT_EQ(c.ui().modalsShown, QStringList{"FrmMG13"});
    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_EQ(c.ui().messages[0].text, "Report Exported Successfully!");
    EXPECT_EQ(c.ui().messages[0].caption, "Message");
    EXPECT_TRUE(QFile::exists(reportTextPath()));
}

TEST_F(TaxRegisterWindows, ServiceTaxRegisterNewIsOneModelessWindow) {
    WindowRegistry registry;
    registerTaxRegisterWindows(registry);
    std::unique_ptr<QWidget> first(registry.create("ServiceTaxRegNew", c.session(), nullptr));
    // The second request returns the window already held by first, so there is no second object to
    // delete.
    EXPECT_EQ(registry.create("ServiceTaxRegNew", c.session(), nullptr), first.get());
    auto* w = static_cast<ServiceTaxRegNew*>(first.get());
    EXPECT_EQ(w->Text5->text(), "Stamp MCX");
    EXPECT_EQ(w->exchangeBox->itemText(w->exchangeBox->count() - 1), "All");

    w->Text1->setText("NOSUCH");
    leave(w->Text1);
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code!"});

    // The unknown code has to go, as the next two Views are expected to raise no message and to
    // list two rows.
    w->Text1->clear();
    w->exchangeBox->setCurrentText("NCDEX");
    setPeriod(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    c.ui().clear();
    w->View();
    w->View();
    EXPECT_TRUE(c.ui().messages.empty()) << c.ui().texts().join('|').toStdString();
    ASSERT_EQ(c.ui().modelessShown.size(), 2u) << "each View opens a viewer window of its own";
    EXPECT_EQ(c.ui().modelessShown[0]->windowTitle(), "Service Tax Register");
    EXPECT_EQ(w->shown().table.rowCount(), 2);
    w->Option2->setChecked(true);
    w->StaxNew_export();
    EXPECT_EQ(c.ui().texts(), QStringList{"Report Exported Successfully"});
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("SERTAX"));
}

TEST_F(TaxRegisterWindows, EnterMovesOnFromTheBoxesWhereTheWindowsSayItDoes) {
    // The stamp duty register sees Enter first wherever it is typed; the service tax register in its four boxes.
    auto stamp = open([](Session& s) { return new StampReg(s); });
    // The cast reaches Text1, which the base window does not offer.
    auto* reg = static_cast<StampReg*>(stamp.get());
    // Keyboard focus moves between the widgets of a visible window, so each window is shown while
    // Enter is tried in its boxes.
    stamp->show();
    for (QWidget* box : std::initializer_list<QWidget*>{reg->fromPicker, reg->toPicker, reg->exchangeBox,
                                                        reg->clientFrom, reg->clientTo, reg->Text1})
        EXPECT_TRUE(test::enterMovesOn(box)) << "StampReg " << box->objectName().toStdString();
    stamp->hide();

    auto service = open([](Session& s) { return new ServiceTaxRegNew(s); });
    auto* tax = static_cast<ServiceTaxRegNew*>(service.get());
    service->show();
    for (QWidget* box : std::initializer_list<QWidget*>{tax->fromBox, tax->toBox, tax->Text1, tax->Text6})
        EXPECT_TRUE(test::enterMovesOn(box)) << "ServiceTaxRegNew " << box->objectName().toStdString();
    EXPECT_TRUE(c.ui().messages.empty()) << c.ui().texts().join('|').toStdString();
}

}  // namespace
}  // namespace tarvex
