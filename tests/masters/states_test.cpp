/*
 * Checks the state master: saving, looking up and listing rows of STATEMST, the Statemst window
 * and the StateHelp picker. Rows are prepared either through SaveState, which validates and shows
 * a message, or through addState, which writes straight to the table and so can store what
 * SaveState refuses. Results are read back as code and name pairs. The picker is modal, so a
 * handler is registered with the scripted ui before pick is called; it works the dialog and
 * returns its result. The choice is then found both in pick's return value and in the session's
 * picks, which outlast the dialog.
 */
#include "masters/states.h"
#include "masters/states_window.h"
#include "support/grid_text.h"
#include "support/test_company.h"
#include "support/typed_keys.h"
#include "support/workstations.h"

#include <QAction>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvex {
namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

Pairs stateRows(test::TestCompany& c) {
    Pairs out;
    for (const Row& r : c.db().rows("SELECT CODE, NAME FROM " + c.table("STATEMST") + " ORDER BY CODE, NAME"))
        out.emplace_back(r.text("CODE"), r.text("NAME"));
    return out;
}

// The code is a QVariant so that a test can store a null one, and no message is left in the ui.
void addState(test::TestCompany& c, const QVariant& code, const QString& name) {
    c.db().exec("INSERT INTO " + c.table("STATEMST") + " (CODE, NAME) VALUES ($1::text, $2::text)", {code, name});
}

// Puts the list in code order before comparing, so the tests that use it don't depend on the order
// in which StateList returns its rows.
Pairs sorted(const std::vector<StateListRow>& rows) {
    Pairs out;
    for (const StateListRow& r : rows) out.emplace_back(r.code, r.name);
    std::sort(out.begin(), out.end());
    return out;
}

class States : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    test::TestCompany company;
};

TEST_F(States, SaveAddsOrRenamesKeepingOneRowACode) {
    EXPECT_EQ(SaveState(s(), "MH", "MAHARASHTRA").result, SaveStateResult::Inserted);
    EXPECT_EQ(SaveState(s(), "GJ", "GUJRAT").result, SaveStateResult::Inserted);
    // The code exists by now, so this save renames its row. The message is the same as for a new
    // state; only the result tells the two apart.
    EXPECT_EQ(SaveState(s(), "GJ", "GUJARAT").result, SaveStateResult::Updated);
    EXPECT_EQ(stateRows(company), (Pairs{{"GJ", "GUJARAT"}, {"MH", "MAHARASHTRA"}}));
    ASSERT_EQ(ui().messages.size(), 3u);
    for (const test::ShownMessage& m : ui().messages) {
        EXPECT_EQ(m.text, "State Master Saved Successfully");
        EXPECT_EQ(m.caption, "Message");
        EXPECT_EQ(m.icon, MsgIcon::Information);
    }
    EXPECT_EQ(LookUpState(s(), "GJ"), std::optional<QString>("GUJARAT"));
    EXPECT_EQ(LookUpState(s(), "KA"), std::nullopt);
}

