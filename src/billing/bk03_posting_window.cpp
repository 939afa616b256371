#include "billing/bk03_posting_window.h"

#include "billing/bk03_posting.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups_window.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

BK03_Post::BK03_Post(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("BK03_Post");
    setWindowTitle("Payin/Payout Posting(BK03)");
    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout, {{"Import", Qt::Key_F9}, {"Exit", {}}});
    menu.actions[0]->setObjectName("m_import");
    menu.actions[1]->setObjectName("m_exit");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text3 = textBox(this, "Text3");
    Text4 = textBox(this, "Text4");
    TxtFileName = textBox(this, "TxtFileName");
    CmdOK1 = captionButton(this, "CmdOK1", "...");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    TypeUpperCase(Text1);
    // Enter in "Bank Code" moves to the next field.
    (new EnterAsTabFilter(this))->watch(Text1);
    Check1 = new QCheckBox("Delete Only", this);
    Check1->setObjectName("Check1");
    CmdOk = captionButton(this, "CmdOk", "Import(F9)");
    Command1 = captionButton(this, "Command1", "Exit(Esc)");

    auto* grid = new QGridLayout;
    const auto row = [&](int r, const char* name, const char* label, QWidget* box) {
        grid->addWidget(plainLabel(this, name, label), r, 0);
        grid->addWidget(box, r, 1);
    };
    row(0, "Label1", "Exchange", Combo1);
    row(1, "Label2", "Trade Date", Text3);
    row(2, "Label3", "Posting Date", Text4);
    row(3, "Label4", "File Name", TxtFileName);
    grid->addWidget(CmdOK1, 3, 2);
    row(4, "Label5", "Bank Code", Text1);
    row(5, "Label6", "Exch. Code", Text2);
    grid->addWidget(Check1, 6, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmdOk, Command1}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Combo1->setCurrentText(s_.exchange);
        Text3->setText(ServerDate(s_).toString(kDateFormat));
    });
    acceptTradeDate();
    RunShowingDbError(s_, [&] { Text2->setText(GetClearingBank(s_, Combo1->currentText())); });

    connect(CmdOK1, &QPushButton::clicked, this, &BK03_Post::chooseFile);
    connect(CmdOk, &QPushButton::clicked, this, &BK03_Post::Import);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[0], &QAction::triggered, this, &BK03_Post::Import);
    connect(menu.actions[1], &QAction::triggered, this, &QDialog::reject);
    for (QLineEdit* box : {Text3, Text4}) box->installEventFilter(this);
}

bool BK03_Post::eventFilter(QObject* watched, QEvent* event) {
    if (LeftByUser(event)) {
        if (watched == Text3) acceptTradeDate();
        else if (watched == Text4) acceptPostingDate();
    }
    return QDialog::eventFilter(watched, event);
}

bool BK03_Post::acceptTradeDate() {
    if (Text3->text().trimmed().isEmpty()) return true;
    if (!ValidDateBox(s_, Text3)) return false;
    return RunShowingDbError(s_, [&] {
        const QDate trade = QDate::fromString(Text3->text(), kDateFormat);
        if (trade.isValid()) Text4->setText(billing::Bk03PostingDate(s_, trade).toString(kDateFormat));
    });
}

bool BK03_Post::acceptPostingDate() { return Text4->text().trimmed().isEmpty() || ValidDateBox(s_, Text4); }

void BK03_Post::chooseFile() {
    const QString path = s_.ui().openFileName("Payin/Payout File", {}, {});
    if (!path.isEmpty()) TxtFileName->setText(path);
}

void BK03_Post::Import() {
    // Run by its key from a date box never left: the dates as leaving it would make them, so that a new trade date
    // never posts on the posting date of the day typed over.
    if (Text3->hasFocus() && !acceptTradeDate()) return;
    if (Text4->hasFocus() && !acceptPostingDate()) return;
    const billing::Bk03Request request{Combo1->currentText(), Text3->text(), Text4->text(), TxtFileName->text(),
                                       Text1->text(),         Text2->text(), Check1->isChecked()};
    billing::Bk03End end;
    QString fileFailure;
    const bool ran = RunShowingDbError(s_, [&] {
        try {
            end = billing::PostBk03(s_, request, [this](const QString& text) {
                return s_.ui().question(text, "Confirm", MsgIcon::None);
            });
        } catch (const billing::Bk03FileError& e) {
            fileFailure = QString::fromStdString(e.what());
        }
    });
    // A file that is no BK03 file: its own text under the program's title.
    if (!fileFailure.isEmpty()) s_.ui().message(fileFailure);
    if (!ran || end.message.text.isEmpty()) return;
    ShowRefusal(s_.ui(), end.message);
    if (QWidget* box = findChild<QWidget*>(end.message.field)) FocusLater(box);
}

}  // namespace tarvex
