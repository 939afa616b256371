#pragma once

#include <QString>
#include <QStringList>

namespace tarvex::test {

// Whether two lists of rows must also stand in the same order.
enum class RowOrder { Any, Same };

// The rows worked out in a test against the rows the system shows, each a line of text. A mismatch fails the test
// naming what was compared, the seed the data was drawn from and the lines each side lacks.
void expectSameRows(const QString& what, unsigned seed, QStringList expected, QStringList actual,
                    RowOrder order = RowOrder::Any);

}  // namespace tarvex::test
