/*
 * Shows the voucher detail list for a chosen exchange and range of dates, or writes it as text.
 * The constructor wires buttons and keys to the same three slots and starts the controls from the
 * session's exchange and its financial year. View, Export and DosPrint each read the controls at
 * the moment they run and hand them to the report functions, with database errors shown by
 * RunShowingDbError.
 */
#include "accounts/voucher_detail_list_window.h"

#include "accounts/voucher_detail_list.h"
#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tarvex {

VouDetailList::VouDetailList(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("VouDetailList");
    setWindowTitle("Voucher Detail List");
    auto* grid = new QGridLayout(this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Command2 = captionButton(this, "Command2", "View(F11)");
    Command4 = captionButton(this, "Command4", "Export(F7)");
    Command3 = captionButton(this, "Command3", "Dos Print(F12)");
    Command5 = captionButton(this, "Command5", "Exit(Esc)");
    grid->addWidget(new QLabel("Exchange", this), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(new QLabel("Date From", this), 1, 0);
    grid->addWidget(DTP1, 1, 1);
    grid->addWidget(new QLabel("To", this), 1, 2);
    grid->addWidget(DTP2, 1, 3);
    grid->addWidget(Command2, 2, 0);
    grid->addWidget(Command4, 2, 1);
    grid->addWidget(Command3, 2, 2);
    grid->addWidget(Command5, 2, 3);
    connect(Command2, &QPushButton::clicked, this, &VouDetailList::View);
    connect(Command4, &QPushButton::clicked, this, &VouDetailList::Export);
    connect(Command3, &QPushButton::clicked, this, &VouDetailList::DosPrint);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);
    // The first pair is spelled out so that the list's type can be deduced; the others follow it.
    for (const auto& [key, slot] : {std::pair{Qt::Key_F11, &VouDetailList::View}, {Qt::Key_F7, &VouDetailList::Export},
                                    {Qt::Key_F12, &VouDetailList::DosPrint}}) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        // With window scope the key works whichever control of the dialog has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
    }
    // The exchange list must be filled before an entry is picked. Both steps and the year lookup
    // share one guard, so after a database error the window still opens with what was set so far.
    RunShowingDbError(s_, [this] {
        FillExchangeComboWithAll(s_, Combo1);
        // findText gives -1 for an exchange the list lacks; the box then has no selection and its
        // text is empty.
        Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
        const auto year = s_.con3.firstRow("SELECT FINYRFROM, FINYRTO FROM " + s_.table("PARA") +
                                               " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                           {s_.exchange});
        // Each end of the year is set on its own: a missing row or an empty date leaves that
        // picker at its starting value.
        if (year && year->date("FINYRFROM").isValid()) DTP1->setDate(year->date("FINYRFROM"));
        if (year && year->date("FINYRTO").isValid()) DTP2->setDate(year->date("FINYRTO"));
    });
}

void VouDetailList::View() {
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [this] {
        ShowReport(s_, VouDetailRP(s_, DTP1->date(), DTP2->date(), Combo1->currentText()), true, this);
    });
    s_.ui().setBusy(false);
}

void VouDetailList::Export() {
    // The message depends on the guard's result, so it follows only an export that ran through.
    if (RunShowingDbError(s_, [this] {
            ExportVoucherDetailList(s_, DTP1->date(), DTP2->date(), Combo1->currentText(), false);
        }))
        s_.ui().message(kDetailExportedMessage, "", MsgIcon::None);
}

void VouDetailList::DosPrint() {
    RunShowingDbError(s_, [this] {
        ExportVoucherDetailList(s_, DTP1->date(), DTP2->date(), Combo1->currentText(), true);
    });
}

}  // namespace tarvex
