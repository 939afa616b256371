/*
 * Offers the user id report in two ways, on the screen or through the print script, each from a
 * button or a menu entry. View builds the report and hands it to the report window. DosPrint has
 * to export first and start the script afterwards, as two separate steps. Errors of either way are
 * shown in the dialog's name and leave it open.
 */
#include "masters/cruser_print_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/report_window.h"
#include "common/controls_window.h"
#include "masters/user_ids.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

CRUSER_PRINT::CRUSER_PRINT(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("CRUSER_PRINT");
    setWindowTitle("Branch ID Details");

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    // A QDialog has no menu bar of its own, so the layout holds it above the other controls.
    layout->setMenuBar(menuBar);
    QMenu* options = menuBar->addMenu("&Options");
    QAction* viewAction = options->addAction("View");
    viewAction->setShortcut(Qt::Key_F11);
    QAction* printAction = options->addAction("Dos Print");
    printAction->setShortcut(Qt::Key_F12);
    QAction* exitAction = options->addAction("Exit");
    // Adding the actions to the dialog as well makes their keys work without opening the menu.
    // Exit is given no key here, because QDialog already rejects on Esc.
    for (QAction* a : {viewAction, printAction, exitAction}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    // The options and the client code are shown as the firm knows them; the report always lists every row.
    auto* types = new QGroupBox(this);
    auto* typesLayout = new QHBoxLayout(types);
    // The common parent makes the radio buttons exclude one another, so each has to be created
    // inside the group box.
    const auto option = [&](const QString& name, const QString& caption) {
        auto* b = new QRadioButton(caption, types);
        b->setObjectName(name);
        typesLayout->addWidget(b);
        return b;
    };
    Option1 = option("Option1", "All");
    Option2 = option("Option2", "Branch");
    Option3 = option("Option3", "Prefix");
    Option4 = option("Option4", "Valid Branch");
    Option5 = option("Option5", "Valid Prefix");
    Option1->setChecked(true);
    layout->addWidget(types);

    auto* client = new QHBoxLayout;
    Label1 = new QLabel("Client Code", this);
    Label1->setObjectName("Label1");
    Text1 = textBox(this, "Text1");
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView);
    Text2 = textBox(this, "Text2");
    client->addWidget(Label1);
    client->addWidget(Text1);
    client->addWidget(Command1);
    client->addWidget(Text2);
    layout->addLayout(client);

    auto* buttons = new QHBoxLayout;
    Command2 = captionButton(this, "Command2", "View(F11)");
    Command3 = captionButton(this, "Command3", "Dos Print(F11)");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    for (QPushButton* b : {Command2, Command3, Command4}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(Command2, &QPushButton::clicked, this, &CRUSER_PRINT::View);
    connect(viewAction, &QAction::triggered, this, &CRUSER_PRINT::View);
    connect(Command3, &QPushButton::clicked, this, &CRUSER_PRINT::DosPrint);
    connect(printAction, &QAction::triggered, this, &CRUSER_PRINT::DosPrint);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(exitAction, &QAction::triggered, this, &QDialog::reject);

    EnterAsTabFilter::installOn(this);
}

// The busy pointer lasts until the return. In View the report is built as an argument, so the
// pointer is released before the report window opens.
report::Report CRUSER_PRINT::ShowUserIDRep() {
    BusyPointer busy(s_);
    return UserIdReport(s_);
}

void CRUSER_PRINT::useridExport() {
    BusyPointer busy(s_);
    ExportUserIdReport(s_);
}

void CRUSER_PRINT::View() {
    try {
        // Nothing is shown when building the report fails, since the exception leaves before
        // ShowReport is called.
        ShowReport(s_, ShowUserIDRep(), true, this);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    } catch (const std::exception& e) {
        ShowDbError(s_, e);
    }
}

// Returns how the start of the script went, for a caller that wants to follow it; the button and
// the menu entry drop the result.
StartResult CRUSER_PRINT::DosPrint() {
    try {
        useridExport();
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        // Leaves before the script is started, so a failed export is not followed by a print. The
        // caller gets a default StartResult.
        return {};
    } catch (const std::exception& e) {
        ShowDbError(s_, e);
        return {};
    }
    StartResult started = StartPrintScript(PrintScript::Print);
    // A script that could not be started raises no exception; its error text comes in the result
    // and is shown here.
    if (!started.started()) s_.ui().message(started.error, "Error", MsgIcon::Information);
    return started;
}

}  // namespace tarvex
