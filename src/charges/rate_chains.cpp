/*
 * Builds and runs the SQL for chains of dated rate rows, whatever table a ChainKey names. Reads
 * and writes share whereOf and rangeWhere, so a range that is shown, digested, updated or deleted
 * is the same set of rows. StoreRange and AddRange open a transaction, take the chain's lock,
 * check what is stored and only then write. Placeholders are numbered from the size of the
 * parameter list, so values must be appended in the order in which the SQL text is built.
 */
#include "charges/rate_chains.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "platform/session.h"

namespace tarvex::charges {

namespace {

// "col = $n" for a value, "COALESCE(col, '') = ''" for none; the values are appended to params.
QString whereOf(const ChainKey& key, QVariantList& params, const QStringList* only = nullptr) {
    // With EXCHANGE "A" and SYMBOL empty this gives "EXCHANGE = $1::text AND COALESCE(SYMBOL, '')
    // = ''". If params already holds one value, the first placeholder becomes $2 instead.
    QStringList parts;
    for (const auto& [column, value] : key.columns) {
        if (only && !only->contains(column)) continue;
        // An equality test never matches NULL, so the empty case needs its own condition; it uses
        // no parameter and does not advance the numbering.
        if (value.isEmpty()) {
            parts << "COALESCE(" + column + ", '') = ''";
        } else {
            params << value;
            parts << QString("%1 = $%2::text").arg(column).arg(params.size());
        }
    }
    // TRUE keeps the " AND ..." that callers append valid when no column was taken.
    return parts.isEmpty() ? QString("TRUE") : parts.join(" AND ");
}

// Matches both dates exactly, so a range whose end has been moved in the meantime is no longer
// found.
QString rangeWhere(const ChainKey& key, const DateRange& range, QVariantList& params) {
    const QString where = whereOf(key, params);
    params << range.from << range.to;
    return where + QString(" AND DATEFROM = $%1::date AND DATETO = $%2::date").arg(params.size() - 1).arg(params.size());
}

bool chainHoldsRows(Session& s, const ChainKey& key) {
    QVariantList params;
    const QString where = whereOf(key, params);
    // The rows the windows list: a row without both dates is never offered.
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table(key.table) + " WHERE " + where +
                      " AND DATEFROM IS NOT NULL AND DATETO IS NOT NULL LIMIT 1",
                  params)
        .has_value();
}

// Another workstation changing the same chain waits here until this one commits, then sees its ranges.
void holdChain(Session& s, const ChainKey& key) {
    // Only the latestOver columns go into the lock's name, so chains that share one search for the
    // latest end also wait for each other. The lock lasts until the transaction ends, so this must
    // be called inside one; two names with the same hash merely wait needlessly.
    QString name = s.table(key.table);
    for (const auto& [column, value] : key.columns)
        if (key.latestOver.contains(column)) name += ":" + column + "=" + value;
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtext($1::text))", {name});
}

}  // namespace

QString DateRange::text() const { return from.toString(kDateFormat) + "-" + to.toString(kDateFormat); }

std::optional<DateRange> ParseRange(const QString& text) {
    const QString t = text.trimmed();
    // Ten characters, a dash and ten more make 21: in "01-04-2020-31-03-2021" the dash at index 10
    // separates the dates.
    if (t.size() != 21 || t.at(10) != '-') return std::nullopt;
    const QString first = t.left(10), last = t.mid(11);
    if (!isDateText(first) || !isDateText(last)) return std::nullopt;
    return DateRange{QDate::fromString(first, kDateFormat), QDate::fromString(last, kDateFormat)};
}

QStringList ChainRanges(Session& s, const ChainKey& key) {
    QVariantList params;
    const QString where = whereOf(key, params);
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT DATEFROM, DATETO FROM " + s.table(key.table) + " WHERE " + where +
                                        " AND DATEFROM IS NOT NULL AND DATETO IS NOT NULL ORDER BY DATEFROM, DATETO",
                                    params))
        out << DateRange{r.date(0), r.date(1)}.text();
    // The list is never empty: a chain without rows offers 01-01-2000-31-12-2050, which StoreRange
    // can then insert.
    if (out.isEmpty()) out << kOpenRange.text();
    return out;
}

// Searches by latestOver alone, so the result may come from a row outside the chain itself. MAX
// over no rows still returns one row, holding NULL.
QDate LatestEnd(Session& s, const ChainKey& key) {
    QVariantList params;
    const QString where = whereOf(key, params, &key.latestOver);
    const std::optional<Row> r =
        s.con3.firstRow("SELECT MAX(DATETO) AS latest FROM " + s.table(key.table) + " WHERE " + where, params);
    return r ? r->date(0) : QDate();
}

// For a selected range from 01-04-2020, a start on that same day is refused, because closing the
// range would end it on 31-03-2020, before it begins. A start on 02-04-2020 passes and leaves a
// range of one day.
ChainCheck CheckNewRange(Session& s, const ChainKey& key, const DateRange& selected, const QDate& start) {
    if (!start.isValid()) return ChainCheck::NoStart;
    const QDate latest = LatestEnd(s, key);
    if (latest.isValid() && latest != selected.to) return ChainCheck::NotLatest;
    // A chain that holds rows is followed only from one of them: one another workstation has just closed is gone.
    if (chainHoldsRows(s, key) && !RangeStored(s, key, selected)) return ChainCheck::NotLatest;
    // A start past the selected range's last day would stretch that range on and leave the new one ending first.
    if (start <= selected.from || start > selected.to) return ChainCheck::StartNotAfter;
    return ChainCheck::Fine;
}

// The day after the first day is the earliest start that CheckNewRange accepts.
DateRange ProposedRange(const DateRange& selected) { return {selected.from.addDays(1), kChainEnd}; }

