/*
 * Lets the user choose the exchange, branch, group, client range and dates, then views, exports,
 * prints or mails the portfolio, or runs the margin calculation. The report actions gather the
 * boxes through options() when they run, while the margin calculation reads its three boxes
 * directly. Only viewing uses the kept report; export and mailing pass the options on and have the
 * positions read anew. Refusals name the box at fault, which then gets the focus, and database
 * work runs inside RunShowingDbError, whose result decides whether an action goes on.
 */
#include "positions/portfolio_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

// The session is held by reference and must outlive the window. The widgets belong to their Qt
// parents and are deleted with them.
frmportfolio::frmportfolio(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("frmportfolio");
    setWindowTitle("Exposure & Portfolio Report");

    Combo1 = new QComboBox(this);
    // The object names do work here: a refusal carries the name of a box, and findChild looks it
    // up to move the focus there. Renaming a box breaks that without a compile error.
    Combo1->setObjectName("Combo1");
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Text2 = textBox(this, "Text2");
    Text6 = textBox(this, "Text6");
    Text4 = textBox(this, "Text4");
    Text1 = textBox(this, "Text1");
    Text3 = textBox(this, "Text3");
    auto* frame = new QGroupBox("Report", this);
    frame->setObjectName("Frame1");
    Option1 = new QRadioButton("Client Code", frame);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Original Code", frame);
    Option2->setObjectName("Option2");
    // Radio buttons under one parent exclude each other, so testing Option2 alone is enough to
    // know the chosen code.
    Option1->setChecked(true);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(Option1);
    frameLayout->addWidget(Option2);
    const auto check = [&](const char* name, const char* caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        return box;
    };
    Check2 = check("Check2", "Show Multiplier");
    Check3 = check("Check3", "Branch/Group/Client");
    Check1 = check("Check1", "Show Exchange");
    Check4 = check("Check4", "All Exchange");
    Command1 = captionButton(this, "Command1", "View(F11)");
    Command2 = captionButton(this, "Command2", "Dos Print(F12)");
    Command3 = captionButton(this, "Command3", "Export(F7)");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    Command5 = pictureButton(this, "Command5", QStyle::SP_FileDialogContentsView, "Client Help");
    Command6 = captionButton(this, "Command6", "Calculate Margin for Posting");
    Command7 = captionButton(this, "Command7", "Email");

    auto* layout = new QVBoxLayout(this);
    // The order of these entries is tied to the byMenu array below, which connects them by
    // position.
    OptionsMenu menu = addOptionsMenu(this, layout,
                                      {{"Client Help", Qt::Key_F3}, {"View", Qt::Key_F11}, {"Dos Print", Qt::Key_F12},
                                       {"Export", Qt::Key_F7}, {"Exit", {}}});
    auto* grid = new QGridLayout;
    // Puts the label in column 0 and up to three widgets in columns 1 to 3; a null widget leaves
    // its cell empty.
    const auto row = [&](int r, const char* name, const char* label, QWidget* a, QWidget* b = nullptr,
                         QWidget* c = nullptr) {
        grid->addWidget(plainLabel(this, name, label), r, 0);
        grid->addWidget(a, r, 1);
        if (b) grid->addWidget(b, r, 2);
        if (c) grid->addWidget(c, r, 3);
    };
    row(0, "Label1", "Exchange", Combo1);
    row(1, "Label2", "Branch", Combo2);
    row(2, "Label3", "Group", Text2);
    // Text6 is the start of the client range and Text4 its end, whatever their numbers suggest.
    row(3, "Label4", "Client", Text6, Text4, Command5);
    row(4, "Label5", "On Date", Text1);
    row(5, "Label6", "Clos. Price Date", Text3);
    layout->addLayout(grid);
    layout->addWidget(frame);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* b : {Check2, Check3, Check1, Check4}) checks->addWidget(b);
    layout->addLayout(checks);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3, Command7, Command6, Command4}) {
        // Dialog buttons are auto-default unless told otherwise, and Enter in a text box would
        // then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        // Has to follow the filling: on a list that cannot be edited, setCurrentText only selects
        // an entry already there.
        Combo1->setCurrentText(s_.exchange);
        // The blank entry goes in first so that index 0 means no branch chosen.
        Combo2->addItem(QString());
        FillBranchCombo(s_, Combo2);
        Combo2->setCurrentIndex(0);
    });
    const QString today = QDate::currentDate().toString(kDateFormat);
    Text1->setText(today);
    Text3->setText(today);

    connect(Command1, &QPushButton::clicked, this, &frmportfolio::view);
    connect(Command2, &QPushButton::clicked, this, &frmportfolio::dosPrint);
    connect(Command3, &QPushButton::clicked, this, &frmportfolio::exportFile);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command5, &QPushButton::clicked, this, &frmportfolio::pickClient);
    connect(Command6, &QPushButton::clicked, this, &frmportfolio::calculateMargin);
    connect(Command7, &QPushButton::clicked, this, &frmportfolio::email);
    // Same order as the menu entries above: Client Help, View, Dos Print, Export, Exit. The loop
    // stops at the shorter of the two lists. Going through click() means a disabled button also
    // disables its menu entry's effect.
    QPushButton* byMenu[] = {Command5, Command1, Command2, Command3, Command4};
    for (size_t i = 0; i < menu.actions.size() && i < std::size(byMenu); ++i)
        connect(menu.actions[i], &QAction::triggered, byMenu[i], &QPushButton::click);
    // eventFilter compares against these boxes, so a new rule there for another box needs that box
    // added here.
    for (QLineEdit* box : {Text1, Text3, Text2, Text6, Text4}) box->installEventFilter(this);
}

