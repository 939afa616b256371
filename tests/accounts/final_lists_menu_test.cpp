/*
 * Signs in to the main window of a test company, then triggers three menu items and the fifth
 * toolbar button and checks which window comes up. The steps run in order: the windows are
 * registered, the startup checks must come out Ready, the rights table is ensured, and then the
 * sign-in is completed. The company's ui object records what is shown and is cleared before each
 * trigger.
 */
#include "app/main_window.h"
#include "app/menu_rights.h"
#include "app/register.h"
#include "app/startup.h"
#include "support/test_company.h"

#include <QAction>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

// The letters' item is built hidden elsewhere; here it is shown, and each item and the list's toolbar button
// open their window the way the menu says.
TEST(FinalListsMenu, TheItemsAndTheFifthToolbarButtonOpenTheirWindows) {
    TestCompany c;
    registerAllWindows();
    Main main{c.session()};
    ASSERT_EQ(runStartupChecks(c.session(), main), StartupOutcome::Ready);
    ensureMenuRightsTable(c.session());
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);

    const struct {
        const char* item;
        const char* window;
        // A modal window is recorded by its name in modalsShown, a modeless one as the widget
        // itself in modelessShown.
        bool modal;
    } items[] = {
        {"m_balconf", "BalConf", true},
        {"financial_ssm4", "codrcrlist", false},
        {"m_ageDRCRfrm2", "AgeDCListFrm2", true},
    };
    for (const auto& k : items) {
        SCOPED_TRACE(k.item);
        c.ui().clear();
        QAction* item = main.menuItem(k.item);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        if (k.modal) {
            EXPECT_EQ(c.ui().modalsShown, QStringList{k.window});
        } else {
            ASSERT_EQ(c.ui().modelessShown.size(), 1u);
            EXPECT_EQ(c.ui().modelessShown[0]->objectName(), k.window);
            // The test deletes the modeless window itself; clear() is called only after that.
            delete c.ui().modelessShown[0];
        }
    }
    c.ui().clear();
    QAction* button = main.toolbarButton(5);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    button->trigger();
    ASSERT_EQ(c.ui().modelessShown.size(), 1u);
    EXPECT_EQ(c.ui().modelessShown[0]->objectName(), "codrcrlist");
    delete c.ui().modelessShown[0];
}

}  // namespace
}  // namespace tarvex
