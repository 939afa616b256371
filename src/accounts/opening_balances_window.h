#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tarvex {

class Session;

// "Create/Update Balance": every account's opening-balance rows rebuilt from PARTYMST_FIXES.
class CreateUpdateBal : public QDialog {
    Q_OBJECT
public:
    explicit CreateUpdateBal(Session& s, QWidget* parent = nullptr);

    void Start();

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QProgressBar* ProgressBar1;

private:
    Session& s_;
};

}  // namespace tarvex
