#pragma once

#include "common/master_form_window.h"
#include "reports/transaction_register.h"

namespace tarvex {

// "Register of Transactions": an exchange's trades of a range of trade dates with their exchange trade and order
// numbers, viewed, printed or exported as text. The operations read the boxes as they stand when they run.
class ROT_FRM : public MasterForm {
    Q_OBJECT
public:
    explicit ROT_FRM(Session& s, QWidget* parent = nullptr);

    reports::RegisterFilter filter() const;
    // A new register over the statement's rows; shows nothing.
    report::Report showmbills() const;
    // The register as paginated text into report.txt in the program's folder.
    void comtm_Export() const;

    void View();      // "View(F11)"
    void DosPrint();  // "Dos Print(F12)"
    void Export();    // "Export(F7)"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fromDateLeft();
    bool datesRead();
    void clientLeft(const QString& control);
    void pickClient();
};

}  // namespace tarvex
