#pragma once

#include "margins/clientwise_margin.h"

#include <QDate>
#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class EditGrid;
class Session;

// What sets one margin window apart from the other.
struct SpanMarginLook {
    QString name{};
    QString title{};
    bool exchangeBox{false};        // an "Exchange" list above the as-on date
    bool emptyLastColumn{false};    // a last grid column without heading that stays empty
    bool clearClientOnCancel{false};  // leaving the client list without a choice empties the client box
};

// The margin windows: an as-on date and a client, "Calculate" for the day's margins (and posting rows on request),
// "Show" into the grid, "View" and "Dos Print" of the day's lines client-wise or symbol-wise.
class SpanMarginWindow : public QDialog {
    Q_OBJECT
public:
    void Calculate();
    void Show();
    // Prepares the report of the as-on date; false (nothing prepared) for a date that is no date.
    bool showfosumm();
    // The prepared report as report.txt; false, writing nothing, when none could be prepared.
    bool fosumm_export();

protected:
    SpanMarginWindow(Session& s, QWidget* parent, const SpanMarginLook& look);

    struct Request {
        QString exchange{};
        QString asOnDate{};
        QString client{};
        QString nearExpiry{};
        bool forPosting{false};
    };
    virtual Outcome<QString> calculate(const Request& request, const margins::ReplaceQuestion& ask) = 0;
    virtual std::vector<margins::SpanMarginLine> lines(const QDate& day, bool bySymbol) = 0;

    Session& s_;

private:
    void buildGrid(bool emptyLastColumn);
    void layOut(bool exchangeBox);
    void connectControls();
    // The lines of the as-on date in the chosen grouping; nullopt after "Invalid Date".
    std::optional<std::vector<margins::SpanMarginLine>> readLines();
    void pickClient();

    bool clearClientOnCancel_;
    QComboBox* Combo1{};  // only with an exchange list
    QLineEdit *Text1, *Text2, *Text4;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6;
    QCheckBox* Check1;
    QRadioButton *Option1, *Option2;
    EditGrid* FGrid1;
    QDate reportDay_;
    std::vector<margins::SpanMarginLine> reportLines_;  // of the last showfosumm
};

}  // namespace tarvex
