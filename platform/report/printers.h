#pragma once
// Printers: the system's (CUPS) printer list, print jobs, PDF files, and the
// seam through which tests turn every printer into PDF files.
#include "platform/report/document.h"
#include "platform/report/length.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform::report {

class PdfBatch;
class PrintViewer;

// The last entry of every printer list: the job becomes a PDF file the user
// names. With no printer installed it is the only entry.
inline const QString kPdfTarget = QStringLiteral("PDF 文件");

// A report's printer settings. Lengths in centimetres as the user types them.
struct PrinterSettings {
    QString printerName;   // empty: the default printer
    int copies = 1;        // 1..32767; each copy is the whole report
    Length offsetX;        // moves the print right (negative: left)
    Length offsetY;        // moves the print down (negative: up)
    Orientation orientation = Orientation::Portrait;
    Length paperWidth = Length::cm(21.0);  // the paper as it is fed
    Length paperLength = Length::cm(29.7);
    // Not empty: the job is written to this PDF file instead of a printer,
    // and ends as a printed job does.
    QString pdfFile;
    // Set: the job's pages go into this run's one PDF file (before pdfFile).
    std::shared_ptr<PdfBatch> pdfBatch;

    QSizeF pageSizeCm() const { return orientedPageSize(paperWidth, paperLength, orientation); }
};

QStringList installedPrinters(); // device names, in the system's order
QString defaultPrinter();        // "" when there is none

// The list of every printer choice: the installed printers, then "PDF 文件".
QStringList printerChoices();
// The entry a choice starts on: `wanted` when it is in the list, else the
// default printer, else the first entry ("PDF 文件" when nothing is installed).
QString initialChoice(const QString &wanted = {});
// The save dialog for a job that goes to "PDF 文件": proposes `name` (".pdf"
// added) in the user's documents folder; the answer gets ".pdf" when it lacks
// it. "" when cancelled.
QString askPdfFile(const QString &name);

// Prints the document on the settings' printer, or into its PDF file (no dialog). On failure returns
// false with a message in *error; nothing reached the printer.
bool printDocument(const Document &doc, const PrinterSettings &settings, QString *error);
// Writes the document as a PDF file with the settings' paper, offsets and copies.
bool writePdf(const Document &doc, const PrinterSettings &settings, const QString &path, QString *error);

// One PDF file filled by the jobs of a batch run, one after another: every
// job's pages in the order printed, each page in its job's paper. The file
// appears whole when finish() succeeds (it is written beside until then); a
// batch that got no page writes nothing.
class PdfBatch {
public:
    explicit PdfBatch(const QString &path);
    ~PdfBatch(); // finishes a batch still open
    PdfBatch(const PdfBatch &) = delete;
    PdfBatch &operator=(const PdfBatch &) = delete;

    QString path() const;
    int pageCount() const;
    // Appends the document's pages (each copy in full) with the settings' paper and offsets.
    bool add(const Document &doc, const PrinterSettings &settings, QString *error);
    // Closes the file; false with the reason when it could not be written.
    // Later calls do nothing and give the first call's result.
    bool finish(QString *error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- seam ----
struct PrintJobInfo {
    QString printerName; // the resolved printer (never empty)
    int copies = 1;
    QString title;
};

struct PrinterSeam {
    QStringList printers;
    QString defaultPrinter;
    // Every job goes to the PDF file this returns instead of a printer.
    std::function<QString(const PrintJobInfo &)> pdfFor;
    // The print dialog: may change printerName and copies; false = cancelled.
    std::function<bool(PrinterSettings &)> printDialog;
    // A modal preview: called with the viewer (already showing the pages)
    // instead of showing the window.
    std::function<void(PrintViewer &)> preview;
    // Called with its path as a batch run's PDF file with pages is about to
    // be closed: where a test puts the obstacle of a file failing at the end.
    std::function<void(const QString &)> pdfBatchClosing;
};
void setPrinterSeam(std::shared_ptr<PrinterSeam> seam); // null: the real system
PrinterSeam *printerSeam();

// For tests: while it lives, the printers are `printers` and every job is a
// PDF file in a temporary folder, recorded in `jobs`.
class PdfPrinters {
public:
    struct Job {
        QString printerName;
        int copies;
        QString title;
        QString file;
    };
    explicit PdfPrinters(QStringList printers = {QStringLiteral("PDF打印机")}, QString defaultPrinter = {});
    ~PdfPrinters();
    PdfPrinters(const PdfPrinters &) = delete;
    PdfPrinters &operator=(const PdfPrinters &) = delete;

    std::vector<Job> jobs;
    // Answer of the print dialog: accept with this printer ("" keeps the
    // report's) and these copies (0 keeps the report's).
    bool dialogAccepts = true;
    QString dialogPrinter;
    int dialogCopies = 0;
    int dialogShown = 0;
    // Called for every modal preview; without it the preview just returns.
    std::function<void(PrintViewer &)> onPreview;
    int previewShown = 0;

    QString folder() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::report
