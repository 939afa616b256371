/*
 * Collects an exchange, a date, a path and a kind of content, and passes them as one request to
 * reports::ExportOpenPositions, which checks them and writes the file. The path box follows the
 * exchange and the date through resetPath. Export shows what comes back, either a refusal with the
 * focus put on the box to correct or the success text.
 */
#include "reports/open_position_export_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/session.h"
#include "platform/window_registry.h"
#include "reports/open_position_file.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace tarvex {

OpenPositionExport::OpenPositionExport(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("OpenPositionExport");
    setWindowTitle("Open Position Export");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(
        this, layout,
        {{"Export", Qt::Key_F9}, {"Exit ", {}}, {"Party Master Export", QKeySequence("Ctrl+X")}});
    Combo1 = comboBox(this, "Combo1");
    DTPicker1 = datePicker(this, "DTPicker1");
    // Paths on this system are case-sensitive: the box keeps what is typed as it is.
    Text3 = textBox(this, "Text3");
    auto* content = new QGroupBox(this);
    Option1 = optionButton(content, "Option1", "Actual Code");
    Option2 = optionButton(content, "Option2", "Short Name");
    Option3 = optionButton(content, "Option3", "Useri Id");
    // One option is checked from the start, and radio buttons of one parent exclude each other, so
    // the content is never left unchosen.
    Option1->setChecked(true);
    auto* contentRow = new QHBoxLayout(content);
    for (QRadioButton* o : {Option1, Option2, Option3}) contentRow->addWidget(o);
    Command2 = captionButton(this, "Command2", "E&xport (F9)");
    Command3 = captionButton(this, "Command3", "&Exit (Esc)");

    auto* fields = new QGridLayout;
    fields->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(plainLabel(this, "Label2", "Date"), 1, 0);
    fields->addWidget(DTPicker1, 1, 1);
    fields->addWidget(plainLabel(this, "Label3", "Full File Path (Without Extension)"), 2, 0);
    fields->addWidget(Text3, 2, 1);
    layout->addLayout(fields);
    layout->addWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);
    (new EnterAsTabFilter(this))->watch(Text3);

    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    Combo1->setCurrentText(s_.exchange);
    // The signals are connected only below, so the first path has to be set by hand, after the
    // exchange is selected.
    resetPath();

    connect(Combo1, &QComboBox::activated, this, &OpenPositionExport::resetPath);
    connect(DTPicker1, &QDateEdit::dateChanged, this, &OpenPositionExport::resetPath);
    connect(Command2, &QPushButton::clicked, this, &OpenPositionExport::Export);
    connect(menu.actions[0], &QAction::triggered, this, &OpenPositionExport::Export);
    connect(Command3, &QPushButton::clicked, this, &QDialog::close);
    connect(menu.actions[1], &QAction::triggered, this, &QDialog::close);
    // The party master export is another window's: the item works once that window is registered.
    menu.actions[2]->setEnabled(windowRegistry().has("clnt_export"));
    connect(menu.actions[2], &QAction::triggered, this, [this] {
        // The pointer owns the window although it also has a parent: it is deleted when this
        // handler ends, and Qt then takes it off the parent's list. A window that is not a QDialog
        // is deleted without being shown.
        std::unique_ptr<QWidget> window(windowRegistry().create("clnt_export", s_, this));
        if (auto* dialog = qobject_cast<QDialog*>(window.get())) s_.ui().runModal(*dialog);
    });
}

// Replaces whatever was typed in the box. Exchange ABC on 5 March 2024 gives ABC_05032024 in the
// program's folder; the extension is added during the export.
void OpenPositionExport::resetPath() {
    Text3->setText(reports::openPositionDefaultPath(Combo1->currentText(), DTPicker1->date()));
}

void OpenPositionExport::Export() {
    using reports::OpenPositionContent;
    const reports::OpenPositionRequest request{
        .exchange = Combo1->currentText(),
        .day = DTPicker1->date(),
        .path = Text3->text(),
        .content = Option3->isChecked()   ? OpenPositionContent::UserIds
                   : Option2->isChecked() ? OpenPositionContent::ShortName
                                          : OpenPositionContent::ActualCode};
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        const auto outcome = reports::ExportOpenPositions(s_, request);
        // Ended before a message comes up. If the export throws, this line is skipped and the call
        // after the block ends the busy state.
        s_.ui().setBusy(false);
        if (outcome.refused()) {
            ShowRefusal(s_.ui(), outcome.refusal());
            // Only the missing closing prices name the date box; refusals of the path, and those
            // that name no box, lead to Text3. The cast is needed because the two pointer types
            // have no common type of their own.
            FocusLater(outcome.refusal().field == "DTPicker1" ? static_cast<QWidget*>(DTPicker1) : Text3);
            return;
        }
        s_.ui().message(outcome.value(), "Message", MsgIcon::Information);
    });
    s_.ui().setBusy(false);
}

}  // namespace tarvex
