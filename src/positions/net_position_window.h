#pragma once

#include "platform/report/report_layout.h"
#include "positions/net_position_query.h"
#include "positions/net_position_window_frame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

// "Net Position": the client-wise net position. Its boxes are bound to one NetPositionOptions value: a box set
// by a click, a key or code goes through the value's operations, and the boxes then show what the value holds,
// so the option interlocks hold for every caller.
class conetpos : public NetPositionFrame {
    Q_OBJECT
public:
    explicit conetpos(Session& s, QWidget* parent = nullptr);

    positions::Statement GetQuery();
    positions::Statement getquery_userid();
    positions::Statement GetQueryRange();
    // The report of the settings, ready to show; fills the hidden previous price date for "Auto BF".
    report::Report netposfo();
    // The report as paginated text: report.txt for an empty name, the full path under the batch flag, else
    // name + ".txt" in the program's folder. Returns the file; throws DbError and std::runtime_error.
    QString CONETPOS_EXPORT(const QString& fileName, bool batch);
    QString CONETPOS_EXPORT_PDF();

    void DosPrint() override;
    void Export() override;
    void EMail() override;
    void FolderExport();

    QComboBox *Combo1, *Combo2, *Combo3, *Combo4;
    QRadioButton *Option6, *Option7, *Option1, *Option2, *Option3, *Option4;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8, *Text9, *Text10, *Text11, *Text12,
        *Text13;
    QCheckBox *Check1, *Check2, *Check3, *Check4, *Check5, *Check6, *Check7, *Check8, *Check9, *Check10, *Check11,
        *Check12, *Check13, *Check14, *Check15, *Check16;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6, *Command7, *Command8, *Command9;

private:
    void buildControls();
    void layOut();
    void bindOptions();
    void open();
    void View() override;
    bool clientRefused();
};

}  // namespace tarvex
