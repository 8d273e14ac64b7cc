/*
 * Shows a built document as a column of page images with a zoom box and a print button. start()
 * builds the report and keeps the Document; zooming redraws that stored Document, while the
 * default print action goes back to the report, which builds afresh. setReport() draws nothing by
 * itself and must come before start(), as PreviewDialog does in its constructor.
 */
#include "platform/report/viewer.h"

#include "platform/report/renderer.h"
#include "platform/report/report.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace platform::report {

PrintViewer::PrintViewer(QWidget *parent) : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    m_print = new QPushButton(QStringLiteral("打印"), this);
    m_print->setObjectName(QStringLiteral("printButton"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    // Each entry carries its factor as data (75% holds 0.75), which setZoom() looks up to select
    // the matching entry.
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoomBox->setCurrentIndex(2);
    m_pages = new QLabel(this);
    m_pages->setObjectName(QStringLiteral("pageCount"));
    bar->addWidget(m_print);
    bar->addWidget(new QLabel(QStringLiteral("显示比例："), this));
    bar->addWidget(m_zoomBox);
    bar->addWidget(m_pages);
    bar->addStretch();
    outer->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pages"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto *content = new QWidget;
    m_pageLayout = new QVBoxLayout(content);
    m_pageLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pageLayout->setSpacing(12);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);

    // Connected last: filling the box already changes its index, which would reach showPages()
    // before the page layout exists.
    connect(m_print, &QPushButton::clicked, this, &PrintViewer::print);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
}

void PrintViewer::setReport(Report *report) { m_report = report; }

void PrintViewer::start() {
    m_doc = m_report ? m_report->build() : Document();
    showPages();
    // Said once, as the preview opens: zooming draws the same pages again.
    if (!m_doc.tooLargePictures.isEmpty())
        msgbox(tooLargePicturesText(m_doc.tooLargePictures), MsgIcon::Exclamation, MsgButtons::Ok,
               QStringLiteral("提示"));
}

// m_zoom is set before the box because changing the index calls setZoom() again. With 1.5 the box
// moves to index 4, the nested call sees an equal zoom and returns, and the pages are drawn once.
void PrintViewer::setZoom(double zoom) {
    if (zoom <= 0 || zoom == m_zoom)
        return;
    m_zoom = zoom;
    const int i = m_zoomBox->findData(zoom);
    if (i >= 0 && i != m_zoomBox->currentIndex())
        m_zoomBox->setCurrentIndex(i);
    showPages();
}

// Pages count from 0; an index out of range gives a null image. A width of 21 cm at zoom 1 is 21 /
// 2.54 * 96, rounded to 794 pixels.
QImage PrintViewer::pageImage(int page) const {
    if (page < 0 || page >= pageCount())
        return {};
    const double dpi = 96.0 * m_zoom;
    const QSizeF cm = m_doc.pageSize;
    QImage img(qMax(1, qRound(cm.width() / 2.54 * dpi)), qMax(1, qRound(cm.height() / 2.54 * dpi)),
               QImage::Format_RGB32);
    // The renderer takes its scale from the device's resolution, so this must be set before
    // drawing or the content would not follow the zoom.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    PageRenderer::render(p, m_doc.pages[size_t(page)]);
    return img;
}

void PrintViewer::showPages() {
    // takeAt() hands over the item, which does not own its label, so both are deleted.
    while (QLayoutItem *item = m_pageLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < pageCount(); ++i) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("page_%1").arg(i + 1));
        label->setPixmap(QPixmap::fromImage(pageImage(i)));
        label->setFrameShape(QFrame::Box);
        m_pageLayout->addWidget(label);
    }
    m_pages->setText(QStringLiteral("共 %1 页").arg(pageCount()));
}

void PrintViewer::print() {
    if (m_printHandler) {
        m_printHandler();
        return;
    }
    // A cancelled dialog or a refused print check leaves lastError() empty, so no message appears.
    if (m_report && !m_report->printWithDialog(this) && !m_report->lastError().isEmpty())
        msgbox(m_report->lastError(), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
}

PreviewDialog::PreviewDialog(Report *report, QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("打印预览"));
    auto *l = new QVBoxLayout(this);
    m_viewer = new PrintViewer(this);
    l->addWidget(m_viewer);
    m_viewer->setReport(report);
    m_viewer->start();
    resize(900, 700);
}

} // namespace platform::report
