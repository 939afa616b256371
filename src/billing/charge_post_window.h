#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tarvex {

class EditGrid;
class Session;

// "Charges Posting as Journal Voucher": one charge to many clients at once, a journal voucher each. The work is
// in billing/charge_post.h.
class ChargePost : public QDialog {
    Q_OBJECT
public:
    explicit ChargePost(Session& s, QWidget* parent = nullptr);

    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5;
    EditGrid* Grid1;

    // "Show(F8)" and "Posting(F9)".
    void Show();
    void Posting();

    // The grid's posting flag of a row (0 = the first).
    bool ticked(int row) const;
    void setTicked(int row, bool ticked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Grid rows kept empty below a short list.
    static constexpr int kListRows = 17;
    void emptyRows(int rows);

    Session& s_;
};

}  // namespace tarvex
