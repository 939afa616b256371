#include "app/menu_model.h"
#include "app/menu_rights.h"
#include "app/register.h"
#include "platform/window_registry.h"
#include "support/test_company.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

namespace tarvex {
namespace {

// A window that another window opens holds no right of its own: a user to whom the main menu would not open it
// does not reach it through the other window either.
struct Hop {
    const char* opener;   // the window, opened by name
    const char* control;  // its button or menu item that opens the other
    const char* opens;    // the window it opens
    const char* menu;     // the main menu's menu of that window
    const char* item;     // and its item
};

const Hop kHops[] = {
    {"expupdate", "Command2", "backup", "&Utilities", "Backup Database"},
    {"partymst", "m_cllist", "ClList", "MIS", "Client List"},
    {"Vou_Entry", "m_clfinlednew", "ClFinLed_New", "Financial", "Client Financial Ledger"},
};

class ReachedWindows : public ::testing::Test {
protected:
    void SetUp() override {
        registerAllWindows();
        // The client list is not built yet: a stand-in shows whether the client master would open it.
        if (!windowRegistry().has("ClList")) {
            windowRegistry().add("ClList", [](Session&, QWidget* parent) {
                auto* d = new QDialog(parent);
                d->setObjectName("ClList");
                return d;
            });
            standIn_ = true;
        }
        s().LoginUserId = "CLERK";
        s().LoginUserGrade = "01";
        s().exchange = "MCX";
        // A new user's rows lock everything; the clerk is then given the whole menu.
        RegisterMenus(s(), mainMenuCaptions());
        rights("000");
    }
    void TearDown() override {
        if (standIn_) windowRegistry().add("ClList", nullptr);
    }
    Session& s() { return company.session(); }
    void rights(const QString& secType, const QString& caption = {}) {
        company.db().exec("UPDATE " + company.table("MNUFILE") + " SET SECTYPE = $1::text WHERE USERID = 'CLERK'" +
                              (caption.isEmpty() ? QString() : QString(" AND MNUNAME = $2::text")),
                          caption.isEmpty() ? QVariantList{secType} : QVariantList{secType, caption});
    }
    // Opens the opener, presses its control and returns whether the other window was shown.
    bool press(const Hop& h) {
        company.ui().clear();
        std::unique_ptr<QWidget> opener(windowRegistry().create(h.opener, s(), nullptr));
        if (!opener) {
            ADD_FAILURE() << h.opener << " is not registered";
            return false;
        }
        if (auto* button = opener->findChild<QAbstractButton*>(h.control))
            button->click();
        else if (auto* action = opener->findChild<QAction*>(h.control))
            action->trigger();
        else
            ADD_FAILURE() << h.control << " not found in " << h.opener;
        return company.ui().modalsShown.contains(h.opens);
    }

    test::TestCompany company;
    bool standIn_ = false;
};

TEST_F(ReachedWindows, OpenOnlyToAUserWhomTheMainMenuWouldOpenThem) {
    for (const Hop& h : kHops) {
        SCOPED_TRACE(h.opens);
        ASSERT_TRUE(windowRegistry().has(h.opens));
        rights("000");
        EXPECT_TRUE(press(h)) << company.ui().texts().join("; ").toStdString();

        const struct {
            const char* why;
            QString caption;
            QString secType;  // empty: the row removed
        } closed[] = {
            {"the item locked", h.item, "001"},
            {"a new user's full lock", h.item, "111"},
            {"its menu locked", h.menu, "001"},
            {"no row of the item", h.item, ""},
        };
        for (const auto& k : closed) {
            SCOPED_TRACE(k.why);
            RegisterMenus(s(), mainMenuCaptions());  // puts back a row an earlier case removed
            rights("000");
            if (k.secType.isEmpty())
                company.db().exec("DELETE FROM " + company.table("MNUFILE") +
                                      " WHERE USERID = 'CLERK' AND MNUNAME = $1::text",
                                  {k.caption});
            else
                rights(k.secType, k.caption);
            EXPECT_FALSE(press(h));
            EXPECT_EQ(company.ui().texts(),
                      QStringList{"You have not right to access \"" + QString(h.item) +
                                  "\": it is locked for you in the main menu."});
        }
    }
}

}  // namespace
}  // namespace tarvex
