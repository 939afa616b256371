#include "masters/skip_dpid.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "masters/branch_windows.h"
#include "masters/user_ids.h"

#include <QAction>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

Skip_DPID::Skip_DPID(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Skip_DPID");
    setWindowTitle("Skip DP ID & Client ID");

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    m_option = menuBar->addMenu("&Options");
    m_option->setObjectName("m_option");
    QAction* m_save = m_option->addAction("Save");
    m_save->setObjectName("m_save");
    m_save->setShortcut(Qt::Key_F9);
    QAction* m_exit = m_option->addAction("Exit");
    m_exit->setObjectName("m_exit");
    auto* deleteKey = new QAction(this);
    deleteKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    for (QAction* a : {m_save, m_exit, deleteKey}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    // "DP Type" is typed (upper case) or taken from a clicked row; the list follows it.
    Text1 = masters::textBox(this, "Text1");
    masters::TypeUpperCase(Text1);
    Text2 = masters::textBox(this, "Text2");
    Text3 = masters::textBox(this, "Text3");
    Text4 = masters::textBox(this, "Text4");
    auto* form = new QFormLayout;
    form->addRow("DP Type", Text1);
    form->addRow("DP ID", Text2);
    form->addRow("DP ClientID", Text3);
    form->addRow("A/c No", Text4);
    layout->addLayout(form);

    Grid1 = masters::pickGrid(this, "Grid1", {"DP Type", "DP ID", "Client ID", "A/c No"});
    const int fifteen = QFontMetrics(Grid1->font()).horizontalAdvance(QString(15, QChar('W')));
    Grid1->setColumnWidth(1, fifteen);
    Grid1->setColumnWidth(2, fifteen);
    layout->addWidget(Grid1, 1);

    auto* buttons = new QHBoxLayout;
    Command1 = masters::captionButton(this, "Command1", "Save(F9)");
    Command3 = masters::captionButton(this, "Command3", "Delete(Ctrl-D)");
    Command2 = masters::captionButton(this, "Command2", "Exit(Esc)");
    for (QPushButton* b : {Command1, Command3, Command2}) buttons->addWidget(b);
    layout->addLayout(buttons);

    try {
        EnsureSkipTable(s_);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    ShowList();

    connect(Text1, &QLineEdit::textEdited, this, &Skip_DPID::ShowList);
    connect(Grid1, &QTableWidget::cellClicked, this, &Skip_DPID::cellClicked);
    connect(Command1, &QPushButton::clicked, this, &Skip_DPID::Save);
    connect(m_save, &QAction::triggered, this, &Skip_DPID::Save);
    connect(Command3, &QPushButton::clicked, this, &Skip_DPID::Delete);
    connect(deleteKey, &QAction::triggered, this, &Skip_DPID::Delete);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_exit, &QAction::triggered, this, &QDialog::reject);

    EnterAsTabFilter::installOn(this);
}

void Skip_DPID::ShowList() {
    try {
        const std::vector<SkipEntry> rows = SkipList(s_, Text1->text());
        Grid1->clearContents();
        Grid1->setRowCount(SkipGridRows(static_cast<int>(rows.size())));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const SkipEntry& e = rows[static_cast<size_t>(i)];
            masters::setCell(Grid1, i, 0, e.dpType);
            masters::setCell(Grid1, i, 1, e.dpId);
            masters::setCell(Grid1, i, 2, e.dpClientId);
            masters::setCell(Grid1, i, 3, e.acNo);
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void Skip_DPID::cellClicked(int row, int) {
    if (row < 0 || row >= Grid1->rowCount()) return;
    Text1->setText(masters::cellText(Grid1, row, 0));
    Text2->setText(masters::cellText(Grid1, row, 1));
    Text3->setText(masters::cellText(Grid1, row, 2));
    Text4->setText(masters::cellText(Grid1, row, 3));
}

void Skip_DPID::focusField(SkipField field) {
    switch (field) {
    case SkipField::DpId: Text2->setFocus(Qt::OtherFocusReason); break;
    case SkipField::DpClientId: Text3->setFocus(Qt::OtherFocusReason); break;
    case SkipField::AcNo: Text4->setFocus(Qt::OtherFocusReason); break;
    case SkipField::None: break;
    }
}

void Skip_DPID::Save() {
    SkipOutcome outcome;
    try {
        outcome = SaveSkip(s_, {Text1->text(), Text2->text(), Text3->text(), Text4->text()});
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    if (outcome.result == SkipResult::Refused) {
        focusField(outcome.focus);
        return;
    }
    ShowList();
}

void Skip_DPID::Delete() {
    SkipOutcome outcome;
    try {
        outcome = DeleteSkip(s_, {Text1->text(), Text2->text(), Text3->text(), Text4->text()});
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    if (outcome.result == SkipResult::Refused) {
        focusField(outcome.focus);
        return;
    }
    ShowList();
}

}  // namespace tarvex