bool RangeStored(Session& s, const ChainKey& key, const DateRange& range) {
    QVariantList params;
    const QString where = rangeWhere(key, range, params);
    return s.con3.firstRow("SELECT 1 FROM " + s.table(key.table) + " WHERE " + where + " LIMIT 1", params).has_value();
}

int UpdateRange(Session& s, const ChainKey& key, const DateRange& range, const ColumnValues& values) {
    // An UPDATE with nothing to set is not valid SQL, so no statement is run.
    if (values.empty()) return 0;
    QVariantList params;
    QStringList sets;
    for (const auto& [column, value] : values) {
        params << value;
        sets << QString("%1 = $%2").arg(column).arg(params.size());
    }
    // The condition is built after the values so that its placeholders follow theirs: with two
    // values set, the key starts at $3.
    const QString where = rangeWhere(key, range, params);
    return s.con3.execAffected("UPDATE " + s.table(key.table) + " SET " + sets.join(", ") + " WHERE " + where, params);
}

void InsertRange(Session& s, const ChainKey& key, const DateRange& range, const ColumnValues& values) {
    QStringList columns, marks;
    QVariantList params;
    const auto add = [&](const QString& column, const QVariant& value) {
        columns << column;
        params << value;
        marks << QString("$%1").arg(params.size());
    };
    // The key columns are written with the row, so that whereOf finds it again under the same key.
    for (const auto& [column, value] : key.columns) add(column, value);
    add("DATEFROM", range.from);
    add("DATETO", range.to);
    for (const auto& [column, value] : values) add(column, value);
    s.con3.exec("INSERT INTO " + s.table(key.table) + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                params);
}

QString RangeDigest(Session& s, const ChainKey& key, const DateRange& range) {
    QVariantList params;
    const QString where = rangeWhere(key, range, params);
    return RowsDigest(s, key.table, where, params);
}

std::optional<QString> ShownRange::digestFor(const ChainKey& k, const DateRange& r) const {
    // latestOver is not compared, since it does not decide which rows a range holds. Returning
    // none makes StoreRange skip its comparison with the shown rows.
    if (k.table != key.table || k.columns != key.columns || r != range) return std::nullopt;
    return digest;
}

ShownRange ShowRange(Session& s, const ChainKey& key, const DateRange& range) {
    return {key, range, RangeDigest(s, key, range)};
}

// The lock comes before the digest and the stored test, so neither can be outdated by another save
// that takes the same lock. A refusal returns before anything is written.
RangeSave StoreRange(Session& s, const ChainKey& key, const DateRange& range, const ColumnValues& changed,
                     const ColumnValues& inserted, const std::optional<QString>& shown) {
    Transaction tx(s.con3);
    // Two workstations saving a range not yet stored add it once: the second finds the first's row.
    holdChain(s, key);
    // Values shown before another workstation saved the range would put the shown ones back.
    if (shown && RangeDigest(s, key, range) != *shown) return RangeSave::ChangedMeanwhile;
    // Read before the write, because it decides both the statement and the reported result. An
    // empty `changed` on a stored range writes nothing but still reports Updated.
    const bool stored = RangeStored(s, key, range);
    if (stored) UpdateRange(s, key, range, changed);
    else InsertRange(s, key, range, inserted);
    tx.commit();
    return stored ? RangeSave::Updated : RangeSave::Inserted;
}

// Splitting 01-01-2000 to 31-12-2050 at 01-04-2021 closes the old range on 31-03-2021 and adds
// 01-04-2021 to 31-12-2050, leaving neither gap nor overlap.
ChainCheck AddRange(Session& s, const ChainKey& key, const DateRange& selected, const QDate& start,
                    const ColumnValues& values) {
    Transaction tx(s.con3);
    // The chain is checked inside the transaction that changes it, against what is stored now.
    holdChain(s, key);
    const ChainCheck check = CheckNewRange(s, key, selected, start);
    if (check != ChainCheck::Fine) return check;
    // The closing day goes in first as $1, so the condition's placeholders begin at $2.
    QVariantList params{start.addDays(-1)};
    const QString where = rangeWhere(key, selected, params);
    s.con3.exec("UPDATE " + s.table(key.table) + " SET DATETO = $1::date WHERE " + where, params);
    // The new range runs to the chain's end even when the selected one ended earlier.
    InsertRange(s, key, {start, kChainEnd}, values);
    tx.commit();
    return ChainCheck::Fine;
}

// Neighbouring ranges keep their dates: removing the latest one does not reopen the range before
// it.
int DeleteRange(Session& s, const ChainKey& key, const DateRange& range) {
    QVariantList params;
    const QString where = rangeWhere(key, range, params);
    return s.con3.execAffected("DELETE FROM " + s.table(key.table) + " WHERE " + where, params);
}

// The texts come back in the order of `columns`, and callers read them by position. When several
// rows share the range, the lowest value of the first column named decides which is shown.
std::optional<std::vector<QString>> RangeRow(Session& s, const ChainKey& key, const DateRange& range,
                                             const QStringList& columns) {
    QVariantList params;
    const QString where = rangeWhere(key, range, params);
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT " + columns.join(", ") + " FROM " + s.table(key.table) + " WHERE " + where + " ORDER BY 1 LIMIT 1", params);
    if (!r) return std::nullopt;
    std::vector<QString> out;
    for (const QString& column : columns) {
        const Column& c = r->columns().at(r->columns().indexOf(column));
        out.push_back(c.kind == ValueKind::Numeric ? shownNumber(*r, column) : r->text(column));
    }
    return out;
}

}  // namespace tarvex::charges
