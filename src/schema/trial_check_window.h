#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace tarvex {

class Session;

// "Trial Difference Checking": ledger codes without an account or without the exchange's settings row, and the
// repair of daily futures bills whose contract side stands on the ledger's side.
class TrialChk : public QDialog {
    Q_OBJECT
public:
    explicit TrialChk(Session& s, QWidget* parent = nullptr);

    void Show();
    void Update();

    QRadioButton* Option1;
    QRadioButton* Option2;
    QLabel* Label1;
    QComboBox* Combo1;
    QPushButton* Command2;
    QPushButton* Command1;
    QPushButton* Command3;
    QTableView* Grid1;

private:
    Session& s_;
    QStandardItemModel* model_;
};

}  // namespace tarvex
