#pragma once

#include "masters/exchange_settings.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;

namespace tarvex {

class Session;

// A date picker that can also hold no date: then its box is unticked. A picker that may hold no date only
// while its column is NULL shows the box only then.
class ParamDatePicker : public QWidget {
    Q_OBJECT
public:
    ParamDatePicker(bool checkBoxOnlyWhenNull, QWidget* parent = nullptr);

    QDate date() const;             // invalid for no date
    void setDate(const QDate& date);  // an invalid date: no date
    QCheckBox* checkBox() const { return check_; }
    QDateEdit* dateEdit() const { return edit_; }

private:
    bool checkBoxOnlyWhenNull_;
    bool checkable_;
    QCheckBox* check_;
    QDateEdit* edit_;
};

// "Parameters": one exchange's settings row, the firm-wide settings written into every row, and the switches.
class PARAM1 : public QDialog {
    Q_OBJECT
public:
    explicit PARAM1(Session& s, QWidget* parent = nullptr);

    void Save();

    QComboBox* Combo4;
    QTabWidget* SSTab1;
    QPushButton* Command1;
    QPushButton* Command2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadRow();
    void showValues(const ParamValues& values);
    ParamValues values() const;
    void showReportMessage();

    Session& s_;
    QHash<QString, QWidget*> controls_;
};

}  // namespace tarvex
