#pragma once
// The installed printers as the system (CUPS) reports them, in its order.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {

struct PrinterEntry {
    QString name;   // device (queue) name
    QString driver; // make and model
    QString port;   // device URI, "" when the system gives none
};

std::vector<PrinterEntry> installedPrinters();
// The same list as the texts "name,driver,port", one per printer.
QStringList printerEntries();

// Test seam: replaces the system's list while set.
using PrinterListAnswerer = std::function<std::vector<PrinterEntry>()>;
void setPrinterListAnswerer(PrinterListAnswerer a);

} // namespace platform
