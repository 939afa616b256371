#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Warehous Id Help": picks a warehouse, of v_exchange when it is set. The members outlive the window.
class Warehousehelp : public QDialog {
    Q_OBJECT
public:
    explicit Warehousehelp(Session& s, QWidget* parent = nullptr);

    static inline QString v_exchange;  // in
    static inline QString V_Code;      // out: WAREHOUSEID
    static inline QString v_loaction;  // out: LOCATION

    // At opening every warehouse; after typing, those whose location begins with the text.
    void fillList(bool searched);
    void chooseRow(int row);

private:
    Session& s_;
    QLineEdit* Text1;
    QTableWidget* grid;
    QPushButton* Command1;
};

// "Procurement Help": picks a procurement reference into v_refno; "Close" and Escape empty it.
class prochlp : public QDialog {
    Q_OBJECT
public:
    explicit prochlp(Session& s, QWidget* parent = nullptr);

    static inline QString v_refno;  // out

    // Fills the list again with the current search.
    void DispData();
    // Only a cell of the blank column chooses.
    void cellChosen(int row, int column);
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
    QPushButton* Command1;
    QLineEdit* Text1;
    QComboBox* Combo2;
    QTableWidget* DataGrid1;
};

// "Sub Client A/c Help of Main Client": picks a depository sub-account of Client.
class subclienthelp : public QDialog {
    Q_OBJECT
public:
    explicit subclienthelp(Session& s, QWidget* parent = nullptr);

    static inline QString Client;  // in
    static inline QString v_ISIN;  // out: DPCODE
    static inline QString V_Code;  // out: DPACNO

    void chooseRow(int row);

private:
    Session& s_;
    QTableWidget* grid;
    QPushButton* Command1;
};

}  // namespace tarvex
