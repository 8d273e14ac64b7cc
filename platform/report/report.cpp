/*
 * Keeps a layout, its data and the host's settings together and turns them into a Document for
 * printing, PDF export or preview. The setters only store values; build() first raises
 * initialize(), so handlers can still change them, then runs the query if there is one and passes
 * the result to buildDocument. A failed query is remembered in m_dataFailed, which print() and
 * exportPdf() test before any output. Load the layout before setting title, parameters, pictures
 * or paper, because setLayout() replaces all of these.
 */
#include "platform/report/report.h"

#include "platform/picture.h"
#include "platform/report/layoutio.h"
#include "platform/report/printchoice.h"
#include "platform/report/viewer.h"


namespace platform::report {

namespace {
// A function-local static is created on first use, so a default set during another file's static
// initialisation still finds it ready.
CapitalsFunction &defaultCapitals() {
    static CapitalsFunction f;
    return f;
}
} // namespace

void Report::setDefaultCapitalsFunction(CapitalsFunction f) { defaultCapitals() = std::move(f); }

Report::Report(QObject *parent) : QObject(parent) { setLayout(Layout()); }

Report::~Report() = default;

// On a LayoutError the previous layout is dropped as well; rows and query stay as they were.
bool Report::loadFromFile(const QString &path) {
    try {
        setLayout(readLayoutFile(path));
        m_error.clear();
        return true;
    } catch (const LayoutError &e) {
        setLayout(Layout());
        m_error = e.message();
        return false;
    }
}

void Report::setLayout(const Layout &layout) {
    m_layout = layout;
    m_pictures.clear();
    m_title = layout.title;
    m_printer.orientation = layout.page.orientation;
    m_printer.paperWidth = layout.page.width;
    m_printer.paperLength = layout.page.height;
}

// Forgets the query too, or the next build() would overwrite these rows with its result.
void Report::setRecordSet(const RecordSet &rows) {
    m_rows = rows;
    m_db = nullptr;
    m_sql.clear();
    m_params.clear();
}

// Nothing runs here, so an SQL error shows up only in build(). The pointer is kept, not owned: the
// database must still exist at each later build.
void Report::setQuery(Database *db, const QString &sql, const QVariantList &params) {
    m_db = db;
    m_sql = sql;
    m_params = params;
    m_rows = RecordSet();
}

bool Report::setParameter(const QString &name, const QString &value) {
    Parameter *p = m_layout.findParameter(name);
    if (!p)
        return false;
    p->value = value;
    return true;
}

// An unknown name and an empty value both give an empty string.
QString Report::parameter(const QString &name) const {
    Parameter *p = const_cast<Layout &>(m_layout).findParameter(name);
    return p ? p->value : QString();
}

bool Report::setControlVisible(const QString &name, bool visible) {
    return m_layout.forEachControl(name, [&](Control &c) { c.visible = visible; }) > 0;
}

bool Report::setControlText(const QString &name, const QString &text) {
    return m_layout.forEachControl(name, [&](Control &c) { c.text = text; }) > 0;
}

bool Report::setControlFormat(const QString &name, const QString &format) {
    return m_layout.forEachControl(name, [&](Control &c) { c.format = format; }) > 0;
}

// Matches the column a control shows, ignoring case, not the control's own name.
bool Report::setFieldFormat(const QString &field, const QString &format) {
    int n = 0;
    m_layout.forEachBand([&](Band &b) {
        for (Control &c : b.controls)
            if (c.type == ControlType::Field && c.field.compare(field, Qt::CaseInsensitive) == 0) {
                c.format = format;
                ++n;
            }
    });
    return n > 0;
}

bool Report::setSumFormat(const QString &field, const QString &format) {
    int n = 0;
    m_layout.forEachBand([&](Band &b) {
        for (Control &c : b.controls)
            if (c.type == ControlType::Summary && c.function == SummaryFunction::Sum && !c.capitals &&
                c.field.compare(field, Qt::CaseInsensitive) == 0) {
                c.format = format;
                ++n;
            }
    });
    return n > 0;
}

bool Report::setPicture(const QString &name, const QImage &image) {
    if (!m_layout.hasControl(name))
        return false;
    // Keys are lower case, so "Logo" and "LOGO" are one entry and the later picture wins.
    m_pictures[name.toLower()] = image;
    return true;
}

bool Report::setPictureFile(const QString &name, const QString &path) {
    if (!m_layout.hasControl(name))
        return false;
    const QImage img = platform::picture::fromFile(path);
    return !img.isNull() && setPicture(name, img);
}

bool Report::setPictureBytes(const QString &name, const QByteArray &bytes) {
    if (!m_layout.hasControl(name))
        return false;
    const QImage img = platform::picture::fromBytes(bytes);
    // An unreadable picture leaves the one set earlier in place.
    return !img.isNull() && setPicture(name, img);
}

Document Report::build() {
    emit initialize();
    m_dataFailed = false;
    if (m_db) {
        try {
            m_rows = m_db->query(m_sql, m_params);
        } catch (const DbError &e) {
            // Rows of an earlier run must not pass for current data, so the document is built
            // without any.
            m_rows = RecordSet();
            m_dataFailed = true;
            m_error = e.description();
        }
    }
    BuildInput in;
    in.layout = &m_layout;
    in.rows = &m_rows;
    in.pageSize = m_printer.pageSizeCm();
    in.title = m_title;
    in.pictures = m_pictures;
    in.capitals = m_capitals ? m_capitals : defaultCapitals();
    return buildDocument(in);
}

bool Report::print() {
    m_error.clear();
    if (m_printCheck && !m_printCheck())
        return false;
    const Document doc = build();
    if (m_dataFailed)
        return false;
    QString error;
    if (!printDocument(doc, m_printer, &error)) {
        m_error = error;
        return false;
    }
    emit printEnd();
    return true;
}

bool Report::printWithDialog(QWidget *parent) {
    m_error.clear();
    if (m_printCheck && !m_printCheck())
        return false;
    // The dialog works on a copy, so cancelling leaves m_printer untouched. The title is the one
    // set so far: initialize() runs only later, inside print().
    PrinterSettings chosen = m_printer;
    if (!choosePrinter(parent, &chosen, m_title.isEmpty() ? m_layout.title : m_title))
        return false;
    // The file belongs to this job only: a later print asks again.
    const PrinterSettings kept = m_printer;
    m_printer = chosen;
    const bool printed = print();
    // Only pdfFile goes back, after a failed job too; the other choices stay for the next print.
    m_printer.pdfFile = kept.pdfFile;
    return printed;
}

// The print check is not asked here, since no print job is started.
bool Report::exportPdf(const QString &path) {
    m_error.clear();
    const Document doc = build();
    if (m_dataFailed)
        return false;
    QString error;
    if (!writePdf(doc, m_printer, path, &error)) {
        m_error = error;
        return false;
    }
    return true;
}

// The dialog's constructor already builds the report, so the seam receives a filled viewer, valid
// only during the call.
void Report::preview(QWidget *parent) {
    PreviewDialog dialog(this, parent);
    if (PrinterSeam *seam = printerSeam(); seam && seam->preview) {
        seam->preview(*dialog.viewer());
        return;
    }
    dialog.exec();
}

} // namespace platform::report
