/*
 * Runs the dialog that turns a set of filter boxes into a trade confirmation and sends it to the
 * viewer, a text file, the printer or the clients' mail. filters() reads the boxes anew for every
 * run. View, Export and DosPrint share showcoconf, so all three refresh the viewer; the last two
 * go on through coconf_export to the text file. EMail leaves the viewer alone and hands the
 * filters and a mail route to mailContractDateConfirmations. The inner operations let database
 * errors through, and the four actions run them inside RunShowingDbError.
 */
#include "reports/contract_date_confirmation_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups_window.h"
#include "common/registered_window.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "masters/contract_pickers_window.h"
#include "platform/db.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/smtp_mail_port.h"
#include "reports/trade_confirmation_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

SmtpRoute smtpServerRoute(const QString& server, const QString& account, const QString& password,
                          const QString& caFile) {
    SmtpSettings settings;
    settings.server = server;
    settings.account = account;
    settings.password = password;
    settings.caFile = caFile;
    auto port = std::make_unique<SmtpMailPort>(std::move(settings));
    // The plain pointer is taken before the port moves into the result; the move hands over
    // ownership but not the address, so it stays good. It lives only as long as the port does:
    // serverFailed must not be called once the route's port is destroyed.
    const SmtpMailPort* smtp = port.get();
    return {std::move(port), [smtp] { return smtp->serverFailed(); }};
}

