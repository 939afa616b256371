#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "State Master": adds a state or renames one.
class Statemst : public QDialog {
    Q_OBJECT
public:
    explicit Statemst(Session& s, QWidget* parent = nullptr);

    // Shows the name of the state in the code box, or empties the name for a new state.
    void GetData();
    // Empties "State Name".
    void REF();

    void Save();
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QPushButton* Command1;
    QPushButton* Command3;
    QPushButton* Command2;
};

// "State Help": picks a state; the choice is left in V_StateCode and V_StateName.
class StateHelp : public QDialog {
    Q_OBJECT
public:
    explicit StateHelp(Session& s, QWidget* parent = nullptr);

    // Empty until the first choice; kept from one opening to the next while the program runs.
    static inline QString V_StateCode;
    static inline QString V_StateName;

    // Fills the list from the "Name" box.
    void ShowState();
    // A click on a cell: only the code column chooses; an empty row chooses nothing, emptying both members.
    void cellClicked(int row, int column);

private:
    Session& s_;
    QLineEdit* Text1;
    QTableWidget* Grid1;
    QPushButton* Command1;
};

}  // namespace tarvex
