/*
 * Builds the fields a report layout is made of, and works out whether a field depends on its page
 * and which columns a layout reads. The specialised factories start from a simpler one and change
 * what differs, as runningSum() goes through sum(), number() and value(), so a change to a basic
 * factory reaches those built on it.
 */
#include "platform/report/report_layout.h"

namespace tarvex::report {

Field Field::text(const QString& text, int column, int width) {
    Field f;
    f.source = Source::Text;
    f.name = text;
    f.column = column;
    // A negative width takes the text's length in UTF-16 units, so "Total" gets 5; a width of 0
    // stays 0.
    f.width = width < 0 ? static_cast<int>(text.size()) : width;
    f.format.kind = Format::Kind::Text;
    return f;
}

Field Field::value(const QString& columnName, int column, int width) {
    Field f;
    f.source = Source::Column;
    f.name = columnName;
    f.column = column;
    f.width = width;
    return f;
}

Field Field::number(const QString& columnName, int column, int width, int places) {
    Field f = value(columnName, column, width);
    f.format.kind = Format::Kind::Number;
    f.format.places = places;
    f.align = Align::Right;
    return f;
}

Field Field::date(const QString& columnName, int column, int width) {
    Field f = value(columnName, column, width);
    f.format.kind = Format::Kind::Date;
    return f;
}

Field Field::sum(const QString& columnName, SumScope scope, int column, int width, int places) {
    Field f = number(columnName, column, width, places);
    // Only source and scope change: the column name, the right alignment and the places come from
    // number().
    f.source = Source::Sum;
    f.scope = scope;
    return f;
}

Field Field::count(SumScope scope, int column, int width) {
    Field f;
    f.source = Source::Count;
    f.scope = scope;
    f.column = column;
    f.width = width;
    f.align = Align::Right;
    f.format.kind = Format::Kind::Number;
    f.format.places = 0;
    return f;
}

Field Field::pageNumber(int column, int width, const QString& pattern) {
    Field f;
    f.source = Source::PageNumber;
    f.name = pattern;
    f.column = column;
    f.width = width;
    f.format.kind = Format::Kind::Text;
    return f;
}

Field Field::runningSum(const QString& columnName, const QString& group, int column, int width, int places) {
    Field f = sum(columnName, SumScope::GroupRunning, column, width, places);
    f.group = group;
    return f;
}

Field Field::groupPageNumber(const QString& group, int column, int width, const QString& pattern) {
    Field f = pageNumber(column, width, pattern);
    f.group = group;
    return f;
}

Field Field::fill(QChar c, int column, int width) {
    Field f;
    f.source = Source::Fill;
    f.fillChar = c;
    f.column = column;
    f.width = width;
    f.format.kind = Format::Kind::Text;
    return f;
}

Field Field::image(const QByteArray& bytes, int column, int width, int lines) {
    Field f;
    f.source = Source::Picture;
    f.picture = bytes;
    f.pictureLines = lines;
    f.column = column;
    f.width = width;
    return f;
}

bool Field::pageDependent() const {
    if (source == Source::PageNumber) return true;
    // Group, Report and GroupRunning scopes answer false here.
    if (source == Source::Sum || source == Source::Count)
        return scope == SumScope::Page || scope == SumScope::Running;
    return false;
}

QStringList columnsReadBy(const Layout& layout) {
    QStringList out;
    const auto add = [&out](const QString& name) {
        // The search through the list keeps the names in the order of first mention, which a set
        // would lose.
        if (!out.contains(name, Qt::CaseInsensitive)) out << name;
    };
    const auto bandColumns = [&add](const Band& band) {
        // For Text and PageNumber fields the name member holds the constant text or the pattern,
        // so only Column and Sum fields are taken to name a column.
        for (const Line& line : band.lines)
            for (const Field& f : line.fields)
                if (f.source == Field::Source::Column || f.source == Field::Source::Sum) add(f.name);
    };
    // The keys go in before the bands, so a key "code" and a later field "CODE" leave the one
    // entry "code".
    for (const Group& g : layout.groups)
        for (const QString& key : g.keys) add(key);
    for (const Band* band : {&layout.reportHeader, &layout.pageHeader, &layout.detail, &layout.pageFooter,
                             &layout.reportFooter})
        bandColumns(*band);
    for (const Group& g : layout.groups)
        for (const Band* band : {&g.header, &g.footer, &g.lastPageBand}) bandColumns(*band);
    return out;
}

}  // namespace tarvex::report
