#pragma once

#include "billing/delivery_deletion.h"
#include "common/master_form_window.h"

class QComboBox;
class QRadioButton;
class QTableWidget;

namespace tarvex {

// "Delivery Delete": the deliveries or receipts of an exchange and report date; the picked ones are deleted with
// every row they booked.
class delvedit : public MasterForm {
    Q_OBJECT
public:
    explicit delvedit(Session& s, QWidget* parent = nullptr);

    void ShowData();  // fills the grid from the boxes
    void View();      // "&View"
    void Delete();    // "&Delete": the active row to the pending list
    void Save();      // "&Save"

    QTableWidget* Grid1 = nullptr;
    QComboBox* Combo1 = nullptr;  // the picked control numbers
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;

private:
    DeliverySide side() const;

    QDate listedDate_;
    DeliverySide listedSide_ = DeliverySide::ReceivedFromClient;
    std::vector<DeliveryRow> listed_;   // the rows the grid shows, in its order
    std::vector<DeliveryRow> pending_;  // in the order picked
};

}  // namespace tarvex
