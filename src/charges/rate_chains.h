#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace tarvex {

class Session;

namespace charges {

// A validity range, both ends included, shown as 21 characters "dd-mm-yyyy-dd-mm-yyyy".
struct DateRange {
    QDate from;
    QDate to;
    QString text() const;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};
std::optional<DateRange> ParseRange(const QString& text);
// What a selection with nothing stored is offered, and where every new range ends.
inline const QDate kChainStart{2000, 1, 1};
inline const QDate kChainEnd{2050, 12, 31};
inline const DateRange kOpenRange{kChainStart, kChainEnd};

// The rows of one chain in a rate table: columns equal to values, an empty value meaning an empty (NULL)
// column. `latestOver` names the columns that also bound the search for the latest range (a subset of them).
struct ChainKey {
    QString table;
    std::vector<std::pair<QString, QString>> columns;
    QStringList latestOver;
};

// The stored ranges by first day, or the open range alone when there are none.
QStringList ChainRanges(Session& s, const ChainKey& key);
// The latest last day of the rows that `latestOver` selects; invalid when there are none.
QDate LatestEnd(Session& s, const ChainKey& key);

enum class ChainCheck {
    Fine,
    NotLatest,        // "Latest Date Range Must Be Selected"
    StartNotAfter,    // "Invalid Date Entered!": the new range must begin within the selected one, after its first day
    NoStart,          // a new range without a first day
};
// A new range from `start` after `selected`: the selected range must be the latest one stored (or nothing is
// stored under the key) and the new one must begin after it begins and no later than it ends.
ChainCheck CheckNewRange(Session& s, const ChainKey& key, const DateRange& selected, const QDate& start);
// What "New" proposes after the selected range: the day after its first day, ending on the chain's end.
DateRange ProposedRange(const DateRange& selected);

// The values of a row, by column; a QString() is NULL.
using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// True when the chain has a row of exactly that range.
bool RangeStored(Session& s, const ChainKey& key, const DateRange& range);
// Sets the values on the chain's rows of exactly that range; the number of rows changed.
int UpdateRange(Session& s, const ChainKey& key, const DateRange& range, const ColumnValues& values);
// Inserts a row of the range with the chain's key columns and the values.
void InsertRange(Session& s, const ChainKey& key, const DateRange& range, const ColumnValues& values);
// The chain's rows of exactly that range, digested (RowsDigest): taken when the range's values are shown.
QString RangeDigest(Session& s, const ChainKey& key, const DateRange& range);
// A range as a window showed its values, with the digest of its rows then.
struct ShownRange {
    ChainKey key;
    DateRange range;
    QString digest;
    // The digest a save of `k` and `r` is checked against: none for a save of another chain or range.
    std::optional<QString> digestFor(const ChainKey& k, const DateRange& r) const;
};
ShownRange ShowRange(Session& s, const ChainKey& key, const DateRange& range);
// What a window says when its save finds the range changed since it was shown.
inline constexpr const char* kRangeChangedMeanwhile =
    "The rates of this range were changed on another workstation after they were shown here: nothing saved. Choose"
    " the range again and make the change once more.";
enum class RangeSave { Inserted, Updated, ChangedMeanwhile };
// Sets `changed` on the chain's rows of exactly that range, or inserts a row of the range with `inserted` when
// there is none, in one transaction under the chain's lock. With `shown` (the range's digest when its values were
// shown), rows stored or changed since refuse the save and nothing is written.
RangeSave StoreRange(Session& s, const ChainKey& key, const DateRange& range, const ColumnValues& changed,
                     const ColumnValues& inserted, const std::optional<QString>& shown = std::nullopt);
// Closes the selected range on the day before `start` and inserts the new range from `start` to the chain's
// end, in one transaction, after CheckNewRange; returns its verdict (nothing is written unless Fine).
ChainCheck AddRange(Session& s, const ChainKey& key, const DateRange& selected, const QDate& start,
                    const ColumnValues& values);
// Deletes the chain's rows of exactly that range; the number deleted.
int DeleteRange(Session& s, const ChainKey& key, const DateRange& range);
// The chain's row of exactly that range, the named columns as texts (numbers without trailing zeros).
std::optional<std::vector<QString>> RangeRow(Session& s, const ChainKey& key, const DateRange& range,
                                             const QStringList& columns);

}  // namespace charges
}  // namespace tarvex
