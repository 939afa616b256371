#pragma once

#include "common/master_form_window.h"

class QComboBox;
class QLineEdit;

namespace tarvex {

// "Tax Detail": the ledger set-up of each charge type on an exchange (TAX_DETAIL).
class Tax_Detail : public MasterForm {
    Q_OBJECT
public:
    explicit Tax_Detail(Session& s, QWidget* parent = nullptr);
    void ChooseTaxType();  // shows the stored row of the exchange and charge type
    void Save();
    void Refresh();
    QComboBox* Combo1;  // charge type
    QComboBox* Combo2;  // exchange
    QLineEdit* Text1;   // narration
    QLineEdit* Text2;   // control account
    QLineEdit* Text3;   // service-tax account
    QComboBox* Combo3;  // round off
    QComboBox* Combo4;  // on expiry
};

}  // namespace tarvex
