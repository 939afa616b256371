#pragma once

#include "common/pick_list_window.h"

#include <QString>

#include <optional>

class QLineEdit;

namespace tarvex {

class Session;

struct StatehlpChoice {
    QString v_client;  // the state's code
    QString v_clname;  // the state's name
    bool operator==(const StatehlpChoice&) const = default;
};

// "State Help" of the client master: the states by name; only a click in the blank column before the code chooses.
class Statehlp : public PickList {
    Q_OBJECT
public:
    explicit Statehlp(Session& s, QWidget* parent = nullptr);
    // Runs the picker: the chosen state, or nothing when it was closed without a choice.
    static std::optional<StatehlpChoice> pick(Session& s, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;
};

struct BankAccountChoice {
    QString v_BkAcno;    // the bank account number
    QString V_BkClient;  // the account it belongs to
    bool operator==(const BankAccountChoice&) const = default;
};

// "Bank Detail Help": the accounts' bank accounts, narrowed by the beginning of the bank account number ("Text1")
// and of the account code ("Text2"); a click on a line chooses it.
class BankAcHelp : public PickList {
    Q_OBJECT
public:
    explicit BankAcHelp(Session& s, QWidget* parent = nullptr);
    static std::optional<BankAccountChoice> pick(Session& s, QWidget* parent = nullptr);

    // Lists again by the two boxes.
    void ShowDetail() { refill(); }

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    QLineEdit* Text2;
};

}  // namespace tarvex