TEST_F(States, SaveRefusesWhatCannotBeStored) {
    struct Case {
        QString code, name, message;
        StateField field;
    };
    // The too-long cases go one past the limit: "KERALA1" has 7 characters against 6, and the name
    // 31 against 30. With both values empty the code is the one reported.
    const std::vector<Case> cases{
        {"", "", "State Code is Missing", StateField::Code},
        {"", "KERALA", "State Code is Missing", StateField::Code},
        {"KL", "", "State Name is Missing", StateField::Name},
        {"KERALA1", "KERALA", "State Code cannot be longer than 6 characters", StateField::Code},
        {"KL", QString(31, 'K'), "State Name cannot be longer than 30 characters", StateField::Name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ui().clear();
        const SaveStateOutcome outcome = SaveState(s(), c.code, c.name);
        EXPECT_EQ(outcome.result, SaveStateResult::Refused);
        EXPECT_EQ(outcome.focus, c.field);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(ui().messages[0].caption, "Validate");
        EXPECT_EQ(ui().messages[0].icon, MsgIcon::Information);
    }
    EXPECT_TRUE(stateRows(company).empty());
}

TEST_F(States, ListSkipsCodelessRowsAndFiltersByNameStart) {
    addState(company, "MH", "MAHARASHTRA");
    addState(company, "MP", "MADHYA PRADESH");
    addState(company, "OR", "O'DISHA");
    addState(company, "KA", "KARNATAKA");
    addState(company, QVariant(), "NOWHERE");
    EXPECT_EQ(sorted(StateList(s(), "")),
              (Pairs{{"KA", "KARNATAKA"}, {"MH", "MAHARASHTRA"}, {"MP", "MADHYA PRADESH"}, {"OR", "O'DISHA"}}));
    EXPECT_EQ(sorted(StateList(s(), "ma")), (Pairs{{"MH", "MAHARASHTRA"}, {"MP", "MADHYA PRADESH"}}));
    EXPECT_EQ(sorted(StateList(s(), "o'")), (Pairs{{"OR", "O'DISHA"}}));
    // A row whose name starts with "NO" does exist, but its code is null, so it stays out of
    // filtered lists too.
    EXPECT_TRUE(StateList(s(), "NO").empty());

    // There are at least ten rows and one more than there are states: 9 states still fit in 10
    // rows, 10 states need 11.
    EXPECT_EQ(StateGridRows(0), 10);
    EXPECT_EQ(StateGridRows(3), 10);
    EXPECT_EQ(StateGridRows(9), 10);
    EXPECT_EQ(StateGridRows(10), 11);
    EXPECT_EQ(StateGridRows(14), 15);
}

TEST_F(States, WindowLoadsSavesAndRefreshes) {
    addState(company, "MH", "MAHARASHTRA");
    Statemst w(s());
    EXPECT_EQ(w.windowTitle(), "State Master");
    auto* code = w.findChild<QLineEdit*>("Text1");
    auto* name = w.findChild<QLineEdit*>("Text2");
    ASSERT_TRUE(code && name);

    // setText does not emit textEdited, so the signal is sent by hand to run the upper-casing that
    // follows real typing.
    emit code->textEdited("mh");
    EXPECT_EQ(code->text(), "MH");
    test::focusOut(code);
    EXPECT_EQ(name->text(), "MAHARASHTRA");
    // An unknown code has to empty the name, or the state loaded before would be saved under the
    // new code.
    code->setText("KA");
    test::focusOut(code);
    EXPECT_EQ(name->text(), "");

    emit name->textEdited("karnataka");
    QAction* f9 = nullptr;
    for (QAction* a : w.actions())
        if (a->shortcut() == QKeySequence(Qt::Key_F9)) f9 = a;
    ASSERT_TRUE(f9);
    f9->trigger();
    EXPECT_EQ(ui().texts(), QStringList{"State Master Saved Successfully"});
    EXPECT_EQ(stateRows(company), (Pairs{{"KA", "KARNATAKA"}, {"MH", "MAHARASHTRA"}}));
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(name->text(), "");

    ui().clear();
    // The save through F9 emptied both boxes, so the button now meets a missing code.
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(ui().texts(), QStringList{"State Code is Missing"});

    code->setText("X");
    name->setText("Y");
    w.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(name->text(), "");
}

TEST_F(States, PickerHandsBackTheCodeClicked) {
    // Fourteen states, S00 to S13, named STATE 0 to STATE 13 without padding; with the empty row
    // the picker shows 15 rows.
    for (int i = 0; i < 14; ++i) addState(company, QString("S%1").arg(i, 2, 10, QChar('0')), QString("STATE %1").arg(i));
    ui().onModal("StateHelp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "State Help");
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        EXPECT_EQ(grid->rowCount(), 15);
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "State Code");
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "State Name");
        const int row = test::gridRowOf(grid, 0, "S05");
        emit grid->cellClicked(row, 1);  // the name column chooses nothing
        EXPECT_EQ(d.result(), 0);
        emit grid->cellClicked(row, 0);
        return d.result();
    });
    const StateChoice five{"S05", "STATE 5"};
    EXPECT_EQ(StateHelp::pick(s()), five);

    // Leaving with "Close" hands back nothing and keeps the earlier pick.
    ui().onModal("StateHelp", [](QDialog& d) {
        d.findChild<QPushButton*>("Command1")->click();
        return d.result();
    });
    EXPECT_EQ(StateHelp::pick(s()), std::nullopt);
    EXPECT_EQ(s().picks.StateHelp.V_StateCode, "S05");
    EXPECT_EQ(s().picks.StateHelp.V_StateName, "STATE 5");

    // A click on a blank row picks an empty state.
    ui().onModal("StateHelp", [](QDialog& d) {
        auto* name = d.findChild<QLineEdit*>("Text1");
        name->setText("state 1");  // the filter is taken in upper case; a quote is just a character
        auto* list = d.findChild<QTableWidget*>("Grid1");
        EXPECT_EQ(list->rowCount(), 10);
        QStringList codes = test::gridColumn(list, 0);
        codes.removeAll(QString());
        codes.sort();
        // The filter takes names that begin with "STATE 1", so STATE 1 and STATE 10 to 13 remain.
        // Five states still leave a grid of ten rows, and the blank ones are removed before
        // comparing.
        EXPECT_EQ(codes, (QStringList{"S01", "S10", "S11", "S12", "S13"}));
        name->setText("o'");
        EXPECT_EQ(list->item(0, 0), nullptr);
        // No name starts with O', so row 3 is blank yet can be clicked. The choice comes back as a
        // state with empty texts, not as nullopt, and overwrites the earlier pick.
        emit list->cellClicked(3, 0);
        return d.result();
    });
    EXPECT_EQ(StateHelp::pick(s()), (StateChoice{"", ""}));
    EXPECT_EQ(s().picks.StateHelp.V_StateCode, "");
    EXPECT_EQ(s().picks.StateHelp.V_StateName, "");
}

// Workstations saving the same new codes at once store each code once.
TEST_F(States, WorkstationsSavingOneNewCodeAtOnceStoreItOnce) {
    constexpr int kWorkstations = 4;
    constexpr int kCodes = 12;
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, kWorkstations, "states", [](Session& ws, int w) {
            for (int i = 0; i < kCodes; ++i) SaveState(ws, QString("S%1").arg(i), QString("STATE %1").arg(w));
        });
    // The streamed part is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(stateRows(company).size(), size_t(kCodes));
}

}  // namespace
}  // namespace tarvex
