/*
 * Compares two row lists and reports the lines each side lacks.
 */
#include "support/row_lists.h"

#include <gtest/gtest.h>

namespace tarvex::test {

void expectSameRows(const QString& what, unsigned seed, QStringList expected, QStringList actual, RowOrder order) {
    if (order == RowOrder::Any) {
        expected.sort();
        actual.sort();
    }
    if (expected == actual) return;
    QStringList missing = expected, extra;
    // Each shown row cancels one expected copy, so duplicates count: two expected and one shown
    // leave one missing. If nothing remains on either side, only the order differs.
    for (const QString& l : actual)
        if (!missing.removeOne(l)) extra << l;
    ADD_FAILURE() << what.toStdString() << ", seed " << seed << (missing.isEmpty() && extra.isEmpty() ? " (order)" : "")
                  << "\n worked out here, not shown:\n   " << missing.join("\n   ").toStdString()
                  << "\n shown, not worked out:\n   " << extra.join("\n   ").toStdString();
}

}  // namespace tarvex::test
