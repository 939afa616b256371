/*
 * Sends key and focus events straight to Qt widgets in place of a user. Where real focus matters,
 * the window is activated and pending events are run first, since the focus may not have arrived
 * before that.
 */
#include "support/typed_keys.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QWidget>

namespace tarvex::test {

bool enterMovesOn(QWidget* box) {
    box->window()->activateWindow();
    box->setFocus();
    QApplication::processEvents();
    // Without this, a box that never had the focus would count as one that Enter moved on from.
    if (!box->hasFocus()) return false;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &enter);
    // The focus moves once the box has handled the key.
    QApplication::processEvents();
    return !box->hasFocus();
}

void typeLetters(QWidget* box, const QString& text) {
    for (const QChar ch : text) {
        // Qt's key codes for Latin letters are their upper-case code points: 'a' goes as Key_A
        // with the text "a".
        QKeyEvent key(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &key);
    }
}

void focusOut(QWidget* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

void typeDayDigit(QDateEdit* picker, char digit) {
    picker->window()->activateWindow();
    picker->setFocus();
    QApplication::processEvents();
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    // The digit keys have consecutive codes, so '7' gives Key_0 + 7, which is Key_7.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (digit - '0'), Qt::NoModifier, QString(QChar(digit)));
    QApplication::sendEvent(picker, &key);
}

}  // namespace tarvex::test
