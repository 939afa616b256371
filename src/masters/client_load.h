#pragma once

#include "masters/client_form.h"
#include "masters/client_tables.h"

#include <QString>

namespace tarvex {

class Session;

// What the client master shows after a code is entered.
struct LoadedClient {
    ClientForm form;
    ClientTables tables;
    bool isNew = true;  // Check2 "New": the code is no account of its pair
};

// The reset (REF, "Refresh(F2)"): today as the opening date, the head office as branch, the account fixes' and
// the branch's defaults in the settings, "Y" for "Client Enable", "INDIA" as country, "0" for the interest rate and
// minimum. The code is emptied and the exchange kept.
ClientForm ResetClientForm(Session& s, const QString& exchange);

// Text1_LostFocus: the account of the code (trimmed, upper case) from the pair it belongs to, with its settings of
// the exchange and its bank details. A code of no account gets the reset's values with the new client's
// proposals: the code as short code, "C" and "D" followed by the code as companion codes unless the account
// fixes say "N", and the head office's group codes and introducer.
LoadedClient LoadClient(Session& s, const QString& exchange, const QString& code);

// Another exchange chosen: the grid and the other settings of that exchange's row; without a row, the settings
// are reset rather than left as the previous exchange's.
void LoadClientSettings(Session& s, const ClientTables& tables, ClientForm& form);

// A branch chosen for a new client: its group codes and introducer, and, with the firm's switch BRACFIXES "Y", its
// transaction fee, service tax on it and stamp duty flags. An empty column empties the field; an unknown branch
// changes nothing.
void ApplyBranchDefaults(Session& s, ClientForm& form);

// Combo5: every sub-group description, with the description of its main group beside it.
struct SubGroup {
    QString subGroup;
    QString mainGroup;
};
std::vector<SubGroup> SubGroupList(Session& s);

// The captions of Combo3 and Combo15: the narrations of the tax types "TAX1" and "TAX2" of the exchange, or
// "TAX1 Applied" and "TAX2 Applied" when it has none.
QString TaxCaption(Session& s, const QString& exchange, const QString& taxType);

}  // namespace tarvex
