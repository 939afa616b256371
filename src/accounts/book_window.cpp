/*
 * Builds the command row, the Options menu and the input loading shared by the book windows, so
 * that a window supplies only its own texts, keys and actions. Buttons and menu commands are
 * matched by position: View, Dos Print, Export, Exit, counted from the end of the menu. Work that
 * reads the database or writes report.txt goes through runBusy, which sets the busy cursor and
 * returns whether the work succeeded. Printing and exporting differ only in what follows a
 * finished write.
 */
#include "accounts/book_window.h"

#include "accounts/bank_book.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "platform/print_route.h"
#include "platform/report/report_layout.h"
#include "platform/session.h"
#include "platform/ui_port.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <stdexcept>

namespace tarvex {

OptionsMenu addBookMenu(QWidget* window, QBoxLayout* layout, const BookMenuKeys& keys) {
    std::vector<MenuCommand> commands{
        {"View", keys.view}, {"Dos Print", keys.dosPrint}, {"Export", keys.exportBook}, {"Exit", keys.exit}};
    // Inserted at the front, so the four shared commands stay last and can still be found from the
    // end of the list.
    if (keys.fullScreen) commands.insert(commands.begin(), {"Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F)});
    OptionsMenu menu = addOptionsMenu(window, layout, commands);
    if (keys.fullScreen) menu.actions[0]->setCheckable(true);
    return menu;
}

void nameBookMenu(const OptionsMenu& menu) {
    menu.bar->findChild<QMenu*>()->setObjectName("m_option");
    const char* names[] = {"m_view", "m_print", "m_exp", "m_exit"};
    // With "Full Screen" the menu has five actions and first is 1; without it, four and 0. A menu
    // of fewer than four would wrap this unsigned subtraction.
    const size_t first = menu.actions.size() - 4;
    for (size_t i = 0; i < 4; ++i) menu.actions[first + i]->setObjectName(names[i]);
}

BookButtons addBookButtons(QWidget* window, QBoxLayout* layout, const BookTexts& names, const BookTexts& captions) {
    BookButtons b;
    b.view = captionButton(window, names[0], captions[0]);
    b.dosPrint = captionButton(window, names[1], captions[1]);
    b.exportBook = captionButton(window, names[2], captions[2]);
    b.exit = captionButton(window, names[3], captions[3]);
    auto* row = new QHBoxLayout;
    for (QPushButton* button : {b.view, b.dosPrint, b.exportBook, b.exit}) row->addWidget(button);
    layout->addLayout(row);
    return b;
}

void BookButtons::assignTo(QPushButton*& viewButton, QPushButton*& dosPrintButton, QPushButton*& exportButton,
                           QPushButton*& exitButton) const {
    viewButton = view;
    dosPrintButton = dosPrint;
    exportButton = exportBook;
    exitButton = exit;
}

void connectBookCommands(QObject* window, const BookButtons& buttons, const OptionsMenu& menu,
                         const BookActions& actions) {
    QPushButton* const buttonOf[] = {buttons.view, buttons.dosPrint, buttons.exportBook, buttons.exit};
    const std::function<void()> actionOf[] = {actions.view, actions.dosPrint, actions.exportBook, actions.exit};
    const size_t first = menu.actions.size() - 4;
    for (size_t i = 0; i < 4; ++i) {
        QObject::connect(buttonOf[i], &QPushButton::clicked, window, actionOf[i]);
        QObject::connect(menu.actions[first + i], &QAction::triggered, window, actionOf[i]);
    }
}

void loadBookInputs(Session& s, const BookInputs& inputs) {
    RunShowingDbError(s, [&] {
        if (inputs.withAll)
            FillExchangeComboWithAll(s, inputs.exchange);
        else
            FillExchangeCombo(s, inputs.exchange);
        // Must come before the year lookup below, which reads the exchange back from the combo.
        inputs.exchange->setCurrentText(s.exchange);
        if (inputs.from && inputs.to) {
            QDate first = QDate::currentDate(), last = QDate::currentDate();
            BookFinancialYear(s, inputs.exchange->currentText(), first, last);
            inputs.from->setDate(first);
            inputs.to->setDate(last);
        }
        if (inputs.banks) {
            inputs.banks->addItems(BankNames(s));
            // Adding items to an empty combo selects the first one, so the choice is cleared after
            // filling.
            inputs.banks->setCurrentIndex(-1);
        }
    });
}

void connectBankChoice(Session& s, QComboBox* banks, QLineEdit* code) {
    // The signal comes from the user's choice and not from setCurrentIndex, so loading the list
    // looks up no code. The lambda holds s by reference, so the session must outlive the combo.
    QObject::connect(banks, qOverload<int>(&QComboBox::activated), banks, [&s, banks, code](int index) {
        if (index >= 0) RunShowingDbError(s, [&] { code->setText(BankCode(s, banks->itemText(index))); });
    });
}

bool runBusy(Session& s, const std::function<void()>& work) {
    s.ui().setBusy(true);
    const bool done = RunShowingDbError(s, work);
    s.ui().setBusy(false);
    return done;
}

void viewInReportWindow(Session& s, QWidget* window, const std::function<report::Report()>& build) {
    runBusy(s, [&] {
        const report::Report book = build();
        // runBusy restores the cursor only after the work returns, which would be too late for the
        // report window shown inside it.
        s.ui().setBusy(false);
        ShowReport(s, book, true, window);
    });
}

void dosPrintBook(Session& s, const std::function<void()>& write) {
    runBusy(s, [&] {
        write();
        // Reached only when write returned normally; an exception from it skips the print.
        StartDosPrint();
    });
}

void exportBookFile(Session& s, const std::function<void()>& write, const QString& done) {
    if (runBusy(s, write)) s.ui().message(done, "Message", MsgIcon::Information);
}

}  // namespace tarvex
