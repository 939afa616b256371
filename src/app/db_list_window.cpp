#include "app/db_list_window.h"

#include "platform/session.h"
#include "common/entry_helpers.h"
#include "platform/connection.h"
#include "common/entry_window.h"
#include "platform/program_folder.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Column widths of the list, from twips at 15 to the pixel.
constexpr int kChooseColumnWidth = 400 / 15;
constexpr int kCompanyColumnWidth = 3700 / 15;
constexpr int kDatabaseColumnWidth = 1000 / 15;

}  // namespace

DbList::DbList(Session& s, ShellView& view, QWidget* parent) : QDialog(parent), s_(s), view_(view) {
    setObjectName("DbList");
    setWindowTitle("Financial Year Selection");
    auto* label = new QLabel("Financial Year Selection", this);
    label->setObjectName("Label1");
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    label->setFont(f);

    Grid1 = new QTableWidget(1, 5, this);
    Grid1->setObjectName("Grid1");
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->verticalHeader()->hide();
    Grid1->setHorizontalHeaderLabels({"", "", "Company Name", "Database", ""});
    Grid1->setColumnHidden(0, true);
    Grid1->setColumnWidth(1, kChooseColumnWidth);
    Grid1->setColumnWidth(2, kCompanyColumnWidth);
    Grid1->setColumnWidth(3, kDatabaseColumnWidth);
    Grid1->horizontalHeader()->setStretchLastSection(true);

    Command1 = new QPushButton("&Exit", this);
    Command1->setObjectName("Command1");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Grid1);
    layout->addWidget(Command1, 0, Qt::AlignRight);
    resize(560, 320);

    connect(Grid1, &QTableWidget::cellClicked, this, [this](int, int) { chooseCurrentRow(); });
    connect(Command1, &QPushButton::clicked, this, &DbList::Command1_Click);
    EnterAsTabFilter::installOn(this);
    load();
}

void DbList::load() {
    const auto rows = readCompanyList(programFile("DBLIST.DBL"));
    if (!rows) {
        s_.ui().message("File Not Found.");
        endProgram_ = true;
        return;
    }
    Grid1->setRowCount(std::max<int>(1, static_cast<int>(rows->size())));
    for (int r = 0; r < static_cast<int>(rows->size()); ++r) {
        const CompanyListRow& row = (*rows)[r];
        Grid1->setItem(r, 1, new QTableWidgetItem());
        Grid1->setItem(r, 2, new QTableWidgetItem(row.company));
        // Shown with any password masked; the line as written is what the connection uses.
        auto* source = new QTableWidgetItem(shownDataSource(row.dataSource));
        source->setData(Qt::UserRole, row.dataSource);
        Grid1->setItem(r, 3, source);
        Grid1->setItem(r, 4, new QTableWidgetItem(row.owner));
    }
    Grid1->setCurrentCell(0, 1);
    Grid1->setFocus();
    ConnectAttempt = 1;
    DbVersionRequired = kDbVersionRequired;
    loaded_ = true;
}

CompanyListRow DbList::rowAt(int gridRow) const {
    auto cell = [this, gridRow](int column) {
        const QTableWidgetItem* item = Grid1->item(gridRow, column);
        return item ? item->text() : QString();
    };
    const QTableWidgetItem* source = Grid1->item(gridRow, 3);
    return {cell(2), source ? source->data(Qt::UserRole).toString() : QString(), cell(4)};
}

void DbList::chooseCurrentRow() {
    if (Grid1->currentColumn() != 1 || Grid1->currentRow() < 0) return;
    switch (LoginCode(s_, view_, rowAt(Grid1->currentRow()), ConnectAttempt)) {
        case StartupOutcome::Ready: accept(); break;
        case StartupOutcome::EndProgram:
            endProgram_ = true;
            reject();
            break;
        case StartupOutcome::Failed: break;
    }
}

void DbList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        chooseCurrentRow();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DbList::Command1_Click() {
    endProgram_ = true;
    reject();
}

}  // namespace tarvex
