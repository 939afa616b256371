#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Voucher Count": vouchers entered, released and unreleased over a range of voucher dates.
class Frmvoucount : public QDialog {
    Q_OBJECT
public:
    explicit Frmvoucount(Session& s, QWidget* parent = nullptr);
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
    QComboBox *Combo1, *Combo2, *Combo3;
    QPushButton *Command1, *Command2;
    void Show();

private:
    Session& s_;
};

// "Voucher Log Details": the voucher change log over a range of voucher dates.
class Vou_Log : public QDialog {
    Q_OBJECT
public:
    explicit Vou_Log(Session& s, QWidget* parent = nullptr);
    QLineEdit *Text1, *Text2, *Text3;
    QComboBox* Combo1;
    QPushButton *Command1, *Command2;
    QTableWidget* Grid1;
    void Show();

private:
    Session& s_;
};

// "Voucher Copy": an existing voucher's lines under a new date.
class VouCopy : public QDialog {
    Q_OBJECT
public:
    explicit VouCopy(Session& s, QWidget* parent = nullptr);
    QComboBox* Combo1;
    QLineEdit *Text1, *Text2, *Text4;
    QPushButton *Command1, *Command2;
    void Proceed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
};

// "Voucher Advance List": the live advance lines over a range of voucher dates.
class frmvouadvancelist : public QDialog {
    Q_OBJECT
public:
    explicit frmvouadvancelist(Session& s, QWidget* parent = nullptr);
    QLineEdit *Text1, *Text2, *Text3;
    QComboBox *Combo1, *Combo2, *Combo3;
    QRadioButton *Option1, *Option2;
    QPushButton *Command1, *Command2;
    QTableWidget* Grid1;
    QString getqry();
    void Show();

private:
    Session& s_;
    QString query_;
};

// "Advance Entries": a client's advance lines, whose marks can be taken away.
class frmvoupopup : public QDialog {
    Q_OBJECT
public:
    explicit frmvoupopup(Session& s, QWidget* parent = nullptr);
    QLineEdit* Text1;
    QComboBox* Combo1;
    QPushButton *Command1, *Command2, *Command3;
    QTableWidget* Grid1;
    QString getqry();
    void Show();
    void Save();

private:
    Session& s_;
    QString query_;
    QString shown_;  // the listed lines' digest
};

}  // namespace tarvex
