/*
 * Binds a dialog's input boxes to one options value in both directions. Edits reach options_
 * through the handlers bindBoxes connects, and showOptions writes the value back with showing_
 * raised so that those handlers stay quiet. Boxes are found by the option member they hold, so
 * setBoxes has to come before the layout helpers, bindBoxes and showOptions. Leaving a date or
 * client box passes through eventFilter, which corrects or checks it and fills dependent boxes.
 * Commands from the menu and the buttons go through runWithDates, which starts the window's own
 * action when the date boxes can be read.
 */
#include "positions/net_position_window_frame.h"

#include "common/controls_window.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "masters/clienthelp_window.h"
#include "masters/contract_pickers_window.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

using positions::DateSelection;

NetPositionFrame::NetPositionFrame(Session& s, QWidget* parent) : QDialog(parent), s_(s) {}

// Searches the registered text boxes for the one bound to this member. A missing one is a
// programming error, so it throws instead of returning null, and callers use the result unchecked.
QLineEdit* NetPositionFrame::box(QString Options::*member) const {
    for (const auto& [box, held] : boxes_.texts)
        if (held == member) return box;
    throw std::logic_error("no box holds that member");
}

QComboBox* NetPositionFrame::combo(QString Options::*member) const {
    for (const auto& [box, held] : boxes_.combos)
        if (held == member) return box;
    throw std::logic_error("no list holds that member");
}

void NetPositionFrame::addMenu(QVBoxLayout* layout) {
    // The connections below pick actions by position, so this list and those indexes must change
    // together: "View" is entry 3 and therefore actions[3].
    OptionsMenu menu = addOptionsMenu(this, layout,
                                      {{"Client Help", Qt::Key_F3}, {"Contract Help", Qt::Key_F4},
                                       {"Symbol Help", Qt::Key_F5}, {"View", Qt::Key_F11}, {"Dos Print", Qt::Key_F12},
                                       {"Export", Qt::Key_F7}, {"Exit", {}}});
    connect(menu.actions[0], &QAction::triggered, this, &NetPositionFrame::clientHelp);
    connect(menu.actions[1], &QAction::triggered, this, &NetPositionFrame::contractHelp);
    connect(menu.actions[2], &QAction::triggered, this, &NetPositionFrame::symbolHelp);
    connect(menu.actions[3], &QAction::triggered, this, [this] { runWithDates(&NetPositionFrame::View); });
    connect(menu.actions[4], &QAction::triggered, this, [this] { runWithDates(&NetPositionFrame::DosPrint); });
    connect(menu.actions[5], &QAction::triggered, this, [this] { runWithDates(&NetPositionFrame::Export); });
    connect(menu.actions[6], &QAction::triggered, this, &QDialog::reject);
}

// Adding the radio buttons to this layout makes the group box their parent, and Qt keeps
// auto-exclusive buttons exclusive among siblings. That separates them from the report order
// buttons. The caller still has to place the returned group.
QGroupBox* NetPositionFrame::dateSelection() {
    auto* dates = new QGroupBox("Date Selection", this);
    auto* datesLayout = new QHBoxLayout(dates);
    for (const auto& [button, selection] : boxes_.dates) datesLayout->addWidget(button);
    return dates;
}

// Captions take columns 0 and 2, boxes columns 1 and 3. `row` is advanced past what was added:
// starting at 0, the dates, expiry, client and branch lines fill rows 0 to 3 and the caller
// continues at 4.
void NetPositionFrame::addDateAndClientRows(QGridLayout* grid, int& row, QPushButton* clientHelp) {
    const auto field = [&](const QString& caption, QWidget* widget, int column) {
        grid->addWidget(new QLabel(caption, this), row, column);
        grid->addWidget(widget, row, column + 1);
    };
    field("Date From", box(&Options::dateFrom), 0);
    field("Date To", box(&Options::dateTo), 2);
    ++row;
    field("Expiry Date", box(&Options::expiryDate), 0);
    field("Clos. Price Date", box(&Options::closPriceDate), 2);
    ++row;
    field("Client", box(&Options::clientFrom), 0);
    // The help button takes the column where the second caption would stand, so the upper client
    // box has no label of its own.
    grid->addWidget(clientHelp, row, 2);
    grid->addWidget(box(&Options::clientTo), row++, 3);
    field("Branch", combo(&Options::branch), 0);
    field("Group", combo(&Options::group), 2);
    ++row;
}

