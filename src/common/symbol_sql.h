#pragma once

#include <QString>

namespace tarvex {

// A stored symbol as rows of a symbol are told apart: some trade files store it with blanks about it ("GOLD "),
// where the slab, rate, margin and risk rows and the pickers name it trimmed. One form for the select, the filter,
// the grouping, the order and the joins; the stored symbol is left as it is. `column` is the stored column
// ("t.SYMBOL").
inline QString SymbolSql(const QString& column) { return "trim(" + column + ")"; }

}  // namespace tarvex
