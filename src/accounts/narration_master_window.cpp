/*
 * Shows the stored narrations one per grid row, lets the user edit them and writes the whole list
 * back. The constructor builds the grid and fills it through load; after that the grid holds the
 * working copy, so typing and DeleteLine reach the database only when Save hands lines() to
 * SaveNarrations. Loading and saving both run inside RunShowingDbError.
 */
#include "accounts/narration_master_window.h"

#include "accounts/vouchers.h"
#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "platform/session.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The grid starts with this many rows and DeleteLine refills it to this count; load grows it for
// longer lists.
constexpr int kOpeningLines = 7;

void setNarration(QTableWidget* grid, int line, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    grid->setItem(line - 1, 0, item);
}

}  // namespace

NarrMst::NarrMst(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("NarrMst");
    setWindowTitle("Narration Master");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(
        this, layout, {{"Save", Qt::Key_F9}, {"Delete", QKeySequence(Qt::CTRL | Qt::Key_D)}, {"Exit", {}}});

    // Line 0 of the original grid is the heading; the table's own header stands for it and numbers the lines.
    Grid1 = new QTableWidget(kOpeningLines, 1, this);
    Grid1->setObjectName("Grid1");
    Grid1->setHorizontalHeaderLabels({"Narration"});
    Grid1->horizontalHeader()->setStretchLastSection(true);
    Grid1->setMinimumWidth(twips(250 * 15 + 600));
    layout->addWidget(Grid1);

    auto* buttons = new QHBoxLayout;
    Command1 = captionButton(this, "Command1", "Save(F9)");
    Command2 = captionButton(this, "Command2", "Delete");
    Command3 = captionButton(this, "Command3", "Exit(Esc)");
    for (QPushButton* b : {Command1, Command2, Command3}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise close the window while
    // Exit has the focus.
    Command3->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, &NarrMst::Save);
    // The action indexes follow the order of the entries given to addOptionsMenu: 0 Save, 1
    // Delete, 2 Exit.
    connect(menu.actions[0], &QAction::triggered, this, &NarrMst::Save);
    connect(Command2, &QPushButton::clicked, this, &NarrMst::DeleteLine);
    connect(menu.actions[1], &QAction::triggered, this, &NarrMst::DeleteLine);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[2], &QAction::triggered, this, &QDialog::reject);

    RunShowingDbError(s_, [this] { load(); });
}

void NarrMst::load() {
    const QStringList stored = LoadNarrations(s_);
    int line = 1;
    for (const QString& narration : stored) {
        // One empty line always follows the last narration.
        if (line >= Grid1->rowCount()) Grid1->setRowCount(line + 1);
        setNarration(Grid1, line++, narration);
    }
    Grid1->setCurrentCell(line - 1, 0);
    Grid1->setFocus();
    if (Grid1->isVisible()) Grid1->editItem(Grid1->item(line - 1, 0));
}

QStringList NarrMst::lines() const {
    QStringList out;
    for (int r = 0; r < Grid1->rowCount(); ++r) out << cellText(Grid1, r, 0);
    return out;
}

void NarrMst::Save() {
    // Moving the current cell away and back ends an edit in progress, so its text is saved too.
    const QModelIndex current = Grid1->currentIndex();
    Grid1->setCurrentIndex(QModelIndex());
    Grid1->setCurrentIndex(current);
    RunShowingDbError(s_, [&] {
        if (const std::optional<Refusal> refusal = SaveNarrations(s_, lines())) {
            ShowRefusal(s_.ui(), *refusal);
            return;
        }
        s_.ui().message("Narration Saved Successfully", "Message", MsgIcon::Information);
    });
}

// Without a current row nothing happens. Deleting from 7 rows leaves 6, so a blank one is
// appended; from 9 it leaves 8 and adds none.
void NarrMst::DeleteLine() {
    const int row = Grid1->currentRow();
    if (row < 0) return;
    Grid1->removeRow(row);
    if (Grid1->rowCount() < kOpeningLines) Grid1->insertRow(Grid1->rowCount());
}

}  // namespace tarvex
