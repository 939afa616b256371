/*
 * Collects the settings of one day's trade import, checks them in the window's thread, and runs
 * the import on a worker thread with a session and connection of its own. Proceed turns the
 * controls into a request, which goes through reader, client code and billing checks before the
 * thread starts. Progress and the final result come back as queued calls, so the controls are
 * touched in the window's thread. A non-null worker_ marks a run in progress: it bars a second run
 * and turns closing into a cancel, until finish clears it. The atomic cancel_ is the one flag both
 * threads share.
 */
#include "trades/trade_import_window.h"

#include "common/date_format.h"
#include "common/master_form_window.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/connection.h"
#include "platform/session.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The "File Type" options as they stand in the window: their names and captions, in their two rows.
struct FileTypeOption {
    // Set as the button's object name, by which findChild gets at it; renaming one breaks those
    // lookups.
    const char* name;
    // More than a label: it goes into the request as the file type, and fileTypeClicked and Browse
    // compare against it, so the text must match theirs exactly.
    const char* caption;
};
// The order here is the order on screen, not that of the option numbers.
constexpr FileTypeOption kFileTypes[] = {
    {"Option4", "Text File"}, {"Option3", "Csv File"},  {"Option6", "Text-M"},   {"Option5", "New Csv"},
    {"Option7", "TT"},        {"Option8", "New Csv-R"}, {"Option9", "Mannual"},  {"Option10", "EOS"},
    {"Option11", "NEO"},      {"Option12", "JNEW"},     {"Option13", "R"},       {"Option14", "B"},
    {"Option15", "Terminal"}, {"Option16", "Algo"},     {"Option17", "Pronto"},  {"Option18", "Greek"},
    {"Option19", "Quorva"},   {"Option20", "Open_New"}, {"Option21", "Old NCDEX Csv"},
};
// Entries 0 to 11, "Text File" to "B", fill the upper row; entry 12, "Terminal", starts the lower
// one at column 0.
constexpr int kFirstRowOptions = 12;

// Passes the run's progress to the window's thread, where the controls live.
class WindowProgress : public trades::ImportProgress {
public:
    // Keeps bare pointers to the controls and a reference to the caller's flag, so the window
    // owning them must outlive the run; its destructor waits for the thread for that reason.
    WindowProgress(QObject* window, QLabel* label, QLabel* lines, QLineEdit* staged, QLineEdit* rejected,
                   QProgressBar* bar, const std::atomic<bool>& cancel)
        : window_(window), label_(label), lines_(lines), staged_(staged), rejected_(rejected), bar_(bar),
          cancel_(cancel) {}

    void step(const QString& text) override {
        // The text is captured by value, since the label is set later, after the caller's string
        // may be gone.
        post([label = label_, text] { label->setText(text); });
    }
    void lines(int count) override {
        post([label = lines_, count] { label->setText(QString::number(count)); });
    }
    void counts(int staged, int rejected) override {
        post([s = staged_, r = rejected_, staged, rejected] {
            s->setText(QString::number(staged));
            r->setText(QString::number(rejected));
        });
    }
    void share(int done, int total) override {
        // The product is taken in 64 bits, as 100 times 30,000,000 rows would overflow an int. 250
        // of 1000 gives 25, and a total of 0 gives 0 instead of a division by zero.
        post([bar = bar_, done, total] { bar->setValue(total > 0 ? static_cast<int>(100LL * done / total) : 0); });
    }
    // Read from the run's thread while the window's thread may be setting the flag, hence the
    // atomic. Nothing is interrupted by it: a run stops where it asks.
    bool cancelled() const override { return cancel_.load(); }

private:
    // Returns without waiting for the window. Calls posted from one thread arrive in the order
    // they were made, and Qt drops those still pending when the window is destroyed, so none of
    // them reaches a deleted control.
    template <typename F>
    void post(F f) {
        QMetaObject::invokeMethod(window_, std::move(f), Qt::QueuedConnection);
    }
    QPointer<QObject> window_;
    QLabel *label_, *lines_;
    QLineEdit *staged_, *rejected_;
    QProgressBar* bar_;
    const std::atomic<bool>& cancel_;
};

}  // namespace

