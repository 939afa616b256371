#include "margins/daily_margin_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "masters/clienthelp_window.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "platform/session.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

codlymargin::codlymargin(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("codlymargin");
    setWindowTitle("Daily Margin Report(Commodity)");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->addItems({"NCDEX", "MCX"});
    Combo1->setCurrentIndex(-1);
    Text1 = textBox(this, "Text1");
    Text4 = textBox(this, "Text4");
    Text2 = textBox(this, "Text2");
    Command5 = pictureButton(this, "Command5", QStyle::SP_FileDialogContentsView, "Client Help");
    Text3 = textBox(this, "Text3");
    Command1 = captionButton(this, "Command1", "&View");
    Command2 = captionButton(this, "Command2", "&Dos Print");
    Command3 = captionButton(this, "Command3", "E&xport");
    Command4 = captionButton(this, "Command4", "&Exit");
    crv = new report::ReportViewer(s.ui(), this);
    crv->setObjectName("crv");

    auto* layout = new QVBoxLayout(this);
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(plainLabel(this, "Label1", "Exchange"));
    inputs->addWidget(Combo1);
    inputs->addWidget(plainLabel(this, "Label2", "Date"));
    inputs->addWidget(Text1);
    inputs->addWidget(plainLabel(this, "Label3", "Prev. Date"));
    inputs->addWidget(Text4);
    inputs->addWidget(plainLabel(this, "Label4", "Client"));
    inputs->addWidget(Text2);
    inputs->addWidget(Command5);
    inputs->addWidget(Text3);
    layout->addLayout(inputs);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) {
        buttons->addWidget(b);
        b->setAutoDefault(false);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(crv, 1);

    Text1->setText(QDate::currentDate().toString(kDateFormat));

    connect(Command5, &QPushButton::clicked, this, &codlymargin::pickClient);
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (!Text1->text().isEmpty()) showdlymargin();
    });
    connect(Command2, &QPushButton::clicked, this, &codlymargin::DosPrint);
    connect(Command3, &QPushButton::clicked, this, &codlymargin::dlymargin_export);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* box : {Text1, Text4, Text2}) box->installEventFilter(this);
}

bool codlymargin::eventFilter(QObject* watched, QEvent* event) {
    if (LeftByUser(event)) {
        if (watched == Text1) {
            FixDateBox(s_, Text1);
            if (isDateText(Text1->text()) && !Text1->text().isEmpty()) lookUpPreviousDate();
        } else if (watched == Text4) {
            FixDateBox(s_, Text4);
        } else if (watched == Text2) {
            Text3->setText(Text2->text());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void codlymargin::lookUpPreviousDate() {
    const QDate day = QDate::fromString(Text1->text(), kDateFormat);
    RunShowingDbError(s_, [&] {
        if (const auto previous = margins::PreviousMarginDate(s_, Combo1->currentText(), day))
            Text4->setText(previous->toString(kDateFormat));
    });
}

void codlymargin::pickClient() {
    const auto choice = PickClient(s_, this);
    if (!choice) return;
    Text2->setText(choice->v_client);
    Text3->setText(choice->v_client);
}

std::optional<margins::DailyMarginRequest> codlymargin::request() {
    margins::DailyMarginRequest r;
    r.exchange = Combo1->currentText();
    if (!margins::HasDailyMarginStatement(r.exchange)) {
        s_.ui().message("Select the Exchange: NCDEX or MCX!", "Validate", MsgIcon::Information);
        FocusLater(Combo1);
        return std::nullopt;
    }
    const auto date = [&](QLineEdit* box, QDate& out) {
        if (!ValidDateBox(s_, box)) return false;
        out = QDate::fromString(box->text(), kDateFormat);
        return true;
    };
    if (!date(Text1, r.day) || !date(Text4, r.previous)) return std::nullopt;
    // The previous date's positions come beside the day's trades: on or after the date they hold those trades.
    if (r.previous.isValid() && r.previous >= r.day) {
        s_.ui().message("Prev. Date should be before the Date!", "Validate", MsgIcon::Information);
        FocusLater(Text4);
        return std::nullopt;
    }
    r.clientFrom = Text2->text().trimmed();
    r.clientTo = Text3->text().trimmed();
    return r;
}

bool codlymargin::showdlymargin() {
    const auto r = request();
    if (!r) return false;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] {
        shown_ = margins::codailymargin(s_, *r);
        crv->setReportSource(shown_);
        crv->viewReport();
    });
    s_.ui().setBusy(false);
    return done;
}

// A report without a client row would be exported or printed as headings under a success.
bool codlymargin::refuseEmpty() {
    if (shown_.table.rowCount() > 0) return false;
    s_.ui().message("No client of " + Combo1->currentText() + " has a margin for " + Text1->text() +
                        ": nothing was exported.",
                    "Validate", MsgIcon::Information);
    return true;
}

void codlymargin::dlymargin_export() {
    if (Text1->text().isEmpty() || !showdlymargin() || refuseEmpty()) return;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { margins::dlymargin_export(shown_); });
    s_.ui().setBusy(false);
    if (done) s_.ui().message("Daily Margin Report Successfully Exported", "Information", MsgIcon::Information);
}

void codlymargin::DosPrint() {
    if (Text1->text().isEmpty() || !showdlymargin() || refuseEmpty()) return;
    RunShowingDbError(s_, [&] {
        const QString path = margins::dlymargin_export(shown_);
        const StartResult started = StartPrintScript(PrintScript::Print, path);
        if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
    });
}

}  // namespace tarvex
