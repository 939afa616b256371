/*
 * Gathers the settings of a trial balance in a dialog and turns them into a report window or a
 * text report. The constructor builds the controls and fills the branch and group lists from the
 * database, and the two radio buttons decide which date boxes are live. View, DosPrint and Export
 * pass datesRead first, then read the controls afresh through options() and hand the result to
 * TRIALRP or trial_exp. Database work goes through RunShowingDbError, whose result tells Export
 * whether to announce success.
 */
#include "accounts/trial_balance_window.h"

#include "accounts/final_accounts.h"
#include "accounts/final_accounts_window.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/report_window.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/ui_port.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

TRIALFRM::TRIALFRM(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("TRIALFRM");
    setWindowTitle("Trial Balance");
    auto* layout = new QVBoxLayout(this);
    // The order of these entries is relied on below: the names and the command table are matched
    // to menu.actions by position, so view, print, export and exit must stay at 0, 1, 2 and 3.
    OptionsMenu menu =
        addOptionsMenu(this, layout, {{"View", Qt::Key_F11}, {"Dos Print", Qt::Key_F12}, {"Export", Qt::Key_F7}, {"Exit", {}}});
    menu.bar->findChild<QMenu*>()->setObjectName("m_option");
    // The loop runs over the menu's actions, so a fifth menu entry needs a fifth name here or the
    // index runs past the array.
    const char* names[] = {"m_view", "m_print", "m_exp", "m_exit"};
    for (size_t i = 0; i < menu.actions.size(); ++i) menu.actions[i]->setObjectName(names[i]);

    Combo1 = exchangeBoxWithAll(s_, this, "Combo1");
    const auto combo = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        // The blank first entry is the "nothing picked" choice; its empty text is what options()
        // then passes on.
        box->addItem(QString());
        return box;
    };
    Combo2 = combo("Combo2");
    Combo3 = combo("Combo3");
    Combo4 = combo("Combo4");
    // Combo4 gets nothing but its blank entry here, because its choices depend on the group picked
    // in Combo3.
    RunShowingDbError(s_, [this] {
        for (const Row& r : s_.con3.rows("SELECT CODE FROM " + s_.table("BRANCHMST") +
                                         " WHERE COALESCE(CODE, '') <> '' ORDER BY CODE"))
            Combo2->addItem(r.text(0));
        Combo3->addItems(TrialGroups(s_));
    });
    Option1 = new QRadioButton("As On Date", this);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Date Range", this);
    Option2->setObjectName("Option2");
    Text3 = textBox(this, "Text3", 10);
    Text1 = textBox(this, "Text1", 10);
    Text2 = textBox(this, "Text2", 10);
    new DateBoxes(s_, this, {Text3, Text1, Text2});
    const auto check = [this](const char* name, const char* caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        return box;
    };
    Check1 = check("Check1", "Opening Only");
    Check2 = check("Check2", "Ignore Nil Balances");
    Check2->setChecked(true);
    Check3 = check("Check3", "Exclude Margin Entries");
    Check4 = check("Check4", "Exclude Client Margin Code");
    Command1 = captionButton(this, "Command1", "View(F11)");
    Command2 = captionButton(this, "Command2", "Dos Print(F12)");
    Command3 = captionButton(this, "Command3", "Export(F7)");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");

    auto* grid = new QGridLayout;
    // Only the last widget placed on a grid line advances `row`, so a widget added to a line must
    // go in before the one with row++.
    int row = 0;
    const std::pair<const char*, QWidget*> labelled[] = {
        {"Exchange", Combo1}, {"Branch", Combo2}, {"Group", Combo3}, {"Sub-Group", Combo4}};
    for (const auto& [label, box] : labelled) {
        grid->addWidget(plainLabel(this, QString(), label), row, 0);
        grid->addWidget(box, row++, 1, 1, 3);
    }
    grid->addWidget(Option1, row, 0);
    grid->addWidget(Option2, row++, 2);
    grid->addWidget(plainLabel(this, QString(), "As On Date"), row, 0);
    grid->addWidget(Text3, row++, 1);
    grid->addWidget(plainLabel(this, QString(), "From"), row, 0);
    grid->addWidget(Text1, row, 1);
    grid->addWidget(plainLabel(this, QString(), "To"), row, 2);
    grid->addWidget(Text2, row++, 3);
    grid->addWidget(Check1, row, 0, 1, 2);
    grid->addWidget(Check2, row++, 2, 1, 2);
    grid->addWidget(Check3, row, 0, 1, 2);
    grid->addWidget(Check4, row++, 2, 1, 2);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) {
        // Push buttons in a QDialog are auto-default otherwise, and Enter pressed in a date box
        // would then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // clicked and activated come from the user's own action, not from setChecked or
    // setCurrentIndex, so code that changes these controls must call the matching method itself.
    connect(Option1, &QRadioButton::clicked, this, &TRIALFRM::asOnMode);
    connect(Option2, &QRadioButton::clicked, this, &TRIALFRM::rangeMode);
    connect(Combo3, &QComboBox::activated, this, &TRIALFRM::fillSubGroups);
    const std::pair<QPushButton*, void (TRIALFRM::*)()> commands[] = {
        {Command1, &TRIALFRM::View}, {Command2, &TRIALFRM::DosPrint}, {Command3, &TRIALFRM::Export}};
    // One slot serves both the button and the menu entry, so the shortcut key and the click run
    // the same checks.
    for (size_t i = 0; i < 3; ++i) {
        connect(commands[i].first, &QPushButton::clicked, this, commands[i].second);
        connect(menu.actions[i], &QAction::triggered, this, commands[i].second);
    }
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[3], &QAction::triggered, this, &QDialog::reject);
    // Checking the button in code emits no clicked signal; without the direct call the range boxes
    // would start enabled and the as-on date empty.
    Option1->setChecked(true);
    asOnMode();
}

