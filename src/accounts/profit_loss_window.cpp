/*
 * Puts up a dialog that collects an exchange, one date or a range, and an opening balance choice,
 * and turns them into the account's report. The constructor builds the widgets, ties buttons and
 * menu to the same four actions and starts in as-on mode; the two mode methods then swap labels,
 * boxes and dates. View, DosPrint and Export each read the widgets afresh through options() and
 * stop when it gives none. The last two meet in trial_exp and differ there only in the flag handed
 * to showThenWrite.
 */
#include "accounts/profit_loss_window.h"

#include "accounts/book_window.h"
#include "accounts/final_accounts_window.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/error_reporter.h"
#include "common/report_window.h"
#include "platform/report/paginator.h"
#include "platform/session.h"
#include "platform/ui_port.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

ProfitLossAc::ProfitLossAc(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("ProfitLossAc");
    setWindowTitle("Profit and Loss Account");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu =
        addBookMenu(this, layout, {QKeySequence("Ctrl+S"), QKeySequence("Ctrl+P"), QKeySequence("Ctrl+X"),
                                   QKeySequence("Ctrl+E"), false});
    nameBookMenu(menu);

    Combo1 = exchangeBoxWithAll(s_, this, "Combo1");
    auto* frame = new QGroupBox("Select ", this);
    Option1 = new QRadioButton("As On", frame);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Date Range", frame);
    Option2->setObjectName("Option2");
    auto* options = new QHBoxLayout(frame);
    options->addWidget(Option1);
    options->addWidget(Option2);
    Label2 = plainLabel(this, "Label2", "Date as on");
    Label3 = plainLabel(this, "Label3", "Date To");
    Text1 = textBox(this, "Text1", 10);
    Text2 = textBox(this, "Text2", 10);
    new DateBoxes(s_, this, {Text1, Text2});
    Check1 = new QCheckBox("Include Opening Balance", this);
    Check1->setObjectName("Check1");

    auto* grid = new QGridLayout;
    grid->addWidget(plainLabel(this, QString(), "Exchange"), 0, 0);
    grid->addWidget(Combo1, 0, 1, 1, 3);
    grid->addWidget(frame, 1, 0, 1, 4);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Text1, 2, 1);
    grid->addWidget(Label3, 2, 2);
    grid->addWidget(Text2, 2, 3);
    grid->addWidget(Check1, 3, 0, 1, 4);
    layout->addLayout(grid);
    const BookButtons buttons = addBookButtons(this, layout, kCommandNames, kAccessCaptions);
    buttons.assignTo(Command1, Command2, Command3, Command4);
    // The modes hang on clicked, which Qt emits for the user's click and not for setChecked, so
    // code that checks a button must also set the labels, boxes and dates itself.
    connect(Option1, &QRadioButton::clicked, this, &ProfitLossAc::asOnMode);
    connect(Option2, &QRadioButton::clicked, this, &ProfitLossAc::rangeMode);
    connectBookCommands(this, buttons, menu,
                        {[this] { View(); }, [this] { DosPrint(); }, [this] { Export(); }, [this] { reject(); }});
    // Checking the button here does not run asOnMode, so the next lines fill the date and hide the
    // second box by hand.
    Option1->setChecked(true);
    Text1->setText(dateText(s_.FinYearTo));
    Label3->hide();
    Text2->hide();
}

void ProfitLossAc::asOnMode() {
    Label2->setText("Date As On");
    Label3->hide();
    Text2->hide();
    Text1->setText(dateText(s_.FinYearTo));
}

void ProfitLossAc::rangeMode() {
    Label2->setText("Date From");
    Label3->show();
    Text2->show();
    // Each mode change overwrites the dates with the financial year's, so dates typed before the
    // click are lost.
    Text1->setText(dateText(s_.FinYearFrom));
    Text2->setText(dateText(s_.FinYearTo));
}

std::optional<ProfitLossOptions> ProfitLossAc::options() {
    ProfitLossOptions o;
    o.exchange = Combo1->currentText();
    o.asOn = Option1->isChecked();
    o.includeOpening = Check1->isChecked();
    if (o.asOn) {
        // Text1 changes meaning with the mode: the end date here, the start date in a range. The
        // hidden Text2 is not read, and from stays unset.
        o.to = dateIn(Text1);
    } else {
        o.from = dateIn(Text1);
        o.to = dateIn(Text2);
    }
    if (!o.to.isValid() || (!o.asOn && !o.from.isValid())) {
        s_.ui().message(kDateInvalidOrBlank, "Message", MsgIcon::None);
        return std::nullopt;
    }
    return o;
}

bool ProfitLossAc::View() {
    const std::optional<ProfitLossOptions> o = options();
    if (!o) return false;
    return RunShowingDbError(s_, [&] { ShowReport(s_, RptProfitLossAc(s_, *o), true, this); });
}

// Shows the report, then writes it once its window is closed; nothing is written after a failure.
void ProfitLossAc::trial_exp(bool print) {
    const std::optional<ProfitLossOptions> o = options();
    if (!o) return;
    showThenWrite(s_, print, [&] {
        // One report feeds both the window and the pages, so the file holds the figures that were
        // shown even if the books change while the window is open.
        const report::Report r = RptProfitLossAc(s_, *o);
        ShowReport(s_, r, true, this);
        return report::paginate(r);
    });
}

void ProfitLossAc::Export() {
    s_.ui().setBusy(true);
    trial_exp(false);
    s_.ui().setBusy(false);
}

}  // namespace tarvex