COCONF1::COCONF1(Session& s, QWidget* parent)
    : QDialog(parent),
      smtpRoute([](const QString& server, const QString& account, const QString& password) {
          // The maker has no place for a certificate file, so caFile keeps its empty default here.
          return smtpServerRoute(server, account, password);
      }),
      s_(s) {
    setObjectName("COCONF1");
    setWindowTitle("Trade Confirmation(Contract-Date wise)");

    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Combo1 = comboBox(this, "Combo1");
    Combo2 = comboBox(this, "Combo2", true);
    Text1 = textBox(this, "Text1", 10);
    Text2 = textBox(this, "Text2", 10);
    Command3 = captionButton(this, "Command3", "...");
    Text3 = textBox(this, "Text3");
    TypeUpperCase(Text3);
    Command1 = captionButton(this, "Command1", "...");
    Text5 = textBox(this, "Text5");
    TypeUpperCase(Text5);
    Check4 = checkBox(this, "Check4", "Show Exchange");
    Check1 = checkBox(this, "Check1", "Ignore BF/CF");
    Check2 = checkBox(this, "Check2", "Page Break");
    Check3 = checkBox(this, "Check3", "Include CL Trxn.");
    Command4 = captionButton(this, "Command4", "&View");
    Command5 = captionButton(this, "Command5", "&Dos Print");
    Command6 = captionButton(this, "Command6", "E&xport");
    Command2 = captionButton(this, "Command2", "E-&Mail");
    Command8 = captionButton(this, "Command8", "&Exit");
    crv = new report::ReportViewer(s_.ui(), this);
    crv->setObjectName("crv");
    crv->setAutoFillBackground(true);  // it covers the boxes in full screen

    layout_ = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(this, layout_,
                                            {{"Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F)},
                                             {"View", QKeySequence(Qt::Key_F7)},
                                             {"Dos Print", QKeySequence(Qt::Key_F6)},
                                             {"Export", QKeySequence(Qt::Key_F5)},
                                             {"Exit", QKeySequence()}});
    // The actions come back in the order of the list above, so an item put in or moved there
    // shifts these indices.
    m_full = menu.actions[0];
    m_view = menu.actions[1];
    m_print = menu.actions[2];
    m_export = menu.actions[3];
    m_exit = menu.actions[4];
    const std::pair<QAction*, const char*> names[] = {
        {m_full, "m_full"}, {m_view, "m_view"}, {m_print, "m_print"}, {m_export, "m_export"}, {m_exit, "m_exit"}};
    for (const auto& [action, name] : names) action->setObjectName(name);
    // A checkable action flips its mark before it emits triggered, so toggleFullScreen already
    // reads the new state.
    m_full->setCheckable(true);

    auto* boxes = new QGridLayout;
    boxes->addWidget(plainLabel(this, {}, "Trade Date Range"), 0, 0);
    boxes->addWidget(DTP1, 0, 1);
    boxes->addWidget(DTP2, 0, 2);
    boxes->addWidget(plainLabel(this, {}, "Exchange"), 0, 3);
    boxes->addWidget(Combo1, 0, 4);
    boxes->addWidget(plainLabel(this, {}, "Branch"), 0, 5);
    boxes->addWidget(Combo2, 0, 6);
    boxes->addWidget(plainLabel(this, {}, "Client Code"), 1, 0);
    boxes->addWidget(Text1, 1, 1);
    auto* clientTo = new QHBoxLayout;
    clientTo->addWidget(Command3);
    clientTo->addWidget(Text2);
    boxes->addLayout(clientTo, 1, 2);
    boxes->addWidget(plainLabel(this, {}, "Contract"), 1, 3);
    auto* contract = new QHBoxLayout;
    contract->addWidget(Text3);
    contract->addWidget(Command1);
    boxes->addLayout(contract, 1, 4);
    boxes->addWidget(plainLabel(this, {}, "Group"), 1, 5);
    boxes->addWidget(Text5, 1, 6);
    auto* options = new QGroupBox("Options", this);
    auto* optionBoxes = new QHBoxLayout(options);
    for (QCheckBox* box : {Check4, Check1, Check2, Check3}) optionBoxes->addWidget(box);
    auto* lower = new QHBoxLayout;
    lower->addWidget(options);
    for (QPushButton* b : {Command4, Command5, Command6, Command2, Command8}) lower->addWidget(b);
    // Push buttons in a QDialog are auto-default, and Enter in a box would click one of them; here
    // Enter is wanted for moving between the boxes.
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command6, Command8}) b->setAutoDefault(false);
    for (QPushButton* b : {Command1, Command3}) b->setFixedWidth(twips(450));
    layout_->addLayout(boxes);
    layout_->addLayout(lower);
    layout_->addWidget(crv, 1);
    resize(twips(12120), twips(8400));

    // The blank entry goes in before the branches are read, so it is the first row, and it is
    // there to select even when the read fails.
    RunShowingDbError(s_, [this] {
        Combo2->addItem(QString());
        FillBranchCombo(s_, Combo2);
    });
    Combo2->setCurrentIndex(0);
    ShowExchangesWithAll(s_, Combo1);
    // findText gives -1 for an exchange that is not in the list, and the box then has no entry
    // chosen.
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));

    auto* enter = new EnterAsTabFilter(this);
    enter->watch(Text3);
    enter->watch(Text5);
    // DTP1, Text1 and Text2 are watched for what happens when the user leaves them, the others for
    // F2.
    for (QWidget* w : std::initializer_list<QWidget*>{DTP1, Text1, Text2, Combo1, Combo2, Text5, Command4, Command5,
                                                      Command6, Command8})
        w->installEventFilter(this);
    // The line edit inside the combo is an object of its own, whose events the filter on Combo2
    // does not see.
    Combo2->lineEdit()->installEventFilter(this);

    connect(Command3, &QPushButton::clicked, this, [this] {
        // Both ends of the range get the picked client, which narrows it to that one; without a
        // choice the boxes stay as they are.
        if (const std::optional<ClientChoice> choice = PickClient(s_, this)) {
            Text1->setText(choice->v_client);
            Text2->setText(Text1->text());
        }
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        // conthelp::pick is passed only the session and the parent, so the exchange and the date
        // have to stand in the session's picks before the call.
        s_.picks.conthelp.V_Exch = Combo1->currentText();
        s_.picks.conthelp.v_expdate = DTP1->date();
        if (const std::optional<QString> name = conthelp::pick(s_, this); name && !name->isEmpty()) Text3->setText(*name);
    });
    connect(Command4, &QPushButton::clicked, this, &COCONF1::View);
    connect(Command5, &QPushButton::clicked, this, &COCONF1::DosPrint);
    connect(Command6, &QPushButton::clicked, this, &COCONF1::Export);
    connect(Command2, &QPushButton::clicked, this, &COCONF1::EMail);
    connect(Command8, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_full, &QAction::triggered, this, &COCONF1::toggleFullScreen);
    connect(m_view, &QAction::triggered, this, &COCONF1::View);
    connect(m_print, &QAction::triggered, this, &COCONF1::DosPrint);
    connect(m_export, &QAction::triggered, this, &COCONF1::Export);
    connect(m_exit, &QAction::triggered, this, &QDialog::reject);
}

