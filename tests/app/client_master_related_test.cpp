#include "app/register.h"
#include "masters/partymst_window.h"
#include "platform/window_registry.h"
#include "support/test_company.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace tarvex {
namespace {

// The client master opens the brokerage, scheme and account windows of higher layers by name: a new client's
// slabs right after its save, the scheme master on the shown code, and the related items of its menu.
TEST(ClientMasterRelated, ANewClientsSlabsOpenAfterTheSaveAndTheSchemeMasterStartsOnTheShownCode) {
    test::TestCompany company;
    Session& s = company.session();
    s.LoginUserId = "ADMIN";
    s.LoginUserGrade = "00";
    s.exchange = "MCX";
    registerAllWindows();
    std::unique_ptr<QWidget> window(windowRegistry().create("partymst", s, nullptr));
    auto* master = qobject_cast<partymst*>(window.get());
    ASSERT_TRUE(master);
    for (const char* item : {"m_brokslab", "m_acfixes", "chrgmst"})
        EXPECT_TRUE(master->findChild<QAction*>(item)->isEnabled()) << item;
    EXPECT_TRUE(master->Command22->isEnabled());

    Db other = company.openSecondConnection("other");
    QString slabCode, slabName, committedName;
    company.ui().onModal("brokslab", [&](QDialog& d) {
        slabCode = d.findChild<QLineEdit*>("Text1")->text();
        slabName = d.findChild<QLineEdit*>("Text2")->text();
        // The slabs open after the commit: another connection already sees the account.
        committedName = other.scalarText("SELECT PAR_NAME FROM " + company.table("PARTYMST") +
                                                " WHERE PAR_CODE = 'ABC'");
        return int(QDialog::Rejected);
    });
    master->Text1->setText("abc");
    master->Text1_LostFocus();
    master->Text2->setText("ABC Traders");
    master->Save();
    EXPECT_EQ(slabCode, "ABC");
    EXPECT_EQ(slabName, "ABC Traders");
    EXPECT_EQ(committedName, "ABC Traders") << company.ui().texts().join("; ").toStdString();

    // Editing the account saves without opening the slabs again.
    const qsizetype shown = company.ui().modalsShown.size();
    master->Text1->setText("ABC");
    master->Text1_LostFocus();
    master->Text2->setText("ABC Traders Ltd");
    master->Save();
    EXPECT_FALSE(company.ui().modalsShown.mid(shown).contains("brokslab"));

    QString schemeCode;
    company.ui().onModal("Schememst", [&](QDialog& d) {
        schemeCode = d.findChild<QLineEdit*>("Text1")->text();
        return int(QDialog::Rejected);
    });
    master->Text1->setText("ABC");
    master->Text1_LostFocus();
    master->Command22->click();
    EXPECT_EQ(schemeCode, "ABC");

    company.ui().onModal("acfixes", [](QDialog&) { return int(QDialog::Rejected); });
    master->findChild<QAction*>("m_acfixes")->trigger();
    EXPECT_EQ(company.ui().modalsShown.last(), "acfixes");
}

}  // namespace
}  // namespace tarvex
