#pragma once

#include "platform/report/report_layout.h"
#include "positions/net_position_options.h"
#include "positions/net_position_query.h"

#include <QDialog>

#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Net Position": the client-wise net position. Its boxes are bound to one NetPositionOptions value: a box set
// by a click, a key or code goes through the value's operations, and the boxes then show what the value holds,
// so the option interlocks hold for every caller.
class conetpos : public QDialog {
    Q_OBJECT
public:
    explicit conetpos(Session& s, QWidget* parent = nullptr);

    const positions::NetPositionOptions& options() const { return options_; }

    positions::Statement GetQuery();
    positions::Statement getquery_userid();
    positions::Statement GetQueryRange();
    // The report of the settings, ready to show; fills the hidden previous price date for "Auto BF".
    report::Report netposfo();
    // The report as paginated text: report.txt for an empty name, the full path under the batch flag, else
    // name + ".txt" in the program's folder. Returns the file; throws DbError and std::runtime_error.
    QString CONETPOS_EXPORT(const QString& fileName, bool batch);
    QString CONETPOS_EXPORT_PDF();

    void DosPrint();
    void Export();
    void EMail();
    void FolderExport();

    QComboBox *Combo1, *Combo2, *Combo3, *Combo4;
    QRadioButton *Option6, *Option7, *Option1, *Option2, *Option3, *Option4;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8, *Text9, *Text10, *Text11, *Text12,
        *Text13;
    QCheckBox *Check1, *Check2, *Check3, *Check4, *Check5, *Check6, *Check7, *Check8, *Check9, *Check10, *Check11,
        *Check12, *Check13, *Check14, *Check15, *Check16;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6, *Command7, *Command8, *Command9;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void layOut();
    void bindOptions();
    void open();
    // The value's state into the boxes, without running their handlers again.
    void showOptions();
    void leaveDateFrom();
    void leaveDateTo();
    bool clientBoxRefuses(QLineEdit* box);
    void clientHelp();
    void contractHelp();
    void symbolHelp();
    void View();
    bool clientRefused();

    Session& s_;
    positions::NetPositionOptions options_;
    std::vector<std::pair<QLineEdit*, QString positions::NetPositionOptions::*>> textBoxes_;
    bool showing_ = false;
};

}  // namespace tarvex
