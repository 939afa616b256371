/*
 * A dialog that turns its boxes into a request, has ClientNet build the report and shows it in the
 * embedded viewer. The outputs form a chain: dosPrint calls exportText, which calls view, so each
 * starts from a fresh query on what the boxes hold now, and a false from one step stops the steps
 * after it. report_ carries the built report from view to exportText.
 */
#include "positions/client_net_confirmation_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/report_viewer.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "positions/client_net_confirmation.h"
#include "positions/client_net_pickers_window.h"
#include "positions/net_position_window_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


namespace tarvex {

frmclientnet::frmclientnet(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("frmclientnet");
    setWindowTitle("Client Net");
    Combo1 = comboBox(this, "Combo1");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text4 = textBox(this, "Text4");
    Text6 = textBox(this, "Text6");
    Option1 = optionButton(this, "Option1", "Client Wise");
    Option2 = optionButton(this, "Option2", "Symbol Wise");
    Option1->setChecked(true);
    Check1 = checkBox(this, "Check1", "Show Exchange Trades");
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Symbol Help");
    Command5 = pictureButton(this, "Command5", QStyle::SP_FileDialogContentsView, "Client Help");
    Command2 = captionButton(this, "Command2", "&View");
    Command6 = captionButton(this, "Command6", "E&xport");
    Command3 = captionButton(this, "Command3", "&Dos Print");
    Command4 = captionButton(this, "Command4", "&Exit");
    crv = new report::ReportViewer(s_.ui(), this);
    crv->setObjectName("crv");
    for (QLineEdit* box : {Text2, Text3, Text4, Text6}) TypeUpperCase(box);

    auto* grid = new QGridLayout;
    grid->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(plainLabel(this, "Label2", "Date From"), 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(plainLabel(this, "Label3", "To"), 1, 2);
    grid->addWidget(Text3, 1, 3);
    grid->addWidget(plainLabel(this, "Label4", "Client Code"), 2, 0);
    grid->addWidget(Text4, 2, 1);
    grid->addWidget(Command5, 2, 2);
    grid->addWidget(plainLabel(this, "Label5", "Symbol"), 3, 0);
    grid->addWidget(Text6, 3, 1);
    grid->addWidget(Command1, 3, 2);
    auto* frame = new QGroupBox("Report Selection", this);
    auto* options = new QHBoxLayout(frame);
    options->addWidget(Option1);
    options->addWidget(Option2);
    grid->addWidget(frame, 4, 0, 1, 2);
    grid->addWidget(Check1, 4, 2, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command2, Command6, Command3, Command4}) {
        // Push buttons in a QDialog start out auto-default, so Enter in a text box could click one
        // of these and, say, run the query.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(crv, 1);
    EnterAsTabFilter::installOn(this);

    ShowExchangesWithAll(s_, Combo1);
    // Comes after the list is filled: where the box takes no typing, setCurrentText selects only
    // an entry that is already there.
    Combo1->setCurrentText("NCDEX");
    Text2->setText("01-04-2006");
    Text3->setText("31-03-2007");

    connectClientNetPickers(s_, this, Combo1, Command1, Text6, Command5, Text4);
    connect(Command2, &QPushButton::clicked, this, &frmclientnet::view);
    connect(Command6, &QPushButton::clicked, this, &frmclientnet::exportText);
    connect(Command3, &QPushButton::clicked, this, &frmclientnet::dosPrint);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* box : {Text2, Text3}) box->installEventFilter(this);
}

bool frmclientnet::eventFilter(QObject* watched, QEvent* event) {
    // Each entry into Text3 replaces its text with the from date: tabbing through the defaults
    // turns 31-03-2007 into 01-04-2006, a range of one day. Qt delivers Text2's focus-out first,
    // so the copy is taken after FixDateBox has had that box.
    if (watched == Text3 && event->type() == QEvent::FocusIn) Text3->setText(Text2->text());
    if ((watched == Text2 || watched == Text3) && LeftByUser(event)) FixDateBox(s_, static_cast<QLineEdit*>(watched));
    // The event is passed on rather than consumed, so the box still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

bool frmclientnet::view() {
    // Ends before the query, so report_ and the viewer keep what they had.
    if (!DateBoxesRead(s_, {Text2, Text3})) return false;
    // The values go in by position, in the order of the struct's fields; two swapped texts would
    // still compile.
    const positions::ClientConfirmationRequest request{Combo1->currentText(), Text2->text(),         Text3->text(),
                                                       Text4->text(),         Text6->text(),         Option2->isChecked(),
                                                       Check1->isChecked()};
    BusyPointer busy(s_);
    return RunShowingDbError(s_, [&] {
        // If ClientNet fails, report_ still holds the earlier report; the false returned then
        // keeps exportText from writing that one out.
        report_ = positions::ClientNet(s_, request);
        crv->setReportSource(report_);
        crv->viewReport();
    });
}

bool frmclientnet::exportText() {
    if (!view()) return false;
    // Taken only after view has returned: view holds a BusyPointer of its own, and the hourglass
    // is one state that does not nest.
    BusyPointer busy(s_);
    // Paginated afresh from report_; no pages are taken from the viewer.
    return RunShowingDbError(s_, [&] { report::writeText(report::paginate(report_), reportTextPath()); });
}

void frmclientnet::dosPrint() {
    if (!exportText()) return;
    RunShowingDbError(s_, StartDosPrint);
}

}  // namespace tarvex
