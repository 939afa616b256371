/*
 * Shows the user id rows of one exchange and record type in a dialog and narrows them while the
 * search text is typed. The statics v_ex and v_type must be set before construction, because the
 * constructor already runs the first query. Each later change of the text runs ShowList again,
 * which reads the column box afresh.
 */
#include "masters/useridhelp.h"

#include "platform/session.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"
#include "masters/branch_windows.h"
#include "masters/user_ids.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

useridhelp::useridhelp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("useridhelp");
    setWindowTitle("Branch UserId List");

    auto* layout = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    Label1 = new QLabel("Search", this);
    Label1->setObjectName("Label1");
    Text1 = masters::textBox(this, "Text1");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    // The column box can be typed into: a text other than its two items searches no column.
    Combo1->setEditable(true);
    Combo1->addItems({"UserID", "ProCode"});
    // Adding items to an empty box selects the first one; -1 undoes that, so the first query
    // searches no column.
    Combo1->setCurrentIndex(-1);
    search->addWidget(Label1);
    search->addWidget(Text1);
    search->addWidget(Combo1);
    layout->addLayout(search);
    DataGrid1 = masters::pickGrid(this, "DataGrid1", {"UserId", "A/c Code", "Type", "ProClient", "IDNAME"});
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(DataGrid1, 1);
    resize(600, 400);

    connect(Text1, &QLineEdit::textChanged, this, &useridhelp::ShowList);

    ShowList();
    EnterAsTabFilter::installOn(this);
}

void useridhelp::ShowList() {
    try {
        // The query runs before the grid is touched, so a failure leaves the earlier rows on
        // screen.
        const std::vector<UserIdHelpRow> rows =
            UserIdHelpList(s_, v_ex, v_type, userIdSearchOf(Combo1->currentText()), Text1->text());
        DataGrid1->clearContents();
        DataGrid1->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const UserIdHelpRow& r = rows[static_cast<size_t>(i)];
            masters::setCell(DataGrid1, i, 0, r.code);
            masters::setCell(DataGrid1, i, 1, r.clientId);
            masters::setCell(DataGrid1, i, 2, r.recordType);
            masters::setCell(DataGrid1, i, 3, r.proClient);
            masters::setCell(DataGrid1, i, 4, r.idName);
        }
    } catch (const DbError& e) {
        // Caught here because ShowList also runs as a slot, and an exception must not pass through
        // Qt's signal delivery.
        ShowDbError(s_, e);
    }
}

}  // namespace tarvex
