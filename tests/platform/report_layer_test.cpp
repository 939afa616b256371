#include "platform/report/number_format.h"
#include "platform/print_route.h"
#include "platform/report/painter_renderer.h"
#include "platform/report/paginator.h"
#include "platform/report/pdf_renderer.h"
#include "platform/report/report_export.h"
#include "platform/report/report_viewer.h"
#include "platform/report/text_renderer.h"
#include "platform/report/xlsx_renderer.h"
#include "platform/spreadsheet.h"
#include "support/scripted_ui.h"
#include "support/std_text.h"
#include "support/test_company.h"
#include "support/workstation_locale.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <stdexcept>

namespace tarvex::report {
namespace {

TEST(ReportNumbers, GroupsPlainAndIndian) {
    struct Case {
        const char* value;
        int places;
        Grouping grouping;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"1234567.891", 2, Grouping::None, "1234567.89"},
        {"1234567.891", 2, Grouping::Plain, "1,234,567.89"},
        {"1234567.891", 2, Grouping::Indian, "12,34,567.89"},
        {"-12345678", 2, Grouping::Indian, "-1,23,45,678.00"},
        {"100000", 0, Grouping::Indian, "1,00,000"},
        {"10000000", 0, Grouping::Indian, "1,00,00,000"},
        {"999.995", 2, Grouping::Plain, "1,000.00"},  // rounding carries into a new group
        {"999.994", 2, Grouping::Indian, "999.99"},
        {"-100", 0, Grouping::Plain, "-100"},
        {"123456", 0, Grouping::Plain, "123,456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(formatNumber(*Decimal::parse(QString::fromLatin1(c.value)), c.places, c.grouping)), c.shown)
            << c.value;
}

// A small ledger: client, date, narration, amount. Rows sorted by client as a report's query sorts them.
ReportTable ledger(int rowsPerClient, const QStringList& clients = {QStringLiteral("A001"), QStringLiteral("B002")}) {
    ReportTable t({{QStringLiteral("CLIENT")},
                   {QStringLiteral("WDATE"), ColumnType::Date},
                   {QStringLiteral("NARR")},
                   {QStringLiteral("AMOUNT"), ColumnType::Number}});
    int n = 0;
    for (const QString& client : clients)
        for (int i = 0; i < rowsPerClient; ++i, ++n)
            t.addRow({client, QDate(2024, 4, 1).addDays(n), QStringLiteral("Bill %1").arg(n + 1),
                      QStringLiteral("%1.%2").arg(1000 + n).arg(n % 2 ? "25" : "50")});
    return t;
}

Layout ledgerLayout(int linesPerPage) {
    Layout l;
    l.width = 50;
    l.linesPerPage = linesPerPage;
    l.pageHeader = {
        Line{Field::text(QStringLiteral("Ledger"), 0), Field::pageNumber(30, 20).right()},
        Line{Field::text(QStringLiteral("B/F"), 0), Field::sum(QStringLiteral("AMOUNT"), SumScope::Running, 30, 20, 2).right()},
    };
    Group client;
    client.keys = {QStringLiteral("CLIENT")};
    client.header = {Line{Field::text(QStringLiteral("Client"), 0), Field::value(QStringLiteral("CLIENT"), 7, 10)}};
    client.footer = {Line{Field::text(QStringLiteral("Total"), 0), Field::sum(QStringLiteral("AMOUNT"), SumScope::Group, 30, 20, 2).indian()}};
    l.groups = {client};
    l.detail = {Line{Field::date(QStringLiteral("WDATE"), 0), Field::value(QStringLiteral("NARR"), 11, 10),
                     Field::number(QStringLiteral("AMOUNT"), 30, 20, 2).indian()}};
    l.pageFooter = {
        Line{Field::text(QStringLiteral("Page"), 0), Field::sum(QStringLiteral("AMOUNT"), SumScope::Page, 30, 20, 2)},
        Line{Field::text(QStringLiteral("C/F"), 0), Field::sum(QStringLiteral("AMOUNT"), SumScope::Running, 30, 20, 2)},
    };
    l.reportFooter = {Line{Field::text(QStringLiteral("Grand Total"), 0), Field::count(SumScope::Report, 12, 4),
                           Field::sum(QStringLiteral("AMOUNT"), SumScope::Report, 30, 20, 2).plain()}};
    return l;
}

QString pad(const QString& left, const QString& right, int at = 30, int width = 20) {
    return left.leftJustified(at, QLatin1Char(' ')) + right.rightJustified(width, QLatin1Char(' '));
}

TEST(ReportPaginator, PagesCarryTheirSumsGroupsAndNumbers) {
    const Document doc = paginate({QStringLiteral("Ledger"), ledger(3), ledgerLayout(10)});
    // 10 lines a page: 2 of page header, 2 of page footer, 6 for the body, which needs 11: two clients of a
    // header, three rows and a total each, and the grand total.
    ASSERT_EQ(doc.pageCount(), 2);
    const std::vector<QStringList> expected = {
        {
            pad("Ledger", "Page 1 of 2"),
            pad("B/F", "0.00"),
            "Client A001",
            pad("01-04-2024 Bill 1", "1,000.50"),
            pad("02-04-2024 Bill 2", "1,001.25"),
            pad("03-04-2024 Bill 3", "1,002.50"),
            pad("Total", "3,004.25"),
            "",  // client B's header would stand alone here: it moves on with its first row
            pad("Page", "3004.25"),
            pad("C/F", "3004.25"),
        },
        {
            pad("Ledger", "Page 2 of 2"),
            pad("B/F", "3004.25"),  // what page 1 carried forward
            "Client B002",
            pad("04-04-2024 Bill 4", "1,003.25"),
            pad("05-04-2024 Bill 5", "1,004.50"),
            pad("06-04-2024 Bill 6", "1,005.25"),
            pad("Total", "3,013.00"),
            pad("Grand Total    6", "6,017.25"),
            pad("Page", "3013.00"),
            pad("C/F", "6017.25"),
        },
    };
    for (int p = 0; p < 2; ++p) {
        const QStringList lines = pageLines(doc, p);
        ASSERT_EQ(lines.size(), 10) << "page " << p + 1;
        for (int i = 0; i < 10; ++i) EXPECT_EQ(str(lines[i]), str(expected[p][i])) << "page " << p + 1 << " line " << i + 1;
    }
}

TEST(ReportPaginator, KeepsTheFooterAtTheFootAndStartsGroupsOnNewPages) {
    Layout l = ledgerLayout(12);
    l.groups[0].newPage = true;
    const Document doc = paginate({QString(), ledger(2, {"A", "B", "C"}), l});
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const QStringList lines = pageLines(doc, p);
        ASSERT_EQ(lines.size(), 12);
        EXPECT_EQ(str(lines[2]), str(QStringLiteral("Client ") + QChar('A' + p))) << "page " << p + 1;
        EXPECT_TRUE(lines[10].startsWith("Page")) << "page " << p + 1;
        EXPECT_TRUE(lines[11].startsWith("C/F")) << "page " << p + 1;
    }
    EXPECT_TRUE(pageLines(doc, 2)[6].startsWith("Grand Total    6"));
}

TEST(ReportPaginator, EmptyReportPrintsItsHeadersAndZeroTotals) {
    const Document doc = paginate({QString(), ledger(0), ledgerLayout(8)});
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList lines = pageLines(doc, 0);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(str(lines[0]), str(pad("Ledger", "Page 1 of 1")));
    EXPECT_EQ(str(lines[2]), str(pad("Grand Total    0", "0.00")));
    EXPECT_EQ(str(lines[7]), str(pad("C/F", "0.00")));
}

TEST(ReportPaginator, WrapsCutsAndMarksWhatDoesNotFit) {
    ReportTable t({{"NAME"}, {"NOTE"}, {"AMOUNT", ColumnType::Number}});
    t.addRow({"A very long client name", "one two three four\nfive", "123456789.5"});
    t.addRow({QVariant(), QVariant(), QVariant()});  // NULLs print blank
    t.addRow({"Zero", "x", "0.004"});
    Layout l;
    l.width = 40;
    l.linesPerPage = 20;
    l.detail = {Line{Field::value("NAME", 0, 10), Field::value("NOTE", 11, 9).wrapped(),
                     Field::number("AMOUNT", 21, 10, 2), Field::number("AMOUNT", 32, 8, 2).blankZero()}};
    const Document doc = paginate({QString(), t, l});
    const QStringList lines = pageLines(doc, 0);
    const QString indent(11, ' ');
    // A cut number would print a wrong amount: one that does not fit prints as stars.
    EXPECT_EQ(str(lines[0]), str(QString("A very lon ") + "one two   " + "********** ********"));
    EXPECT_EQ(str(lines[1]), str(indent + "three"));
    EXPECT_EQ(str(lines[2]), str(indent + "four"));
    EXPECT_EQ(str(lines[3]), str(indent + "five"));
    EXPECT_EQ(str(lines[4]), "");
    // 0.004 shows as 0.00, and not at all where the field is blank when zero.
    EXPECT_EQ(str(lines[5]), str(QString("Zero").leftJustified(11) + QString("x").leftJustified(10) + "      0.00"));
    EXPECT_TRUE(doc.pages[0].lines[1].continuation);
}

// A quantity printed at every place it has keeps its parts where they fit, and the most places that fit where
// they do not, before stars.
TEST(ReportPaginator, ANumberAtEveryPlaceTooWideDropsPlacesBeforeItShowsAsStars) {
    ReportTable t({{"QTY", ColumnType::Number}});
    for (const char* qty : {"2.5", "-1234.5678", "-12500.5", "123456789.25"}) t.addRow({qty});
    Layout l;
    l.width = 7;
    l.linesPerPage = 20;
    l.detail = {Line{Field::value("QTY", 0, 7).right()}};
    const QStringList lines = pageLines(paginate({QString(), t, l}), 0);
    EXPECT_EQ(str(lines.mid(0, 4).join("|")), "    2.5|-1234.6| -12501|*******");
}

// A rate at every place it has keeps at least the places asked for, so a whole rate stands beside a quoted one.
TEST(ReportPaginator, ANumberAtEveryPlaceKeepsItsLeastPlaces) {
    ReportTable t({{"RATE", ColumnType::Number}});
    for (const char* rate : {"91", "1.0755", "0.005"}) t.addRow({rate});
    Layout l;
    l.width = 8;
    l.linesPerPage = 20;
    l.detail = {Line{Field::value("RATE", 0, 8).right().atLeastPlaces(2)}};
    const QStringList lines = pageLines(paginate({QString(), t, l}), 0);
    EXPECT_EQ(str(lines.mid(0, 3).join("|")), "   91.00|  1.0755|   0.005");
}

// Amounts grouped in lakhs and crores: one too wide with its separators prints without them, one too wide even
// then as stars.
TEST(ReportPaginator, AGroupedAmountTooWideDropsItsSeparatorsBeforeItShowsAsStars) {
    ReportTable t({{"AMOUNT", ColumnType::Number}});
    for (const char* amount : {"1234567.5", "-14200000", "123456789012"}) t.addRow({amount});
    Layout l;
    l.width = 12;
    l.linesPerPage = 20;
    l.detail = {Line{Field::number("AMOUNT", 0, 12, 2).indian()}};
    const QStringList lines = pageLines(paginate({QString(), t, l}), 0);
    EXPECT_EQ(str(lines.mid(0, 3).join("|")), "12,34,567.50|-14200000.00|************");
}

TEST(ReportPaginator, WrapTextBreaksAtWordsAndLines) {
    struct Case {
        const char* text;
        int width;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"", 5, {""}},
        {"abc def ghi", 7, {"abc def", "ghi"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},  // a word longer than the line is cut
        {"a\r\nb", 5, {"a", "b"}},
        {"a\n\nb", 5, {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapText(QString::fromLatin1(c.text), c.width), c.lines) << c.text;
    }
}

TEST(ReportPaginator, RefusesLayoutsThatCannotPrint) {
    struct Case {
        const char* why;
        std::function<void(Layout&)> change;
    };
    const std::vector<Case> cases = {
        {"unknown column", [](Layout& l) { l.detail.lines[0].fields.push_back(Field::value("NOSUCH", 0, 5)); }},
        {"outside the line", [](Layout& l) { l.detail.lines[0].fields.push_back(Field::value("NARR", 45, 10)); }},
        {"page total in detail", [](Layout& l) { l.detail.lines[0].fields.push_back(Field::sum("AMOUNT", SumScope::Page, 0, 5, 2)); }},
        {"page number in report footer", [](Layout& l) { l.reportFooter.lines[0].fields.push_back(Field::pageNumber(0, 5)); }},
        {"sum of a text column", [](Layout& l) { l.reportFooter.lines[0].fields.push_back(Field::sum("NARR", SumScope::Report, 0, 5, 2)); }},
        {"group total outside groups", [](Layout& l) { l.reportFooter.lines[0].fields.push_back(Field::sum("AMOUNT", SumScope::Group, 0, 5, 2)); }},
        {"wrap in page footer", [](Layout& l) { l.pageFooter.lines[0].fields[0].wrap = true; }},
        {"unknown group key", [](Layout& l) { l.groups[0].keys = {"NOSUCH"}; }},
        {"no room for the body", [](Layout& l) { l.linesPerPage = 4; }},
    };
    for (const Case& c : cases) {
        Layout l = ledgerLayout(10);
        c.change(l);
        EXPECT_THROW(paginate({QString(), ledger(1), l}), std::invalid_argument) << c.why;
    }
    ReportTable bad = ledger(1);
    bad.addRow({"C", QDate(2024, 4, 9), "x", "12 lakh"});
    EXPECT_THROW(paginate({QString(), bad, ledgerLayout(10)}), std::invalid_argument);
    EXPECT_THROW(bad.addRow({"too few"}), std::invalid_argument);
}

TEST(ReportText, PagesEndInCrLfWithAFormFeedBetweenThemInWindows1252) {
    // e acute is 0xE9 in the code page, the euro sign 0x80; a letter it lacks prints as "?".
    ReportTable t({{"NAME"}});
    t.addRow({QString::fromUtf8("Caf\xc3\xa9")});
    t.addRow({QString::fromUtf8("\xe2\x82\xac 10")});
    t.addRow({QString::fromUtf8("\xe0\xa4\x95 ka")});
    Layout l;
    l.width = 10;
    l.linesPerPage = 2;
    l.detail = {Line{Field::value("NAME", 0, 10)}};
    const QByteArray bytes = renderText(paginate({QString(), t, l}));
    EXPECT_EQ(bytes, QByteArray("Caf\xe9\r\n\x80 10\r\n\f? ka\r\n\r\n"));
}

// The text straight from the report, which keeps no cells, is the document's text byte for byte: page numbers
// filled in late, page and running sums, groups on new pages, a report header, wrapped notes, letters the code
// page lacks and control characters.
TEST(ReportText, TheReportsOwnTextIsItsDocumentsText) {
    ReportTable notes = ledger(4, {"A001", "B002", "C003"});
    notes.addRow({"C003", QDate(2024, 5, 1), QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac \xe0\xa4\x95 one two three\x07 four"), "-5"});
    const auto withHeader = [](Layout l) {
        l.reportHeader = {Line{Field::text("Statement", 0), Field::count(SumScope::Report, 20, 5)}};
        l.detail.lines[0].fields[1].wrap = true;
        return l;
    };
    const auto onNewPages = [](Layout l) {
        l.groups[0].newPage = true;
        l.groups[0].name = "client";
        l.pageHeader.lines[0].fields.push_back(Field::groupPageNumber("client", 12, 12, "%1/%2"));
        return l;
    };
    const struct {
        const char* what;
        Report report;
    } cases[] = {
        {"pages of a ledger", {QString(), ledger(5), ledgerLayout(10)}},
        {"an empty report", {QString(), ledger(0), ledgerLayout(8)}},
        {"a header and wrapped notes", {QString(), notes, withHeader(ledgerLayout(9))}},
        {"a page per client", {QString(), notes, onNewPages(withHeader(ledgerLayout(11)))}},
    };
    for (const auto& c : cases) {
        const QByteArray text = renderText(c.report);
        EXPECT_EQ(text, renderText(paginate(c.report))) << c.what;
        EXPECT_TRUE(text.contains('\f') || !qstrcmp(c.what, "an empty report")) << c.what;
    }
}

// A name stored with an escape sequence, a form feed and a bell prints as its letters: report.txt holds no
// control character but the line ends.
TEST(ReportText, StoredControlCharactersNeverReachReportTxt) {
    test::TestCompany company;
    company.db().exec("CREATE TEMP TABLE names (name varchar(30))");
    company.db().exec("INSERT INTO names VALUES ($1)", {QString::fromUtf8("Ravi\x1B" "E\x0CTraders\x07", 15)});
    const ReportTable t = ReportTable::fromQuery(company.db(), "SELECT name FROM names");
    Layout l;
    l.width = 20;
    l.linesPerPage = 2;
    l.detail = {Line{Field::value("NAME", 0, 20).right()}};
    writeText(paginate({QString(), t, l}), reportTextPath());

    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, QByteArray("        RaviETraders\r\n\r\n"));
}

QString runUnzip(const QStringList& args) {
    QProcess unzip;
    unzip.start("unzip", args);
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        ADD_FAILURE() << "unzip " << str(args.join(' ')) << ": " << str(QString::fromLocal8Bit(unzip.readAllStandardError()));
        return {};
    }
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

TEST(ReportExport, StoredControlCharactersNeverReachThePrintedPage) {
    // The screen, the PDF and the printer drew a stored line break or escape as the font's empty box, and placed a
    // right-aligned text by its length with them: the page differed from report.txt, which leaves them out.
    test::TestCompany company;
    company.db().exec("CREATE TEMP TABLE names (name varchar(30), address varchar(30))");
    company.db().exec("INSERT INTO names VALUES ($1, $2), ($3, $4)",
                      {QString::fromUtf8("Ravi\x1B" "E\x0CTraders\x07", 15), QStringLiteral("Flat 7,\nTower\tB"),
                       QStringLiteral("RaviETraders"), QStringLiteral("Flat 7,TowerB")});
    Layout l;
    l.width = 50;
    l.linesPerPage = 1;
    l.detail = {Line{Field::value("NAME", 0, 20).right(), Field::value("ADDRESS", 21, 20)}};
    const Document doc = paginate({QString(), ReportTable::fromQuery(company.db(), "SELECT * FROM names"), l});
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pageLines(doc, 0), pageLines(doc, 1));
    const auto painted = [&](int page) {
        QImage image(800, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, doc, page, QRectF(0, 0, 800, 100));
        return image;
    };
    EXPECT_TRUE(painted(0) == painted(1)) << "the stored texts' page is drawn as the page of the texts without them";
}

TEST(ReportExport, PdfHasOnePagePerPage) {
    QTemporaryDir dir;
    const Document doc = paginate({QStringLiteral("Ledger Of Clients"), ledger(3), ledgerLayout(10)});
    const QString path = dir.filePath("ledger.pdf");
    exportDocument(doc, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    const auto m = QRegularExpression("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)", QRegularExpression::DotMatchesEverythingOption)
                       .match(QString::fromLatin1(pdf));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1).toInt(), 2);
    EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page\\b(?!s)")), 2);
}

// A report with a sheet of its own shows, exports and prints on that sheet, turned to fit its text; without one it
// keeps A4. The printer it names is the one the print dialog offers.
TEST(ReportExport, ASheetOfItsOwnReachesTheScreenThePdfAndThePrinter) {
    const struct {
        std::optional<QSizeF> paper;
        QSizeF pagePoints;  // the page as laid out, width by height
    } cases[] = {
        {std::nullopt, QPageSize(QPageSize::A4).size(QPageSize::Point).transposed()},
        {QSizeF(240, 350), QSizeF(350, 240) * 72 / 25.4},
    };
    for (const auto& c : cases) {
        Layout layout = ledgerLayout(10);
        layout.width = 132;  // wider than high: landscape
        layout.print = {.printer = QStringLiteral("Epson LQ-2070 ESC/P 2"), .paperMillimetres = c.paper};
        const Document doc = paginate({QStringLiteral("Ledger"), ledger(1), layout});
        const QSizeF laidOut = pageLayoutFor(doc).fullRect(QPageLayout::Point).size();
        EXPECT_NEAR(laidOut.width(), c.pagePoints.width(), 1.0);
        EXPECT_NEAR(laidOut.height(), c.pagePoints.height(), 1.0);

        QTemporaryDir dir;
        exportDocument(doc, dir.filePath("sheet.pdf"));
        QFile pdf(dir.filePath("sheet.pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const auto box = QRegularExpression("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)")
                             .match(QString::fromLatin1(pdf.readAll()));
        ASSERT_TRUE(box.hasMatch());
        EXPECT_NEAR(box.captured(1).toDouble(), c.pagePoints.width(), 1.0);
        EXPECT_NEAR(box.captured(2).toDouble(), c.pagePoints.height(), 1.0);

        test::ScriptedUi ui;
        report::ReportViewer viewer(ui);
        viewer.setDocument(doc);
        QSizeF offered;
        ui.onModal("PrintDialog", [&](QDialog& d) {
            offered = static_cast<QPrintDialog&>(d).printer()->pageLayout().fullRect(QPageLayout::Point).size();
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(viewer.print());
        EXPECT_NEAR(offered.width(), c.pagePoints.width(), 1.0);
        EXPECT_NEAR(offered.height(), c.pagePoints.height(), 1.0);
    }
}

// A report wider than its sheet (a contract note of 153 columns at 12 to the inch on A4) is made smaller on the
// screen as it is on paper: the viewer drew it at its own pitch and the page cut off its last columns, the sales
// and the charges of every note.
TEST(ReportExport, AReportWiderThanItsSheetShowsItsLastColumnOnTheScreen) {
    Layout layout;
    layout.cpi = 12;
    layout.width = 153;
    layout.linesPerPage = 10;
    layout.detail = {Line{Field::text(QStringLiteral("#"), 0), Field::text(QStringLiteral("#"), 152)}};
    ReportTable one({{QStringLiteral("X")}});
    one.addRow({QStringLiteral("x")});
    const Document doc = paginate({QString(), one, layout});
    test::ScriptedUi ui;
    ReportViewer viewer(ui);
    viewer.setDocument(doc);
    auto* page = viewer.findChild<QWidget*>(QStringLiteral("PageView"));
    ASSERT_NE(page, nullptr);
    const QImage image = page->grab().toImage();
    int rightmost = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() - 1; x > rightmost; --x)
            if (qGray(image.pixel(x, y)) < 128) rightmost = x;
    EXPECT_GT(rightmost, image.width() / 2) << "the mark in the last column is drawn on the page";
    EXPECT_LT(rightmost, image.width() - 1);
}

TEST(ReportExport, TheLogoPrintsOnPaperButNotInTheText) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");

    Layout plain = ledgerLayout(10);
    Layout withLogo = plain;
    withLogo.pageHeader.lines[1].fields.push_back(Field::image(png, 4, 10, 2));
    const Document a = paginate({QString(), ledger(3), plain});
    const Document b = paginate({QString(), ledger(3), withLogo});
    EXPECT_EQ(renderText(a), renderText(b));
    EXPECT_FALSE(renderPdf(a).contains("/Subtype /Image"));
    EXPECT_TRUE(renderPdf(b).contains("/Subtype /Image"));

    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    paintPage(painter, b, 0, QRectF(0, 0, 600, 800));
    painter.end();
    // The second header line, columns 4 to 13: the picture's red is there.
    const QSizeF block = textBlockSize(b);
    const double scale = std::min(600 / block.width(), 800 / block.height());
    const QPoint inside(qRound((4 + 1) * 72.0 / b.cpi * scale), qRound((1 + 0.5) * 12 * scale));
    EXPECT_EQ(page.pixelColor(inside), QColor(Qt::red));
}

TEST(ReportExport, WorkbookHoldsTheValuesAsNumbersAndDates) {
    QTemporaryDir dir;
    Layout l = ledgerLayout(10);
    const Document doc = paginate({QStringLiteral("Ledger"), ledger(3), l});
    const QString path = dir.filePath("ledger.xlsx");
    exportDocument(doc, path);
    EXPECT_EQ(exportFormatOf(path), ExportFormat::Xlsx);
    const QStringList entries = runUnzip({"-Z1", path}).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(entries.contains("xl/worksheets/sheet1.xml")) << str(entries.join(' '));
    const QString sheet = runUnzip({"-p", path, "xl/worksheets/sheet1.xml"});
    const QString strings = runUnzip({"-p", path, "xl/sharedStrings.xml"});
    for (const char* number : {"1000.5", "1001.25", "3004.25", "3013", "6017.25"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<v>%1</v>").arg(number))) << number;
    EXPECT_TRUE(sheet.contains("<v>45383</v>"));  // 01-04-2024 as the sheet's day number
    for (const char* text : {"Ledger", "B002", "Bill 6", "Grand Total"})
        EXPECT_TRUE(strings.contains(text)) << text;
    EXPECT_FALSE(strings.contains("Page 1")) << "page numbers stay out of the sheet";
    EXPECT_FALSE(strings.contains("C/F")) << "so do the page footers";
}

TEST(ReportExport, WorkbookMarksBalancesDrAndCrAsThePageDoes) {
    // A balance held as credit less debit prints "1,500.50 Dr"; the sheet keeps the signed number and shows it
    // with the same mark, not as "-1,500.50".
    ReportTable t({{QStringLiteral("BAL"), ColumnType::Number}});
    for (const char* balance : {"-1500.5", "250", "0"}) t.addRow({QString::fromLatin1(balance)});
    Layout l;
    l.detail = {Line{Field::number("BAL", 0, 18, 2).indian().drCrMarked()}};
    const Document doc = paginate({QStringLiteral("Balances"), t, l});
    EXPECT_EQ(pageLines(doc, 0).mid(0, 3), QStringList({"       1,500.50 Dr", "         250.00 Cr", "           0.00"}));
    QTemporaryDir dir;
    const QString path = dir.filePath("balances.xlsx");
    exportDocument(doc, path);
    const QString sheet = runUnzip({"-p", path, "xl/worksheets/sheet1.xml"});
    EXPECT_TRUE(sheet.contains("<v>-1500.5</v>")) << str(sheet);
    const QString styles = runUnzip({"-p", path, "xl/styles.xml"});
    EXPECT_TRUE(styles.contains(R"(formatCode="#,##0.00&quot; Cr&quot;;#,##0.00&quot; Dr&quot;;#,##0.00)")) << str(styles);
}

TEST(ReportExport, AWorkbookWrittenOnAWorkstationOfDecimalCommasReadsTheSameEverywhere) {
    // The spreadsheet library prints its numbers with the C library: a German workstation's sheet held "1000,5",
    // which a spreadsheet reads as no number, and column widths Excel refuses as a damaged file.
    const test::WorkstationLocale german(LC_NUMERIC, test::kGermanLocales);
    if (!german.active()) GTEST_SKIP() << "no German locale on this machine (scripts/setup makes one)";
    QTemporaryDir dir;
    const QString report = dir.filePath("ledger.xlsx");
    exportDocument(paginate({QStringLiteral("Ledger"), ledger(3), ledgerLayout(10)}), report);
    const QString grid = dir.filePath("grid.xlsx");
    StyledSheet styled;
    styled.rows = {{SheetCell{QStringLiteral("2500.75"), true, 2}}};
    styled.columnWidths = {12.5};
    writeStyledSheet(grid, QStringLiteral("Sheet1"), styled);
    struct Case {
        const char* what;
        QString path;
        QStringList expected;
    };
    for (const Case& c : {Case{"the report's sheet", report, {"<v>1000.5</v>", "<v>6017.25</v>"}},
                          Case{"the grid's sheet", grid, {"<v>2500.75</v>", R"(width="13.)"}}}) {
        const QString sheet = runUnzip({"-p", c.path, "xl/worksheets/sheet1.xml"});
        for (const QString& text : c.expected) EXPECT_TRUE(sheet.contains(text)) << c.what << ": " << str(text) << "\n" << str(sheet);
        static const QRegularExpression commaNumber(R"((<v>|="|\s)-?[0-9]+,[0-9]+)");
        EXPECT_FALSE(sheet.contains(commaNumber)) << c.what << ": " << str(sheet);
    }
}

// Each row of the workbook's first sheet as its cells' values joined by "|", strings read from the shared table.
QStringList sheetRows(const QString& path) {
    QStringList shared;
    static const QRegularExpression item(R"(<si>(.*?)</si>)", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression run(R"(<t[^>]*>(.*?)</t>)", QRegularExpression::DotMatchesEverythingOption);
    for (const auto& si : item.globalMatch(runUnzip({"-p", path, "xl/sharedStrings.xml"}))) {
        QString text;
        for (const auto& t : run.globalMatch(si.captured(1))) text += t.captured(1);
        shared << text.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    }
    QStringList rows;
    static const QRegularExpression rowTag(R"(<row [^>]*>(.*?)</row>)", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(R"(<c ([^>]*)>(?:<f>[^<]*</f>)?<v>([^<]*)</v></c>)");
    for (const auto& r : rowTag.globalMatch(runUnzip({"-p", path, "xl/worksheets/sheet1.xml"}))) {
        QStringList cells;
        for (const auto& c : cell.globalMatch(r.captured(1)))
            cells << (c.captured(1).contains("t=\"s\"") ? shared.value(c.captured(2).toInt()) : c.captured(2));
        rows << cells.join('|');
    }
    return rows;
}

TEST(ReportExport, AGroupOnAPageOfItsOwnKeepsItsPageHeaderInTheWorkbook) {
    // Bills of two clients, each on a page of its own under a header naming the client: the workbook held the first
    // client's header alone, and the second client's lines stood under it.
    test::TestCompany company;
    const ReportTable t = ReportTable::fromQuery(
        company.db(),
        "SELECT * FROM (VALUES ('007', 'Shah, R', 100.50::numeric), ('007', 'Shah, R', -2.25), ('12E3', 'M\u00FCller', 7))"
        " v(code, name, amount) ORDER BY code");
    Layout l;
    l.pageHeader = {Line{Field::text(QStringLiteral("Client :"), 0), Field::value(QStringLiteral("CODE"), 9, 6),
                         Field::value(QStringLiteral("NAME"), 16, 12), Field::pageNumber(30, 12)}};
    Group client;
    client.keys = {QStringLiteral("CODE")};
    client.newPage = true;
    client.footer = {Line{Field::text(QStringLiteral("Net"), 0), Field::sum(QStringLiteral("AMOUNT"), SumScope::Group, 30, 12, 2)}};
    l.groups = {client};
    l.detail = {Line{Field::number(QStringLiteral("AMOUNT"), 30, 12, 2)}};
    const Document doc = paginate({QStringLiteral("Bills"), t, l});
    ASSERT_EQ(doc.pageCount(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath("bills.xlsx");
    exportDocument(doc, path);
    EXPECT_EQ(str(sheetRows(path).join('/')), "Client :|007|Shah, R/100.5/-2.25/Net|98.25/Client :|12E3|M\u00FCller/7/Net|7");
}

TEST(ReportExport, AFailedWriteReportsWhyAndLeavesNoFile) {
    QTemporaryDir dir;
    const Document doc = paginate({QString(), ledger(1), ledgerLayout(10)});
    const QString path = dir.filePath("missing-folder/report.txt");
    EXPECT_THROW(exportDocument(doc, path), std::runtime_error);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportTableQuery, TypesColumnsFromTheQueryAndKeepsExactNumbers) {
    test::TestCompany company;
    const ReportTable t = ReportTable::fromQuery(
        company.db(),
        "SELECT $1::text AS code, CAST('1234.10' AS numeric(15,2)) AS amount, DATE '2024-04-01' AS wdate, "
        "CAST(NULL AS numeric) AS empty_amount WHERE $2::int = 1",
        {"A001", 1});
    ASSERT_EQ(t.columns().size(), 4u);
    EXPECT_EQ(t.columns()[0].type, ColumnType::Text);
    EXPECT_EQ(t.columns()[1].type, ColumnType::Number);
    EXPECT_EQ(t.columns()[2].type, ColumnType::Date);
    EXPECT_EQ(t.columnIndex("AMOUNT"), 1);  // the server folds names; the report finds them in any case
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(str(t.row(0)[1].toString()), "1234.10");
    const ReportTable none = ReportTable::fromQuery(company.db(), "SELECT 1::numeric AS n WHERE false");
    EXPECT_EQ(none.rowCount(), 0);
    ASSERT_EQ(none.columns().size(), 1u);
    EXPECT_EQ(none.columns()[0].type, ColumnType::Number);
}

}  // namespace
}  // namespace tarvex::report
