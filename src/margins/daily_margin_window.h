#pragma once

#include "margins/daily_margin.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvex::report {
class ReportViewer;
}

namespace tarvex {

class Session;

// "Daily Margin Report(Commodity)": each client's exposure at the day's prices beside its margins, shown on the
// window, exported to report.txt or printed.
class codlymargin : public QDialog {
    Q_OBJECT
public:
    explicit codlymargin(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLineEdit *Text1, *Text4, *Text2, *Text3;
    QPushButton *Command5, *Command1, *Command2, *Command3, *Command4;
    report::ReportViewer* crv;

    // "&View": the report in crv. False when nothing was shown (the reason already said).
    bool showdlymargin();
    // "E&xport": shown, then report.txt, then the message.
    void dlymargin_export();
    // "&Dos Print": shown, report.txt, then the print script.
    void DosPrint();
    // The previous margin date of the date and exchange into Text4; Text4 stays as it is when there is none.
    void lookUpPreviousDate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The boxes as a request; nothing (and the reason said) when they cannot make one.
    std::optional<margins::DailyMarginRequest> request();
    void pickClient();
    // True, and said, when the report shown holds no row.
    bool refuseEmpty();

    Session& s_;
    report::Report shown_;
};

}  // namespace tarvex
