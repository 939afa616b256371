/*
 * Runs the dialog that the margin windows share: it builds the controls, collects a request, and
 * shows or prints the lines of a day. The derived class supplies the figures through calculate and
 * lines. Calculate only reports its outcome; the grid and the report are filled by separate reads,
 * which both go through readLines for the date check and the grouping. View and Dos Print first
 * call showfosumm, which leaves the day and its lines in reportDay_ and reportLines_ for the
 * report. Database work runs inside RunShowingDbError, so a failure ends that action and not the
 * window.
 */
#include "margins/span_margin_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "margins/span_margin_report.h"
#include "masters/clienthelp_window.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Column 0 is the grid's row header.
const QStringList kSpanHeadings{"", "Code", "Name", "Symbol", "SPAN Margin", "Exposure Margin", "Total Margin"};
// These numbers are positions in kSpanHeadings and have to move with it; buildGrid also relies on
// the amounts being the columns from kSpan onwards.
constexpr int kSpanCode = 1, kSpanName = 2, kSpanSymbol = 3, kSpan = 4, kExposure = 5, kTotal = 6;

}  // namespace

// The controls are made first, then placed, then connected, since layOut and connectControls use
// the pointers set here. calculate and lines must not be called from this constructor: the derived
// part does not exist yet and they are pure virtual here.
SpanMarginWindow::SpanMarginWindow(Session& s, QWidget* parent, const SpanMarginLook& look)
    : QDialog(parent), s_(s), clearClientOnCancel_(look.clearClientOnCancel) {
    setObjectName(look.name);
    setWindowTitle(look.title);
    // Without an exchange list Combo1 stays null, and later code tests the pointer instead of the
    // look.
    if (look.exchangeBox) Combo1 = comboBox(this, "Combo1", true);
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2", 10);
    TypeUpperCase(Text2);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Text4 = textBox(this, "Text4");
    Check1 = checkBox(this, "Check1", "Generate Margin for Posting");
    buildGrid(look.emptyLastColumn);
    Command3 = captionButton(this, "Command3", "Calculate(F9)", "Show");
    Command6 = captionButton(this, "Command6", "Show(F8)", "Show");
    Command5 = captionButton(this, "Command5", "View(F11)", "Show");
    Command4 = captionButton(this, "Command4", "Dos Print(F12)", "Show");
    Command2 = captionButton(this, "Command2", "Exit(Esc)", "Close");
    layOut(look.exchangeBox);
    if (Combo1) {
        // The list is filled before the preset below, because a list that is not editable can only
        // select an entry it already holds.
        RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
        Combo1->setCurrentText("CME");
    }
    connectControls();
}

void SpanMarginWindow::buildGrid(bool emptyLastColumn) {
    QStringList headings = kSpanHeadings;
    if (emptyLastColumn) headings << "";
    const int last = static_cast<int>(headings.size()) - 1;
    FGrid1 = new EditGrid(this, "FGrid1", headings);
    FGrid1->setColumnChars(0, 0);
    // Entry c - 1 belongs to column c, as the row header has no entry. The seventh is used only
    // when the empty last column makes last 7 instead of 6; a further column needs a further
    // width.
    const int widths[] = {10, 20, 10, 10, 10, 10, 10};
    for (int c = kSpanCode; c <= last; ++c) FGrid1->setColumnChars(c, widths[c - 1]);
    for (int c = kSpan; c <= last; ++c) FGrid1->setNumberColumn(c, 2);
    // Every column is locked, so the grid only displays and what it holds is never read back as
    // input.
    for (int c = 0; c <= last; ++c) FGrid1->setLocked(c);
    FGrid1->resetRows(1);
}

void SpanMarginWindow::layOut(bool exchangeBox) {
    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    // The two options share Frame1 as parent, which makes them exclude each other; readLines
    // therefore needs to ask only Option2.
    Option1 = optionButton(Frame1, "Option1", "Clientwise");
    Option1->setChecked(true);
    Option2 = optionButton(Frame1, "Option2", "Symbolwise");
    auto* groupingLayout = new QHBoxLayout(Frame1);
    groupingLayout->addWidget(Option1);
    groupingLayout->addWidget(Option2);

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    if (exchangeBox) {
        fields->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
        fields->addWidget(Combo1, 0, 1);
    }
    // With an exchange list the date label and box take columns 2 and 3 of the first row,
    // otherwise 0 and 1.
    const int dateColumn = exchangeBox ? 2 : 0;
    fields->addWidget(plainLabel(this, "Label2", "As on Date"), 0, dateColumn);
    fields->addWidget(Text1, 0, dateColumn + 1);
    fields->addWidget(plainLabel(this, "Label3", "Client"), 1, 0);
    fields->addWidget(Text2, 1, 1);
    fields->addWidget(Command1, 1, 2);
    fields->addWidget(plainLabel(this, "Label4", "Near Expiry"), 1, 3);
    fields->addWidget(Text4, 1, 4);
    fields->addWidget(Check1, 2, 0, 1, 2);
    fields->addWidget(Frame1, 2, 2, 1, 3);
    layout->addLayout(fields);
    layout->addWidget(FGrid1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command3, Command6, Command5, Command4, Command2}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // Push buttons in a QDialog are auto-default, so Enter in a text box would click one of them.
    // Turning that off leaves Enter in the client box free to move the focus on.
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command6}) b->setAutoDefault(false);
}

