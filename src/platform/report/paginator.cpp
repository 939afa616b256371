#include "platform/report/paginator.h"

#include "platform/report/band_renderer.h"
#include "platform/report/report_sections.h"

#include <stdexcept>
#include <type_traits>

namespace tarvex::report {

namespace {

using detail::Context;
using detail::Totals;

// A band as printed from one context. A group header is kept with what follows it. Its lines are printed lines
// with their cells for the document, or only their text for the text export.
template <class LineT>
struct BlockOf {
    std::vector<LineT> lines;
    int detailRow = -1;
    int contextRow = -1;
    bool keepWithNext = false;
    bool newPageBefore = false;
    bool atFoot = false;  // stands at the foot of its page, right above the page footer
};

using Block = BlockOf<PrintedLine>;

// A page-number cell waiting for the number of pages.
struct PendingNumber {
    size_t page, line, cell;
    size_t held;  // the text export's line kept with its cells until the number is known
    int pageNumber;
    QString pattern;
    int level;  // counted within the group of this level; -1: over the report
};

// Lays out into the document's pages of cells (LineT PrintedLine), or into pages of text lines (LineT
// QByteArray, each line as `textOf` makes it), which keep no cells: a long report then needs a fraction of the
// memory. Both place the same lines on the same pages.
template <class LineT>
class Layouter {
    static constexpr bool kText = std::is_same_v<LineT, QByteArray>;
    using Block = BlockOf<LineT>;

public:
    explicit Layouter(const Report& report, TextOfLine textOf = nullptr)
        : Layouter(report.title, report.table, report.layout, textOf) {}
    Layouter(const QString& title, const ReportTable& table, const Layout& layout, TextOfLine textOf)
        : title_(title), t_(table), l_(layout), textOf_(textOf) {}

    Document run() {
        prepare();
        generate();
        place();
        return std::move(doc_);
    }

    std::vector<std::vector<QByteArray>> runText() {
        prepare();
        generate();
        place();
        return std::move(pages_);
    }

    // A section's bands as blocks, its header first: they read its rows, the shared page bands none of them.
    std::vector<Block> sectionBlocks(bool newPage) {
        prepare();
        generate();
        std::vector<Block> out;
        if (!reportHeader_.empty()) {
            Block header;
            header.lines = reportHeader_;
            header.keepWithNext = true;
            out.push_back(std::move(header));
        }
        out.insert(out.end(), std::make_move_iterator(blocks_.begin()), std::make_move_iterator(blocks_.end()));
        for (Block& b : out) {
            b.detailRow = -1;
            b.contextRow = -1;
            b.newPageBefore = false;
        }
        if (!out.empty()) out.front().newPageBefore = newPage;
        return out;
    }