tradeimp::tradeimp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("tradeimp");
    setWindowTitle("Daily Trade Import");
    // Called later, on the run's thread, and it reads the sign-in details at that moment. It holds
    // the session by reference, also when copied into the thread, so that session must outlive a
    // run.
    openConnection_ = [&s] {
        return openConnection(s.comdb, s.dbuser.toLower(), s.dbPassword(), s.settings(), "tarvex-trade-import");
    };

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Text1 = NewDateBox(s_, this, "Text1");
    Text2 = textBox(this, "Text2");
    Command1 = pictureButton(this, "Command1", QStyle::SP_DirOpenIcon, "Click to Browse the file");
    Text4 = textBox(this, "Text4", 10);
    Text5 = textBox(this, "Text5", 10);
    TypeUpperCase(Text4);
    TypeUpperCase(Text5);
    Text3 = textBox(this, "Text3");
    Text6 = textBox(this, "Text6");
    Label8 = plainLabel(this, "Label8");
    Label4 = plainLabel(this, "Label4", "Imp. Records");

    auto* fields = new QGridLayout;
    // The last widget placed on each line advances the row with row++; a widget added to a line
    // has to go before that one.
    int row = 0;
    fields->addWidget(new QLabel("Exchange", this), row, 0);
    fields->addWidget(Combo1, row, 1);
    fields->addWidget(new QLabel("Trade Date", this), row, 2);
    fields->addWidget(Text1, row++, 3);
    fields->addWidget(new QLabel("File To Import", this), row, 0);
    fields->addWidget(Text2, row, 1, 1, 3);
    fields->addWidget(Command1, row++, 4);
    fields->addWidget(new QLabel("Pro Code", this), row, 0);
    fields->addWidget(Text4, row, 1);
    fields->addWidget(new QLabel("Exchange Code", this), row, 2);
    fields->addWidget(Text5, row++, 3);
    fields->addWidget(Label4, row, 0);
    fields->addWidget(Text3, row, 1);
    fields->addWidget(new QLabel("Reject Records", this), row, 2);
    fields->addWidget(Text6, row++, 3);
    fields->addWidget(new QLabel("Status", this), row, 0);
    fields->addWidget(Label8, row++, 1, 1, 3);

    auto* basis = new QGroupBox("Import Basis", this);
    auto* basisLayout = new QHBoxLayout(basis);
    Option1 = new QRadioButton("Actual", basis);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Short", basis);
    Option2->setObjectName("Option2");
    basisLayout->addWidget(Option1);
    basisLayout->addWidget(Option2);
    Option1->setChecked(true);

    auto* types = new QGroupBox("File Type", this);
    types->setObjectName("FileTypeFrame");
    auto* typesLayout = new QGridLayout(types);
    // One exclusive group over both rows, so checking any type unchecks the one before.
    auto* typeGroup = new QButtonGroup(this);
    int index = 0;
    for (const FileTypeOption& option : kFileTypes) {
        auto* button = new QRadioButton(option.caption, types);
        button->setObjectName(option.name);
        typeGroup->addButton(button);
        typesLayout->addWidget(button, index < kFirstRowOptions ? 0 : 1,
                               index < kFirstRowOptions ? index : index - kFirstRowOptions);
        fileTypes_.push_back(button);
        // Connected to clicked, which setChecked does not emit: a type set by code leaves grid2
        // shown or hidden as it was.
        connect(button, &QRadioButton::clicked, this, [this, button] { fileTypeClicked(button); });
        ++index;
    }
    // Stands as the default even if load fails on the database before it picks a type.
    findChild<QRadioButton*>("Option10")->setChecked(true);

    auto checkBox = [this](const char* name, const char* caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        return box;
    };
    Check1 = checkBox("Check1", "Calculate Brokerage");
    Check2 = checkBox("Check2", "CTCL Id Wise");
    Check3 = checkBox("Check3", "Old Format");
    Check4 = checkBox("Check4", "Software");
    Check5 = checkBox("Check5", "Odin");
    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {Check1, Check2, Check3, Check4, Check5}) checks->addWidget(box);

    grid1 = new QTableWidget(10, 1, this);
    grid1->setObjectName("grid1");
    grid1->setHorizontalHeaderLabels({"Disable Clients"});
    grid2 = new QTableWidget(10, 3, this);
    grid2->setObjectName("grid2");
    grid2->setHorizontalHeaderLabels({"Contracts", "Symbol", "Expiry"});
    auto* grids = new QHBoxLayout;
    grids->addWidget(grid1);
    grids->addWidget(grid2);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName("progressBar");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);

    auto* buttons = new QHBoxLayout;
    Command2 = captionButton(this, "Command2", "&Proceed");
    CancelButton = captionButton(this, "CancelButton", "Cancel");
    CancelButton->setEnabled(false);
    Command3 = captionButton(this, "Command3", "&Exit");
    buttons->addWidget(progressBar, 1);
    buttons->addWidget(Command2);
    buttons->addWidget(CancelButton);
    buttons->addWidget(Command3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(basis);
    layout->addWidget(types);
    layout->addLayout(checks);
    layout->addLayout(grids);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &tradeimp::Browse);
    connect(Command2, &QPushButton::clicked, this, &tradeimp::Proceed);
    // Raises the flag and no more; the controls stay as they are until the run has ended and
    // finish restores them.
    connect(CancelButton, &QPushButton::clicked, this, [this] { cancel_ = true; });
    connect(Command3, &QPushButton::clicked, this, &tradeimp::reject);
    // activated answers the user's choice and not setCurrentText, so load can set the exchange
    // without triggering a second reading of its codes.
    connect(Combo1, &QComboBox::activated, this, &tradeimp::exchangeChosen);
    for (QWidget* box : std::initializer_list<QWidget*>{Combo1, Text1, Text4, Text5}) box->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
    // Comes last, because it fills the boxes and finds the file type buttons by their names.
    load();
}

