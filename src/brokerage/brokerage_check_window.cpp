#include "brokerage/brokerage_check_window.h"

#include "common/controls_window.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

brokcheck::brokcheck(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("brokcheck");
    setWindowTitle("Brokerage Check ");

    auto* layout = new QVBoxLayout(this);
    Grid1 = new QTableWidget(0, 2, this);
    Grid1->setObjectName("Grid1");
    Grid1->setHorizontalHeaderLabels({"Code", "Reason"});
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setColumnWidth(1, twips(3200));
    layout->addWidget(Grid1, 1);

    Command4 = captionButton(this, "Command4", "Continue");
    Command1 = captionButton(this, "Command1", "Exit(Esc)");
    addButtonRow(layout, {Command4, Command1});
    resize(420, 320);

    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command4, &QPushButton::clicked, this, [this] {
        ContFlag = true;
        accept();
    });
}

void brokcheck::Load() {
    ContFlag = false;
    s_.ui().setBusy(true);
    std::vector<Row> rows;
    try {
        rows = s_.con3.rows(StrCheck.sql, StrCheck.params);
    } catch (...) {
        s_.ui().setBusy(false);
        throw;
    }
    Grid1->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < Grid1->rowCount(); ++i) {
        const Row& r = rows[static_cast<size_t>(i)];
        setCell(Grid1, i, 0, r.text(0));
        setCell(Grid1, i, 1, r.text(1));
    }
    s_.ui().setBusy(false);
}

int brokcheck::rowCount() const { return Grid1->rowCount(); }

bool ShowBrokerageCheck(Session& s, QWidget* parent, const CheckQuery& query) {
    brokcheck window(s, parent);
    window.StrCheck = query;
    window.Load();
    if (window.rowCount() == 0) return false;
    s.ui().runModal(window);
    return window.ContFlag;
}

}  // namespace tarvex
