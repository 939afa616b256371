#include "margins/span_mcx_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/report_window.h"
#include "margins/span_margin_report.h"
#include "masters/clienthelp_window.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/session.h"

#include <QCheckBox>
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
const QStringList kHeadings{"", "Code", "Name", "Symbol", "SPAN Margin", "Exposure Margin", "Total Margin"};
constexpr int kCode = 1, kName = 2, kSymbol = 3, kSpan = 4, kExposure = 5, kTotal = 6;

}  // namespace

SPAN_MCX::SPAN_MCX(Session& s, QWidget* parent) : QDialog(parent), s_(s), work_(s) {
    setObjectName("SPAN_MCX");
    setWindowTitle("Span Calculation ( MCX )");

    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2", 10);
    TypeUpperCase(Text2);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Text4 = textBox(this, "Text4");
    Check1 = new QCheckBox("Generate Margin for Posting", this);
    Check1->setObjectName("Check1");
    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Option1 = new QRadioButton("Clientwise", Frame1);
    Option1->setObjectName("Option1");
    Option1->setChecked(true);
    Option2 = new QRadioButton("Symbolwise", Frame1);
    Option2->setObjectName("Option2");
    auto* groupingLayout = new QHBoxLayout(Frame1);
    groupingLayout->addWidget(Option1);
    groupingLayout->addWidget(Option2);
    FGrid1 = new EditGrid(this, "FGrid1", kHeadings);
    FGrid1->setColumnChars(0, 0);
    const int widths[] = {10, 20, 10, 10, 10, 10};
    for (int c = kCode; c <= kTotal; ++c) FGrid1->setColumnChars(c, widths[c - 1]);
    for (int c = kSpan; c <= kTotal; ++c) FGrid1->setNumberColumn(c, 2);
    for (int c = 0; c <= kTotal; ++c) FGrid1->setLocked(c);
    FGrid1->resetRows(1);
    Command3 = captionButton(this, "Command3", "Calculate(F9)", "Show");
    Command6 = captionButton(this, "Command6", "Show(F8)", "Show");
    Command5 = captionButton(this, "Command5", "View(F11)", "Show");
    Command4 = captionButton(this, "Command4", "Dos Print(F12)", "Show");
    Command2 = captionButton(this, "Command2", "Exit(Esc)", "Close");

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    fields->addWidget(plainLabel(this, "Label2", "As on Date"), 0, 0);
    fields->addWidget(Text1, 0, 1);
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
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command6}) b->setAutoDefault(false);

    connect(Text1, &QLineEdit::editingFinished, this, [this] { FixDateBox(s_, Text1); });
    connect(Text4, &QLineEdit::editingFinished, this, [this] { FixDateBox(s_, Text4); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(Command1, &QPushButton::clicked, this, &SPAN_MCX::pickClient);
    connect(Command3, &QPushButton::clicked, this, &SPAN_MCX::Calculate);
    connect(Command6, &QPushButton::clicked, this, &SPAN_MCX::Show);
    connect(Command5, &QPushButton::clicked, this, [this] {
        RunShowingDbError(s_, [&] {
            showfosumm();
            ShowReport(s_, margins::SpanMarginRP(reportDay_, reportLines_), true, this);
        });
    });
    connect(Command4, &QPushButton::clicked, this, [this] {
        RunShowingDbError(s_, [&] {
            fosumm_export();
            const StartResult started = StartPrintScript(PrintScript::Print, reportTextPath());
            if (started.outcome == StartResult::Failed) s_.ui().message(started.error, "Error", MsgIcon::Critical);
        });
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void SPAN_MCX::pickClient() {
    const auto choice = PickClient(s_, this);
    Text2->setText(choice ? choice->v_client : QString());
}

void SPAN_MCX::Calculate() {
    const margins::McxSpanRequest request{.asOnDate = Text1->text(),
                                          .client = Text2->text().trimmed(),
                                          .nearExpiry = Text4->text(),
                                          .forPosting = Check1->isChecked()};
    RunShowingDbError(s_, [&] {
        const auto outcome = margins::CalculateMcxSpan(
            s_, request, [this](const QString& question) { return s_.ui().question(question, "Confirm", MsgIcon::Question); });
        if (outcome.refused()) {
            if (outcome.refusal().text.isEmpty()) return;  // the user kept the day's rows
            ShowRefusal(s_.ui(), outcome.refusal());
            if (QWidget* field = findChild<QWidget*>(outcome.refusal().field)) FocusLater(field);
            return;
        }
        s_.ui().message(outcome.value(), "Message", MsgIcon::Information);
    });
}

std::optional<std::vector<margins::SpanMarginLine>> SPAN_MCX::readLines() {
    FixDateBox(s_, Text1);
    const QDate day = QDate::fromString(Text1->text(), "dd-MM-yyyy");
    if (!day.isValid()) {
        s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        FocusLater(Text1);
        return std::nullopt;
    }
    reportDay_ = day;
    return margins::McxMarginLines(s_, day, Option2->isChecked());
}

void SPAN_MCX::Show() {
    FGrid1->resetRows(1);
    RunShowingDbError(s_, [&] {
        const auto lines = readLines();
        if (!lines) return;
        if (lines->empty()) {
            s_.ui().message(margins::kMarginNotCalculated, "Validate", MsgIcon::Information);
            return;
        }
        FGrid1->resetRows(static_cast<int>(lines->size()));
        for (int r = 0; r < static_cast<int>(lines->size()); ++r) {
            const margins::SpanMarginLine& line = (*lines)[static_cast<size_t>(r)];
            FGrid1->setText(r, kCode, line.code);
            FGrid1->setText(r, kName, line.name);
            FGrid1->setText(r, kSymbol, line.symbol);
            FGrid1->setText(r, kSpan, line.span.toText(2));
            FGrid1->setText(r, kExposure, line.exposure.toText(2));
            FGrid1->setText(r, kTotal, line.total.toText(2));
        }
    });
}

void SPAN_MCX::showfosumm() {
    reportLines_.clear();
    if (auto lines = readLines()) reportLines_ = std::move(*lines);
}

void SPAN_MCX::fosumm_export() {
    s_.ui().setBusy(true);
    showfosumm();
    margins::SpanMarginExport(reportDay_, reportLines_);
    s_.ui().setBusy(false);
}

}  // namespace tarvex
