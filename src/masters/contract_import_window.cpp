/*
 * Lets the user choose an exchange and a contract file, runs the import and lists the lines it
 * left out. Browse only fills the path box, and Import takes whatever the boxes hold, so a typed
 * path works as well as a browsed one. The counts and refusals are shown by the import itself;
 * this window adds the reasons line by line.
 */
#include "masters/contract_import_window.h"

#include "platform/session.h"
#include "masters/contract_import.h"
#include "masters/contract_list_window.h"

#include <QLineEdit>
#include <QTableWidget>

namespace tarvex {

namespace {

std::vector<MasterField> importFields() {
    return {
        {.caption = "Exchange", .control = "Combo1", .kind = FieldKind::List},
        {.caption = "File", .control = "Text1"},
    };
}

}  // namespace

contimp::contimp(Session& s, QWidget* parent)
    : MasterForm(s, "contimp", "Contract Master Import", importFields(), parent) {
    lineBox("Text1")->setMinimumWidth(400);
    addCommand({.control = "Command1", .tip = "Browse", .picture = QStyle::SP_DirOpenIcon, .besideField = "Text1"},
               [this] { Browse(); });
    Grid1 = addListGrid(*this, "Grid1", {"Line", "Reason Skipped"});
    addCommand({.control = "Command2", .caption = "Import"}, [this] { Import(); });
    addExit({.control = "Command3", .caption = "Exit(Esc)"});
    run([this] { FillExchangeList(*this, "Combo1"); });
}

void contimp::Browse() {
    const QString path = session().ui().openFileName("Contract Master Import", {},
                                                     "Contract Files (*.csv *.txt);;All Files (*.*)");
    // An empty path leaves the box as it was.
    if (!path.isEmpty()) setText("Text1", path);
}

void contimp::Import() {
    // Emptied before the import starts, so that the previous file's reasons do not stay on view if
    // this one fails.
    showRows(Grid1, {});
    const ContractImportOutcome outcome = ImportContractFile(session(), text("Combo1"), text("Text1"));
    // A file refused whole carries no skipped lines, so the grid then stays empty.
    std::vector<QStringList> rows;
    for (const SkippedContractLine& line : outcome.skipped) rows.push_back({QString::number(line.lineNo), line.reason});
    showRows(Grid1, rows);
}

}  // namespace tarvex
