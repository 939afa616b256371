#pragma once

#include "positions/portfolio.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Exposure & Portfolio Report": the open positions of an exchange at a day's closing prices, viewed, exported,
// printed or mailed per client, and the exposure margin calculated for the margin posting.
class frmportfolio : public QDialog {
    Q_OBJECT
public:
    explicit frmportfolio(Session& s, QWidget* parent = nullptr);

    QComboBox *Combo1, *Combo2;
    QLineEdit *Text2, *Text6, *Text4, *Text1, *Text3;
    QRadioButton *Option1, *Option2;
    QCheckBox *Check2, *Check3, *Check1, *Check4;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6, *Command7;

    // Builds the report of the boxes and keeps it; false when it was refused or failed (the reason shown).
    bool show_portfolio();
    // The text export, for a client into "Portfolio_" + client + ".txt"; the file written, empty when it failed.
    QString portfolio_EXPORT(const QString& client);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    positions::PortfolioOptions options() const;
    void view();
    void exportFile();
    void dosPrint();
    void email();
    void calculateMargin();
    void pickClient();
    // The client code box checked: upper-cased, an unknown code refused; false when refused.
    bool checkClient(QLineEdit* box);

    Session& s_;
    report::Report report_;
};

}  // namespace tarvex
