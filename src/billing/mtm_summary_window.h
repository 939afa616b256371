#pragma once

#include <QDialog>

class QPushButton;

namespace tarvex {

class DateBox;
class EditGrid;
class Session;

// "MTM Summary": per client the mark-to-market on MCX and NCDEX of a trade date beside a previous date, the
// ledger balances on each and those of the NCDEX margin accounts, with the final amounts. A screen report.
class MTM_Summary : public QDialog {
    Q_OBJECT
public:
    explicit MTM_Summary(Session& s, QWidget* parent = nullptr);

    DateBox *Text1 = nullptr, *Text2 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
    EditGrid* Grid1 = nullptr;

    // "Show(F8)".
    void Show();

private:
    Session& s_;
};

}  // namespace tarvex