    // The report's own bands around the sections' blocks, on the shared pages.
    Document runAround(std::vector<Block> body) {
        prepare();
        generate();
        blocks_.insert(blocks_.end() - 1, std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
        place();
        return std::move(doc_);
    }

private:
    void prepare() {
        detail::checkLayout(l_, t_, renderer_);
        numbers_ = detail::readNumbers(t_, l_, renderer_);
        for (const Group& g : l_.groups) {
            keyColumns_.emplace_back();
            for (const QString& key : g.keys) keyColumns_.back().push_back(t_.columnIndex(key));
        }
        grand_ = totalOf(0, t_.rowCount());
        findGroupStarts();
    }

    Totals totalOf(int from, int to) const {
        Totals t;
        t.reset(numbers_.width);
        for (int i = from; i < to; ++i) t.add(numbers_.row(i));
        return t;
    }

    // The outermost group whose key differs between two rows; the number of groups when none does.
    int firstChangedLevel(int a, int b) const {
        for (size_t level = 0; level < keyColumns_.size(); ++level)
            for (const int c : keyColumns_[level])
                if (t_.row(a)[c] != t_.row(b)[c]) return static_cast<int>(level);
        return static_cast<int>(keyColumns_.size());
    }

    // For each level and row, the first row of the row's group.
    void findGroupStarts() {
        groupStart_.assign(l_.groups.size(), std::vector<int>(static_cast<size_t>(t_.rowCount())));
        for (size_t level = 0; level < l_.groups.size(); ++level)
            for (int i = 0, start = 0; i < t_.rowCount(); ++i) {
                if (i > 0 && firstChangedLevel(i - 1, i) <= static_cast<int>(level)) start = i;
                groupStart_[level][static_cast<size_t>(i)] = start;
            }
    }

    int endOfGroup(int start, int level) const {
        int end = start + 1;
        while (end < t_.rowCount() && firstChangedLevel(end - 1, end) > level) ++end;
        return end;
    }

    void generate() {
        const int n = t_.rowCount();
        const int levels = static_cast<int>(l_.groups.size());
        std::vector<Totals> groupTotals(static_cast<size_t>(levels));
        Totals running;
        running.reset(numbers_.width);
        groupRunning_.assign(static_cast<size_t>(levels), running);

        reportHeader_ = renderer_.render(l_.reportHeader, context(n > 0 ? 0 : -1, nullptr, &running));
        for (int i = 0; i < n; ++i) {
            const int level = i == 0 ? 0 : firstChangedLevel(i - 1, i);
            if (i > 0)
                for (int g = levels - 1; g >= level; --g) emitGroupFooter(g, i - 1, groupTotals, running);
            bool newPage = false;
            for (int g = level; g < levels; ++g) newPage = newPage || l_.groups[static_cast<size_t>(g)].newPage;
            for (int g = level; g < levels; ++g) {
                groupRunning_[static_cast<size_t>(g)].reset(numbers_.width);
                groupTotals[static_cast<size_t>(g)] = totalOf(i, endOfGroup(i, g));
                Block b = block(l_.groups[static_cast<size_t>(g)].header,
                                context(i, &groupTotals[static_cast<size_t>(g)], &running), i);
                b.keepWithNext = true;
                b.newPageBefore = newPage && i > 0 && g == level;
                blocks_.push_back(std::move(b));
            }
            running.add(numbers_.row(i));
            for (Totals& t : groupRunning_) t.add(numbers_.row(i));
            Block detail = block(l_.detail, context(i, levels ? &groupTotals.back() : nullptr, &running), i);
            detail.detailRow = i;
            blocks_.push_back(std::move(detail));
        }
        if (n > 0)
            for (int g = levels - 1; g >= 0; --g) emitGroupFooter(g, n - 1, groupTotals, running);
        blocks_.push_back(block(l_.reportFooter, context(n - 1, nullptr, &running), n - 1));
    }

    void emitGroupFooter(int g, int row, const std::vector<Totals>& groupTotals, const Totals& running) {
        const Group& group = l_.groups[static_cast<size_t>(g)];
        const Context c = context(row, &groupTotals[static_cast<size_t>(g)], &running);
        blocks_.push_back(block(group.footer, c, row));
        if (group.lastPageBand.empty()) return;
        Block foot = block(group.lastPageBand, c, row);
        foot.atFoot = true;
        blocks_.push_back(std::move(foot));
    }

    Context context(int row, const Totals* group, const Totals* running) const {
        Context c;
        c.row = row;
        c.group = group;
        c.report = &grand_;
        c.running = running;
        c.groupRunning = &groupRunning_;
        return c;
    }

    Block block(const Band& band, const Context& c, int row) const {
        Block b;
        b.lines = placedLines(renderer_.render(band, c));
        b.contextRow = row;
        return b;
    }

    std::vector<LineT> placedLines(std::vector<PrintedLine> lines) const {
        if constexpr (kText) {
            std::vector<QByteArray> out;
            out.reserve(lines.size());
            for (const PrintedLine& line : lines) out.push_back(textOf_(line));
            return out;
        } else {
            return lines;
        }
    }

    LineT placed(PrintedLine line) const {
        if constexpr (kText) return textOf_(line);
        else return line;
    }

    void place() {
        doc_.title = title_;
        doc_.cpi = l_.cpi;
        doc_.linesPerPage = l_.linesPerPage;
        doc_.width = l_.width;
        doc_.print = l_.print;

        pageTotals_.reset(numbers_.width);
        placed_.reset(numbers_.width);
        const int firstRow = t_.rowCount() > 0 ? 0 : -1;
        startPage(firstRow);
        if constexpr (!kText) buildFlow();

        for (size_t k = 0; k < blocks_.size(); ++k) {
            Block& b = blocks_[k];
            size_t need = b.lines.size();
            // A header keeps with its group's next line printed: a band that prints nothing (a summary's detail)
            // passes it on; the headers of one row keep together, and a later group's header ends the group.
            bool keep = b.keepWithNext, sameRow = true;
            for (size_t j = k + 1; keep && j < blocks_.size(); ++j) {
                const Block& next = blocks_[j];
                if (next.newPageBefore || (next.keepWithNext && !sameRow)) break;
                need += next.lines.size();
                if (!next.lines.empty()) keep = next.keepWithNext;
                else if (!next.keepWithNext) sameRow = false;
            }
            if (bodyOnPage_ && (b.newPageBefore || static_cast<int>(need) > available())) {
                finishPage();
                startPage(b.contextRow);
            }
            if (b.atFoot)
                while (available() > static_cast<int>(b.lines.size())) current_.emplace_back();
            for (size_t i = 0; i < b.lines.size(); ++i) {
                if (available() <= 0) {
                    finishPage();
                    startPage(b.contextRow);
                }
                // The flow holds its copy already: the block's lines move onto the page.
                current_.push_back(std::move(b.lines[i]));
                bodyOnPage_ = true;
                // A detail row counts on the page its first line lands on.
                if (i == 0 && b.detailRow >= 0) countDetail(b.detailRow);
            }
            if (b.lines.empty() && b.detailRow >= 0) countDetail(b.detailRow);
        }
        finishPage();

        const int pages = static_cast<int>(pages_.size());
        for (const PendingNumber& p : pending_) {
            Cell& cell = pendingLine(p).cells[p.cell];
            const auto [number, count] = p.level < 0 ? std::pair{p.pageNumber, pages} : pageInGroup(p.page, p.level);
            QString text = p.pattern;
            text.replace(QLatin1String("%1"), QString::number(number));
            text.replace(QLatin1String("%2"), QString::number(count));
            cell.text = detail::fitted(text, cell.width, false);
            cell.value.text = text;
        }
        if constexpr (kText) {
            for (HeldLine& h : held_) pages_[h.page][h.at] = textOf_(h.line);
        } else {
            for (std::vector<PrintedLine>& lines : pages_) doc_.pages.push_back(Page{std::move(lines)});
            pages_.clear();
        }
    }

    PrintedLine& pendingLine(const PendingNumber& p) {
        if constexpr (kText) return held_[p.held].line;
        else return pages_[p.page][p.line];
    }

    // The group a page belongs to at a level: that of the row the page was begun for.
    int groupOfPage(size_t page, int level) const {
        const int row = pageRows_[page];
        return row < 0 ? -1 : groupStart_[static_cast<size_t>(level)][static_cast<size_t>(row)];
    }

    // The page's number within its group, and the group's number of pages.
    std::pair<int, int> pageInGroup(size_t page, int level) const {
        const int group = groupOfPage(page, level);
        int number = 0, count = 0;
        for (size_t k = 0; k < pageRows_.size(); ++k) {
            if (groupOfPage(k, level) != group) continue;
            ++count;
            if (k <= page) ++number;
        }
        return {number, count};
    }

    void countDetail(int row) {
        pageTotals_.add(numbers_.row(row));
        placed_.add(numbers_.row(row));
        lastRow_ = row;
    }

    int available() const {
        return l_.linesPerPage - static_cast<int>(l_.pageFooter.lines.size()) - static_cast<int>(current_.size());
    }

    Context pageContext(int row) const {
        Context c;
        c.row = row;
        c.page = &pageTotals_;
        c.report = &grand_;
        c.running = &placed_;
        return c;
    }

    void startPage(int row) {
        current_.clear();
        pageRows_.push_back(row);
        pageTotals_.reset(numbers_.width);
        bodyOnPage_ = false;
        if (pages_.empty()) {
            // The report header stands above the first page header; what would crowd out the body is left off.
            const int room = l_.linesPerPage - 1 - static_cast<int>(l_.pageHeader.lines.size() + l_.pageFooter.lines.size());
            for (int i = 0; i < static_cast<int>(reportHeader_.size()) && i < room; ++i)
                current_.push_back(placed(reportHeader_[static_cast<size_t>(i)]));
        }
        appendPageBand(l_.pageHeader, pageContext(row));
    }

    void finishPage() {
        const int footerAt = l_.linesPerPage - static_cast<int>(l_.pageFooter.lines.size());
        while (static_cast<int>(current_.size()) < footerAt) current_.emplace_back();
        appendPageBand(l_.pageFooter, pageContext(lastRow_));
        pages_.push_back(std::move(current_));
        current_.clear();
    }

    void appendPageBand(const Band& band, const Context& c) {
        const int pageNumber = static_cast<int>(pages_.size()) + 1;
        std::vector<PrintedLine> lines = renderer_.render(band, c);
        // Page bands do not wrap: line j holds the fields of the band's line j, in order.
        for (size_t j = 0; j < lines.size(); ++j) {
            const std::vector<Field>& fields = band.lines[j].fields;
            bool numbered = false;
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i].source == Field::Source::PageNumber) {
                    pending_.push_back({pages_.size(), current_.size(), i, held_.size(), pageNumber, fields[i].name,
                                        detail::groupLevel(l_, fields[i].group)});
                    numbered = true;
                }
            if constexpr (kText) {
                // Its text waits for the number of pages.
                if (numbered) {
                    held_.push_back({pages_.size(), current_.size(), std::move(lines[j])});
                    current_.emplace_back();
                    continue;
                }
            }
            current_.push_back(placed(std::move(lines[j])));
        }
    }