// The enabled state set here is also what datesRead goes by: a disabled box is not asked for a
// date, so clearing the range boxes must go with disabling them.
void TRIALFRM::asOnMode() {
    Text1->clear();
    Text2->clear();
    Text1->setEnabled(false);
    Text2->setEnabled(false);
    Text3->setEnabled(true);
    Text3->setText(dateText(s_.FinYearTo));
}

// Typed dates do not survive a change of mode: each switch clears the other mode's boxes and fills
// its own from the financial year again.
void TRIALFRM::rangeMode() {
    Text3->clear();
    Text3->setEnabled(false);
    Text1->setText(dateText(s_.FinYearFrom));
    Text2->setText(dateText(s_.FinYearTo));
    Text1->setEnabled(true);
    Text2->setEnabled(true);
}

// The list is emptied before the lookup, so a sub-group of the group chosen before cannot stay
// selected; if the lookup fails, the blank entry is left.
void TRIALFRM::fillSubGroups() {
    Combo4->clear();
    Combo4->addItem(QString());
    RunShowingDbError(s_, [this] { Combo4->addItems(TrialSubGroups(s_, Combo3->currentText())); });
}

TrialBalanceOptions TRIALFRM::options() const {
    TrialBalanceOptions o;
    o.exchange = Combo1->currentText();
    o.branch = Combo2->currentText();
    o.group = Combo3->currentText();
    o.subGroup = Combo4->currentText();
    o.asOn = Option1->isChecked();
    // In as-on mode `from` stays an invalid date and `to` comes from Text3; in range mode both
    // come from Text1 and Text2.
    o.from = o.asOn ? QDate() : dateIn(Text1);
    o.to = o.asOn ? dateIn(Text3) : dateIn(Text2);
    o.openingOnly = Check1->isChecked();
    o.ignoreNil = Check2->isChecked();
    o.excludeMargin = Check3->isChecked();
    o.excludeCompanion = Check4->isChecked();
    return o;
}

// An action run by its key leaves the focus in a date box: its text is taken as leaving the box would take it,
// and a box of the mode without a date stops the action before a report of no day is shown or written.
bool TRIALFRM::datesRead() {
    for (QLineEdit* box : {Text3, Text1, Text2}) {
        // In as-on mode this leaves Text3 alone to be checked, in range mode Text1 and then Text2.
        if (!box->isEnabled()) continue;
        if (box->text().trimmed().isEmpty()) {
            s_.ui().message(kDateInvalidOrBlank, "Message", MsgIcon::None);
            box->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // The blank test comes first because it has its own message and moves the focus; a false
        // here stops the action without a further message.
        if (!DateBoxAsLeft(s_, box)) return false;
    }
    return true;
}

void TRIALFRM::View() {
    if (!datesRead()) return;
    // The busy state is taken back after RunShowingDbError has returned, so it also ends when the
    // report failed with a database error that was shown.
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [this] { ShowReport(s_, TRIALRP(s_, options()), false, this); });
    s_.ui().setBusy(false);
}

void TRIALFRM::DosPrint() {
    if (!datesRead()) return;
    RunShowingDbError(s_, [this] { trial_exp(s_, options(), true); });
}

void TRIALFRM::Export() {
    if (!datesRead()) return;
    s_.ui().setBusy(true);
    // The success message waits for this result and for the busy state to end, so a failed export
    // is not announced as done.
    const bool done = RunShowingDbError(s_, [this] { trial_exp(s_, options(), false); });
    s_.ui().setBusy(false);
    if (done) s_.ui().message(kReportExportedMessage, "Message", MsgIcon::Information);
}

}  // namespace tarvex
