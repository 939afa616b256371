#include "masters/brhelp.h"

#include "platform/session.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"
#include "masters/branch_windows.h"
#include "masters/branches.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {
constexpr int kSelectorColumn = 0;
}

BRHELP::BRHELP(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("BRHELP");
    setWindowTitle("Branch List");

    auto* layout = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    Label1 = new QLabel("Search", this);
    Label1->setObjectName("Label1");
    Text1 = masters::textBox(this, "Text1");
    masters::TypeUpperCase(Text1);
    Command1 = masters::pictureButton(this, "Command1", QStyle::SP_DialogCloseButton, "Close");
    search->addWidget(Label1);
    search->addWidget(Text1);
    search->addWidget(Command1);
    layout->addLayout(search);

    Grid1 = masters::pickGrid(this, "Grid1", {" ", "CODE", "NAME", "ACTIVE"});
    Grid1->setColumnWidth(0, masters::twips(300));
    Grid1->setColumnWidth(1, masters::twips(3500));
    layout->addWidget(Grid1);
    resize(masters::twips(9000), masters::twips(5000));

    connect(Text1, &QLineEdit::textChanged, this, &BRHELP::fillList);
    connect(Grid1, &QTableWidget::cellClicked, this, &BRHELP::cellClicked);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    fillList();
    EnterAsTabFilter::installOn(this);
}

void BRHELP::fillList() {
    Grid1->setRowCount(0);
    try {
        const std::vector<BranchListRow> rows = BranchList(s_, Text1->text());
        Grid1->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            masters::setCell(Grid1, i, kSelectorColumn, {});
            masters::setCell(Grid1, i, 1, rows[i].code);
            masters::setCell(Grid1, i, 2, rows[i].name);
            masters::setCell(Grid1, i, 3, rows[i].active);
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void BRHELP::cellClicked(int row, int column) {
    if (column != kSelectorColumn || row < 0 || row >= Grid1->rowCount()) return;
    v_brcode = masters::cellText(Grid1, row, 1);
    accept();
}

}  // namespace tarvex
