/*
 * Takes the selection for the debtors and creditors list and shows, prints or exports it. fields()
 * is the one place where the controls become a DrCrFields, and each command goes through it. View
 * builds the report and opens it in a report window, while DosPrint and Export write the text file
 * through the member CODC_EXPORT, after which DosPrint starts the print script. Dates are put
 * right when the user leaves a box and checked again before a command runs.
 */
#include "accounts/debtors_creditors_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

// Appends to whatever the target already holds, without clearing it. An editable target takes over
// the source's current text even when it is not in the list; another one takes only a listed text.
void com_ex(QComboBox* target, const QComboBox* source) {
    for (int i = 0; i < source->count(); ++i) target->addItem(source->itemText(i));
    target->setCurrentText(source->currentText());
}

codrcrlist::codrcrlist(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("codrcrlist");
    setWindowTitle("Debtors / Creditors List");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"View", Qt::Key_F7},
                                             {"Dos Print", Qt::Key_F6},
                                             {"Export", Qt::Key_F5},
                                             {"Full Screen", QKeySequence("Ctrl+F")},
                                             {"Exit", {}}});
    // The indexes follow the order of the menu list above, so a new entry in its middle shifts
    // those after it.
    m_view = menu.actions[0];
    m_print = menu.actions[1];
    m_export = menu.actions[2];
    m_full = menu.actions[3];
    m_exit = menu.actions[4];
    // No viewer stands in this window: "Full Screen" keeps only its check mark.
    m_full->setCheckable(true);

    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text5 = textBox(this, "Text5");
    for (QLineEdit* box : {Text1, Text2, Text5}) TypeUpperCase(box);
    Combo1 = comboBox(this, "Combo1", true);
    // Relies on Combo1 being editable, because lineEdit() is null for a combo box that is not.
    TypeUpperCase(Combo1->lineEdit());
    Combo2 = comboBox(this, "Combo2", false);
    Combo3 = comboBox(this, "Combo3", true);
    Combo4 = comboBox(this, "Combo4", true);
    auto* grid = new QGridLayout;
    int row = 0;
    const auto add = [&](const char* label, QWidget* box) {
        grid->addWidget(new QLabel(label, this), row, 0);
        // The row moves on only with the second widget, so the label and its box share one.
        grid->addWidget(box, row++, 1);
    };
    add("On Date", Text1);
    add("Account\nGroup", Combo1);
    add("Exchange", Combo2);
    add("Branch", Combo3);
    add("Group ", Combo4);
    add("Filter Value", Text5);
    add("Margin Date", Text2);
    layout->addLayout(grid);

    auto* selection = new QGroupBox("Selection", this);
    auto* selectionRow = new QHBoxLayout(selection);
    // Qt makes radio buttons exclusive among those with the same parent. The group box as parent
    // keeps this choice independent of the one under "Order By".
    Option1 = optionButton(selection, "Option1", "Both");
    Option2 = optionButton(selection, "Option2", "Debtors");
    Option3 = optionButton(selection, "Option3", "Creditors");
    for (QRadioButton* o : {Option1, Option2, Option3}) selectionRow->addWidget(o);
    Option1->setChecked(true);
    auto* order = new QGroupBox("Order By", this);
    auto* orderRow = new QHBoxLayout(order);
    Option6 = optionButton(order, "Option6", "Branch/Client");
    Option5 = optionButton(order, "Option5", "Branch/Amount");
    orderRow->addWidget(Option6);
    orderRow->addWidget(Option5);
    Option6->setChecked(true);
    layout->addWidget(selection);
    layout->addWidget(order);
    Check2 = new QCheckBox("Include Margin", this);
    Check2->setObjectName("Check2");
    Check2->setChecked(true);
    // Read by nothing: the list has one layout, whatever the box says.
    Check1 = new QCheckBox("Branchwise Report", this);
    Check1->setObjectName("Check1");
    layout->addWidget(Check2);
    layout->addWidget(Check1);

    auto* buttons = new QHBoxLayout;
    Command1 = captionButton(this, "Command1", "&View", "View(Ctrl+S)");
    Command2 = captionButton(this, "Command2", "&Dos Print", "Dos Print(Ctrl+P)");
    Command3 = captionButton(this, "Command3", "E&xport", "Export(Ctrl+X)");
    Command4 = captionButton(this, "Command4", "&Exit", "Exit(Ctrl+E)");
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &codrcrlist::View);
    connect(m_view, &QAction::triggered, this, &codrcrlist::View);
    connect(Command2, &QPushButton::clicked, this, &codrcrlist::DosPrint);
    connect(m_print, &QAction::triggered, this, &codrcrlist::DosPrint);
    connect(Command3, &QPushButton::clicked, this, &codrcrlist::Export);
    connect(m_export, &QAction::triggered, this, &codrcrlist::Export);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_exit, &QAction::triggered, this, &QDialog::reject);
    for (QLineEdit* box : {Text1, Text2, Text5}) box->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
    // Comes last because load fills controls that must already exist. An error is shown, and the
    // window opens with what was filled until then.
    RunShowingDbError(s_, [this] { load(); });
}

