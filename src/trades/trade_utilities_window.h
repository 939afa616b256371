#pragma once

#include "common/master_form_window.h"

namespace tarvex {

// "Transaction Deletion": an exchange's trades of one date, or one terminal user's, so that the day can be
// imported again.
class trxndlt : public MasterForm {
    Q_OBJECT
public:
    explicit trxndlt(Session& s, QWidget* parent = nullptr);
    void Delete();  // "&Delete"
};

// "Contracts Deletion": an exchange's contract notes on and after a date.
class contdlt : public MasterForm {
    Q_OBJECT
public:
    explicit contdlt(Session& s, QWidget* parent = nullptr);
    void Delete();  // "&Delete"
};

// "Reverse Sauda Generate": the missing mirror rows of a day's trades.
class trfmain : public MasterForm {
    Q_OBJECT
public:
    explicit trfmain(Session& s, QWidget* parent = nullptr);
    void Proceed();      // "Proceed(F9)"
    void ShowCmId();     // the exchange's clearing code into "Exchange Code"
    void CheckCode();    // leaving "Exchange Code"
};

// "Rectified Details": a wrong expiry or contract name of a date's trades, every exchange at once.
class rectify_expdate : public MasterForm {
    Q_OBJECT
public:
    explicit rectify_expdate(Session& s, QWidget* parent = nullptr);
    void Show();    // "Show"
    void Update();  // "Update"
};

}  // namespace tarvex
