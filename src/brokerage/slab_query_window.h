#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Brokerage Slabs(F&O)": the slabs of accounts by client, branch, sub-branch and exchange, and their export to
// a workbook.
class FOBrokQuery : public QDialog {
    Q_OBJECT
public:
    explicit FOBrokQuery(Session& s, QWidget* parent = nullptr);

    // "Show(F8)": fills the grid.
    void Command2_Click();
    // "Export to Excel".
    void exportGrid();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickClient();
    void pickBranch();
    void pickSubBranch();

    Session& s_;
    QLineEdit *Text1, *Text2, *Text3, *Text4;
    QComboBox* Combo1;
    QPushButton *Command1, *Command4, *Command5, *Command2, *Picture1, *Command3;
    QTableWidget* Grid1;
};

}  // namespace tarvex
