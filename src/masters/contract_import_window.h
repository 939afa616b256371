#pragma once

#include "common/master_form_window.h"

class QTableWidget;

namespace tarvex {

class Session;

// "Contract Master Import": reads a contract file into the chosen exchange's contracts and lists the lines it
// skipped, with the reason.
class contimp : public MasterForm {
    Q_OBJECT
public:
    explicit contimp(Session& s, QWidget* parent = nullptr);

    void Browse();
    void Import();

    QTableWidget* Grid1;
};

}  // namespace tarvex
