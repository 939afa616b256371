#pragma once

#include "charges/rate_chains.h"
#include "common/master_form_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

// "Tax Master": the rates of the additional charges (TAXMASTER), a chain of date ranges per exchange, charge
// type, code and symbol.
class TaxMaster : public MasterForm {
    Q_OBJECT
public:
    explicit TaxMaster(Session& s, QWidget* parent = nullptr);
    bool Validate();
    void RebuildRanges();  // as when the range list gets the focus
    void ChooseRange();
    void NewRange();       // "N"
    void Save();
    void Delete();
    void Refresh();
    void ChooseCodeKind(QRadioButton* option);
    QComboBox* Combo1;  // exchange
    QComboBox* Combo2;  // charge type
    QComboBox* Combo3;  // date range
    QComboBox* Combo4;  // round off
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8, *Text9, *Text10;
    QRadioButton *Option1, *Option2, *Option6, *Option7;  // Common, Client, State, Branch
    QRadioButton *Option3, *Option4, *Option5;            // Premium, Strikeprice, Strikeprice+Premium
    QLabel* Label3;
    QLabel* Label13;
    QPushButton* Command1;

private:
    void ChooseTaxType();
    void LeaveCode();
    void PickCode();
    void LeaveStart();
    QString spflag() const;
    std::optional<charges::ShownRange> shown_;  // the range whose values the boxes were filled with
};

}  // namespace tarvex
