#pragma once

#include "platform/report/report_layout.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Client Wise Obligation Report": the day's obligation of the clearing account from the exchange's position
// file. The work is in billing/client_obligation.h.
class FrmClntOblg : public QDialog {
    Q_OBJECT
public:
    explicit FrmClntOblg(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5;
    QPushButton *Command1, *Command3, *Command4, *Command5, *Command7;

    // The report of the boxes as they stand; false when the database refused it (its error shown).
    bool ShowObligation();
    // ShowObligation, then report.txt; false when either failed.
    bool Obli_Export();

    void view();
    void dosPrint();
    void exportText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The date boxes taken as leaving them would take them; false after "Invalid Date".
    bool datesRead();
    void pickClient();

    Session& s_;
    report::Report report_;
};

}  // namespace tarvex
