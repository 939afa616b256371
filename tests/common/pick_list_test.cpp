#include "common/pick_list_window.h"
#include "platform/db.h"
#include "platform/session.h"
#include "support/grid_text.h"
#include "support/scripted_ui.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// A picker over a fixed list: the codes that begin with the search text, each beside its name.
class FruitPicker : public PickList {
public:
    FruitPicker(Session& s, PickListLayout layout, int paddedRows = 0) : PickList(s, std::move(layout), nullptr),
                                                                         paddedRows_(paddedRows) {
        ready();
    }

    std::vector<std::optional<QString>> searches;  // what each reading of the list was asked for
    bool failNext = false;

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override {
        searches.push_back(search);
        if (failNext) throw DbError("42P01", "relation \"fruit\" does not exist");
        std::vector<QStringList> rows;
        for (const QStringList& r : {QStringList{"AP", "APPLE"}, QStringList{"AV", "AVOCADO"}, QStringList{"BA", "BANANA"}})
            if (r[0].startsWith(search.value_or(QString()))) rows.push_back(r);
        return rows;
    }
    int gridRowCount(int rowsRead) const override { return std::max(rowsRead, paddedRows_); }

private:
    int paddedRows_;
};

PickListLayout fruitLayout() {
    PickListLayout l;
    l.windowName = "fruithelp";
    l.caption = "Fruit";
    l.gridName = "grid";
    l.columns = {{"Code", 1500}, {"Name"}};
    l.searchLabel = "Code";
    l.searchUpperCase = true;
    return l;
}

void pressEnter(QWidget* w) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
}

class PickListFrame : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Session s{ui, ProtectedSettings()};
};

TEST_F(PickListFrame, ListsAtOpeningAndAgainForEachSearch) {
    FruitPicker p(s, fruitLayout());
    EXPECT_EQ(p.objectName(), "fruithelp");
    EXPECT_EQ(p.windowTitle(), "Fruit");
    EXPECT_EQ(p.grid()->columnWidth(0), 100);  // 1500 twips
    EXPECT_EQ(test::gridRows(p.grid()), (QStringList{"AP|APPLE", "AV|AVOCADO", "BA|BANANA"}));
    emit p.searchBox()->textEdited("a");
    EXPECT_EQ(p.searchBox()->text(), "A");
    EXPECT_EQ(test::gridColumn(p.grid(), 0), (QStringList{"AP", "AV"}));
    p.searchBox()->clear();
    EXPECT_EQ(p.grid()->rowCount(), 3);
    // Before the box first changes the list is read without a search; an emptied box is a search for "".
    EXPECT_EQ(p.searches, (std::vector<std::optional<QString>>{std::nullopt, QString("A"), QString("")}));
}

TEST_F(PickListFrame, TheClickThatChoosesHandsBackTheRow) {
    struct Case {
        const char* why;
        PickBy pickBy;
        int pickColumn;
        int row, column;
        std::optional<QStringList> handedBack;
    };
    const std::vector<Case> cases{
        {"any cell of a row", PickBy::AnyCell, 0, 1, 1, QStringList{"AV", "AVOCADO"}},
        {"the choosing column", PickBy::OneColumn, 0, 2, 0, QStringList{"BA", "BANANA"}},
        {"another column", PickBy::OneColumn, 0, 2, 1, std::nullopt},
        {"a list that only shows", PickBy::Nothing, 0, 0, 0, std::nullopt},
        {"below the last row", PickBy::AnyCell, 0, 5, 0, std::nullopt},
        {"no current row", PickBy::AnyCell, 0, -1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PickListLayout layout = fruitLayout();
        layout.pickBy = c.pickBy;
        layout.pickColumn = c.pickColumn;
        FruitPicker p(s, layout);
        ui.onModal("fruithelp", [&c](QDialog& d) { return test::clickCell(d, "grid", c.row, c.column); });
        EXPECT_EQ(p.run(), c.handedBack);
    }
}

TEST_F(PickListFrame, EnterChoosesOnlyWhereThePickerSaysSo) {
    for (const bool enterPicks : {true, false}) {
        SCOPED_TRACE(enterPicks);
        PickListLayout layout = fruitLayout();
        layout.enterPicks = enterPicks;
        FruitPicker p(s, layout);
        ui.onModal("fruithelp", [](QDialog& d) {
            auto* grid = d.findChild<QTableWidget*>("grid");
            grid->setCurrentCell(2, 1);
            pressEnter(grid);
            return d.result();
        });
        EXPECT_EQ(p.run(), enterPicks ? std::optional(QStringList{"BA", "BANANA"}) : std::nullopt);
    }
}

TEST_F(PickListFrame, ClosingHandsBackNothing) {
    for (const PickClose close : {PickClose::Picture, PickClose::Caption}) {
        PickListLayout layout = fruitLayout();
        layout.close = close;
        layout.closeCaption = "Exit(Esc)";
        FruitPicker p(s, layout);
        auto* button = p.findChild<QPushButton*>("Command1");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), close == PickClose::Caption ? "Exit(Esc)" : "");
        ui.onModal("fruithelp", [button](QDialog& d) {
            button->click();
            return d.result();
        });
        EXPECT_EQ(p.run(), std::nullopt);
    }
    // Escape closes as the button does; a window that answers Accepted without a click chose nothing.
    FruitPicker p(s, fruitLayout());
    ui.onModal("fruithelp", [](QDialog& d) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &escape);
        return d.result();
    });
    EXPECT_EQ(p.run(), std::nullopt);
    ui.onModal("fruithelp", [](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(p.run(), std::nullopt);

    PickListLayout bare = fruitLayout();
    bare.close = PickClose::None;
    bare.searchLabel.clear();
    FruitPicker none(s, bare);
    EXPECT_EQ(none.findChild<QPushButton*>("Command1"), nullptr);
    EXPECT_EQ(none.searchBox(), nullptr);
}

TEST_F(PickListFrame, PaddingRowsAreBlankAndChooseEmptyCells) {
    FruitPicker p(s, fruitLayout(), 10);
    EXPECT_EQ(p.grid()->rowCount(), 10);
    EXPECT_EQ(p.grid()->item(5, 0), nullptr);
    ui.onModal("fruithelp", [](QDialog& d) { return test::clickCell(d, "grid", 5, 0); });
    EXPECT_EQ(p.run(), (QStringList{"", ""}));
}

TEST_F(PickListFrame, AFailedReadIsReportedAndListsNothing) {
    FruitPicker p(s, fruitLayout());
    p.failNext = true;
    p.searchBox()->setText("A");
    EXPECT_EQ(p.grid()->rowCount(), 0);
    EXPECT_EQ(ui.texts(), QStringList{"relation \"fruit\" does not exist"});
}

}  // namespace
}  // namespace tarvex
