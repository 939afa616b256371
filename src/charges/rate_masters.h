#pragma once

#include "charges/rate_chains.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvex {

class Session;

namespace charges {

// The six charge types of TAXMASTER and TAX_DETAIL.
inline const QStringList kTaxTypes = {"TAX1", "TAX2", "STAMPDUTY", "ADDMARGIN", "TOTMINBROK", "POSTAGE"};

// A refused input: the message and the control that takes the focus (empty for none).
struct Refusal {
    QString text;
    QString focus;
};

// --- TAX_DETAIL: the ledger set-up of a charge type on an exchange ---

struct TaxDetailRow {
    QString EXCHANGE, TAXTYPE, NARRATION, CONTROLAC, STAX_CONTROLAC, ROUNDOFF, ONEXP;
};
std::optional<TaxDetailRow> LoadTaxDetail(Session& s, const QString& exchange, const QString& taxType);
// The save's checks in their order (narration, control account, its existence, the service-tax account).
std::optional<Refusal> CheckTaxDetail(Session& s, const TaxDetailRow& row);
// Replaces the pair's row or adds it, in one transaction.
void SaveTaxDetail(Session& s, const TaxDetailRow& row);
// Makes TAX_DETAIL, with its seven columns, when the company has none.
void EnsureTaxDetailTable(Session& s);

// --- TAXMASTER ---

struct TaxRateKey {
    QString exchange, taxType, code, codeType, symbol;
};
// The chain of one code and symbol; its latest range is sought over every symbol of the code.
ChainKey TaxRateChain(const TaxRateKey& key);
struct TaxRateValues {
    QString TAXPER, MAX_TAX, NARRATION, ROUNDOFF, SPFLAG, FUTPER, OPTPER;
};
std::optional<TaxRateValues> LoadTaxRate(Session& s, const TaxRateKey& key, const DateRange& range);
// Whether a typed number fits a column of that many decimal places as typed (TypedNumber's reading).
bool FitsPlaces(const QString& text, int places);
// The first of the rate, ceiling, future and option boxes that holds text that is no number, or a number with
// more places or whole digits than its column keeps: "Invalid value!".
std::optional<Refusal> CheckTaxRateValues(const TaxRateValues& values);
// The stored columns of checked values (an empty ceiling, future or option box is NULL).
ColumnValues TaxRateColumns(const TaxRateValues& values);

// --- STAXMST ---

// The service-tax percentage keeps two places.
inline constexpr int kServiceTaxPlaces = 2;

ChainKey ServiceTaxChain(const QString& exchange, const QString& account);
// The exchange's charge accounts that bear service tax: transaction fees, stamp duty, the additional tax.
QStringList ServiceTaxAccounts(Session& s, const QString& exchange);

// --- MARGINTABLE ---

struct FeeKey {
    QString exchange, type, client, symbol;  // an empty client or symbol: the common rows, every symbol
};
// The chain of one type; its latest range is sought over every type of the client and symbol.
ChainKey FeeChain(const FeeKey& key);
struct FeeValues {
    QString REGULAR_MARGIN, SPECIAL_MARGIN, DELIVERYPERIOD_MARGIN, TRANSACTION_FEE_PERLAKH, TRANSACTION_FEE_PERLAKH1,
        TRANSACTION_FEE_PERUNIT;
};
std::optional<FeeValues> LoadFee(Session& s, const FeeKey& key, const DateRange& range);
// The first box that holds text that is no number, or more places or whole digits than its column keeps:
// "Invalid value!".
std::optional<Refusal> CheckFeeValues(const FeeValues& values);
// A symbol or type longer than its column, with the box to put the focus in.
std::optional<Refusal> CheckFeeKey(Session& s, const FeeKey& key);
// A new row's columns: empty boxes are NULL, the after-05:00 percentage 0.
ColumnValues NewFeeColumns(const FeeKey& key, const FeeValues& values);
// A stored row's changes: the boxes that hold a value; a fee of one kind clears the other kind, so that a row
// keeps one.
ColumnValues ChangedFeeColumns(const FeeValues& values);
struct FeeListRow {
    QString CLIENTCODE, DATEFROM, DATETO, TRANSACTION_FEE_PERLAKH;
};
std::vector<FeeListRow> FeeList(Session& s, const QString& exchange);

}  // namespace charges
}  // namespace tarvex
