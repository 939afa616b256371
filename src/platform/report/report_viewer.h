#pragma once

#include "platform/report/paginator.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace tarvex {

class UiPort;

namespace report {

class PageView;

// The report viewer: one page at a time on screen, with page navigation, zoom, print and export. It shows
// the same pages as the text, the PDF and the printer; print and export ask through the UI port.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(UiPort& ui, QWidget* parent = nullptr);

    // The report to show, laid out here; throws what paginate() throws.
    void setReportSource(const Report& report);
    void setDocument(Document doc);
    // Shows the first page.
    void viewReport();

    const Document& document() const { return doc_; }
    int currentPage() const { return page_; }  // from 0
    void showPage(int page);                   // kept within the pages
    double zoom() const { return zoom_; }
    void setZoom(double factor);               // 1.0 is the printed size

    // The printer dialog ("PrintDialog") through the port, then the chosen pages; true when printed.
    bool print();
    // A file name through the port; the report is written there in the format its suffix names.
    void exportReport();

signals:
    void pageChanged(int page);

private:
    void updateControls();
    QToolButton* button(const QString& name, const QString& text, const QString& tip);

    UiPort& ui_;
    Document doc_;
    int page_ = 0;
    double zoom_ = 1.0;
    QToolButton* FirstPage;
    QToolButton* PreviousPage;
    QToolButton* NextPage;
    QToolButton* LastPage;
    QLabel* PageLabel;
    QComboBox* Zoom;
    QToolButton* Print;
    QToolButton* Export;
    QScrollArea* scroll_;
    PageView* view_;
};

}  // namespace report
}  // namespace tarvex
