#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Payin/Payout Posting(BK03)": the clearing bank's pay-in or pay-out of a day to the ledger. The work is in
// billing/bk03_posting.h.
class BK03_Post : public QDialog {
    Q_OBJECT
public:
    explicit BK03_Post(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLineEdit *Text3, *Text4, *TxtFileName, *Text1, *Text2;
    QCheckBox* Check1;
    QPushButton *CmdOK1, *CmdOk, *Command1;

    // "Import(F9)".
    void Import();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The trade date box left: normalised, the posting date set from it.
    bool acceptTradeDate();
    bool acceptPostingDate();
    void chooseFile();

    Session& s_;
};

}  // namespace tarvex
