#include "margins/margin_register_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/master_form_window.h"
#include "common/report_window.h"
#include "margins/margin_register_report.h"
#include "masters/clienthelp_window.h"
#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "platform/strict_number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Column 0 is the grid's own row header; the register's columns are 1 to 11, 11 the hidden ROW_ID.
const QStringList kHeadings{"",           "Code",           "Name",           "Actual Code",
                            "Margin",     "Spl Mgn.",       "Spread Ben.",    "MTM Value",
                            "Initial Margin", "Deposit Margin", "Security Credit", ""};
constexpr int kCode = 1, kName = 2, kActual = 3, kRowId = 11;

struct AmountCell {
    int column;
    Decimal margins::MarginRegisterRow::*member;
};
const AmountCell kAmountCells[] = {
    {4, &margins::MarginRegisterRow::margin},        {5, &margins::MarginRegisterRow::splMgn},
    {6, &margins::MarginRegisterRow::spreadBen},     {7, &margins::MarginRegisterRow::mtmValue},
    {8, &margins::MarginRegisterRow::initMargin},    {9, &margins::MarginRegisterRow::depositMargin},
    {10, &margins::MarginRegisterRow::securityCr},
};

QString amountText(const Decimal& d) { return d.toText(2); }

}  // namespace

MarginEditNew::MarginEditNew(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("MarginEditNew");
    setWindowTitle("Margin Edit");

    DTPicker1 = new DateBox(s_, this);
    DTPicker1->setObjectName("DTPicker1");
    DTPicker1->setEmptyAllowed(false);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text6 = textBox(this, "Text6");
    Check3 = new QCheckBox("Fin. Balance", this);
    Check3->setObjectName("Check3");
    Check1 = new QCheckBox("Update All Deposit Margin", this);
    Check1->setObjectName("Check1");
    Text1 = textBox(this, "Text1");
    Command8 = pictureButton(this, "Command8", QStyle::SP_DialogSaveButton);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Grid1 = new EditGrid(this, "Grid1", kHeadings);
    Grid1->setColumnChars(0, 0);
    Grid1->setColumnChars(kRowId, 0);
    Grid1->setColumnChars(kName, 25);
    for (const AmountCell& a : kAmountCells) Grid1->setNumberColumn(a.column, 2);
    Grid1->setUpperCase(true);
    Grid1->setEditMode(true);
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text4 = textBox(this, "Text4");
    for (QLineEdit* total : {Text2, Text3, Text4}) total->setReadOnly(true);

    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command3 = captionButton(this, "Command3", "Save(F9)");
    Command12 = captionButton(this, "Command12", "Update Deposit Margin");
    Command4 = captionButton(this, "Command4", "&Add");
    Command5 = captionButton(this, "Command5", "&Delete");
    Command6 = captionButton(this, "Command6", "Refresh(F2)");
    Command7 = captionButton(this, "Command7", "Export(F7)");
    Command7->setEnabled(false);
    Command9 = captionButton(this, "Command9", "View(F11)");
    Command10 = captionButton(this, "Command10", "Dos Print(F12)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    fields->addWidget(plainLabel(this, "Label1", "Trade Date"), 0, 0);
    fields->addWidget(DTPicker1, 0, 1);
    fields->addWidget(plainLabel(this, "Label2", "Exchange"), 0, 2);
    fields->addWidget(Combo1, 0, 3);
    fields->addWidget(plainLabel(this, "Label3", "As on Date"), 1, 0);
    fields->addWidget(Text6, 1, 1);
    fields->addWidget(Check3, 1, 2);
    fields->addWidget(Command12, 1, 3);
    fields->addWidget(Check1, 2, 0, 1, 2);
    fields->addWidget(plainLabel(this, "Label4", "Export Path"), 3, 0);
    fields->addWidget(Text1, 3, 1, 1, 2);
    fields->addWidget(Command8, 3, 3);
    layout->addLayout(fields);
    layout->addWidget(Grid1, 1);
    auto* totals = new QHBoxLayout;
    totals->addWidget(plainLabel(this, "Label5", "Total SPAN+MTM Value"));
    totals->addWidget(Text2);
    totals->addWidget(plainLabel(this, "Label6", "Total Initial Margin"));
    totals->addWidget(Text3);
    totals->addWidget(plainLabel(this, "Label7", "Total Deposit Margin"));
    totals->addWidget(Text4);
    layout->addLayout(totals);
    auto* notes = new QHBoxLayout;
    auto* red = plainLabel(this, "Label8", "Red Indication means Deposit<Initial Margin");
    red->setStyleSheet("color: red");
    notes->addWidget(red);
    notes->addWidget(Combo2);
    auto* rowFrame = new QGroupBox("Row", this);
    auto* rowButtons = new QHBoxLayout(rowFrame);
    rowButtons->addWidget(Command4);
    rowButtons->addWidget(Command5);
    notes->addWidget(rowFrame);
    layout->addLayout(notes);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command3, Command6, Command7, Command9, Command10, Command2}) buttons->addWidget(b);
    layout->addLayout(buttons);
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                           Command10, Command12})
        b->setAutoDefault(false);

    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Text6->setText(ServerDate(s_).toString(kDateFormat));
    });
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    DTPicker1->setDate(QDate::currentDate());
    resetExportPath();
    Grid1->resetRows(1);

    connect(Command1, &QPushButton::clicked, this, &MarginEditNew::Show);
    connect(Command3, &QPushButton::clicked, this, &MarginEditNew::Save);
    connect(Command12, &QPushButton::clicked, this, &MarginEditNew::UpdateDeposit);
    connect(Command4, &QPushButton::clicked, this, &MarginEditNew::AddRow);
    connect(Command5, &QPushButton::clicked, this, &MarginEditNew::DeleteRow);
    connect(Command6, &QPushButton::clicked, this, &MarginEditNew::Refresh);
    connect(Command7, &QPushButton::clicked, this, &MarginEditNew::Export);
    connect(Command8, &QPushButton::clicked, this, &MarginEditNew::chooseExportFile);
    connect(Command9, &QPushButton::clicked, this, &MarginEditNew::View);
    connect(Command10, &QPushButton::clicked, this, &MarginEditNew::DosPrint);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    // The keys the captions name.
    const std::pair<Qt::Key, QPushButton*> keys[] = {{Qt::Key_F8, Command1},  {Qt::Key_F9, Command3},
                                                     {Qt::Key_F2, Command6},  {Qt::Key_F7, Command7},
                                                     {Qt::Key_F11, Command9}, {Qt::Key_F12, Command10}};
    for (const auto& [key, button] : keys)
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, button, &QPushButton::click);
    auto* pick = new QShortcut(QKeySequence(Qt::Key_F3), Grid1, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(pick, &QShortcut::activated, this, &MarginEditNew::pickClient);
    Grid1->onLeaveCell([this](EditGrid::CellMove& move) {
        if (move.fromColumn == kCode) nameOfCode(move.fromRow);
    });
    connect(DTPicker1, &QLineEdit::editingFinished, this, &MarginEditNew::resetExportPath);
}

