/*
 * Gathers the settings of the net position with charges in a dialog and shows, exports or prints
 * the report. options() reads the widgets afresh for a run, so no second copy of the settings is
 * kept. View hands its report to the report window, while Export and DosPrint share
 * CONETPOS_EXPORT, which writes report.txt; DosPrint then overwrites that file with plain text.
 * The three stop at once when DateBoxesRead says no, and a run's result sits in an optional that
 * stays empty on failure.
 */
#include "positions/net_position_charges_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/registered_window.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "positions/net_position_window_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

conetposNew::conetposNew(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("conetposNew");
    setWindowTitle("Net Position(conetpos.rpt)");
    Option1 = optionButton(this, "Option1", "Both");
    Option2 = optionButton(this, "Option2", "Future");
    Option3 = optionButton(this, "Option3", "Option");
    Option4 = optionButton(this, "Option4", "As on date");
    Option5 = optionButton(this, "Option5", "Date Range");
    Text1 = textBox(this, "Text1", 10);
    Command5 = captionButton(this, "Command5", "...");
    Combo1 = comboBox(this, "Combo1");
    Text2 = textBox(this, "Text2", 10);
    Text3 = textBox(this, "Text3", 10);
    Text4 = textBox(this, "Text4", 10);
    Text5 = textBox(this, "Text5", 10);
    Check1 = checkBox(this, "Check1", "Open Position only");
    Check2 = checkBox(this, "Check2", "Include BF/CF Transactions");
    Command1 = captionButton(this, "Command1", "&View");
    Command2 = captionButton(this, "Command2", "Dos Print");
    Command3 = captionButton(this, "Command3", "E&xport");
    Command4 = captionButton(this, "Command4", "&Exit");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // would then click one; here Enter is to move on to the next box.
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5}) b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    // All three index types are on view.
    auto* index = new QGroupBox("Index Type", this);
    auto* indexLayout = new QHBoxLayout(index);
    // Adding the buttons to this layout makes the group box their parent, and Qt keeps radio
    // buttons exclusive per parent. Without the two boxes, choosing a date selection would clear
    // the index type.
    for (QRadioButton* b : {Option1, Option2, Option3}) indexLayout->addWidget(b);
    frames->addWidget(index);
    auto* dates = new QGroupBox("Date Selection", this);
    auto* datesLayout = new QHBoxLayout(dates);
    for (QRadioButton* b : {Option4, Option5}) datesLayout->addWidget(b);
    frames->addWidget(dates);
    layout->addLayout(frames);
    auto* grid = new QGridLayout;
    int row = 0;
    const auto field = [&](const QString& caption, QWidget* box, int column) {
        grid->addWidget(new QLabel(caption, this), row, column);
        grid->addWidget(box, row, column + 1);
    };
    field("Client", Text1, 0);
    grid->addWidget(Command5, row, 2);
    field("Exchange", Combo1, 3);
    ++row;
    field("Business Date(Fr)", Text2, 0);
    field("Date(To)", Text3, 3);
    ++row;
    field("Clos. Price Date", Text4, 0);
    field("Expiry", Text5, 3);
    ++row;
    grid->addWidget(Check1, row, 0, 1, 2);
    grid->addWidget(Check2, row++, 3, 1, 2);
    layout->addLayout(grid);
    addButtonRow(layout, {Command1, Command2, Command3, Command4});

    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    Combo1->setCurrentText(s_.exchange);
    const QString today = QDate::currentDate().toString(kDateFormat);
    Text2->setText(today);
    Text4->setText(today);
    // setChecked below does not emit clicked, so the handlers further down do not run for the
    // opening state; Date(To) is disabled by hand to match "As on date".
    Text3->setEnabled(false);
    Text5->setEnabled(false);
    Option1->setChecked(true);
    Option4->setChecked(true);

    connect(Option4, &QRadioButton::clicked, this, [this] {
        // Cleared as well as disabled, so that options() does not pass on an end date left from an
        // earlier "Date Range".
        Text3->clear();
        Text3->setEnabled(false);
    });
    connect(Option5, &QRadioButton::clicked, this, [this] { Text3->setEnabled(true); });
    auto* enter = new EnterAsTabFilter(this);
    for (QLineEdit* box : {Text1, Text2, Text3, Text4}) {
        TypeUpperCase(box);
        enter->watch(box);
        box->installEventFilter(this);
    }
    // F3 opens the client picker, as the button beside the box does; F2 the scrip picker, without waiting and
    // read by nothing here.
    connect(new QShortcut(Qt::Key_F3, this), &QShortcut::activated, this, &conetposNew::clientHelp);
    connect(new QShortcut(Qt::Key_F2, this), &QShortcut::activated, this,
            [this] { ShowRegisteredWindow(s_, "frmscriphelp", this); });
    connect(Command5, &QPushButton::clicked, this, &conetposNew::clientHelp);
    connect(Command1, &QPushButton::clicked, this, &conetposNew::View);
    connect(Command2, &QPushButton::clicked, this, &conetposNew::DosPrint);
    connect(Command3, &QPushButton::clicked, this, &conetposNew::Export);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
}

