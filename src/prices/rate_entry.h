#pragma once

#include <QDate>
#include <QString>

#include <vector>

namespace tarvex {

class Session;

// The three tables of prices the closing rate entry works on: the closing prices and the two fair prices.
enum class PriceTable { Closing, FairPrice, FairPrice2 };
// "Fair Price" ticked gives the first fair prices, else "Fair Price 2" the second, else the closing prices.
PriceTable ChoosePriceTable(bool fairPrice, bool fairPrice2);
QString PriceTableName(PriceTable table);

// What a listing is of; a save goes under the same, or not at all.
struct RateKey {
    QString exchange;
    QDate day;
    QString symbol;  // empty: every symbol
    PriceTable table = PriceTable::Closing;

    friend bool operator==(const RateKey&, const RateKey&) = default;
};

enum class RateListing {
    TradedContractsOnly,  // the contracts traded that day
    AllContracts,         // the stored prices, else every contract still open that day
};

// One contract as the rate grid shows it; Save reads the same texts back.
struct RateRow {
    QString symbol;      // the symbol part of the contract name
    QString expiry;      // dd-Mmm-yyyy
    QString price;       // four decimals
    QString optionType;
    QString strike;
    QString instrument;
    QString factor;      // conversion factor of the symbol that day
    QString contractName;
};

// A symbol's conversion factor, as the conversion grid holds it.
struct RateFactor {
    QString symbol;
    QString factor;
};

struct RateList {
    std::vector<RateRow> rows;
    std::vector<RateFactor> factors;  // the distinct symbol and factor pairs of the "DINR" contracts listed
    QString stored;                   // the stored prices a save of the listing replaces, digested as listed
};

// The grid rows that show a listing: ten at least, and one blank row below the last record.
int RateGridRows(int records);

// Deletes the day's prices of the exchange in the table (all symbols). Holds the day's prices as an import does:
// while another run holds the day, nothing is deleted and its refusal is returned; a day the lock date closes to the
// user is refused with kDataLockedMessage.
QString RemoveRates(Session& s, const RateKey& key);
RateList ListRates(Session& s, const RateKey& key, RateListing listing);

// Replaces the day's prices of the exchange (of the key's symbol only, when it names one) by the rows whose
// symbol is filled (from the traded contracts' listing, only the prices of the contracts it lists and of the rows
// typed), and writes each factor into that symbol's prices of the day on the exchange, in one
// transaction. A row whose expiry is no date, or that has no instrument, refuses the save: the refusal is returned and nothing is written.
// The day's prices are held and the lock date tested as RemoveRates does. Prices changed since the listing whose `stored` is `listed`
// (by an import or another workstation) refuse the save, so that a stale grid never replaces them; a save made
// leaves in `listed` the prices as it stored them, for the next save of the same grid.
QString SaveRates(Session& s, const RateKey& key, RateListing listing, const std::vector<RateRow>& rows,
                  const std::vector<RateFactor>& factors, QString& listed);

// The expiry as the grid shows it, and back; an invalid date for a text that is none.
QString RateExpiryText(const QDate& date);
QDate RateExpiryDate(const QString& text);

}  // namespace tarvex
