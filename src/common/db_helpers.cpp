/*
 * Lets the rest of the program ask the database about itself and hand it values in the form it
 * expects. Catalog tests, dates, digests and sequence numbers go as single statements over the
 * session's con3, with names and values bound wherever SQL permits. Rounding is worked out
 * locally, after cutting the value to the digits the database would have received. The series
 * functions run nothing; they return SQL text for a caller's own statement. HeldCharacters works
 * on the connection it is given and remembers each answer.
 */
#include "common/db_helpers.h"

#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/identifiers.h"

#include <limits>
#include <stdexcept>

namespace tarvex {

namespace {

QString schemaOf(const Session& s) { return schemaNameOf(s.USER); }

bool anyRow(const Session& s, const QString& sql, const QVariantList& params) {
    return s.con3.firstRow(sql, params).has_value();
}

// The number as the program handed it to the database: at most 15 significant digits.
Decimal asHandedOver(const Decimal& value) { return value.roundedSignificant(15, RoundingMode::HalfAwayFromZero); }

// The range is tested before the cast, which would otherwise quietly turn 2147483648 into another
// number.
int toInt32(const Decimal& whole) {
    const long long n = whole.toInteger();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw std::overflow_error("integer out of range: " + whole.toExactText().toStdString());
    return static_cast<int>(n);
}

}  // namespace

// Only ordinary ('r') and partitioned ('p') tables count, so a view of the same name gives false.
bool TableExists(const Session& s, const QString& table) {
    return anyRow(s,
                  "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text) AND c.relkind IN ('r','p')",
                  {schemaOf(s), table});
}

bool TableExistsAny(const Session& s, const QString& table) { return TableExists(s, table); }

// PostgreSQL keeps a dropped column's row in pg_attribute and lists system columns such as ctid
// under negative numbers; both are left out here.
bool ColumnExists(const Session& s, const QString& table, const QString& column) {
    return anyRow(s,
                  "SELECT 1 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                  "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text) "
                  "AND lower(a.attname) = lower($3::text) AND a.attnum > 0 AND NOT a.attisdropped "
                  "AND c.relkind IN ('r','p')",
                  {schemaOf(s), table, column});
}

// The schema comes from `owner` here, not from the session's user as in the other catalog tests.
bool IndexExists(const Session& s, const QString& index, const QString& owner) {
    return anyRow(s,
                  "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text) AND c.relkind IN ('i','I')",
                  {schemaNameOf(owner), index});
}

// Trigger names are unique only within a table, so true means that some table of the schema has
// one so named.
bool TriggerExists(const Session& s, const QString& trigger) {
    return anyRow(s,
                  "SELECT 1 FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid "
                  "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = $1::text AND lower(t.tgname) = lower($2::text) AND NOT t.tgisinternal",
                  {schemaOf(s), trigger});
}

QDate ServerDate(const Session& s) { return s.con3.scalar("SELECT current_date").toDate(); }

QDate ParseDate(const Session& s, const QString& text) { return ParseDateFmt(s, text, "dd-mm-yyyy"); }

