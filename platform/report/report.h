#pragma once
// The report object a window holds: a layout, its rows, what the host sets in
// Initialize, the printer settings, and the jobs (print, PDF, preview).
//
//   auto *r = new Report(this);
//   connect(r, &Report::initialize, this, [r] { r->setTitle("送货单"); r->setParameter("公司名称", …); });
//   connect(r, &Report::printEnd, this, &MyWindow::onPrintEnd);
//   r->loadFromFile(path);
//   r->setQuery(&MainModule::db(), "select … where 序号=?", {n});
//   r->printer().copies = 2;
//   r->print();                 // or printWithDialog(this), preview(this), exportPdf(file)
#include "platform/db.h"
#include "platform/report/document.h"
#include "platform/report/layout.h"
#include "platform/report/printers.h"

#include <QImage>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace platform::report {

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // ---- layout ----
    // False when the file is missing or not a valid layout (lastError says
    // why); the report is then empty and prints one blank page.
    bool loadFromFile(const QString &path);
    // Takes the layout and its paper into the printer settings.
    void setLayout(const Layout &layout);
    const Layout &layout() const { return m_layout; }
    QString lastError() const { return m_error; }

    // ---- data: rows fill Field and Summary controls by column name ----
    void setRecordSet(const RecordSet &rows);
    // Runs on the host's open connection every time the report is built; the
    // engine gets no connection string or password.
    void setQuery(Database *db, const QString &sql, const QVariantList &params = {});

    // ---- what the host sets, usually in Initialize. A name the layout lacks
    //      is skipped: the setter returns false and changes nothing. ----
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }
    bool setParameter(const QString &name, const QString &value);
    QString parameter(const QString &name) const;
    bool setControlVisible(const QString &name, bool visible);
    bool setControlText(const QString &name, const QString &text);
    bool setControlFormat(const QString &name, const QString &format);
    // The display format of every box showing this column.
    bool setFieldFormat(const QString &field, const QString &format);
    // The display format of every box summing this column (not in capitals).
    bool setSumFormat(const QString &field, const QString &format);
    bool setPicture(const QString &name, const QImage &image);
    bool setPictureFile(const QString &name, const QString &path); // false also for an unreadable picture
    bool setPictureBytes(const QString &name, const QByteArray &bytes);

    // Amount in capitals for Summary controls with "capitals"; a report
    // without its own uses the program-wide one.
    void setCapitalsFunction(CapitalsFunction f) { m_capitals = std::move(f); }
    static void setDefaultCapitalsFunction(CapitalsFunction f);

    // ---- printer settings: loaded with the layout's paper, then the host's ----
    PrinterSettings &printer() { return m_printer; }
    const PrinterSettings &printer() const { return m_printer; }

    // ---- jobs ----
    // Raises initialize(), then lays the rows out. Preview and print use it.
    Document build();
    // Prints on printer() without a dialog; printEnd() once when the job ended.
    bool print();
    // The printer choice first (printer or "PDF 文件" with its file question,
    // copies); false when cancelled or failed. A file chosen is for this job only.
    bool printWithDialog(QWidget *parent = nullptr);
    // A PDF file with the printer settings' paper, offsets and copies; not a
    // print job, so no printEnd().
    bool exportPdf(const QString &path);
    // Modal preview; a print from its button ends in printEnd() as well.
    void preview(QWidget *parent = nullptr);
    // Asked before a print job chooses a printer and again before it lays
    // anything out (a preview may stay open while its data goes away):
    // false stops the job with no output, no printEnd() and no lastError;
    // the check says why itself.
    void setPrintCheck(std::function<bool()> check) { m_printCheck = std::move(check); }

signals:
    // Before every build: set title, parameters, pictures, formats, hide controls.
    void initialize();
    // Once per finished print job (never for a preview or a PDF export).
    void printEnd();

private:
    Layout m_layout;
    QString m_error;
    QString m_title;
    RecordSet m_rows;
    Database *m_db = nullptr;
    QString m_sql;
    QVariantList m_params;
    bool m_dataFailed = false;
    std::map<QString, QImage> m_pictures;
    CapitalsFunction m_capitals;
    PrinterSettings m_printer;
    std::function<bool()> m_printCheck;
};

} // namespace platform::report
