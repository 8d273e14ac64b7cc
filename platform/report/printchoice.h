#pragma once
// The printer choice "打印" of every print that asks before it prints: the
// installed printers and, last, "PDF 文件" (the only entry when nothing is
// installed), and the number of copies. Choosing "PDF 文件" asks for the file.
#include "platform/report/printers.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace platform::report {

class PrintChoice : public QDialog {
    Q_OBJECT
public:
    // Starts on the settings' printer (else the default printer, else the
    // first entry) and copies; pdfName is the file name proposed for a PDF.
    PrintChoice(const PrinterSettings &settings, const QString &pdfName, QWidget *parent = nullptr);

    // Shows the choice modal; true with the chosen printer, copies and PDF
    // file in *settings, false (settings unchanged) when cancelled.
    static bool ask(QWidget *parent, PrinterSettings *settings, const QString &pdfName);

    // 确定: with "PDF 文件" the file question first, and without a file the
    // choice stays open; then the dialog accepts.
    void confirm();
    const PrinterSettings &settings() const { return m_settings; }

    QComboBox *printerBox;
    QSpinBox *copiesBox;
    QPushButton *okButton;
    QPushButton *cancelButton;

private:
    PrinterSettings m_settings;
    QString m_pdfName;
};

// The printer of one print or of a whole batch run: the choice (the printer
// seam's dialog in tests), then for "PDF 文件" its file. An earlier file or
// batch in *settings is never reused. True with the printer, copies and file
// in *settings; false, settings unchanged, when the choice or the file
// question was cancelled.
bool choosePrinter(QWidget *parent, PrinterSettings *settings, const QString &pdfName);

} // namespace platform::report