// Handles what the boxes do on entry, on typing and on leaving. Returning true swallows the event,
// which is done only for keys in the group box; the other cases still pass the event on to the
// box.
bool frmportfolio::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == Text3) {
        // Runs each time the box gets the focus, so a closing date that differs from the On Date
        // must be typed after entering it.
        Text3->setText(Text1->text());
    } else if (event->type() == QEvent::KeyPress && watched == Text2) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (!key->text().isEmpty() && key->text() != key->text().toUpper()) {
            // A typed "a" is swallowed and "A" inserted in its place, at the cursor and over any
            // selection. A key whose text has no lower case, such as "A" or "7", falls through to
            // normal handling.
            Text2->insert(key->text().toUpper());
            return true;
        }
    } else if (LeftByUser(event)) {
        if (watched == Text1 || watched == Text3) {
            FixDateBox(s_, static_cast<QLineEdit*>(watched));
        } else if (watched == Text6 && !Text6->text().isEmpty()) {
            // A known start code also becomes the end, so typing one code gives a range of that
            // client alone; a wider range needs the end typed afterwards.
            if (checkClient(Text6)) Text4->setText(Text6->text());
        } else if (watched == Text4 && !Text4->text().isEmpty() && !checkClient(Text4)) {
            FocusLater(Text4);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmportfolio::checkClient(QLineEdit* box) {
    box->setText(box->text().toUpper());
    // Stays false when the lookup fails, so a code that could not be checked counts as unknown.
    bool known = false;
    RunShowingDbError(s_, [&] { known = PartyExists(s_, box->text()); });
    if (!known) s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
    return known;
}

void frmportfolio::pickClient() {
    const auto choice = PickClient(s_, this);
    // A cancelled choice leaves both boxes as they were.
    if (!choice) return;
    Text4->setText(choice->v_client);
    Text6->setText(choice->v_client);
}

// Copies the boxes as they stand at the call, so two calls can differ if a box changes in between.
positions::PortfolioOptions frmportfolio::options() const {
    positions::PortfolioOptions o;
    o.exchange = Combo1->currentText();
    o.branch = Combo2->currentText().trimmed();
    o.group = Text2->text().trimmed();
    o.clientFrom = Text6->text().trimmed();
    o.clientTo = Text4->text().trimmed();
    o.onDate = Text1->text().trimmed();
    o.priceDate = Text3->text().trimmed();
    o.originalCode = Option2->isChecked();
    o.showMultiplier = Check2->isChecked();
    o.summary = Check3->isChecked();
    o.showExchange = Check1->isChecked();
    o.allExchange = Check4->isChecked();
    return o;
}

bool frmportfolio::show_portfolio() {
    const positions::PortfolioOptions o = options();
    // Checked before the database is touched. The same options object is then used for the report,
    // so what was checked is what is read.
    if (const auto refused = positions::PortfolioRefusal(o)) {
        ShowRefusal(s_.ui(), *refused);
        if (QWidget* box = findChild<QWidget*>(refused->field)) FocusLater(box);
        return false;
    }
    // The assignment happens only after PortfolioReport returns, so a failed read leaves the
    // earlier report in place. Callers must look at the result before using report_.
    return RunShowingDbError(s_, [&] { report_ = positions::PortfolioReport(s_, o); });
}

QString frmportfolio::portfolio_EXPORT(const QString& client) {
    QString written;
    s_.ui().setBusy(true);
    // The unqualified call is found through the namespace of its argument.
    if (PortfolioRefusal(options())) {
        // The busy state ends before show_portfolio puts up its message. The options are refused
        // there again, so no report is read.
        s_.ui().setBusy(false);
        show_portfolio();  // says why
        return {};
    }
    RunShowingDbError(s_, [&] { written = positions::PortfolioExport(s_, options(), client); });
    s_.ui().setBusy(false);
    return written;
}

void frmportfolio::view() {
    // Tested before show_portfolio, which makes the checks shared with the other report actions.
    if (Text1->text().trimmed().isEmpty()) {
        s_.ui().message("Date is Missing! ");
        return;
    }
    if (!show_portfolio()) return;
    RunShowingDbError(s_, [&] { ShowReport(s_, report_, true, this); });
}

void frmportfolio::exportFile() {
    if (!portfolio_EXPORT({}).isEmpty()) s_.ui().message("File Exported", {}, MsgIcon::Information);
}

void frmportfolio::dosPrint() {
    // StartDosPrint is handed no file name, so the export has to be written first, and an empty
    // name stops the print.
    if (portfolio_EXPORT({}).isEmpty()) return;
    RunShowingDbError(s_, StartDosPrint);
}

void frmportfolio::email() {
    if (Option2->isChecked()) {
        s_.ui().message("Report can be email only on Clientcode basis", "Validate", MsgIcon::Information);
        return;
    }
    if (const auto refused = positions::PortfolioRefusal(options())) {
        // Called for its message and focus only; the refused options keep it from reading a
        // report.
        show_portfolio();
        return;
    }
    std::vector<positions::PortfolioMailClient> clients;
    // The recipients are settled first, so a failed read or an empty list ends here with the
    // client boxes untouched.
    if (!RunShowingDbError(s_, [&] { clients = positions::PortfolioMailClients(s_, options()); })) return;
    if (clients.empty()) {
        s_.ui().message("No client with a mail address holds an open position: nothing was mailed.", "Message",
                        MsgIcon::Information);
        return;
    }
    QStringList failed;
    s_.ui().setBusy(true);
    const bool read = RunShowingDbError(
        s_, [&] { failed = positions::MailPortfolios(s_, options(), clients, defaultMailPort()); });
    s_.ui().setBusy(false);
    // Cleared only now because options() reads these boxes for the mailing above. They are cleared
    // after a failed run too.
    Text6->clear();
    Text4->clear();
    // Needed before the next test: after a failed read the list of failures is still empty and
    // would pass for success.
    if (!read) return;
    if (failed.isEmpty()) s_.ui().message("Report Emailed Successfully", "Message", MsgIcon::Information);
    else
        s_.ui().message("The report was not mailed to: " + failed.join(", "), "Message", MsgIcon::Exclamation);
}

void frmportfolio::calculateMargin() {
    // Stays empty when the calculation throws, which tells a database error, already shown, from a
    // refusal held in the outcome.
    std::optional<Outcome<positions::ExposureMarginResult>> run;
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        run.emplace(positions::CalculateExposureMargin(s_, Combo1->currentText(), Text1->text(), Text3->text()));
    });
    s_.ui().setBusy(false);
    if (!run) return;
    if (run->refused()) {
        ShowRefusal(s_.ui(), run->refusal());
        // The refusal's field is matched against the object names set in the constructor; no match
        // gives null and the focus stays.
        if (QWidget* box = findChild<QWidget*>(run->refusal().field)) FocusLater(box);
        return;
    }
    s_.ui().message("Margin Calculated Successfully", "Message", MsgIcon::Information);
    // A calculation with unpriced contracts still counts as done, so they are listed in a second
    // message after the one for success.
    if (!run->value().unpricedContracts.isEmpty())
        s_.ui().message("No closing price on " + Text3->text() + " for: " + run->value().unpricedContracts.join(", ") +
                            ". Their margin is 0.",
                        "Message", MsgIcon::Information);
}

}  // namespace tarvex
