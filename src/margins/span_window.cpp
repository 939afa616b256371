#include "margins/span_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "margins/span_margin_report.h"
#include "masters/clienthelp_window.h"
#include "platform/db.h"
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

// Column 0 is the grid's row header; column 7 has no heading and stays empty.
const QStringList kHeadings{"", "Code", "Name", "Symbol", "SPAN Margin", "Exposure Margin", "Total Margin", ""};
constexpr int kCode = 1, kName = 2, kSymbol = 3, kSpan = 4, kExposure = 5, kTotal = 6;

QString amountText(const Decimal& d) { return d.toText(2); }

}  // namespace

SPAN_NEW::SPAN_NEW(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("SPAN_NEW");
    setWindowTitle("Clientwise Margin");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2", 10);
    TypeUpperCase(Text2);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Text4 = textBox(this, "Text4");
    Check1 = new QCheckBox("Generate Margin for Posting", this);
    Check1->setObjectName("Check1");
    auto* grouping = new QGroupBox(this);
    Option1 = new QRadioButton("Clientwise", grouping);
    Option1->setObjectName("Option1");
    Option1->setChecked(true);
    Option2 = new QRadioButton("Symbolwise", grouping);
    Option2->setObjectName("Option2");
    auto* groupingLayout = new QHBoxLayout(grouping);
    groupingLayout->addWidget(Option1);
    groupingLayout->addWidget(Option2);
    FGrid1 = new EditGrid(this, "FGrid1", kHeadings);
    FGrid1->setColumnChars(0, 0);
    const int widths[] = {10, 20, 10, 10, 10, 10, 10};
    for (int c = 1; c <= 7; ++c) FGrid1->setColumnChars(c, widths[c - 1]);
    for (int c = kSpan; c <= 7; ++c) FGrid1->setNumberColumn(c, 2);
    for (int c = 0; c <= 7; ++c) FGrid1->setLocked(c);
    FGrid1->resetRows(1);
    Command3 = captionButton(this, "Command3", "Calculate(F9)", "Show");
    Command6 = captionButton(this, "Command6", "Show(F8)", "Show");
    Command5 = captionButton(this, "Command5", "View(F11)", "Show");
    Command4 = captionButton(this, "Command4", "Dos Print(F12)", "Show");
    Command2 = captionButton(this, "Command2", "Exit(Esc)", "Close");

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    fields->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(plainLabel(this, "Label2", "As on Date"), 0, 2);
    fields->addWidget(Text1, 0, 3);
    fields->addWidget(plainLabel(this, "Label3", "Client"), 1, 0);
    fields->addWidget(Text2, 1, 1);
    fields->addWidget(Command1, 1, 2);
    fields->addWidget(plainLabel(this, "Label4", "Near Expiry"), 1, 3);
    fields->addWidget(Text4, 1, 4);
    fields->addWidget(Check1, 2, 0, 1, 2);
    fields->addWidget(grouping, 2, 2, 1, 3);
    layout->addLayout(fields);
    layout->addWidget(FGrid1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command3, Command6, Command5, Command4, Command2}) buttons->addWidget(b);
    layout->addLayout(buttons);
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command6}) b->setAutoDefault(false);

    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    Combo1->setCurrentText("CME");

    connect(Text1, &QLineEdit::editingFinished, this, [this] { FixDateBox(s_, Text1); });
    connect(Text4, &QLineEdit::editingFinished, this, [this] { FixDateBox(s_, Text4); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(Command1, &QPushButton::clicked, this, &SPAN_NEW::pickClient);
    connect(Command3, &QPushButton::clicked, this, &SPAN_NEW::Calculate);
    connect(Command6, &QPushButton::clicked, this, &SPAN_NEW::Show);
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

void SPAN_NEW::pickClient() {
    const auto choice = PickClient(s_, this);
    if (choice) Text2->setText(choice->v_client);
}

void SPAN_NEW::Calculate() {
    const margins::ClientwiseRequest request{.exchange = Combo1->currentText().trimmed(),
                                             .asOnDate = Text1->text(),
                                             .client = Text2->text().trimmed(),
                                             .forPosting = Check1->isChecked()};
    RunShowingDbError(s_, [&] {
        const auto outcome = margins::CalculateClientwiseMargin(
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

std::optional<std::vector<margins::SpanMarginLine>> SPAN_NEW::readLines() {
    FixDateBox(s_, Text1);
    const QDate day = QDate::fromString(Text1->text(), "dd-MM-yyyy");
    if (!day.isValid()) {
        s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        FocusLater(Text1);
        return std::nullopt;
    }
    reportDay_ = day;
    return margins::ClientwiseMarginLines(s_, day, Option2->isChecked());
}

void SPAN_NEW::Show() {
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
            FGrid1->setText(r, kSpan, amountText(line.span));
            FGrid1->setText(r, kExposure, amountText(line.exposure));
            FGrid1->setText(r, kTotal, amountText(line.total));
        }
    });
}

void SPAN_NEW::showfosumm() {
    reportLines_.clear();
    if (auto lines = readLines()) reportLines_ = std::move(*lines);
}

void SPAN_NEW::fosumm_export() {
    s_.ui().setBusy(true);
    showfosumm();
    margins::SpanMarginExport(reportDay_, reportLines_);
    s_.ui().setBusy(false);
}

SpanCalculation::SpanCalculation(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("SpanCalculation");
    setWindowTitle("Span Margin Calculation");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Command2 = captionButton(this, "Command2", "Margin Calculation");
    Command3 = pictureButton(this, "Command3", QStyle::SP_DialogCloseButton);
    auto* layout = new QGridLayout(this);
    layout->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    layout->addWidget(Combo1, 0, 1);
    layout->addWidget(Command2, 1, 0, 1, 2);
    layout->addWidget(Command3, 2, 1);
    for (QPushButton* b : {Command2, Command3}) b->setAutoDefault(false);
    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    connect(Command2, &QPushButton::clicked, this, &SpanCalculation::MarginCalculation);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
}

void SpanCalculation::MarginCalculation() {
    SPAN_NEW window(s_, this);
    s_.ui().runModal(window);
}

}  // namespace tarvex
