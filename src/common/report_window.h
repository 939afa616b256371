#pragma once

#include "platform/report/report_layout.h"
#include "platform/report/report_viewer.h"

#include <QDialog>
#include <QRect>
#include <QSize>

namespace tarvex {

class Session;

// The viewer's place for a window of that outer size, in twips: 50 from the top; the window's height less
// 420 once the window is higher than 420, its width less 100 once it is wider than 100; otherwise the viewer
// keeps the size it had.
QRect viewerGeometryTwips(const QSize& windowTwips, const QRect& viewerTwips);

int pixelsToTwips(int pixels, int dpi);
int twipsToPixels(int twips, int dpi);

// The shared report window: one viewer, `crv`, showing the report its caller hands it. The caller makes a new
// window for each report, sets the caption to the report's title, gives the viewer the report and shows it.
class FrmMG13 : public QDialog {
    Q_OBJECT
public:
    explicit FrmMG13(Session& s, QWidget* parent = nullptr);

    report::ReportViewer* crv;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeViewer();
};

// What a report window does to show its report: a new FrmMG13 with the report's title as its caption (the
// window's own caption when the title is empty), the report in its viewer from the first page, shown modally
// through the port or left open without waiting. Throws what paginate() throws.
void ShowReport(Session& s, const report::Report& report, bool modal = true, QWidget* parent = nullptr);
// The same for a report laid out already (a sectioned report); the caption is the document's title.
void ShowReport(Session& s, report::Document document, bool modal = true, QWidget* parent = nullptr);

}  // namespace tarvex
