#include "common/column_widths.h"

#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/session.h"

namespace tarvex {

QHash<QString, ColumnWidth> ColumnWidths(const Session& s, const QString& table) {
    QHash<QString, ColumnWidth> widths;
    for (const Row& r : s.con3.rows("SELECT upper(column_name), character_maximum_length, numeric_precision, numeric_scale"
                                    " FROM information_schema.columns WHERE table_schema = $1::text"
                                    " AND lower(table_name) = lower($2::text) AND (character_maximum_length IS NOT NULL"
                                    " OR (data_type = 'numeric' AND numeric_precision IS NOT NULL))",
                                    {schemaNameOf(s.USER), table})) {
        ColumnWidth& w = widths[r.text(0)];
        if (!r.isNull(1)) w.characters = int(r.integer(1));
        if (!r.isNull(2)) {
            w.places = int(r.integer(3));
            w.wholeDigits = int(r.integer(2)) - w.places;
        }
    }
    return widths;
}

}  // namespace tarvex
