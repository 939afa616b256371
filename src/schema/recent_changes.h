#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tarvex {

// One written cell of the recent-changes grid: row 1 is the first row under the headings, column 1 the date.
struct RecentChangeCell {
    int row;
    int column;
    QString text;
};

inline constexpr int kRecentChangeRows = 500;
// Grid units: column widths in characters, the heading height in points.
inline constexpr std::array<int, 3> kRecentChangeWidths = {11, 60, 16};
inline constexpr int kRecentChangeHeadingHeight = 25;

// "Date", "Problem/Requirement", "Point Notified By".
const QStringList& recentChangeHeadings();

// The fixed list, in the order it is written: each entry's cells left to right, a second text line right after
// the first.
const std::vector<RecentChangeCell>& recentChangeCells();

}  // namespace tarvex