void NetPositionFrame::addPickersRow(QGridLayout* grid, int& row, QPushButton* contractHelp,
                                     QPushButton* symbolHelp) {
    // Six widgets do not fit the grid's four columns, so they get a layout of their own that spans
    // them.
    auto* pickers = new QHBoxLayout;
    pickers->addWidget(new QLabel("Contract", this));
    pickers->addWidget(box(&Options::contract));
    pickers->addWidget(contractHelp);
    pickers->addWidget(new QLabel("Symbol", this));
    pickers->addWidget(box(&Options::symbol));
    pickers->addWidget(symbolHelp);
    grid->addLayout(pickers, row++, 0, 1, 4);
}

void NetPositionFrame::addOrderAndOptions(QVBoxLayout* layout, const std::vector<QCheckBox*>& ticks,
                                          int perColumn) {
    auto* middle = new QHBoxLayout;
    auto* order = new QGroupBox("Report Order", this);
    auto* orderLayout = new QVBoxLayout(order);
    for (const auto& [button, chosen] : boxes_.orders) orderLayout->addWidget(button);
    middle->addWidget(order);
    auto* options = new QGroupBox("Report Options", this);
    auto* optionsLayout = new QGridLayout(options);
    // Fills column by column: with perColumn 4, tick 5 lands in row 1 of column 1. perColumn must
    // not be zero, as it divides.
    for (size_t i = 0; i < ticks.size(); ++i)
        optionsLayout->addWidget(ticks[i], int(i) % perColumn, int(i) / perColumn);
    middle->addWidget(options);
    layout->addLayout(middle);
}

// Call once, after setBoxes: a second call would connect every handler again.
void NetPositionFrame::bindBoxes() {
    for (const auto& [box, member] : boxes_.texts) {
        // textChanged also fires for setText, so codes and dates filled in by the pickers and the
        // leave handlers reach options_ without a separate assignment.
        connect(box, &QLineEdit::textChanged, this, [this, member](const QString& text) {
            if (!showing_) options_.*member = text;
        });
    }
    for (const auto& [box, member] : boxes_.combos) {
        connect(box, &QComboBox::currentTextChanged, this, [this, member](const QString& text) {
            if (!showing_) options_.*member = text;
        });
    }

    // Every change of a box, whoever makes it, runs the value's operation; the boxes then show the value.
    const auto onToggle = [this](QAbstractButton* box, auto apply) {
        connect(box, &QAbstractButton::toggled, this, [this, apply](bool ticked) {
            // showOptions ticks boxes itself; without this test each of those changes would apply
            // the operation again and re-enter showOptions.
            if (showing_) return;
            apply(ticked);
            showOptions();
        });
    };
    for (const Tick& tick : boxes_.ticks) {
        onToggle(tick.box, [this, set = tick.set](bool t) { (options_.*set)(t); });
    }
    for (const auto& [box, member] : boxes_.plainTicks) {
        onToggle(box, [this, member](bool t) { options_.*member = t; });
    }
    for (const auto& [button, selection] : boxes_.dates) {
        // Switching radio buttons toggles two of them, the one going off and the one coming on.
        // Only the latter carries the new choice.
        onToggle(button, [this, selection](bool chosen) {
            if (chosen) options_.chooseDates(selection);
        });
    }
    for (const auto& [button, order] : boxes_.orders) {
        onToggle(button, [this, order](bool chosen) {
            if (chosen) options_.order = order;
        });
    }

    for (QLineEdit* box : boxes_.capitals) TypeUpperCase(box);
    auto* enter = new EnterAsTabFilter(this);
    for (QLineEdit* box : boxes_.capitals) enter->watch(box);
    // These are the boxes eventFilter handles. A window must register every one of them, since
    // box() throws for a missing member.
    for (QString Options::*member : {&Options::dateFrom, &Options::dateTo, &Options::closPriceDate,
                                     &Options::clientTo, &Options::expiryDate, &Options::clientFrom})
        box(member)->installEventFilter(this);
}

