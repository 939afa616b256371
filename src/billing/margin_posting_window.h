#pragma once

#include "platform/report/report_layout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Margin Posting": the day's daily or additional margin to the ledger, its removal, and the margin posting
// report. The work is in billing/margin_posting.h.
class marpos : public QDialog {
    Q_OBJECT
public:
    explicit marpos(Session& s, QWidget* parent = nullptr);

    QComboBox *Combo1, *Combo2;
    QLineEdit *Text1, *Text4, *Text2, *Text3, *Text6;
    QCheckBox* Check1;
    QPushButton *Command1, *Command2, *Command3, *Command4;

    // "Proceed(F9)": the posting or removal of the chosen margin type.
    void Proceed();
    void MG13_Post() { Proceed(); }
    void ADD_MgnPost() { Proceed(); }
    // Builds the margin posting report of the boxes, kept for the view or the export; false when it could not be
    // built (the reason shown).
    bool showmbills();
    // The report as report.txt; false when it could not be written.
    bool comtm_Export();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void exchangeChosen();
    void readControlCode();
    // The trade date box left: normalised, the posting date and the reverse date set from it.
    bool acceptTradeDate();
    bool acceptPostingDate();
    void view();
    void dosPrint();

    Session& s_;
    report::Report report_;
};

}  // namespace tarvex
