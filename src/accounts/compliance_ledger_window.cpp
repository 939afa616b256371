/*
 * Turns the date, exchange and client boxes into a ComplianceSelection and hands it to
 * CalculateCompliance, which stores rows, or to ShowCompliance, which reads them back for the
 * grid. The two steps are separate: calculating leaves the grid as it was, and Show must run
 * afterwards to display the new figures. Export works from the grid's cell text, so it writes what
 * was last shown and not what was last calculated. Database work runs inside RunShowingDbError,
 * and its bool result decides whether a success message or a grid refresh follows.
 */
#include "accounts/compliance_ledger_window.h"

#include "accounts/bank_book_window.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "masters/clienthelp_window.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The least number of rows the grid has: 3 results still give 14 rows, 20 results give 20.
constexpr int kLedgerGridRows = 14;

// A date box's date; none when it is empty or holds no date.
QDate boxDate(const QLineEdit* box) { return QDate::fromString(box->text(), kDateFormat); }

// setCell has to come first: item() returns null for a cell that has no item yet, and the
// alignment is set on that item.
void setNumberCell(QTableWidget* grid, int row, int column, const Decimal& amount) {
    setCell(grid, row, column, amount.toText(2));
    grid->item(row, column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

// The widgets are created before the filters and connections that use them. Qt's default tab order
// follows creation order, so moving a creation line also moves that control in the tab sequence.
Compliance_ledger::Compliance_ledger(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Compliance_ledger");
    setWindowTitle("Compliance Ledger");
    auto* layout = new QVBoxLayout(this);

    Text1 = textBox(this, "Text1", 10);
    Text2 = textBox(this, "Text2", 10);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text3 = textBox(this, "Text3", 10);
    TypeUpperCase(Text3);
    Command6 = pictureButton(this, "Command6", QStyle::SP_FileDialogContentsView, "Client Help");
    Check1 = checkBox(this, "Check1", "ClientWise Ledger");
    Check2 = checkBox(this, "Check2", "DateWise Ledger");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Date From", this), 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(new QLabel("To Date", this), 0, 2);
    grid->addWidget(Text2, 0, 3);
    grid->addWidget(new QLabel("Exchange", this), 0, 4);
    grid->addWidget(Combo1, 0, 5);
    grid->addWidget(new QLabel("Client Code", this), 1, 0);
    grid->addWidget(Text3, 1, 1);
    grid->addWidget(Command6, 1, 2);
    grid->addWidget(Check1, 1, 3);
    grid->addWidget(Check2, 1, 4);
    layout->addLayout(grid);

    Command3 = captionButton(this, "Command3", "Calculate(F9)");
    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command4 = captionButton(this, "Command4", "Export");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command3, Command1, Command4, Command2}) buttons->addWidget(b);
    buttons->addWidget(new QLabel("Status", this));
    Label4 = plainLabel(this, "Label4");
    buttons->addWidget(Label4, 1);
    layout->addLayout(buttons);

    Grid1 = pickGrid(this, "Grid1", kComplianceHeaders);
    Grid1->setRowCount(kLedgerGridRows);
    layout->addWidget(Grid1, 1);

    for (QLineEdit* box : {Text1, Text2, Text3}) box->installEventFilter(this);
    connect(Command3, &QPushButton::clicked, this, &Compliance_ledger::Calculate);
    connect(Command1, &QPushButton::clicked, this, &Compliance_ledger::Show);
    connect(Command4, &QPushButton::clicked, this, &Compliance_ledger::Export);
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);
    connect(Command6, &QPushButton::clicked, this, &Compliance_ledger::pickClient);
    // F9 and F8 need shortcuts of their own; Esc has none here because QDialog already closes on
    // it.
    connect(new QShortcut(Qt::Key_F9, this), &QShortcut::activated, this, &Compliance_ledger::Calculate);
    connect(new QShortcut(Qt::Key_F8, this), &QShortcut::activated, this, &Compliance_ledger::Show);
    // At most one box stays ticked by the user, and both may be off, which means detail rows.
    // clicked is not emitted by setChecked, so the two handlers cannot set each other off.
    connect(Check1, &QCheckBox::clicked, this, [this](bool on) { if (on) Check2->setChecked(false); });
    connect(Check2, &QCheckBox::clicked, this, [this](bool on) { if (on) Check1->setChecked(false); });

    // The list must be filled before the session's exchange can be selected in it. An exception
    // from the fill skips the two lines after it.
    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Combo1->addItem("ALL");
        Combo1->setCurrentText(s_.exchange);
    });
}