void NetPositionFrame::connectButtons(const Buttons& buttons) {
    connect(buttons.view, &QPushButton::clicked, this, [this] { runWithDates(&NetPositionFrame::View); });
    connect(buttons.dosPrint, &QPushButton::clicked, this, [this] { runWithDates(&NetPositionFrame::DosPrint); });
    connect(buttons.exportFile, &QPushButton::clicked, this, [this] { runWithDates(&NetPositionFrame::Export); });
    // Mail is offered by button only; the menu has no entry for it.
    connect(buttons.mail, &QPushButton::clicked, this, [this] { runWithDates(&NetPositionFrame::EMail); });
    connect(buttons.exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons.clientHelp, &QPushButton::clicked, this, &NetPositionFrame::clientHelp);
    connect(buttons.contractHelp, &QPushButton::clicked, this, &NetPositionFrame::contractHelp);
    connect(buttons.symbolHelp, &QPushButton::clicked, this, &NetPositionFrame::symbolHelp);
}

void NetPositionFrame::showOptions() {
    showing_ = true;
    const Options& o = options_;
    // Unchanged text is left alone because setText would move the cursor to the end while the user
    // is typing.
    for (const auto& [box, member] : boxes_.texts)
        if (box->text() != o.*member) box->setText(o.*member);
    for (const auto& [box, member] : boxes_.combos) {
        if (box->isEditable()) {
            box->setCurrentText(o.*member);
        } else if (box->currentText() != o.*member) {
            // findText gives -1 for a value the list does not contain, which leaves the list with
            // nothing selected while options_ keeps its value.
            box->setCurrentIndex(box->findText(o.*member));
        }
    }
    for (const auto& [button, selection] : boxes_.dates) button->setChecked(o.dates() == selection);
    for (const auto& [button, order] : boxes_.orders) button->setChecked(o.order == order);
    for (const Tick& tick : boxes_.ticks) {
        tick.box->setChecked((o.*tick.ticked)());
        if (tick.enabled) tick.box->setEnabled((o.*tick.enabled)());
    }
    for (const auto& [box, member] : boxes_.plainTicks) box->setChecked(o.*member);
    box(&Options::dateTo)->setEnabled(o.dateToEnabled());
    showing_ = false;
}

