#pragma once

#include "common/master_fields.h"
#include "common/refusal.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QStyle>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace tarvex {

class EnterAsTabFilter;
class Session;

// The one date box of every window. Digits typed as ddmmyy or ddmmyyyy become dd-mm-yyyy when the box is left
// (a text that is then no date gets "Invalid Date" and keeps the focus). Reached by Tab or by the mouse alike,
// the box selects its whole text, so that typing replaces the date it shows; a character typed into a box that
// holds a whole date with nothing selected (a second click, say) begins a new date as well. It is one Tab stop,
// and its calendar button takes no focus.
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(Session& s, QWidget* parent = nullptr);

    QDate date() const;               // invalid when the box is empty or holds no date
    void setDate(const QDate& date);  // an invalid date empties the box

    // A box that may not be left empty refuses an empty text as it refuses a wrong date.
    void setEmptyAllowed(bool allowed) { emptyAllowed_ = allowed; }
    bool emptyAllowed() const { return emptyAllowed_; }

    // A window whose box says a wrong date in words of its own; FixDateBox's "Invalid Date" otherwise.
    void setRefusal(Refusal refusal) { refusal_ = std::move(refusal); }

    // The test of leaving the box, for an action run by its key while the box still has the focus: the text
    // normalised, or refused with the focus kept. Whether the box holds a date, or nothing where that is allowed.
    bool check();

signals:
    // The user has left the box, after it checked its text (whether it took it or not).
    void left();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCalendar();

    void refuseWrongDate();

    Session& s_;
    bool emptyAllowed_ = true;
    std::optional<Refusal> refusal_;
};

// A date box named as the window's control.
DateBox* NewDateBox(Session& s, QWidget* parent, const QString& name);

// A button or key of a master window. A command without a control has no button; one without a menu text is
// not on the "&Options" menu; its key works anywhere in the window either way.
struct FormCommand {
    QString control{};   // the button's objectName
    QString caption{};   // the button's caption; empty for a picture button
    QString tip{};
    std::optional<QStyle::StandardPixmap> picture{};
    QKeySequence key{};
    QString menuText{};  // the item of "&Options"
    QString besideField{};  // the button stands beside this field's box, not in the button row
    QString inFrame{};      // the button is a row of this frame, not in the button row
};

struct CommandParts {
    QPushButton* button = nullptr;
    QAction* action = nullptr;  // the menu item or the window's key; nullptr when the command has neither
};

// The frame of a master window, made from its field table: the boxes with their captions, limits and letter
// case; copying between the boxes and a record; the look-up when a key box is left; the commands (Save(F9),
// Refresh(F2), Delete, Exit(Esc) and the window's own) on buttons, keys and the "&Options" menu. Every action it
// runs reports a database error once, through ShowDbError, and the window stays open. The work itself stays in
// plain functions that take the session and a record; what a window needs beyond the frame it adds itself.
//
// Layout, top to bottom: the menu, the fields (caption and box; more than kRowsPerColumn fields outside frames
// and pages go into further columns, so that the window fits a 1366x768 screen), the window's own part
// (body()), the buttons.
class MasterForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRowsPerColumn = 12;

    MasterForm(Session& s, const QString& name, const QString& title, std::vector<MasterField> fields,
               QWidget* parent = nullptr);

    Session& session() const { return s_; }
    const std::vector<MasterField>& fields() const { return fields_; }
    const MasterField* field(const QString& control) const;

    // The field's box; nullptr for a control the table does not have.
    QWidget* box(const QString& control) const { return boxes_.value(control); }
    QLineEdit* lineBox(const QString& control) const;  // text, number, password and date boxes
    QComboBox* listBox(const QString& control) const;
    DateBox* dateBox(const QString& control) const;

    // The text a record keeps for the field: a box's text, a list's chosen item (empty when none is chosen),
    // "Y" or "N" for a tick.
    QString text(const QString& control) const;
    // Shows the text; a list shows a value that is not one of its items as an item of its own, so that a save
    // keeps it unless the user picks another.
    void setText(const QString& control, const QString& text);
    FieldValues values() const;
    void showValues(const FieldValues& values);  // fields without a value keep theirs

    template <class Record>
    Record record(const std::vector<RecordField<Record>>& fields, Record start = {}) const {
        readValues(fields, values(), start);
        return start;
    }
    template <class Record>
    void showRecord(const std::vector<RecordField<Record>>& fields, const Record& record) {
        showValues(valuesOf(fields, record));
    }

    // Runs the action; a database error it raises is shown through ShowDbError and ends it. True when none was.
    bool run(const std::function<void()>& action) const;

    // What leaving a key box runs (with the box's control name); only the user leaving it counts, not a message
    // box or a popup taking the focus for a while.
    void setLookUp(std::function<void(const QString& control)> lookUp) { lookUp_ = std::move(lookUp); }
    // What leaving the box runs, besides a key box's look-up.
    void onLeave(QWidget* box, std::function<void()> action);

    // A button, key and menu item running the action; the button goes into the button row.
    CommandParts addCommand(const FormCommand& command, std::function<void()> action);
    // "Exit(Esc)": closes the window without saving. Esc does so anywhere in the window.
    CommandParts addExit(const FormCommand& command);
    QMenu* optionsMenu();  // made on first use
    QMenuBar* menuBar();

    // Places a widget in the field's row, after its box.
    void placeBeside(const QString& control, QWidget* widget);
    // A full-width row under the fields of the frame (the fields' own area for an empty caption).
    void addRow(QWidget* widget, const QString& frame = {});
    QGroupBox* frame(const QString& caption) const { return frames_.value(caption); }
    QTabWidget* pages() const { return pages_; }

    // The window's own part, between the fields and the buttons.
    QVBoxLayout* body() const { return body_; }
    // Beside the fields, on their right.
    QHBoxLayout* besideFields() const { return besideFields_; }

    // Enter moves on from the widget as from the fields that take it.
    void enterMovesOn(QWidget* widget);
    // The order of Tab and Enter, by objectName.
    void setFocusOrder(const QStringList& controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeBox(const MasterField& f, QWidget* parent);
    void placeFields();
    QGridLayout* gridOf(const MasterField& f);
    QPushButton* makeButton(const FormCommand& command);

    Session& s_;
    std::vector<MasterField> fields_;
    QHash<QString, QWidget*> boxes_;
    QHash<QString, QHBoxLayout*> rows_;  // a field's row, to place widgets beside it
    QHash<QString, QGroupBox*> frames_;
    QHash<QString, QGridLayout*> frameGrids_;
    QHash<QString, QGridLayout*> pageGrids_;
    QHash<QObject*, std::function<void()>> onLeave_;
    std::function<void(const QString&)> lookUp_;
    QVBoxLayout* layout_;
    QGridLayout* grid_;
    QHBoxLayout* besideFields_;
    QVBoxLayout* body_;
    QHBoxLayout* buttons_;
    QTabWidget* pages_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QMenu* options_ = nullptr;
    EnterAsTabFilter* enter_;
};

}  // namespace tarvex