// F3 asks for a picker the system does not have: it does nothing here.
bool COCONF1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 &&
        watched != DTP1 && watched != Text1 && watched != Text2) {
        // The scrip picker, without waiting: the window takes nothing from it.
        ShowRegisteredWindow(s_, "frmscriphelp", this);
        // The key ends here: the box does not get it, and it does not travel up to keyPressEvent
        // to open the picker a second time.
        return true;
    }
    if (LeftByUser(event)) {
        // The end date follows the start date whenever the user leaves DTP1, so the range is
        // entered start first. With 5 to 9 March in the boxes, leaving DTP1 again makes it 5 to 5
        // March.
        if (watched == DTP1) DTP2->setDate(DTP1->date());
        if (watched == Text1) checkClientCodeBox(s_, Text1, Text2);
        if (watched == Text2) checkClientCodeBox(s_, Text2, nullptr);
    }
    return QDialog::eventFilter(watched, event);
}

void COCONF1::keyPressEvent(QKeyEvent* event) {
    // F2 on the window itself; the boxes that take it are watched above, the others let it pass to here.
    if (event->key() == Qt::Key_F2 && (!focusWidget() || focusWidget() == this)) {
        ShowRegisteredWindow(s_, "frmscriphelp", this);
        return;
    }
    QDialog::keyPressEvent(event);
}

reports::ConfFilters COCONF1::filters() const {
    reports::ConfFilters f;
    f.exchange = Combo1->currentText();
    f.fromDate = DTP1->date().toString(kDateFormat);
    f.toDate = DTP2->date().toString(kDateFormat);
    f.branch = Combo2->currentText();
    f.clientFrom = Text1->text();
    f.clientTo = Text2->text();
    f.contract = Text3->text();
    f.group = Text5->text();
    f.ignoreBfCf = Check1->isChecked();
    f.includeCl = Check3->isChecked();
    f.exchangeTrades = Check4->isChecked();
    // The code is looked up only while "Show Exchange" is off; with the box ticked it stays empty.
    // The lookup goes through the session, so call filters() where a database error is caught, as
    // the window's actions do.
    if (!f.exchangeTrades) f.clearingCode = reports::clearingCodeOf(s_, f.exchange);
    return f;
}

// Filters, statement, rows and report are made in that order, and the viewer is given the result
// even when it has no rows, so an earlier confirmation does not stay on show. The same report is
// returned, which lets coconf_export write what is shown without reading again.
report::Report COCONF1::showcoconf() {
    report::Report design = reports::contractDateConfirmationReport(
        reports::contractDateRows(s_, reports::contractDateStatement(s_, filters())), Check2->isChecked());
    crv->setReportSource(design);
    crv->viewReport();
    return design;
}

bool COCONF1::coconf_export() {
    const report::Report design = showcoconf();
    // Tested after the viewer is refreshed but before the file is touched: an empty selection
    // shows as empty while a text file from an earlier run stays as it was.
    if (design.table.rowCount() == 0) return false;
    report::saveFileBytes(reportTextPath(), reports::confirmationText(design));
    return true;
}

