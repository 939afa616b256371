#pragma once

#include "positions/net_position_summary.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class EditGrid;
class Session;

// "Net Position Summary": the clients' positions at a day's closing prices, per client and contract, over all
// clients or per terminal user id, cut to a line a client or a line a client and contract; the two currency
// pairs; and, for the firms that have it, the firm summary in blocks with group totals.
class frmnetpossum : public QDialog {
    Q_OBJECT
public:
    explicit frmnetpossum(Session& s, QWidget* parent = nullptr);

    positions::SummaryOptions options() const;
    void Show();
    void Export();
    void ExportFirmSummary();  // Picture1

    QComboBox *Combo1, *Combo4;
    QLineEdit *Text1, *Text2, *Text4, *Text5, *Text7, *Text8, *Text9, *Text10;
    QRadioButton *Option1, *Option2, *Option3, *Option4, *Option5;
    QCheckBox *Check1, *Check2, *Check3, *Check4, *Check5, *Check6, *Check7;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6;
    QPushButton* Picture1;
    EditGrid *grid1, *Grid2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void GridHeader();
    void showGrid1(const positions::SummaryGrid& grid);
    void showFirmSummary();
    void checkClient();

    Session& s_;
};

}  // namespace tarvex
