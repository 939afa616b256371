#pragma once

#include <QDate>
#include <QObject>

#include <initializer_list>
#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace tarvex {

class Session;

// The entry rules of common/entry_helpers.h on a window's boxes.

// Normalise the box's text; a text that is then no date gets "Invalid Date", is selected and keeps the focus.
void FixDateBox(Session& s, QLineEdit* box);
void FixDateCombo(Session& s, QComboBox* box);

// The box read as leaving it would read it, for an action run by its key, a menu item or a button's letter while
// the box may still hold what is being typed (the database's mask would take a two-digit year as it stands):
// FixDateBox, then the date the box holds, a null date for an empty box, nothing when it was refused.
std::optional<QDate> DateBoxAsLeft(Session& s, QLineEdit* box);
// The same for several boxes, in order: false at the first refused, with the focus kept in it.
bool DateBoxesRead(Session& s, std::initializer_list<QLineEdit*> boxes);

// Held while a date box says its refusal and takes the focus back. Taking it back leaves the box the user went
// to, and that box's own check, run meanwhile, says nothing: two wrong boxes would otherwise hand the focus and
// the message to each other until the stack ran out.
class DateRefusal {
public:
    DateRefusal();
    ~DateRefusal();
    DateRefusal(const DateRefusal&) = delete;
    DateRefusal& operator=(const DateRefusal&) = delete;
    static bool underway();
};

// Normalises the box's text in place; a text that is then neither empty nor a date gets "Invalid Date" (caption
// "Validate"), the focus back once the focus change under way ends, and false.
bool ValidDateBox(Session& s, QLineEdit* box);

// True for an empty box or a number (isNumberText); otherwise "Invalid value!" and false. Neither selects nor
// moves the focus.
bool ValidNumber(Session& s, QLineEdit* box);

// Enter (13, Qt::Key_Return or Qt::Key_Enter) moves the focus on from the focused control, as Tab would.
void EnterAsTab(QWidget* focused, int keyCode);

// The text that a box refuses: a NUL (character 0), which the database cannot store and its driver would cut the
// value at. Empty when the text is acceptable.
QString typedTextRefusal(const QString& text);
// Every text box of the window (line edits, those of combo and spin boxes, text edits) takes a typed or pasted
// NUL out again at once and says so through the application's UI port, before the value can be saved.
void refuseNulInTypedText(QWidget* window);

// Installed on a window's boxes: Enter still reaches the box, and then the focus moves on, as the Tab keystroke
// that the box's key handler queued would move it.
class EnterAsTabFilter : public QObject {
    Q_OBJECT
public:
    explicit EnterAsTabFilter(QObject* parent = nullptr) : QObject(parent) {}
    // Installs one filter, owned by the window, on every line edit, combo box and spin box of the window, and on
    // its buttons: a focused button is pressed by Enter, and no button is the window's default.
    static EnterAsTabFilter* installOn(QWidget* window);
    // Installs the filter on one box or button; a button is then pressed by Enter and is no default.
    void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

void SelectAllText(QLineEdit* box);

// Empties every text box of the window (line edits, text edits); combo boxes, spin boxes and the rest keep theirs.
void ClearTextBoxes(QWidget* window);

}  // namespace tarvex
