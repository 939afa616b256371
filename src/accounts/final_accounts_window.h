#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

namespace tarvex {

class Session;

namespace report {
struct Document;
}

// What the final-accounts windows share: the exchange box with "All", their dd-mm-yyyy date boxes, and the
// writing of report.txt after the report is shown.

// FillExchangeCombo, then "All" at the end, the main window's exchange chosen.
QComboBox* exchangeBoxWithAll(Session& s, QWidget* parent, const QString& name);

// The box's text as a date; an invalid date when it holds none.
QDate dateIn(const QLineEdit* box);

// Date boxes select their text when they get the focus and go through FixDateBox when the user leaves them.
class DateBoxes : public QObject {
    Q_OBJECT
public:
    DateBoxes(Session& s, QWidget* window, std::vector<QLineEdit*> boxes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
    std::vector<QLineEdit*> boxes_;
};

// Dos Print and Export: show (which shows the report and returns it laid out), then report.txt written from it and
// either handed to the print script or the export announced. Nothing is written after a failure.
void showThenWrite(Session& s, bool print, const std::function<report::Document()>& show);

}  // namespace tarvex