void COCONF1::toggleFullScreen() {
    if (!m_full->isChecked()) {
        // Added at the end of the layout with the stretch it had at first, the viewer returns to
        // its place below the boxes and takes the spare height.
        layout_->addWidget(crv, 1);
        return;
    }
    // Out of the layout, over the boxes: the window's width, from just below the menu to the bottom.
    layout_->removeWidget(crv);
    // QRect::bottom() is the last row inside the rectangle, hence the 1: a menu bar of height 24
    // at the top has its bottom at 23, and the free space starts at 24, before the gap is added.
    // In a window shorter than that the height below is held at 0.
    const int top = layout_->menuBar()->geometry().bottom() + 1 + twips(50);
    crv->setGeometry(0, top, width(), std::max(0, height() - top));
    crv->raise();
}

void COCONF1::View() {
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [this] {
        showcoconf();
        if (LoadExchangeParams(s_, Combo1->currentText()).ReportSize == "Maximum") m_full->trigger();
    });
    s_.ui().setBusy(false);
}

void COCONF1::Export() {
    s_.ui().setBusy(true);
    bool written = false;
    // Two flags tell three endings apart: after a database error done is false and no further
    // message follows, done without written means an empty selection, and both together mean a
    // file was written.
    const bool done = RunShowingDbError(s_, [&] { written = coconf_export(); });
    s_.ui().setBusy(false);
    if (done && !written)
        s_.ui().message("No trade confirmation in the selection: no file was written.", "Message", MsgIcon::Information);
    else if (done)
        s_.ui().message("Trade Confirmation Successfully Exported", "", MsgIcon::None);
}

void COCONF1::DosPrint() {
    s_.ui().setBusy(true);
    bool written = false;
    const bool done = RunShowingDbError(s_, [&] {
        written = coconf_export();
        // StartDosPrint is given no file name, so the text has to be written first, and an empty
        // selection must not get this far.
        if (written) StartDosPrint();
    });
    s_.ui().setBusy(false);
    if (done && !written)
        s_.ui().message("No trade confirmation in the selection: nothing was printed.", "Message", MsgIcon::Information);
}

void COCONF1::EMail() {
    QString server, account, password;
    if (!RunShowingDbError(s_, [&] {
            password = GetSmtpPassword(s_);
            account = GetSmtpUser(s_);
            server = GetSmtpServer(s_);
        }))
        return;
    // Without a server every mail would fail: the details are as incomplete as without the account.
    if (account.isEmpty() || password.isEmpty() || server.trimmed().isEmpty()) {
        s_.ui().message("SMTP Details are Incomplete!", "Validate", MsgIcon::Information);
        return;
    }
    // A second click while a run goes on would mail twice.
    Command2->setEnabled(false);
    s_.ui().setBusy(true);
    reports::ConfMailRun run;
    const bool done = RunShowingDbError(s_, [&] {
        // The route has to stay alive for the whole mail run, because serverFailed reads the port
        // that the route owns.
        SmtpRoute route = smtpRoute(server.trimmed(), account, password);
        run = reports::mailContractDateConfirmations(s_, filters(), Check2->isChecked(), *route.port,
                                                     route.serverFailed);
    });
    s_.ui().setBusy(false);
    Command2->setEnabled(true);
    // The range boxes end up on the last client the run reached, so the next action covers that
    // client alone unless the range is set again. If the run throws, its result is never assigned
    // and the boxes keep their text.
    if (!run.lastClient.isEmpty()) {
        Text1->setText(run.lastClient);
        Text2->setText(run.lastClient);
    }
    if (done) s_.ui().message(run.message(), "Message", MsgIcon::Information);
}

// Exit and Esc go through reject(), which ends in done(), so the clean-up sits here rather than in
// a button's handler. The result of the removal is ignored: a file that is not there is no
// obstacle to closing.
void COCONF1::done(int result) {
    // A file of this window's name that other versions left in the program's folder.
    if (const std::optional<QString> path = namedReportPath(s_.BRANCHNAME + "COCONF1", ".TXT")) QFile::remove(*path);
    QDialog::done(result);
}

}  // namespace tarvex
