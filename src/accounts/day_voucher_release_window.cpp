/*
 * Lists unposted voucher lines by exchange, date and type, and releases the lines of a single type
 * for one day. The constructor fills the boxes before it connects their change signals, so loading
 * starts no listing; after that a change of exchange, type or check box lists again by itself. A
 * click on a row copies that line's date into the date box. Release passes on what the boxes hold
 * at that moment, not the rows in the grid.
 */
#include "accounts/day_voucher_release_window.h"

#include "accounts/day_voucher_release.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {
// The grid has this many blank rows at the start and after a release; a listing sets the row count
// to the number of its lines.
constexpr int kReleaseGridRows = 15;
// The hidden last column holds the ROW_ID by which pick finds the line again.
constexpr int kDayRowIdColumn = 9;
}  // namespace

Vourel::Vourel(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Vourel");
    setWindowTitle("Voucher Release");
    auto* layout = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text2->setReadOnly(true);
    Check1 = new QCheckBox("All Vouchers", this);
    Check1->setObjectName("Check1");
    Command1 = captionButton(this, "Command1", "&Show");
    Command2 = captionButton(this, "Command2", "&Release");
    Command3 = captionButton(this, "Command3", "&Exit");
    head->addWidget(new QLabel("Exchange", this), 0, 0);
    head->addWidget(Combo1, 0, 1);
    head->addWidget(new QLabel("Voucher Date", this), 0, 2);
    head->addWidget(Text1, 0, 3);
    head->addWidget(new QLabel("Voucher No.", this), 1, 0);
    head->addWidget(Text2, 1, 1);
    head->addWidget(new QLabel("Voucher Type", this), 1, 2);
    head->addWidget(Combo2, 1, 3);
    head->addWidget(Check1, 2, 0);
    head->addWidget(Command1, 2, 1);
    head->addWidget(Command2, 2, 2);
    head->addWidget(Command3, 2, 3);
    layout->addLayout(head);
    Grid1 = new QTableWidget(kReleaseGridRows, 10, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->verticalHeader()->hide();
    Grid1->setHorizontalHeaderLabels(
        {"", "Voutype", "Client", "Narration", "Cheque No.", "Debit", "Credit", "Branch", "UserId", ""});
    for (const auto& [column, width] : {std::pair{1, 60}, {2, 60}, {3, 237}, {7, 60}, {8, 60}})
        Grid1->setColumnWidth(column, width);
    Grid1->setColumnHidden(kDayRowIdColumn, true);
    layout->addWidget(Grid1);

    connect(Command1, &QPushButton::clicked, this, &Vourel::show_vou);
    connect(Command2, &QPushButton::clicked, this, &Vourel::Release);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid1, &QTableWidget::cellClicked, this, [this](int row, int) { pick(row); });
    // Lets eventFilter see when the user leaves the date box.
    Text1->installEventFilter(this);
    Text1->setText(QDate::currentDate().toString(kDateFormat));
    // The wrapper shows a failed query, and the window still opens with whatever the boxes hold by
    // then.
    RunShowingDbError(s_, [this] {
        const QString defaultExchange = GetDefaultExchange(s_);
        Combo1->addItems(DayReleaseExchanges(defaultExchange, s_.exchange));
        // The exchange in use goes first, then the default, then NCDEX. DayReleaseExchanges was
        // given the same two names, so the chosen one is in the list, as a combo box that is not
        // editable requires.
        const QString shown = !s_.exchange.isEmpty() ? s_.exchange
                              : !defaultExchange.isEmpty() ? defaultExchange : QString("NCDEX");
        Combo1->setCurrentText(shown);
        QStringList types;
        for (const Row& r : s_.con3.rows("SELECT VOU_TYPE FROM " + s_.table("VOUTYPE") + " ORDER BY VOU_TYPE"))
            types << r.text(0);
        Combo2->addItems(types);
        Combo2->addItem("All");
        // Adding the first item already made it current, so "All" has to be chosen explicitly.
        Combo2->setCurrentText("All");
    });
    // Set by hand once, since the signal that keeps the button in step with the type is connected
    // only below.
    Command2->setEnabled(Combo2->currentText() != "All");
    connect(Combo2, &QComboBox::currentTextChanged, this, [this](const QString& type) {
        Command2->setEnabled(type != "All");
        show_vou();
    });
    connect(Combo1, &QComboBox::currentTextChanged, this, &Vourel::show_vou);
    connect(Check1, &QCheckBox::toggled, this, &Vourel::show_vou);
}