positions::ChargesOptions conetposNew::options() const {
    positions::ChargesOptions o;
    o.exchange = Combo1->currentText();
    o.dateFrom = Text2->text();
    o.dateTo = Text3->text();
    o.closPriceDate = Text4->text();
    o.client = Text1->text();
    // Both is what remains when neither Future nor Option is checked, so Option1 itself need not
    // be asked.
    o.index = Option2->isChecked()   ? positions::IndexType::Future
              : Option3->isChecked() ? positions::IndexType::Option
                                     : positions::IndexType::Both;
    o.includeBfCf = Check2->isChecked();
    o.openOnly = Check1->isChecked();
    o.dateRange = Option5->isChecked();
    return o;
}

// Entering a watched box selects its text, so typing replaces it. Leaving a date box lets
// FixDateBox tidy the entry; Text1 is excepted because it holds a client code. The base class gets
// the event in either case, so normal focus handling goes on.
bool conetposNew::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) SelectAllText(box);
    if (box && box != Text1 && event->type() == QEvent::FocusOut && LeftByUser(event)) FixDateBox(s_, box);
    return QDialog::eventFilter(watched, event);
}

void conetposNew::clientHelp() {
    // The pick comes back through the session, not as a return value, so it must be read after
    // PickClient returns; it replaces what was typed in the box.
    PickClient(s_, this);
    Text1->setText(s_.picks.clienthelp.v_client);
}

std::optional<report::Document> conetposNew::CONETPOS_EXPORT() {
    std::optional<report::Document> doc;
    // The busy state is cleared by a plain call further down, with no guard object: it relies on
    // RunShowingDbError returning after a failure instead of throwing.
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] { doc = positions::chargesExport(s_, options()); });
    s_.ui().setBusy(false);
    return doc;
}

void conetposNew::View() {
    if (!DateBoxesRead(s_, {Text2, Text3, Text4})) return;
    std::optional<report::Report> r;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { r = positions::chargesNetposfo(s_, options()); });
    s_.ui().setBusy(false);
    // `r` is filled only when the run succeeded, so `done` guards the dereference. The busy state
    // is already off while the report window is open.
    if (done) RunShowingDbError(s_, [&] { ShowReport(s_, *r, true, this); });
}

void conetposNew::Export() {
    if (!DateBoxesRead(s_, {Text2, Text3, Text4})) return;
    if (CONETPOS_EXPORT()) s_.ui().message("File Exported", {}, MsgIcon::None);
}

void conetposNew::DosPrint() {
    if (!DateBoxesRead(s_, {Text2, Text3, Text4})) return;
    const std::optional<report::Document> doc = CONETPOS_EXPORT();
    if (!doc) return;
    // The plain text replaces the paginated text in the same file before it is printed.
    RunShowingDbError(s_, [&] {
        // Saving and printing share one guarded step: a failed save throws past StartDosPrint, so
        // the paginated text is not printed in its place.
        report::saveFileBytes(reportTextPath(), positions::plainText(*doc));
        StartDosPrint();
    });
}

void conetposNew::done(int result) {
    // accept, reject and the title bar's close all end in done(), which makes this the one place
    // for the removal. The result of remove is ignored, as the file need not exist.
    if (const std::optional<QString> file = positions::closingFilePath(s_)) QFile::remove(*file);
    QDialog::done(result);
}

}  // namespace tarvex
