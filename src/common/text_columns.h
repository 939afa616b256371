#pragma once

#include <QString>

#include <vector>

namespace tarvex::report {
struct Field;
struct Line;
enum class SumScope;
}  // namespace tarvex::report

namespace tarvex {

// The widest bill number of a day's bill: "DLYMTM/" (or "DLYEXP/"), a client code of ten characters, "-" and ddmm.
inline constexpr int kBillNumberWidth = 22;
// The widest voucher number the books print: its type, a day's running number of four digits, "-" and ddmm.
inline constexpr int kVoucherNumberWidth = 12;

// A column of a text layout: its heading over the data set's field it prints, in so many characters.
struct TextColumn {
    enum class Kind { Text, Date, Number };
    static constexpr int kEveryPlace = -1;
    QString heading;
    QString name;
    int width = 10;
    Kind kind = Kind::Text;
    int places = 0;        // of a number; kEveryPlace prints every place it has (a quantity in parts of a lot)
    bool summed = false;   // under the total lines
    QString headingField{};  // a heading the data set gives in this field, in place of the text

    static TextColumn text(const QString& heading, const QString& name, int width) {
        return {.heading = heading, .name = name, .width = width, .kind = Kind::Text};
    }
    static TextColumn date(const QString& heading, const QString& name, int width = 10) {
        return {.heading = heading, .name = name, .width = width, .kind = Kind::Date};
    }
    // A number shown with `places` decimals; `summed` ones are totalled.
    static TextColumn number(const QString& heading, const QString& name, int width, int places, bool summed) {
        return {.heading = heading, .name = name, .width = width, .kind = Kind::Number, .places = places,
                .summed = summed};
    }
};

// Where each column starts: one blank between two columns.
std::vector<int> columnStarts(const std::vector<TextColumn>& columns);
// From the first column's start to the last one's end; 0 without columns.
int columnsWidth(const std::vector<TextColumn>& columns);
// The headings, a number's at the right.
report::Line headingLine(const std::vector<TextColumn>& columns);
// A row's values: texts as they are, dates, numbers at their places.
report::Line detailLine(const std::vector<TextColumn>& columns);
// The label, then the summed columns' sums under them.
report::Line totalLine(const std::vector<TextColumn>& columns, const report::Field& label, report::SumScope scope);
// The same with a text label in the room before the first summed column (at least the first column's width).
report::Line labelledTotalLine(const std::vector<TextColumn>& columns, const QString& label, report::SumScope scope);

}  // namespace tarvex
