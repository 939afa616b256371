#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <unordered_map>
#include <vector>

namespace tarvex {

class Db;
class Session;

// Catalog tests: only the company's own schema counts, and names compare without regard to case.
bool TableExists(const Session& s, const QString& table);
bool TableExistsAny(const Session& s, const QString& table);
bool ColumnExists(const Session& s, const QString& table, const QString& column);
bool IndexExists(const Session& s, const QString& index, const QString& owner);
bool TriggerExists(const Session& s, const QString& trigger);

// Today's date by the server's clock, without the time of day.
QDate ServerDate(const Session& s);
// The database's reading of a dd-mm-yyyy text; a text that names no real day raises the server's error.
QDate ParseDate(const Session& s, const QString& text);
QDate ParseDateFmt(const Session& s, const QString& text, const QString& mask);
// A dd-mm-yyyy text (trimmed) as a date to bind; NULL when it names no day.
QVariant DateOrNull(const QString& ddmmyyyy);
// A typed text, trimmed, to bind; NULL when it holds nothing but blanks.
QVariant TrimmedOrNull(const QString& text);

// The database's round, ceil and floor of the value as the program hands it over (its 15 significant digits),
// worked out here with the database's result: halves away from zero; negative decimals round to tens, hundreds
// and so on. DbCeil and DbFloor throw std::overflow_error past a 32-bit integer, as the database refuses it.
Decimal DbRound(const Decimal& value, int decimals);
int DbCeil(const Decimal& value);
int DbFloor(const Decimal& value);

// A series' strike and option type as prices and legs are matched by them: an empty strike counts as a future's 0
// and an empty type as "FX", as Closing Rate Entry stores a typed future's price.
QString SeriesStrikeSql(const QString& strike);
QString SeriesTypeSql(const QString& type);
// SQL that a price row is of a leg's series: the strikes and the option types equal, read as above. The columns
// given, or those of aliases with STRIKEPRICE and OPTIONTYPE (`price`, `leg`).
QString SameSeriesSql(const QString& priceStrike, const QString& priceType, const QString& legStrike,
                      const QString& legType);
QString SameSeriesSql(const QString& price, const QString& leg);

// The next number of the schema's SYSDBSEQUENCE: unique among all users, with gaps.
long long NextSequence(const Session& s);
// `count` numbers of it in one statement, in the order drawn; another user's numbers may fall between them.
std::vector<long long> NextSequences(const Session& s, int count);

// The rows of the company's `table` that `where` (over the alias t) picks, each digested whole, in a stable
// order: a change of any column, a row added or one gone changes it; no row gives empty. Taken when rows are
// shown and again under the lock of their save, it tells whether another workstation changed them meanwhile.
QString RowsDigest(const Session& s, const QString& table, const QString& where, const QVariantList& params);

// What the company's database can store of texts read from a file: a LATIN1 database holds no "₹", "€" or "’", and
// the server refuses the whole statement over one of them in its own words. The server is asked once for each
// character beyond ASCII met; a UTF8 database holds every character.
class HeldCharacters {
public:
    explicit HeldCharacters(Db& db);
    bool holdsAll() const { return holdsAll_; }
    // "Line N: ...", naming the value's first character the database cannot store and the database's encoding; or
    // nothing when it can store the whole value.
    std::optional<QString> refusal(qsizetype line, const QString& value);
    // The same words without the line, for an import that names its lines in its own way.
    std::optional<QString> refusal(const QString& value);

private:
    std::optional<QString> firstUnheld(const QString& text);
    bool held(char32_t character);

    Db& db_;
    QString encoding_;
    bool holdsAll_ = true;
    std::unordered_map<char32_t, bool> known_;
};

}  // namespace tarvex
