#pragma once

#include "common/master_form_window.h"

class QComboBox;
class QPushButton;

namespace tarvex {

class Session;

// "Posting Parameters": the two switches of PARAMETERS that steer bill posting.
class Posting_Para : public MasterForm {
    Q_OBJECT
public:
    explicit Posting_Para(Session& s, QWidget* parent = nullptr);

    void Save();

    QComboBox* Combo2;  // NEWBILL_STAMP
    QComboBox* Combo1;  // TURNTAXONEXP
    QPushButton* Command1;
    QPushButton* Command2;

private:
    QString shown_;  // the switches row's digest as loaded or last saved here
};

}  // namespace tarvex
