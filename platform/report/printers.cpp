/*
 * Turns a laid-out document into a printer job or a PDF file, and tells which printers there are.
 * printDocument tries the targets in a fixed order: the run's batch, the PDF file, then a printer
 * from the installed list. All of them draw through paintPages, so copies and offsets come out
 * alike. The seam, when set, replaces the system's printer list and default and turns printer jobs
 * into PDF files; PdfPrinters installs one for its own lifetime. PdfBatch keeps one writer and
 * painter open across jobs until finish closes the file.
 */
#include "platform/report/printers.h"

#include "platform/report/renderer.h"
#include "platform/seams.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform::report {

namespace {

// Null means the real system. printerSeam lends a bare pointer to it, to be relied on only until
// the next setPrinterSeam.
std::shared_ptr<PrinterSeam> g_seam;

int clampCopies(int n) { return std::clamp(n, 1, 32767); }

// Every stream of a PDF (also what goes to a CUPS printer) is compressed
// with a fresh zlib state of about a quarter MiB, and the page and font
// buffers come and go with each job. glibc gave that memory back to the
// system after every free and faulted it in again at the next allocation,
// which cost about a third of a batch run; freed memory is now kept for reuse.
void keepFreedMemory() {
#ifdef __GLIBC__
    // The static's initialiser runs once, at the first job; later calls cost next to nothing.
    static const bool kept = [] {
        // Blocks below 32 MiB now come from the heap instead of a mapping of their own, which free
        // would hand back at once.
        mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest glibc takes
        // The free top of the heap goes back to the system only when it exceeds 128 MiB.
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
        return true;
    }();
    Q_UNUSED(kept);
#endif
}

// The paper is given as it is fed, and Landscape turns it: 21.0 by 29.7 cm is a page of 297 by 210
// mm. ExactMatch keeps Qt from snapping a slightly different paper to a standard size.
QPageLayout pageLayout(const PrinterSettings &s) {
    const QPageSize size(QSizeF(s.paperWidth.toMm(), s.paperLength.toMm()), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size,
                       s.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Draws every copy of the document's pages on an open painter; *first tells
// whether the device still stands on its first, empty page.
bool paintPages(QPainter &p, QPagedPaintDevice &dev, const Document &doc, const PrinterSettings &s, bool *first,
                QString *error) {
    const QPointF offset(s.offsetX.toCm(), s.offsetY.toCm());
    // Copies come out collated: two copies of three pages print as 1 2 3 1 2 3.
    for (int c = 0; c < clampCopies(s.copies); ++c) {
        for (const Page &page : doc.pages) {
            // A newPage before the first page would leave a blank sheet in front, so those six
            // pages take five calls. A document without pages leaves *first as it was.
            if (!*first && !dev.newPage()) {
                if (error)
                    *error = QStringLiteral("无法换页");
                return false;
            }
            *first = false;
            PageRenderer::render(p, page, offset);
        }
    }
    return true;
}

bool paint(QPagedPaintDevice &dev, const Document &doc, const PrinterSettings &s, QString *error) {
    QPainter p;
    if (!p.begin(&dev)) {
        if (error)
            *error = QStringLiteral("无法开始打印");
        return false;
    }
    bool first = true;
    if (!paintPages(p, dev, doc, s, &first, error)) {
        p.end();
        return false;
    }
    // A PDF gets its closing part only here, so drawing without an error is not yet success.
    if (!p.end()) {
        if (error)
            *error = QStringLiteral("打印未能完成");
        return false;
    }
    return true;
}

// The program's resolution, title and creator, and the job's page layout
// (false when the layout is refused), for a single file or a run's file.
bool setUpPdf(QPdfWriter &pdf, const QString &title, const QPageLayout &layout) {
    pdf.setResolution(1200);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("墨鹭快递单"));
    return pdf.setPageLayout(layout);
}

} // namespace

void setPrinterSeam(std::shared_ptr<PrinterSeam> seam) { g_seam = std::move(seam); }
PrinterSeam *printerSeam() { return g_seam.get(); }

QStringList installedPrinters() {
    if (g_seam)
        return g_seam->printers;
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinter() {
    if (g_seam)
        return g_seam->defaultPrinter;
    return QPrinterInfo::defaultPrinterName();
}

bool writePdf(const Document &doc, const PrinterSettings &settings, const QString &path, QString *error) {
    keepFreedMemory();
    // Written beside and renamed into place: the file is the old one or the whole new one.
    QSaveFile out(path);
    // Cancelling drops the temporary file, so a file already at path stays as it was.
    auto fail = [&](const QString &why) {
        out.cancelWriting();
        if (error)
            *error = why;
        return false;
    };
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法写入 PDF 文件 %1").arg(path));
    {
        // The block destroys the writer before commit, so that nothing still writes to the file
        // when it is renamed.
        QPdfWriter pdf(&out);
        if (!setUpPdf(pdf, doc.title, pageLayout(settings)))
            return fail(QStringLiteral("纸张大小无效"));
        // paint has set a message of its own; fail replaces it with one that names the path.
        if (!paint(pdf, doc, settings, error))
            return fail(QStringLiteral("无法写入 PDF 文件 %1").arg(path));
    }
    // commit also reports write errors from earlier on, such as a full disk.
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("无法写入 PDF 文件 %1").arg(path);
        return false;
    }
    return true;
}

QStringList printerChoices() { return installedPrinters() << kPdfTarget; }

QString initialChoice(const QString &wanted) {
    const QStringList choices = printerChoices();
    // A remembered printer that has since been removed falls through to the default.
    if (!wanted.isEmpty() && choices.contains(wanted))
        return wanted;
    const QString system = defaultPrinter();
    if (!system.isEmpty() && choices.contains(system))
        return system;
    // first() needs a list that is not empty; printerChoices appends the PDF entry even when
    // nothing is installed.
    return choices.first();
}

QString askPdfFile(const QString &name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // A blank name proposes "打印.pdf"; "A.PDF" is kept as it is, since the suffix test ignores
    // case.
    QString proposed = name.trimmed().isEmpty() ? QStringLiteral("打印") : name.trimmed();
    if (!proposed.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        proposed += QStringLiteral(".pdf");
    QString file = saveFileName(QStringLiteral("保存为 PDF 文件"), QDir(folder).filePath(proposed),
                                QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty answer must stay empty, because callers take it as a cancel.
    if (!file.isEmpty() && !file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    return file;
}

bool printDocument(const Document &doc, const PrinterSettings &settings, QString *error) {
    keepFreedMemory();
    if (settings.pdfBatch)
        return settings.pdfBatch->add(doc, settings, error);
    if (!settings.pdfFile.isEmpty())
        return writePdf(doc, settings, settings.pdfFile, error);
    // The PDF entry is no device: without this test it would be looked up below and reported as a
    // printer not found.
    if (settings.printerName == kPdfTarget) {
        if (error)
            *error = QStringLiteral("没有指定 PDF 文件");
        return false;
    }
    const QString name = settings.printerName.isEmpty() ? defaultPrinter() : settings.printerName;
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有安装打印机");
        return false;
    }
    // The seam's list is checked the same way, so a test can see a missing printer refused.
    if (!installedPrinters().contains(name)) {
        if (error)
            *error = QStringLiteral("找不到打印机：%1").arg(name);
        return false;
    }
    if (g_seam) {
        // An empty path, or a seam without pdfFor, plays a printer that is not available.
        const QString file = g_seam->pdfFor ? g_seam->pdfFor({name, clampCopies(settings.copies), doc.title}) : QString();
        if (file.isEmpty()) {
            if (error)
                *error = QStringLiteral("打印机不可用：%1").arg(name);
            return false;
        }
        return writePdf(doc, settings, file, error);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!printer.isValid()) {
        if (error)
            *error = QStringLiteral("打印机不可用：%1").arg(name);
        return false;
    }
    // Puts the origin at the paper's corner instead of the printable area's, so offsets count from
    // the paper's edge.
    printer.setFullPage(true);
    printer.setDocName(doc.title.isEmpty() ? QStringLiteral("墨鹭快递单") : doc.title);
    printer.setCopyCount(1); // copies are drawn, so every printer gives the same result
    if (!printer.setPageLayout(pageLayout(settings))) {
        if (error)
            *error = QStringLiteral("打印机不接受这个纸张大小");
        return false;
    }
    return paint(printer, doc, settings, error);
}

// ---- PdfBatch ----
struct PdfBatch::Impl {
    QString path;
    QSaveFile out;
    // The order of these members matters: they are destroyed in reverse, the painter before the
    // writer and the writer before the file it writes to.
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;
    int pages = 0;
    bool finished = false;
    bool result = false;
    QString error;
    explicit Impl(const QString &p) : path(p), out(p) {}
};

PdfBatch::PdfBatch(const QString &path) : d(std::make_unique<Impl>(path)) {}

// A failure here reaches nobody; a caller that needs the outcome calls finish first.
PdfBatch::~PdfBatch() { finish(); }

QString PdfBatch::path() const { return d->path; }

int PdfBatch::pageCount() const { return d->pages; }

bool PdfBatch::add(const Document &doc, const PrinterSettings &settings, QString *error) {
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (d->finished)
        return fail(QStringLiteral("PDF 文件已经写完：%1").arg(d->path));
    const QPageLayout layout = pageLayout(settings);
    // Opened by the first job because the writer needs that job's paper before painting begins.
    // The file also takes its title from that job.
    if (!d->pdf) {
        if (!d->out.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("无法写入 PDF 文件 %1").arg(d->path));
        d->pdf = std::make_unique<QPdfWriter>(&d->out);
        if (!setUpPdf(*d->pdf, doc.title, layout))
            return fail(QStringLiteral("纸张大小无效"));
        if (!d->painter.begin(d->pdf.get()))
            return fail(QStringLiteral("无法写入 PDF 文件 %1").arg(d->path));
    } else if (!(d->pdf->pageLayout() == layout) && !d->pdf->setPageLayout(layout)) {
        // Takes effect from the job's first page on.
        return fail(QStringLiteral("纸张大小无效"));
    }
    // Until a page is counted, a job draws on the page the writer opened with; later jobs start
    // with newPage.
    bool first = d->pages == 0;
    const int before = d->pages;
    const bool ok = paintPages(d->painter, *d->pdf, doc, settings, &first, error);
    // A job counts in full or not at all: two copies of three pages add 6, a failed job 0.
    d->pages = before + (ok ? clampCopies(settings.copies) * int(doc.pages.size()) : 0);
    return ok;
}

bool PdfBatch::finish(QString *error) {
    if (!d->finished) {
        // Set first: from here add refuses jobs, and another finish, such as the destructor's,
        // only repeats the stored result.
        d->finished = true;
        if (d->pages == 0) {
            // The painter can be active without a page, for example after a document that had
            // none.
            if (d->painter.isActive())
                d->painter.end();
            d->pdf.reset();
            d->out.cancelWriting();
            d->error = QStringLiteral("没有打印任何页");
        } else {
            if (g_seam && g_seam->pdfBatchClosing)
                g_seam->pdfBatchClosing(d->path);
            // The painter lets go of the writer, then the writer of the file, and only then may
            // commit rename it.
            const bool painted = d->painter.end();
            d->pdf.reset();
            // When the painter could not end properly, commit is skipped and the temporary file is
            // dropped below.
            d->result = painted && d->out.commit();
            if (!d->result) {
                d->out.cancelWriting();
                d->error = QStringLiteral("无法写入 PDF 文件 %1").arg(d->path);
            }
        }
    }
    if (!d->result && error)
        *error = d->error;
    return d->result;
}

// ---- PdfPrinters ----
struct PdfPrinters::Impl {
    // Deletes the folder and its PDFs when destroyed, so a test must read them while its
    // PdfPrinters lives.
    QTemporaryDir dir;
};

PdfPrinters::PdfPrinters(QStringList printers, QString defaultPrinter) : d(std::make_unique<Impl>()) {
    auto seam = std::make_shared<PrinterSeam>();
    seam->printers = printers;
    seam->defaultPrinter = defaultPrinter.isEmpty() && !printers.isEmpty() ? printers.first() : defaultPrinter;
    // The three callbacks capture this, so the object has to stay where it is until its destructor
    // takes the seam away.
    seam->pdfFor = [this](const PrintJobInfo &job) {
        // Numbered by the jobs recorded so far, starting at job-1.pdf; clearing jobs starts the
        // names over and replaces earlier files.
        const QString file = d->dir.filePath(QStringLiteral("job-%1.pdf").arg(jobs.size() + 1));
        jobs.push_back({job.printerName, job.copies, job.title, file});
        return file;
    };
    seam->printDialog = [this](PrinterSettings &s) {
        // Counted before the answer, so a cancelled dialog counts too.
        ++dialogShown;
        if (!dialogAccepts)
            return false;
        if (!dialogPrinter.isEmpty())
            s.printerName = dialogPrinter;
        if (dialogCopies > 0)
            s.copies = dialogCopies;
        return true;
    };
    seam->preview = [this](PrintViewer &v) {
        ++previewShown;
        if (onPreview)
            onPreview(v);
    };
    setPrinterSeam(seam);
}

// Goes back to the real system, not to a seam set earlier, so two of these must not overlap.
PdfPrinters::~PdfPrinters() { setPrinterSeam(nullptr); }

QString PdfPrinters::folder() const { return d->dir.path(); }

} // namespace platform::report