// The event is passed on even after the date was put right, so the box still gets its own handling
// of it.
bool Vourel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && LeftByUser(event)) FixDateBox(s_, Text1);
    return QDialog::eventFilter(watched, event);
}

void Vourel::emptyGrid() {
    Grid1->clearContents();
    Grid1->setRowCount(kReleaseGridRows);
}

// With "All Vouchers" ticked the date is ignored, so an unreadable one is accepted, and the Show
// button is disabled because ticking the box has already listed. Clearing the box runs this method
// too, which enables the button again.
void Vourel::show_vou() {
    Command1->setEnabled(!Check1->isChecked());
    const QDate date = QDate::fromString(Text1->text(), kDateFormat);
    if (!Check1->isChecked() && !date.isValid()) {
        s_.ui().message("Invalid Date", "", MsgIcon::None);
        return;
    }
    std::vector<DayVoucherLine> lines;
    // The lines are fetched before the grid is touched, so a failed query leaves the earlier list
    // standing.
    if (!RunShowingDbError(s_, [&] {
            lines = DayVoucherLines(s_, Combo1->currentText(), date, Check1->isChecked(), Combo2->currentText());
        }))
        return;
    Grid1->clearContents();
    Grid1->setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < Grid1->rowCount(); ++row) {
        const DayVoucherLine& l = lines[static_cast<size_t>(row)];
        // The order must match the ten header labels: the first cell is blank and the ROW_ID has
        // to land in kDayRowIdColumn.
        const QStringList cells{"",       l.type,   l.client, l.narration, l.chequeNo, l.debit,
                                l.credit, l.branch, l.userId, QString::number(l.rowId)};
        for (int c = 0; c < cells.size(); ++c) setCell(Grid1, row, c, cells[c]);
    }
}

// Blank filler rows have no ROW_ID and are ignored. The date comes from the database because the
// grid has no date column; with "All Vouchers" ticked this is how a listed line's day is taken
// over for a release. When the line is gone the date is invalid, its text is empty and the box is
// cleared.
void Vourel::pick(int row) {
    const QString rowId = cellText(Grid1, row, kDayRowIdColumn);
    if (rowId.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        const QDate date = DayVoucherLineDate(s_, rowId.toLongLong());
        Text1->setText(date.toString(kDateFormat));
    });
}

// A valid date is required even with "All Vouchers" ticked, because a release covers one day only.
void Vourel::Release() {
    const QDate date = QDate::fromString(Text1->text(), kDateFormat);
    if (!date.isValid()) {
        s_.ui().message("Invalid Date", "", MsgIcon::None);
        return;
    }
    // Filled only inside the wrapped call, so it may be read only after ran has proved true.
    std::optional<Outcome<QStringList>> released;
    s_.ui().setBusy(true);
    const bool ran = RunShowingDbError(
        s_, [&] { released.emplace(ReleaseDayVouchers(s_, Combo1->currentText(), date, Combo2->currentText())); });
    // The busy state ends before a refusal or the success message is shown.
    s_.ui().setBusy(false);
    if (!ran) return;
    if (released->refused()) {
        ShowRefusal(s_.ui(), released->refusal());
        return;
    }
    s_.ui().message(kDayReleasedMessage, "Message", MsgIcon::Information);
    // The grid is emptied, not listed again; unposted lines of other days come back with the next
    // listing.
    emptyGrid();
}

}  // namespace tarvex
