#pragma once

#include "reports/trade_confirmation.h"

#include <QDialog>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class DateBox;
class EditGrid;
class ProgressFrame;
class Session;

// A client-code box the user left: put in capitals; an existing code is copied into `copyTo` (when given), one
// that does not exist gets "Invalid Client Code!" and the focus back. An empty box is left alone.
void checkClientCodeBox(Session& s, QLineEdit* box, QLineEdit* copyTo);

// "Trade Confirmation": an exchange's legs of a range of trade dates in a grid with client and grand totals, the
// grid as a workbook, the two layouts viewed, printed and exported. The public operations read the boxes as they
// stand when they run.
class COCONF : public QDialog {
    Q_OBJECT
public:
    explicit COCONF(Session& s, QWidget* parent = nullptr);

    QComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo3 = nullptr, *Combo4 = nullptr;
    DateBox *Text4 = nullptr, *Text6 = nullptr, *Text7 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text5 = nullptr, *Text8 = nullptr,
              *Text9 = nullptr, *Text10 = nullptr, *Text11 = nullptr, *Text12 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *Check4 = nullptr, *Check5 = nullptr,
              *Check6 = nullptr, *Check7 = nullptr, *Check8 = nullptr, *Check9 = nullptr, *Check10 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command5 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr,
                *Command9 = nullptr, *Picture1 = nullptr;
    QAction* fullScreen = nullptr;
    EditGrid* Grid1 = nullptr;

    void GridHeader();
    void ShowData(const std::vector<Row>& rows, ProgressFrame& frame);
    void rr1() {}
    // The chosen layout with the confirmation rows; throws what the database throws.
    report::Report showcoconf();
    // The chosen layout as text: name.txt in the program's folder, report.txt when the name is empty. A selection
    // without trades writes no file: false.
    bool coconf_export(const QString& name);
    void SetExpDate();
    reports::ConfStatement GetConfQry() const;
    reports::ConfFilters filters() const;

    void Show();
    void View();
    void DosPrint();
    void Export();
    void exportSheet();
    // "E-&Mail": each recipient its own confirmation, through the route "Outlook Express" chooses.
    void EMail();
    // One mail through the mail port; an empty path sends no attachment. A mail not handed over throws.
    void email2(const QString& address, const QString& path, const QString& subject);
    // The path of the last workbook written.
    QString sheetPath() const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void exchangeChosen(const QString& exchange);
    // The period's and the expiry's boxes tested as leaving them would, for an action run while one still has the
    // focus.
    bool datesRead();
    void exportClientFolder();
    reports::ConfLayout chosenLayout() const;

    Session& s_;
    reports::ConfStatement last_;
    std::optional<report::Report> design_;
};

// "Trade Confirmation Date Wise": bought, sold and net quantity per client, symbol, expiry and trade day.
class Conf_date : public QDialog {
    Q_OBJECT
public:
    explicit Conf_date(Session& s, QWidget* parent = nullptr);

    DateBox *Text1 = nullptr, *Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
    EditGrid* FP1 = nullptr;

    void Show();

private:
    Session& s_;
};

}  // namespace tarvex
