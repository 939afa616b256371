/*
 * Runs the dialog that imports a clearing margin file: it proposes a path, gathers the boxes into
 * one request and shows how the import goes. Showing the dialog sets the server's date and then
 * the path; picking an exchange or leaving the date box with a valid date works the path out
 * again. Proceed hands the request to ImportMarginFile, which reports into the boxes through
 * callbacks while it runs and ends in a refusal or a closing message. The session is held by
 * reference, so it must outlive the window.
 */
#include "margins/margin_import_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups_window.h"
#include "margins/margin_import.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

frmmargin::frmmargin(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("frmmargin");
    setWindowTitle("Margin File Import");

    auto* layout = new QVBoxLayout(this);
    // The actions come back in the order of this list, so the indexes here and in the connects
    // below must follow a change to it.
    OptionsMenu menu = addOptionsMenu(this, layout, {{"Proceed", Qt::Key_F9}, {"Exit", {}}});
    menu.bar->findChild<QMenu*>()->setObjectName("m_option");
    menu.actions[0]->setObjectName("m_proceed");
    menu.actions[1]->setObjectName("m_exit");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text1 = textBox(this, "Text1");
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    // BasisOf takes any text other than "ACTUAL" as the short code, so rewording that entry alone
    // would silently switch the basis. The first entry is the one selected at the start.
    Combo2->addItems({"ACTUAL", "SHORT"});
    Text3 = textBox(this, "Text3");
    Command1 = pictureButton(this, "Command1", QStyle::SP_DirOpenIcon, "Open File to Import");
    Text4 = textBox(this, "Text4");
    Text4->setReadOnly(true);
    Check1 = new QCheckBox("Delete Previous import only", this);
    Check1->setObjectName("Check1");
    Label8 = plainLabel(this, "Label8");
    // Progress only: what it shows after an import is no account code, so it is not checked as one.
    Text2 = textBox(this, "Text2");
    Text2->setReadOnly(true);
    Command2 = captionButton(this, "Command2", "&Proceed(F9)");
    Command3 = captionButton(this, "Command3", "Exit(Esc)");

    auto* fields = new QGridLayout;
    int row = 0;
    fields->addWidget(plainLabel(this, "Label1", "Exchange"), row, 0);
    fields->addWidget(Combo1, row++, 1);
    fields->addWidget(plainLabel(this, "Label2", "Trade Date"), row, 0);
    fields->addWidget(Text1, row++, 1);
    fields->addWidget(plainLabel(this, "Label3", "Import Basis"), row, 0);
    fields->addWidget(Combo2, row++, 1);
    fields->addWidget(plainLabel(this, "Label4", "File Path"), row, 0);
    // The row is not advanced here, because the browse button added next shares it in column 2.
    fields->addWidget(Text3, row, 1);
    fields->addWidget(Command1, row++, 2);
    fields->addWidget(plainLabel(this, "Label5", "Records"), row, 0);
    fields->addWidget(Text4, row++, 1);
    fields->addWidget(Check1, row++, 1);
    fields->addWidget(Label8, row++, 0, 1, 3);
    fields->addWidget(plainLabel(this, "Label6", "Status"), row, 0);
    fields->addWidget(Text2, row++, 1, 1, 2);
    layout->addLayout(fields);
    addButtonRow(layout, {Command2, Command3});
    // Buttons in a QDialog are auto-default, so Enter could end up pressing Exit; this takes Exit
    // out of that choice.
    Command3->setAutoDefault(false);

    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    // An exchange missing from the list gives index -1: the combo then shows nothing, and the
    // session keeps its exchange.
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    if (!Combo1->currentText().isEmpty()) s_.exchange = Combo1->currentText();

    // activated fires on the user's choice and not on the setCurrentIndex above, so the first path
    // comes from showEvent.
    connect(Combo1, &QComboBox::activated, this, [this] {
        // A failure here only leaves the path as it was.
        try {
            SetImpPath();
        } catch (const DbError&) {
        }
    });
    connect(Command1, &QPushButton::clicked, this, &frmmargin::browse);
    connect(Command2, &QPushButton::clicked, this, &frmmargin::Proceed);
    connect(menu.actions[0], &QAction::triggered, this, &frmmargin::Proceed);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[1], &QAction::triggered, this, &QDialog::reject);
    Text1->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

void frmmargin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunShowingDbError(s_, [&] {
        // The date must be set first, since SetImpPath reads it from Text1. This runs at each
        // show, so a date typed earlier is replaced.
        Text1->setText(ServerDate(s_).toString(kDateFormat));
        SetImpPath();
    });
}

bool frmmargin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && LeftByUser(event)) leaveTradeDate();
    return QDialog::eventFilter(watched, event);
}

void frmmargin::leaveTradeDate() {
    if (Text1->text().isEmpty() || !ValidDateBox(s_, Text1)) return;
    RunShowingDbError(s_, [&] { SetImpPath(); });
}

// A DbError from the lookups passes through to the caller: the combo's handler drops it, the other
// two show it. When there is a proposal, it also replaces a path picked with the browse button.
void frmmargin::SetImpPath() {
    const QString exchange = Combo1->currentText();
    const auto path = margins::DefaultMarginFile(GetImportFolder(s_, exchange), GetTradingMemberId(s_, exchange),
                                                 exchange, Text1->text());
    if (path) Text3->setText(*path);
}

void frmmargin::browse() {
    const QString path = s_.ui().openFileName({}, {}, {});
    if (!path.isEmpty()) Text3->setText(path);
}

void frmmargin::Proceed() {
    margins::MarginImportRequest request;
    request.exchange = Combo1->currentText();
    request.tradeDate = Text1->text();
    request.path = Text3->text();
    request.basis = margins::BasisOf(Combo2->currentText());
    request.deleteOnly = Check1->isChecked();
    Text4->clear();
    margins::MarginImportProgress progress;
    // The import runs inside this call, so the event loop cannot redraw the boxes meanwhile;
    // repaint draws each new text at once.
    progress.label = [this](const QString& text) {
        Label8->setText(text);
        Label8->repaint();
    };
    progress.records = [this](qsizetype lines) {
        Text4->setText(QString::number(lines));
        Text4->repaint();
    };
    progress.status = [this](const QString& text) {
        Text2->setText(text);
        Text2->repaint();
    };
    RunShowingDbError(s_, [&] {
        const auto outcome = margins::ImportMarginFile(s_, request, progress);
        if (outcome.refused()) {
            const Refusal& refusal = outcome.refusal();
            ShowRefusal(s_.ui(), refusal);
            // findChild goes by object name, so the refusal's field must equal a name given in the
            // constructor. Without a match the focus is not moved.
            if (QWidget* field = findChild<QWidget*>(refusal.field)) FocusLater(field);
            return;
        }
        s_.ui().message(outcome.value().message, outcome.value().caption, MsgIcon::Information);
    });
}

}  // namespace tarvex
