/*
 * Holds two dialogs over the cheque register: one registers a range of cheque numbers for a bank,
 * the other lists a bank's leaves in a grid and saves edited names and issue dates. The dialogs
 * gather input and show results, while the rules and SQL sit in the functions they call. Those
 * calls run inside RunShowingDbError, and refusals are shown with the focus or active cell moved
 * to the fault where it is known. In the detail dialog, View must fill both the grid and shown_
 * before Save has anything to do, and the two are matched row by row.
 */
#include "accounts/cheque_books_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"
#include "common/registered_window.h"
#include "platform/edit_grid.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

QComboBox* editableCombo(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Without this, pressing Enter on a typed name would add it to the list of banks.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

void addLabelled(QGridLayout* grid, QWidget* parent, const QString& label, QWidget* field, int row, int column = 0) {
    grid->addWidget(new QLabel(label, parent), row, column);
    grid->addWidget(field, row, column + 1);
}

// The detail grid's columns.
enum LeafColumn { kChqNo, kName, kDetail, kIssueOn, kAmount, kRowId };

}  // namespace

ChqEntry::ChqEntry(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("ChqEntry");
    setWindowTitle("Cheque Book Entry");
    auto* grid = new QGridLayout(this);
    Combo1 = editableCombo(this, "Combo1");
    Text3 = textBox(this, "Text3");
    Text3->setReadOnly(true);
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Command1 = captionButton(this, "Command1", "&Save");
    Command3 = captionButton(this, "Command3", "Edit/Query Chq. Details");
    Command2 = captionButton(this, "Command2", "&Exit");
    addLabelled(grid, this, "Bank", Combo1, 0);
    grid->addWidget(Text3, 0, 2);
    addLabelled(grid, this, "Ist Cheque No", Text1, 1);
    addLabelled(grid, this, "Last Cheque No", Text2, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command3, Command2}) buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 3);

    // Fills the code box when the user picks a name; Save passes that code on, so the name needs
    // no second lookup.
    connect(Combo1, &QComboBox::activated, this, [this](int index) {
        const QString name = Combo1->itemText(index);
        RunShowingDbError(s_, [this, name] { Text3->setText(ChequeBookBankCode(s_, name)); });
    });
    // A name typed over the chosen one is looked up again at the save.
    connect(Combo1, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // Picking from the list also changes the text, but then it equals the current item and the
        // code is kept. Typing one more letter breaks the match and empties Text3, and an empty
        // code makes RegisterChequeBook search by name.
        if (Combo1->currentIndex() < 0 || Combo1->itemText(Combo1->currentIndex()) != text) Text3->clear();
    });
    connect(Command1, &QPushButton::clicked, this, &ChqEntry::Save);
    connect(Command3, &QPushButton::clicked, this, [this] { RunRegisteredWindow(s_, "chqfile", this); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* box : {Text1, Text2}) box->installEventFilter(this);
    RunShowingDbError(s_, [this] {
        Combo1->addItems(ChequeBookBankNames(s_));
        // Leaves no bank preselected, so a save without a choice is refused instead of going to
        // the first bank.
        Combo1->setCurrentIndex(-1);
    });
}

bool ChqEntry::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // An empty box may be left, because RegisterChequeBook reports missing numbers at the save.
    // The cast gives null for a watched object that is not a line edit.
    if (box && LeftByUser(event) && !box->text().isEmpty() && !IsChequeNoText(box->text())) {
        s_.ui().message("Non-Numeric Value!", "Validate", MsgIcon::Information);
        // The focus is still moving while this event is handled, so the return to the box is put
        // off until afterwards.
        FocusLater(box);
    }
    return QDialog::eventFilter(watched, event);
}

void ChqEntry::Save() {
    RunShowingDbError(s_, [this] {
        const Outcome<long long> saved =
            RegisterChequeBook(s_, {Combo1->currentText(), Text3->text(), Text1->text(), Text2->text()});
        if (saved.refused()) {
            ShowRefusal(s_.ui(), saved.refusal());
            // The refusal's field is a widget's object name, such as "Text2". The names set in the
            // constructor must therefore match those used in RegisterChequeBook, or the focus
            // stays where it was.
            if (auto* field = findChild<QWidget*>(saved.refusal().field)) field->setFocus();
            return;
        }
        s_.ui().message("Cheque Saved Successfully", "Message", MsgIcon::Information);
    });
}

