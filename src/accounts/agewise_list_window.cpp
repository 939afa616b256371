/*
 * Runs the dialog of the age-wise list: it collects the exchange, the as-on date, the filter and
 * the eight date ranges, then views, prints or exports the report. The as-on date drives the range
 * boxes, which are refilled when the window loads and when the user leaves that box; the ranges
 * can still be edited by hand afterwards. View, DosPrint and Export each take a fresh copy of the
 * boxes through fields(), so the report code never touches the widgets.
 */
#include "accounts/agewise_list_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "platform/session.h"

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

namespace tarvex {

namespace {

// The parent matters: radio buttons exclude each other within one parent, so each pair is given
// its own group box and the report type stays independent of the selection.
QRadioButton* option(QWidget* parent, const QString& name, const QString& caption) {
    auto* o = new QRadioButton(caption, parent);
    o->setObjectName(name);
    return o;
}

}  // namespace

AgeDCListFrm2::AgeDCListFrm2(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("AgeDCListFrm2");
    setWindowTitle("Agewise Debtor/Creditor List");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text1 = textBox(this, "Text1");
    Text17 = textBox(this, "Text17");
    top->addWidget(new QLabel("Exchange", this), 0, 0);
    top->addWidget(Combo1, 0, 1);
    top->addWidget(new QLabel("As On Date", this), 1, 0);
    top->addWidget(Text1, 1, 1);
    top->addWidget(new QLabel("Filter Value", this), 2, 0);
    top->addWidget(Text17, 2, 1);
    layout->addLayout(top);

    auto* type = new QGroupBox("Report Type", this);
    auto* typeRow = new QHBoxLayout(type);
    Option3 = option(type, "Option3", "Type I");
    Option4 = option(type, "Option4", "Type II");
    typeRow->addWidget(Option3);
    typeRow->addWidget(Option4);
    Option3->setChecked(true);
    auto* selection = new QGroupBox("Selection", this);
    auto* selectionRow = new QHBoxLayout(selection);
    Option1 = option(selection, "Option1", "Debtors");
    Option2 = option(selection, "Option2", "Creditors");
    selectionRow->addWidget(Option1);
    selectionRow->addWidget(Option2);
    Option1->setChecked(true);
    layout->addWidget(type);
    layout->addWidget(selection);

    auto* ranges = new QGridLayout;
    // Index i holds the box named Text(i + 2): index 0 is Text2 and index 14 is Text16.
    for (int i = 0; i < 15; ++i) rangeBoxes[static_cast<size_t>(i)] = textBox(this, QString("Text%1").arg(i + 2));
    for (int k = 0; k < 8; ++k) {
        ranges->addWidget(new QLabel(QString("Range%1").arg(k + 1), this), k, 0);
        if (k < 7) ranges->addWidget(rangeBoxes[static_cast<size_t>(2 * k)], k, 1);
        // Range k has its from box at 2k and its to box at 2k + 1. The last range has no from box,
        // so its to box moves up by one: for k = 7, 2k + 1 = 15 is capped to 14. fillRanges and
        // fields use the same mapping, and all three must change together.
        ranges->addWidget(rangeBoxes[static_cast<size_t>(std::min(2 * k + 1, 14))], k, 2);
    }
    layout->addLayout(ranges);

    auto* buttons = new QHBoxLayout;
    Command1 = captionButton(this, "Command1", "View(F11)");
    Command2 = captionButton(this, "Command2", "Dos Print(F12)");
    Command3 = captionButton(this, "Command3", "Export(F7)");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &AgeDCListFrm2::View);
    connect(Command2, &QPushButton::clicked, this, &AgeDCListFrm2::DosPrint);
    connect(Command3, &QPushButton::clicked, this, &AgeDCListFrm2::Export);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    Text1->installEventFilter(this);
    for (QLineEdit* box : rangeBoxes) box->installEventFilter(this);
    // Comes last, as load writes into boxes that must already exist.
    RunShowingDbError(s_, [this] { load(); });
}

// The date goes into Text1 before fillRanges, which computes the ranges from that box. If the
// session's exchange is not in the list, findText gives -1 and the combo is left without a
// selection.
void AgeDCListFrm2::load() {
    FillExchangeComboWithAll(s_, Combo1);
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    Text1->setText(s_.FinYearTo.toString(kDateFormat));
    fillRanges();
}

// Without a valid date the range boxes keep what they held. With one, all fifteen are overwritten,
// including ranges the user typed.
void AgeDCListFrm2::fillRanges() {
    const std::optional<QDate> asOn = DateBoxAsLeft(s_, Text1);
    if (!asOn || !asOn->isValid()) return;
    const AgeRanges r = FillAgeRanges(*asOn);
    for (int k = 0; k < 8; ++k) {
        const AgeRange& range = r[static_cast<size_t>(k)];
        if (k < 7) rangeBoxes[static_cast<size_t>(2 * k)]->setText(range.from.toString(kDateFormat));
        rangeBoxes[static_cast<size_t>(std::min(2 * k + 1, 14))]->setText(range.to.toString(kDateFormat));
    }
}

// Texts are passed on as typed, only trimmed; nothing is checked here. rangeFrom[7] stays empty
// because the eighth range has no from box.
AgeListFields AgeDCListFrm2::fields() const {
    AgeListFields f;
    f.exchange = Combo1->currentText();
    f.asOn = Text1->text().trimmed();
    f.filterValue = Text17->text().trimmed();
    f.type = Option4->isChecked() ? AgeReportType::TypeII : AgeReportType::TypeI;
    f.debtors = !Option2->isChecked();
    for (size_t k = 0; k < 8; ++k) {
        if (k < 7) f.rangeFrom[k] = rangeBoxes[2 * k]->text().trimmed();
        f.rangeTo[k] = rangeBoxes[std::min<size_t>(2 * k + 1, 14)]->text().trimmed();
    }
    return f;
}

void AgeDCListFrm2::View() {
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [this] {
        const report::Report r = ShowSTTRep(s_, fields());
        // Busy ends before the viewer opens, so the user does not work in it under the busy state.
        // The call after the block covers a failure before this point.
        s_.ui().setBusy(false);
        ShowReport(s_, r, true, this);
    });
    s_.ui().setBusy(false);
}

void AgeDCListFrm2::DosPrint() {
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [this] { STTExport(s_, fields(), true); });
    s_.ui().setBusy(false);
}

void AgeDCListFrm2::Export() {
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [this] { STTExport(s_, fields(), false); });
    s_.ui().setBusy(false);
    // Success is reported only when the export ran through, and only once busy is off.
    if (done) s_.ui().message(kAgeListExported, "Message", MsgIcon::Information);
}

// Serves Text1 and the range boxes. The cast below relies on the filter being installed on line
// edits only.
bool AgeDCListFrm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusIn) SelectAllText(Text1);
    if (LeftByUser(event)) {
        if (watched == Text1) {
            // Leaving the as-on date recomputes the ranges; leaving a range box only tidies that
            // one date. The event is then passed on, so the box still handles its own focus
            // change.
            fillRanges();
        } else {
            FixDateBox(s_, static_cast<QLineEdit*>(watched));
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarvex
