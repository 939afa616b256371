#include "billing/stt_posting_window.h"

#include "billing/bill_posting.h"
#include "billing/stt_posting.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The "&Options" menu of both windows: its items repeat the two buttons.
void addProceedExit(QDialog* window, QVBoxLayout* layout, QPushButton* proceed) {
    OptionsMenu menu = addOptionsMenu(window, layout, {{"Proceed", Qt::Key_F9}, {"Exit", {}}});
    menu.actions[0]->setObjectName("m_proceed");
    menu.actions[1]->setObjectName("m_exit");
    QObject::connect(menu.actions[0], &QAction::triggered, proceed, &QPushButton::click);
    QObject::connect(menu.actions[1], &QAction::triggered, window, &QDialog::reject);
}

QHBoxLayout* buttonRow(QPushButton* proceed, QPushButton* exit) {
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {proceed, exit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    return buttons;
}

void showEnd(Session& s, QWidget* window, const billing::SttEnd& end) {
    if (end.message.text.isEmpty()) return;
    ShowRefusal(s.ui(), end.message);
    if (QWidget* box = window->findChild<QWidget*>(end.message.field)) FocusLater(box);
}

}  // namespace

STTCAL::STTCAL(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("STTCAL");
    setWindowTitle("STT Calculation");
    auto* layout = new QVBoxLayout(this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text4 = textBox(this, "Text4");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Command1 = captionButton(this, "Command1", "Proceed(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    addProceedExit(this, layout, Command1);

    auto* grid = new QGridLayout;
    grid->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    grid->addWidget(Combo1, 0, 1, 1, 2);
    grid->addWidget(plainLabel(this, "Label2", "Trade Date"), 1, 0);
    grid->addWidget(Text4, 1, 1, 1, 2);
    grid->addWidget(plainLabel(this, "Label3", "Broker Codes"), 2, 0);
    grid->addWidget(Text1, 2, 1);
    grid->addWidget(Text2, 2, 2);
    grid->addWidget(plainLabel(this, "Label4", "STT %"), 3, 0);
    grid->addWidget(Text3, 3, 1, 1, 2);
    layout->addLayout(grid);
    layout->addLayout(buttonRow(Command1, Command2));

    Text4->setText(QDate::currentDate().toString(kDateFormat));
    Text3->setText("0.0170");
    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Combo1->setCurrentText(s_.exchange);
    });

    connect(Command1, &QPushButton::clicked, this, &STTCAL::Proceed);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* box : {Text4, Text1, Text2}) box->installEventFilter(this);
}

bool STTCAL::eventFilter(QObject* watched, QEvent* event) {
    if (LeftByUser(event)) {
        if (watched == Text4) ValidDateBox(s_, Text4);
        else if (watched == Text1 || watched == Text2) acceptBrokerCode(static_cast<QLineEdit*>(watched));
    } else if (event->type() == QEvent::FocusIn && watched == Text4) {
        SelectAllText(Text4);
    }
    return QDialog::eventFilter(watched, event);
}

void STTCAL::acceptBrokerCode(QLineEdit* box) {
    if (box->text().isEmpty()) return;
    box->setText(box->text().toUpper());
    bool known = true;
    if (!RunShowingDbError(s_, [&] { known = PartyExists(s_, box->text()); })) return;
    if (known) return;
    s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
    FocusLater(box);
}

void STTCAL::Proceed() {
    const billing::SttCalculationRequest request{Combo1->currentText(), Text4->text(), Text1->text().toUpper(),
                                                 Text2->text().toUpper(), Text3->text()};
    billing::SttEnd end;
    s_.ui().setBusy(true);
    const bool ran = RunShowingDbError(s_, [&] { end = billing::CalculateStt(s_, request); });
    s_.ui().setBusy(false);
    if (ran) showEnd(s_, this, end);
}

STT_Post::STT_Post(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("STT_Post");
    setWindowTitle("CTT Posting");
    auto* layout = new QVBoxLayout(this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text4 = textBox(this, "Text4");
    Text5 = textBox(this, "Text5");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text3->setReadOnly(true);
    Check1 = new QCheckBox("Delete Only", this);
    Check1->setObjectName("Check1");
    Command1 = captionButton(this, "Command1", "Proceed(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    addProceedExit(this, layout, Command1);

    auto* grid = new QGridLayout;
    const auto row = [&](int r, const char* name, const char* label, QWidget* box) {
        grid->addWidget(plainLabel(this, name, label), r, 0);
        grid->addWidget(box, r, 1, 1, box == Text2 ? 1 : 2);
    };
    row(0, "Label1", "Exchange", Combo1);
    row(1, "Label2", "Trade Date", Text4);
    row(2, "Label3", "Posting Date", Text5);
    row(3, "Label4", "Narration", Text1);
    row(4, "Label5", "Bank A/c", Text2);
    grid->addWidget(Text3, 4, 2);
    grid->addWidget(Check1, 5, 1);
    layout->addLayout(grid);
    layout->addLayout(buttonRow(Command1, Command2));

    Text4->setText(QDate::currentDate().toString(kDateFormat));
    Text1->setText(billing::SttNarration(Text4->text()));
    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Combo1->setCurrentText(s_.exchange);
        const QDate trade = QDate::fromString(Text4->text(), kDateFormat);
        Text5->setText(billing::PostingDateOf(s_, Combo1->currentText(), trade).toString(kDateFormat));
        Text2->setText(GetClearingBank(s_, Combo1->currentText()));
        Text3->setText(GetPartyName(s_, Text2->text()));
    });

    connect(Command1, &QPushButton::clicked, this, &STT_Post::Proceed);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* box : {Text4, Text5}) box->installEventFilter(this);
}

bool STT_Post::eventFilter(QObject* watched, QEvent* event) {
    if (LeftByUser(event)) {
        if (watched == Text4) acceptTradeDate();
        else if (watched == Text5) ValidDateBox(s_, Text5);
    } else if (event->type() == QEvent::FocusIn && watched == Text4) {
        SelectAllText(Text4);
    }
    return QDialog::eventFilter(watched, event);
}

bool STT_Post::acceptTradeDate() {
    if (!ValidDateBox(s_, Text4)) return false;
    const QDate trade = QDate::fromString(Text4->text(), kDateFormat);
    if (!trade.isValid()) return true;
    const bool dated = RunShowingDbError(s_, [&] {
        Text5->setText(billing::PostingDateOf(s_, Combo1->currentText(), trade).toString(kDateFormat));
    });
    Text1->setText(billing::SttNarration(Text4->text()));
    return dated;
}

void STT_Post::Proceed() {
    // Run by its key from a date box never left: the boxes as leaving it would make them, so that a new trade date
    // never posts with the posting date and narration of the day typed over.
    if (Text4->hasFocus() && !acceptTradeDate()) return;
    if (Text5->hasFocus() && !ValidDateBox(s_, Text5)) return;
    const billing::SttPostingRequest request{Combo1->currentText(), Text4->text(), Text5->text(),
                                             Text1->text(),         Text2->text(), Check1->isChecked()};
    billing::SttEnd end;
    s_.ui().setBusy(true);
    const bool ran = RunShowingDbError(s_, [&] {
        end = billing::PostStt(s_, request, [this](const QString& q) { return s_.ui().question(q, {}, MsgIcon::None); });
    });
    s_.ui().setBusy(false);
    if (ran) showEnd(s_, this, end);
}

}  // namespace tarvex
