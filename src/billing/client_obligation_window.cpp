/*
 * Builds the day's obligation report from the boxes of a dialog and shows it, prints it or writes
 * it as a text file. The three actions first put the date boxes in order through datesRead(); then
 * ShowObligation() has the billing code fill report_. Viewing hands report_ to the report window,
 * while printing and exporting go through Obli_Export(), which paginates it into a file. The
 * database steps run inside RunShowingDbError, whose false result ends an action before it can use
 * an older report.
 */
#include "billing/client_obligation_window.h"

#include "billing/client_obligation.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace tarvex {

FrmClntOblg::FrmClntOblg(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("FrmClntOblg");
    setWindowTitle("Client Wise Obligation Report");
    Combo1 = comboBox(this, "Combo1");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text4 = textBox(this, "Text4");
    Text5 = textBox(this, "Text5");
    Command1 = captionButton(this, "Command1", "F3");
    Command3 = captionButton(this, "Command3", "View(F11)");
    Command4 = captionButton(this, "Command4", "Dos Print(F12)");
    Command5 = captionButton(this, "Command5", "Export(F7)");
    Command7 = captionButton(this, "Command7", "Exit(Esc)");
    TypeUpperCase(Text3);
    TypeUpperCase(Text5);

    auto* layout = new QVBoxLayout(this);
    // Exit is listed without a key because QDialog itself rejects on Esc.
    addOptionsMenu(this, layout,
                   {{"Client Help", {}, Command1},
                    {"View", Qt::Key_F11, Command3},
                    {"Dos Print", Qt::Key_F12, Command4},
                    {"Export", Qt::Key_F7, Command5},
                    {"Exit", {}, Command7}});

    auto* grid = new QGridLayout;
    grid->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(plainLabel(this, "Label2", "Trade Date"), 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(plainLabel(this, "Label3", "Closing Rate Date"), 2, 0);
    grid->addWidget(Text2, 2, 1);
    grid->addWidget(plainLabel(this, "Label4", "Client Code"), 3, 0);
    grid->addWidget(Text3, 3, 1);
    grid->addWidget(Command1, 3, 2);
    grid->addWidget(Text4, 3, 3);
    grid->addWidget(plainLabel(this, "Label5", "Group Code"), 4, 0);
    grid->addWidget(Text5, 4, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    // Push buttons in a QDialog are auto-default, so Enter pressed in a box would otherwise click
    // one of them and start a report.
    for (QPushButton* b : {Command3, Command4, Command5, Command7}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    Command1->setAutoDefault(false);
    layout->addLayout(buttons);

    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        // Always MCX on opening, whatever the firm's default exchange.
        Combo1->setCurrentText("MCX");
        // Read once, so that both boxes open on the same day, and from the server rather than the
        // workstation's clock.
        const QString today = ServerDate(s_).toString(kDateFormat);
        Text1->setText(today);
        Text2->setText(today);
    });

    connect(Command1, &QPushButton::clicked, this, &FrmClntOblg::pickClient);
    connect(Command3, &QPushButton::clicked, this, &FrmClntOblg::view);
    connect(Command4, &QPushButton::clicked, this, &FrmClntOblg::dosPrint);
    connect(Command5, &QPushButton::clicked, this, &FrmClntOblg::exportText);
    connect(Command7, &QPushButton::clicked, this, &QDialog::reject);
    // Text5 is not watched: a group code goes to the query without a lookup when its box is left.
    for (QLineEdit* box : {Text1, Text2, Text3}) box->installEventFilter(this);
}

// Tidies a box when the user leaves it. The event is still passed on to QDialog, since swallowing
// it would keep the box from handling its own loss of focus.
bool FrmClntOblg::eventFilter(QObject* watched, QEvent* event) {
    if (LeftByUser(event)) {
        if (watched == Text1 || watched == Text2) {
            FixDateBox(s_, static_cast<QLineEdit*>(watched));
        } else if (watched == Text3 && !Text3->text().trimmed().isEmpty()) {
            RunShowingDbError(s_, [&] {
                const QString code = Text3->text().trimmed();
                // An unknown code empties the name, so that the name of the client before it does
                // not stay beside the new code. The code itself remains in Text3 and still limits
                // the report.
                Text4->setText(PartyExists(s_, code) ? GetPartyName(s_, code) : QString());
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmClntOblg::pickClient() {
    // A cancelled choice leaves both boxes as they were. The name is set here because setText does
    // not make the box lose focus, so the lookup in eventFilter does not run.
    if (const std::optional<ClientChoice> choice = PickClient(s_, this)) {
        Text3->setText(choice->v_client);
        Text4->setText(choice->v_clname);
    }
}

bool FrmClntOblg::ShowObligation() {
    const billing::ObligationRequest request{Combo1->currentText(), Text1->text(), Text2->text(), Text3->text(),
                                             Text5->text()};
    // report_ is replaced only once the query has returned. After a failure it still holds the
    // report built before, so a caller must test the result before using it.
    return RunShowingDbError(s_, [&] { report_ = billing::ShowObligation(s_, request); });
}

bool FrmClntOblg::Obli_Export() {
    BusyPointer busy(s_);
    // The && keeps a failed query from writing the previous report_ to the file under the new
    // boxes. The busy pointer lasts until both steps are over.
    return ShowObligation() &&
           RunShowingDbError(s_, [&] { report::writeText(report::paginate(report_), reportTextPath()); });
}

// An action run by its key while a date box still holds what was typed reads the box as leaving it would: digits
// not yet made into a date would give a report of no day under the success message.
bool FrmClntOblg::datesRead() {
    for (QLineEdit* box : {Text1, Text2}) {
        QString text = box->text();
        // An empty box passes here; view() asks for each missing date itself.
        if (text.trimmed().isEmpty()) continue;
        // FixDateText works on a copy, so a text it refuses stays in the box as typed for the user
        // to correct.
        if (!FixDateText(s_, text)) {
            s_.ui().message("Invalid Date", QString(), MsgIcon::None);
            box->setFocus(Qt::OtherFocusReason);
            return false;
        }
        box->setText(text);
    }
    return true;
}

void FrmClntOblg::view() {
    if (!datesRead()) return;
    if (Text1->text().trimmed().isEmpty()) {
        s_.ui().message("Please Specify The Trade Date", "Validate", MsgIcon::Exclamation);
        return;
    }
    if (Text2->text().trimmed().isEmpty()) {
        s_.ui().message("Please Specify The Closing Rate Date", "Validate", MsgIcon::Exclamation);
        return;
    }
    bool built = false;
    {
        // The inner block ends the busy pointer before the report window opens.
        BusyPointer busy(s_);
        built = ShowObligation();
    }
    if (built) RunShowingDbError(s_, [&] { ShowReport(s_, report_, true, this); });
}

void FrmClntOblg::dosPrint() {
    if (!datesRead()) return;
    // StartDosPrint is handed no report, so the text file has to be written before it runs; a
    // failed export stops here and nothing is printed.
    if (!Obli_Export()) return;
    RunShowingDbError(s_, StartDosPrint);
}

void FrmClntOblg::exportText() {
    if (!datesRead()) return;
    if (Obli_Export()) s_.ui().message("Oblgation File Exported Successfully", "Message", MsgIcon::Information);
}

}  // namespace tarvex
