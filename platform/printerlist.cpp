/*
 * Lists the installed printers, from a replaceable answerer when one is set, otherwise from Qt
 * with each queue's device URI looked up in CUPS.
 */
#include "platform/printerlist.h"

#include <QPrinterInfo>
#include <cups/cups.h>

namespace platform {

namespace {
PrinterListAnswerer g_printers;

QString deviceUri(const QString &queue) {
    QByteArray name = queue.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    // A queue CUPS does not find stays in the list, with an empty port.
    if (!dest)
        return {};
    const char *uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    // The URI points into the options of dest, so it is copied before dest is freed.
    QString out = uri ? QString::fromUtf8(uri) : QString();
    cupsFreeDests(1, dest);
    return out;
}
} // namespace

QStringList printerEntries() {
    QStringList out;
    for (const auto &p : installedPrinters())
        out << p.name + QLatin1Char(',') + p.driver + QLatin1Char(',') + p.port;
    return out;
}

// Passing an empty answerer brings the system's own list back.
void setPrinterListAnswerer(PrinterListAnswerer a) { g_printers = std::move(a); }

std::vector<PrinterEntry> installedPrinters() {
    if (g_printers)
        return g_printers();
    std::vector<PrinterEntry> out;
    for (const QPrinterInfo &p : QPrinterInfo::availablePrinters())
        out.push_back({p.printerName(), p.makeAndModel(), deviceUri(p.printerName())});
    return out;
}

} // namespace platform
