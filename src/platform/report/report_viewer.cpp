/*
 * Shows a paginated report one page at a time, with controls to page, zoom, print and export.
 * Buttons and keys lead to showPage() and the zoom box to setZoom(); both end in updateControls(),
 * which sets the controls from the page, the zoom and the page count and hands the page to the
 * PageView. The PageView keeps only a pointer to the viewer's document, so updateControls() has to
 * run after a change to doc_. Printing and exporting use that same document without paginating
 * again.
 */
#include "platform/report/report_viewer.h"

#include "platform/program_folder.h"
#include "platform/report/painter_renderer.h"
#include "platform/report/report_export.h"
#include "platform/ui_port.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvex::report {

namespace {

// The zoom box takes its texts and factors from this list; 100 has to stay in it, as the
// constructor looks it up for the starting entry.
const QList<int> kZoomPercents = {50, 75, 100, 125, 150, 200};

}  // namespace

// One page drawn on white paper at the viewer's zoom.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("PageView")); }

    void display(const Document* doc, int page, double zoom) {
        doc_ = doc;
        page_ = page;
        const QPageLayout layout = pageLayoutFor(*doc);
        // A point is 1/72 inch, so at 96 logical dpi and a zoom of 1.5 one point becomes 96 / 72 *
        // 1.5 = 2 pixels.
        const double toPixels = logicalDpiX() / 72.0 * zoom;
        paper_ = layout.fullRect(QPageLayout::Point);
        text_ = layout.paintRect(QPageLayout::Point);
        scale_ = toPixels;
        setFixedSize((paper_.size() * toPixels).toSize());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!doc_) return;
        // The text at its own pitch, made smaller only when the sheet is too small for it, as on paper.
        const QSizeF block = textBlockSize(*doc_);
        // An empty block would divide by zero. Otherwise the tightest limit wins: a block of 600
        // by 700 points in a text area of 540 by 770 gives min(1, 0.9, 1.1) = 0.9.
        const double shrink = block.isEmpty() ? 1.0
                                              : std::min({1.0, text_.width() / block.width(),
                                                          text_.height() / block.height()});
        // Here points become pixels. The shrink applies to the block alone, so the margins keep
        // their size.
        const QRectF target(text_.topLeft() * scale_, block * (shrink * scale_));
        paintPage(painter, *doc_, page_, target);
    }

private:
    const Document* doc_ = nullptr;
    int page_ = 0;
    QRectF paper_;
    QRectF text_;
    double scale_ = 1.0;
};

ReportViewer::ReportViewer(UiPort& ui, QWidget* parent) : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("crv"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QHBoxLayout;
    FirstPage = button(QStringLiteral("FirstPage"), QStringLiteral("|<"), QStringLiteral("First Page (Home)"));
    PreviousPage = button(QStringLiteral("PreviousPage"), QStringLiteral("<"), QStringLiteral("Previous Page (Page Up)"));
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    NextPage = button(QStringLiteral("NextPage"), QStringLiteral(">"), QStringLiteral("Next Page (Page Down)"));
    LastPage = button(QStringLiteral("LastPage"), QStringLiteral(">|"), QStringLiteral("Last Page (End)"));
    Zoom = new QComboBox(this);
    Zoom->setObjectName(QStringLiteral("Zoom"));
    for (int percent : kZoomPercents) Zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // The signal is connected only further down, so this selection does not call setZoom() while
    // the page view is still to be created.
    Zoom->setCurrentIndex(static_cast<int>(kZoomPercents.indexOf(100)));
    Print = button(QStringLiteral("Print"), QStringLiteral("Print"), QStringLiteral("Print (Ctrl+P)"));
    Export = button(QStringLiteral("Export"), QStringLiteral("Export"), QStringLiteral("Export to PDF, text or Excel"));
    for (QWidget* w : {static_cast<QWidget*>(FirstPage), static_cast<QWidget*>(PreviousPage),
                       static_cast<QWidget*>(PageLabel), static_cast<QWidget*>(NextPage),
                       static_cast<QWidget*>(LastPage), static_cast<QWidget*>(Zoom), static_cast<QWidget*>(Print),
                       static_cast<QWidget*>(Export)})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ReportPage"));
    // Room to read a page: a window that holds the viewer among its boxes opens no smaller than this.
    scroll_->setMinimumSize(600, 360);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_ = new PageView(scroll_);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);

    connect(FirstPage, &QToolButton::clicked, this, [this] { showPage(0); });
    // No bounds check is needed here, since showPage() brings a number outside the document back
    // to the nearest page.
    connect(PreviousPage, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(NextPage, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(LastPage, &QToolButton::clicked, this, [this] { showPage(doc_.pageCount() - 1); });
    connect(Zoom, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) setZoom(Zoom->itemData(i).toDouble());
    });
    connect(Print, &QToolButton::clicked, this, [this] { print(); });
    connect(Export, &QToolButton::clicked, this, &ReportViewer::exportReport);

    const auto key = [this](QKeySequence sequence, auto slot) {
        auto* shortcut = new QShortcut(sequence, this);
        // The keys act only while the focus is in the viewer or one of its children, so other
        // boxes of the same window keep Home and End for themselves.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::Key_Home), [this] { showPage(0); });
    key(QKeySequence(Qt::Key_PageUp), [this] { showPage(page_ - 1); });
    key(QKeySequence(Qt::Key_PageDown), [this] { showPage(page_ + 1); });
    key(QKeySequence(Qt::Key_End), [this] { showPage(doc_.pageCount() - 1); });
    key(QKeySequence::Print, [this] { print(); });
    updateControls();
}

