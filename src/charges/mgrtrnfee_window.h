#pragma once

#include "charges/rate_chains.h"
#include "common/master_form_window.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace tarvex {

// "Margin & Transaction Fee": margins and exchange transaction fees (MARGINTABLE) per exchange, type, client (or
// all clients) and symbol (or all symbols), a chain of date ranges.
class mgrtrnfee : public MasterForm {
    Q_OBJECT
public:
    explicit mgrtrnfee(Session& s, QWidget* parent = nullptr);
    void REF();
    bool Validate();
    void ChooseExchange();
    void ChooseClientType();
    void RebuildRanges();
    void ChooseRange();
    void NewRange();  // "New Slab"
    void Save();
    void Delete();
    void Refresh();
    void ShowList();  // "Margin & Trxn Fee Help"
    // Selects the range in the list, loading its row; false when the list does not hold it.
    bool SelectRange(const QString& range);
    QComboBox *Combo2, *Combo1, *Combo4, *Combo3;
    QLineEdit *Text1, *Text2, *Text3, *Text5, *Text10, *Text7, *Text8, *Text9, *Text11, *Text4, *Text12;
    QLabel *Label11, *Label5;

private:
    void LeaveClient();
    void PickClient(bool rebuild);
    void PickSymbol();
    void ToDefaultExchange();
    std::optional<charges::ShownRange> shown_;  // the range whose values the boxes were filled with
};

// The fee rows of an exchange; a click loads the row into the window that opened the list.
class MgrTrnFeeHelp : public QDialog {
    Q_OBJECT
public:
    MgrTrnFeeHelp(Session& s, mgrtrnfee& owner, QWidget* parent = nullptr);
    void ChooseRow(int row);
    QString V_Exch;
    void Fill();
    QTableWidget* Grid1;

private:
    Session& s_;
    mgrtrnfee& owner_;
};

}  // namespace tarvex