void codrcrlist::load() {
    FillExchangeComboWithAll(s_, Combo2);
    // findText gives -1 when the exchange in use is not listed, which leaves the box without a
    // choice.
    Combo2->setCurrentIndex(Combo2->findText(s_.exchange));
    FillBranchCombo(s_, Combo3);
    FillGroupCombo(s_, Combo4);
    // Branch and group start with no choice, matching the empty defaults of DrCrFields.
    Combo3->setCurrentIndex(-1);
    Combo4->setCurrentIndex(-1);
    // Today's date stays when the first PARA row holds no year end.
    Text1->setText(QDate::currentDate().toString(kDateFormat));
    for (const Row& r : s_.con3.rows("SELECT DISTINCT GROUPLEVEL1 FROM " + s_.table("PARTYMST") +
                                     " WHERE COALESCE(GROUPLEVEL1, '') <> '' ORDER BY 1"))
        Combo1->addItem(r.text(0));
    const QDate yearEnd = s_.con3.scalar(FirstParaRowQuery(s_, "FINYRTO")).toDate();
    if (yearEnd.isValid()) Text1->setText(yearEnd.toString(kDateFormat));
    // Set after the groups are added, since filling an empty combo box makes its first item
    // current. The box is editable, so this text stands even when the table has no such group.
    Combo1->setCurrentText("Sundry Debtors/Creditors");
}

// Combo boxes are read by text and not by index, so a branch or group typed by hand counts like a
// listed one.
DrCrFields codrcrlist::fields() const {
    DrCrFields f;
    f.onDate = Text1->text().trimmed();
    f.marginDate = Text2->text().trimmed();
    f.subGroup = Combo1->currentText();
    f.exchange = Combo2->currentText();
    f.branch = Combo3->currentText().trimmed();
    f.clientGroup = Combo4->currentText().trimmed();
    f.filterValue = Text5->text().trimmed();
    // Option1 is not tested: "Both" is what remains when neither of the other two is checked.
    f.side = Option2->isChecked() ? BalanceSide::Debtors
                                  : (Option3->isChecked() ? BalanceSide::Creditors : BalanceSide::Both);
    f.byAmount = Option5->isChecked();
    f.includeMargin = Check2->isChecked();
    return f;
}

// The member hides the free function of the same name, hence the tarvex:: prefix. The busy state
// ends on both paths, and the exception goes on to the caller: DosPrint must not start its script,
// nor Export report success, after a failed write.
void codrcrlist::CODC_EXPORT(const QString& fileName) {
    s_.ui().setBusy(true);
    try {
        tarvex::CODC_EXPORT(s_, fields(), fileName);
    } catch (...) {
        s_.ui().setBusy(false);
        throw;
    }
    s_.ui().setBusy(false);
}

// Run by its key the focus is still in a date box, which has not been left.
bool codrcrlist::datesRead() { return DateBoxesRead(s_, {Text1, Text2}); }

void codrcrlist::View() {
    if (!datesRead()) return;
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [this] {
        const report::Report list = showdrcr(s_, fields());
        // Lifted as soon as the rows are there, so the report window does not open in the busy
        // state. The call after the wrapper covers a build that threw before reaching this line.
        s_.ui().setBusy(false);
        ShowReport(s_, list, false, this);
    });
    s_.ui().setBusy(false);
}

void codrcrlist::DosPrint() {
    // An empty "On Date" ends the command without a message, before the date boxes are checked.
    if (Text1->text().trimmed().isEmpty() || !datesRead()) return;
    RunShowingDbError(s_, [this] {
        // The empty name selects report.txt in the program's folder. The script is started only
        // once that file has been written without an exception.
        CODC_EXPORT({});
        const StartResult started = StartPrintScript(PrintScript::Print);
        // A failed start becomes an exception, so it takes the same way out as a failed export.
        if (!started.started())
            throw std::runtime_error(("The list could not be printed: " + started.error).toStdString());
    });
}

void codrcrlist::Export() {
    if (Text1->text().trimmed().isEmpty() || !datesRead()) return;
    // The message depends on the wrapper's result, so it does not follow a failed export.
    if (RunShowingDbError(s_, [this] { CODC_EXPORT({}); })) s_.ui().message(kDrCrExported, "", MsgIcon::None);
}

bool codrcrlist::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the key, so a minus cannot be typed into the filter value, which is
    // compared with amounts without their sign.
    if (watched == Text5 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Minus)
        return true;
    // The cast holds because only the two date boxes pass the test. The event still goes on to the
    // base class, so the box gets it as usual.
    if (LeftByUser(event) && (watched == Text1 || watched == Text2)) FixDateBox(s_, static_cast<QLineEdit*>(watched));
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarvex
