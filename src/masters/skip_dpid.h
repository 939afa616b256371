#pragma once

#include "masters/user_ids.h"

#include <QDialog>

class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Skip DP ID & Client ID": the depository ids with client ids that are to be skipped, per DP type.
class Skip_DPID : public QDialog {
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

    Session& s_;
    QLineEdit *Text1, *Text2, *Text3, *Text4;
    QTableWidget* Grid1;
    QPushButton *Command1, *Command3, *Command2;
    QMenu* m_option;
};

}  // namespace tarvex
