#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Narration Master": the standard narrations that voucher entry offers, edited in a grid and saved whole.
class NarrMst : public QDialog {
    Q_OBJECT
public:
    explicit NarrMst(Session& s, QWidget* parent = nullptr);

    QTableWidget* Grid1;
    QPushButton *Command1, *Command2, *Command3;

    void Save();
    void DeleteLine();
    // The grid's narrations from line 1 on, in order, empty cells included.
    QStringList lines() const;

private:
    void load();
    Session& s_;
};

}  // namespace tarvex
