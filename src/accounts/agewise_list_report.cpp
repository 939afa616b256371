/*
 * Lays out the two age-wise reports: one row per client with the closing balance and eight ranges,
 * or one row per debtor with its balance in an age bucket. Each public function fills a caption, a
 * detail and a total line side by side, then hands them to a shared frame. Positions are character
 * columns counted from 0, and the fields find their figures by the column names of the report
 * table, so a renamed column must change in both places.
 */
#include "accounts/agewise_list.h"

namespace tarvex {

using report::Field;
using report::Line;
using report::SumScope;

namespace {

// Amount columns of 14 characters, one blank between.
constexpr int kAmountWidth = 14;

// Puts column i at first + i * 15 in all three lines at once, so that caption, amount and total
// stay aligned. `captions` must hold at least as many entries as `columns`, since it is read by
// the same index.
void amountColumns(Line& caption, Line& detail, Line& total, int first, const QStringList& columns,
                   const QStringList& captions) {
    for (int i = 0; i < columns.size(); ++i) {
        const int at = first + i * (kAmountWidth + 1);
        caption.fields.push_back(Field::text(captions[i], at, kAmountWidth).right());
        detail.fields.push_back(Field::number(columns[i], at, kAmountWidth, 2).indian().blankZero());
        total.fields.push_back(Field::sum(columns[i], SumScope::Report, at, kAmountWidth, 2).indian());
    }
}

// The caption sits between two rules on each page, and the total prints once, at the end of the
// report.
report::Layout ageLayout(int width, const QString& title, const Line& columnsCaption, const Line& detail,
                         const Line& total) {
    report::Layout l;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = width;
    l.pageHeader = {
        Line{Field::text(title, 0, width).centred().strong()},
        Line{Field::text("As On", 0), Field::date("ASONDATE", 6), Field::pageNumber(width - 20, 20).right()},
        Line{Field::fill('-', 0, width)},
        columnsCaption,
        Line{Field::fill('-', 0, width)},
    };
    l.detail = {detail};
    l.reportFooter = {Line{Field::fill('-', 0, width)}, total, Line{Field::fill('-', 0, width)}};
    return l;
}

}  // namespace

report::Layout AgeDCListRP2() {
    Line caption{Field::text("Code", 0), Field::text("Name", 11)};
    Line detail{Field::value("PARTY_CD", 0, 10), Field::value("NAME", 11, 35)};
    Line total{Field::text("Total", 11)};
    QStringList columns{"CLOS_BAL"}, captions{"Closing Bal"};
    for (int k = 1; k <= 8; ++k) {
        columns << QString("RANGE%1").arg(k);
        captions << QString("Range%1").arg(k);
    }
    amountColumns(caption, detail, total, 47, columns, captions);
    // Nine columns from position 47: 47 + 9 * 15 = 182.
    const int width = 47 + static_cast<int>(columns.size()) * (kAmountWidth + 1);
    report::Layout l = ageLayout(width, "Agewise Debtor/Creditor List", caption, detail, total);
    l.pageHeader.lines[1].fields.insert(l.pageHeader.lines[1].fields.begin() + 2,
                                        {Field::text("Exchange :", 20), Field::value("EXCHANGE", 31, 6)});
    return l;
}

report::Layout AgeingRP2() {
    Line caption{Field::text("Code", 0)};
    Line detail{Field::value("PARTY_CD", 0, 10)};
    Line total{Field::text("Total", 0)};
    amountColumns(caption, detail, total, 11, {"RNG30", "RNG60", "RNG90", "RNG180", "ABOVE"},
                  {"Below 30 Days", "30-59 Days", "60-89 Days", "90-179 Days", "180 Days +"});
    // 11 + 5 * 15 = 86: the days take 86 to 91, the balance 93 to 106, which makes the page 107
    // wide.
    const int days = 11 + 5 * (kAmountWidth + 1);
    caption.fields.push_back(Field::text("Days", days, 6).right());
    // The days get no total, as a sum of ages says nothing.
    detail.fields.push_back(Field::number("DY", days, 6, 0));
    caption.fields.push_back(Field::text("Balance", days + 7, kAmountWidth).right());
    detail.fields.push_back(Field::number("BAL", days + 7, kAmountWidth, 2).indian());
    total.fields.push_back(Field::sum("BAL", SumScope::Report, days + 7, kAmountWidth, 2).indian());
    return ageLayout(days + 7 + kAmountWidth, "Ageing of Debtors", caption, detail, total);
}

}  // namespace tarvex
