/*
 * Lists the deliveries of an exchange and date, lets the user pick some, and deletes the picked
 * ones together. View() fills listed_ and the grid, Delete() only moves a row from there to
 * pending_, and the database is not changed until Save() passes pending_ to DeleteDeliveries. The
 * date and side of the listing are kept with the rows, because the picks are checked against them.
 * Grid row and listed_ index must stay equal, since a pick is found by its row number.
 */
#include "billing/delivery_deletion_window.h"

#include "common/date_format.h"
#include "masters/contract_list_window.h"
#include "platform/session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace tarvex {

namespace {

using K = FieldKind;

// The order is shared with the grid's titles, the widths and the cells built in ShowData(), so a
// new column has to go into all of them at the same place. cQty to cValue must stay together, as
// they are aligned as one range.
enum DeliveryColumn { cHeader, cClient, cNumber, cSymbol, cQty, cBalance, cPrice, cValue, cExpiry, cControlNo, cColumns };

std::vector<MasterField> deliveryFields() {
    return {
        {.caption = "Exchange", .control = "Combo2", .kind = K::List},
        {.caption = "Delivery Date", .control = "Text1", .kind = K::Date},
    };
}

}  // namespace

delvedit::delvedit(Session& s, QWidget* parent) : MasterForm(s, "delvedit", "Delivery Delete", deliveryFields(), parent) {
    auto* sides = new QGroupBox(this);
    auto* sidesRow = new QHBoxLayout(sides);
    Option1 = new QRadioButton("Delivered (Recived from Client)", sides);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Recieved (Delivered to Client)", sides);
    Option2->setObjectName("Option2");
    sidesRow->addWidget(Option1);
    sidesRow->addWidget(Option2);
    Option1->setChecked(true);
    addRow(sides);

    Grid1 = addListGrid(*this, "Grid1",
                        {"", "Client Code", "Delv/Recv NO", "Symbol", "Delv./Recv QTY", "Bal.Qty", "Delv.Price",
                         "Delv. Value", "Expiry Date", ""});
    // Picks are taken from listed_, not from the cells, so text typed into the grid would have no
    // effect on what is deleted.
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[cColumns] = {30, 100, 80, 100, 70, 70, 100, 100, 70, 0};
    for (int c = 0; c < cColumns; ++c) Grid1->setColumnWidth(c, widths[c]);
    Grid1->setColumnHidden(cControlNo, true);
    Grid1->horizontalHeader()->setFixedHeight(30);
    Grid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    addRow(Combo1);

    addCommand({.control = "Command1", .caption = "&View"}, [this] { View(); });
    addCommand({.control = "Command2", .caption = "&Delete"}, [this] { Delete(); });
    addCommand({.control = "Command3", .caption = "&Save"}, [this] { Save(); });
    addExit({.control = "Command4", .caption = "&Exit"});
    // Lets through digits and hyphens only, as in 01-04-2024; whether they form a date is left to
    // check(). The box owns the validator.
    dateBox("Text1")->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9-]*"), dateBox("Text1")));
    dateBox("Text1")->setDate(QDate::currentDate());
    run([this] { FillExchangeList(*this, "Combo2"); });
}

DeliverySide delvedit::side() const {
    return Option2->isChecked() ? DeliverySide::DeliveredToClient : DeliverySide::ReceivedFromClient;
}

void delvedit::ShowData() {
    run([this] {
        // Kept for Save(): the deletion is refused when the box no longer holds this date, and
        // each pick is read again on this side, so switching the option after View does not change
        // what a pick means.
        listedDate_ = dateBox("Text1")->date();
        listedSide_ = side();
        listed_ = ListDeliveries(session(), text("Combo2"), listedDate_, listedSide_);
        std::vector<QStringList> rows;
        for (const DeliveryRow& d : listed_)
            rows.push_back({"", d.clientCode, d.delvRecvNo, d.symbol, d.qty, d.balQty, d.price, d.value,
                            d.expiry.toString(kDateFormat), d.controlNo});
        showRows(Grid1, rows);
        // Right-aligns columns 4 to 7, quantity to value.
        for (int r = 0; r < Grid1->rowCount(); ++r)
            for (int c = cQty; c <= cValue; ++c)
                if (QTableWidgetItem* item = Grid1->item(r, c)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    });
}

void delvedit::View() {
    // Run by its key the cursor may still be in "Delivery Date": digits being typed are the date, as leaving the
    // box would make them, not a date that lists nothing.
    if (!dateBox("Text1")->check()) return;
    // Earlier picks belong to the listing about to be replaced and would be sent with the new date
    // and side. A date that fails the check returns above and keeps them.
    Combo1->clear();
    pending_.clear();
    if (!text("Text1").isEmpty()) ShowData();
}

void delvedit::Delete() {
    const int row = Grid1->currentRow();
    // currentRow() is -1 when no row is active.
    if (row < 0 || row >= int(listed_.size())) return;
    // The row is copied before it is erased, as the index names the next delivery afterwards.
    // Picking row 2 of 5 removes index 2 from both listed_ and the grid, so the old row 3 becomes
    // row 2 in each.
    pending_.push_back(listed_[size_t(row)]);
    Combo1->addItem(listed_[size_t(row)].controlNo);
    listed_.erase(listed_.begin() + row);
    Grid1->removeRow(row);
}

void delvedit::Save() {
    // With nothing picked the date is not checked: DeleteDeliveries returns cancelled at once and
    // Save() ends without a message.
    if (!pending_.empty() && !dateBox("Text1")->check()) return;
    run([this] {
        Session& s = session();
        // Handed over rather than asked here, because DeleteDeliveries puts the question only
        // after its checks of the date and the data lock.
        const auto ask = [&s](const QString& text, const QString& caption) {
            return s.ui().question(text, caption, MsgIcon::Question);
        };
        const auto outcome =
            DeleteDeliveries(s, {listedDate_, dateBox("Text1")->date(), listedSide_, pending_}, ask);
        // A refusal or a No leaves pending_ as it is, so Save can be tried again without picking
        // anew.
        if (outcome.refused()) {
            ShowRefusal(s.ui(), outcome.refusal());
            return;
        }
        if (outcome.value().cancelled) return;
        s.ui().message(outcome.value().text, outcome.value().caption, outcome.value().icon);
        // Saved: a second Save finds nothing to delete.
        pending_.clear();
    });
}

}  // namespace tarvex
