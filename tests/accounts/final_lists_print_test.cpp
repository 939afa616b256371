#include "accounts/agewise_list_window.h"
#include "accounts/balance_confirmation_window.h"
#include "accounts/debtors_creditors_window.h"
#include "accounts/trial_balance.h"

#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "support/test_company.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QSizeF>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace tarvex {
namespace {

using test::TestCompany;

// print.sh leaves a marker behind; both go again at the end, with anything standing in report.txt's place.
class PrintScript {
public:
    // The script touches a bare file name, so the marker lands where marker_ looks only if
    // print.sh is run with the program folder as its working directory.
    PrintScript() {
        QFile f(script_);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\ntouch printed\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A marker left by an earlier run would make printed() answer true at once.
        QFile::remove(marker_);
    }
    ~PrintScript() {
        QFile::remove(script_);
        QFile::remove(marker_);
        // The path may hold a directory or a plain file by now, so both kinds of removal are
        // tried.
        QDir(reportTextPath()).removeRecursively();
        QFile::remove(reportTextPath());
    }
    // Polls every 50 ms and returns as soon as the marker is there; 500 means at most ten sleeps.
    // The last look catches a marker made during the final sleep.
    bool printed(int waitMs) const {
        for (int waited = 0; waited < waitMs && !QFile::exists(marker_); waited += 50) QThread::msleep(50);
        return QFile::exists(marker_);
    }
    void forget() const { QFile::remove(marker_); }

private:
    QString script_ = QDir(programFolder()).filePath("print.sh");
    QString marker_ = QDir(programFolder()).filePath("printed");
};

// Each window's Dos Print over a report.txt that cannot be written: the failure is shown and nothing is printed;
// once it can be written, the report is printed.
TEST(FinalListsDosPrint, AFailedExportIsReportedAndNothingIsPrinted) {
    TestCompany c;
    c.session().exchange = "MCX";
    const struct {
        const char* window;
        // The print closure holds a bare pointer to the window, so it may be called only while the
        // returned unique_ptr lives.
        std::function<std::unique_ptr<QWidget>(Session&, std::function<void()>&)> open;
    } windows[] = {
        {"BalConf",
         [](Session& s, std::function<void()>& print) {
             auto w = std::make_unique<BalConf>(s);
             w->Text1->setText("30-06-2024");
             print = [p = w.get()] { p->DosPrint(); };
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"codrcrlist",
         [](Session& s, std::function<void()>& print) {
             auto w = std::make_unique<codrcrlist>(s);
             w->Text1->setText("30-06-2024");
             print = [p = w.get()] { p->DosPrint(); };
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"AgeDCListFrm2",
         [](Session& s, std::function<void()>& print) {
             auto w = std::make_unique<AgeDCListFrm2>(s);
             w->Text1->setText("31-03-2010");
             w->fillRanges();
             print = [p = w.get()] { p->DosPrint(); };
             return std::unique_ptr<QWidget>(std::move(w));
         }},
    };
    for (const auto& k : windows) {
        SCOPED_TRACE(k.window);
        // Made anew for each window, so its destructor clears the marker and report.txt before the
        // next window is tried.
        const PrintScript script;
        c.ui().clear();
        std::function<void()> dosPrint;
        const std::unique_ptr<QWidget> w = k.open(c.session(), dosPrint);
        QFile::remove(reportTextPath());
        // A directory under the report's own name makes opening the file for writing fail.
        ASSERT_TRUE(QDir().mkpath(reportTextPath()));
        dosPrint();
        EXPECT_EQ(c.ui().texts().size(), 1);
        // Proving that nothing was printed takes the whole 500 ms; the 5000 below is only an upper
        // limit.
        EXPECT_FALSE(script.printed(500));
        ASSERT_TRUE(QDir(reportTextPath()).removeRecursively());
        c.ui().clear();
        dosPrint();
        EXPECT_TRUE(c.ui().texts().isEmpty()) << c.ui().texts().join(';').toStdString();
        EXPECT_TRUE(QFile::exists(reportTextPath()));
        EXPECT_TRUE(script.printed(5000));
    }
}

// The sheet each list's routine sets, 2400 by 3500 tenths of a millimetre: the trial balance and both age-wise
// types whatever printer is installed, the debtors list only with the report printer.
TEST(FinalListsSheet, EachListGetsTheSheetItsRoutineSets) {
    TestCompany c;
    c.session().exchange = "MCX";
    const std::optional<QSizeF> sheet = QSizeF(240, 350);
    TrialBalanceOptions trial;
    trial.to = QDate(2025, 3, 31);
    EXPECT_EQ(TRIALRP(c.session(), trial).layout.print.paperMillimetres, sheet);
    AgeListFields age;
    age.asOn = "31-03-2010";
    EXPECT_EQ(ShowSTTRep(c.session(), age).layout.print.paperMillimetres, sheet);
    age.type = AgeReportType::TypeII;
    EXPECT_EQ(ShowSTTRep(c.session(), age).layout.print.paperMillimetres, sheet);
    DrCrFields list;
    list.onDate = "30-06-2024";
    // The expected value follows the machine: with no report printer the optional must be empty,
    // so the test holds with or without one.
    EXPECT_EQ(showdrcr(c.session(), list).layout.print.paperMillimetres,
              reportPrinter() ? sheet : std::optional<QSizeF>());
}

}  // namespace
}  // namespace tarvex
