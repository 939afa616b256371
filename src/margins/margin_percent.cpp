/*
 * Lists the margin percentages per contract and expiry, and writes the edited ones back. The
 * listing first adds a row for each traded contract that has none, then reads the rows with a hash
 * of their content as the version. The update checks all entries before it touches the table, then
 * writes them in one transaction in which each row must still have the version it was listed with.
 * Callers therefore have to carry the version from the listing into the entries.
 */
#include "margins/margin_percent.h"

#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/symbol_sql.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"

#include <stdexcept>

namespace tarvex::margins {

// The exchange decides only which contracts are added; the listing itself goes by expiry, and a
// contract expiring on the trade date is included.
std::vector<MarginPercentRow> ShowMarginPercents(Session& s, const QString& exchange, const QDate& tradeDate, bool zeroOnly) {
    std::vector<MarginPercentRow> rows;
    if (!tradeDate.isValid()) return rows;
    const QString percents = s.table("DLYMGNMCX");
    // The insert and the listing share this transaction. Contracts whose symbols differ only in
    // surrounding blanks become one row, and a row already there keeps its percentages.
    Transaction tx(s.con3);
    // A contract's row is of its symbol trimmed, as the daily margin reads the legs (some trade files leave blanks
    // about it).
    s.con3.exec("INSERT INTO " + percents + " (SYMBOL, EXPIRYDATE) SELECT DISTINCT " + SymbolSql("SYMBOL") +
                    ", EXPIRYDATE FROM " +
                    s.table("COTRNMAST") + " WHERE EXCHANGE = $1::text AND EXPIRYDATE >= $2::date"
                    " ON CONFLICT (SYMBOL, EXPIRYDATE) DO NOTHING",
                {exchange, tradeDate});
    // The hash covers the whole row, so a change in a column not listed here also gives another
    // version. With zeroOnly a missing EXPMARGIN counts as 0, while ADDMARGL and ADDMARGS play no
    // part in the choice.
    for (const Row& r : s.con3.rows("SELECT SYMBOL, EXPIRYDATE, EXPMARGIN, ADDMARGL, ADDMARGS, md5(ROW(t.*)::text) AS VERSION"
                                    " FROM " + percents + " t WHERE EXPIRYDATE >= $1::date" +
                                        (zeroOnly ? " AND COALESCE(EXPMARGIN, 0) = 0" : "") +
                                        " ORDER BY SYMBOL, EXPIRYDATE",
                                    {tradeDate}))
        rows.push_back({.symbol = r.text("SYMBOL"),
                        .expiry = r.date("EXPIRYDATE"),
                        .expMargin = r.text("EXPMARGIN"),
                        .addMargL = r.text("ADDMARGL"),
                        .addMargS = r.text("ADDMARGS"),
                        .version = r.text("VERSION")});
    tx.commit();
    return rows;
}

namespace {

// numeric(10,2): eight digits before the point and two after. An empty cell is 0; anything else must be a
// number, so that a slip of the keyboard never becomes another percentage.
const Decimal kPercentBound = Decimal::fromText("100000000");

}  // namespace

// On success the entries get their new versions; on a refusal they stay as they were.
Outcome<QString> UpdateMarginPercents(Session& s, std::vector<MarginPercentEntry>& rows) {
    if (rows.empty())
        return Refusal{.text = "The grid holds no contract: nothing was updated. Press Show first.",
                       .caption = "Validate",
                       .icon = MsgIcon::Information};
    std::vector<QVariantList> updates;
    for (const MarginPercentEntry& row : rows) {
        const QDate expiry = QDate::fromString(row.expiry, kDateFormat);
        // The three texts go in through one arg call, so a "%1" inside a symbol is not taken for a
        // place to fill.
        const auto refuse = [&](const QString& what) {
            return Refusal{.text = QStringLiteral("Row %1 (%2 %3): %4! Nothing updated.").arg(row.gridRow).arg(row.symbol, row.expiry, what),
                           .caption = "Validate",
                           .icon = MsgIcon::Information,
                           .field = "Grid1",
                           .row = row.gridRow};
        };
        if (!expiry.isValid()) return refuse("the expiry date is no date");
        QVariantList params;
        // The order of the cells fixes parameters $1 to $3 of the update; symbol, expiry and
        // version follow as $4 to $6.
        const std::pair<const char*, const QString*> cells[] = {
            {"Expo Mgn", &row.expMargin}, {"Long Mgn", &row.addMargL}, {"Short Mgn", &row.addMargS}};
        for (const auto& [heading, typed] : cells) {
            // The sign is let through here so that -5 is refused as below 0 and not as no number.
            const auto value = ReadStrictNumberOrZero(*typed, SignRule::Allowed);
            if (!value) return refuse(QStringLiteral("%1 is no number").arg(QLatin1String(heading)));
            // A negative percentage would make a negative margin.
            if (value->isNegative()) return refuse(QStringLiteral("%1 is below 0").arg(QLatin1String(heading)));
            // The column keeps two places: a third would be rounded away without a word.
            if (*value != value->rounded(2, RoundingMode::HalfAwayFromZero))
                return refuse(QStringLiteral("%1 has more than 2 decimal places").arg(QLatin1String(heading)));
            // 99999999.99 passes and 100000000 is refused. Left to the database, the overflow
            // would be an error that names no grid row.
            if (value->abs() >= kPercentBound)
                return refuse(QStringLiteral("%1 is too large (at most 99999999.99)").arg(QLatin1String(heading)));
            params << value->toSqlText();
        }
        params << row.symbol << expiry << row.version;
        updates.push_back(params);
    }
    Transaction tx(s.con3);
    QStringList stored;
    for (size_t i = 0; i < updates.size(); ++i) {
        // Every listed row is written back: one changed elsewhere since would get its listed percentages again.
        const std::optional<Row> written = s.con3.firstRow(
            "UPDATE " + s.table("DLYMGNMCX") + " t SET EXPMARGIN = $1::numeric, ADDMARGL = $2::numeric,"
            " ADDMARGS = $3::numeric WHERE SYMBOL IS NOT DISTINCT FROM $4::text AND EXPIRYDATE = $5::date"
            " AND md5(ROW(t.*)::text) = $6::text RETURNING md5(ROW(t.*)::text)",
            updates[i]);
        // No row comes back when the version differs, and also when the row has been deleted.
        // Returning here skips the commit, so the rows already updated in this loop are not kept
        // either.
        if (!written)
            return Refusal{.text = QStringLiteral("Row %1 (%2 %3) was changed at another workstation after Show! Nothing"
                                                  " updated.")
                                       .arg(rows[i].gridRow)
                                       .arg(rows[i].symbol, rows[i].expiry),
                           .caption = "Validate",
                           .icon = MsgIcon::Information,
                           .field = "Grid1",
                           .row = rows[i].gridRow};
        stored << written->text(0);
    }
    tx.commit();
    // The versions change only after the commit. Without the new ones, a second update with no
    // Show between would find its own changes and refuse them as another workstation's.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].version = stored[static_cast<qsizetype>(i)];
    return QStringLiteral("Margin % Successfully Updated");
}

}  // namespace tarvex::margins
