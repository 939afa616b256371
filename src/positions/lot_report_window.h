#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace tarvex {

class EditGrid;
class Session;

// "Lot Report": per client of an exchange and dates the lots traded, the lots carried forward and the brokerage.
// The work is in positions/lot_report.h.
class lot : public QDialog {
    Q_OBJECT
public:
    explicit lot(Session& s, QWidget* parent = nullptr);

    QDateEdit *DTP1, *DTP2;
    QComboBox* Combo1;
    EditGrid* Grid1;
    QPushButton *Command1, *Command2;

    // Replaces the grid's rows by the result of the boxes; false when the database refused it (its error shown).
    bool Show();

private:
    Session& s_;
};

}  // namespace tarvex
