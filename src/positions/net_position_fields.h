#pragma once

#include "platform/report/report_layout.h"

#include <QString>

namespace tarvex::positions {

// The net position reports' own fields: money to the paisa in Indian grouping, and the client's and the report's
// sums of it so; headings stand right, over the figures.
inline report::Field money(const QString& column, int at, int width) {
    return report::Field::number(column, at, width, 2).indian();
}
inline report::Field heading(const QString& text, int at, int width) {
    return report::Field::text(text, at, width).right();
}
inline report::Field groupSum(const QString& column, int at, int width) {
    return report::Field::sum(column, report::SumScope::Group, at, width, 2).indian();
}
inline report::Field reportSum(const QString& column, int at, int width) {
    return report::Field::sum(column, report::SumScope::Report, at, width, 2).indian();
}

}  // namespace tarvex::positions
