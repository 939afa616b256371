/*
 * Runs a dialog that writes the trades of an exchange and date range to a file, narrowed by user,
 * client and group boxes. The constructor builds the controls, lays them out and then wires their
 * signals, and the boxes themselves hold the input until an export starts. Export copies them into
 * one request, passes it to reports::ExportTradeFile and shows either a refusal or the final
 * count. While the export runs, its callback feeds showCount, which shares the sinceRepaint_ timer
 * with Export to limit repainting.
 */
#include "reports/trade_export_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "masters/clienthelp_window.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "reports/trade_files.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The count is repainted at most this often, not after every line.
constexpr qint64 kRepaintMs = 250;

// Entering "User ID" asks for its list afresh.
class FocusInFilter : public QObject {
public:
    FocusInFilter(QObject* parent, std::function<void()> entered) : QObject(parent), entered_(std::move(entered)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) entered_();
        // Passes the event on instead of consuming it, so the box still takes the focus normally.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> entered_;
};

}  // namespace

TradeExp::TradeExp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("TradeExp");
    setWindowTitle("Trade File Export");
    Combo1 = comboBox(this, "Combo1", true, {"DGCX", "NDF", "DG"});
    Combo1->setCurrentText(s_.exchange);
    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Combo2 = comboBox(this, "Combo2", true);
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text6 = textBox(this, "Text6");
    for (QLineEdit* box : {Text2, Text3, Text6}) TypeUpperCase(box);
    Command4 = pictureButton(this, "Command4", QStyle::SP_FileDialogContentsView, "Client Help");
    Text4 = textBox(this, "Text4");
    Command1 = pictureButton(this, "Command1", QStyle::SP_DialogOpenButton, "Export File");
    Text5 = textBox(this, "Text5");
    Text5->setReadOnly(true);
    Command2 = captionButton(this, "Command2", "E&xport");
    Command3 = captionButton(this, "Command3", "&Exit");
    // Both calls dereference the control pointers, so they must stay after every control has been
    // created.
    layOut();
    connectControls();
}

void TradeExp::layOut() {
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    int row = 0;
    const auto add = [&](const char* label, const char* caption, QWidget* box, QWidget* button = nullptr) {
        fields->addWidget(plainLabel(this, label, caption), row, 0);
        fields->addWidget(box, row, 1);
        if (button) fields->addWidget(button, row, 2);
        ++row;
    };
    add("Label1", "Exchange", Combo1);
    add("Label2", "Date From", DTP1);
    add("Label3", "Date To", DTP2);
    add("Label4", "User ID", Combo2);
    add("Label5", "Org.ClientID", Text2);
    add("Label6", "Client Code", Text3, Command4);
    add("Label7", "Group", Text6);
    add("Label8", "Export File", Text4, Command1);
    add("Label9", "Records", Text5);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);
}

void TradeExp::connectControls() {
    EnterAsTabFilter::installOn(this);
    connect(Combo1, &QComboBox::activated, this, &TradeExp::exchangeChosen);
    // Leaving the start date sets the end date to the same day, so a longer range needs the end
    // date entered afterwards. With 3 to 7 March set, finishing an edit in the start date again
    // gives 3 to 3 March.
    connect(DTP1, &QDateEdit::editingFinished, this, [this] { DTP2->setDate(DTP1->date()); });
    Combo2->installEventFilter(new FocusInFilter(this, [this] { refillUserIds(); }));
    connect(Command4, &QPushButton::clicked, this, &TradeExp::pickClient);
    connect(Command1, &QPushButton::clicked, this, &TradeExp::pickFile);
    connect(Command2, &QPushButton::clicked, this, &TradeExp::Export);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
}

// Replaces whatever path is in the box, using the start date as it stands at that moment.
// QComboBox::activated fires only on a user's choice, so setting the exchange from code does not
// come here.
void TradeExp::exchangeChosen() {
    Text4->setText(reports::tradeExportFileName(programFolder(), Combo1->currentText(), DTP1->date()));
}

void TradeExp::refillUserIds() {
    RunShowingDbError(s_, [&] {
        const QString typed = Combo2->currentText();
        // Fetched before the list is cleared, so a query that throws leaves the old entries and
        // text in place.
        const QStringList ids = reports::tradeFileUserIds(s_, Combo1->currentText(), DTP1->date());
        Combo2->clear();
        Combo2->addItems(ids);
        // Clearing and refilling the list replaces the current text, so the user's entry is put
        // back afterwards.
        Combo2->setCurrentText(typed);
    });
}

void TradeExp::pickClient() {
    const auto choice = PickClient(s_, this);
    // A cancelled pick or an empty code keeps the client already entered.
    if (choice && !choice->v_client.isEmpty()) Text3->setText(choice->v_client);
}

void TradeExp::pickFile() {
    const QString path = s_.ui().saveFileName("Open File To Export", Text4->text(), "Csv Files (*.csv);;All Files (*.*)");
    if (!path.isEmpty()) Text4->setText(path);
}

// Counts arriving less than kRepaintMs after the last repaint are dropped unless `now` is set.
// With calls at 0, 100, 240 and 260 ms, those at 0 and 260 are shown; the first passes because
// Export invalidated the timer.
void TradeExp::showCount(long long written, bool now) {
    if (!now && sinceRepaint_.isValid() && sinceRepaint_.elapsed() < kRepaintMs) return;
    Text5->setText(QString::number(written));
    // Paints at once; a scheduled update would wait for the event loop, which is held up while the
    // export runs in this thread.
    Text5->repaint();
    sinceRepaint_.restart();
}

void TradeExp::Export() {
    const reports::TradeExportRequest request{.exchange = Combo1->currentText(),
                                              .from = DTP1->date(),
                                              .to = DTP2->date(),
                                              .userId = Combo2->currentText(),
                                              .orgClientId = Text2->text(),
                                              .clientCode = Text3->text(),
                                              .group = Text6->text(),
                                              .path = Text4->text()};
    Text5->clear();
    sinceRepaint_.invalidate();
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        const auto outcome = reports::ExportTradeFile(s_, request, [this](long long n) { showCount(n, false); });
        // Cleared before the refusal or success message, so that neither appears while the program
        // is still marked busy.
        s_.ui().setBusy(false);
        if (outcome.refused()) {
            ShowRefusal(s_.ui(), outcome.refusal());
            // The refusal names its field by the control's object name, so renaming a control here
            // can lose the focus jump; a name matching no child is skipped.
            if (QWidget* field = findChild<QWidget*>(outcome.refusal().field)) FocusLater(field);
            return;
        }
        // Forces the total out, since the last lines may fall inside the repaint interval: 1200
        // could be on display when 1234 were written.
        showCount(outcome.value(), true);
        s_.ui().message("Trades Exported Successfully", "Message", MsgIcon::Information);
    });
    // An export that throws skips the reset inside the lambda, so the busy state is cleared here
    // as well.
    s_.ui().setBusy(false);
}

}  // namespace tarvex
