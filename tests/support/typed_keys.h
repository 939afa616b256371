#pragma once

class QDateEdit;
class QString;
class QWidget;

namespace tarvex::test {

// Enter pressed in a box of a shown window as the user presses it: true when the box took the focus and Enter then
// moved it on, as Tab would. A box that cannot take the focus moves nothing.
bool enterMovesOn(QWidget* box);

// Types the text into the box key by key, as the user types it.
void typeLetters(QWidget* box, const QString& text);

// Takes the focus from the box as Tab does: the box gets its focus-out event.
void focusOut(QWidget* box);

// Gives the date picker of a shown window the focus and types the digit over its day, as the user would: the picker
// then shows the day as one digit ("1-05-2024") and still holds the date it had.
void typeDayDigit(QDateEdit* picker, char digit);

}  // namespace tarvex::test