margins::RegisterKey MarginEditNew::boxes() const { return {Combo1->currentText(), DTPicker1->date()}; }

std::optional<margins::RegisterKey> MarginEditNew::datedBoxes() {
    const margins::RegisterKey key = boxes();
    if (key.day.isValid()) return key;
    s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
    FocusLater(DTPicker1);
    return std::nullopt;
}

bool MarginEditNew::showRefused(const Refusal& refusal) {
    ShowRefusal(s_.ui(), refusal);
    if (refusal.row > 0 && refusal.field == "Grid1") Grid1->setActiveCell(refusal.row - 1, kCode);
    else if (QWidget* field = findChild<QWidget*>(refusal.field)) FocusLater(field);
    return false;
}

void MarginEditNew::fillGrid(const std::vector<margins::MarginRegisterRow>& rows) {
    Grid1->resetRows(static_cast<int>(rows.size()) + 1);
    versions_.clear();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const margins::MarginRegisterRow& row = rows[static_cast<size_t>(r)];
        versions_.insert(row.rowId, row.version);
        Grid1->setText(r, kCode, row.clientCode);
        Grid1->setText(r, kName, row.name);
        Grid1->setText(r, kActual, row.actualCode);
        for (const AmountCell& a : kAmountCells) Grid1->setText(r, a.column, amountText(row.*a.member));
        Grid1->setText(r, kRowId, QString::number(row.rowId));
        if (row.depositShort())
            for (int c = 1; c < Grid1->columnCount(); ++c)
                if (QTableWidgetItem* item = Grid1->item(r, c)) item->setForeground(Qt::red);
    }
}

