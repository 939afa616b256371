#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

// ACFIXES: the one row of defaults every new client starts with.

// One list of the account-fixes window: its control, label, column and the entries it offers.
struct AccountFixField {
    QString control;
    QString label;  // empty for the two tax lists, which take theirs from TAX_DETAIL
    QString column;
    QStringList items;
    QString start;  // the value a fresh schema's row holds
};

// In the window's order: the left column down to "Daily MTM A/c Code", then the right column. CSTT is not shown.
const std::vector<AccountFixField>& accountFixFields();

using AccountFixValues = QHash<QString, QString>;  // by column

struct AccountFixesRow {
    AccountFixValues values;
    bool stored = false;  // false: no row yet, the values are the starting ones
};

// The row's values; the starting values when the table holds no row.
AccountFixesRow LoadAccountFixes(Session& s);

struct TaxLabels {
    QString tax1, tax2;
};
// The narrations of the extra taxes "TAX1" and "TAX2", or "TAX1 Applied" / "TAX2 Applied".
TaxLabels LoadTaxLabels(Session& s);

// Who may save the account fixes: a signed-in administrator, or anyone after the typed text has matched the
// password of a user of grade "00". Failed checks are counted in the database as at sign-in, under one key for
// the gate, so that neither reopening the window, another workstation nor a restart starts the wait again.
class AdminPasswordGate {
public:
    enum class Outcome { Verified, Refused, Wait };

    explicit AdminPasswordGate(Session& s);

    bool unlocked() const { return unlocked_; }
    // Checks the text once. While a wait runs the text is not checked at all.
    Outcome check(const QString& typed);

private:
    Session& s_;
    bool unlocked_ = false;
};

enum class SaveFixesResult { Saved, Locked };

// Stores the sixteen lists' values (CSTT untouched), inserting the row when there is none; a save at the same time
// on another workstation waits for this one and changes its row. Refused without the gate open.
SaveFixesResult SaveAccountFixes(Session& s, const AdminPasswordGate& gate, const AccountFixValues& values);

}  // namespace tarvex
