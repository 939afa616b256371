#include "masters/skip_dpid_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
#include "masters/user_ids.h"

#include <QAction>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

const std::vector<RecordField<SkipEntry>>& skipFields() {
    using F = SkipEntry;
    static const std::vector<RecordField<F>> fields{
        // "DP Type" is typed (upper case) or taken from a clicked row; the list follows it.
        {{.caption = "DP Type", .control = "Text1", .column = "DPC9_SKIPID.DPTYPE", .width = 4,
          .letters = LetterCase::Upper},
         &F::dpType},
        {{.caption = "DP ID", .control = "Text2", .column = "DPC9_SKIPID.DPID", .width = 8}, &F::dpId},
        {{.caption = "DP ClientID", .control = "Text3", .column = "DPC9_SKIPID.DPCLIENTID", .width = 8},
         &F::dpClientId},
        {{.caption = "A/c No", .control = "Text4", .column = "DPC9_SKIPID.ACNO", .width = 8}, &F::acNo},
    };
    return fields;
}

}  // namespace

Skip_DPID::Skip_DPID(Session& s, QWidget* parent)
    : MasterForm(s, "Skip_DPID", "Skip DP ID & Client ID", fieldsOf(skipFields()), parent) {
    optionsMenu()->setObjectName("m_option");
    addCommand({.control = "Command1", .caption = "Save(F9)", .key = Qt::Key_F9, .menuText = "Save"},
               [this] { Save(); })
        .action->setObjectName("m_save");
    addCommand({.control = "Command3", .caption = "Delete(Ctrl-D)", .key = QKeySequence(Qt::CTRL | Qt::Key_D)},
               [this] { Delete(); });
    addExit({.control = "Command2", .caption = "Exit(Esc)", .menuText = "Exit"}).action->setObjectName("m_exit");

    Grid1 = pickGrid(this, "Grid1", {"DP Type", "DP ID", "Client ID", "A/c No"});
    const int fifteen = QFontMetrics(Grid1->font()).horizontalAdvance(QString(15, QChar('W')));
    Grid1->setColumnWidth(1, fifteen);
    Grid1->setColumnWidth(2, fifteen);
    body()->addWidget(Grid1, 1);

    run([this] { EnsureSkipTable(session()); });
    ShowList();

    connect(lineBox("Text1"), &QLineEdit::textEdited, this, &Skip_DPID::ShowList);
    connect(Grid1, &QTableWidget::cellClicked, this, &Skip_DPID::cellClicked);
}

SkipEntry Skip_DPID::entry() const { return record(skipFields()); }

void Skip_DPID::ShowList() {
    run([this] {
        const std::vector<SkipEntry> rows = SkipList(session(), text("Text1"));
        Grid1->clearContents();
        Grid1->setRowCount(SkipGridRows(static_cast<int>(rows.size())));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const SkipEntry& e = rows[static_cast<size_t>(i)];
            setCell(Grid1, i, 0, e.dpType);
            setCell(Grid1, i, 1, e.dpId);
            setCell(Grid1, i, 2, e.dpClientId);
            setCell(Grid1, i, 3, e.acNo);
        }
    });
}

void Skip_DPID::cellClicked(int row, int) {
    if (row < 0 || row >= Grid1->rowCount()) return;
    showRecord(skipFields(), SkipEntry{cellText(Grid1, row, 0), cellText(Grid1, row, 1),
                                       cellText(Grid1, row, 2), cellText(Grid1, row, 3)});
}

void Skip_DPID::focusField(SkipField field) {
    switch (field) {
    case SkipField::DpId: box("Text2")->setFocus(Qt::OtherFocusReason); break;
    case SkipField::DpClientId: box("Text3")->setFocus(Qt::OtherFocusReason); break;
    case SkipField::AcNo: box("Text4")->setFocus(Qt::OtherFocusReason); break;
    case SkipField::None: break;
    }
}

void Skip_DPID::Save() {
    const SkipOutcome outcome = SaveSkip(session(), entry());
    if (outcome.result == SkipResult::Refused) {
        focusField(outcome.focus);
        return;
    }
    ShowList();
}

void Skip_DPID::Delete() {
    const SkipOutcome outcome = DeleteSkip(session(), entry());
    if (outcome.result == SkipResult::Refused) {
        focusField(outcome.focus);
        return;
    }
    ShowList();
}

}  // namespace tarvex