void MarginEditNew::Show() {
    const auto key = datedBoxes();
    if (!key) return;
    RunShowingDbError(s_, [&] {
        fillGrid(margins::ShowMarginRegister(s_, *key));
        shown_ = *key;
        Command7->setEnabled(true);
        ShowTotal();
    });
}

void MarginEditNew::ShowTotal() {
    Decimal spanMtm, initial, deposit;
    const auto cell = [&](int r, int c) { return ReadStrictNumber(Grid1->text(r, c), SignRule::Allowed).value_or(Decimal()); };
    for (int r = 0; r < Grid1->rowCount(); ++r) {
        spanMtm += cell(r, 4) + cell(r, 7);
        initial += cell(r, 8);
        deposit += cell(r, 9);
    }
    Text2->setText(amountText(spanMtm));
    Text3->setText(amountText(initial));
    Text4->setText(amountText(deposit));
}

std::optional<margins::RegisterSave> MarginEditNew::readGrid() {
    margins::RegisterSave save;
    for (int r = 0; r < Grid1->rowCount(); ++r) {
        margins::MarginRegisterRow row;
        row.clientCode = Grid1->text(r, kCode).trimmed();
        row.actualCode = Grid1->text(r, kActual).trimmed();
        row.rowId = Grid1->text(r, kRowId).toLongLong();
        row.version = versions_.value(row.rowId);
        for (const AmountCell& a : kAmountCells) {
            const QString text = Grid1->text(r, a.column);
            if (text.trimmed().isEmpty()) continue;
            const auto number = ReadStrictNumber(text, SignRule::Allowed);
            if (!number) {
                showRefused({.text = QStringLiteral("Row %1: %2 is no number! Nothing saved.").arg(r + 1).arg(kHeadings[a.column]),
                             .caption = "Validate",
                             .icon = MsgIcon::Information,
                             .field = "Grid1",
                             .row = r + 1});
                return std::nullopt;
            }
            row.*a.member = *number;
        }
        save.rows.push_back(row);
        save.gridRows.push_back(r + 1);
    }
    return save;
}

void MarginEditNew::Save() {
    auto save = readGrid();
    if (!save) return;
    save->shown = shown_;
    save->boxes = boxes();
    save->allDeposit = Check1->isChecked();
    for (int i = 0; i < Combo2->count(); ++i) save->deletions.push_back(Combo2->itemText(i).toLongLong());
    RunShowingDbError(s_, [&] {
        const auto outcome = margins::SaveMarginRegister(s_, *save);
        if (outcome.refused()) {
            showRefused(outcome.refusal());
            return;
        }
        Combo2->clear();
        Show();
        s_.ui().message(outcome.value(), "INFORMATION", MsgIcon::Information);
    });
}