// The event is always passed on to QDialog, so the boxes still get their normal focus handling
// after the checks here.
bool Compliance_ledger::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) SelectAllText(box);
    if (box && event->type() == QEvent::FocusOut && LeftByUser(event)) {
        if (box == Text3) {
            leaveClient();
        } else {
            leaveDate(box);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// An empty date box may be left without a check at this point; Calculate and Show check both boxes
// again through datesValid.
void Compliance_ledger::leaveDate(QLineEdit* box) {
    if (!box->text().isEmpty()) ValidDateBox(s_, box);
}

// An unknown code brings a message and the focus back, but the text stays in the box. The focus is
// requested through FocusLater because this runs while the box's FocusOut event is still being
// handled.
void Compliance_ledger::leaveClient() {
    const QString code = Text3->text().trimmed();
    if (code.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        if (PartyExists(s_, code)) return;
        s_.ui().message("Invalid Client Code", "Validate", MsgIcon::Exclamation);
        FocusLater(Text3);
    });
}

void Compliance_ledger::pickClient() {
    RunShowingDbError(s_, [&] {
        if (const std::optional<ClientChoice> c = PickClient(s_, this)) Text3->setText(c->v_client);
    });
}

// A box that holds text that is no date is refused; an empty one finds nothing.
bool Compliance_ledger::datesValid() {
    // Stops at the first refused box, so "To Date" is not checked until "Date From" passes.
    for (QLineEdit* box : {Text1, Text2})
        if (!ValidDateBox(s_, box)) return false;
    return true;
}

ComplianceSelection Compliance_ledger::selection() const {
    ComplianceSelection sel;
    sel.exchange = Combo1->currentText();
    sel.from = boxDate(Text1);
    sel.to = boxDate(Text2);
    sel.client = Text3->text().trimmed();
    return sel;
}

void Compliance_ledger::Calculate() {
    if (!datesValid()) return;
    s_.ui().setBusy(true);
    ComplianceCalculation done;
    // A failed run leaves done at its defaults, with rows at 0, so ran has to be tested before
    // rows; otherwise an error would also be reported as no margin rows found.
    const bool ran = RunShowingDbError(s_, [&] { done = CalculateCompliance(s_, selection()); });
    s_.ui().setBusy(false);
    if (!ran) return;
    if (done.rows == 0) {
        s_.ui().message("No margin rows found for these dates: nothing was calculated", "Validate",
                        MsgIcon::Information);
        return;
    }
    // Set once the whole run has finished, so it names the last stored row and does not advance
    // during the work.
    Label4->setText("Updating Client " + done.lastClient + " of date " + done.lastDate.toString("dd-MMM-yyyy"));
    s_.ui().message("Data Calculated Successfully", "Message", MsgIcon::Information);
}

void Compliance_ledger::Show() {
    if (!datesValid()) return;
    const ComplianceLayout layout = Check1->isChecked()   ? ComplianceLayout::ClientWise
                                    : Check2->isChecked() ? ComplianceLayout::DateWise
                                                          : ComplianceLayout::Detail;
    std::vector<ComplianceRow> rows;
    // A failed read or an empty result returns before fillGrid, so the grid keeps its earlier
    // rows.
    if (!RunShowingDbError(s_, [&] { rows = ShowCompliance(s_, selection(), layout); })) return;
    if (rows.empty()) {
        s_.ui().message("Data is not calculated for this date", "Validate", MsgIcon::Information);
        return;
    }
    fillGrid(rows);
}

void Compliance_ledger::fillGrid(const std::vector<ComplianceRow>& rows) {
    // Clearing comes before resizing because setRowCount keeps the items of rows that remain.
    // Going from 20 rows to 3 leaves 14 grid rows, and rows 3 to 13 would otherwise still show old
    // figures.
    Grid1->clearContents();
    Grid1->setRowCount(std::max(kLedgerGridRows, static_cast<int>(rows.size())));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const ComplianceRow& r = rows[static_cast<size_t>(i)];
        setCell(Grid1, i, 0, r.exchange);
        setCell(Grid1, i, 1, r.code);
        setCell(Grid1, i, 2, r.date.isValid() ? r.date.toString(kDateFormat) : QString());
        setCell(Grid1, i, 3, r.name);
        setNumberCell(Grid1, i, 4, r.balance);
        setNumberCell(Grid1, i, 5, r.margin);
        // Worked out per displayed row, so in a total layout it compares the totals: balance 400
        // against margin 1000 gives 600, and balance 1000 against margin 400 gives 0.
        setNumberCell(Grid1, i, 6, ShortFall(r.balance, r.margin));
    }
}

void Compliance_ledger::Export() {
    // The grid as it stands, its empty rows left out.
    std::vector<QStringList> rows;
    for (int i = 0; i < Grid1->rowCount(); ++i) {
        QStringList cells;
        bool any = false;
        for (int j = 0; j < Grid1->columnCount(); ++j) {
            cells << cellText(Grid1, i, j);
            any = any || !cells.back().isEmpty();
        }
        // One filled cell is enough to keep a row, and its blank cells stay in place so the
        // columns line up with the headers. The padding rows drop out; a grid with nothing in it
        // passes an empty list on.
        if (any) rows.push_back(cells);
    }
    if (RunShowingDbError(s_, [&] { ExportCompliance(rows); }))
        s_.ui().message("File Exported Successfully", "Message", MsgIcon::Information);
}

}  // namespace tarvex
