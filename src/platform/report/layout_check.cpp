/*
 * Refuses a layout that cannot print over the table, stopping at the first fault with a message.
 * The page's size and the group keys are tested first, then every field of every band against the
 * kind of band it stands in. The renderer indexes columns and slots without tests of its own, so
 * this has to pass before anything is rendered.
 */
#include "platform/report/band_renderer.h"

#include <stdexcept>

namespace tarvex::report::detail {

namespace {

enum class BandKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

bool isPageBand(BandKind kind) { return kind == BandKind::PageHeader || kind == BandKind::PageFooter; }

void validateField(const Field& f, BandKind kind, const Layout& layout, const ReportTable& table,
                   const BandRenderer& fields) {
    const QString what = f.name.isEmpty() ? QStringLiteral("field") : f.name;
    // A field may end exactly at the line's last column: column 70 with width 10 fits a line of
    // 80.
    if (f.column < 0 || f.width < 0 || f.column + f.width > layout.width)
        layoutFault(QStringLiteral("%1 at column %2, width %3, is outside the line of %4")
                        .arg(what).arg(f.column).arg(f.width).arg(layout.width));
    if (f.source == Field::Source::Column || f.source == Field::Source::Sum) {
        const int index = fields.columnOf(f);
        if (index < 0) layoutFault(QStringLiteral("%1 is no column of the report").arg(f.name));
        // Only sums need a number column; a plain column field may read any type.
        if (f.source == Field::Source::Sum && table.columns()[static_cast<size_t>(index)].type != ColumnType::Number)
            layoutFault(QStringLiteral("%1 is summed but is no number column").arg(f.name));
    }
    // Only these two sources use the group name for totals, so a name left on another kind of
    // field is not held against it.
    const bool perGroup = f.scope == SumScope::GroupRunning && (f.source == Field::Source::Sum || f.source == Field::Source::Count);
    if ((perGroup || (f.source == Field::Source::PageNumber && !f.group.isEmpty())) && groupLevel(layout, f.group) < 0)
        layoutFault(QStringLiteral("%1 counts per group %2, which the report has not").arg(what, f.group));
    // layoutFault does not return, so the check above guarantees a level of 0 or more for this
    // index. A page number with no group is exempt.
    if (f.source == Field::Source::PageNumber && !f.group.isEmpty() &&
        !layout.groups[static_cast<size_t>(groupLevel(layout, f.group))].newPage)
        layoutFault(QStringLiteral("pages are counted per group %1, which does not start on a new page").arg(f.group));
    // Page bands are done after these two tests; the rules below concern the body, where page
    // totals and page numbers are refused.
    if (isPageBand(kind)) {
        if (perGroup) layoutFault(QStringLiteral("%1: a running sum per group in a page band").arg(what));
        if (f.wrap) layoutFault(QStringLiteral("%1 wraps in a page band, whose height is fixed").arg(what));
        return;
    }
    if (f.source == Field::Source::PageNumber) layoutFault(QStringLiteral("a page number outside the page bands"));
    const bool totals = f.source == Field::Source::Sum || f.source == Field::Source::Count;
    if (totals && f.scope == SumScope::Page) layoutFault(QStringLiteral("%1: a page total outside the page bands").arg(what));
    // Detail lines lie inside a group only if the layout has groups. Report header and footer
    // never do, so a group total there has no group to belong to.
    const bool inGroup = kind == BandKind::GroupHeader || kind == BandKind::GroupFooter ||
                         (kind == BandKind::Detail && !layout.groups.empty());
    if (totals && f.scope == SumScope::Group && !inGroup)
        layoutFault(QStringLiteral("%1: a group total outside the groups").arg(what));
}

void validateBand(const Band& band, BandKind kind, const Layout& layout, const ReportTable& table,
                  const BandRenderer& fields) {
    for (const Line& line : band.lines)
        for (const Field& f : line.fields) validateField(f, kind, layout, table, fields);
}

}  // namespace

void checkLayout(const Layout& layout, const ReportTable& table, const BandRenderer& fields) {
    if (layout.cpi <= 0 || layout.width <= 0) layoutFault(QStringLiteral("report pitch and width must be positive"));
    // Counting layout lines gives the printed height, because fields in page bands may not wrap.
    // Equality is refused too: 10 such lines on a page of 10 leave none for the body.
    const int pageBands = static_cast<int>(layout.pageHeader.lines.size() + layout.pageFooter.lines.size());
    if (pageBands >= layout.linesPerPage)
        layoutFault(QStringLiteral("page header and footer leave no line of the %1 for the body").arg(layout.linesPerPage));
    for (const Group& g : layout.groups)
        for (const QString& key : g.keys)
            if (table.columnIndex(key) < 0) layoutFault(QStringLiteral("group key %1 is no column of the report").arg(key));
    validateBand(layout.reportHeader, BandKind::ReportHeader, layout, table, fields);
    validateBand(layout.pageHeader, BandKind::PageHeader, layout, table, fields);
    for (const Group& g : layout.groups) {
        validateBand(g.header, BandKind::GroupHeader, layout, table, fields);
        validateBand(g.footer, BandKind::GroupFooter, layout, table, fields);
        // Held to the rules of a group footer: group totals may stand in it, page totals and page
        // numbers may not.
        validateBand(g.lastPageBand, BandKind::GroupFooter, layout, table, fields);
        // This band shares its page with the page header and footer, so the three together must
        // leave at least one line.
        if (static_cast<int>(g.lastPageBand.lines.size() + layout.pageHeader.lines.size() +
                             layout.pageFooter.lines.size()) >= layout.linesPerPage)
            layoutFault(QStringLiteral("the last-page band of a group leaves no line for the body"));
    }
    validateBand(layout.detail, BandKind::Detail, layout, table, fields);
    validateBand(layout.pageFooter, BandKind::PageFooter, layout, table, fields);
    validateBand(layout.reportFooter, BandKind::ReportFooter, layout, table, fields);
}

}  // namespace tarvex::report::detail
