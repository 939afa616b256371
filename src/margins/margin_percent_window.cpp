#include "margins/margin_percent_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "margins/margin_percent.h"
#include "platform/edit_grid.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Column 0 is the grid's own row header.
const QStringList kPercentHeadings{"", "Symbol", "Expiry Dt", "Expo Mgn", "Long Mgn", "Short Mgn"};
constexpr int kPercentSymbol = 1, kExpiry = 2, kExpMargin = 3, kLong = 4, kShort = 5;

}  // namespace

mgn_mcx::mgn_mcx(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("mgn_mcx");
    setWindowTitle("Margin Manual Entry(MCX)");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Combo1->addItem("MCX");
    Combo1->setCurrentText("MCX");
    Text1 = textBox(this, "Text1");
    Text1->setText(QDate::currentDate().toString(kDateFormat));
    Check2 = new QCheckBox("Zero entries only", this);
    Check2->setObjectName("Check2");
    Grid1 = new EditGrid(this, "Grid1", kPercentHeadings);
    Grid1->setColumnChars(0, 2);
    Grid1->setLocked(kPercentSymbol);
    Grid1->setLocked(kExpiry);
    for (int c : {kExpMargin, kLong, kShort}) Grid1->setNumberColumn(c, 2);
    Grid1->setEditMode(true);
    Command4 = captionButton(this, "Command4", "&Show");
    Command5 = captionButton(this, "Command5", "&Update");
    Command1 = captionButton(this, "Command1", "Exit");

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QHBoxLayout;
    fields->addWidget(plainLabel(this, "Label1", "Exchange"));
    fields->addWidget(Combo1);
    fields->addWidget(plainLabel(this, "Label2", "Trade Date"));
    fields->addWidget(Text1);
    fields->addWidget(Check2);
    fields->addStretch(1);
    layout->addLayout(fields);
    layout->addWidget(Grid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {Command4, Command5, Command1}) {
        buttons->addWidget(b);
        b->setAutoDefault(false);
    }
    layout->addLayout(buttons);
    Grid1->resetRows(0);

    connect(Command4, &QPushButton::clicked, this, &mgn_mcx::Show);
    connect(Command5, &QPushButton::clicked, this, &mgn_mcx::Update);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    Text1->installEventFilter(this);
}

bool mgn_mcx::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && LeftByUser(event)) FixDateBox(s_, Text1);
    return QDialog::eventFilter(watched, event);
}

void mgn_mcx::Show() {
    Grid1->resetRows(0);
    versions_.clear();
    QString text = Text1->text().trimmed();
    if (!text.isEmpty() && !FixDateText(s_, text)) {
        s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        FocusLater(Text1);
        return;
    }
    const QDate day = QDate::fromString(s_.LastDateText, kDateFormat);
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        for (const margins::MarginPercentRow& row :
             margins::ShowMarginPercents(s_, Combo1->currentText(), text.isEmpty() ? QDate() : day, Check2->isChecked())) {
            Grid1->appendRow({QString(), row.symbol, row.expiry.toString(kDateFormat), row.expMargin, row.addMargL, row.addMargS});
            versions_ << row.version;
        }
    });
    s_.ui().setBusy(false);
}

void mgn_mcx::Update() {
    std::vector<margins::MarginPercentEntry> rows;
    for (int r = 0; r < Grid1->rowCount(); ++r)
        rows.push_back({.symbol = Grid1->text(r, kPercentSymbol),
                        .expiry = Grid1->text(r, kExpiry),
                        .expMargin = Grid1->text(r, kExpMargin),
                        .addMargL = Grid1->text(r, kLong),
                        .addMargS = Grid1->text(r, kShort),
                        .gridRow = r + 1,
                        .version = r < versions_.size() ? versions_[r] : QString()});
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        const auto outcome = margins::UpdateMarginPercents(s_, rows);
        s_.ui().setBusy(false);
        if (outcome.refused()) {
            ShowRefusal(s_.ui(), outcome.refusal());
            Grid1->setActiveCell(outcome.refusal().row - 1, kExpMargin);
            return;
        }
        for (const margins::MarginPercentEntry& row : rows)
            if (row.gridRow - 1 < versions_.size()) versions_[row.gridRow - 1] = row.version;
        s_.ui().message(outcome.value(), "Information", MsgIcon::Information);
    });
    s_.ui().setBusy(false);
}

}  // namespace tarvex
