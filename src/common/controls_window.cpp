#include "common/controls_window.h"

#include "common/date_format.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace tarvex {


namespace {

void typeCase(QLineEdit* box, bool upper) {
    // textEdited comes from the user's typing only, never from setText.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, upper](const QString& text) {
        const QString changed = upper ? text.toUpper() : text.toLower();
        if (changed == text) return;
        const int cursor = box->cursorPosition();
        box->setText(changed);
        box->setCursorPosition(cursor);
    });
}

}  // namespace

void TypeUpperCase(QLineEdit* box) { typeCase(box, true); }
void TypeLowerCase(QLineEdit* box) { typeCase(box, false); }

int twips(int value) { return value / 15; }

QLabel* plainLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

QLineEdit* textBox(QWidget* parent, const QString& name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QComboBox* comboBox(QWidget* parent, const QString& name, bool editable, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    if (editable) box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

QRadioButton* optionButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

namespace {

// A day or month typed as one digit ("1-07-2024") is no date until the picker is left, and until then the picker
// still holds the date it had. A key that may run a command (a function key, Alt or Ctrl with a key) first makes the
// picker take what it shows, as leaving it would, so that the command never works on the date typed over.
// A whole date typed as one is the date: with its dashes ("15-01-2010") whichever section the click left the cursor
// in, as eight digits ("15012010") from the day or the month or over the whole text selected. Eight digits typed
// over the year are the year typed twice over ("2011", then "2012"), not 20-11-2012.
class TypedDateFirst : public QObject {
public:
    TypedDateFirst(QDateEdit* picker, QLineEdit* text) : QObject(picker), picker_(picker), text_(text) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
            typed_.clear();
            yearDigits_ = 0;
            return false;
        }
        if (watched != picker_) return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return typedKey(static_cast<const QKeyEvent*>(event));
        case QEvent::ShortcutOverride: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const bool command = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ||
                                 (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35);
            if (command) picker_->interpretText();
            return false;
        }
        default:
            return false;
        }
    }

private:
    // Where the first character of what is typed went: anywhere but the year, or over the whole text. Typed from the
    // month, eight digits are no month and year typed over (their month would be the year's first two digits).
    bool typingFromTheStart() const {
        if (text_ && text_->hasSelectedText() && text_->selectedText() == text_->text()) return true;
        return picker_->currentSection() != QDateTimeEdit::YearSection;
    }

    // True when the key ends a whole date typed, which the picker then holds in place of the key.
    bool typedKey(const QKeyEvent* key) {
        const QString text = key->text();
        const bool dateCharacter = text.size() == 1 && (text[0].isDigit() || text[0] == u'-') &&
                                   !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!dateCharacter) {
            typed_.clear();
            yearDigits_ = 0;
            return false;
        }
        if (typed_.isEmpty()) fromTheStart_ = typingFromTheStart();
        typed_ += text;
        // A whole date is at most ten characters: one typed with its dashes after other digits is still the date.
        if (typed_.size() > 10) typed_.remove(0, typed_.size() - 10);
        // Each four digits typed over the year are a year: the fifth starts it afresh, where the section would
        // take no more.
        if (text[0].isDigit() && picker_->currentSection() == QDateTimeEdit::YearSection) {
            if (yearDigits_ > 0 && yearDigits_ % 4 == 0) picker_->setSelectedSection(QDateTimeEdit::YearSection);
            ++yearDigits_;
        } else {
            yearDigits_ = 0;
        }
        static const QRegularExpression withDashes("^(\\d{2})-(\\d{2})-(\\d{4})$");
        static const QRegularExpression digits("^(\\d{2})(\\d{2})(\\d{4})$");
        QRegularExpressionMatch m = withDashes.match(typed_);
        if (!m.hasMatch() && fromTheStart_) m = digits.match(typed_);
        if (!m.hasMatch()) return false;
        const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        typed_.clear();
        if (!date.isValid()) return false;
        picker_->setDate(date);
        return true;
    }

    QDateEdit* picker_;
    QLineEdit* text_;  // the picker's text, to see what is selected
    QString typed_;    // the date characters typed since the picker took the focus or was clicked
    bool fromTheStart_ = false;
    int yearDigits_ = 0;  // the digits typed over the year since the cursor came to it
};

}  // namespace

QDateEdit* datePicker(QWidget* parent, const QString& name) {
    auto* picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(kDateFormat.toString());
    picker->setCalendarPopup(true);
    auto* text = picker->findChild<QLineEdit*>();
    auto* typed = new TypedDateFirst(picker, text);
    picker->installEventFilter(typed);
    // A click on another section starts what is typed afresh; the click reaches the picker's text, not the picker.
    if (text) text->installEventFilter(typed);
    return picker;
}

QLineEdit* passwordBox(QWidget* parent, const QString& name, int maxLength) {
    QLineEdit* e = textBox(parent, name, maxLength);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet("lineedit-password-character: 42");
    return e;
}

QPushButton* captionButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!tip.isEmpty()) b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture, const QString& tip) {
    QPushButton* b = captionButton(parent, name, {}, tip);
    b->setIcon(QApplication::style()->standardIcon(picture));
    return b;
}

void addButtonRow(QBoxLayout* layout, const std::vector<QWidget*>& buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* b : buttons) row->addWidget(b);
    layout->addLayout(row);
}

QTableWidget* pickGrid(QWidget* parent, const QString& name, const QStringList& headings) {
    auto* grid = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headings);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(row, column, item);
}

QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}


bool LeftByUser(const QEvent* event) {
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // A box's list or a menu that opens takes the focus twice, the second time with no popup reason.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           QApplication::activePopupWidget() == nullptr;
}

void FocusLater(QWidget* box) {
    QMetaObject::invokeMethod(box, [box] { box->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

OptionsMenu addOptionsMenu(QWidget* window, QBoxLayout* layout, const std::vector<MenuCommand>& commands) {
    auto* bar = new QMenuBar(window);
    layout->setMenuBar(bar);
    QMenu* options = bar->addMenu("&Options");
    OptionsMenu menu{bar, {}};
    for (const MenuCommand& command : commands) {
        QAction* action = options->addAction(command.text);
        if (!command.shortcut.isEmpty()) action->setShortcut(command.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        if (command.repeats) QObject::connect(action, &QAction::triggered, command.repeats, &QAbstractButton::click);
        menu.actions.push_back(action);
    }
    return menu;
}

}  // namespace tarvex