// Acts beside the boxes' own focus handling and does not swallow the event: each path here returns
// false or defers to QDialog.
bool NetPositionFrame::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* const dateFrom = box(&Options::dateFrom);
    QLineEdit* const dateTo = box(&Options::dateTo);
    QLineEdit* const closPriceDate = box(&Options::closPriceDate);
    QLineEdit* const clientFrom = box(&Options::clientFrom);
    QLineEdit* const clientTo = box(&Options::clientTo);
    if (event->type() == QEvent::FocusIn &&
        (watched == dateFrom || watched == dateTo || watched == closPriceDate || watched == clientFrom))
        SelectAllText(static_cast<QLineEdit*>(watched));
    if (event->type() == QEvent::FocusOut && LeftByUser(event)) {
        if (watched == dateFrom) leaveDateFrom();
        if (watched == dateTo) leaveDateTo();
        if (watched == closPriceDate || watched == box(&Options::expiryDate))
            FixDateBox(s_, static_cast<QLineEdit*>(watched));
        if (watched == clientFrom || watched == clientTo) {
            auto* client = static_cast<QLineEdit*>(watched);
            // A refused code stops here, before it can be copied into the upper box. An empty
            // lower box is accepted and empties the upper one too.
            if (clientBoxRefuses(client)) return false;
            // One typed client gives a range of that one client; the upper box can then widen it.
            if (client == clientFrom) clientTo->setText(clientFrom->text());
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool NetPositionFrame::datesRead() {
    return DateBoxesRead(s_, {box(&Options::dateFrom), box(&Options::dateTo), box(&Options::closPriceDate),
                              box(&Options::expiryDate)});
}

void NetPositionFrame::runWithDates(void (NetPositionFrame::*action)()) {
    // The action points to a virtual method, so the call reaches the derived window's override.
    if (datesRead()) (this->*action)();
}

// True means the caller must not go on: either the code is unknown or the lookup failed in the
// database. In the failure case the focus is not called back. Empty text is accepted without a
// query.
bool NetPositionFrame::clientBoxRefuses(QLineEdit* client) {
    bool known = true;
    if (!RunShowingDbError(s_, [&] { known = client->text().isEmpty() || PartyExists(s_, client->text()); }))
        return true;
    if (known) return false;
    s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
    // This can run inside the focus-out event, while the focus is still on its way to another
    // widget, so the return is requested for later.
    FocusLater(client);
    return true;
}

void NetPositionFrame::leaveDateFrom() {
    QLineEdit* const dateFrom = box(&Options::dateFrom);
    FixDateBox(s_, dateFrom);
    // Text that is still no date after the correction must not spread to the other boxes.
    if (!isDateText(dateFrom->text())) return;
    box(&Options::closPriceDate)->setText(dateFrom->text());
    // In range mode the end follows the start, so leaving Date From with 05/03/2024 makes a
    // one-day range that Date To can then extend. Setting the text raises no focus-out, so
    // leaveDateTo does not run.
    if (options_.dates() == DateSelection::DateRange) box(&Options::dateTo)->setText(dateFrom->text());
}

void NetPositionFrame::leaveDateTo() {
    QLineEdit* const dateTo = box(&Options::dateTo);
    FixDateBox(s_, dateTo);
    // The closing price date follows whichever of the two date boxes was left last with a valid
    // date.
    if (isDateText(dateTo->text())) box(&Options::closPriceDate)->setText(dateTo->text());
}

void NetPositionFrame::clientHelp() {
    // The picker hands its choice back through the session's picks, and both ends of the range
    // take that one client.
    PickClient(s_, this);
    box(&Options::clientFrom)->setText(s_.picks.clienthelp.v_client);
    box(&Options::clientTo)->setText(s_.picks.clienthelp.v_client);
}

void NetPositionFrame::contractHelp() {
    // The exchange list must be registered by the window although none of the layout helpers here
    // places it.
    s_.picks.conthelp.V_Exch = combo(&Options::exchange)->currentText();
    const QString from = box(&Options::dateFrom)->text();
    // Cuts the day, month and year out by position: 05/03/2024 gives QDate(2024, 3, 5). Empty text
    // gives zeros and so an invalid date.
    s_.picks.conthelp.v_expdate = QDate(from.mid(6, 4).toInt(), from.mid(3, 2).toInt(), from.mid(0, 2).toInt());
    RunShowingDbError(s_, [&] { conthelp::pick(s_, this); });
    box(&Options::contract)->setText(s_.picks.conthelp.v_cont);
}

void NetPositionFrame::symbolHelp() {
    RunShowingDbError(s_, [&] { PickSymbol(s_, combo(&Options::exchange)->currentText(), this); });
    box(&Options::symbol)->setText(s_.picks.symbolhelp.V_symbol);
}

void NetPositionFrame::runOverClients(const std::function<Outcome<positions::ClientsRun>()>& run,
                                      QString (*message)(const positions::ClientsRun&), QWidget* refusedBox) {
    // Stays empty when the run ends in a database error, hence the test of `done` before it is
    // read.
    std::optional<Outcome<positions::ClientsRun>> outcome;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { outcome = run(); });
    s_.ui().setBusy(false);
    // Runs after success, refusal and error alike, so the boxes show whatever state the run left
    // in options_.
    showOptions();
    if (!done) return;
    if (outcome->refused()) {
        ShowRefusal(s_.ui(), outcome->refusal());
        // The refusal names its box by Qt object name, so refusedBox needs a matching objectName
        // for the focus to move.
        if (refusedBox && outcome->refusal().field == refusedBox->objectName()) FocusLater(refusedBox);
        return;
    }
    const positions::ClientsRun& r = outcome->value();
    // A run that failed for some clients still counts as completed; the failures only turn the
    // message critical.
    s_.ui().message(message(r), "Message", r.failed.isEmpty() ? MsgIcon::Information : MsgIcon::Critical);
}

}  // namespace tarvex
