#pragma once

#include "common/master_form_window.h"
#include "masters/user_ids.h"

class QTableWidget;

namespace tarvex {

class Session;

// "Skip DP ID & Client ID": the depository ids with client ids that are to be skipped, per DP type.
class Skip_DPID : public MasterForm {
    Q_OBJECT
public:
    explicit Skip_DPID(Session& s, QWidget* parent = nullptr);

    // Refills the list with the entries of the DP Type in its box.
    void ShowList();

    void Save();
    void Delete();
    // A click on a cell copies the row into the four boxes; an empty row empties them.
    void cellClicked(int row, int column);

private:
    void focusField(SkipField field);
    SkipEntry entry() const;

    QTableWidget* Grid1;
};

}  // namespace tarvex