// The thread's function posts to this window and reads cancel_ through its progress object, so the
// members may not go before it ends. The wait blocks until the run notices the flag; the finish it
// posts is then dropped with the window.
tradeimp::~tradeimp() {
    if (worker_) {
        cancel_ = true;
        worker_->wait();
    }
}

// Reads one setting of an exchange, taking the row with the lowest ROW_ID. An empty string comes
// back both for a column outside the list and for an exchange without a row. Callers handle the
// DbError.
QString tradeimp::paraValue(const QString& exchange, const QString& column) {
    // A column name cannot be bound as a parameter and is joined into the SQL, so it has to be one
    // of these fixed names; the exchange is bound.
    static const QStringList readable{"COMCMID", "PROCODE", "COMPANY", "FOLDERS"};
    if (!readable.contains(column)) return {};
    const auto row = s_.con3.firstRow("SELECT " + column + " FROM " + s_.table("PARA") +
                                          " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                      {exchange});
    return row ? row->text(0) : QString();
}

void tradeimp::load() {
    Text1->setText(QDate::currentDate().toString(kDateFormat));
    try {
        const QString clearing = paraValue(s_.exchange, "COMCMID");
        const QString pro = paraValue(s_.exchange, "PROCODE");
        if (!clearing.isEmpty()) Text5->setText(clearing);
        if (!pro.isEmpty()) Text4->setText(pro);
        FillExchangeCombo(s_, Combo1);
        Combo1->setCurrentText(s_.exchange);
        // Marks whose codes the boxes hold. It is reached after both codes were read, so after a
        // failed load exchangeChosen still fetches them.
        filledFor_ = s_.exchange;
        if (s_.exchange == "CME") {
            findChild<QRadioButton*>("Option3")->setChecked(true);
            grid2->setVisible(true);
        } else {
            findChild<QRadioButton*>("Option10")->setChecked(true);
        }
        // The one firm whose clearing code is "LURM" imports only with the types "R" to "Open_New".
        if (clearing == "LURM") {
            for (QWidget* w : std::initializer_list<QWidget*>{Option1, Option2, Check2, Check3, Check4, Check5})
                w->setVisible(false);
            for (int i = 3; i <= 12; ++i) findChild<QRadioButton*>(QString("Option%1").arg(i))->setVisible(false);
            findChild<QRadioButton*>("Option21")->setVisible(false);
            // Hiding a radio button does not uncheck it, and fileTypeChosen looks at the check
            // alone, so the choice must move to a type still shown.
            findChild<QRadioButton*>("Option13")->setChecked(true);
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

// Gives the caption, not the object name; empty if no button is checked.
QString tradeimp::fileTypeChosen() const {
    for (QRadioButton* option : fileTypes_)
        if (option->isChecked()) return option->text();
    return {};
}

// A type in neither list leaves grid2 as it stands: "EOS" clicked after "TT" keeps it hidden,
// after "Mannual" keeps it shown.
void tradeimp::fileTypeClicked(QRadioButton* option) {
    static const QStringList hiding{"Csv File", "Text File", "New Csv", "Text-M", "TT"};
    static const QStringList showing{"New Csv-R", "Mannual"};
    if (hiding.contains(option->text())) grid2->setVisible(false);
    if (showing.contains(option->text())) grid2->setVisible(true);
}

// The pro code is the exchange's own, empty where it has none, so no other exchange's code stays behind.
void tradeimp::exchangeChosen() {
    const QString exchange = Combo1->currentText();
    // Choosing from the list, leaving the box and Proceed all come here; without this test each
    // call would overwrite codes the user has since typed for the same exchange.
    if (exchange == filledFor_) return;
    try {
        const QString clearing = paraValue(exchange, "COMCMID");
        // Unlike the pro code, the clearing code in the box is kept when the exchange has none of
        // its own.
        if (!clearing.isEmpty()) Text5->setText(clearing);
        Text4->setText(paraValue(exchange, "PROCODE"));
        // Set after both reads succeeded, so a database error leaves the exchange unmarked and the
        // next call tries again.
        filledFor_ = exchange;
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

// Checks the exchange's usual type, "Csv File" for CME and "EOS" for others, without changing
// whether grid2 is shown.
void tradeimp::leaveExchange() {
    findChild<QRadioButton*>(Combo1->currentText() == "CME" ? "Option3" : "Option10")->setChecked(true);
}

// True if the box holds a code found in PARTYMST. An empty box counts as unknown without a query.
// A database error also gives false, but with its own message instead of "Invalid Client Code!".
// Proceed stops on false; eventFilter ignores the result.
bool tradeimp::validClientBox(QLineEdit* box) {
    bool known = false;
    try {
        known = !box->text().isEmpty() &&
                s_.con3.firstRow("SELECT 1 FROM " + s_.table("PARTYMST") + " WHERE PAR_CODE = $1::text", {box->text()});
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return false;
    }
    if (known) return true;
    s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
    FocusLater(box);
    return false;
}

bool tradeimp::eventFilter(QObject* watched, QEvent* event) {
    if (LeftByUser(event)) {
        if (watched == Combo1) {
            leaveExchange();
            // Needed for an exchange typed by hand; for one picked from the list the codes are
            // already there and the call returns at once.
            exchangeChosen();
        }
        else if (watched == Text4 || watched == Text5) validClientBox(static_cast<QLineEdit*>(watched));
    }
    // The event is passed on in every case, so the checks above do not keep the focus from moving.
    return QDialog::eventFilter(watched, event);
}

void tradeimp::Browse() {
    const QString exchange = Combo1->currentText();
    QString folder, clearing;
    try {
        folder = paraValue(exchange, "FOLDERS");
        clearing = paraValue(exchange, "COMCMID");
        // A "Csv File" import under a clearing code other than "LURM" is set to run by CTCL id,
        // and browsing starts in the DGCX folder if one is stored, whatever exchange is selected.
        if (!clearing.isEmpty() && clearing != "LURM" && fileTypeChosen() == "Csv File") {
            Check2->setVisible(true);
            Check2->setChecked(true);
            const QString dgcxFolder = paraValue("DGCX", "FOLDERS");
            if (!dgcxFolder.isEmpty()) folder = dgcxFolder;
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    const QString chosen = s_.ui().openFileName({}, folder, {});
    // A cancelled file dialog gives an empty name, and the path entered before is kept.
    if (!chosen.isEmpty()) Text2->setText(chosen);
}

void tradeimp::Proceed() {
    // worker_ stays set until finish has handled the result, so runs cannot overlap even when this
    // is called by key while the button is disabled.
    if (worker_) return;
    // Run by its key from the date box, which was never left: its text as leaving it would make it.
    if (Text1->hasFocus() && !static_cast<DateBox*>(Text1)->check()) return;
    if (Text1->text().trimmed().isEmpty()) return;
    // An exchange typed and never left runs with its own codes, as one chosen from the list does.
    exchangeChosen();
    // A snapshot of the controls, taken here because widgets may not be read from the run's
    // thread; later edits in the window do not affect the run.
    trades::ImportRequest request;
    request.exchange = Combo1->currentText();
    request.tradeDate = Text1->text();
    request.file = Text2->text();
    request.fileType = fileTypeChosen();
    request.proCode = Text4->text();
    request.exchangeCode = Text5->text();
    request.actual = Option1->isChecked();
    request.calculateBrokerage = Check1->isChecked();
    request.ctclIdWise = Check2->isChecked();
    request.oldFormat = Check3->isChecked();
    request.software = Check4->isChecked();
    request.odin = Check5->isChecked();
    request.userId = s_.LoginUserId.isEmpty() ? s_.LoginNameUpper : s_.LoginUserId;
    // An empty name means no reader fits this exchange, type and the "Odin" and "Software" ticks.
    // Tested first, so the user is not asked about billing for a file that cannot be read.
    if (trades::DispatchReaderName(request.exchange, request.fileType, request.odin, request.software).isEmpty()) {
        s_.ui().message("No reader is built for " + request.exchange + " files of type \"" + request.fileType + "\".",
                        "Message", MsgIcon::Information);
        return;
    }
    // The account of every mirror row, and of the firm's own trades where the exchange has a pro code: a code no
    // account holds is refused as leaving its box refuses it, since leaving it alone does not stop a run.
    if (!validClientBox(Text5)) return;
    if (!Text4->text().isEmpty() && !validClientBox(Text4)) return;
    // Asked before the run begins, so no lock waits on a person.
    try {
        if (const std::optional<QDate> billed = trades::BilledOn(s_, request)) {
            const QDate day = QDate::fromString(request.tradeDate, kDateFormat);
            if (!s_.ui().question(trades::BilledDayQuestion(request.exchange, day, *billed), "Message",
                                  MsgIcon::Exclamation))
                return;
            // Set when the user has agreed to import into a billed day; a day not billed goes on
            // without a question.
            request.afterBilling = true;
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }

    Text3->setText("0");
    Text6->setText("0");
    Label4->setText("Imp. Records");
    progressBar->setValue(0);
    // Must be cleared before the thread starts, or the cancel of an earlier run would still stand
    // and stop this one.
    cancel_ = false;
    Command2->setEnabled(false);
    CancelButton->setEnabled(true);
    s_.ui().setBusy(true);

    // The run's session: the company's owner and firm, its own connection, opened and used on the run's thread.
    const QString owner = s_.USER, company = s_.CompanyName, user = s_.LoginUserId, machine = s_.MachineIp;
    const ProtectedSettings settings = s_.settings();
    auto progress = std::make_shared<WindowProgress>(this, Label8, Label4, Text3, Text6, progressBar, cancel_);
    // Everything the function needs is captured by value, and the shared pointer keeps the
    // progress object alive as long as the function. The window itself serves as the target of the
    // closing call.
    worker_ = QThread::create([this, request, owner, company, user, machine, settings, progress,
                               opener = openConnection_, pricer = pricer_] {
        trades::ImportResult result;
        // Declared before the session that is built on it, so it is destroyed after it.
        CollectingUi quiet;
        Session run(quiet, settings);
        run.CompanyName = company;
        run.LoginUserId = user;  // named to other workstations while the run holds its days
        run.MachineIp = machine;
        try {
            run.con3 = opener();
            // In the company only once open: a connection that never opened was not lost, and its failure reads as
            // sign-in's of a server not reached, without the advice to sign in again.
            run.USER = owner;
            result = trades::RunTradeImport(run, request, *progress, {opener, pricer});
        } catch (const DbError& e) {
            result = trades::FailedImport(run, e);
        } catch (const std::exception& e) {
            result.message = QString::fromStdString(e.what());
            result.caption = "Error";
            result.icon = MsgIcon::Critical;
        }
        // Queued behind the progress this thread has posted to the same window, so no late count
        // or bar position overwrites what finish shows.
        QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
    });
    worker_->start();
}

// Starts again from ten blank rows, so a longer earlier list leaves nothing behind; an empty list
// just clears the grid.
void tradeimp::listDisabledClients(const QStringList& codes) {
    grid1->clearContents();
    grid1->setRowCount(10);
    for (int i = 0; i < codes.size(); ++i) {
        // Keeps a blank row below the last code: nine codes fit the ten rows, the tenth makes it
        // eleven, and twelve codes end with thirteen.
        if (i == grid1->rowCount() - 1) grid1->setRowCount(grid1->rowCount() + 1);
        grid1->setItem(i, 0, new QTableWidgetItem(codes[i]));
    }
}

void tradeimp::listMissingContracts(const std::vector<trades::ImportResult::MissingContract>& contracts) {
    grid2->clearContents();
    grid2->setRowCount(10);
    for (int i = 0; i < static_cast<int>(contracts.size()); ++i) {
        if (i == grid2->rowCount() - 1) grid2->setRowCount(grid2->rowCount() + 1);
        const auto& c = contracts[static_cast<size_t>(i)];
        grid2->setItem(i, 0, new QTableWidgetItem(c.contract));
        grid2->setItem(i, 1, new QTableWidgetItem(c.symbol));
        // An expiry that did not become a valid date is shown as its text instead, so the row
        // still tells what was read.
        grid2->setItem(i, 2, new QTableWidgetItem(c.expiry.isValid() ? c.expiry.toString(kDateFormat) : c.expiryText));
    }
}

void tradeimp::finish(const trades::ImportResult& result) {
    if (worker_) {
        // The thread posted this call as its last act and may still be winding down; the object
        // may be deleted once it has ended. Clearing the pointer lets Proceed and reject work
        // again.
        worker_->wait();
        worker_->deleteLater();
        worker_ = nullptr;
    }
    s_.ui().setBusy(false);
    Command2->setEnabled(true);
    CancelButton->setEnabled(false);
    if (result.completed) {
        // With brokerage priced the box shows clients rather than rows: 900 rows staged and 40
        // clients priced shows 40.
        Text3->setText(QString::number(result.brokeragePriced ? result.clientsPriced : result.staged));
        Text6->setText(QString::number(result.rejected));
        listDisabledClients(result.disabledClients);
    } else {
        // The counts and the bar shown while the run worked were of rows it then rolled back: a run that booked
        // nothing imported and rejected nothing, and is not part done.
        Text3->setText("0");
        Text6->setText("0");
        progressBar->setValue(0);
    }
    // Also the list a refusal names: the contracts or client codes the masters lack.
    if (!result.missingContracts.empty()) listMissingContracts(result.missingContracts);
    // The lists below are details of the message; without a message no box appears.
    if (!result.message.isEmpty()) {
        QString text = result.message;
        // Limits each list on its own, to keep the box on the screen: 45 errors show 30 lines and
        // "... and 15 more lines", while the heading for lines passed over gives their full
        // number.
        constexpr int kShownLines = 30;
        for (int i = 0; i < result.lineErrors.size() && i < kShownLines; ++i) text += "\n" + result.lineErrors[i];
        if (result.lineErrors.size() > kShownLines)
            text += QString("\n... and %1 more lines").arg(result.lineErrors.size() - kShownLines);
        if (!result.passedOver.isEmpty()) {
            text += QString("\nLines passed over: %1").arg(result.passedOver.size());
            for (int i = 0; i < result.passedOver.size() && i < kShownLines; ++i) text += "\n" + result.passedOver[i];
            if (result.passedOver.size() > kShownLines)
                text += QString("\n... and %1 more lines").arg(result.passedOver.size() - kShownLines);
        }
        s_.ui().message(text, result.caption, result.icon);
    }
    // Emitted for failed and cancelled runs too, after the message has returned and with worker_
    // cleared, so a receiver may start the next run.
    emit importFinished();
}

// QDialog brings Escape and the title bar's close button here as well as "Exit". During a run the
// window stays open, and must be closed again once finish has run.
void tradeimp::reject() {
    // A run in progress is cancelled (and rolled back) rather than left behind a closed window.
    if (worker_) {
        cancel_ = true;
        return;
    }
    QDialog::reject();
}

}  // namespace tarvex
