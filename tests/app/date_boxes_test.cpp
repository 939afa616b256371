#include "app/register.h"
#include "common/master_form_window.h"
#include "platform/window_registry.h"
#include "support/test_company.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace tarvex
