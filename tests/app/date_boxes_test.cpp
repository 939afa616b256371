#include "app/register.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/master_form_window.h"
#include "platform/window_registry.h"
#include "support/clock_zones.h"
#include "support/test_company.h"

#include <QCoreApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace tarvex {
namespace {

// Every date box of these windows is the shared one: a whole date typed over the date it shows, wherever a click
// left the cursor, gives the typed date. A plain line edit that is full takes none of the digits.
TEST(DateBoxes, EveryWindowsDateBoxTakesAWholeDateTypedOverItsDate) {
    const struct {
        const char* window;
        QStringList boxes;
    } windows[] = {
        {"tradeimp", {"Text1"}},
        {"tradedit", {"Text12"}},
        {"brokcal", {"Text1", "Text2"}},
        {"Lotbrokcal", {"Text1", "Text2"}},
        {"Adhocmst", {"Text9"}},
        {"Schememst", {"Text9"}},
        {"brokslab", {"Text9"}},
        {"mgrtrnfee", {"Text5"}},
        {"StaxMst", {"Text9"}},
        {"rateentry", {"Text2"}},
        {"rateentryEXP", {"Text1"}},
        {"convprice", {"Text4"}},
        {"Vou_Log", {"Text1", "Text2"}},
        {"VouCopy", {"Text1", "Text4"}},
        {"frmvouadvancelist", {"Text1", "Text2"}},
        {"partymst", {"Text16", "inetfo", "Text48", "DTP1"}},
        {"ClientPersonalDetail", {"Text1", "Text4", "Text6", "Text5", "Text11", "Text15"}},
        {"posting", {"DTP1", "DTP2", "DTP3"}},
        {"Option_Posting", {"DTP1", "DTP2", "DTP3"}},
        {"dlytask", {"DTP1", "DTP2"}},
    };
    test::TestCompany company;
    registerAllWindows();
    for (const auto& w : windows) {
        std::unique_ptr<QWidget> window(windowRegistry().create(w.window, company.session(), nullptr));
        ASSERT_TRUE(window) << w.window;
        for (const QString& name : w.boxes) {
            SCOPED_TRACE(std::string(w.window) + " " + name.toStdString());
            auto* box = window->findChild<QLineEdit*>(name);
            ASSERT_TRUE(box);
            box->setEnabled(true);  // some windows open a box only once its record is chosen
            box->setReadOnly(false);
            box->setText("30-06-2024");
            box->setCursorPosition(2);
            for (const QChar ch : QString("15082024")) {
                QKeyEvent press(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(box, &press);
            }
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(box, &out);
            EXPECT_EQ(box->text(), "15-08-2024");
            EXPECT_TRUE(qobject_cast<DateBox*>(box));
        }
    }
    EXPECT_TRUE(company.ui().messages.empty()) << company.ui().texts().join('|').toStdString();
}

// A window's date starts at the database server's today or at the workstation's, each as the window's rules say;
// the two differ from midnight to half past five in India when the server keeps UTC, and the other way round.
TEST(DateBoxes, EveryWindowsDateStartsAtTheServersOrTheWorkstationsToday) {
    enum Clock { Server, Workstation };
    const struct {
        const char* window;
        const char* box;
        Clock clock;
    } boxes[] = {
        {"Vou_Entry", "Text6", Server},
        {"VouPrint", "Text1", Server},
        {"cmtmbills", "Text1", Server},
        {"cmtmbills", "Text4", Server},
        {"FrmClntOblg", "Text1", Server},
        {"fosumm", "Text1", Server},
        {"fosumm", "Text3", Server},
        {"BK03_Post", "Text3", Server},
        {"TradeInfo", "Text1", Server},
        {"TradeInfo", "Text2", Server},
        {"brokcal", "Text1", Server},
        {"brokcal", "Text2", Server},
        {"MarginEditNew", "Text6", Server},
        {"dlytask", "DTP1", Workstation},
        {"dlytask", "DTP2", Workstation},
        {"tradeimp", "Text1", Workstation},
        {"posting", "DTP1", Workstation},
        {"posting", "DTP2", Workstation},
        {"Vourel", "Text1", Workstation},
        {"STTCAL", "Text4", Workstation},
        {"STT_Post", "Text4", Workstation},
        {"frmnetpossum", "Text1", Workstation},
        {"trfmain", "Text1", Workstation},
        {"delvedit", "Text1", Workstation},
    };
    test::TestCompany company;
    registerAllWindows();
    for (const auto& [workstationZone, serverZone] :
         {std::pair{test::kZoneAhead, test::kZoneBehind}, std::pair{test::kZoneBehind, test::kZoneAhead}}) {
        SCOPED_TRACE(std::string("workstation in ") + workstationZone);
        const test::WorkstationZone zone(workstationZone);
        test::setServerZone(company.db(), serverZone);
        const QString server = dateText(ServerDate(company.session()));
        const QString workstation = dateText(QDate::currentDate());
        ASSERT_NE(server, workstation);
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(b.window) + " " + b.box);
            std::unique_ptr<QWidget> window(windowRegistry().create(b.window, company.session(), nullptr));
            ASSERT_TRUE(window);
            auto* box = window->findChild<QLineEdit*>(b.box);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), b.clock == Server ? server : workstation);
        }
    }
}

}  // namespace
}  // namespace tarvex
