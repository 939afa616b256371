/*
 * Lets the user list, add and remove the mappings of a user id and client code to an account for
 * one exchange. Exchange, search option and search text feed ShowDetail, which refills the grid,
 * and a click on a grid row copies it into the three edit boxes. Save and Delete work from those
 * boxes and the chosen exchange, not from the grid's selection. The queries are left to functions
 * called with the session, and a DbError from them is shown while the dialog stays open.
 */
#include "masters/cruser_client_window.h"
#include "masters/clienthelp_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/controls_window.h"
#include "masters/user_ids.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

// Builds the controls, fills the exchanges, loads the list once and only then connects the
// signals. Filling the combo box earlier than the connections keeps its changes from querying the
// list again and again.
cruser_client::cruser_client(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("cruser_client");
    setWindowTitle("(Userid-Client) -> Client  Mapping");

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text1 = textBox(this, "Text1");
    Frame1 = new QGroupBox("Search On", this);
    Frame1->setObjectName("Frame1");
    auto* frameLayout = new QHBoxLayout(Frame1);
    Option1 = new QRadioButton("User ID", Frame1);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Org Client Code", Frame1);
    Option2->setObjectName("Option2");
    frameLayout->addWidget(Option1);
    frameLayout->addWidget(Option2);
    // Set before the first ShowDetail, which reads this button to choose the search column.
    Option1->setChecked(true);
    top->addWidget(new QLabel("Exchange", this), 0, 0);
    top->addWidget(Combo1, 0, 1);
    top->addWidget(new QLabel("Search", this), 1, 0);
    top->addWidget(Text1, 1, 1);
    top->addWidget(Frame1, 0, 2, 2, 1);
    layout->addLayout(top);

    auto* edit = new QGridLayout;
    // No more than COBRANCHFILE_CLIENT's BRANCHCODE, CLIENTID and PROCLIENT hold.
    Text2 = textBox(this, "Text2", 10);
    Text3 = textBox(this, "Text3", 10);
    Text4 = textBox(this, "Text4", 10);
    Command3 = captionButton(this, "Command3", "F3");
    edit->addWidget(new QLabel("User ID", this), 0, 0);
    edit->addWidget(new QLabel("Org Client Code", this), 0, 1);
    edit->addWidget(new QLabel("Map to Code", this), 0, 2);
    edit->addWidget(Text2, 1, 0);
    edit->addWidget(Text3, 1, 1);
    edit->addWidget(Text4, 1, 2);
    edit->addWidget(Command3, 1, 3);
    layout->addLayout(edit);
    for (QLineEdit* e : {Text1, Text2, Text3, Text4}) TypeUpperCase(e);

    Grid1 = pickGrid(this, "Grid1", {"User ID", "Org Client Code", "Mapped Client"});
    Grid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid1, 1);

    auto* buttons = new QHBoxLayout;
    Command1 = captionButton(this, "Command1", "Save(F9)");
    Command4 = captionButton(this, "Command4", "Delete");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    for (QPushButton* b : {Command1, Command4, Command2}) buttons->addWidget(b);
    layout->addLayout(buttons);

    // The keys the captions name do what they say.
    auto* saveKey = new QAction(this);
    saveKey->setShortcut(Qt::Key_F9);
    auto* helpKey = new QAction(this);
    helpKey->setShortcut(Qt::Key_F3);
    // An action fires its shortcut only once it belongs to a widget, hence addAction. The window
    // context makes the keys work whichever box has the focus.
    for (QAction* a : {saveKey, helpKey}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    // After a failure the dialog still opens, with whatever the combo box holds by then.
    try {
        FillExchangeCombo(s_, Combo1);
        // When the session's exchange is not in the list, findText gives -1 and nothing is
        // selected; ShowDetail then asks with an empty exchange.
        Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    ShowDetail();

    connect(Combo1, &QComboBox::currentTextChanged, this, &cruser_client::ShowDetail);
    // clicked comes once, from the button pressed. toggled would come from both buttons at each
    // switch and refill the list twice.
    connect(Option1, &QRadioButton::clicked, this, &cruser_client::ShowDetail);
    connect(Option2, &QRadioButton::clicked, this, &cruser_client::ShowDetail);
    // Runs the query at each change of the text, so the list narrows while typing.
    connect(Text1, &QLineEdit::textChanged, this, &cruser_client::ShowDetail);
    connect(Grid1, &QTableWidget::cellClicked, this, &cruser_client::cellClicked);
    connect(Command1, &QPushButton::clicked, this, &cruser_client::Save);
    connect(saveKey, &QAction::triggered, this, &cruser_client::Save);
    connect(Command4, &QPushButton::clicked, this, &cruser_client::Delete);
    connect(Command3, &QPushButton::clicked, this, &cruser_client::openClientHelp);
    connect(helpKey, &QAction::triggered, this, &cruser_client::openClientHelp);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    EnterAsTabFilter::installOn(this);
}

// The rows are fetched before the grid is touched, so a database error leaves the former list
// standing.
void cruser_client::ShowDetail() {
    try {
        const std::vector<UserIdMapping> rows =
            MappingList(s_, Combo1->currentText(), Option1->isChecked(), Text1->text());
        // setRowCount keeps the cells of the rows that remain, so old text has to be cleared
        // first. Any rows MappingGridRows adds beyond those found stay blank.
        Grid1->clearContents();
        Grid1->setRowCount(MappingGridRows(static_cast<int>(rows.size())));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const UserIdMapping& m = rows[static_cast<size_t>(i)];
            setCell(Grid1, i, 0, m.userId);
            setCell(Grid1, i, 1, m.orgClient);
            setCell(Grid1, i, 2, m.mappedClient);
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

// The column is ignored, as a click anywhere takes the whole row.
void cruser_client::cellClicked(int row, int) {
    if (row < 0 || row >= Grid1->rowCount()) return;
    const QString userId = cellText(Grid1, row, 0);
    // A blank filler row has no user id; without this stop a click on it would empty the edit
    // boxes.
    if (userId.isEmpty()) return;
    Text2->setText(userId);
    Text3->setText(cellText(Grid1, row, 1));
    Text4->setText(cellText(Grid1, row, 2));
}

void cruser_client::clearBoxes() {
    Text2->clear();
    Text3->clear();
    Text4->clear();
}

// A refusal or a database error leaves the boxes as typed, so the user can correct them and save
// again. Only a mapping that went through clears them.
void cruser_client::Save() {
    SaveMappingOutcome outcome;
    try {
        outcome = SaveMapping(s_, Combo1->currentText(), {Text2->text(), Text3->text(), Text4->text()});
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    // The outcome names the box at fault, and the focus goes there; with None it stays where it
    // is.
    if (outcome.result == SaveMappingResult::Refused) {
        switch (outcome.focus) {
        case MappingField::UserId: Text2->setFocus(Qt::OtherFocusReason); break;
        case MappingField::OrgClient: Text3->setFocus(Qt::OtherFocusReason); break;
        case MappingField::MapTo: Text4->setFocus(Qt::OtherFocusReason); break;
        case MappingField::None: break;
        }
        return;
    }
    clearBoxes();
    // The search still applies, so a mapping just saved appears only if it matches the search
    // text.
    ShowDetail();
}

// The user id and client code name the mapping to remove; the account in Text4 is not passed on
// and plays no part.
void cruser_client::Delete() {
    int removed = 0;
    try {
        removed = DeleteMapping(s_, Combo1->currentText(), Text2->text(), Text3->text());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    // The list keeps the removed row until its next refill. A pair that was not found stays in the boxes.
    if (removed > 0) clearBoxes();
}

// Closing the help without a choice leaves the account box unchanged.
void cruser_client::openClientHelp() {
    if (const std::optional<ClientChoice> choice = tarvex::PickClient(s_, this))
        Text4->setText(choice->v_client);
}

}  // namespace tarvex
