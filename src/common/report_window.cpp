/*
 * Shows a report in a dialog of its own. Both ShowReport overloads build the window, set its
 * caption, hand the viewer its content and pass the window on to showWindow, which starts the
 * viewer before the dialog opens. The viewer's place is worked out again on each resize and show:
 * pixels become twips, the size rule is applied, and the result goes back to pixels.
 */
#include "common/report_window.h"

#include "platform/session.h"

#include <QResizeEvent>
#include <QShowEvent>

#include <memory>

namespace tarvex {

// A window of 13500 by 9750 twips gives a viewer of 13400 by 9330 at top 50; the left edge stays
// as it was.
QRect viewerGeometryTwips(const QSize& windowTwips, const QRect& viewerTwips) {
    QRect out = viewerTwips;
    out.moveTop(50);
    out.setHeight(windowTwips.height() > 420 ? windowTwips.height() - 420 : viewerTwips.height());
    out.setWidth(windowTwips.width() > 100 ? windowTwips.width() - 100 : viewerTwips.width());
    return out;
}

// Without a usable dpi a pixel counts as 15 twips, the value at 96 dpi (1440 / 96).
int pixelsToTwips(int pixels, int dpi) { return dpi > 0 ? qRound(pixels * 1440.0 / dpi) : pixels * 15; }

int twipsToPixels(int twips, int dpi) { return dpi > 0 ? qRound(twips * dpi / 1440.0) : twips / 15; }

FrmMG13::FrmMG13(Session& s, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMG13"));
    setWindowTitle(QStringLiteral("Daily Margin Debit/Credit List"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The viewer is placed by the resize rule, not by a layout.
    crv = new report::ReportViewer(s.ui(), this);
    resize(900, 650);
    // A starting rectangle for the rule, which never changes the left edge and falls back on this
    // size in a tiny window.
    crv->setGeometry(0, 0, 900, 600);
    placeViewer();
}

void FrmMG13::placeViewer() {
    // The rule measures the window as the desktop does, frame included, like the twips it was written in.
    const int dpi = logicalDpiY();
    const QSize outer = frameGeometry().size();
    const QRect viewer = crv->geometry();
    const QRect twips = viewerGeometryTwips(
        {pixelsToTwips(outer.width(), dpi), pixelsToTwips(outer.height(), dpi)},
        {pixelsToTwips(viewer.x(), dpi), pixelsToTwips(viewer.y(), dpi), pixelsToTwips(viewer.width(), dpi),
         pixelsToTwips(viewer.height(), dpi)});
    crv->setGeometry(twipsToPixels(twips.x(), dpi), twipsToPixels(twips.y(), dpi), twipsToPixels(twips.width(), dpi),
                     twipsToPixels(twips.height(), dpi));
}

void FrmMG13::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeViewer();
}

void FrmMG13::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Before the window is shown its frame may be missing from frameGeometry, so the place found
    // in the constructor is worked out again.
    placeViewer();
}

namespace {

// Owns the window until it is handed on: a modal one is destroyed on return, and an exception from
// viewReport frees it too.
void showWindow(Session& s, std::unique_ptr<FrmMG13> window, bool modal) {
    window->crv->viewReport();
    if (modal) {
        s.ui().runModal(*window);
        return;
    }
    // After release nothing here holds the window, so closing it has to delete it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    s.ui().showModeless(window.release());
}

}  // namespace

void ShowReport(Session& s, const report::Report& report, bool modal, QWidget* parent) {
    auto window = std::make_unique<FrmMG13>(s, parent);
    if (!report.title.isEmpty()) window->setWindowTitle(report.title);
    window->crv->setReportSource(report);
    showWindow(s, std::move(window), modal);
}

void ShowReport(Session& s, report::Document document, bool modal, QWidget* parent) {
    auto window = std::make_unique<FrmMG13>(s, parent);
    if (!document.title.isEmpty()) window->setWindowTitle(document.title);
    // The move comes last because the caption above still reads the document's title.
    window->crv->setDocument(std::move(document));
    showWindow(s, std::move(window), modal);
}

}  // namespace tarvex
