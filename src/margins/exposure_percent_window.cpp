#include "margins/exposure_percent_window.h"

#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "margins/exposure_percent.h"
#include "platform/edit_grid.h"
#include "platform/session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Column 0 is the grid's row header; column 4 the hidden row key.
const QStringList kExposureHeadings{"", "Instrument", "Lotsize", "MTM(%)", ""};
constexpr int kInstrument = 1, kLotSize = 2, kPercent = 3, kExposureRowId = 4;
constexpr int kRows = 10;

}  // namespace

ExpoMgnPer::ExpoMgnPer(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("ExpoMgnPer");
    setWindowTitle("Exposure Margin Percentage  Entry/Edit");
    Text1 = textBox(this, "Text1");
    TypeUpperCase(Text1);
    Grid1 = new EditGrid(this, "Grid1", kExposureHeadings);
    Grid1->setColumnChars(0, 0);
    Grid1->setColumnChars(kInstrument, 19);
    Grid1->setColumnChars(kLotSize, 9);
    Grid1->setColumnChars(kPercent, 9);
    Grid1->setColumnChars(kExposureRowId, 0);
    Grid1->setLocked(kExposureRowId);
    Grid1->setEditMode(true);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Command1 = captionButton(this, "Command1", "Save(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    Command3 = captionButton(this, "Command3", "Add Row");
    Command4 = captionButton(this, "Command4", "Delete Row");

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Grid1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(plainLabel(this, "Label1", "Symbol"));
    side->addWidget(Text1);
    for (QPushButton* b : {Command3, Command4, Command1, Command2}) {
        side->addWidget(b);
        b->setAutoDefault(false);
    }
    side->addWidget(Combo1);
    side->addStretch();
    layout->addLayout(side);

    connect(Text1, &QLineEdit::textChanged, this, &ExpoMgnPer::ShowList);
    connect(Text1, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(Command1, &QPushButton::clicked, this, &ExpoMgnPer::Save);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &ExpoMgnPer::AddRow);
    connect(Command4, &QPushButton::clicked, this, &ExpoMgnPer::DeleteRow);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, Command1, &QPushButton::click);
    ShowList();
}

void ExpoMgnPer::ShowList() {
    Grid1->resetRows(kRows);
    RunShowingDbError(s_, [&] {
        const auto list = margins::ExposurePercentList(s_, Text1->text());
        versions_.clear();
        for (const margins::ExposurePercent& row : list) versions_.insert(row.rowId, row.version);
        if (static_cast<int>(list.size()) > kRows) Grid1->setRowCount(static_cast<int>(list.size()));
        for (int r = 0; r < static_cast<int>(list.size()); ++r) {
            const margins::ExposurePercent& row = list[static_cast<size_t>(r)];
            Grid1->setText(r, kInstrument, row.instrument);
            Grid1->setText(r, kLotSize, row.lotSize.toExactText());
            Grid1->setText(r, kPercent, row.percent.toExactText());
            Grid1->setText(r, kExposureRowId, QString::number(row.rowId));
        }
    });
}

void ExpoMgnPer::Save() {
    std::vector<margins::ExposurePercentCells> rows;
    for (int r = 0; r < Grid1->rowCount(); ++r) {
        // The hidden row id is the stored row's, put there by the listing: 0 for a row typed anew.
        const long long rowId = Grid1->text(r, kExposureRowId).toLongLong();
        rows.push_back({.instrument = Grid1->text(r, kInstrument).trimmed(),
                        .lotSize = Grid1->text(r, kLotSize),
                        .percent = Grid1->text(r, kPercent),
                        .rowId = rowId,
                        .version = versions_.value(rowId)});
    }
    std::vector<long long> deletions;
    for (int i = 0; i < Combo1->count(); ++i) deletions.push_back(Combo1->itemText(i).toLongLong());
    RunShowingDbError(s_, [&] {
        const auto outcome = margins::SaveExposurePercents(s_, rows, deletions);
        if (outcome.refused()) {
            ShowRefusal(s_.ui(), outcome.refusal());
            Grid1->setActiveCell(outcome.refusal().row - 1, kInstrument);
            return;
        }
        Combo1->clear();
        ShowList();
        s_.ui().message(outcome.value(), "Message", MsgIcon::Information);
    });
}

void ExpoMgnPer::AddRow() {
    Grid1->setRowCount(Grid1->rowCount() + 1);
    Grid1->setActiveCell(Grid1->rowCount() - 1, kInstrument);
}

void ExpoMgnPer::DeleteRow() {
    const int row = Grid1->currentRow();
    if (row < 0) return;
    const QString rowId = Grid1->text(row, kExposureRowId);
    if (!rowId.isEmpty()) Combo1->addItem(rowId);
    Grid1->removeRow(row);
}

}  // namespace tarvex
