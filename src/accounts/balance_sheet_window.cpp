/*
 * Two balance sheet dialogs, one a paged report and the other a fixed grid. In BalSheet the date
 * and exchange boxes go into build(), which checks the date, fetches the firm's headings and makes
 * the report; viewing, printing and exporting each start from it and stop when it gives none.
 * NewFormat() opens BalsheetFrm by name through the window registry. There ShowTrial() clears the
 * amounts, fills them by head from GroupedBalanceSheet and ends in ShowTotal(), which adds up the
 * text of the cells, so the grid itself is the state the two share.
 */
#include "accounts/balance_sheet_window.h"

#include "accounts/book_window.h"
#include "accounts/final_accounts_window.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/error_reporter.h"
#include "common/report_window.h"
#include "platform/session.h"
#include "platform/ui_port.h"
#include "platform/window_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

BalSheet::BalSheet(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("BalSheet");
    setWindowTitle("Balance Sheet");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addBookMenu(this, layout, {});
    nameBookMenu(menu);
    QAction* newFormat = menu.bar->addAction("New Format");
    newFormat->setObjectName("m_balsheetfrm");

    Combo1 = exchangeBoxWithAll(s_, this, "Combo1");
    Text1 = textBox(this, "Text1", 10);
    Text1->setText(dateText(s_.FinYearTo));
    new DateBoxes(s_, this, {Text1});
    auto* grid = new QGridLayout;
    grid->addWidget(plainLabel(this, QString(), "Exchange"), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(plainLabel(this, QString(), "Date as on"), 1, 0);
    grid->addWidget(Text1, 1, 1);
    layout->addLayout(grid);
    const BookButtons buttons = addBookButtons(this, layout, kCommandNames, kKeyCaptions);
    buttons.assignTo(Command1, Command2, Command3, Command4);
    connectBookCommands(this, buttons, menu,
                        {[this] { View(); }, [this] { trial_exp(true); }, [this] { Export(); }, [this] { reject(); }});
    connect(newFormat, &QAction::triggered, this, &BalSheet::NewFormat);
}

// The result stays empty for an invalid date, for an exchange without headings, and after a
// database error, which RunShowingDbError handles while r is left unassigned. The user has been
// told by then, so callers just return.
std::optional<report::SectionedReport> BalSheet::build() {
    const QDate asOn = dateIn(Text1);
    if (!asOn.isValid()) {
        s_.ui().message(kDateInvalidOrBlank, "Message", MsgIcon::None);
        return std::nullopt;
    }
    std::optional<report::SectionedReport> r;
    RunShowingDbError(s_, [&] {
        const std::optional<FirmHeadings> headings = BalanceSheetHeadings(s_);
        if (!headings) {
            s_.ui().message("The exchange " + s_.exchange + " has no parameters: its firm name and address head the "
                            "balance sheet.", "Message", MsgIcon::Information);
            return;
        }
        r = RptBalSheet(s_, asOn, Combo1->currentText(), *headings, Text1->text());
    });
    return r;
}

bool BalSheet::View() {
    std::optional<report::SectionedReport> r = build();
    if (!r) return false;
    return RunShowingDbError(s_, [&] { ShowReport(s_, report::paginate(*r), true, this); });
}

// Shows the sheet, then writes it once its window is closed; nothing is written after a failure.
void BalSheet::trial_exp(bool print) {
    std::optional<report::SectionedReport> r = build();
    if (!r) return;
    // The callback returns the very document it showed, so what is written matches what was seen,
    // with no second query in between.
    showThenWrite(s_, print, [&] {
        report::Document doc = report::paginate(*r);
        ShowReport(s_, doc, true, this);
        return doc;
    });
}

void BalSheet::Export() {
    s_.ui().setBusy(true);
    trial_exp(false);
    s_.ui().setBusy(false);
}

void BalSheet::NewFormat() {
    QWidget* w = windowRegistry().create("BalsheetFrm", s_, this);
    // A null or a widget that is no dialog fails the cast, and nothing is run. The dialog is
    // deleted once runModal() returns; otherwise each opening would leave one more behind.
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        s_.ui().runModal(*dialog);
        delete dialog;
    }
}

