#pragma once

#include "billing/bills.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// The three bill windows share one shell; what differs (their controls, keys, list and files) follows the
// window they are.
class BillsWindowBase : public QDialog {
    Q_OBJECT
public:
    BillsWindowBase(Session& s, billing::BillWindow window, QWidget* parent);

    // The window's inputs as the data set reads them.
    billing::BillInputs inputs() const;
    // The text export of the window's current inputs (see billing::comtm_Export); a failure reaches the caller.
    QString comtm_Export(const QString& target, bool batch);
    QString comtm_Export_PDF(const QString& client);

    QComboBox* Combo1 = nullptr;   // exchange
    QLineEdit* Text1 = nullptr;    // first trade date (daily, all)
    QLineEdit* Text4 = nullptr;    // last trade date (daily, all)
    QComboBox* Combo2 = nullptr;   // branch (daily, all); the expiry date (expiry)
    QComboBox* Combo3 = nullptr;   // group
    QComboBox* Combo4 = nullptr;   // branch (expiry)
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QLineEdit* Text5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QAction* mnuFullScreen = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void load();
    bool dateMissing();
    // The date boxes taken as leaving them would take them; false after "Invalid Date!".
    bool datesRead();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command5_Click();
    void Command7_Click();
    void clientHelp();
    void finishRun(const billing::BillRun& run);

    Session& s_;
    billing::BillWindow window_;
};

// "Daily MTM Bills".
class cmtmbills : public BillsWindowBase {
    Q_OBJECT
public:
    explicit cmtmbills(Session& s, QWidget* parent = nullptr);
};

// "Future Expiry Bills".
class cmtmexp : public BillsWindowBase {
    Q_OBJECT
public:
    explicit cmtmexp(Session& s, QWidget* parent = nullptr);
};

// "All Bills".
class Bill_All : public BillsWindowBase {
    Q_OBJECT
public:
    explicit Bill_All(Session& s, QWidget* parent = nullptr);
};

}  // namespace tarvex
