#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class EditGrid;
class Session;

// "Symbol Wise Margin (Per Lot)": what one lot of every symbol of MCX or NCDEX costs in margin, from the stored
// risk parameters; printed and exported as the grid shows it.
class SPAN_PER1 : public QDialog {
    Q_OBJECT
public:
    explicit SPAN_PER1(Session& s, QWidget* parent = nullptr);

    void ChooseExchange();
    void Show();
    void Print();
    void ExportToExcel();

    QPushButton* Command2;  // "Print(F12)"

private:
    void setLayoutOf(const QString& exchange);
    void fillNearExpiries();
    std::vector<QStringList> gridRows() const;

    Session& s_;
    QComboBox *Combo1, *Combo2;
    QPushButton *Command1, *Command3, *Command4;
    EditGrid* FGrid1;
};

// "SPAN Margin": the worst scenario loss of each NCDEX symbol of one client as on a date.
class SPAN : public QDialog {
    Q_OBJECT
public:
    explicit SPAN(Session& s, QWidget* parent = nullptr);

    void Calculate();

private:
    void pickClient();

    Session& s_;
    QLineEdit *Text1, *Text2, *Text3;
    QPushButton *Command1, *Command2, *Command3;
    QTableWidget* FGrid1;  // row 0 holds the headings
};

}  // namespace tarvex
