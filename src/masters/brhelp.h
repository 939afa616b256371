#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Branch List": picks a branch code. A caller shows it modally and then reads v_brcode.
class BRHELP : public QDialog {
    Q_OBJECT
public:
    explicit BRHELP(Session& s, QWidget* parent = nullptr);

    // The code last chosen while the program runs; only a choice changes it.
    static inline QString v_brcode;

    // Reads the list again for the search box's text.
    void fillList();
    // A click on a cell: only the blank selector column chooses.
    void cellClicked(int row, int column);

private:
    Session& s_;
    QLabel* Label1;
    QLineEdit* Text1;
    QTableWidget* Grid1;
    QPushButton* Command1;
};

}  // namespace tarvex
