#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class DateBox;
class Session;

// "Data Tuning": rebuilds the indexes of the bills, stock postings, ledger and trade book, and refreshes the
// optimizer's statistics of the main tables.
class DataTuning : public QDialog {
    Q_OBJECT
public:
    explicit DataTuning(Session& s, QWidget* parent = nullptr);
    void Proceed();

private:
    Session& s_;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QCheckBox* Check3;
    QCheckBox* Check4;
    QCheckBox* Check5;
    QLineEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
};

// "Daily Task Check List": the DAYTASK marks of one exchange over a range of days. Reads only.
class dlytask : public QDialog {
    Q_OBJECT
public:
    explicit dlytask(Session& s, QWidget* parent = nullptr);
    void Show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
    QComboBox* Combo1;
    DateBox* DTP1;
    DateBox* DTP2;
    QPushButton* Command1;
    QPushButton* Command2;
    QTableWidget* Grid1;
};

// "Recent Updations": the fixed list of recent corrections and additions, with who reported them.
class Updations : public QDialog {
    Q_OBJECT
public:
    explicit Updations(Session& s, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableWidget* Grid1;
};

}  // namespace tarvex
