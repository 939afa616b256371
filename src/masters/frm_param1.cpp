/*
 * Builds the parameters dialog from the table returned by paramFields(): each entry becomes a
 * caption and a control on its tab, registered in controls_ under its control name. The
 * constructor and loadRow pass loaded values to showValues, which writes them into those controls;
 * Save gathers them again through values() and sends them with the chosen exchange. When the save
 * names a control, its tab is opened and the control gets the focus. ParamDatePicker adds the
 * state of no date, which a QDateEdit cannot hold by itself.
 */
#include "masters/frm_param1.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
#include "common/lookups_window.h"
#include "common/report_msg_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Letters become capitals as they are typed or pasted; a value shown from the row stays as stored.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Accepts everything, the empty text included, and only rewrites the input through the
    // reference: "ab1" becomes "AB1".
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Creates the control for a field's kind, owned by the parent page. Kinds without a case of their
// own get a line edit, where a maxLength of 0 leaves Qt's own limit in place.
QWidget* makeControl(const ParamField& f, QWidget* parent) {
    QWidget* w = nullptr;
    switch (f.kind) {
    case ParamKind::Picker:
        w = new ParamDatePicker(f.checkBoxOnlyWhenNull, parent);
        break;
    case ParamKind::List:
    case ParamKind::TypedList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(f.kind == ParamKind::TypedList);
        combo->addItems(f.items);
        // Adding items to an empty combo selects the first one, which would look like a stored
        // value; -1 starts it blank.
        combo->setCurrentIndex(-1);
        w = combo;
        break;
    }
    default: {
        auto* edit = new QLineEdit(parent);
        if (f.maxLength > 0) edit->setMaxLength(f.maxLength);
        if (f.kind == ParamKind::Upper) edit->setValidator(new UpperCaseValidator(edit));
        w = edit;
        break;
    }
    }
    w->setObjectName(f.control);
    return w;
}

// A stored value that is not one of the list's items is shown as an item of its own, so that a save leaves
// it as it was unless the user picks another.
void showListText(QComboBox* combo, const ParamField& f, const QString& text) {
    if (f.kind == ParamKind::TypedList) {
        if (text.isEmpty()) combo->setCurrentIndex(-1);
        combo->setEditText(text);
        return;
    }
    while (combo->count() > f.items.size()) combo->removeItem(combo->count() - 1);
    if (text.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // With items A and B, a stored C is added at index 2; showing A for the next row first removes
    // C, so such extras do not pile up.
    if (index < 0) {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

}  // namespace

// With checkBoxOnlyWhenNull the box starts hidden and ticked, so the picker holds today's date
// until setDate is called; otherwise it starts visible and unticked, holding no date.
ParamDatePicker::ParamDatePicker(bool checkBoxOnlyWhenNull, QWidget* parent)
    : QWidget(parent), checkBoxOnlyWhenNull_(checkBoxOnlyWhenNull), checkable_(!checkBoxOnlyWhenNull) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    check_ = new QCheckBox(this);
    edit_ = new QDateEdit(QDate::currentDate(), this);
    edit_->setDisplayFormat("dd-MM-yyyy");
    edit_->setCalendarPopup(true);
    layout->addWidget(check_);
    layout->addWidget(edit_, 1);
    check_->setVisible(checkable_);
    check_->setChecked(!checkable_);
    // Set by hand because toggled is connected only on the next line.
    edit_->setEnabled(check_->isChecked());
    connect(check_, &QCheckBox::toggled, edit_, &QWidget::setEnabled);
    setFocusProxy(edit_);
}

QDate ParamDatePicker::date() const { return !checkable_ || check_->isChecked() ? edit_->date() : QDate(); }

// With checkBoxOnlyWhenNull the box appears only for an invalid date; once a valid one is set, the
// user can no longer choose no date. An invalid date leaves the last date in the disabled edit,
// and ticking the box brings it back into use.
void ParamDatePicker::setDate(const QDate& date) {
    if (checkBoxOnlyWhenNull_) checkable_ = !date.isValid();
    check_->setVisible(checkable_);
    if (date.isValid()) edit_->setDate(date);
    check_->setChecked(date.isValid());
    edit_->setEnabled(date.isValid());
}

PARAM1::PARAM1(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("PARAM1");
    setWindowTitle("Parameters");

    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(this, layout, {{"Save", Qt::Key_F9}, {"Exit", {}}});
    QMenuBar* menuBar = menu.bar;
    QAction* saveAction = menu.actions[0];
    QAction* exitAction = menu.actions[1];
    QAction* reportMessageAction = menuBar->addAction("Report Message");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Exchange", this));
    Combo4 = new QComboBox(this);
    Combo4->setObjectName("Combo4");
    top->addWidget(Combo4);
    top->addStretch(1);
    layout->addLayout(top);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    const QStringList tabs = paramTabCaptions();
    std::vector<QGridLayout*> grids;
    std::vector<int> placed(tabs.size(), 0);
    for (const QString& caption : tabs) {
        auto* page = new QWidget(SSTab1);
        grids.push_back(new QGridLayout(page));
        SSTab1->addTab(page, caption);
    }
    // f.tab indexes the tab widget, grids and placed alike, so it must lie within
    // paramTabCaptions().
    for (const ParamField& f : paramFields()) {
        QWidget* page = SSTab1->widget(f.tab);
        // Two columns of caption and field, filled row by row.
        const int n = placed[f.tab]++;
        auto* label = new QLabel(f.caption, page);
        QWidget* control = makeControl(f, page);
        label->setBuddy(control);
        // For the fourth field of a tab n is 3: row 1, caption in column 2, control in column 3.
        grids[f.tab]->addWidget(label, n / 2, (n % 2) * 2);
        grids[f.tab]->addWidget(control, n / 2, (n % 2) * 2 + 1);
        controls_.insert(f.control, control);
    }
    // The empty row below the last field takes the spare height, so the fields stay together at
    // the top.
    for (QGridLayout* grid : grids) grid->setRowStretch(grid->rowCount(), 1);
    layout->addWidget(SSTab1);

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton("Save(F9)", this);
    Command1->setObjectName("Command1");
    Command2 = new QPushButton("Exit(Esc)", this);
    Command2->setObjectName("Command2");
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);

    SSTab1->setCurrentIndex(0);
    try {
        // The combo is filled before its signal is connected, so the row is loaded once, by the
        // direct call. The firm switches come from a separate load and are shown after the row;
        // changing the exchange later reloads only the row.
        FillExchangeCombo(s_, Combo4);
        // Opened with no exchange in use (or one without a row), the window shows the first exchange.
        const int index = Combo4->findText(s_.exchange);
        Combo4->setCurrentIndex(index >= 0 ? index : (Combo4->count() > 0 ? 0 : -1));
        loadRow();
        if (const std::optional<ParamValues> switches = LoadFirmSwitches(s_)) showValues(*switches);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }

    connect(Combo4, &QComboBox::currentIndexChanged, this, [this] { loadRow(); });
    connect(Command1, &QPushButton::clicked, this, &PARAM1::Save);
    connect(saveAction, &QAction::triggered, this, &PARAM1::Save);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(exitAction, &QAction::triggered, this, &QDialog::reject);
    connect(reportMessageAction, &QAction::triggered, this, &PARAM1::showReportMessage);

    // Both names must belong to paramFields(): value() gives a null pointer for an unknown one.
    for (const char* name : {"DataBlockDate", "Text16"}) controls_.value(name)->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

// Passes a watched box to FixDateBox when the user leaves it, and selects the text of Text16 when
// it gains the focus.
bool PARAM1::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusOut) {
        // Only leaving the box counts, not a message box or another window taking the focus for a while.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) FixDateBox(s_, box);
    } else if (box && event->type() == QEvent::FocusIn && box->objectName() == "Text16") {
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, [box] { SelectAllText(box); });
    }
    return QDialog::eventFilter(watched, event);
}