    void buildFlow() {
        doc_.flow = reportHeader_;
        Totals none;
        none.reset(numbers_.width);
        const auto pageHeader = [&](int row) {
            Context c = pageContext(row);
            c.page = &none;
            c.running = &none;
            for (PrintedLine line : renderer_.render(l_.pageHeader, c)) {
                std::erase_if(line.cells, [](const Cell& cell) { return cell.pageDependent; });
                doc_.flow.push_back(std::move(line));
            }
        };
        pageHeader(t_.rowCount() > 0 ? 0 : -1);
        for (const Block& b : blocks_) {
            // A group that starts a page of its own starts under its own page header here too: that header may
            // name whose rows follow (a bill's client), and the rows must not read as the first group's.
            if (b.newPageBefore) pageHeader(b.contextRow);
            doc_.flow.insert(doc_.flow.end(), b.lines.begin(), b.lines.end());
        }
    }

    struct HeldLine {
        size_t page, at;
        PrintedLine line;
    };

    const QString& title_;
    const ReportTable& t_;
    const Layout& l_;
    TextOfLine textOf_;
    detail::Numbers numbers_;
    std::vector<std::vector<int>> keyColumns_;  // per group level
    detail::BandRenderer renderer_{t_, numbers_, l_};
    Totals grand_;
    std::vector<PrintedLine> reportHeader_;
    std::vector<Block> blocks_;

