/*
 * Runs the dialog of the balance confirmation letters. Buttons and menu actions lead to the same
 * methods, which read the as-on date first, gather the boxes through fields() and pass them on
 * with the session's exchange. View opens the letters in the report viewer, while Export and
 * DosPrint share exportLetters. Leaving a box tidies its date or checks its client code, but a
 * menu key can run a command while the focus is still in a box, so the commands do not rely on
 * that having happened.
 */
#include "accounts/balance_confirmation_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The combo is editable, so a code outside the list can be typed; NoInsert keeps such a text from
// being added to the list. setEditable must come before lineEdit(), which is null for a combo that
// cannot be edited.
QComboBox* upperCaseCombo(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    TypeUpperCase(box->lineEdit());
    return box;
}

}  // namespace

BalConf::BalConf(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("BalConf");
    setWindowTitle("Balance Confirmation Letter");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"Full Screen", QKeySequence("Ctrl+F")},
                                             {"Client Help", Qt::Key_F3},
                                             {"View", Qt::Key_F11},
                                             {"Export", Qt::Key_F7},
                                             {"Dos Print", Qt::Key_F12},
                                             {"Exit", {}}});
    // The actions are picked by position, so a menu entry added or moved above shifts these
    // indexes too.
    m_full = menu.actions[0];
    m_chelp = menu.actions[1];
    m_view = menu.actions[2];
    m_export = menu.actions[3];
    m_print = menu.actions[4];
    m_exit = menu.actions[5];
    const std::pair<QAction*, const char*> names[] = {{m_full, "m_full"},     {m_chelp, "m_chelp"},
                                                      {m_view, "m_view"},     {m_export, "m_export"},
                                                      {m_print, "m_print"},   {m_exit, "m_exit"}};
    for (const auto& [action, name] : names) action->setObjectName(name);
    // No viewer stands in this window: "Full Screen" keeps only its check mark.
    m_full->setCheckable(true);

    auto* grid = new QGridLayout;
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Combo1 = upperCaseCombo(this, "Combo1");
    Text3 = textBox(this, "Text3");
    Combo2 = upperCaseCombo(this, "Combo2");
    Text5 = textBox(this, "Text5", 10);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Text4 = textBox(this, "Text4");
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5}) TypeUpperCase(box);
    int row = 0;
    // `row` is captured by reference, so each call takes the next grid row and the order of the
    // calls is the order on screen.
    const auto add = [&](const char* label, QWidget* box, QWidget* beside = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(box, row, 1);
        if (beside) grid->addWidget(beside, row, 2);
        ++row;
    };
    add("As On Date", Text1);
    add("Report Date", Text2);
    add("Group Sel.", Combo1);
    add("Group Code", Text3);
    add("Branch", Combo2);
    add("Client", Text5, Command1);
    add("Filter Value", Text4);
    layout->addLayout(grid);

    auto* type = new QGroupBox("Report Type", this);
    auto* typeRow = new QHBoxLayout(type);
    // The shared parent makes the three options exclude each other.
    Option1 = new QRadioButton("Both", type);
    Option2 = new QRadioButton("Debtors", type);
    Option3 = new QRadioButton("Creditors", type);
    Option1->setObjectName("Option1");
    Option2->setObjectName("Option2");
    Option3->setObjectName("Option3");
    for (QRadioButton* option : {Option1, Option2, Option3}) typeRow->addWidget(option);
    Option1->setChecked(true);
    layout->addWidget(type);
    Check1 = new QCheckBox("Active Clients Only", this);
    Check1->setObjectName("Check1");
    layout->addWidget(Check1);

    auto* buttons = new QHBoxLayout;
    Command2 = captionButton(this, "Command2", "View(F11)");
    Command3 = captionButton(this, "Command3", "Export(F7)");
    Command4 = captionButton(this, "Command4", "Dos Print(F12)");
    Command5 = captionButton(this, "Command5", "Exit(Esc)");
    for (QPushButton* b : {Command2, Command3, Command4, Command5}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &BalConf::clientHelp);
    connect(m_chelp, &QAction::triggered, this, &BalConf::clientHelp);
    connect(Command2, &QPushButton::clicked, this, &BalConf::View);
    connect(m_view, &QAction::triggered, this, &BalConf::View);
    connect(Command3, &QPushButton::clicked, this, &BalConf::Export);
    connect(m_export, &QAction::triggered, this, &BalConf::Export);
    connect(Command4, &QPushButton::clicked, this, &BalConf::DosPrint);
    connect(m_print, &QAction::triggered, this, &BalConf::DosPrint);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_exit, &QAction::triggered, this, &QDialog::reject);
    // Only line edits get this filter, which eventFilter's casts depend on. The two combos stay
    // outside it.
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5}) box->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
    // Needs the boxes and combos created above, so it stays at the end.
    RunShowingDbError(s_, [this] { load(); });
}

