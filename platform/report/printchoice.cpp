/*
 * Asks for a printer and a number of copies, and for a file when the PDF entry is chosen.
 * choosePrinter works on a copy of the settings, gets the answer from the seam's dialog or from
 * PrintChoice, fills in a PDF file still lacking and writes the copy back only at the end. The
 * dialog works the same way: confirm builds a copy and stores it just before accepting, so a
 * cancel at any point changes nothing.
 */
#include "platform/report/printchoice.h"

#include "platform/seams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace platform::report {

PrintChoice::PrintChoice(const PrinterSettings &settings, const QString &pdfName, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_pdfName(pdfName) {
    setObjectName(QStringLiteral("PrintChoice"));
    setWindowTitle(QStringLiteral("打印"));
    printerBox = new QComboBox(this);
    printerBox->setObjectName(QStringLiteral("printer"));
    printerBox->addItems(printerChoices());
    printerBox->setCurrentText(initialChoice(settings.printerName));
    printerBox->setMinimumContentsLength(24);
    copiesBox = new QSpinBox(this);
    copiesBox->setObjectName(QStringLiteral("copies"));
    copiesBox->setRange(1, 32767);
    copiesBox->setValue(std::clamp(settings.copies, 1, 32767));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("打印机："), printerBox);
    form->addRow(QStringLiteral("份数："), copiesBox);
    auto *buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("ok"));
    okButton->setDefault(true);
    cancelButton = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    connect(okButton, &QPushButton::clicked, this, &PrintChoice::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(buttons);
}

void PrintChoice::confirm() {
    // Copied whole so that offsets, orientation and paper pass through the dialog unchanged.
    PrinterSettings chosen = m_settings;
    chosen.printerName = printerBox->currentText();
    chosen.copies = copiesBox->value();
    // printDocument looks at pdfFile before the printer name: a file left from an earlier job
    // would draw this one away from the printer chosen here.
    chosen.pdfFile.clear();
    if (chosen.printerName == kPdfTarget) {
        chosen.pdfFile = askPdfFile(m_pdfName);
        if (chosen.pdfFile.isEmpty())
            return; // no file: back to the choice
    }
    m_settings = chosen;
    accept();
}

bool PrintChoice::ask(QWidget *parent, PrinterSettings *settings, const QString &pdfName) {
    PrintChoice dialog(*settings, pdfName, parent);
    if (showModal(&dialog) != QDialog::Accepted)
        return false;
    *settings = dialog.settings();
    return true;
}

bool choosePrinter(QWidget *parent, PrinterSettings *settings, const QString &pdfName) {
    PrinterSettings chosen = *settings;
    chosen.pdfFile.clear();
    // A batch comes before everything else in printDocument, so an old one would swallow this job.
    chosen.pdfBatch.reset();
    if (PrinterSeam *seam = printerSeam(); seam && seam->printDialog) {
        if (!seam->printDialog(chosen))
            return false;
    } else if (!PrintChoice::ask(parent, &chosen, pdfName)) {
        return false;
    }
    // With nothing installed the choice can only be the file.
    if (chosen.printerName.isEmpty() && installedPrinters().isEmpty())
        chosen.printerName = kPdfTarget;
    // PrintChoice has already asked for the file; this serves a seam dialog that picked the PDF
    // entry without one.
    if (chosen.printerName == kPdfTarget && chosen.pdfFile.isEmpty()) {
        chosen.pdfFile = askPdfFile(pdfName);
        if (chosen.pdfFile.isEmpty())
            return false;
    }
    *settings = chosen;
    return true;
}

} // namespace platform::report
