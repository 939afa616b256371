#include "brokerage/slab_query_window.h"

#include "masters/clienthelp_window.h"
#include "brokerage/slab_lists.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "masters/brhelp_window.h"
#include "masters/sub_branches_window.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

using namespace brokerage;

FOBrokQuery::FOBrokQuery(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("FOBrokQuery");
    setWindowTitle("Brokerage Slabs(F&O)");
    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout, {{"Client Help", Qt::Key_F3}, {"Show", Qt::Key_F8}, {"Exit", {}}});

    Text1 = textBox(this, "Text1", 10);
    TypeUpperCase(Text1);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3", 6);
    TypeUpperCase(Text3);
    Command4 = pictureButton(this, "Command4", QStyle::SP_FileDialogContentsView, "Client Help");
    Text4 = textBox(this, "Text4", 6);
    TypeUpperCase(Text4);
    Command5 = pictureButton(this, "Command5", QStyle::SP_FileDialogContentsView, "Client Help");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Command2 = captionButton(this, "Command2", "Show(F8)");
    Picture1 = pictureButton(this, "Picture1", QStyle::SP_DialogSaveButton, "Export to Excel");
    Command3 = captionButton(this, "Command3", "Exit(Esc)");
    Grid1 = pickGrid(this, "Grid1", kSlabQueryHeaders);
    Grid1->setRowCount(SlabQueryGridRows(0));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Client", this), 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Command1, 0, 2);
    fields->addWidget(Text2, 0, 3, 1, 3);
    fields->addWidget(new QLabel("Branch", this), 1, 0);
    fields->addWidget(Text3, 1, 1);
    fields->addWidget(Command4, 1, 2);
    fields->addWidget(new QLabel("Sub Branch", this), 1, 3);
    fields->addWidget(Text4, 1, 4);
    fields->addWidget(Command5, 1, 5);
    fields->addWidget(new QLabel("Exchange", this), 2, 0);
    fields->addWidget(Combo1, 2, 1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command2);
    buttons->addWidget(Picture1);
    buttons->addStretch(1);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);
    layout->addWidget(Grid1, 1);

    ShowExchangesWithAll(s_, Combo1);
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));

    connect(Command1, &QPushButton::clicked, this, &FOBrokQuery::pickClient);
    connect(menu.actions[0], &QAction::triggered, this, &FOBrokQuery::pickClient);
    connect(Command4, &QPushButton::clicked, this, &FOBrokQuery::pickBranch);
    connect(Command5, &QPushButton::clicked, this, &FOBrokQuery::pickSubBranch);
    connect(Command2, &QPushButton::clicked, this, &FOBrokQuery::Command2_Click);
    connect(menu.actions[1], &QAction::triggered, this, &FOBrokQuery::Command2_Click);
    connect(Picture1, &QPushButton::clicked, this, &FOBrokQuery::exportGrid);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[2], &QAction::triggered, this, &QDialog::reject);
    for (QLineEdit* box : {Text1, Text3}) box->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

bool FOBrokQuery::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == Text1) SelectAllText(Text1);
    if (LeftByUser(event)) {
        auto* box = static_cast<QLineEdit*>(watched);
        const QString code = box->text().trimmed();
        if (!code.isEmpty())
            RunShowingDbError(s_, [&] {
                if (box == Text1) {
                    if (PartyExists(s_, code)) {
                        Text2->setText(GetPartyName(s_, code));
                        return;
                    }
                    s_.ui().message("Invalid Client!", "Validate", MsgIcon::Information);
                    FocusLater(Text1);
                } else if (!BranchExists(s_, code)) {
                    s_.ui().message("Invalid Branch", "Validate", MsgIcon::Information);
                    FocusLater(Text3);
                }
            });
    }
    return QDialog::eventFilter(watched, event);
}

void FOBrokQuery::Command2_Click() {
    RunShowingDbError(s_, [&] {
        const std::vector<QStringList> rows = SlabQueryRows(
            s_, {Text1->text().trimmed(), Text3->text().trimmed(), Text4->text().trimmed(), Combo1->currentText()});
        Grid1->clearContents();
        Grid1->setRowCount(SlabQueryGridRows(static_cast<int>(rows.size())));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) setCell(Grid1, static_cast<int>(r), c, rows[r][c]);
    });
}

void FOBrokQuery::exportGrid() {
    QString path = s_.ui().saveFileName("Open File To Import", {}, "Excel Workbook (*.xlsx);;All Files (*.*)");
    if (path.isEmpty()) {
        s_.ui().message("Enter Filename to Export", "Validate", MsgIcon::Information);
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) path += ".xlsx";
    std::vector<QStringList> rows;
    for (int r = 0; r < Grid1->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < Grid1->columnCount(); ++c) cells << cellText(Grid1, r, c);
        rows.push_back(cells);
    }
    try {
        ExportSlabQuery(path, rows);
    } catch (const std::exception& e) {
        ShowDbError(s_, e);
        return;
    }
    s_.ui().message("File Exported Successfully", "Message", MsgIcon::Information);
}

void FOBrokQuery::pickClient() {
    const std::optional<ClientChoice> pick = PickClient(s_, this);
    if (!pick) return;
    Text1->setText(pick->v_client);
    Text2->setText(pick->v_clname);
}

void FOBrokQuery::pickBranch() { Text3->setText(BRHELP::pick(s_, this).value_or(s_.picks.BRHELP.v_brcode)); }

void FOBrokQuery::pickSubBranch() {
    if (Text3->text().trimmed().isEmpty()) {
        s_.ui().message("Branch Code is Missing", "Validate", MsgIcon::Information);
        FocusLater(Text3);
        return;
    }
    Text4->setText(subbranchhelp::pick(s_, Text3->text(), this).value_or(s_.picks.subbranchhelp.SubBranch));
}

}  // namespace tarvex
