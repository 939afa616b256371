#include "common/entry_window.h"

#include "platform/session.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QSignalBlocker>
#include <QPointer>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace tarvex {

namespace {
int refusingDates = 0;
}  // namespace

DateRefusal::DateRefusal() { ++refusingDates; }
DateRefusal::~DateRefusal() { --refusingDates; }
bool DateRefusal::underway() { return refusingDates > 0; }

void FixDateBox(Session& s, QLineEdit* box) {
    if (!box) return;
    const QString text = normaliseDateText(box->text());
    if (text != box->text()) box->setText(text);
    if (text.isEmpty() || isDateText(text) || DateRefusal::underway()) return;
    const DateRefusal refusing;
    s.ui().message(QStringLiteral("Invalid Date"), QString(), MsgIcon::None);
    SelectAllText(box);
    box->setFocus(Qt::OtherFocusReason);
}

std::optional<QDate> DateBoxAsLeft(Session& s, QLineEdit* box) {
    FixDateBox(s, box);
    const QString text = box->text();
    if (text.isEmpty()) return QDate();
    if (!isDateText(text)) return std::nullopt;
    return QDate::fromString(text, kDateFormat);
}

bool DateBoxesRead(Session& s, std::initializer_list<QLineEdit*> boxes) {
    for (QLineEdit* const box : boxes)
        if (!DateBoxAsLeft(s, box)) return false;
    return true;
}

void FixDateCombo(Session& s, QComboBox* box) {
    if (!box) return;
    const QString text = normaliseDateText(box->currentText());
    if (text != box->currentText()) {
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentText(text);
    }
    if (text.isEmpty() || isDateText(text) || DateRefusal::underway()) return;
    const DateRefusal refusing;
    s.ui().message(QStringLiteral("Invalid Date"), QString(), MsgIcon::None);
    if (QLineEdit* edit = box->lineEdit()) SelectAllText(edit);
    box->setFocus(Qt::OtherFocusReason);
}

bool ValidDateBox(Session& s, QLineEdit* box) {
    QString text = box->text();
    if (!FixDateText(s, text)) {
        s.ui().message(QStringLiteral("Invalid Date"), QStringLiteral("Validate"), MsgIcon::Information);
        FocusLater(box);
        return false;
    }
    box->setText(text);
    return true;
}

bool ValidNumber(Session& s, QLineEdit* box) {
    if (!box) return true;
    const QString text = box->text();
    if (text.isEmpty() || isNumberText(text)) return true;
    s.ui().message(QStringLiteral("Invalid value!"), QStringLiteral("Validate"), MsgIcon::Information);
    return false;
}

namespace {

bool isEnterKey(int keyCode) { return keyCode == 13 || keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter; }

// The widget whose tab order Tab walks: the window, or the MDI child window, that holds the control.
QWidget* tabScopeOf(QWidget* w) {
    while (w->parentWidget() && !w->isWindow() && w->windowType() != Qt::SubWindow) w = w->parentWidget();
    return w;
}

// The control holds its window's focus itself or through a part of it (an editable combo box's line edit).
bool holdsFocus(QWidget* control) {
    QWidget* f = tabScopeOf(control)->focusWidget();
    return f && (f == control || control->isAncestorOf(f));
}

}  // namespace

void EnterAsTab(QWidget* focused, int keyCode) {
    if (!isEnterKey(keyCode)) return;
    if (!focused) focused = QApplication::focusWidget();
    if (!focused) return;
    QWidget* scope = tabScopeOf(focused);
    if (!holdsFocus(focused)) focused->setFocus(Qt::OtherFocusReason);
    // The Tab goes to the window rather than to the control, so that a text edit that takes Tab as a character
    // does not swallow it; the window moves the focus from its focus child to the next one in the tab order.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(scope, &press);
}

QString typedTextRefusal(const QString& text) {
    if (text.contains(QChar(0))) return QStringLiteral("A value cannot hold the character NUL (code 0); it was taken out.");
    return {};
}

namespace {

void tellRefusal(const QString& why) {
    if (UiPort* ui = applicationUi()) ui->message(why, QStringLiteral("Validate"), MsgIcon::Exclamation);
}

void guardLineEdit(QLineEdit* edit) {
    // textEdited comes from the user's typing, pasting and dropping only, never from setText.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString why = typedTextRefusal(text);
        if (why.isEmpty()) return;
        const int cursor = edit->cursorPosition() - int(text.left(edit->cursorPosition()).count(QChar(0)));
        edit->setText(QString(text).remove(QChar(0)));
        edit->setCursorPosition(cursor);
        tellRefusal(why);
    });
}

template <typename Edit>
void guardTextEdit(Edit* edit) {
    QObject::connect(edit, &Edit::textChanged, edit, [edit] {
        const QString text = edit->toPlainText();
        const QString why = typedTextRefusal(text);
        if (why.isEmpty()) return;
        const QSignalBlocker quiet(edit);
        edit->setPlainText(QString(text).remove(QChar(0)));
        tellRefusal(why);
    });
}

}  // namespace

void refuseNulInTypedText(QWidget* window) {
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) guardLineEdit(edit);
    for (QTextEdit* edit : window->findChildren<QTextEdit*>()) guardTextEdit(edit);
    for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>()) guardTextEdit(edit);
}

EnterAsTabFilter* EnterAsTabFilter::installOn(QWidget* window) {
    refuseNulInTypedText(window);
    auto* filter = new EnterAsTabFilter(window);
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        // A combo box's or spin box's own line edit is reached through its owner.
        QWidget* parent = edit->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) continue;
        edit->installEventFilter(filter);
    }
    for (QComboBox* combo : window->findChildren<QComboBox*>()) combo->installEventFilter(filter);
    for (QAbstractSpinBox* spin : window->findChildren<QAbstractSpinBox*>()) spin->installEventFilter(filter);
    for (QPushButton* button : window->findChildren<QPushButton*>()) filter->watch(button);
    return filter;
}

void EnterAsTabFilter::watch(QWidget* widget) {
    // A focused button answers Enter itself; no button is pressed by an Enter typed in a box.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    widget->installEventFilter(this);
}

bool EnterAsTabFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnterKey(key->key()) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        button->click();
        return true;
    }
    auto* box = qobject_cast<QWidget*>(watched);
    if (!box) return false;
    // The box handles the Enter first; the focus moves afterwards, and only when the box's own handling left
    // the focus where it was and opened no modal box (a Tab sent then would land in that box).
    QMetaObject::invokeMethod(
        box,
        [box] {
            if (!holdsFocus(box)) return;
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != box->window()) return;
            EnterAsTab(box, Qt::Key_Return);
        },
        Qt::QueuedConnection);
    return false;
}

void SelectAllText(QLineEdit* box) {
    if (box) box->setSelection(0, box->text().size());
}

void ClearTextBoxes(QWidget* window) {
    if (!window) return;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        QWidget* parent = edit->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) continue;
        edit->clear();
    }
    for (QTextEdit* edit : window->findChildren<QTextEdit*>()) edit->clear();
    for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>()) edit->clear();
}

}  // namespace tarvex
