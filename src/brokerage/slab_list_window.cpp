#include "brokerage/slab_list_window.h"

#include "masters/clienthelp_window.h"
#include "brokerage/slab_lists.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "platform/session.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

using namespace brokerage;

namespace {

// A report or print failure goes to the error reporter as a database error does, and ends the action.
bool runShowingError(Session& s, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        ShowDbError(s, e);
        return false;
    }
}

}  // namespace

BrokHelp::BrokHelp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("BrokHelp");
    setWindowTitle("Brokerage List");
    auto* layout = new QVBoxLayout(this);
    Text1 = textBox(this, "Text1", 10);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Option1 = new QRadioButton("View", this);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Report", this);
    Option2->setObjectName("Option2");
    Option1->setChecked(true);
    Command2 = captionButton(this, "Command2", "&Show");
    Command4 = captionButton(this, "Command4", "&Dos Print");
    Command4->setEnabled(false);
    Command3 = captionButton(this, "Command3", "&Exit");
    Grid1 = pickGrid(this, "Grid1", kSlabListFields);
    Grid1->setColumnWidth(0, twips(200));
    Grid1->setColumnWidth(2, twips(1500));
    Grid1->setColumnWidth(3, twips(1500));
    crv = new report::ReportViewer(s_.ui(), this);
    crv->setObjectName("crv");
    crv->hide();

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Client", this), 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Command1, 0, 2);
    fields->addWidget(new QLabel("Exchange", this), 0, 3);
    fields->addWidget(Combo1, 0, 4);
    fields->addWidget(new QLabel("Branch", this), 0, 5);
    fields->addWidget(Combo2, 0, 6);
    fields->addWidget(Option1, 1, 0);
    fields->addWidget(Option2, 1, 1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command2, Command4, Command3}) buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(Grid1, 1);
    layout->addWidget(crv, 1);

    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
        FillBranchCombo(s_, Combo2);
        Combo2->setCurrentIndex(-1);
    });
    SHOWGRID();

    connect(Text1, &QLineEdit::textChanged, this, [this] { SHOWGRID(); });
    connect(Combo1, &QComboBox::activated, this, [this] { SHOWGRID(); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (const std::optional<ClientChoice> pick = PickClient(s_, this)) Text1->setText(pick->v_client);
    });
    connect(Command2, &QPushButton::clicked, this, &BrokHelp::showChosenView);
    connect(Command4, &QPushButton::clicked, this, &BrokHelp::dosPrint);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid1, &QTableWidget::cellClicked, this, &BrokHelp::choose);
    Grid1->installEventFilter(this);
}

bool BrokHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Grid1->currentRow() >= 0) {
            choose(Grid1->currentRow(), 0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BrokHelp::SHOWGRID() {
    RunShowingDbError(s_, [&] {
        const std::vector<QStringList> rows =
            SlabListRows(s_, {Combo1->currentText(), Combo2->currentText(), Text1->text()});
        Grid1->clearContents();
        Grid1->setRowCount(static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) setCell(Grid1, static_cast<int>(r), c, rows[r][c]);
    });
}

void BrokHelp::ShowBrok() {
    shown_ = ClBrokReport(s_, {Combo1->currentText(), Combo2->currentText(), {}});
    crv->setReportSource(*shown_);
    crv->viewReport();
}

void BrokHelp::showChosenView() {
    if (Option2->isChecked()) {
        Grid1->hide();
        crv->show();
        if (runShowingError(s_, [&] { ShowBrok(); })) Command4->setEnabled(true);
        return;
    }
    Grid1->show();
    crv->hide();
    SHOWGRID();
}

void BrokHelp::dosPrint() {
    if (!shown_) return;
    s_.ui().setBusy(true);
    runShowingError(s_, [&] {
        DosPrintClBrok(*shown_);
        StartDosPrint();
    });
    s_.ui().setBusy(false);
}

void BrokHelp::choose(int row, int column) {
    if (column != 0 || row < 0 || row >= Grid1->rowCount()) return;
    v_client = cellText(Grid1, row, 1);
    accept();
}

}  // namespace tarvex
