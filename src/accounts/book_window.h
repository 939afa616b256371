#pragma once

#include "common/controls_window.h"

#include <QKeySequence>

#include <array>
#include <functional>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace tarvex {

class Session;

namespace report {
struct Report;
}

// What the book windows share: the View, Dos Print, Export and Exit commands, as a row of buttons and on the
// Options menu, their loading of the exchange and period, and the busy cursor and report.txt around each command.

struct BookMenuKeys {
    QKeySequence view{Qt::Key_F11};
    QKeySequence dosPrint{Qt::Key_F12};
    QKeySequence exportBook{Qt::Key_F7};
    QKeySequence exit{};
    bool fullScreen{false};  // a checkable "Full Screen" (Ctrl+F) heads the menu
};

// The Options menu: ["Full Screen",] "View", "Dos Print", "Export", "Exit".
OptionsMenu addBookMenu(QWidget* window, QBoxLayout* layout, const BookMenuKeys& keys);
// Names the menu "m_option" and its last four commands "m_view", "m_print", "m_exp", "m_exit".
void nameBookMenu(const OptionsMenu& menu);

using BookTexts = std::array<const char*, 4>;  // View, Dos Print, Export, Exit
inline constexpr BookTexts kCmdNames{"cmdView", "cmdDosPrint", "cmdExport", "cmdExit"};
inline constexpr BookTexts kCommandNames{"Command1", "Command2", "Command3", "Command4"};
inline constexpr BookTexts kKeyCaptions{"View(F11)", "Dos Print(F12)", "Export(F7)", "Exit(Esc)"};
inline constexpr BookTexts kAccessCaptions{"&View", "&Dos Print", "E&xport", "&Exit"};

struct BookButtons {
    QPushButton* view{};
    QPushButton* dosPrint{};
    QPushButton* exportBook{};
    QPushButton* exit{};

    // Hands the buttons to the window's own members.
    void assignTo(QPushButton*& viewButton, QPushButton*& dosPrintButton, QPushButton*& exportButton,
                  QPushButton*& exitButton) const;
};

// The buttons in a row at the end of the layout.
BookButtons addBookButtons(QWidget* window, QBoxLayout* layout, const BookTexts& names, const BookTexts& captions);

struct BookActions {
    std::function<void()> view;
    std::function<void()> dosPrint;
    std::function<void()> exportBook;
    std::function<void()> exit;
};

// Each button and its command on the menu (the menu's last four) run the same action.
void connectBookCommands(QObject* window, const BookButtons& buttons, const OptionsMenu& menu,
                         const BookActions& actions);

struct BookInputs {
    QComboBox* exchange{};
    bool withAll{false};   // "All" after the exchanges
    QDateEdit* from{};     // with to: set to the exchange's financial year; none leaves the dates alone
    QDateEdit* to{};
    QComboBox* banks{};    // when given: the bank names, none chosen
};

// Fills the inputs, the main window's exchange chosen; a database failure is shown once.
void loadBookInputs(Session& s, const BookInputs& inputs);

// Choosing a bank name puts its code in the box.
void connectBankChoice(Session& s, QComboBox* banks, QLineEdit* code);

// Runs the work under the busy cursor; false when it failed (the failure already shown).
bool runBusy(Session& s, const std::function<void()>& work);
// Builds the book under the busy cursor, then shows it in the report window with the cursor back.
void viewInReportWindow(Session& s, QWidget* window, const std::function<report::Report()>& build);
// Writes report.txt through write, then hands it to the print script.
void dosPrintBook(Session& s, const std::function<void()>& write);
// Writes report.txt through write and says so.
void exportBookFile(Session& s, const std::function<void()>& write,
                    const QString& done = QStringLiteral("File Exported Successfully"));

}  // namespace tarvex
