#pragma once

#include "accounts/balance_confirmation.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Balance Confirmation Letter": letters asking each account with a balance to confirm it as on a date.
class BalConf : public QDialog {
    Q_OBJECT
public:
    explicit BalConf(Session& s, QWidget* parent = nullptr);

    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5;
    QComboBox *Combo1, *Combo2;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5;
    QRadioButton *Option1, *Option2, *Option3;
    QCheckBox* Check1;
    QAction *m_full, *m_chelp, *m_view, *m_export, *m_print, *m_exit;

    BalConfFields fields() const;
    void View();
    void Export();
    void DosPrint();
    void clientHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void leaveClient();
    void exportLetters(bool print);
    // "As On Date" taken as leaving it would take it; false after "Invalid Date".
    bool asOnRead();

    Session& s_;
};

}  // namespace tarvex