void PARAM1::loadRow() {
    try {
        // An exchange without a row leaves the fields as they are.
        if (const std::optional<ParamValues> row = LoadExchangeSettings(s_, Combo4->currentText())) showValues(*row);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

// Touches only the fields that v contains, which lets the exchange's row and the firm switches be
// shown one after the other. A date that is present but invalid means no date; an absent one
// leaves the picker alone.
void PARAM1::showValues(const ParamValues& v) {
    for (const ParamField& f : paramFields()) {
        QWidget* w = controls_.value(f.control);
        if (f.kind == ParamKind::Picker) {
            if (v.dates.contains(f.control)) static_cast<ParamDatePicker*>(w)->setDate(v.date(f.control));
            continue;
        }
        if (!v.texts.contains(f.control)) continue;
        if (auto* combo = qobject_cast<QComboBox*>(w))
            showListText(combo, f, v.text(f.control));
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(v.text(f.control));
    }
}

ParamValues PARAM1::values() const {
    ParamValues v;
    for (const ParamField& f : paramFields()) {
        QWidget* w = controls_.value(f.control);
        if (f.kind == ParamKind::Picker) {
            v.dates.insert(f.control, static_cast<ParamDatePicker*>(w)->date());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A fixed list with nothing selected gives an empty text; a typed list gives its text
            // even when the index is -1.
            v.texts.insert(f.control, combo->isEditable() || combo->currentIndex() >= 0 ? combo->currentText() : QString());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            v.texts.insert(f.control, edit->text());
        }
    }
    return v;
}

void PARAM1::Save() {
    ParamSaveOutcome outcome;
    try {
        outcome = SaveParameters(s_, Combo4->currentText(), values());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    if (outcome.focusControl.isEmpty()) return;
    // The tab is opened first, because a control on a hidden page cannot take the focus.
    if (const ParamField* f = paramField(outcome.focusControl)) SSTab1->setCurrentIndex(f->tab);
    if (QWidget* w = controls_.value(outcome.focusControl)) w->setFocus(Qt::OtherFocusReason);
}

void PARAM1::showReportMessage() {
    ReportMsg window(s_, this);
    s_.ui().runModal(window);
}

}  // namespace tarvex
