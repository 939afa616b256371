#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "STT Calculation": the day's transaction tax file of an exchange. The work is in billing/stt_posting.h.
class STTCAL : public QDialog {
    Q_OBJECT
public:
    explicit STTCAL(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLineEdit *Text4, *Text1, *Text2, *Text3;
    QPushButton *Command1, *Command2;

    // "Proceed(F9)".
    void Proceed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void acceptBrokerCode(QLineEdit* box);

    Session& s_;
};

// "CTT Posting": the day's transaction tax file to the ledger, or its removal.
class STT_Post : public QDialog {
    Q_OBJECT
public:
    explicit STT_Post(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLineEdit *Text4, *Text5, *Text1, *Text2, *Text3;
    QCheckBox* Check1;
    QPushButton *Command1, *Command2;

    // "Proceed(F9)".
    void Proceed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The trade date box left: normalised, then the posting date and the narration set from it.
    bool acceptTradeDate();

    Session& s_;
};

}  // namespace tarvex
