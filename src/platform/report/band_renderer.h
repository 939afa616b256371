#pragma once

#include "platform/report/number_format.h"
#include "platform/report/paginator.h"

#include <optional>
#include <vector>

// The paginator's inner parts: how a band turns into printed lines, and what it may hold.
namespace tarvex::report::detail {

// The number columns the layout prints or sums, as exact decimals: each row's values side by side, one slot a
// column.
struct Numbers {
    std::vector<int> slotOf;  // per column of the table: its slot, -1 for one no field reads as a number
    size_t width = 0;  // slots a row
    std::vector<Decimal> values;
    const Decimal* row(int r) const { return values.data() + static_cast<size_t>(r) * width; }
};

// Sums of those columns, by slot, and the count of detail rows over some rows.
struct Totals {
    std::vector<Decimal> sums;
    long long count = 0;
    void reset(size_t width) {
        sums.assign(width, Decimal());
        count = 0;
    }
    void add(const Decimal* row) {
        for (size_t i = 0; i < sums.size(); ++i) sums[i] += row[i];
        ++count;
    }
};

// What a band is printed from: a row of the table (-1: none, in an empty report) and the totals in reach.
struct Context {
    int row = -1;
    const Totals* group = nullptr;
    const Totals* page = nullptr;
    const Totals* report = nullptr;
    const Totals* running = nullptr;
    const std::vector<Totals>* groupRunning = nullptr;  // per group level, outermost first
};

// The level of the named group; -1 when the layout has none of that name.
// A layout the renderer cannot draw: thrown as std::invalid_argument with the text.
[[noreturn]] void layoutFault(const QString& text);

int groupLevel(const Layout& layout, const QString& name);


// The text cut to the width; a number that does not fit becomes stars.
QString fitted(const QString& text, int width, bool number);


class BandRenderer {
public:
    BandRenderer(const ReportTable& table, const Numbers& numbers, const Layout& layout);

    // The band's lines with the context's values; a wrapped field adds lines below its own.
    std::vector<PrintedLine> render(const Band& band, const Context& c) const;
    // The table's column the field reads, looked up once for the layout's own fields; -1 for none.
    int columnOf(const Field& f) const;

private:
    Cell cellOf(const Field& f, const Context& c) const;
    // What is known of one of the layout's fields: its column, and its last number or date with the value it
    // made, which the next row often holds too (a client's trade date, a zero).
    struct FieldState {
        int column = -1;
        std::optional<Decimal> lastNumber{};
        QDate lastDay{};
        CellValue lastValue{};
    };

    void setColumnValue(CellValue& v, const Field& f, int row) const;
    FieldState* stateOf(const Field& f) const;

    const ReportTable& t_;
    const Numbers& numbers_;
    const Layout& l_;
    std::vector<const Field*> fields_;         // the layout's fields that read a column, by address
    mutable std::vector<FieldState> states_;  // beside them
};

// The number columns the layout's fields read, of every row; throws std::invalid_argument for a value there
// that is no number.
Numbers readNumbers(const ReportTable& table, const Layout& layout, const BandRenderer& fields);

// Throws std::invalid_argument for a layout that cannot print over the table.
void checkLayout(const Layout& layout, const ReportTable& table, const BandRenderer& fields);

}  // namespace tarvex::report::detail
