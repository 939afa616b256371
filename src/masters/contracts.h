#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// The longest symbol a contract (COCONTRACTS.SYMBOL) holds.
constexpr int kContractSymbolLength = 15;

// One COCONTRACTS row as the contract window holds it: numbers as typed.
struct ContractForm {
    std::optional<long long> rowId;  // ROW_ID of the row shown; none for a new contract
    QString exchange;                // EXCHANGE
    QString instrumentType;          // INSTRUMENT_TYPE, six characters
    QString symbol;                  // SYMBOL, stored trimmed
    QDate expiry;                    // EXPIRYDATE
    QString strikePrice;             // STRIKEPRICE
    QString optionType;              // OPTIONTYPE: "CE", "PE", "FX" or empty
    QString multiplier;              // COMULTIPLIER, required
    QString mktLot;                  // MKTLOT, a positive whole number
    QString delvLot;                 // DELVLOT
    QString qty;                     // QTY
    QString priceUnit;               // PRICEUNIT; empty reads as 1
    QString uniqueId;                // UNIQUEID, required for ICEX and KOTAK
    QString multi1, multi2;          // MULTI1, MULTI2
    QString shown;                   // the stored row as looked up, digested; empty for a new contract
};

// The contract of the row id, or the first stored of the exchange's name.
std::optional<ContractForm> LookUpContract(Session& s, long long rowId);
std::optional<ContractForm> LookUpContract(Session& s, const QString& exchange, const QString& contractName);

// The save's checks in their order; the first refusal's message. Reads only.
std::optional<QString> CheckContract(Session& s, const ContractForm& form);
// The same checks but the one against the other stored names: those of the form alone.
std::optional<QString> CheckContractForm(const ContractForm& form);

// The columns a save writes, and a checked form's values for them in that order (the name formed, numbers as
// exact text, an empty box as NULL).
const QStringList& ContractColumns();
QVariantList ContractValues(const ContractForm& form);

enum class SaveContractResult { Refused, Inserted, Updated };
// Checks, then adds the contract or writes the row shown, its name formed from type, symbol and expiry. A refusal
// is shown as a "Validate" box and writes nothing.
SaveContractResult SaveContract(Session& s, const ContractForm& form);

// Within a transaction: holds the exchange's contract names until it ends, so that two workstations adding the
// same contract (a save or an import) store it once.
void HoldContractNames(Session& s, const QString& exchange);
// Within a transaction: a writer of trades holds the exchanges' contract names shared until it ends, so that a
// contract is neither deleted nor renamed under trades not yet committed (those wait, then find the trades).
void ShareContractNames(Session& s, QStringList exchanges);

enum class DeleteContractResult { Refused, Cancelled, Deleted };
// Asks "Confirm", then removes the row; refused while the trade book holds trades of the contract.
DeleteContractResult DeleteContract(Session& s, long long rowId);

struct ContractListRow {
    long long rowId = 0;
    QString contractName, instrumentType, symbol;
    QDate expiry;
    QString mktLot, multiplier, priceUnit;
};
// The exchange's contracts expiring on or after the date (every date when it is invalid), by expiry and name.
std::vector<ContractListRow> ContractList(Session& s, const QString& exchange, const QDate& expiringFrom);

// The rows with no positive whole market lot, which every reader would price by its own fallback: listed for
// correction.
std::vector<ContractListRow> ContractsWithoutLot(Session& s, const QString& exchange);

// symbolhelp: the distinct trimmed symbols of the exchange's contracts (of every exchange when it is empty or "All"
// in any case) that begin with the search text in upper case, in order.
QStringList SymbolList(Session& s, const QString& exchange, const QString& search);

// conthelp: what it lists.
struct ContractPickFilter {
    QString exchange;        // V_Exch: empty lists every exchange
    QDate expiringFrom;      // v_expdate: names expiring on or after it (no limit when invalid)
    QDate expiringOn;        // v_expdate1: when valid, only names expiring on that day
    QString instrumentType;  // the trade entry window's instrument, else "FUTCOM"
    QString search;          // names whose part from the seventh character on begins with it
};
QStringList ContractPickList(Session& s, const ContractPickFilter& filter);

// inshelp: the distinct instrument types of the exchange's contracts (of every exchange when it is empty).
QStringList InstrumentList(Session& s, const QString& exchange);

}  // namespace tarvex