    Document doc_;
    std::vector<std::vector<LineT>> pages_;
    std::vector<LineT> current_;
    Totals pageTotals_;
    Totals placed_;
    int lastRow_ = -1;
    bool bodyOnPage_ = false;
    std::vector<PendingNumber> pending_;
    std::vector<HeldLine> held_;
    std::vector<Totals> groupRunning_;           // per level, the rows of the current group so far
    std::vector<std::vector<int>> groupStart_;  // per level and row
    std::vector<int> pageRows_;                 // per page, the row it was begun for
};

}  // namespace

Document paginate(const Report& report) { return Layouter<PrintedLine>(report).run(); }

std::vector<std::vector<QByteArray>> paginateText(const Report& report, TextOfLine textOf) {
    return Layouter<QByteArray>(report, textOf).runText();
}

std::vector<std::vector<QByteArray>> paginateText(const ReportTable& table, const Layout& layout, TextOfLine textOf) {
    return Layouter<QByteArray>(QString(), table, layout, textOf).runText();
}

Document paginate(const SectionedReport& report) {
    const auto layoutOf = [&report] {
        Layout l;
        l.cpi = report.cpi;
        l.linesPerPage = report.linesPerPage;
        l.width = report.width;
        return l;
    };
    std::vector<Block> body;
    for (size_t i = 0; i < report.sections.size(); ++i) {
        const Section& section = report.sections[i];
        Report part;
        part.table = section.table;
        part.layout = layoutOf();
        part.layout.reportHeader = section.header;
        part.layout.groups = section.groups;
        part.layout.detail = section.detail;
        part.layout.reportFooter = section.footer;
        std::vector<Block> blocks = Layouter<PrintedLine>(part).sectionBlocks(section.newPage && i > 0);
        body.insert(body.end(), std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
    }
    // The report's own bands over a table of no columns: a field that reads a row is refused by the check, a
    // count here.
    for (const Band* band : {&report.reportHeader, &report.pageHeader, &report.pageFooter, &report.reportFooter})
        for (const Line& line : band->lines)
            for (const Field& f : line.fields)
                if (f.source == Field::Source::Count)
                    throw std::invalid_argument("a count in the bands of a sectioned report, which belong to no section");
    Report frame;
    frame.title = report.title;
    frame.layout = layoutOf();
    frame.layout.reportHeader = report.reportHeader;
    frame.layout.pageHeader = report.pageHeader;
    frame.layout.pageFooter = report.pageFooter;
    frame.layout.reportFooter = report.reportFooter;
    return Layouter<PrintedLine>(frame).runAround(std::move(body));
}

int leadingBlanks(const Cell& cell) { return leadingBlanks(cell.align, cell.width, cell.text.size()); }

int leadingBlanks(Align align, int width, qsizetype size) {
    const int room = width - static_cast<int>(size);
    if (room <= 0) return 0;
    switch (align) {
        case Align::Right: return room;
        case Align::Center: return room / 2;
        case Align::Left: break;
    }
    return 0;
}

QStringList wrapText(const QString& text, int width) {
    QStringList out;
    if (width <= 0) return {QString()};
    QString normal = text;
    normal.remove(QLatin1Char('\r'));
    for (const QString& paragraph : normal.split(QLatin1Char('\n'))) {
        QString line;
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() <= width) {
                line += QLatin1Char(' ') + word;
                continue;
            }
            if (!line.isEmpty()) out << line;
            while (word.size() > width) {
                out << word.left(width);
                word.remove(0, width);
            }
            line = word;
        }
        out << line;
    }
    return out;
}

}  // namespace tarvex::report
