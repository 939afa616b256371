/*
 * Reads how much each column of a table can hold and checks values against it before they are sent
 * to the server. ColumnWidths gives the limits, and the other functions test one text or number
 * against a limit, with -1 passing everything.
 */
#include "common/column_widths.h"

#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/identifiers.h"
#include "platform/session.h"

#include <vector>

namespace tarvex {

QHash<QString, ColumnWidth> ColumnWidths(const Session& s, const QString& table) {
    QHash<QString, ColumnWidth> widths;
    for (const Row& r : s.con3.rows("SELECT upper(column_name), character_maximum_length, numeric_precision, numeric_scale"
                                    " FROM information_schema.columns WHERE table_schema = $1::text"
                                    " AND lower(table_name) = lower($2::text) AND (character_maximum_length IS NOT NULL"
                                    " OR (data_type = 'numeric' AND numeric_precision IS NOT NULL))",
                                    {schemaNameOf(s.USER), table})) {
        // The entry starts with every limit at -1, so a text column keeps its numeric limits open
        // and a numeric column its character limit. Columns without a declared size get no entry
        // at all.
        ColumnWidth& w = widths[r.text(0)];
        if (!r.isNull(1)) w.characters = int(r.integer(1));
        if (!r.isNull(2)) {
            w.places = int(r.integer(3));
            // Precision counts all digits, so the places come off it: numeric(12,2) leaves 10
            // whole digits. The places must be set first.
            w.wholeDigits = int(r.integer(2)) - w.places;
        }
    }
    return widths;
}

std::optional<QString> LongerThanKept(const QString& text, const ColumnWidth& column, const QString& message) {
    if (column.characters < 0 || text.size() <= column.characters) return std::nullopt;
    return message.arg(text.size()).arg(column.characters);
}

bool HoldsWholeDigits(const Decimal& value, int wholeDigits) {
    // This test also keeps the index below inside the table of bounds.
    if (wholeDigits < 0 || wholeDigits >= Decimal::kIntegerDigits) return true;
    // Made once: a trade file checks every price and quantity of every line.
    static const std::vector<Decimal> bounds = [] {
        std::vector<Decimal> made;
        for (int d = 0; d < Decimal::kIntegerDigits; ++d) made.push_back(Decimal::fromText("1" + QString(d, u'0')));
        return made;
    }();
    // The bound is the first number too large: with two whole digits 99.99 fits, while 100 and
    // -100 do not.
    return value.abs() < bounds[static_cast<size_t>(wholeDigits)];
}

bool KeepsPlaces(const Decimal& value, int places) {
    // A value that rounding leaves unchanged has no finer digits, so the rounding mode does not
    // affect the answer. 12.345 at two places becomes 12.34 and fails.
    return places < 0 || value.rounded(places, RoundingMode::HalfEven) == value;
}

ColumnFit FitOf(const Decimal& value, const ColumnWidth& width) {
    // 99.996 in a numeric(4,2) passes here, being below 100, and is then caught for its places.
    if (!HoldsWholeDigits(value, width.wholeDigits)) return ColumnFit::TooManyWholeDigits;
    if (!KeepsPlaces(value, width.places)) return ColumnFit::TooManyPlaces;
    return ColumnFit::Fits;
}

}  // namespace tarvex