void MarginEditNew::UpdateDeposit() {
    const margins::DepositUpdate update{.shown = shown_, .boxes = boxes(), .asOnDate = Text6->text(), .finBalance = Check3->isChecked()};
    try {
        const auto outcome = margins::UpdateDepositMargin(s_, update);
        if (outcome.refused()) {
            showRefused(outcome.refusal());
            return;
        }
        s_.ui().message(outcome.value(), "Message", MsgIcon::Information);
        Show();
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void MarginEditNew::AddRow() {
    Grid1->setRowCount(Grid1->rowCount() + 1);
    Grid1->setActiveCell(Grid1->rowCount() - 1, kCode);
}

void MarginEditNew::DeleteRow() {
    const int row = Grid1->currentRow();
    if (row < 0) return;
    const QString rowId = Grid1->text(row, kRowId);
    if (!rowId.isEmpty() && rowId != "0") Combo2->addItem(rowId);
    Grid1->removeRow(row);
}

void MarginEditNew::Refresh() {
    Grid1->resetRows(10);
    DTPicker1->setDate(QDate::currentDate());
    Combo1->setCurrentIndex(Combo1->findText("NCDEX"));
    Check1->setChecked(false);
}

void MarginEditNew::pickClient() {
    if (Grid1->currentColumn() != kCode || Grid1->currentRow() < 0) return;
    const int row = Grid1->currentRow();
    const auto choice = PickClient(s_, this);
    if (!choice) return;
    if (!choice->v_client.isEmpty()) Grid1->setText(row, kCode, choice->v_client);
    if (!choice->v_clname.isEmpty()) Grid1->setText(row, kName, choice->v_clname);
}

void MarginEditNew::nameOfCode(int row) {
    if (row < 0) return;
    RunShowingDbError(s_, [&] {
        const QString name = GetPartyName(s_, Grid1->text(row, kCode).trimmed());
        if (!name.isEmpty()) Grid1->setText(row, kName, name);
    });
}

void MarginEditNew::resetExportPath() {
    if (DTPicker1->date().isValid()) Text1->setText(margins::DefaultExportPath(programFolder(), DTPicker1->date()));
}

void MarginEditNew::chooseExportFile() {
    const QString path = s_.ui().saveFileName("Save to File", Text1->text(), "CSV Files (*.Csv);;All Files (*.*)");
    if (!path.isEmpty()) Text1->setText(path);
}

void MarginEditNew::Export() {
    const QString path = Text1->text().trimmed();
    if (path.isEmpty()) {
        s_.ui().message("Export File Path is Missing!", "Validate", MsgIcon::Information);
        return;
    }
    if (QFileInfo::exists(path) &&
        !s_.ui().question("File " + path + " already Exist!,Overwrite existing File?", "Confirm", MsgIcon::Question))
        return;
    std::vector<QStringList> cells;
    for (int r = 0; r < Grid1->rowCount(); ++r) {
        QStringList row;
        bool rowText = false;
        for (int c = kCode; c < kRowId; ++c) {
            row << Grid1->text(r, c);
            rowText = rowText || !row.last().trimmed().isEmpty();
        }
        // The entry row, or a row emptied by hand, is no row of the register.
        if (rowText) cells.push_back(row);
    }
    // A file of headings alone under the success message would read as the day's register.
    if (cells.empty()) {
        s_.ui().message("The register shows no row: nothing was exported.", "Validate", MsgIcon::Information);
        return;
    }
    QString error;
    if (margins::WriteRegisterFile(path, kHeadings.mid(kCode, kRowId - kCode), cells, &error))
        s_.ui().message("Margin Successfully Exported", "Message", MsgIcon::Information);
    else s_.ui().message(error, "Error", MsgIcon::Critical);
}

void MarginEditNew::View() {
    const auto key = datedBoxes();
    if (!key) return;
    RunShowingDbError(s_, [&] { ShowReport(s_, margins::MG13Rep(s_, *key), true, this); });
}

void MarginEditNew::DosPrint() {
    const auto key = datedBoxes();
    if (!key) return;
    RunShowingDbError(s_, [&] {
        if (margins::RegisterReportRows(s_, *key).empty()) {
            s_.ui().message("No MG13 margin of " + key->exchange + " for " + key->day.toString(kDateFormat) +
                                ": nothing was printed.",
                            "Validate", MsgIcon::Information);
            return;
        }
        const QString path = margins::MarginExport(s_, *key);
        const StartResult started = StartPrintScript(PrintScript::Print, path);
        if (started.outcome == StartResult::Failed) s_.ui().message(started.error, "Error", MsgIcon::Critical);
    });
}

}  // namespace tarvex