QToolButton* ReportViewer::button(const QString& name, const QString& text, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    return b;
}

// paginate() finishes before setDocument() is entered, so if it throws, the document held before
// stays.
void ReportViewer::setReportSource(const Report& report) { setDocument(paginate(report)); }

void ReportViewer::setDocument(Document doc) {
    doc_ = std::move(doc);
    // The old page number may lie past the end of the new document. pageChanged is not emitted
    // here; viewReport() does that through showPage().
    page_ = 0;
    updateControls();
}

void ReportViewer::viewReport() { showPage(0); }

void ReportViewer::showPage(int page) {
    // The inner max gives an empty document the range 0 to 0, since std::clamp needs an upper
    // bound no lower than the lower one. With 5 pages, a request for 7 becomes 4.
    page_ = std::clamp(page, 0, std::max(doc_.pageCount() - 1, 0));
    updateControls();
    emit pageChanged(page_);
}

void ReportViewer::setZoom(double factor) {
    zoom_ = std::clamp(factor, 0.25, 4.0);
    const int percent = qRound(zoom_ * 100);
    const int index = static_cast<int>(kZoomPercents.indexOf(percent));
    // Changing the index calls setZoom() again through the box's signal; the index matches by
    // then, so it goes no deeper. A factor that is not in the list, such as 1.1, leaves the box as
    // it was.
    if (index >= 0 && Zoom->currentIndex() != index) Zoom->setCurrentIndex(index);
    updateControls();
}

void ReportViewer::updateControls() {
    const int pages = doc_.pageCount();
    PageLabel->setText(pages == 0 ? QString() : QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(pages));
    FirstPage->setEnabled(page_ > 0);
    PreviousPage->setEnabled(page_ > 0);
    // On the last of 5 pages page_ is 4, and 4 + 1 < 5 fails.
    NextPage->setEnabled(page_ + 1 < pages);
    LastPage->setEnabled(page_ + 1 < pages);
    Print->setEnabled(pages > 0);
    Export->setEnabled(pages > 0);
    if (pages > 0) view_->display(&doc_, page_, zoom_);
}

bool ReportViewer::print() {
    if (doc_.pageCount() == 0) return false;
    QPrinter printer(QPrinter::HighResolution);
    // The printer first: choosing one gives the printer its own default sheet.
    if (!doc_.print.printer.isEmpty()) printer.setPrinterName(doc_.print.printer);
    // Set before the dialog opens, so that it starts from the report's sheet; the pages are later
    // drawn in whatever layout the printer has after the dialog.
    printer.setPageLayout(pageLayoutFor(doc_));
    printer.setDocName(doc_.title);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setMinMax(1, doc_.pageCount());
    if (ui_.runModal(dialog) != QDialog::Accepted) return false;

    // Narrowing the pages in a copy leaves the document on screen whole.
    Document chosen = doc_;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // The dialog counts pages from 1: pages 3 to 5 of 10 copy the indexes 2, 3 and 4. A last
        // page below the first is raised to the first, and an unset one means the end of the
        // document.
        const int from = std::clamp(printer.fromPage(), 1, doc_.pageCount());
        const int to = std::clamp(printer.toPage() > 0 ? printer.toPage() : doc_.pageCount(), from, doc_.pageCount());
        chosen.pages.assign(doc_.pages.begin() + (from - 1), doc_.pages.begin() + to);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        chosen.pages.assign(doc_.pages.begin() + page_, doc_.pages.begin() + page_ + 1);
    }
    try {
        paintDocument(chosen, printer);
    } catch (const std::exception& e) {
        // The user is told the reason here; the caller gets the same false as for a cancelled
        // dialog or an empty document.
        ui_.message(QString::fromUtf8(e.what()), QStringLiteral("Error"), MsgIcon::Information);
        return false;
    }
    return true;
}

void ReportViewer::exportReport() {
    if (doc_.pageCount() == 0) return;
    const QString path = ui_.saveFileName(QStringLiteral("Export"), programFolder(),
                                          QStringLiteral("PDF (*.pdf);;Text (*.txt);;Excel Workbook (*.xlsx)"));
    if (path.isEmpty()) return;
    try {
        // Only the path comes back from the dialog, so its suffix picks the format, and a name
        // without a known suffix is written as text.
        exportDocument(doc_, path);
    } catch (const std::exception& e) {
        ui_.message(QString::fromUtf8(e.what()), QStringLiteral("Error"), MsgIcon::Information);
    }
}

}  // namespace tarvex::report
