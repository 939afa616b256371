#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tarvex {

class Session;

// "Logo": imports a picture file as the firm's logo.
class FrmLogo : public QDialog {
    Q_OBJECT
public:
    explicit FrmLogo(Session& s, QWidget* parent = nullptr);

    QLineEdit* Text1;
    QToolButton* Command1;
    QLabel* Picture1;
    QPushButton* Command2;
    QPushButton* Command3;

private:
    void browse();
    void import();

    Session& s_;
};

// "Logo", the second way of storing the picture; nothing in the system opens it.
class LogoImp : public QDialog {
    Q_OBJECT
public:
    explicit LogoImp(Session& s, QWidget* parent = nullptr);

    // Stores the picture named in Text1, as "&Save" does.
    void ADDSIGN();

    QLineEdit* Text1;
    QToolButton* Command1;
    QLabel* Image1;
    QPushButton* Command2;
    QPushButton* Command3;

private:
    void browse();

    Session& s_;
};

}  // namespace tarvex
