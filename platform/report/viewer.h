#pragma once
// The print viewer: shows a report's pages through the one renderer, with
// zoom and a print button. PreviewDialog is the modal preview window around it.
#include "platform/report/document.h"

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace platform::report {

class Report;

class PrintViewer : public QWidget {
    Q_OBJECT
public:
    explicit PrintViewer(QWidget *parent = nullptr);

    // The viewer shows the report it is given; it does not own it.
    void setReport(Report *report);
    Report *report() const { return m_report; }
    // Builds the report (Initialize runs) and shows its pages.
    void start();

    int pageCount() const { return int(m_doc.pages.size()); }
    const Document &document() const { return m_doc; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1.0 = the paper's real size on a 96 dpi screen
    // A page as the viewer draws it at the current zoom.
    QImage pageImage(int page) const;

    // The print button; by default it prints through the print dialog.
    // A host with its own print path replaces the action or hides the button.
    QPushButton *printButton() const { return m_print; }
    void setPrintHandler(std::function<void()> handler) { m_printHandler = std::move(handler); }
    void print();

private:
    void showPages();

    Report *m_report = nullptr;
    Document m_doc;
    double m_zoom = 1.0;
    std::function<void()> m_printHandler;
    QPushButton *m_print = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pages = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
};

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Report *report, QWidget *parent = nullptr);
    PrintViewer *viewer() const { return m_viewer; }

private:
    PrintViewer *m_viewer;
};

} // namespace platform::report