void BalConf::load() {
    const QString today = QDate::currentDate().toString(kDateFormat);
    Text1->setText(today);
    Text2->setText(today);
    // Neither list imposes an order of its own; by text here so that it stays the same.
    for (const Row& r : s_.con3.rows("SELECT DISTINCT GROUPLEVEL1 FROM " + s_.table("PARTYMST") +
                                     " WHERE GROUPLEVEL1 IS NOT NULL ORDER BY 1"))
        Combo1->addItem(r.text(0));
    for (const Row& r : s_.con3.rows("SELECT CODE FROM " + s_.table("BRANCHMST") +
                                     " WHERE CODE IS NOT NULL ORDER BY CODE"))
        Combo2->addItem(r.text(0));
    // A combo selects its first entry when items are added to an empty list. Without these two
    // resets the letters would silently be limited to the first group and the first branch; an
    // empty text sets no condition.
    Combo1->setCurrentIndex(-1);
    Combo2->setCurrentIndex(-1);
}

// The account is put in upper case again here, as leaveClient may not have run yet when a command
// is started by its key.
BalConfFields BalConf::fields() const {
    BalConfFields f;
    f.asOn = Text1->text().trimmed();
    f.reportDate = Text2->text().trimmed();
    f.subGroup = Combo1->currentText().trimmed();
    f.clientGroup = Text3->text().trimmed();
    f.branch = Combo2->currentText().trimmed();
    f.account = Text5->text().trimmed().toUpper();
    f.filterValue = Text4->text().trimmed();
    // With neither Debtors nor Creditors checked, both sides are kept.
    f.side = Option2->isChecked() ? BalanceSide::Debtors
                                  : (Option3->isChecked() ? BalanceSide::Creditors : BalanceSide::Both);
    f.activeOnly = Check1->isChecked();
    return f;
}

// The checks come before the busy state, so their early returns have nothing to undo. An empty
// date is told to the user and gets the focus; a date that cannot be read stops the command with
// no further message from here.
void BalConf::View() {
    if (Text1->text().trimmed().isEmpty()) {
        s_.ui().message("As on Date is missing!", "Validate", MsgIcon::Information);
        Text1->setFocus();
        return;
    }
    if (!asOnRead()) return;
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [this] {
        const Outcome<report::Report> letters = ShowBalConf(s_, fields(), s_.exchange);
        // Busy ends before either the refusal or the viewer is shown, as both wait for the user.
        // The call after the block covers a failure while the letters are built.
        s_.ui().setBusy(false);
        if (letters.refused()) return ShowRefusal(s_.ui(), letters.refusal());
        ShowReport(s_, letters.value(), true, this);
    });
    s_.ui().setBusy(false);
}

// Run by its key the focus is still in the box, which has not been left.
bool BalConf::asOnRead() {
    // Treats the box as if it had just been left, so that the date is normalised before fields()
    // copies its text. ShowBalConf parses that text strictly by kDateFormat. False means no valid
    // date, and the caller must stop.
    const std::optional<QDate> asOn = DateBoxAsLeft(s_, Text1);
    return asOn && asOn->isValid();
}

// Does the work of both Export and DosPrint; `print` only decides whether the written file is also
// sent to the printer.
void BalConf::exportLetters(bool print) {
    if (Text1->text().trimmed().isEmpty() || !asOnRead()) return;
    s_.ui().setBusy(true);
    // Kept outside the block so that the refusal can be shown after busy is off.
    std::optional<Refusal> refused;
    const bool done = RunShowingDbError(s_, [&] { refused = BalConfExp(s_, fields(), s_.exchange, print); });
    s_.ui().setBusy(false);
    // A refusal is a returned value, not an error, so `done` can be true although nothing was
    // written. Testing it first keeps the success message from appearing in that case.
    if (refused) return ShowRefusal(s_.ui(), *refused);
    // Printing ends without a message.
    if (done && !print) s_.ui().message(kBalConfExported, "Message", MsgIcon::Information);
}

void BalConf::Export() { exportLetters(false); }

void BalConf::DosPrint() { exportLetters(true); }

// Closing the picker without a choice empties the client box, which widens the letters to all
// accounts again.
void BalConf::clientHelp() {
    RunShowingDbError(s_, [this] {
        const std::optional<ClientChoice> choice = PickClient(s_, this);
        Text5->setText(choice ? choice->v_client : QString());
    });
}

// Checks a typed client code when its box is left. An empty box is valid and means no limit to one
// account, so it is not looked up. A code that is not found is reported but stays in the box for
// correction.
void BalConf::leaveClient() {
    if (Text5->text().isEmpty()) return;
    Text5->setText(Text5->text().toUpper());
    RunShowingDbError(s_, [this] {
        if (PartyExists(s_, Text5->text().trimmed())) return;
        s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
        // This runs while the focus is already moving to another widget, so it is brought back
        // afterwards rather than set at once.
        FocusLater(Text5);
    });
}

// On entry the text of a box is selected, ready to be typed over, except in the client box. On
// leaving, the two dates are normalised and the client code is checked; the group code and the
// filter value need nothing. The event is passed on in each case, so the boxes still see their own
// focus changes.
bool BalConf::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched != Text5) SelectAllText(static_cast<QLineEdit*>(watched));
    if (LeftByUser(event)) {
        if (watched == Text1 || watched == Text2) FixDateBox(s_, static_cast<QLineEdit*>(watched));
        if (watched == Text5) leaveClient();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarvex
