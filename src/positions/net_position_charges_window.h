#pragma once

#include "positions/net_position_charges.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Net Position(conetpos.rpt)": the net position with the charges of the legs as on a date, or with the
// ledger's charges over a range.
class conetposNew : public QDialog {
    Q_OBJECT
public:
    explicit conetposNew(Session& s, QWidget* parent = nullptr);

    positions::ChargesOptions options() const;
    // The report as paginated text in report.txt; nothing when it failed (shown).
    std::optional<report::Document> CONETPOS_EXPORT();

    void View();
    void DosPrint();
    void Export();

    // Closing, by "&Exit" or otherwise, removes the branch's conetposNew.TXT.
    void done(int result) override;

    QRadioButton *Option1, *Option2, *Option3;  // "Index Type": Both, Future, Option
    QRadioButton *Option4, *Option5;            // "Date Selection": As on date, Date Range
    QLineEdit* Text1;                           // Client
    QPushButton* Command5;                      // the client picker
    QComboBox* Combo1;                          // Exchange
    QLineEdit *Text2, *Text3, *Text4, *Text5;   // Business Date(Fr), Date(To), Clos. Price Date, Expiry
    QCheckBox *Check1, *Check2;                 // Open Position only, Include BF/CF Transactions
    QPushButton *Command1, *Command2, *Command3, *Command4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clientHelp();

    Session& s_;
};

}  // namespace tarvex