void SpanMarginWindow::connectControls() {
    connect(Text1, &QLineEdit::editingFinished, this, [this] { FixDateBox(s_, Text1); });
    connect(Text4, &QLineEdit::editingFinished, this, [this] { FixDateBox(s_, Text4); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(Command1, &QPushButton::clicked, this, &SpanMarginWindow::pickClient);
    connect(Command3, &QPushButton::clicked, this, &SpanMarginWindow::Calculate);
    connect(Command6, &QPushButton::clicked, this, &SpanMarginWindow::Show);
    connect(Command5, &QPushButton::clicked, this, [this] {
        RunShowingDbError(s_, [&] {
            if (showfosumm()) ShowReport(s_, margins::SpanMarginRP(reportDay_, reportLines_), true, this);
        });
    });
    // The script prints the file that fosumm_export has just written, so it starts only after a
    // successful export. A failed start is the one outcome reported here.
    connect(Command4, &QPushButton::clicked, this, [this] {
        RunShowingDbError(s_, [&] {
            if (!fosumm_export()) return;
            const StartResult started = StartPrintScript(PrintScript::Print, reportTextPath());
            if (started.outcome == StartResult::Failed) s_.ui().message(started.error, "Error", MsgIcon::Critical);
        });
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void SpanMarginWindow::pickClient() {
    const auto choice = PickClient(s_, this);
    if (choice) {
        Text2->setText(choice->v_client);
    } else if (clearClientOnCancel_) {
        Text2->clear();
    }
}

void SpanMarginWindow::Calculate() {
    // The boxes are read once, before the calculation starts, so a question asked on the way
    // cannot change its input. The exchange is empty when there is no list.
    const Request request{.exchange = Combo1 ? Combo1->currentText().trimmed() : QString(),
                          .asOnDate = Text1->text(),
                          .client = Text2->text().trimmed(),
                          .nearExpiry = Text4->text(),
                          .forPosting = Check1->isChecked()};
    RunShowingDbError(s_, [&] {
        const auto outcome = calculate(
            request, [this](const QString& question) { return s_.ui().question(question, "Confirm", MsgIcon::Question); });
        if (outcome.refused()) {
            if (outcome.refusal().text.isEmpty()) return;  // the user kept the day's rows
            ShowRefusal(s_.ui(), outcome.refusal());
            // The refusal names its control by object name, so renaming a control breaks this
            // link. The focus is moved only after the message.
            if (QWidget* field = findChild<QWidget*>(outcome.refusal().field)) FocusLater(field);
            return;
        }
        s_.ui().message(outcome.value(), "Message", MsgIcon::Information);
    });
}

std::optional<std::vector<margins::SpanMarginLine>> SpanMarginWindow::readLines() {
    const std::optional<QDate> day = DateBoxAsLeft(s_, Text1);
    if (!day || !day->isValid()) {
        // A typed text that is no date has been refused already; an empty box is refused here.
        if (Text1->text().trimmed().isEmpty()) s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        FocusLater(Text1);
        return std::nullopt;
    }
    // Show passes through here too, so reportDay_ can be newer than reportLines_; the two belong
    // together only straight after a successful showfosumm.
    reportDay_ = *day;
    return lines(*day, Option2->isChecked());
}

void SpanMarginWindow::Show() {
    // Cleared before the read, so a refused date, an uncalculated day or a database error leaves
    // one blank row and not the figures of an earlier day.
    FGrid1->resetRows(1);
    RunShowingDbError(s_, [&] {
        const auto shown = readLines();
        if (!shown) return;
        if (shown->empty()) {
            s_.ui().message(margins::kMarginNotCalculated, "Validate", MsgIcon::Information);
            return;
        }
        FGrid1->resetRows(static_cast<int>(shown->size()));
        for (int r = 0; r < static_cast<int>(shown->size()); ++r) {
            const margins::SpanMarginLine& line = (*shown)[static_cast<size_t>(r)];
            FGrid1->setText(r, kSpanCode, line.code);
            FGrid1->setText(r, kSpanName, line.name);
            FGrid1->setText(r, kSpanSymbol, line.symbol);
            FGrid1->setText(r, kSpan, line.span.toText(2));
            FGrid1->setText(r, kExposure, line.exposure.toText(2));
            FGrid1->setText(r, kTotal, line.total.toText(2));
        }
    });
}

bool SpanMarginWindow::showfosumm() {
    // Emptied first, so that a failed read cannot leave the previous report's lines to be taken
    // for this day's.
    reportLines_.clear();
    auto read = readLines();
    if (!read) return false;
    // A day not calculated is said, as Show says it, not viewed or printed as headings alone.
    if (read->empty()) {
        s_.ui().message(margins::kMarginNotCalculated, "Validate", MsgIcon::Information);
        return false;
    }
    reportLines_ = std::move(*read);
    return true;
}

// Returns before the export when there are no lines, so an existing report.txt is then left as it
// was. The busy pointer spans both the read and the writing.
bool SpanMarginWindow::fosumm_export() {
    const BusyPointer busy(s_);
    if (!showfosumm()) return false;
    margins::SpanMarginExport(reportDay_, reportLines_);
    return true;
}

}  // namespace tarvex
