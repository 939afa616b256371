#pragma once

#include "charges/rate_chains.h"
#include "common/master_form_window.h"

class QComboBox;
class QLineEdit;

namespace tarvex {

// "Service Tax Master": the service-tax percentage of each charge account of an exchange (STAXMST), a chain of
// date ranges.
class StaxMst : public MasterForm {
    Q_OBJECT
public:
    explicit StaxMst(Session& s, QWidget* parent = nullptr);
    bool Validate();
    void ChooseExchange();  // the account list follows the exchange
    void RebuildRanges();
    void ChooseRange();
    void NewRange();        // "New Slab"
    void Save();
    void Delete();
    void Refresh();
    QComboBox* Combo4;  // exchange
    QComboBox* Combo6;  // charge account
    QComboBox* Combo5;  // date range
    QLineEdit* Text9;   // new first day
    QLineEdit* Text8;   // new last day
    QLineEdit* Text4;   // percentage

private:
    std::optional<charges::ShownRange> shown_;  // the range whose values the boxes were filled with
};

}  // namespace tarvex
