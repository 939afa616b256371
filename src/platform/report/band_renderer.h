#pragma once

#include "platform/report/number_format.h"
#include "platform/report/paginator.h"

#include <vector>

// The paginator's inner parts: how a band turns into printed lines, and what it may hold.
namespace tarvex::report::detail {

// Sums of every number column and the count of detail rows over some rows.
struct Totals {
    std::vector<Decimal> sums;
    long long count = 0;
    void reset(size_t columns) {
        sums.assign(columns, Decimal());
        count = 0;
    }
    void add(const std::vector<Decimal>& row) {
        for (size_t i = 0; i < row.size(); ++i) sums[i] += row[i];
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
int groupLevel(const Layout& layout, const QString& name);

// The number columns of every row as exact decimals (0 elsewhere); throws std::invalid_argument for a value
// that is no number.
std::vector<std::vector<Decimal>> readNumbers(const ReportTable& table);

// The text cut to the width; a number that does not fit becomes stars.
QString fitted(const QString& text, int width, bool number);

// Throws std::invalid_argument for a layout that cannot print over the table.
void checkLayout(const Layout& layout, const ReportTable& table);

class BandRenderer {
public:
    BandRenderer(const ReportTable& table, const std::vector<std::vector<Decimal>>& numbers, const Layout& layout)
        : t_(table), numbers_(numbers), l_(layout) {}

    // The band's lines with the context's values; a wrapped field adds lines below its own.
    std::vector<PrintedLine> render(const Band& band, const Context& c) const;

private:
    Cell cellOf(const Field& f, const Context& c) const;
    void setColumnValue(CellValue& v, const Field& f, int row) const;

    const ReportTable& t_;
    const std::vector<std::vector<Decimal>>& numbers_;
    const Layout& l_;
};

}  // namespace tarvex::report::detail