namespace {

// Row by row: the liabilities' captions (column 1) and the assets' (column 3), as the grid shows them.
const char* const kLiabilityRows[] = {"Capital", "Reserve & Surplus", "Current Liabilities", "Expenses Payable",
                                      "Loans", "Sundry Creditors", "Miscellaneous Exp (Liab)", kProfitLossHead,
                                      kShareDiffHead};
// Each caption here and above is also the key ShowTrial() looks up in the sheet's heads, so its
// wording must match the head's name. Moving an entry moves its row; adding one means changing the
// loop counts of 9 and 6 too.
const char* const kAssetRows[] = {"Current Assets", "Fixed Assets", "Investments", "Loan & Advances",
                                  "Sundry Debtors", "Miscellaneous Exp (Asset)"};

// A number cell keeps its item, and with it the emphasis of its row.
void setAmount(QTableWidget* grid, int row, int column, const Decimal& amount) {
    if (!grid->item(row, column)) setCell(grid, row, column, QString());
    grid->item(row, column)->setText(amount.toText(2));
    grid->item(row, column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

BalsheetFrm::BalsheetFrm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("BalsheetFrm");
    setWindowTitle("Balance Sheet");
    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout, {{"Show", Qt::Key_F8}, {"Exit", {}}});
    menu.bar->findChild<QMenu*>()->setObjectName("m_option");
    menu.actions[0]->setObjectName("m_show");
    menu.actions[1]->setObjectName("m_exit");

    // Rows 1 to 11 and columns 1 to 4 of the sheet are the grid's rows and columns 0 to 10 and 0 to 3.
    Grid1 = new QTableWidget(11, 4, this);
    Grid1->setObjectName("Grid1");
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {25, 16, 25, 15};
    for (int c = 0; c < 4; ++c) Grid1->setColumnWidth(c, widths[c] * fontMetrics().averageCharWidth());
    setCell(Grid1, 0, 0, "LIABILITIES");
    setCell(Grid1, 0, 2, "ASSETS");
    setCell(Grid1, 0, 1, "   Amount(in Rs.)");
    setCell(Grid1, 0, 3, "   Amount(in Rs.)");
    for (int i = 0; i < 9; ++i) setCell(Grid1, i + 1, 0, kLiabilityRows[i]);
    for (int i = 0; i < 6; ++i) setCell(Grid1, i + 1, 2, kAssetRows[i]);
    setCell(Grid1, 10, 0, "Total");
    for (int row : {0, 10})
        for (int c = 0; c < 4; ++c) {
            // In row 10 only the caption exists so far, so the other three cells get an empty item
            // to carry the bold font and the colour. setAmount() later changes the text of these
            // items and leaves both in place.
            if (!Grid1->item(row, c)) setCell(Grid1, row, c, QString());
            QTableWidgetItem* item = Grid1->item(row, c);
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setBackground(QColor(187, 210, 221));
        }
    Check1 = new QCheckBox("Include BSEFO", this);
    Check1->setObjectName("Check1");
    Check2 = new QCheckBox("Include Currency", this);
    Check2->setObjectName("Check2");
    Command2 = captionButton(this, "Command2", "Show(F8)");
    Command1 = captionButton(this, "Command1", "Exit(Esc)");
    layout->addWidget(Grid1);
    auto* row = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Check1), static_cast<QWidget*>(Check2), static_cast<QWidget*>(Command2),
                       static_cast<QWidget*>(Command1)})
        row->addWidget(w);
    layout->addLayout(row);
    Command2->setAutoDefault(false);
    connect(Command2, &QPushButton::clicked, this, &BalsheetFrm::ShowTrial);
    connect(menu.actions[0], &QAction::triggered, this, &BalsheetFrm::ShowTrial);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[1], &QAction::triggered, this, &QDialog::reject);

    // Read before the first ShowTrial(), which uses the names when a box is ticked. After a
    // database error the constructor goes on and the sheet is still filled.
    RunShowingDbError(s_, [this] { links_ = SegmentLinkNames(s_); });
    ShowTrial();
}

// The amounts are set to zero first, so after a failed query the grid shows zeros rather than the
// figures of an earlier run.
void BalsheetFrm::ShowTrial() {
    for (int r = 1; r <= 9; ++r)
        for (int c : {1, 3}) setAmount(Grid1, r, c, Decimal());
    RunShowingDbError(s_, [this] {
        QStringList links;
        // A ticked box adds its segment only when a link name is known for it; otherwise the tick
        // changes nothing in the figures.
        if (Check1->isChecked() && !links_.bsefo.isEmpty()) links << links_.bsefo;
        if (Check2->isChecked() && !links_.currency.isEmpty()) links << links_.currency;
        const GroupedSheet sheet = GroupedBalanceSheet(s_, links);
        for (int i = 0; i < 9; ++i) setAmount(Grid1, i + 1, 1, sheet.heads.at(kLiabilityRows[i]));
        for (int i = 0; i < 6; ++i) setAmount(Grid1, i + 1, 3, sheet.heads.at(kAssetRows[i]));
        // Failures listed by the sheet don't stop the fill: the heads are shown first, then one
        // message gives the failures line by line.
        if (!sheet.failures.isEmpty()) s_.ui().message(sheet.failures.join("\n"), "Error", MsgIcon::Information);
    });
    // Outside the guarded call, so the totals are worked out after an error too and agree with the
    // cells.
    ShowTotal();
}

// Adds the two-decimal text of the cells and not the sheet's own values, so each total agrees with
// the figures above it: 100.00 and 250.50 give 350.50.
void BalsheetFrm::ShowTotal() {
    Decimal liabilities, assets;
    for (int r = 0; r <= 9; ++r) {
        // The liability caption decides for the whole row: without one, the asset amount beside it
        // is left out as well.
        if (cellText(Grid1, r, 0).isEmpty()) continue;
        // A caption or an empty cell counts 0.
        liabilities += Decimal::parse(cellText(Grid1, r, 1)).value_or(Decimal());
        assets += Decimal::parse(cellText(Grid1, r, 3)).value_or(Decimal());
    }
    // Row 10 lies outside the loop, so an earlier total is never added into the new one.
    setAmount(Grid1, 10, 1, liabilities);
    setAmount(Grid1, 10, 3, assets);
}

}  // namespace tarvex
