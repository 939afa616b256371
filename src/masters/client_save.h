#pragma once

#include "common/pending_messages.h"
#include "common/refusal.h"
#include "masters/client_form.h"
#include "masters/client_tables.h"
#include "platform/decimal.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvex {

class Session;

// The ledger side of a client save and delete, kept by the books, which sit above the masters: the accounts
// layer supplies it. Every call runs inside the caller's transaction, and what it has to tell the user is kept for
// the caller to show once that transaction has ended.
class ClientLedger {
public:
    virtual ~ClientLedger() = default;
    // SetOpeningBalance: the account's "Op.Balance" line on the exchange; a debit balance is negative.
    virtual void openingBalance(Session& s, const QString& exchange, const QString& account, const Decimal& amount) = 0;
    // ACOPENCHARGE: the branch's account-opening charge of a new account (opening date as dd-mm-yyyy).
    virtual void accountOpeningCharge(Session& s, const QString& code, const QString& branch, const QString& openDate,
                                      const QString& exchange, PendingMessages& told) = 0;
    // The "Op.Balance" lines of accounts that are being removed.
    virtual void removeOpeningBalances(Session& s, const QStringList& accounts) = 0;
};

// What Save_Client makes: the account itself or one of its companions.
enum class AccountKind { Client, CashMargin, DailyMargin };

// UPD_CLIENT: an existing account back from the form, into the pair: its account row (added when the pair's
// table lacks it), its settings row of the form's exchange (added when missing) and its CLIENT_LIST row. The
// other exchanges' rows, the companions, the bank details, the ledger and the log are left alone.
void UPD_CLIENT(Session& s, const ClientTables& tables, const ClientForm& form, const QString& client);

// Save_Client: a new account with one settings row per exchange, the grid copied into each. The opening balance
// goes only into the form exchange's row of the client; the short code only into the client's rows, and only for
// "Sundry Debtors/Creditors". A companion is the client's row under its own code and name; it gets no CLIENT_LIST
// row.
void Save_Client(Session& s, const ClientTables& tables, const ClientForm& form, const QString& code, AccountKind kind,
                 const QStringList& exchanges);

// CreateLog: copies the account's PARTYMST row and every PARTYMST_FIXES row of it into the logs, stamped with the
// user in upper case, the server's clock, "ADD" or "CHANGE" and the workstation's address. Nothing when the
// account is not in PARTYMST.
void CreateLog(Session& s, const QString& code, bool added);

// The account's bank details: its BANKDETAILS rows become the list (SLNO 1, 2, ... in order), and the first is
// mirrored into the bank columns of the account row, which the readers use.
void WriteBankDetails(Session& s, const ClientTables& tables, const QString& code, const std::vector<BankDetail>& rows);
std::vector<BankDetail> ReadBankDetails(Session& s, const QString& code);

// The digests of the account's row in the pair's account table and of its settings rows of the exchange, as they
// are stored now; an absent row gives an empty digest.
ShownClientRows StoredClientRows(Session& s, const ClientTables& tables, const QString& code, const QString& exchange);
// The settings part alone, for a form that shows another exchange.
QString StoredSettingsDigest(Session& s, const ClientTables& tables, const QString& code, const QString& exchange);

// The questions of a save and a delete, true for Yes: "Specified PAN No Already Entered for Client: <holder>"
// (Yes saves on) and "Are you sure to delete Client <client>?".
struct ClientSaveQuestions {
    std::function<bool(const QString& panHolder)> samePan;
    std::function<bool(const QString& client)> confirmDelete;
};
// The two questions asked through the UI port, as the client master asks them.
ClientSaveQuestions ClientQuestionsThrough(UiPort& ui);

enum class ClientSaveResult { Ignored, Refused, Cancelled, Added, Changed };
struct ClientSaveOutcome {
    ClientSaveResult result = ClientSaveResult::Ignored;
    QString code{};        // the code saved
    bool pending = false;  // written to the pending pair
    std::optional<Refusal> refusal{};  // why the save was refused, for the window to show
    // What the books had to say (why no opening charge was booked), for the window to show after the commit: a
    // box shown inside the save keeps another workstation's save of the same account waiting until OK.
    PendingMessages told{};
};

// Save(F9). Without a code or a name nothing happens. An existing account whose account row or settings row of
// the exchange another workstation changed since the form was loaded is refused, so that no save writes back
// values it never showed. Then the checks, each refusal returned ("Validate", or
// "Message" for a companion code that is an account already): the PAN question, the client's values for clients,
// the dates and numbers, the short code, the companions. Then one transaction writes, for an existing account,
// UPD_CLIENT, its opening balance and bank details; for a new one, Save_Client, its opening balance, the
// companions, the bank details and the account-opening charge; last the log. On the pending pair the ledger
// waits: the opening balance stays in the settings row, and no charge or log is written. Any failure leaves
// nothing written and reaches the caller. A user who may not change the opening balances of the form's main
// group (MayChangeClientOpeningBalance) saves the account with its stored opening balance, none for a new one.
ClientSaveOutcome SaveClientRecord(Session& s, ClientLedger& ledger, const ClientForm& form,
                                   const ClientSaveQuestions& ask);

// The administrator, or a user given the main group in OPBALUSERFILE, may set an account's opening balance.
bool MayChangeClientOpeningBalance(Session& s, const QString& mainGroup);

enum class ClientDeleteResult { Ignored, Cancelled, Deleted };
// Delete(Ctrl+D): refused while the client or its companions have trades ("Transactions Exists for this client!")
// or ledger lines besides "Op.Balance" or voucher lines waiting for release ("Financial Entries Exists for this
// client!"); asks "Confirm"; then removes,
// in one transaction, the account and its companions from the pair with all their settings rows, their
// "Op.Balance" lines, bank details and CLIENT_LIST row.
Outcome<ClientDeleteResult> DeleteClientRecord(Session& s, ClientLedger& ledger, const QString& exchange,
                                               const QString& code, const ClientSaveQuestions& ask);

}  // namespace tarvex