// Nothing is raised for a mistyped day: it becomes NULL just as an empty text does, so a caller
// that must tell them apart tests the text first.
QVariant DateOrNull(const QString& ddmmyyyy) {
    const QDate date = QDate::fromString(ddmmyyyy.trimmed(), kDateFormat);
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant TrimmedOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

QDate ParseDateFmt(const Session& s, const QString& text, const QString& mask) {
    // A typed day that cannot be (31-13-2026) is refused in the program's words, before any statement.
    if (mask == "dd-mm-yyyy" && !text.isEmpty() && !isDateText(text))
        throw DbError(QString(), text + " is not a date: type the date as dd-mm-yyyy.");
    // An empty text, or one under any other mask, arrives here unchecked and the server alone
    // decides.
    return s.con3.scalar("SELECT to_date($1::text, $2::text)", {text, mask}).toDate();
}

// Two roundings in turn: 2.4999999999999996 first becomes 2.5 at 15 digits, then 3 at no decimals,
// where a single rounding would give 2.
Decimal DbRound(const Decimal& value, int decimals) {
    return asHandedOver(value).rounded(decimals, RoundingMode::HalfAwayFromZero);
}

// The cut to 15 digits comes first here too: 5.0000000000000001 gives 5, not 6.
int DbCeil(const Decimal& value) { return toInt32(asHandedOver(value).rounded(0, RoundingMode::Ceil)); }

int DbFloor(const Decimal& value) { return toInt32(asHandedOver(value).rounded(0, RoundingMode::Floor)); }

QString SeriesStrikeSql(const QString& strike) { return "COALESCE(" + strike + ", 0)"; }

// NULLIF makes an empty type NULL, so that both end as 'FX'; a bare comparison of two NULLs would
// never be true.
QString SeriesTypeSql(const QString& type) { return "COALESCE(NULLIF(" + type + ", ''), 'FX')"; }

QString SameSeriesSql(const QString& priceStrike, const QString& priceType, const QString& legStrike,
                      const QString& legType) {
    // The condition is returned without brackets, so a caller that puts NOT before it must add
    // them, or only the strikes are negated.
    return SeriesStrikeSql(priceStrike) + " = " + SeriesStrikeSql(legStrike) + " AND " + SeriesTypeSql(priceType) +
           " = " + SeriesTypeSql(legType);
}

QString SameSeriesSql(const QString& price, const QString& leg) {
    return SameSeriesSql(price + ".STRIKEPRICE", price + ".OPTIONTYPE", leg + ".STRIKEPRICE", leg + ".OPTIONTYPE");
}

long long NextSequence(const Session& s) {
    return s.con3.scalar("SELECT nextval('" + s.table("SYSDBSEQUENCE") + "')").toLongLong();
}

// Ordering by the digests themselves makes the result independent of the order in which rows are
// read. `where` is spliced in as SQL and cannot be empty; its values belong in `params`, numbered
// from $1.
QString RowsDigest(const Session& s, const QString& table, const QString& where, const QVariantList& params) {
    return s.con3
        .scalar("SELECT COALESCE(string_agg(md5(t::text), ',' ORDER BY md5(t::text)), '') FROM " + s.table(table) +
                    " t WHERE " + where,
                params)
        .toString();
}

std::vector<long long> NextSequences(const Session& s, int count) {
    std::vector<long long> numbers;
    if (count <= 0) return numbers;
    numbers.reserve(size_t(count));
    // The numbers may have gaps between them, so use each one returned rather than counting up
    // from the first.
    for (const Row& r : s.con3.rows("SELECT nextval($1::regclass) FROM generate_series(1, $2::int) ORDER BY 1",
                                    {s.table("SYSDBSEQUENCE"), count}))
        numbers.push_back(r.value(0).toLongLong());
    return numbers;
}

HeldCharacters::HeldCharacters(Db& db) : db_(db) {
    encoding_ = db_.scalar("SELECT current_setting('server_encoding')").toString();
    holdsAll_ = encoding_ == "UTF8";
}

std::optional<QString> HeldCharacters::firstUnheld(const QString& text) {
    if (holdsAll_) return std::nullopt;
    // Walking whole code points keeps a character outside the basic plane in one piece instead of
    // two surrogates.
    for (const char32_t c : text.toUcs4())
        if (c >= 0x80 && !held(c)) return QString::fromUcs4(&c, 1);
    return std::nullopt;
}

bool HeldCharacters::held(char32_t character) {
    if (const auto it = known_.find(character); it != known_.end()) return it->second;
    // The server converts a bound text into its encoding as it takes it, and refuses a character it has none for.
    std::optional<Savepoint> step;
    // In PostgreSQL a failed statement blocks the rest of its transaction, so the question is
    // asked under a savepoint, which exists only inside a transaction.
    if (db_.inTransaction()) step.emplace(db_);
    bool held = true;
    try {
        db_.scalar("SELECT $1::text", {QString::fromUcs4(&character, 1)});
        if (step) step->release();
    } catch (const DbError& e) {
        // 22P05 is the untranslatable character; any other error passes on before an answer is
        // stored, so a broken connection never marks a character as unheld.
        if (e.sqlState() != "22P05") throw;
        held = false;
    }
    known_.emplace(character, held);
    return held;
}

std::optional<QString> HeldCharacters::refusal(const QString& value) {
    const std::optional<QString> character = firstUnheld(value);
    if (!character) return std::nullopt;
    // The code point is padded to four hex digits: "€" shows as U+20AC.
    return QString("\"%1\" holds the character \"%2\" (U+%3), which the company's database (%4) cannot store")
        .arg(value, *character)
        .arg(QString::number(character->toUcs4().value(0), 16).toUpper().rightJustified(4, '0'), encoding_);
}

std::optional<QString> HeldCharacters::refusal(qsizetype line, const QString& value) {
    std::optional<QString> refused = refusal(value);
    if (refused) refused->prepend(QString("Line %1: ").arg(line));
    return refused;
}

}  // namespace tarvex
