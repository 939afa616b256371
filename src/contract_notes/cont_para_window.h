#pragma once

#include "common/master_form_window.h"

namespace tarvex {

// "Contract Note Parameters": the texts printed on the contract notes of the exchange in use.
class ContPARA : public MasterForm {
    Q_OBJECT
public:
    explicit ContPARA(Session& s, QWidget* parent = nullptr);

    void Form_Load();
    void Command1_Click();  // SAVE(F9)

    QAction* m_save = nullptr;
    QAction* m_exit = nullptr;
};

}  // namespace tarvex
