#include "margins/exposure_percent.h"

#include "common/column_widths.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"

#include <variant>

namespace tarvex::margins {

namespace {

Refusal gridRowRefusal(const QString& text, int gridRow) { return ValidateRefusal(text, "Grid1", gridRow); }

// What the columns hold: LOTSIZE numeric(10), a whole number; MTMVALPER numeric(14,6). A value finer than its
// column (which would store another lot size or percentage) or too large for it is refused.
struct CellRule {
    const char* heading;
    int places;
    Decimal bound;
    const char* tooFine;  // the refusal of more places than the column keeps
};
const CellRule kLotSize{"Lotsize", 0, Decimal::fromText("10000000000"), "is no whole number"};
const CellRule kPercent{"MTM(%)", 6, Decimal::fromText("100000000"), "has more than 6 decimal places"};

// The cell's number, or the words of its refusal.
std::variant<Decimal, QString> readCell(const CellRule& rule, const QString& typed) {
    const auto value = ReadStrictNumberOrZero(typed, SignRule::Allowed);
    if (!value) return QStringLiteral("%1 is no number").arg(QLatin1String(rule.heading));
    // A negative lot size or percentage would make a negative margin.
    if (value->isNegative()) return QStringLiteral("%1 is below 0").arg(QLatin1String(rule.heading));
    const Decimal cut = value->rounded(rule.places, RoundingMode::HalfAwayFromZero);
    if (cut != *value) return QStringLiteral("%1 %2").arg(QLatin1String(rule.heading), QLatin1String(rule.tooFine));
    if (cut.abs() >= rule.bound) return QStringLiteral("%1 is too large").arg(QLatin1String(rule.heading));
    return *value;
}

}  // namespace

std::vector<ExposurePercent> ExposurePercentList(Session& s, const QString& symbolPrefix) {
    std::vector<ExposurePercent> list;
    for (const Row& r : s.con3.rows("SELECT INSTRUMENT, LOTSIZE, MTMVALPER, ROW_ID, md5(ROW(t.*)::text) AS VERSION FROM " +
                                        s.table("COMTMPER") +
                                        " t WHERE INSTRUMENT LIKE $1::text ESCAPE '\\' ORDER BY INSTRUMENT, ROW_ID",
                                    {LikePrefix(symbolPrefix)}))
        list.push_back({.instrument = r.text("INSTRUMENT"),
                        .lotSize = r.decimal("LOTSIZE"),
                        .percent = r.decimal("MTMVALPER"),
                        .rowId = r.integer("ROW_ID"),
                        .version = r.text("VERSION")});
    return list;
}

Outcome<QString> SaveExposurePercents(Session& s, const std::vector<ExposurePercentCells>& rows,
                                      const std::vector<long long>& deletions) {
    const QString table = s.table("COMTMPER");
    const int instrumentChars = ColumnWidths(s, "COMTMPER").value("INSTRUMENT").characters;
    std::vector<QVariantList> numbers(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].instrument.isEmpty()) continue;
        const int gridRow = static_cast<int>(i) + 1;
        // A longer instrument failed the whole Save in the server's words.
        if (instrumentChars >= 0 && rows[i].instrument.size() > instrumentChars)
            return gridRowRefusal(QStringLiteral("Row %1: the instrument holds %2 characters; at most %3 are kept! Nothing saved.")
                                      .arg(gridRow)
                                      .arg(rows[i].instrument.size())
                                      .arg(instrumentChars),
                                  gridRow);
        for (const auto& [rule, typed] : {std::pair{&kLotSize, &rows[i].lotSize}, std::pair{&kPercent, &rows[i].percent}}) {
            // An empty cell is 0; anything else must be a number, so that a slip of the keyboard never becomes
            // another lot size or percentage.
            const auto value = readCell(*rule, *typed);
            if (const auto* refused = std::get_if<QString>(&value))
                return gridRowRefusal(QStringLiteral("Row %1: %2! Nothing saved.").arg(gridRow).arg(*refused), gridRow);
            numbers[i] << std::get<Decimal>(value).toSqlText();
        }
    }
    Transaction tx(s.con3);
    // Two Saves at once would each miss the other's new instrument: they take turns.
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))", {"COMTMPER save " + s.USER});
    for (long long rowId : deletions) s.con3.exec("DELETE FROM " + table + " WHERE ROW_ID = $1", {rowId});
    for (size_t i = 0; i < rows.size(); ++i) {
        const ExposurePercentCells& row = rows[i];
        const int gridRow = static_cast<int>(i) + 1;
        if (row.instrument.isEmpty()) continue;
        const QVariantList values{row.instrument, numbers[i][0], numbers[i][1]};
        if (row.rowId == 0) {
            s.con3.exec("INSERT INTO " + table + " (INSTRUMENT, LOTSIZE, MTMVALPER) VALUES ($1::text, $2::numeric, $3::numeric)",
                        values);
            continue;
        }
        // Every listed row is written back: one changed elsewhere since would get its listed values again.
        const int updated = s.con3.execAffected("UPDATE " + table + " t SET INSTRUMENT = $1::text, LOTSIZE = $2::numeric,"
                                                " MTMVALPER = $3::numeric WHERE ROW_ID = $4 AND md5(ROW(t.*)::text) = $5::text",
                                                QVariantList(values) << row.rowId << row.version);
        if (updated == 0)
            return gridRowRefusal(QStringLiteral("Row %1 was changed or deleted at another workstation! Nothing saved.").arg(gridRow),
                                  gridRow);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].instrument.isEmpty()) continue;
        const long long held = s.con3.scalar("SELECT count(*) FROM " + table + " WHERE INSTRUMENT = $1::text",
                                             {rows[i].instrument})
                                   .toLongLong();
        if (held > 1) {
            const int gridRow = static_cast<int>(i) + 1;
            return gridRowRefusal(QStringLiteral("Row %1: the instrument %2 is held by another row! Nothing saved.")
                                      .arg(gridRow)
                                      .arg(rows[i].instrument),
                                  gridRow);
        }
    }
    tx.commit();
    return QStringLiteral("Exposure Margin % Successfully Saved");
}

}  // namespace tarvex::margins