chqfile::chqfile(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("chqfile");
    setWindowTitle("Cheque Book Detail");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Combo1 = editableCombo(this, "Combo1");
    DTPicker1Ticked = new QCheckBox(this);
    DTPicker1Ticked->setObjectName("DTPicker1Ticked");
    DTPicker1 = new QDateEdit(QDate::currentDate(), this);
    DTPicker1->setObjectName("DTPicker1");
    DTPicker1->setDisplayFormat(kDateFormat.toString());
    // Matches the unticked box; the toggled connection below enables the date as soon as the box
    // is ticked.
    DTPicker1->setEnabled(false);
    Text1 = textBox(this, "Text1");
    Command1 = captionButton(this, "Command1", "&View");
    Command2 = captionButton(this, "Command2", "Save");
    Command3 = captionButton(this, "Command3", "&Exit");
    addLabelled(grid, this, "Bank Name", Combo1, 0);
    addLabelled(grid, this, "Date", DTPicker1Ticked, 1);
    grid->addWidget(DTPicker1, 1, 2);
    addLabelled(grid, this, "Cheque No.", Text1, 2);
    layout->addLayout(grid);
    Grid1 = new EditGrid(this, "Grid1", {"Chq No", "Account Name", "Chq Detail", "Issue On", "Amount", "rowid"});
    const int widths[] = {5, 8, 14, 5, 6, 0};
    for (int c = 0; c <= kRowId; ++c) Grid1->setColumnChars(c, widths[c]);
    // Leaves only the account name and issue date open to editing, the same two columns that
    // edits() reads and SaveChequeLeaves writes.
    for (int c : {kChqNo, kDetail, kAmount, kRowId}) Grid1->setLocked(c);
    Grid1->setEditMode(true);
    layout->addWidget(Grid1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(DTPicker1Ticked, &QCheckBox::toggled, DTPicker1, &QWidget::setEnabled);
    connect(Combo1, &QComboBox::activated, this, [this] { lookUpBank(); });
    connect(Command1, &QPushButton::clicked, this, &chqfile::View);
    connect(Command2, &QPushButton::clicked, this, &chqfile::Save);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    // Checks only the form of the date on leaving its cell, and a blank one may be left. Whether
    // name and date go together is judged at the save, since the user may not have reached the
    // other cell yet.
    Grid1->onLeaveCell([this](EditGrid::CellMove& move) {
        if (move.fromColumn != kIssueOn || move.fromRow < 0) return;
        const QString date = Grid1->text(move.fromRow, kIssueOn).trimmed();
        if (date.isEmpty() || isDateText(date)) return;
        s_.ui().message("Not A Valid Date", "Validate", MsgIcon::Exclamation);
        move.cancel = true;
    });
    // Covers a name typed without picking from the list. The combo has a line edit to connect to
    // only because editableCombo made it editable.
    connect(Combo1->lineEdit(), &QLineEdit::editingFinished, this, [this] { lookUpBank(); });
    RunShowingDbError(s_, [this] {
        Combo1->addItems(ChequeDetailBankNames(s_));
        Combo1->setCurrentIndex(-1);
    });
}

void chqfile::lookUpBank() {
    RunShowingDbError(s_, [this] {
        const QString code = ChequeDetailBankCode(s_, Combo1->currentText());
        if (!code.isEmpty()) bankCode_ = code;
    });
}

void chqfile::View() {
    RunShowingDbError(s_, [this] {
        // An invalid date stands for no date filter, so an unticked box lists leaves whatever
        // their issue date.
        const QDate date = DTPicker1Ticked->isChecked() ? DTPicker1->date() : QDate();
        const Outcome<std::vector<ChequeLeaf>> leaves = ChequeLeaves(s_, {bankCode_, date, Text1->text()});
        if (leaves.refused()) {
            ShowRefusal(s_.ui(), leaves.refusal());
            // The cheque number is the only input ChequeLeaves refuses, so the focus can go
            // straight to its box. The grid and shown_ keep their previous rows.
            Text1->setFocus();
            return;
        }
        // shown_ and the grid are replaced together and in the same order, as edits() relies on
        // equal positions. The values appended below must follow the order of LeafColumn.
        shown_ = leaves.value();
        Grid1->resetRows(0);
        for (const ChequeLeaf& l : shown_)
            Grid1->appendRow({l.chequeNo, l.name, l.detail, l.issueDate, l.amount, QString::number(l.rowId)});
    });
}

std::vector<ChequeLeafEdit> chqfile::edits() const {
    std::vector<ChequeLeafEdit> rows;
    // Row r of the grid is paired with shown_[r], so reordering either one alone would attach
    // edits to the wrong leaf. Stopping at the shorter of the two keeps the index in range.
    for (int r = 0; r < Grid1->rowCount() && r < static_cast<int>(shown_.size()); ++r)
        rows.push_back({shown_[static_cast<size_t>(r)], Grid1->text(r, kName), Grid1->text(r, kIssueOn)});
    return rows;
}

bool chqfile::VALID_DATA() {
    const std::optional<Refusal> failure = ChequeLeafCheck(edits());
    if (!failure) return true;
    ShowRefusal(s_.ui(), *failure);
    // The refusal counts rows from 1 and the grid from 0, so a failure in row 3 activates grid row
    // 2.
    Grid1->setActiveCell(failure->row - 1, failure->field == "name" ? kName : kIssueOn);
    return false;
}

void chqfile::Save() {
    // Before a View that found leaves there is nothing to compare with, so the button does
    // nothing.
    if (Grid1->rowCount() == 0 || shown_.empty()) return;
    if (!VALID_DATA()) return;
    RunShowingDbError(s_, [this] {
        // Read once, so the values copied into shown_ after the save are the ones that were
        // written.
        const std::vector<ChequeLeafEdit> rows = edits();
        const Outcome<int> saved = SaveChequeLeaves(s_, rows);
        if (saved.refused()) {
            // shown_ is left as it was, so saving again meets the same conflict until View reloads
            // the leaves.
            ShowRefusal(s_.ui(), saved.refusal());
            return;
        }
        // The grid now shows what is stored, so a further save compares with it.
        for (size_t i = 0; i < rows.size(); ++i) {
            // Trimmed because SaveChequeLeaves stores trimmed text. Keeping "Rent " here while
            // "Rent" is stored would make the next change to that row look like another
            // workstation's edit.
            shown_[i].name = rows[i].name.trimmed();
            shown_[i].issueDate = rows[i].issueDate.trimmed();
        }
        s_.ui().message("Update Successfully Completed", "Message", MsgIcon::Information);
    });
}

}  // namespace tarvex
